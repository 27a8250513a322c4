#include "numintrp.h"

#include "comwire.h"
#include "debug.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

double const s_adWaterT[99] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                               18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                               35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                               52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
                               69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85,
                               86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};

double const s_adWaterDensity[99] = {
    0.9999018, 0.9999430, 0.9999672, 0.9999749, 0.9999666, 0.9999429, 0.9999043, 0.9998510,
    0.9997836, 0.9997025, 0.9996079, 0.9995003, 0.9993801, 0.9992474, 0.9991026, 0.9989461,
    0.9987780, 0.9985986, 0.9984083, 0.9982072, 0.9979955, 0.9977735, 0.9975414, 0.9972994,
    0.9970476, 0.9967864, 0.9965158, 0.9962360, 0.9959471, 0.9956495, 0.9953431, 0.9950281,
    0.9947048, 0.9943731, 0.9940333, 0.9936855, 0.9933298, 0.9929663, 0.9925951, 0.9922164,
    0.9918302, 0.9914366, 0.9910358, 0.9906279, 0.9902129, 0.9897909, 0.9893621, 0.9889264,
    0.9884841, 0.9880350, 0.9875795, 0.9871174, 0.9866490, 0.9861742, 0.9856931, 0.9852058,
    0.9847124, 0.9842129, 0.9837073, 0.9831958, 0.9826784, 0.9821552, 0.9816261, 0.9810913,
    0.9805508, 0.9800047, 0.9794530, 0.9788957, 0.9783329, 0.9777646, 0.9771910, 0.9766119,
    0.9760275, 0.9754378, 0.9748429, 0.9742427, 0.9736373, 0.9730268, 0.9724111, 0.9717904,
    0.9711646, 0.9705338, 0.9698980, 0.9692572, 0.9686114, 0.9679608, 0.9673053, 0.9666449,
    0.9659796, 0.9653096, 0.9646348, 0.9639551, 0.9632708, 0.9625817, 0.9618879, 0.9611894,
    0.9604863, 0.9597785, 0.9590661};

CNumInterpolate const& WaterDensity()
{
    static CNumInterpolate const s_Table(99, s_adWaterT, s_adWaterDensity,
                                         CNumInterpolate::eLinear);
    return s_Table;
}

CNumInterpolate::CNumInterpolate(EType eType) : m_eType(eType) {}

CNumInterpolate::CNumInterpolate(CNumVector<double> const& x, CNumVector<double> const& y,
                                 EType eType)
    : m_eType(eType)
{
    Set(x, y);
}

CNumInterpolate::CNumInterpolate(unsigned int n, double const* pdX, double const* pdY, EType eType)
    : m_eType(eType)
{
    Set(n, pdX, pdY);
}

void CNumInterpolate::ClearExtra()
{
    m_fPrepared = false;
    m_SegmentSlopes.SetDim(0, true);
    m_PointSlopes.SetDim(0, true);
}

void CNumInterpolate::Clear()
{
    m_X.SetDim(0, true);
    m_Y.SetDim(0, true);
    m_uiInterval = 0;
    ClearExtra();
}

void CNumInterpolate::Set(EType eType)
{
    m_eType = eType;
    ClearExtra();
}

