// Sets of NIST's Statistical Reference Datasets (StRD) with their certified values (15
// significant digits): three linear-regression sets typed from NIST's public data pages
// NoInt1.dat, NoInt2.dat and Norris.dat, and five univariate ones (below).
#pragma once

#include <vector>

namespace NNistStrd
{
struct SSet
{
    char const* m_pszName;
    int m_iCount;
    double const* m_pdX;
    double const* m_pdY;
    bool m_fThroughOrigin; // y = B1 x; otherwise y = B0 + B1 x
    double m_dB0;
    double m_dB1;
    double m_dRSquared; // centred for a line, uncentred through the origin
};

// Lower difficulty; y = B0 + B1 x.
inline double const s_adNorrisX[] = {0.2,   337.4, 118.2, 884.6, 10.1,  226.5, 666.3, 996.3, 448.6,
                                     777.0, 558.2, 0.4,   0.6,   775.5, 666.9, 338.0, 447.5, 11.6,
                                     556.0, 228.1, 995.8, 887.6, 120.2, 0.3,   0.3,   556.8, 339.1,
                                     887.2, 999.0, 779.0, 11.1,  118.3, 229.2, 669.1, 448.9, 0.5};
inline double const s_adNorrisY[] = {0.1,   338.8, 118.1, 888.0, 9.2,   228.1, 668.5, 998.5, 449.1,
                                     778.9, 559.2, 0.3,   0.1,   778.1, 668.8, 339.3, 448.9, 10.8,
                                     557.7, 228.3, 998.0, 888.8, 119.6, 0.3,   0.6,   557.6, 339.3,
                                     888.0, 998.5, 778.9, 10.2,  117.6, 228.9, 668.4, 449.2, 0.2};

// Average difficulty; y = B1 x (no intercept).
inline double const s_adNoInt1X[] = {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
inline double const s_adNoInt1Y[] = {130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140};

// Average difficulty; y = B1 x (no intercept).
inline double const s_adNoInt2X[] = {4, 5, 6};
inline double const s_adNoInt2Y[] = {3, 4, 4};

inline SSet const s_aSets[] = {
    {"Norris", 36, s_adNorrisX, s_adNorrisY, false, -0.262323073774029, 1.00211681802045,
     0.999993745883712},
    {"NoInt1", 11, s_adNoInt1X, s_adNoInt1Y, true, 0.0, 2.07438016528926, 0.999365492298663},
    {"NoInt2", 3, s_adNoInt2X, s_adNoInt2Y, true, 0.0, 0.727272727272727, 0.993348115299335},
};

// Univariate sets with their certified mean and sample SD. NumAcc1 is its three values;
// NumAcc2-4 are built by their construction rule (the first value, then 500 pairs of the
// values 0.1 below and above it; the certified values are exact); Mavro is the 50 values
// of Mavro.dat (lower difficulty), which reproduce its certified mean, SD and lag-1
// autocorrelation to 13 digits.
struct SUnivariateSet
{
    char const* m_pszName;
    std::vector<double> m_vValues;
    double m_dMean;
    double m_dStdDev;
};

inline std::vector<double> ConstructedNumAcc(double dCentre, double dLow, double dHigh)
{
    std::vector<double> v{dCentre};
    for (int i = 0; i < 500; ++i)
    {
        v.push_back(dLow);
        v.push_back(dHigh);
    }
    return v;
}

inline std::vector<SUnivariateSet> UnivariateSets()
{
    return {
        {"NumAcc1", {10000001, 10000003, 10000002}, 10000002, 1},
        {"NumAcc2", ConstructedNumAcc(1.2, 1.1, 1.3), 1.2, 0.1},
        {"NumAcc3", ConstructedNumAcc(1000000.2, 1000000.1, 1000000.3), 1000000.2, 0.1},
        {"NumAcc4", ConstructedNumAcc(10000000.2, 10000000.1, 10000000.3), 10000000.2, 0.1},
        {"Mavro",
         {2.00180, 2.00170, 2.00180, 2.00190, 2.00180, 2.00170, 2.00150, 2.00140, 2.00150, 2.00150,
          2.00170, 2.00180, 2.00180, 2.00190, 2.00190, 2.00210, 2.00200, 2.00160, 2.00140, 2.00130,
          2.00130, 2.00150, 2.00150, 2.00160, 2.00150, 2.00140, 2.00130, 2.00140, 2.00150, 2.00140,
          2.00150, 2.00160, 2.00150, 2.00160, 2.00190, 2.00200, 2.00200, 2.00210, 2.00220, 2.00230,
          2.00240, 2.00250, 2.00270, 2.00260, 2.00260, 2.00260, 2.00270, 2.00260, 2.00250, 2.00240},
         2.00185600000000,
         0.000429123454003053},
    };
}
} // namespace NNistStrd
