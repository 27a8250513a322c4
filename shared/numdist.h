// CNumDistribution: a running, optionally weighted distribution kept as power sums; the
// values themselves are not kept. A plain value.
#pragma once

#include <cstdint>

class CNumDistribution
{
public:
    CNumDistribution() { Init(); }

    void Init();
    void Add(double dX);
    void Add(double dX, double dWeight);
    void Add(unsigned int n, double const* pdX);
    void Add(unsigned int n, float const* pfX);
    void Add(unsigned int n, double const* pdX, double const* pdWeight);
    void Add(unsigned int n, float const* pfX, float const* pfWeight);
    void Add(CNumDistribution const& other);

    bool operator==(CNumDistribution const& other) const;
    bool operator!=(CNumDistribution const& other) const { return !(*this == other); }

    double Count() const { return m_dCount; }
    double Ave() const;
    double Var() const;
    double StdDev() const;
    double SampleVar() const;
    double SampleStdDev() const;
    double CoefVar() const;
    double Skewness() const;
    double Kurtosis() const;
    double Max() const { return m_dMax; }
    double Min() const { return m_dMin; }

private:
    double m_dCount;
    double m_dSum;
    double m_dSum2;
    double m_dSum3;
    double m_dSum4;
    double m_dMin;
    double m_dMax;
};