void CNumInterpolate::Set(unsigned int n, double const* pdX, double const* pdY)
{
    std::vector<double> x(pdX, pdX + n);
    std::vector<double> y(pdY, pdY + n);
    bool fSorted = true;
    for (unsigned int ui = 1; ui < n && fSorted; ++ui)
        fSorted = x[ui - 1] <= x[ui];
    if (!fSorted)
        for (unsigned int ui = 0; ui + 1 < n; ++ui)
        {
            // Selection sort: the smallest later x that is strictly smaller moves in, so
            // equal x keep their order.
            unsigned int uiMin = ui;
            for (unsigned int uj = ui + 1; uj < n; ++uj)
                if (x[uj] < x[uiMin])
                    uiMin = uj;
            if (uiMin != ui)
            {
                std::swap(x[ui], x[uiMin]);
                std::swap(y[ui], y[uiMin]);
            }
        }
    // Runs of equal x become one point at the mean of their y.
    unsigned int uiDistinct = 0;
    for (unsigned int ui = 0; ui < n; ++ui)
        if (ui == 0 || x[ui] != x[ui - 1])
            ++uiDistinct;
    m_X.SetDim(uiDistinct, true);
    m_Y.SetDim(uiDistinct, true);
    unsigned int uiIn = 0;
    for (unsigned int uiOut = 0; uiOut < uiDistinct; ++uiOut)
    {
        if (uiIn >= n)
        {
            VtrAssertFailed(10, "numintrp", 143);
            break;
        }
        double const dX = x[uiIn];
        double dSum = 0;
        unsigned int uiRun = 0;
        while (uiIn < n && x[uiIn] == dX)
        {
            dSum += y[uiIn++];
            ++uiRun;
        }
        m_X[uiOut] = dX;
        m_Y[uiOut] = dSum / uiRun;
    }
    if (uiDistinct == 0)
        Clear();
    ClearExtra();
}

void CNumInterpolate::Set(CNumVector<double> const& x, CNumVector<double> const& y)
{
    Set(x.Size(), x.Data(), y.Data());
}

void CNumInterpolate::SetAscending(unsigned int n, double const* pdX, double const* pdY)
{
    std::vector<double> x, y;
    for (unsigned int ui = 0; ui < n; ++ui)
        if (x.empty() || pdX[ui] > x.back())
        {
            x.push_back(pdX[ui]);
            y.push_back(pdY[ui]);
        }
    m_X.SetDim(static_cast<std::uint32_t>(x.size()), true);
    m_Y.SetDim(static_cast<std::uint32_t>(y.size()), true);
    std::copy(x.begin(), x.end(), m_X.Data());
    std::copy(y.begin(), y.end(), m_Y.Data());
    ClearExtra();
}

void CNumInterpolate::SetAscending(CNumVector<double> const& x, CNumVector<double> const& y)
{
    SetAscending(x.Size(), x.Data(), y.Data());
}

void CNumInterpolate::SetDescending(unsigned int n, double const* pdX, double const* pdY)
{
    std::vector<double> x(n), y(n);
    for (unsigned int ui = 0; ui < n; ++ui)
    {
        x[ui] = pdX[n - 1 - ui];
        y[ui] = pdY[n - 1 - ui];
    }
    SetAscending(n, x.data(), y.data());
}

void CNumInterpolate::SetDescending(CNumVector<double> const& x, CNumVector<double> const& y)
{
    SetDescending(x.Size(), x.Data(), y.Data());
}

std::uint32_t CNumInterpolate::LinearFind(double dX) const
{
    std::uint32_t const n = Count();
    std::uint32_t ui = m_uiInterval + 2 > n ? 0 : m_uiInterval;
    while (ui > 0 && dX < m_X[ui])
        --ui;
    while (ui < n - 2 && dX > m_X[ui + 1])
        ++ui;
    m_uiInterval = ui;
    return ui;
}

double CNumInterpolate::LinearInterp(double dX) const
{
    std::uint32_t const ui = LinearFind(dX);
    return m_Y[ui] + (m_Y[ui + 1] - m_Y[ui]) * (dX - m_X[ui]) / (m_X[ui + 1] - m_X[ui]);
}

double CNumInterpolate::LinearSlope(double dX) const
{
    std::uint32_t const ui = LinearFind(dX);
    return (m_Y[ui + 1] - m_Y[ui]) / (m_X[ui + 1] - m_X[ui]);
}

