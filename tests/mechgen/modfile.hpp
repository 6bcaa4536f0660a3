// A reader of model files for the tests: every record in order, through the loader's layouts.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "input/layout.hpp"
#include "input/text.hpp"

namespace mechtest {

// Reads a whole model file into plain vectors, so that tests can hold its contents against the
// compiled mechanism. One line source over the open stream feeds both the layout-driven reads and
// the raw text lines, so the calls must follow the file's record order exactly. Counts from the
// third record size the later ones. The first read that fails returns the struct as filled so far,
// with ok still false, so a caller looks at ok before using the rest.
struct ModelFile {
    std::string tag, title;
    int nspec = 0, nact = 0, nconst = 0, nbld = 0, noth = 0, nrxn = 0, ncoef = 0, icfirst = 0, iclast = 0,
        nphotk = 0, nrpar = 0, nitab = 0;
    float deftemp = 0.0F, tref = 0.0F;
    int ncode = 0, nvtt = 0, nvtc = 0;
    // Counts from 0 here while the record's fields count from 1: ITEMP, field 4, is idx[3].
    int idx[11] = {};  // record 5: (3) IDIL, (4) ITEMP, (11) IM
    // Constant species first, then the others, nspec names in all.
    std::vector<std::string> spname;
    std::vector<float> defy0;
    std::vector<std::string> coefnm;
    std::vector<float> defcoef;
    // Values of coefficients icfirst to iclast, so consts[0] belongs to icfirst.
    std::vector<float> consts;
    std::vector<float> tt;
    std::vector<int> itv;
    // tvc[j] holds the values of coefficient itv[j], one for each temperature in tt.
    std::vector<std::vector<float>> tvc;
    struct Set {
        int target = 0;
        std::string name;
        std::vector<float> wl, value;
    };
    std::vector<Set> sets;
    std::vector<float> rparm;
    std::vector<int> rpidx, rtype, itab;
    std::vector<std::string> label;
    std::vector<float> rk;
    std::vector<std::vector<std::string>> text;
    bool ok = false;  // every record read, nothing left over
};

namespace detail {

// Reads n values in one call, however many lines they spread over: 19 values under (1P,6E13.6)
// take four lines. The vector gets its full size before its elements are added, since the list
// refers to the elements themselves and a later resize would move them.
template <class T>
bool readN(const std::string& layout, const kivo::fmt::LineSource& src, std::vector<T>& v, int n) {
    v.assign(static_cast<std::size_t>(n), T{});
    kivo::fmt::InList in;
    for (T& x : v) in.add(x);
    return kivo::fmt::read(layout, src, in) == kivo::fmt::ReadStatus::Ok;
}

inline std::string trimmed(const std::string& s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

}  // namespace detail

inline ModelFile readModelFile(const std::string& path) {
    using kivo::fmt::InList;
    using kivo::fmt::read;
    using kivo::fmt::ReadStatus;
    ModelFile m;
    std::ifstream f(path, std::ios::binary);
    if (!f) return m;
    // The stream is open in binary mode, so the '\r' of a CRLF line arrives here and is dropped;
    // files with either line ending then read alike. The lambda holds f by reference and must not
    // outlive this function.
    const kivo::fmt::LineSource src = [&f](std::string& line) {
        if (!std::getline(f, line)) return ReadStatus::End;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return ReadStatus::Ok;
    };
    auto ok = [](ReadStatus s) { return s == ReadStatus::Ok; };
    kivo::Text<8> tag;
    kivo::Text<80> title;
    if (!ok(read("(A8)", src, InList(tag))) || !ok(read("(A80)", src, InList(title)))) return m;
    m.tag = tag.str();
    m.title = std::string(title.trimmed());
    if (!ok(read("(12I6)", src,
                 InList(m.nspec, m.nact, m.nconst, m.nbld, m.noth, m.nrxn, m.ncoef, m.icfirst, m.iclast,
                        m.nphotk, m.nrpar, m.nitab))))
        return m;
    if (!ok(read("(2F10.3,3I6)", src, InList(m.deftemp, m.tref, m.ncode, m.nvtt, m.nvtc)))) return m;
    InList idx;
    for (int& i : m.idx) idx.add(i);
    if (!ok(read("(11I6)", src, idx))) return m;
    if (m.nconst > 0) {
        std::vector<kivo::Text<16>> names(static_cast<std::size_t>(m.nconst));
        m.defy0.assign(static_cast<std::size_t>(m.nconst), 0.0F);
        InList in;
        // Name and value go in alternately, because the layout holds two such pairs on a line.
        for (int i = 0; i < m.nconst; ++i) {
            in.add(names[static_cast<std::size_t>(i)]);
            in.add(m.defy0[static_cast<std::size_t>(i)]);
        }
        if (!ok(read("(A16,1P,E14.6,2X,A16,E14.6)", src, in))) return m;
        for (auto& n : names) m.spname.emplace_back(n.trimmed());
    }
    {
        std::vector<kivo::Text<16>> names(static_cast<std::size_t>(m.nspec - m.nconst));
        InList in;
        for (auto& n : names) in.add(n);
        // With no names left the record is still there as one line, which has to be consumed to
        // keep the later reads in step.
        if (names.empty()) {
            std::string empty;
            if (!ok(src(empty))) return m;
        } else if (!ok(read("(5A16)", src, in))) {
            return m;
        }
        for (auto& n : names) m.spname.emplace_back(n.trimmed());
    }
    if (m.ncoef > 0) {
        std::vector<kivo::Text<8>> names(static_cast<std::size_t>(m.ncoef));
        m.defcoef.assign(static_cast<std::size_t>(m.ncoef), 0.0F);
        InList in;
        for (int i = 0; i < m.ncoef; ++i) {
            in.add(names[static_cast<std::size_t>(i)]);
            in.add(m.defcoef[static_cast<std::size_t>(i)]);
        }
        if (!ok(read("(3(A8,1P,E14.6,4X))", src, in))) return m;
        for (auto& n : names) m.coefnm.emplace_back(n.trimmed());
    }
    // An empty range, icfirst above iclast, has no record at all. Otherwise both ends count: 11 to
    // 12 gives two values.
    if (m.icfirst <= m.iclast && !detail::readN("(1P,6E13.6)", src, m.consts, m.iclast - m.icfirst + 1))
        return m;
    if (m.nvtc > 0) {
        if (!detail::readN("(1P,6E13.6)", src, m.tt, m.nvtt) || !detail::readN("(16I5)", src, m.itv, m.nvtc))
            return m;
        for (int j = 0; j < m.nvtc; ++j) {
            m.tvc.emplace_back();
            if (!detail::readN("(1P,6E13.6)", src, m.tvc.back(), m.nvtt)) return m;
        }
    }
    for (int i = 0; i < m.nphotk; ++i) {
        ModelFile::Set s;
        kivo::Text<8> name;
        int nwl = 0;
        if (!ok(read("(I5,2X,A8)", src, InList(s.target, name))) || !ok(read("(16I5)", src, InList(nwl))))
            return m;
        s.name = std::string(name.trimmed());
        std::vector<float> pairs;
        if (nwl == 0) {
            std::string empty;
            if (!ok(src(empty))) return m;
        } else if (!detail::readN("(1P,6E13.6)", src, pairs, 2 * nwl)) {
            return m;
        }
        // Wavelength and value alternate: 0.30, 1E-19, 0.40, 1E-19 gives wl {0.30, 0.40}.
        for (int k = 0; k < nwl; ++k) {
            s.wl.push_back(pairs[static_cast<std::size_t>(2 * k)]);
            s.value.push_back(pairs[static_cast<std::size_t>(2 * k + 1)]);
        }
        m.sets.push_back(s);
    }
    // For records that keep a line even when they hold nothing: n = 0 consumes that line. ITAB
    // below differs, having no line when nitab is 0.
    auto always = [&](const std::string& layout, auto& v, int n) {
        if (n == 0) {
            std::string empty;
            return ok(src(empty));
        }
        return detail::readN(layout, src, v, n);
    };
    if (!always("(1P,6E13.6)", m.rparm, m.nrpar) || !always("(16I5)", m.rpidx, m.nrxn) ||
        !always("(16I5)", m.rtype, m.nrxn))
        return m;
    if (m.nitab > 0 && !detail::readN("(16I5)", src, m.itab, m.nitab)) return m;
    for (int i = 0; i < m.nrxn; ++i) {
        kivo::Text<4> label;
        float rk = 0.0F;
        int n = 0;
        bool last = false;
        std::string line;
        // A reaction is a header line and then a raw text line, of which the first n characters
        // count. substr stops at the line's end, so a line shorter than n is accepted.
        if (!ok(read("(A4,E14.6,I5,2X,L1)", src, InList(label, rk, n, last))) || !ok(src(line))) return m;
        m.label.emplace_back(label.trimmed());
        m.rk.push_back(rk);
        m.text.push_back({line.substr(0, static_cast<std::size_t>(n))});
        // Each further piece is again a short header and a text line. The header's flag ends the
        // loop; running out of lines returns with ok false.
        while (!last) {
            if (!ok(read("(2X,I5,2X,L1)", src, InList(n, last))) || !ok(src(line))) return m;
            m.text.back().push_back(line.substr(0, static_cast<std::size_t>(n)));
        }
    }
    std::string extra;
    // Success needs the end of the file here: one surplus line, even a blank one, leaves ok false.
    m.ok = !ok(src(extra));
    return m;
}

}  // namespace mechtest
