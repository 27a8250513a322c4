// CGraphAxisOptions: a user's choice for one axis of a generated graph (automatic range, or
// a fixed minimum and maximum, and a scale), a member of the report records that make
// graphs. The limits carry the formatter of the quantity the axis shows; the holder gives
// it to them and the options never own it.
//
// Stored form (little-endian), 21 bytes:
//
//   0  u8   version 2 (1 is read: no scale, 19 bytes)
//   1  u16  automatic range
//   3  f64  minimum, base unit
//   11 f64  maximum, base unit
//   19 u16  scale (ELogLinearAxis)
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "formattednumeric.h"

#include <cstdint>

class CGraphAxisSubEditor;
class CVXBaseView;

enum ELogLinearAxis : std::uint16_t
{
    eLinearAxis = 0,
    eLogAxis = 1
};

// Text 3594 for 0, 3593 for 1, 3433 otherwise.
CStr GetLogLinearAxisValueText(ELogLinearAxis e);

class CGraphAxisOptions : public CDataContainer
{
public:
    enum : std::uint32_t
    {
        eStoredSize = 21
    };

    CGraphAxisOptions();
    explicit CGraphAxisOptions(TFormattedNumeric<double> const& q);
    CGraphAxisOptions(CGraphAxisOptions const& other);
    // The flag, the limits with their formatters and the scale; version and snapshots stay.
    CGraphAxisOptions& operator=(CGraphAxisOptions const& other);
    ~CGraphAxisOptions() override;

    // Automatic range; the limits at their formatters' ends.
    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }

    // Formatter and value as given, unclamped.
    void SetMinimum(TFormattedNumeric<double> v) { m_Minimum = v; }
    void SetMaximum(TFormattedNumeric<double> v) { m_Maximum = v; }
    // The limit keeps its formatter; a value that displays inside its range is clamped.
    void SetMinimumValue(double d) { m_Minimum.SetValue(d); }
    void SetMaximumValue(double d) { m_Maximum.SetValue(d); }

    // A sub-editor of this record for the view's controls from uiBase on; the view owns
    // it. Remembered as the last one made; an assignment keeps the target's.
    CGraphAxisSubEditor* CreateSubEditor(CVXBaseView* pView, unsigned int uiBase, bool fWithScale);
    CGraphAxisSubEditor* GetSubEditor() const { return m_pSubEditor; }

    std::uint16_t m_fAutoRange = 1;
    TFormattedNumeric<double> m_Minimum;
    TFormattedNumeric<double> m_Maximum;
    ELogLinearAxis m_eScale = eLinearAxis;

private:
    CGraphAxisSubEditor* m_pSubEditor = nullptr; // owned by its view
};