void CNumInterpolate::AkimaSetup() const
{
    std::uint32_t const n = Count();
    if (n < 2)
        return;
    CNumVector<double>& s = m_SegmentSlopes;
    CNumVector<double>& t = m_PointSlopes;
    s.SetDim(n + 4, true);
    t.SetDim(n, true);
    for (std::uint32_t k = 0; k + 1 < n; ++k)
        s[k + 2] = (m_Y[k + 1] - m_Y[k]) / (m_X[k + 1] - m_X[k]);
    s[n + 1] = s[n + 2] = s[n];
    if (n > 2)
    {
        s[1] = 2 * s[2] - s[3];
        s[0] = 2 * s[1] - s[2];
    }
    else
        s[0] = s[1] = s[2];
    for (std::uint32_t k = 0; k < n; ++k)
    {
        double const a = std::fabs(s[k + 3] - s[k + 2]);
        double const b = std::fabs(s[k + 1] - s[k]);
        t[k] = a + b == 0 ? (s[k + 1] + s[k + 2]) / 2 : (a * s[k + 1] + b * s[k + 2]) / (a + b);
    }
}

double CNumInterpolate::AkimaInterp(double dX) const
{
    std::uint32_t const n = Count();
    if (dX <= m_X[0])
        return m_Y[0];
    if (dX >= m_X[n - 1])
        return m_Y[n - 1];
    std::uint32_t const i = LinearFind(dX);
    CNumVector<double> const& t = m_PointSlopes;
    double const h = dX - m_X[i];
    double const dDelta = m_X[i + 1] - m_X[i];
    double const m = m_SegmentSlopes[i + 2];
    double const dY = m_Y[i] + t[i] * h + (3 * m - 2 * t[i] - t[i + 1]) * h * h / dDelta +
                      (t[i] + t[i + 1] - 2 * m) * h * h * h / (dDelta * dDelta);
    // The curve never leaves the span of the interval's end values.
    double const dLow = std::min(m_Y[i], m_Y[i + 1]);
    double const dHigh = std::max(m_Y[i], m_Y[i + 1]);
    return std::min(dHigh, std::max(dLow, dY));
}

double CNumInterpolate::AkimaSlope(double dX) const
{
    std::uint32_t const n = Count();
    if (dX < m_X[0] || dX > m_X[n - 1])
        return 0;
    std::uint32_t const i = LinearFind(dX);
    CNumVector<double> const& t = m_PointSlopes;
    double const h = dX - m_X[i];
    double const dDelta = m_X[i + 1] - m_X[i];
    double const m = m_SegmentSlopes[i + 2];
    return t[i] + 2 * (3 * m - 2 * t[i] - t[i + 1]) * h / dDelta +
           3 * (t[i] + t[i + 1] - 2 * m) * h * h / (dDelta * dDelta);
}

double CNumInterpolate::AkimaNextExtreme(double dX) const
{
    std::uint32_t const n = Count();
    double const dStart = std::max(dX, m_X[0]);
    if (dStart >= m_X[n - 1])
        return m_X[n - 1];
    CNumVector<double> const& t = m_PointSlopes;
    for (std::uint32_t i = LinearFind(dStart); i + 1 < n; ++i)
    {
        double const dDelta = m_X[i + 1] - m_X[i];
        double const m = m_SegmentSlopes[i + 2];
        double const B = 2 * (3 * m - 2 * t[i] - t[i + 1]) / dDelta;
        double const A = 3 * (t[i] + t[i + 1] - 2 * m) / (dDelta * dDelta);
        double const dDisc = B * B - 4 * A * t[i];
        if (dDisc < 0)
            continue;
        double const r = std::sqrt(dDisc);
        double const q = B > 0 ? -(B + r) / 2 : -(B - r) / 2;
        double adCandidates[2];
        int iCandidates = 0;
        if (A != 0)
            adCandidates[iCandidates++] = m_X[i] + q / A;
        if (q != 0)
            adCandidates[iCandidates++] = m_X[i] + t[i] / q;
        if (iCandidates == 2 && adCandidates[1] < adCandidates[0])
            std::swap(adCandidates[0], adCandidates[1]);
        for (int ic = 0; ic < iCandidates; ++ic)
        {
            double const dCandidate = adCandidates[ic];
            if (dCandidate > dStart && dCandidate >= m_X[i] && dCandidate < m_X[i + 1])
                return dCandidate;
        }
    }
    return m_X[n - 1];
}

