#include "numdist.h"

#include <cfloat>
#include <cmath>

void CNumDistribution::Init()
{
    m_dCount = m_dSum = m_dSum2 = m_dSum3 = m_dSum4 = 0;
    m_dMin = DBL_MAX;
    m_dMax = -DBL_MAX;
}

void CNumDistribution::Add(double dX)
{
    Add(dX, 1.0);
}

void CNumDistribution::Add(double dX, double dWeight)
{
    double const dX2 = dX * dX;
    m_dCount += dWeight;
    m_dSum += dWeight * dX;
    m_dSum2 += dWeight * dX2;
    m_dSum3 += dWeight * dX2 * dX;
    m_dSum4 += dWeight * dX2 * dX2;
    if (dX > m_dMax)
        m_dMax = dX;
    if (dX < m_dMin)
        m_dMin = dX;
}

void CNumDistribution::Add(unsigned int n, double const* pdX)
{
    for (unsigned int ui = 0; ui < n; ++ui)
        Add(pdX[ui]);
}

void CNumDistribution::Add(unsigned int n, float const* pfX)
{
    for (unsigned int ui = 0; ui < n; ++ui)
        Add(static_cast<double>(pfX[ui]));
}

void CNumDistribution::Add(unsigned int n, double const* pdX, double const* pdWeight)
{
    for (unsigned int ui = 0; ui < n; ++ui)
        Add(pdX[ui], pdWeight[ui]);
}

void CNumDistribution::Add(unsigned int n, float const* pfX, float const* pfWeight)
{
    for (unsigned int ui = 0; ui < n; ++ui)
        Add(static_cast<double>(pfX[ui]), static_cast<double>(pfWeight[ui]));
}

void CNumDistribution::Add(CNumDistribution const& other)
{
    m_dCount += other.m_dCount;
    m_dSum += other.m_dSum;
    m_dSum2 += other.m_dSum2;
    m_dSum3 += other.m_dSum3;
    m_dSum4 += other.m_dSum4;
    if (other.m_dMax > m_dMax)
        m_dMax = other.m_dMax;
    if (other.m_dMin < m_dMin)
        m_dMin = other.m_dMin;
}

bool CNumDistribution::operator==(CNumDistribution const& other) const
{
    return m_dCount == other.m_dCount && m_dSum == other.m_dSum && m_dSum2 == other.m_dSum2 &&
           m_dSum3 == other.m_dSum3 && m_dSum4 == other.m_dSum4 && m_dMin == other.m_dMin &&
           m_dMax == other.m_dMax;
}

double CNumDistribution::Ave() const
{
    return m_dCount > 0 ? m_dSum / m_dCount : 0;
}

double CNumDistribution::Var() const
{
    if (m_dCount <= 0)
        return 0;
    double const dMean = m_dSum / m_dCount;
    return m_dSum2 / m_dCount - dMean * dMean;
}

double CNumDistribution::StdDev() const
{
    double const dVar = Var();
    // Rounding can leave identical values a variance just below 0.
    return m_dCount > 0 && dVar >= 0 ? std::sqrt(dVar) : 0;
}

double CNumDistribution::SampleVar() const
{
    return m_dCount < 2 ? 0 : m_dCount * Var() / (m_dCount - 1);
}

double CNumDistribution::SampleStdDev() const
{
    double const dVar = SampleVar();
    return m_dCount >= 2 && dVar >= 0 ? std::sqrt(dVar) : 0;
}

double CNumDistribution::CoefVar() const
{
    if (m_dCount <= 0)
        return 0;
    double const dMean = Ave();
    return dMean > 0 ? StdDev() / dMean : 0;
}

double CNumDistribution::Skewness() const
{
    double const dVar = Var();
    if (m_dCount <= 0 || dVar <= 0)
        return 0;
    double const dMean = Ave();
    return (m_dSum3 / m_dCount - 3 * dVar * dMean - dMean * dMean * dMean) / std::pow(dVar, 1.5);
}

double CNumDistribution::Kurtosis() const
{
    double const dVar = Var();
    if (m_dCount <= 0 || dVar <= 0)
        return 0;
    double const dMean = Ave();
    double const dMean2 = dMean * dMean;
    return ((m_dSum4 - 4 * dMean * m_dSum3 + 6 * dMean2 * m_dSum2) / m_dCount -
            3 * dMean2 * dMean2) /
               (dVar * dVar) -
           3;
}
