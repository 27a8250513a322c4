// CNumInterpolate: a one-dimensional table y(x), piecewise linear or Akima's smooth cubic,
// with slopes, the next extreme, and text and binary stream forms. The table owns its
// points; the derived Akima data are rebuilt lazily after any change.
//
// Binary form:
//   u32 LE   type (0 linear, 1 Akima)
//   vector   X: u32 count, count doubles
//   vector   Y: u32 count, count doubles (as many as X)
#pragma once

#include "numvect.h"

#include <cstdint>
#include <iosfwd>

class CNumInterpolate
{
public:
    enum EType : std::uint32_t
    {
        eLinear = 0,
        eAkima = 1
    };

    explicit CNumInterpolate(EType eType = eLinear);
    CNumInterpolate(CNumVector<double> const& x, CNumVector<double> const& y, EType eType);
    CNumInterpolate(unsigned int n, double const* pdX, double const* pdY, EType eType);

    void Set(unsigned int n, double const* pdX, double const* pdY);
    void Set(CNumVector<double> const& x, CNumVector<double> const& y);
    void SetAscending(unsigned int n, double const* pdX, double const* pdY);
    void SetAscending(CNumVector<double> const& x, CNumVector<double> const& y);
    void SetDescending(unsigned int n, double const* pdX, double const* pdY);
    void SetDescending(CNumVector<double> const& x, CNumVector<double> const& y);
    void Set(EType eType);

    double Interpolate(double dX) const;
    CNumVector<double> Interpolate(CNumVector<double> const& x) const;
    double Slope(double dX) const;
    double NextExtreme(double dX) const;

    EType GetType() const { return m_eType; }
    CNumVector<double> const& X() const { return m_X; }
    CNumVector<double> const& Y() const { return m_Y; }
    CNumVector<double> const& PointSlopes() const;

    // Binary form; a damaged form fails the stream and leaves the table empty.
    void Read(std::istream& is);
    void Write(std::ostream& os) const;
    std::uint16_t GetComputeDataSize() const;

    friend std::ostream& operator<<(std::ostream& os, CNumInterpolate const& table);
    friend std::istream& operator>>(std::istream& is, CNumInterpolate& table);

private:
    std::uint32_t Count() const { return m_X.Size(); }
    void Prepare() const;
    void ClearExtra();
    std::uint32_t LinearFind(double dX) const;
    double LinearInterp(double dX) const;
    double LinearSlope(double dX) const;
    void AkimaSetup() const;
    double AkimaInterp(double dX) const;
    double AkimaSlope(double dX) const;
    double AkimaNextExtreme(double dX) const;
    void Clear();

    EType m_eType;
    CNumVector<double> m_X;
    CNumVector<double> m_Y;
    mutable std::uint32_t m_uiInterval = 0;
    mutable bool m_fPrepared = false;
    mutable CNumVector<double> m_SegmentSlopes;
    mutable CNumVector<double> m_PointSlopes;
};

// Density of water in g/cm3 at 1, 2, ..., 99 degrees C.
extern double const s_adWaterT[99];
extern double const s_adWaterDensity[99];

// The process-wide water density table over temperature in degrees C (linear).
CNumInterpolate const& WaterDensity();