void CNumInterpolate::Prepare() const
{
    if (m_fPrepared)
        return;
    if (m_eType == eAkima)
        AkimaSetup();
    m_fPrepared = true;
}

CNumVector<double> const& CNumInterpolate::PointSlopes() const
{
    Prepare();
    return m_PointSlopes;
}

double CNumInterpolate::Interpolate(double dX) const
{
    Prepare();
    std::uint32_t const n = Count();
    if (n == 0)
        return 0;
    if (n == 1)
        return m_Y[0];
    return m_eType == eAkima ? AkimaInterp(dX) : LinearInterp(dX);
}

CNumVector<double> CNumInterpolate::Interpolate(CNumVector<double> const& x) const
{
    CNumVector<double> result(x.Size());
    for (std::uint32_t ui = 0; ui < x.Size(); ++ui)
        result[ui] = Interpolate(x[ui]);
    return result;
}

double CNumInterpolate::Slope(double dX) const
{
    Prepare();
    if (Count() < 2)
        return 0;
    return m_eType == eAkima ? AkimaSlope(dX) : LinearSlope(dX);
}

double CNumInterpolate::NextExtreme(double dX) const
{
    Prepare();
    std::uint32_t const n = Count();
    if (n == 0)
        return 0;
    if (n == 1)
        return m_X[0];
    return m_eType == eAkima ? AkimaNextExtreme(dX) : m_X[n - 1];
}

void CNumInterpolate::Read(std::istream& is)
{
    std::uint32_t uiType = 0;
    bool fOk = ReadU32(is, uiType);
    if (fOk)
    {
        m_X.Read(is);
        m_Y.Read(is);
        // Unequal counts would have the table read past its y values.
        fOk = !is.fail() && m_X.Size() == m_Y.Size();
    }
    if (!fOk)
    {
        is.setstate(std::ios::failbit);
        Clear();
        return;
    }
    m_eType = static_cast<EType>(uiType);
    m_uiInterval = 0;
    ClearExtra();
}

void CNumInterpolate::Write(std::ostream& os) const
{
    std::uint32_t const uiType = m_eType;
    unsigned char const aub[4] = {
        static_cast<unsigned char>(uiType), static_cast<unsigned char>(uiType >> 8),
        static_cast<unsigned char>(uiType >> 16), static_cast<unsigned char>(uiType >> 24)};
    os.write(reinterpret_cast<char const*>(aub), 4);
    m_X.Write(os);
    m_Y.Write(os);
}

std::uint16_t CNumInterpolate::GetComputeDataSize() const
{
    return static_cast<std::uint16_t>(12 + 8 * (m_X.Size() + m_Y.Size()));
}

std::ostream& operator<<(std::ostream& os, CNumInterpolate const& table)
{
    os << static_cast<std::uint32_t>(table.m_eType) << '\n' << table.Count() << '\n';
    for (std::uint32_t ui = 0; ui < table.Count(); ++ui)
        os << table.m_X[ui] << ' ' << table.m_Y[ui] << '\n';
    return os;
}

std::istream& operator>>(std::istream& is, CNumInterpolate& table)
{
    table.ClearExtra();
    std::uint32_t uiType = 0;
    std::uint32_t uiCount = 0;
    is >> uiType >> uiCount;
    if (is.fail())
        return is;
    // The same limit as the binary form: a damaged count must not ask for gigabytes.
    if (uiCount > CNumVector<double>::eMaxStoredCount)
    {
        is.setstate(std::ios::failbit);
        return is;
    }
    table.m_eType = static_cast<CNumInterpolate::EType>(uiType);
    table.m_X.SetDim(uiCount, true);
    table.m_Y.SetDim(uiCount, true);
    table.m_uiInterval = 0;
    for (std::uint32_t ui = 0; ui < uiCount; ++ui)
        if (!(is >> table.m_X[ui] >> table.m_Y[ui]))
        {
            table.Clear();
            break;
        }
    return is;
}
