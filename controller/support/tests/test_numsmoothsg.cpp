/*
 * Checks the smoothers against reference numbers held as coefficient sets, stored-table rows and
 * filtered outputs, all for one common signal. The coefficient tests come first, because the later
 * tests take the expected value of a window from the same reference sets, looked up by Ref and
 * applied by DotRef. The running smoother is then driven point by point, from given points and
 * through changes of dimension. The full smoother is checked on whole arrays, and its streaming
 * side is compared with its own whole-array results. Tolerances for the running smoother scale
 * with the size of the data in the window.
 */
#include "numsmoothsg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
// One reference set of nl + nr + 1 elements, oldest point first, in the same order as the sets of
// FindSmooth.
struct SRefSet
{
    std::uint16_t m_uiNl, m_uiNr, m_uiM, m_uiLd;
    std::vector<double> m_vdCoef;
};
// Expected contents of one set in the stored table. m_uiRow counts from 1, so row 3 is
// s_asCoef[2], and m_uiLd picks which of the row's three pointers is meant.
struct SRefStored
{
    unsigned int m_uiRow;
    std::uint16_t m_uiNl, m_uiNr, m_uiM, m_uiLd;
    std::vector<double> m_vdCoef; // empty: the row stores no such set
};
// Expected output for the whole of s_vdRefSignal, one value for each input point, both ends
// included.
struct SRefFiltered
{
    std::uint16_t m_uiNl, m_uiNr, m_uiM;
    std::vector<double> m_vdOut;
};

// Written at build time by tests/fixtures/savgol_ref.py from scipy.signal.savgol_coeffs and
// savgol_filter; second-derivative sets already halved to the x^2 coefficient.
#include "savgol_ref.inc"

// Finds a set by all four of its keys. A missing one fails the test but still returns a valid
// empty vector, which DotRef can take without reading past it.
std::vector<double> const& Ref(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM,
                               std::uint16_t uiLd)
{
    for (SRefSet const& ref : s_asRefSet)
        if (ref.m_uiNl == uiNl && ref.m_uiNr == uiNr && ref.m_uiM == uiM && ref.m_uiLd == uiLd)
            return ref.m_vdCoef;
    ADD_FAILURE() << "no reference set " << uiNl << "," << uiNr << "," << uiM << "," << uiLd;
    static std::vector<double> const s_vdNone;
    return s_vdNone;
}

// EXPECT_EQ does not stop the test on a wrong length, so the loop is bounded by both sizes.
double DotRef(std::vector<double> const& vdCoef, double const* pdX, std::size_t n)
{
    EXPECT_EQ(vdCoef.size(), n);
    double dSum = 0.0;
    for (std::size_t i = 0; i < n && i < vdCoef.size(); ++i)
        dSum += vdCoef[i] * pdX[i];
    return dSum;
}

// Gives the scale for tolerances: if each coefficient is off by at most e, the dot product is off
// by at most e times this sum. With e = 1e-9 and a sum of 90, that allows 9e-8.
double SumAbs(double const* pdX, std::size_t n)
{
    double dSum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        dSum += std::fabs(pdX[i]);
    return dSum;
}

std::string Key(unsigned int uiNl, unsigned int uiNr, unsigned int uiM)
{
    return "nl " + std::to_string(uiNl) + ", nr " + std::to_string(uiNr) + ", m " +
           std::to_string(uiM);
}
} // namespace

TEST(SavitzkyGolayCoefficients, ComputedSetsMatchScipy)
{
    for (SRefSet const& ref : s_asRefSet)
    {
        SCOPED_TRACE(Key(ref.m_uiNl, ref.m_uiNr, ref.m_uiM) + ", ld " + std::to_string(ref.m_uiLd));
        double const* pdSet =
            CNumSmoothSG::FindSmooth(ref.m_uiNl, ref.m_uiNr, ref.m_uiM, ref.m_uiLd);
        ASSERT_NE(pdSet, nullptr);
        // This must stop the test on a mismatch, because the loop reads pdSet by the reference's
        // length and a raw pointer carries none.
        ASSERT_EQ(ref.m_vdCoef.size(), std::size_t(ref.m_uiNl) + ref.m_uiNr + 1);
        for (std::size_t j = 0; j < ref.m_vdCoef.size(); ++j)
            EXPECT_NEAR(pdSet[j], ref.m_vdCoef[j], 1e-9) << "element " << j;
    }

    // The published nine-point quadratic smoothing set.
    double const adPublished[] = {-21, 14, 39, 54, 59, 54, 39, 14, -21};
    // The nine integers add up to 231, so the divided weights add up to 1 and a constant signal
    // passes unchanged.
    double const* pdNine = CNumSmoothSG::FindSmooth(4, 4, 2, 0);
    for (std::size_t j = 0; j < 9; ++j)
        EXPECT_NEAR(pdNine[j], adPublished[j] / 231, 1e-12) << "element " << j;
}

