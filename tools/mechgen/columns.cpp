// Which derivatives read which active species, and the groups of iteration-matrix columns that a
// single right-hand-side evaluation can difference together.
//
// The pattern is taken from the statements DIFUN runs, in their order: a rate reads the species in
// its factors, a steady-state species what its quotient reads, a completed rate also its
// steady-state factor, a derivative every term's rate. Two columns may share an evaluation when no
// derivative reads both; each derivative then sees exactly the one perturbation it would see alone.
#include "columns.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace mechgen {
namespace {

using Reads = std::set<int>;  // active species

// The array references NAME(n) of an expression, in the order written.
std::vector<std::pair<std::string, int>> references(const std::string& expr) {
    std::vector<std::pair<std::string, int>> refs;
    for (std::size_t p = 0; p < expr.size(); ++p) {
        if (expr[p] != '(' || p == 0 || !std::isalpha(static_cast<unsigned char>(expr[p - 1]))) continue;
        std::size_t b = p;
        while (b > 0 && std::isalpha(static_cast<unsigned char>(expr[b - 1]))) --b;
        std::size_t e = p + 1;
        while (e < expr.size() && std::isdigit(static_cast<unsigned char>(expr[e]))) ++e;
        if (e == p + 1 || e >= expr.size() || expr[e] != ')') continue;
        refs.emplace_back(expr.substr(b, p - b), std::stoi(expr.substr(p + 1, e - p - 1)));
    }
    return refs;
}

class Pattern {
public:
    // What an expression reads; a rate or steady-state species must have been computed in this call.
    Reads reads(const std::string& expr) const {
        Reads r;
        for (const auto& [name, i] : references(expr)) {
            if (name == "XA") {
                r.insert(i);
            } else if (name == "RATE" || name == "XS") {
                const auto it = computed_.find(name + "(" + std::to_string(i) + ")");
                // Only a value of this call may enter: one left from the call before would differ
                // between a grouped and a column-by-column matrix.
                if (it == computed_.end())
                    throw std::logic_error("mechgen: DIFUN reads " + name + "(" + std::to_string(i) +
                                           ") before computing it");
                r.insert(it->second.begin(), it->second.end());
            }
        }
        return r;
    }

    void assign(const std::string& stmt) {
        const std::size_t eq = stmt.find(" = ");
        const std::string lhs = stmt.substr(0, eq);
        computed_[lhs] = reads(stmt.substr(eq + 3));
    }

private:
    std::map<std::string, Reads> computed_;
};

// Largest column first, each into the first group where it meets no row already taken.
std::vector<std::vector<int>> greedyGroups(const std::vector<std::vector<int>>& rows, int last) {
    std::vector<int> order;
    for (int j = 1; j < last; ++j) order.push_back(j);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rows[static_cast<std::size_t>(a - 1)].size() > rows[static_cast<std::size_t>(b - 1)].size();
    });
    std::vector<std::vector<int>> groups;
    std::vector<std::set<int>> taken;
    for (int j : order) {
        const std::vector<int>& r = rows[static_cast<std::size_t>(j - 1)];
        std::size_t g = 0;
        for (; g < groups.size(); ++g) {
            if (std::none_of(r.begin(), r.end(), [&](int i) { return taken[g].count(i) > 0; })) break;
        }
        if (g == groups.size()) {
            groups.emplace_back();
            taken.emplace_back();
        }
        groups[g].push_back(j);
        taken[g].insert(r.begin(), r.end());
    }
    for (std::vector<int>& g : groups) std::sort(g.begin(), g.end());
    groups.push_back({last});
    return groups;
}

}  // namespace

ColumnGroups columnGroups(const Compiled& c) {
    Pattern p;
    for (const CodeLine& l : c.rates)
        if (!l.stmt.empty()) p.assign(l.stmt);
    for (const CodeLine& l : c.steady) p.assign(l.stmt);
    ColumnGroups out;
    out.rows.resize(static_cast<std::size_t>(c.nact));
    for (const Sum& s : c.derivs) {
        const int a = references(s.lhs).at(0).second;
        Reads r;
        for (const std::string& t : s.terms) {
            const Reads tr = p.reads(t);
            r.insert(tr.begin(), tr.end());
        }
        for (int j : r) out.rows[static_cast<std::size_t>(j - 1)].push_back(a);
    }
    for (std::vector<int>& r : out.rows) std::sort(r.begin(), r.end());
    if (c.nact > 0) out.groups = greedyGroups(out.rows, c.nact);
    return out;
}

}  // namespace mechgen
