// CGraphAxisOptions: a user's choice for one axis of a generated graph: an automatic range,
// or fixed ends kept in the base unit of the axis's quantity, and a scale. The holder gives
// the ends their formatters; the options never own them.
//
// Stored form (version 2; version 1 has no scale and is 19 bytes):
//
//   0   u8   version
//   1   u16  automatic range
//   3   f64  minimum
//   11  f64  maximum
//   19  u16  scale (ELogLinearAxis)
#pragma once

#include "datacontainer.h"
#include "formattednumeric.h"

#include <cstdint>

enum ELogLinearAxis : std::uint16_t
{
    eAxisLinear = 0,
    eAxisLog = 1
};

class CGraphAxisOptions : public CDataContainer
{
public:
    enum : std::uint32_t
    {
        eStoredSize = 21
    };

    CGraphAxisOptions();
    CGraphAxisOptions(CGraphAxisOptions const& other);
    // The version byte and undo snapshots stay.
    CGraphAxisOptions& operator=(CGraphAxisOptions const& other);
    ~CGraphAxisOptions() override;

    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }

    void SetMinimum(TFormattedNumeric<double> v) { m_Minimum = v; }
    void SetMaximum(TFormattedNumeric<double> v) { m_Maximum = v; }

    std::uint16_t m_wAutomatic = 1;
    TFormattedNumeric<double> m_Minimum;
    TFormattedNumeric<double> m_Maximum;
    std::uint16_t m_wScale = eAxisLinear;
};
