// Shared pieces of the tests of generated mechanisms: the arrays the routines act on, filled from
// the model file as the loader fills them, and the agreement of the compiled counts with the file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/mechanism.hpp"
#include "modfile.hpp"

namespace mechtest {

// The model arrays with 1-based, checked access; defaults and constants from the model file.
struct Arrays {
    explicit Arrays(const ModelFile& mf) : m(kivo::compiledMechanism()) {
        for (int i = 1; i <= mf.nconst; ++i) x(i) = mf.defy0.at(static_cast<std::size_t>(i - 1));
        for (int i = 1; i <= mf.ncoef; ++i) coef(i) = mf.defcoef.at(static_cast<std::size_t>(i - 1));
        for (int i = mf.icfirst; i <= mf.iclast; ++i)
            coef(i) = mf.consts.at(static_cast<std::size_t>(i - mf.icfirst));
        for (int i = 1; i <= mf.nrxn; ++i) rk(i) = mf.rk.at(static_cast<std::size_t>(i - 1));
    }

    float& x(int i) { return X.at(static_cast<std::size_t>(i - 1)); }
    float& rk(int i) { return RK.at(static_cast<std::size_t>(i - 1)); }
    float& rate(int i) { return RATE.at(static_cast<std::size_t>(i - 1)); }
    float& coef(int i) { return COEF.at(static_cast<std::size_t>(i - 1)); }
    float& out(int i) { return OUT.at(static_cast<std::size_t>(i - 1)); }
    int iact0() const { return m.nconst + m.nbld + m.noth; }
    float& xa(int a) { return x(iact0() + a); }
    float& xs(int s) { return x(iact0() + m.nact + s); }

    void constr(float t0 = 0.0F, float temp = 298.0F) {
        kivo::CONSTR(X.data(), nullptr, nullptr, COEF.data(), nullptr, nullptr, nullptr, t0, temp);
    }
    void difun(float t = 0.0F, float temp = 298.0F) {
        kivo::DIFUN(X.data(), RK.data(), RATE.data(), COEF.data(), OUT.data(), X.data() + iact0(),
                    X.data() + iact0() + m.nact, t, temp);
    }
    void bldup(float t = 0.0F, float temp = 298.0F) {
        kivo::BLDUP(X.data(), nullptr, RATE.data(), COEF.data(), OUT.data(), nullptr, nullptr, t, temp);
    }

