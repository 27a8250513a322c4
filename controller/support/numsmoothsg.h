// Savitzky-Golay smoothing of pressure readings.
//
// CNumSmoothSG: the running smoother of the equilibration checks. A ring of the latest points
// and the least-squares sets that turn it into a smoothed value, a first and a second
// derivative (per sample step) at one point of the window. Each owner (the analyzer, a script
// step) holds its own; the sets it refers to are the stored table's or the process-wide
// cache's, shared by every smoother and never freed.
//
// CNumSmoothSGFull: smooths a whole array, or a stream fed point by point, with one-sided sets
// at both ends so that every input point gets an output.
//
// A coefficient set for (nl, nr, m, ld) has nl + nr + 1 elements, element j for the point at
// offset j - nl from the evaluation point (offset -nl is the oldest); its dot product with the
// window is the coefficient of x^ld of the degree-m least-squares fit (so ld = 2 gives half
// the second derivative). Single-threaded: the cache has no lock.
#pragma once

#include "numvect.h"

#include <cstdint>

class CNumSmoothSG
{
public:
    // One row of the stored table; a set that is not stored is nullptr.
    struct SStoredCoef
    {
        std::uint16_t m_uiNl;
        std::uint16_t m_uiNr;
        std::uint16_t m_uiM;
        double const* m_pdSmooth;
        double const* m_pdDeriv1;
        double const* m_pdDeriv2;
    };
    enum : unsigned int
    {
        eStoredCoefCount = 17
    };
    // Rounded to 6 decimals except the first four rows, which are exact. The second-derivative
    // sets are kept for completeness; the smoother always computes its own.
    static SStoredCoef const s_asCoef[eStoredCoefCount];

    // An empty window of nl + nr + 1 points.
    CNumSmoothSG(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM);
    // A symmetric quadratic window of 2 * (n / 2) + 1 points (9 gives 9, 10 gives 11).
    explicit CNumSmoothSG(std::uint32_t uiN);
    // Full windows holding the given points (nl + nr + 1 of them, see SetCoeff).
    CNumSmoothSG(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM,
                 CNumVector<double> const& vdPoints);
    CNumSmoothSG(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM, double const* pdPoints);
    // Symmetric quadratic windows, nl = nr = size / 2.
    explicit CNumSmoothSG(CNumVector<double> const& vdPoints);
    CNumSmoothSG(std::uint32_t uiN, double const* pdPoints);

    CNumSmoothSG(CNumSmoothSG const&) = default;
    CNumSmoothSG(CNumSmoothSG&&) noexcept = default;
    CNumSmoothSG& operator=(CNumSmoothSG const&) = default;
    CNumSmoothSG& operator=(CNumSmoothSG&&) noexcept = default;
    virtual ~CNumSmoothSG() = default;

    // Without points: an empty window of nl + nr + 1 points. With uiN = 0: a window of
    // capacity 0 that takes no points. With uiN = nl + nr + 1: a full window of those points.
    // Any other count is refused and gives the empty window: the sets hold nl + nr + 1
    // elements, so a longer window would be read past them and a shorter one gives no
    // meaningful value. Then chooses the coefficient sets.
    void SetCoeff(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM,
                  double const* pdPoints = nullptr, std::uint32_t uiN = 0);
    // New sets for the points held, which stay (in storage order) as a full window when they
    // are exactly nl + nr + 1; otherwise the window is emptied to nl + nr + 1 points, as above.
    void SetDim(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM);

    void AddPoint(double dX);
    void ShiftData(double dX);
    void Clear();

    double Smooth() const;
    double Deriv1() const;
    double Deriv2() const;

    // Full, and able to hold a point at all: a window of capacity 0 never settles anything.
    bool IsInitialized() const;
    std::uint32_t Dim() const { return m_vdPoints.Size(); }
    // The storage in ring order (the oldest point is not necessarily first).
    double const* Data() const { return m_vdPoints.Data(); }

    // The computed set for (nl, nr, m, ld), ld 0 to 2 (nullptr otherwise), from the cache or
    // computed into it. A set with ld > m is all zeros: a degree-m fit has no such term. nl and
    // nr are wider than a window's so that the one-sided sets of a long window (nl + nr past
    // 16 bits) are still the right length.
    static double const* FindSmooth(std::uint32_t uiNl, std::uint32_t uiNr, std::uint16_t uiM,
                                    std::uint16_t uiLd);

private:
    void ChooseCoeff(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM);
    void MakeEmpty(std::uint32_t uiCapacity);
    // Sum over the held points, oldest first, of pdCoef[j] * p_j.
    double Dot(double const* pdCoef) const;

    // The window: Size() is its capacity, Capacity() its room; a ring from m_iHead.
    CNumVector<double> m_vdPoints;
    int m_iHead = -1;
    std::uint32_t m_uiCount = 0;
    double m_dSum = 0.0;
    double const* m_pdSmooth = nullptr;
    double const* m_pdDeriv1 = nullptr;
    double const* m_pdDeriv2 = nullptr;
};

class CNumSmoothSGFull
{
public:
    CNumSmoothSGFull(std::uint16_t uiNl, std::uint16_t uiNr, std::uint16_t uiM);

    // The whole array at once; pdOut must not overlap pdIn. Fewer than nl + nr + 1 points
    // are copied unsmoothed.
    void Smooth(std::uint32_t uiN, double const* pdIn, double* pdOut) const;

    // Streaming: feed while WantsInput(), take GetSmooth() while HasOutput(), and after the
    // last point call EndOfData() and take the rest. Calls out of turn are ignored (GetSmooth
    // then returns 0).
    void AddRaw(double dX);
    double GetSmooth();
    void EndOfData();
    bool WantsInput() const { return m_fWantsInput; }
    bool HasOutput() const { return m_fHasOutput; }

private:
    enum : int
    {
        eIdle = 0,
        eFilling = 1,
        eLeadingEdge = 2,
        eOutputReady = 3,
        eWaitingInput = 4,
        eTrailingEdge = 5,
        eDrainingShort = 6
    };

    std::uint32_t WindowSize() const { return std::uint32_t(m_uiNl) + m_uiNr + 1; }
    void StorePoint(double dX);
    void Finish();

    std::uint16_t m_uiNl;
    std::uint16_t m_uiNr;
    std::uint16_t m_uiM;
    CNumVector<double> m_vdWindow;
    int m_iState = eIdle;
    std::uint16_t m_uiCount = 0;
    std::uint16_t m_uiEdge = 0;
    double const* m_pdCoef = nullptr;
    bool m_fWantsInput = true;
    bool m_fHasOutput = false;
};