TEST(SavitzkyGolayCoefficients, StoredRowsMatchScipy)
{
    for (SRefStored const& ref : s_asRefStored)
    {
        SCOPED_TRACE("row " + std::to_string(ref.m_uiRow) + ", ld " + std::to_string(ref.m_uiLd));
        ASSERT_LE(ref.m_uiRow, unsigned(CNumSmoothSG::eStoredCoefCount));
        CNumSmoothSG::SStoredCoef const& row = CNumSmoothSG::s_asCoef[ref.m_uiRow - 1];
        EXPECT_EQ(row.m_uiNl, ref.m_uiNl);
        EXPECT_EQ(row.m_uiNr, ref.m_uiNr);
        EXPECT_EQ(row.m_uiM, ref.m_uiM);
        // Ordered by derivative, so that m_uiLd (0, 1 or 2) is the index.
        double const* apdSets[] = {row.m_pdSmooth, row.m_pdDeriv1, row.m_pdDeriv2};
        double const* pdSet = apdSets[ref.m_uiLd];
        if (ref.m_vdCoef.empty())
        {
            // A set the row does not store has to be a null pointer, since that is how the table
            // marks it.
            EXPECT_EQ(pdSet, nullptr);
            continue;
        }
        ASSERT_NE(pdSet, nullptr);
        // Rows 1-4 are exact; the others are rounded to 6 decimals, and rows 12-14 may carry
        // figures up to 5e-4 off the exact ones.
        double const dTol = ref.m_uiRow <= 4                         ? 1e-12
                            : ref.m_uiRow >= 12 && ref.m_uiRow <= 14 ? 5e-4
                                                                     : 5e-7;
        for (std::size_t j = 0; j < ref.m_vdCoef.size(); ++j)
            EXPECT_NEAR(pdSet[j], ref.m_vdCoef[j], dTol) << "element " << j;
    }
}

TEST(SavitzkyGolayCoefficients, CacheKeepsSetsAcrossGrowthAndFindsSingularSetsFinite)
{
    // These pointers are compared by address later on. Smoothers hold such pointers for as long as
    // they live, so growth of the cache must not move a set.
    double const* pdFirst = CNumSmoothSG::FindSmooth(2, 2, 2, 0);
    double const* pdLeft = CNumSmoothSG::FindSmooth(3, 1, 2, 0);
    // Past the first rooms of both index levels (12 orders, 100 spans).
    CNumSmoothSG::FindSmooth(60, 60, 2, 0);
    // Only the growth matters in these two calls: 60 + 60 + 1 is a span of 121 points, and degree
    // 13 lies past twelve orders.
    CNumSmoothSG::FindSmooth(3, 3, 13, 0);
    EXPECT_EQ(CNumSmoothSG::FindSmooth(2, 2, 2, 0), pdFirst);
    EXPECT_EQ(CNumSmoothSG::FindSmooth(3, 1, 2, 0), pdLeft);
    // Both windows have five points and the same degree, so a cache that looked only at the length
    // would mix them up.
    EXPECT_NE(CNumSmoothSG::FindSmooth(1, 3, 2, 0), pdLeft);
    // The five-point quadratic set is (-3, 12, 17, 12, -3) / 35, with 17 / 35 at its centre.
    EXPECT_NEAR(pdFirst[2], 17.0 / 35, 1e-12);

    // More terms than points makes the normal equations singular; the sets stay finite.
    for (std::uint16_t uiLd = 0; uiLd < 3; ++uiLd)
    {
        // One point against the four terms of a cubic; the (3, 3, 13) sets below have seven points
        // against fourteen terms. Only finiteness is checked, since such a fit has no unique
        // answer.
        double const* pdOne = CNumSmoothSG::FindSmooth(0, 0, 3, uiLd);
        EXPECT_TRUE(std::isfinite(pdOne[0])) << "ld " << uiLd;
        for (std::size_t j = 0; j < 7; ++j)
            EXPECT_TRUE(std::isfinite(CNumSmoothSG::FindSmooth(3, 3, 13, uiLd)[j]))
                << "ld " << uiLd;
    }
}