    const kivo::CompiledMechanism& m;
    std::array<float, kivo::mechcap::SPECIES> X{};
    std::array<float, kivo::mechcap::REACTIONS> RK{};
    std::array<float, kivo::mechcap::REACTIONS> RATE{};
    std::array<float, kivo::mechcap::COEFS> COEF{};
    std::array<float, kivo::mechcap::ACTIVE + kivo::mechcap::BUILDUP> OUT{};
};

// What the model loader will compare: the compiled counts and indices against the model file.
inline void expectAgreement(const kivo::CompiledMechanism& c, const ModelFile& f) {
    ASSERT_TRUE(f.ok) << "the model file does not read to its end";
    EXPECT_EQ(f.tag, "MV:4/89 ");
    EXPECT_EQ(f.nspec, c.nspec);
    EXPECT_EQ(f.nact, c.nact);
    EXPECT_EQ(f.nconst, c.nconst);
    EXPECT_EQ(f.nbld, c.nbld);
    EXPECT_EQ(f.noth, c.noth);
    EXPECT_EQ(f.nspec - (f.nconst + f.nbld + f.noth + f.nact), c.nss);
    EXPECT_EQ(f.nrxn, c.nrxn);
    EXPECT_EQ(f.ncoef, c.ncoef);
    EXPECT_EQ(f.icfirst, c.icfirst);
    EXPECT_EQ(f.iclast, c.iclast);
    EXPECT_EQ(f.nphotk, c.nphotk);
    EXPECT_EQ(f.ncode, c.ncode);
    EXPECT_EQ(f.idx[2], c.idil);
    EXPECT_EQ(f.idx[3], c.itemp);
    EXPECT_EQ(f.idx[10], c.im);
    // The loader's own assumptions: constants above the named coefficients and the light ones.
    EXPECT_GT(f.icfirst, f.ncoef + kivo::mechcap::LIGHTCOEFS);
    EXPECT_LE(f.iclast, kivo::mechcap::COEFS);
    EXPECT_LE(c.highestCoefRead, f.iclast < f.icfirst ? f.ncoef : f.iclast);
    ASSERT_EQ(c.photolysisTargets.size(), f.sets.size());
    for (std::size_t i = 0; i < f.sets.size(); ++i) EXPECT_EQ(c.photolysisTargets[i], f.sets[i].target);
    for (std::int16_t k : c.photolysisFactorsRead) {
        bool isTarget = false;
        for (const ModelFile::Set& s : f.sets) isTarget = isTarget || s.target == k;
        EXPECT_TRUE(isTarget) << "COEF(" << k << ") is read as a photolysis rate but receives none";
    }
    for (std::int16_t k : c.yieldCoefficientsRead)
        EXPECT_TRUE((k >= 1 && k <= f.ncoef) || (k >= f.icfirst && k <= f.iclast)) << k;
    for (std::int16_t k : c.derivedCoefficients) EXPECT_TRUE(k >= 1 && k <= f.ncoef) << k;
    for (std::int16_t k : c.constantSpeciesRead) EXPECT_TRUE(k >= 1 && k <= f.nconst) << k;
    for (std::int16_t k : c.derivedSpecies) EXPECT_TRUE(k >= 1 && k <= f.nspec) << k;
    ASSERT_EQ(c.rateTypes.size(), f.rtype.size());
    for (std::size_t i = 0; i < f.rtype.size(); ++i) {
        EXPECT_EQ(c.rateTypes[i], f.rtype[i]) << "reaction " << i + 1;
        if (c.rateRefs[i] != 0) {
            EXPECT_EQ(c.rateRefs[i], f.rpidx[i]) << "reaction " << i + 1;
        }
    }
}

// The derivatives column j of the iteration matrix reaches, as compiled.
inline std::vector<int> reachedRows(const kivo::CompiledMechanism& c, int j) {
    std::vector<int> rows;
    for (int k = c.columnRowStart[static_cast<std::size_t>(j - 1)]; k < c.columnRowStart[static_cast<std::size_t>(j)]; ++k)
        rows.push_back(c.columnRows[static_cast<std::size_t>(k)]);
    return rows;
}

// The column groups: every column once, the last one alone at the end, no derivative reached by
// two columns of a group; and, at the states given (the model file's values otherwise), moving
// one active species alone changes no derivative outside its column's rows, bit for bit.
inline void expectColumnGroupsHold(const ModelFile& f, const std::vector<std::vector<float>>& states) {
    const kivo::CompiledMechanism& c = kivo::compiledMechanism();
    const int n = c.nact;
    ASSERT_EQ(c.columnRowStart.size(), static_cast<std::size_t>(n) + 1);
    ASSERT_FALSE(c.groupStart.empty());
    ASSERT_EQ(c.groupColumns.size(), static_cast<std::size_t>(n));
    std::vector<int> groupOf(static_cast<std::size_t>(n) + 1, 0);
    for (std::size_t g = 1; g < c.groupStart.size(); ++g) {
        std::vector<bool> taken(static_cast<std::size_t>(n) + 1, false);
        for (int k = c.groupStart[g - 1]; k < c.groupStart[g]; ++k) {
            const int j = c.groupColumns[static_cast<std::size_t>(k)];
            ASSERT_TRUE(j >= 1 && j <= n);
            EXPECT_EQ(groupOf[static_cast<std::size_t>(j)], 0) << "column " << j << " in two groups";
            groupOf[static_cast<std::size_t>(j)] = static_cast<int>(g);
            for (int i : reachedRows(c, j)) {
                EXPECT_FALSE(taken[static_cast<std::size_t>(i)]) << "group " << g << " reaches row " << i << " twice";
                taken[static_cast<std::size_t>(i)] = true;
            }
        }
    }
    for (int j = 1; j <= n; ++j) EXPECT_NE(groupOf[static_cast<std::size_t>(j)], 0) << "column " << j << " in no group";
    EXPECT_EQ(c.groupColumns.back(), n);
    EXPECT_EQ(c.groupStart[c.groupStart.size() - 2], n - 1) << "the last column alone";

    for (const std::vector<float>& xa : states) {
        Arrays base(f);
        // Light on, so that the photolysis paths count too.
        for (std::int16_t k : c.photolysisTargets) base.coef(k) = 1.0E-2F;
        for (int a = 1; a <= n; ++a) base.xa(a) = xa.at(static_cast<std::size_t>(a - 1));
        base.difun();
        for (int j = 1; j <= n; ++j) {
            Arrays p = base;
            p.xa(j) = p.xa(j) * 1.5F + 1.0E-3F;
            p.difun();
            std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
            for (int i : reachedRows(c, j)) reached[static_cast<std::size_t>(i)] = true;
            for (int i = 1; i <= n; ++i) {
                if (reached[static_cast<std::size_t>(i)]) continue;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(p.out(i)), std::bit_cast<std::uint32_t>(base.out(i)))
                    << "moving species " << j << " changed derivative " << i << ", which it does not reach";
            }
        }
    }
}

