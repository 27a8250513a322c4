// The trend plot's settings on a form: the X and Y quantities, the second quantity or the
// overlay files, the mean, reference, sigma and limit lines with their values. The form base
// is shared with the interactive trend editor; the settings page adds lines, points and its
// caption. ApplyTrendAxisChoices keeps the axis ranges, the reference and limit values and the
// unit labels in step with the chosen quantities.
#pragma once

#include "basereporteditor.h"
#include "numericeditfield.h"
#include "unitselectionchangenotify.h"

#include <cstdint>

class CGraphAxisOptions;
class CTabPanelContainer;

namespace NKyn
{
class CTrendPlotDataEdit;

// Checked only while its box is ticked, so that a value the user switched off never holds the
// form.
class CTrendNumericEditField : public CVXNumericEditField<double>
{
public:
    CTrendNumericEditField(int iControlId, TFormattedNumeric<double>& value,
                           std::uint16_t const* pEnable, unsigned int uCaptionId = 0,
                           unsigned int uUnitsId = 0)
        : CVXNumericEditField<double>(iControlId, value, uCaptionId, uUnitsId), m_pEnable(pEnable)
    {
    }

    int Validate() override;
    bool HasError() override;

private:
    std::uint16_t const* m_pEnable;
};

class CTrendPlotBaseEditor : public CVXIEditor
{
public:
    enum : int
    {
        eXAxis = 101,
        eYAxis = 102,
        eOverlay = 103,
        eMeanLine = 104,
        eReferenceLine = 105,
        eReference = 106,
        eReferenceUnits = 107,
        eSigmaLines = 108,
        eNSigma = 109,
        eNSigmaCaption = 110,
        eLimitLines = 111,
        eLimit1Caption = 112,
        eLimit1 = 113,
        eLimit1Units = 114,
        eLimit2Caption = 115,
        eLimit2 = 116,
        eLimit2Units = 117
    };

    CTrendPlotBaseEditor(int iTemplateId, CTrendPlotDataEdit& report, CTabPanelContainer* pHost);

    CTrendPlotDataEdit& GetReport() const { return m_Report; }
    // The values shown with this plot's Y quantity, whichever plot set the shared range
    // formatter last.
    void RefreshFields() override;
    // After every change the page has applied: its caption, or the interactive editor's graphs.
    virtual void OnTrendChanged() = 0;

protected:
    int OnAxisChoiceChanged(zEvent* pEvent);
    int OnSettingChanged(zEvent* pEvent);

    CTrendPlotDataEdit& m_Report;
};

void ApplyTrendAxisChoices(CTrendPlotBaseEditor& page);
// The axis options' ends brought into the quantity's limits and onto its formatter.
void ApplyAxisQuantity(TFormatter<double> const& f, CGraphAxisOptions& options);

class CTrendPlotEditor : public CTrendPlotBaseEditor, public CUnitSelectionChangeNotify
{
public:
    enum : int
    {
        eTemplate = 23011,
        eLines = 118,
        ePoints = 119,
        eXAxisBase = 120,
        eYAxisBase = 140
    };
    enum : unsigned int
    {
        eTextCaption = 23809
    };

    // pOwner: the page that opened it, told when the report's name may have changed.
    CTrendPlotEditor(int iTemplateId, CVXBaseView* pOwner, CTrendPlotDataEdit& report,
                     CTabPanelContainer* pHost);

    void OnTrendChanged() override { UpdateCaption(); }
    void UnitSelectionChanged(int iKind, std::int16_t nUnit) override;
    void UnitsReset() override {}

    void UpdateCaption();
    // Its own fields, then the opening page's.
    void RefreshFields() override;
    // The opening page lists the name as it is now.
    void OnDestroyHook() override;

private:
    COwnerPageLink m_pOwner;
};
} // namespace NKyn