// Every output after every point of a noisy signal, the ring wrapping many times, against the
// reference sets (or the mean and 0 where the smoother uses its cheap forms).
TEST(SmoothSG, RunningOutputsMatchReference)
{
    // How an expected value is formed: from a reference set, as the plain mean of the window, or
    // as zero. The last two do not use the nl, nr and m of SExpect, which are then 0.
    enum EKind
    {
        eSet,
        eMean,
        eZero
    };
    struct SExpect
    {
        EKind m_eKind;
        std::uint16_t m_uiNl, m_uiNr, m_uiM;
    };
    struct SCase
    {
        char const* m_pszName;
        // A factory, because the cases use different constructors and each one needs a fresh
        // smoother.
        std::function<CNumSmoothSG()> m_Make;
        std::uint32_t m_uiDim;
        SExpect m_Smooth, m_Deriv1, m_Deriv2;
        // Allowed error of one coefficient: 5e-7 where the case uses a stored row rounded to six
        // decimals, 1e-9 elsewhere.
        double m_dCoefTol;
    };
    // Some first derivatives name another set than the window's own. The slope of a straight-line
    // fit is the same at every point, so only the number of points counts: for the (9, 1, 2)
    // window of eleven points, the (5, 5, 1) set gives the value of the slope formula.
    SCase const aCases[] = {
        {"9 points: stored row 3, slope formula, computed second derivative",
         [] { return CNumSmoothSG(9u); },
         9,
         {eSet, 4, 4, 2},
         {eSet, 4, 4, 2},
         {eSet, 4, 4, 2},
         1e-9},
        {"10 points: a window of 11, stored row 4",
         [] { return CNumSmoothSG(10u); },
         11,
         {eSet, 5, 5, 2},
         {eSet, 5, 5, 2},
         {eSet, 5, 5, 2},
         1e-9},
        {"no stored row, symmetric quadratic: mean, slope, no curvature",
         [] { return CNumSmoothSG(7, 7, 2); },
         15,
         {eMean, 0, 0, 0},
         {eSet, 7, 7, 2},
         {eZero, 0, 0, 0},
         1e-9},
        {"no stored row, symmetric line: mean, slope, no curvature",
         [] { return CNumSmoothSG(4, 4, 1); },
         9,
         {eMean, 0, 0, 0},
         {eSet, 4, 4, 1},
         {eZero, 0, 0, 0},
         1e-9},
        {"stored row 5 with its first derivative",
         [] { return CNumSmoothSG(5, 0, 2); },
         6,
         {eSet, 5, 0, 2},
         {eSet, 5, 0, 2},
         {eSet, 5, 0, 2},
         5e-7},
        {"stored row 6: slope formula over an asymmetric window",
         [] { return CNumSmoothSG(6, 4, 2); },
         11,
         {eSet, 6, 4, 2},
         {eSet, 6, 4, 1},
         {eSet, 6, 4, 2},
         5e-7},
        {"stored row 9",
         [] { return CNumSmoothSG(9, 1, 2); },
         11,
         {eSet, 9, 1, 2},
         {eSet, 5, 5, 1},
         {eSet, 9, 1, 2},
         5e-7},
        {"no stored row, asymmetric: all computed",
         [] { return CNumSmoothSG(3, 1, 2); },
         5,
         {eSet, 3, 1, 2},
         {eSet, 3, 1, 2},
         {eSet, 3, 1, 2},
         1e-9},
        {"symmetric quartic: all computed",
         [] { return CNumSmoothSG(4, 4, 4); },
         9,
         {eSet, 4, 4, 4},
         {eSet, 4, 4, 4},
         {eSet, 4, 4, 4},
         1e-9},
        {"asymmetric quartic: all computed",
         [] { return CNumSmoothSG(6, 2, 4); },
         9,
         {eSet, 6, 2, 4},
         {eSet, 6, 2, 4},
         {eSet, 6, 2, 4},
         1e-9},
    };
    std::vector<double> const& vdX = s_vdRefSignal;
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CNumSmoothSG smoother = c.m_Make();
        EXPECT_EQ(smoother.Dim(), c.m_uiDim);
        for (std::size_t i = 0; i < vdX.size(); ++i)
        {
            smoother.AddPoint(vdX[i]);
            // The window becomes full with point number m_uiDim and stays full: for nine points,
            // from i = 8 on.
            EXPECT_EQ(smoother.IsInitialized(), i + 1 >= c.m_uiDim) << "after point " << i;
            if (i + 1 < c.m_uiDim)
                continue;
            // The latest m_uiDim points of the signal, oldest first. With a window of 9 and i =
            // 20, these are the points 12 to 20. Reading them from the signal keeps the expected
            // value independent of the smoother's ring.
            double const* pdWindow = &vdX[i + 1 - c.m_uiDim];
            double const dTol = c.m_dCoefTol * SumAbs(pdWindow, c.m_uiDim);
            // Takes the window and the case by reference, so it always works on the current point.
            // DotRef also checks that the chosen set is as long as the window.
            auto Expected = [&](SExpect const& e, std::uint16_t uiLd)
            {
                if (e.m_eKind == eZero)
                    return 0.0;
                if (e.m_eKind == eMean)
                {
                    double dSum = 0.0;
                    for (std::uint32_t j = 0; j < c.m_uiDim; ++j)
                        dSum += pdWindow[j];
                    return dSum / c.m_uiDim;
                }
                return DotRef(Ref(e.m_uiNl, e.m_uiNr, e.m_uiM, uiLd), pdWindow, c.m_uiDim);
            };
            EXPECT_NEAR(smoother.Smooth(), Expected(c.m_Smooth, 0), dTol) << "after point " << i;
            EXPECT_NEAR(smoother.Deriv1(), Expected(c.m_Deriv1, 1), dTol) << "after point " << i;
            // A set with ld = 2 gives the x^2 coefficient, which is half the second derivative, so
            // both the expected value and its tolerance are doubled.
            EXPECT_NEAR(smoother.Deriv2(), 2 * Expected(c.m_Deriv2, 2), 2 * dTol)
                << "after point " << i;
        }
    }
}