// Active concentrations spread over twelve decades (some at zero), the same ones on every run.
inline std::vector<std::vector<float>> randomStates(int nact, int count) {
    std::mt19937 gen(20261226);
    std::uniform_real_distribution<float> decade(-12.0F, 0.0F);
    std::vector<std::vector<float>> states;
    for (int s = 0; s < count; ++s) {
        std::vector<float> v;
        for (int a = 0; a < nact; ++a) v.push_back((a + s) % 7 == 0 ? 0.0F : std::pow(10.0F, decade(gen)));
        states.push_back(v);
    }
    return states;
}

// A type-4 rate constant from the model file's parameters: (T/TREF)^B A exp(-EA/RT), R = 0.0019872.
inline float arrheniusFromFile(const ModelFile& f, int rxn, float temp) {
    const int p = f.rpidx.at(static_cast<std::size_t>(rxn - 1));
    const float a = f.rparm.at(static_cast<std::size_t>(p - 1));
    const float ea = f.rparm.at(static_cast<std::size_t>(p));
    const float b = f.rparm.at(static_cast<std::size_t>(p + 1));
    const float rt = temp * 0.0019872F;
    return std::pow(temp / f.tref, b) * a * std::exp(-(ea / rt));
}

inline int species(const ModelFile& f, const std::string& name) {
    for (std::size_t i = 0; i < f.spname.size(); ++i)
        if (f.spname[i] == name) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no species " << name;
    return 1;
}

inline int coefficient(const ModelFile& f, const std::string& name) {
    for (std::size_t i = 0; i < f.coefnm.size(); ++i)
        if (f.coefnm[i] == name) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no coefficient " << name;
    return 1;
}

inline int reaction(const ModelFile& f, const std::string& label) {
    for (std::size_t i = 0; i < f.label.size(); ++i)
        if (f.label[i] == label) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no reaction " << label;
    return 1;
}

// Relative comparison for values computed in another order than the routines compute them.
inline ::testing::AssertionResult near(float actual, double expected, double rel = 1e-5) {
    const double tol = rel * std::max(std::fabs(expected), 1e-30);
    if (std::fabs(actual - expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " is not " << expected << " within " << rel << " relative";
}

#ifdef KIVO_MODEL_FILE
// The model file written together with the routines that this test program links.
inline const ModelFile& modelFile() {
    static const ModelFile f = readModelFile(KIVO_MODEL_FILE);
    return f;
}
#endif

}  // namespace mechtest
