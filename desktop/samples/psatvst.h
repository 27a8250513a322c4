// The saturation pressure of an adsorptive against the bath temperature, kept as a short
// table of points (at most 10), and CPsatVsTDC, the record that stores it. CVXPoint is the
// pair of numbers the older stored form of the table was made of.
//
// Stored form of CPsatVsTDC (a CDataContainer, version 2; little-endian):
//   u8 2, u32 count, then pressure and temperature (f64 each) of every point.
// Version 1 held a dynamic table of CVXPoint (u16 count, u16 reserved, the default point,
// the points), x the pressure and y the temperature; it is read and converted.
// Stored form of CVXPoint (18 bytes): u16 version (2; any is read), f64 x, f64 y.
#pragma once

#include "datacontainer.h"
#include "dynamictable.h"

#include <cstdint>
#include <vector>

namespace NPsatVsT
{
struct SElement
{
    double dPressure = 0.0;
    double dTemperature = 0.0;

    bool operator==(SElement const&) const = default;
};
} // namespace NPsatVsT

class CPsatVsT
{
public:
    enum : std::uint32_t
    {
        eMaxPoints = 10
    };

    CPsatVsT() { m_aPoints.reserve(eMaxPoints); }

    // A full table ignores the point.
    void AddPoint(double dPressure, double dTemperature);
    void RemoveAll() { m_aPoints.clear(); }
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(m_aPoints.size()); }
    // 0 for an index beyond the table.
    double GetPressure(std::uint32_t ui) const;
    double GetTemperature(std::uint32_t ui) const;

    std::vector<NPsatVsT::SElement>::const_iterator begin() const { return m_aPoints.begin(); }
    std::vector<NPsatVsT::SElement>::const_iterator end() const { return m_aPoints.end(); }

protected:
    std::vector<NPsatVsT::SElement> m_aPoints;
};

class CPsatVsTDC : public CDataContainer, public CPsatVsT, public NMeta::IsIterable
{
public:
    // The default table: pressure (torr) and temperature (K) of the points.
    static NPsatVsT::SElement const ms_aDefaultPoints[eMaxPoints];

    CPsatVsTDC() { CPsatVsTDC::Clear(); }

    // The default table.
    void Clear() override;
    std::uint8_t GetVersion() override { return 2; }
    std::uint32_t GetSize() override { return 16 * GetCount() + 5; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
};

class CVXPoint : public CBaseDataContainer
{
public:
    CVXPoint() = default;
    CVXPoint(double dX, double dY) : x(dX), y(dY) {}
    CVXPoint(CVXPoint const&) = default;
    CVXPoint& operator=(CVXPoint const&) = default;

    void Clear() override { x = y = 0.0; }
    std::uint32_t GetSize() override { return 18; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    double operator[](int i) const { return i % 2 == 0 ? x : y; }

    double x = 0.0;
    double y = 0.0;
};

template <> struct TStoredSizeTraits<CVXPoint>
{
    static constexpr std::uint32_t ms_ulMinimum = 18;
};