// Uses a line because the results can be worked out by hand: the points 1 to 9 have 5 at their
// centre, slope 1 and no curvature. Adding 10 drops the 1 and moves the centre to 6, and the shift
// by 2 raises it to 8 without touching the derivatives.
TEST(SmoothSG, StraightLineInWindowOfNine)
{
    CNumSmoothSG smoother(9u);
    for (int i = 1; i <= 9; ++i)
    {
        EXPECT_FALSE(smoother.IsInitialized()) << "before point " << i;
        smoother.AddPoint(i);
    }
    EXPECT_TRUE(smoother.IsInitialized());
    EXPECT_NEAR(smoother.Smooth(), 5.0, 1e-12);
    EXPECT_NEAR(smoother.Deriv1(), 1.0, 1e-12);
    EXPECT_NEAR(smoother.Deriv2(), 0.0, 1e-12);

    smoother.AddPoint(10);
    EXPECT_NEAR(smoother.Smooth(), 6.0, 1e-12);
    EXPECT_NEAR(smoother.Deriv1(), 1.0, 1e-12);
    EXPECT_NEAR(smoother.Deriv2(), 0.0, 1e-12);

    // Over a ring that has wrapped.
    smoother.ShiftData(2.0);
    EXPECT_NEAR(smoother.Smooth(), 8.0, 1e-12);
    EXPECT_NEAR(smoother.Deriv1(), 1.0, 1e-12);
    EXPECT_NEAR(smoother.Deriv2(), 0.0, 1e-12);

    smoother.Clear();
    EXPECT_FALSE(smoother.IsInitialized());
    // Clear drops the points but keeps the window size. The multiples of 3 that follow would give
    // a wrong centre value if anything of the old points or their sum were left.
    EXPECT_EQ(smoother.Dim(), 9u);
    EXPECT_EQ(smoother.Smooth(), 0.0);
    EXPECT_EQ(smoother.Deriv1(), 0.0);
    for (int i = 1; i <= 9; ++i)
        smoother.AddPoint(3 * i);
    EXPECT_NEAR(smoother.Smooth(), 15.0, 1e-12);
    EXPECT_NEAR(smoother.Deriv1(), 3.0, 1e-12);
}

