// The tabulated behaviour of one gas: compressibility factors Z over pressure and
// temperature with bilinear lookup, four series given per temperature (two of them
// saturation-pressure curves, fitted piecewise by ln p = A + B/T), and a few gas constants;
// and CCompressibilityDataContainer, the record a gas description stores them in.
//
// Stored form of the table (little-endian, written as version 7; 81-byte fixed head):
//   0   u8   version          1   u32  item 3488        5   f64  molecular weight
//   13  f64  MFC gas const.   21  u32  item 3511        25  f64  hard-sphere diameter
//   33  f64  thermal cond.    41  f64  item 3504        49  f64  limit temperature
//   57  f64  limit pressure   65  f64  second temp.     73  f64  second pressure
//   81  pressures, temperatures (u32 n, n f64 each), the matrix (u32 rows, u32 columns,
//       the rows' values), series 1 to 4 (u32 n, n f64 each)
// Older versions lack fields (see Read); version 2 carries a text after the matrix.
//
// Stored form of the container (a CDataContainer, version 1): u8 1, the table, i16 flag.
#pragma once

#include "datacontainer.h"
#include "nummatrix.h"
#include "numvect.h"

#include <cstdint>
#include <iosfwd>

namespace NMaterialStored
{
// u32 count and the values; a count above the limit, or more values than the stream still
// holds, fails the stream and leaves the vector as it was.
void ReadDoubles(std::istream& is, CNumVector<double>& v);
void WriteDoubles(std::ostream& os, CNumVector<double> const& v);
void ReadF64(std::istream& is, double& d);
void WriteF64(std::ostream& os, double d);
} // namespace NMaterialStored

class CGasCompressibilityBase
{
public:
    virtual ~CGasCompressibilityBase() = default;
    virtual double GetCompressibilityFactor(double dPressure, double dTemperature) = 0;
    virtual bool GetSaturationPressure(double* pdPressure, double dTemperature,
                                       bool fSecondCurve) = 0;
    virtual bool GetSaturationTemperature(double* pdTemperature, double dPressure,
                                          bool fSecondCurve) = 0;
    virtual double GetSeries4Value(double dTemperature) = 0;
    virtual std::uint32_t GetItem3488() = 0;
    virtual double GetMolWeight() = 0;
    virtual double GetLimitTemperature() = 0;
    virtual double GetLimitPressure() = 0;
    virtual double GetSecondTemperature() = 0;
};

class CGasCompressibilityTable : public CGasCompressibilityBase, public NMeta::IsDataContainer
{
public:
    enum : std::uint8_t
    {
        eVersion = 7
    };
    enum : std::uint32_t
    {
        eFixedBytes = 113
    };

    CGasCompressibilityTable() = default;
    CGasCompressibilityTable(CGasCompressibilityTable const&) = default;
    CGasCompressibilityTable& operator=(CGasCompressibilityTable const&) = default;
    ~CGasCompressibilityTable() override = default;

    std::uint32_t GetStoredSize() const;
    // A table whose stored sizes disagree (matrix not pressures x temperatures, a series not
    // one value per temperature) is read to its end and then left as a default table, so
    // that whatever follows in the stream stays in step.
    bool Read(std::istream& is);
    bool Write(std::ostream& os) const;

    // Updates the two hints: neighbouring lookups walk only a step or two.
    double GetCompressibilityFactor(double dPressure, double dTemperature) override;
    bool GetSaturationPressure(double* pdPressure, double dTemperature, bool fSecondCurve) override;
    bool GetSaturationTemperature(double* pdTemperature, double dPressure,
                                  bool fSecondCurve) override;
    double GetSeries4Value(double dTemperature) override;
    std::uint32_t GetItem3488() override { return m_uiItem3488; }
    double GetMolWeight() override { return m_dMolWeight; }
    double GetLimitTemperature() override { return m_dLimitTemperature; }
    double GetLimitPressure() override { return m_dLimitPressure; }
    double GetSecondTemperature() override { return m_dSecondTemperature; }

    // Whether the matrix and the series fit the axes, as every lookup needs.
    bool IsConsistent() const;
    // Sizes each series to the temperature axis, zero-filled.
    void SizeSeriesToTemperatures();

    std::uint32_t m_uiItem3488 = 1;
    double m_dMolWeight = 0.0;
    double m_dMFCGasConstant = 1.0;
    std::uint32_t m_fItem3511 = 0;
    double m_dHardSphereDiameter = 0.0;
    double m_dThermalConductivity = 0.0;
    double m_dItem3504 = 1.0;
    double m_dLimitTemperature = 0.0;
    double m_dLimitPressure = 0.0;
    double m_dSecondTemperature = 0.0;
    double m_dSecondPressure = 0.0;
    CNumVector<double> m_vPressures;
    CNumVector<double> m_vTemperatures;
    CNumVector<double> m_vTSeries1;
    CNumVector<double> m_vTSeries2;
    CNumVector<double> m_vTSeries3;
    CNumVector<double> m_vTSeries4;
    CNumMatrix m_mCompressibility;
    std::int32_t m_iPressureHint = 0;
    std::int32_t m_iTemperatureHint = 0;

    // The interval [i, i + 1] of the ascending values that holds x, searched from the hint;
    // 0 below the first value, n - 2 above the last, 0 when there are fewer than 2 values.
    static std::int32_t FindInterval(double dX, CNumVector<double> const& v, std::int32_t iHint);

private:
    void ResetScalars();
    bool FitSaturationCurve(std::int32_t i, CNumVector<double> const& series, double& dA,
                            double& dB) const;
    static void SizeToTemperatures(CNumVector<double>& series, std::uint32_t n);
};

class CCompressibilityDataContainer : public CDataContainer
{
public:
    CCompressibilityDataContainer() = default;

    void Clear() override;
    std::uint8_t GetVersion() override { return 1; }
    std::uint32_t GetSize() override { return m_Table.GetStoredSize() + 3; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    CGasCompressibilityTable m_Table;
    std::int16_t m_nFlag = 0;
};