// The mean and slope forms before the window is full; counts of 0 and even counts give 0
// rather than a division by zero or a slope about a half-index; a shift moves only the mean.
TEST(SmoothSG, PartialWindowCheapForms)
{
    struct SCase
    {
        std::vector<double> m_vdPoints;
        double m_dSmooth, m_dDeriv1;
    };
    // For the five points the slope is (-2*1 - 1*2 + 0*4 + 1*8 + 2*16) / (4 + 1 + 0 + 1 + 4) = 36
    // / 10 = 3.6, and the mean is 31 / 5 = 6.2.
    SCase const aCases[] = {
        {{}, 0.0, 0.0},
        {{4}, 4.0, 0.0},
        {{1, 3}, 2.0, 0.0},
        {{1, 2, 4}, 7.0 / 3, 1.5},
        {{1, 2, 4, 8}, 3.75, 0.0},
        {{1, 2, 4, 8, 16}, 6.2, 3.6},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_vdPoints.size()) + " points");
        // This window holds 15 points, so none of the cases fills it, and it is one that uses the
        // mean and slope forms.
        CNumSmoothSG smoother(7, 7, 2);
        for (double d : c.m_vdPoints)
            smoother.AddPoint(d);
        EXPECT_NEAR(smoother.Smooth(), c.m_dSmooth, 1e-12);
        EXPECT_NEAR(smoother.Deriv1(), c.m_dDeriv1, 1e-12);
        EXPECT_EQ(smoother.Deriv2(), 0.0);
        EXPECT_FALSE(smoother.IsInitialized());

        // The mean form works from the running sum, which a shift must move too.
        smoother.ShiftData(2.0);
        // With no points held there is nothing to shift, so the result stays 0 and not 2.
        EXPECT_NEAR(smoother.Smooth(), c.m_vdPoints.empty() ? 0.0 : c.m_dSmooth + 2.0, 1e-12);
        EXPECT_NEAR(smoother.Deriv1(), c.m_dDeriv1, 1e-12);
    }

    // A one-point cubic has singular normal equations; it still returns its point.
    CNumSmoothSG one(0, 0, 3);
    one.AddPoint(7.5);
    EXPECT_TRUE(one.IsInitialized());
    EXPECT_NEAR(one.Smooth(), 7.5, 1e-12);
    EXPECT_TRUE(std::isfinite(one.Deriv1()));
    EXPECT_TRUE(std::isfinite(one.Deriv2()));
}

// Windows given their points: exactly nl + nr + 1 make a full window; any other number is
// refused and leaves an empty window that reads nothing past the coefficient sets.
TEST(SmoothSG, WindowsFromPoints)
{
    std::vector<double> const& vdX = s_vdRefSignal;
    // The first uiN points of the signal as the vector type the constructors take.
    auto Vector = [&](std::uint32_t uiN)
    {
        CNumVector<double> v(uiN);
        for (std::uint32_t ui = 0; ui < uiN; ++ui)
            v[ui] = vdX[ui];
        return v;
    };
    struct SCase
    {
        char const* m_pszName;
        std::function<CNumSmoothSG()> m_Make;
        std::uint32_t m_uiDim;
        bool m_fFull;
        std::uint16_t m_uiNl, m_uiNr, m_uiM; // the set of a full window
    };
    // Each refused case shows the size of the empty window in m_uiDim. Ten points for a symmetric
    // window mean nl = nr = 5, which needs eleven, so they are refused although the count looks
    // usable.
    SCase const aCases[] = {
        {"nl, nr, m and a vector", [&] { return CNumSmoothSG(4, 4, 2, Vector(9)); }, 9, true, 4, 4,
         2},
        {"nl, nr, m and a pointer", [&] { return CNumSmoothSG(3, 1, 2, vdX.data()); }, 5, true, 3,
         1, 2},
        {"a vector of 9", [&] { return CNumSmoothSG(Vector(9)); }, 9, true, 4, 4, 2},
        {"9 points at a pointer", [&] { return CNumSmoothSG(9u, vdX.data()); }, 9, true, 4, 4, 2},
        {"a quartic window", [&] { return CNumSmoothSG(6, 2, 4, Vector(9)); }, 9, true, 6, 2, 4},
        {"too few points", [&] { return CNumSmoothSG(4, 4, 2, Vector(5)); }, 9, false, 0, 0, 0},
        {"too many points", [&] { return CNumSmoothSG(4, 4, 2, Vector(12)); }, 9, false, 0, 0, 0},
        {"too many points, computed sets", [&] { return CNumSmoothSG(3, 1, 2, Vector(8)); }, 5,
         false, 0, 0, 0},
        {"an even count for a symmetric window", [&] { return CNumSmoothSG(10u, vdX.data()); }, 11,
         false, 0, 0, 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CNumSmoothSG const smoother = c.m_Make();
        EXPECT_EQ(smoother.Dim(), c.m_uiDim);
        EXPECT_EQ(smoother.IsInitialized(), c.m_fFull);
        if (!c.m_fFull)
        {
            EXPECT_EQ(smoother.Smooth(), 0.0);
            EXPECT_EQ(smoother.Deriv1(), 0.0);
            EXPECT_EQ(smoother.Deriv2(), 0.0);
            continue;
        }
        double const dTol = 1e-9 * SumAbs(vdX.data(), c.m_uiDim);
        EXPECT_NEAR(smoother.Smooth(),
                    DotRef(Ref(c.m_uiNl, c.m_uiNr, c.m_uiM, 0), vdX.data(), c.m_uiDim), dTol);
        EXPECT_NEAR(smoother.Deriv1(),
                    DotRef(Ref(c.m_uiNl, c.m_uiNr, c.m_uiM, 1), vdX.data(), c.m_uiDim), dTol);
        EXPECT_NEAR(smoother.Deriv2(),
                    2 * DotRef(Ref(c.m_uiNl, c.m_uiNr, c.m_uiM, 2), vdX.data(), c.m_uiDim),
                    2 * dTol);
    }

    // Zero points: a window that takes none and never counts as settled.
    CNumSmoothSG none(4, 4, 2);
    // The pointer is not null here, and this is what tells a count of 0 from a call without
    // points, which would give an empty window of nine.
    none.SetCoeff(4, 4, 2, vdX.data(), 0);
    none.AddPoint(1.0);
    EXPECT_EQ(none.Dim(), 0u);
    EXPECT_FALSE(none.IsInitialized());
    EXPECT_EQ(none.Smooth(), 0.0);
    EXPECT_EQ(none.Deriv1(), 0.0);
}

TEST(SmoothSG, SetDimKeepsOnlyPointsThatFillTheNewWindow)
{
    std::vector<double> const& vdX = s_vdRefSignal;
    // Twelve points cover the highest index any check of this test reads, so one tolerance serves
    // them all.
    double const dTol = 1e-9 * SumAbs(vdX.data(), 12);

    // Nine points re-read as a quartic window, in storage order.
    CNumSmoothSG smoother(9u);
    for (std::size_t i = 0; i < 9; ++i)
        smoother.AddPoint(vdX[i]);
    smoother.SetDim(4, 4, 4);
    EXPECT_TRUE(smoother.IsInitialized());
    EXPECT_NEAR(smoother.Smooth(), DotRef(Ref(4, 4, 4, 0), vdX.data(), 9), dTol);

    // After a wrap the storage holds the newest point first.
    CNumSmoothSG wrapped(9u);
    for (std::size_t i = 0; i < 10; ++i)
        wrapped.AddPoint(vdX[i]);
    // The tenth point has overwritten slot 0, so the storage reads x9, x1, x2 up to x8. SetDim
    // takes that order as it stands, and the expected value must be built from it and not from the
    // order of arrival.
    std::vector<double> vdStorage(vdX.begin() + 1, vdX.begin() + 9);
    vdStorage.insert(vdStorage.begin(), vdX[9]);
    wrapped.SetDim(4, 4, 4);
    EXPECT_TRUE(wrapped.IsInitialized());
    EXPECT_NEAR(wrapped.Smooth(), DotRef(Ref(4, 4, 4, 0), vdStorage.data(), 9), dTol);

    // Nine points cannot fill eleven: the window starts again, then fills as usual.
    smoother.SetDim(5, 5, 2);
    EXPECT_EQ(smoother.Dim(), 11u);
    EXPECT_FALSE(smoother.IsInitialized());
    EXPECT_EQ(smoother.Smooth(), 0.0);
    for (std::size_t i = 0; i < 12; ++i)
        smoother.AddPoint(vdX[i]);
    EXPECT_TRUE(smoother.IsInitialized());
    // Twelve points went into a window of eleven, so x0 has dropped out and the window starts at
    // index 1.
    EXPECT_NEAR(smoother.Smooth(), DotRef(Ref(5, 5, 2, 0), vdX.data() + 1, 11), dTol);

    // Five points of nine do not make a full window of nine either.
    CNumSmoothSG partial(9u);
    for (std::size_t i = 0; i < 5; ++i)
        partial.AddPoint(vdX[i]);
    // The new window has the same nine points of capacity, so this shows that the number of points
    // held decides, not the size of the storage.
    partial.SetDim(4, 4, 4);
    EXPECT_EQ(partial.Dim(), 9u);
    EXPECT_FALSE(partial.IsInitialized());
    EXPECT_EQ(partial.Smooth(), 0.0);
}

namespace
{
// What a stream gave back, with the outputs that came only after its end counted apart, so that
// the trailing edge can be checked against nr.
struct SStreamed
{
    std::vector<double> m_vdOut;
    std::size_t m_uiAfterEnd = 0; // outputs announced by EndOfData
};

// Feeds vdIn while asked, takes every announced output, then ends the stream. Bounded, so
// that a state machine that never stops announcing fails instead of hanging.
SStreamed Stream(CNumSmoothSGFull& full, std::vector<double> const& vdIn)
{
    SStreamed result;
    // Above the number of outputs a correct stream gives, which is one for each input, so surplus
    // outputs still show up as a wrong size.
    std::size_t const uiBound = 2 * vdIn.size() + 8;
    for (std::size_t i = 0; i < vdIn.size(); ++i)
    {
        // The first point is left out of this check because the object may have just finished
        // another stream. It then reports that it wants no input, until AddRaw starts the next
        // one.
        if (i > 0)
        {
            EXPECT_TRUE(full.WantsInput()) << "before input " << i;
        }
        EXPECT_FALSE(full.HasOutput()) << "before input " << i;
        full.AddRaw(vdIn[i]);
        // One input can release several outputs. With (4, 4), the ninth point fills the window and
        // gives five values, for the points 0 to 4; the last four come after EndOfData.
        while (full.HasOutput() && result.m_vdOut.size() < uiBound)
            result.m_vdOut.push_back(full.GetSmooth());
    }
    full.EndOfData();
    while (full.HasOutput() && result.m_vdOut.size() < uiBound)
    {
        result.m_vdOut.push_back(full.GetSmooth());
        ++result.m_uiAfterEnd;
    }
    EXPECT_FALSE(full.WantsInput());
    EXPECT_FALSE(full.HasOutput());
    // A second end of the same stream has nothing left to give.
    full.EndOfData();
    EXPECT_FALSE(full.HasOutput());
    return result;
}
} // namespace

TEST(SmoothSGFull, WholeArrayMatchesScipy)
{
    std::vector<double> const& vdX = s_vdRefSignal;
    for (SRefFiltered const& ref : s_asRefFiltered)
    {
        SCOPED_TRACE(Key(ref.m_uiNl, ref.m_uiNr, ref.m_uiM));
        CNumSmoothSGFull const full(ref.m_uiNl, ref.m_uiNr, ref.m_uiM);
        std::vector<double> vdOut(vdX.size());
        full.Smooth(std::uint32_t(vdX.size()), vdX.data(), vdOut.data());
        ASSERT_EQ(ref.m_vdOut.size(), vdX.size());
        for (std::size_t i = 0; i < vdX.size(); ++i)
            EXPECT_NEAR(vdOut[i], ref.m_vdOut[i], 1e-8) << "point " << i;
    }
}

// A fit of degree 1 or higher reproduces a straight line exactly, even with the one-sided sets at
// the ends, so the output must equal the input at every point. The 30 points are more than the
// largest window here, 21.
TEST(SmoothSGFull, WholeArrayKeepsLinesAndShortInputs)
{
    struct SCase
    {
        std::uint16_t m_uiNl, m_uiNr, m_uiM;
    };
    SCase const aCases[] = {{4, 4, 2}, {5, 0, 2}, {0, 5, 1}, {2, 7, 3},
                            {6, 1, 4}, {3, 3, 1}, {1, 0, 1}, {10, 10, 2}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(Key(c.m_uiNl, c.m_uiNr, c.m_uiM));
        CNumSmoothSGFull const full(c.m_uiNl, c.m_uiNr, c.m_uiM);
        std::vector<double> vdLine(30);
        for (std::size_t i = 0; i < vdLine.size(); ++i)
            vdLine[i] = 12.5 - 0.75 * double(i);
        std::vector<double> vdOut(vdLine.size());
        full.Smooth(std::uint32_t(vdLine.size()), vdLine.data(), vdOut.data());
        for (std::size_t i = 0; i < vdLine.size(); ++i)
            EXPECT_NEAR(vdOut[i], vdLine[i], 1e-9) << "point " << i;

        // One point fewer than the window needs, the longest input that is only copied. The output
        // starts as -1 so that an element left unwritten shows, and the comparison is exact
        // because nothing is computed.
        std::uint32_t const uiShort = std::uint32_t(c.m_uiNl) + c.m_uiNr;
        std::vector<double> vdShortOut(uiShort, -1.0);
        full.Smooth(uiShort, s_vdRefSignal.data(), vdShortOut.data());
        EXPECT_EQ(vdShortOut,
                  std::vector<double>(s_vdRefSignal.begin(), s_vdRefSignal.begin() + uiShort));
    }
}

// The stream gives the whole array's values point by point, with the trailing edge announced
// only when there is one (nr points), both for the full signal and for a stream of exactly one
// window; the same object then serves a second stream.
TEST(SmoothSGFull, StreamEqualsWholeArray)
{
    struct SCase
    {
        std::uint16_t m_uiNl, m_uiNr, m_uiM;
    };
    SCase const aCases[] = {{4, 4, 2}, {5, 0, 2}, {3, 1, 2}, {0, 3, 1},
                            {2, 6, 3}, {6, 1, 4}, {0, 0, 2}, {1, 0, 1}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(Key(c.m_uiNl, c.m_uiNr, c.m_uiM));
        std::size_t const uiWindow = std::size_t(c.m_uiNl) + c.m_uiNr + 1;
        CNumSmoothSGFull full(c.m_uiNl, c.m_uiNr, c.m_uiM);
        // The middle run of exactly one window goes from the leading edge straight to the trailing
        // edge. The runs around it show that no state is carried from one stream into the next.
        for (std::size_t uiLength : {s_vdRefSignal.size(), uiWindow, s_vdRefSignal.size()})
        {
            SCOPED_TRACE(std::to_string(uiLength) + " points");
            std::vector<double> const vdIn(s_vdRefSignal.begin(), s_vdRefSignal.begin() + uiLength);
            std::vector<double> vdWhole(uiLength);
            full.Smooth(std::uint32_t(uiLength), vdIn.data(), vdWhole.data());
            SStreamed const streamed = Stream(full, vdIn);
            // Only the last nr points have to wait for the end, so (5, 0, 2) announces nothing
            // after EndOfData.
            EXPECT_EQ(streamed.m_uiAfterEnd, c.m_uiNr);
            ASSERT_EQ(streamed.m_vdOut.size(), uiLength);
            // Much tighter than the comparison with the references, since both ways should apply
            // the same sets to the same points.
            for (std::size_t i = 0; i < uiLength; ++i)
                EXPECT_DOUBLE_EQ(streamed.m_vdOut[i], vdWhole[i]) << "point " << i;
        }
    }
}

TEST(SmoothSGFull, ShortStreamComesBackUnsmoothed)
{
    // All of these are below the nine points of the window; 8 is the longest stream that stays
    // unsmoothed and 0 is one that ends before it starts.
    for (std::size_t uiLength : {0, 1, 5, 8})
    {
        SCOPED_TRACE(std::to_string(uiLength) + " points");
        CNumSmoothSGFull full(4, 4, 2);
        std::vector<double> const vdIn(s_vdRefSignal.begin(), s_vdRefSignal.begin() + uiLength);
        for (double d : vdIn)
        {
            full.AddRaw(d);
            // Out of turn: nothing to give, and the window is not disturbed.
            EXPECT_EQ(full.GetSmooth(), 0.0);
        }
        full.EndOfData();
        std::vector<double> vdOut;
        // The bound lets one output too many through, so a surplus fails the comparison below
        // instead of looping for ever.
        while (full.HasOutput() && vdOut.size() <= vdIn.size())
            vdOut.push_back(full.GetSmooth());
        EXPECT_EQ(vdOut, vdIn);
        EXPECT_FALSE(full.WantsInput());
    }
}
