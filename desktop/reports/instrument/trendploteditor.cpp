#include "trendploteditor.h"

#include "basereporteditor.h"
#include "checkfield.h"
#include "combinedreport.h"
#include "comboboxfield.h"
#include "container.h"
#include "formtemplate.h"
#include "graphaxisoptions.h"
#include "optionkeys.h"
#include "reportentries4170.h"
#include "sampleinfoeditors.h"
#include "trendplot.h"

#include <algorithm>

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eTextOverlayFiles = 23084,
    eTextNoOverlay = 23086
};
enum : int
{
    eBasicQuantities = 9,
    eAllQuantities = 12
};

TFormatter<double> const* XFormatter(NTrendPlot::EXAxis eX)
{
    return eX <= NTrendPlot::eXTemperature ? &GetTrendXFormatter(eX) : nullptr;
}

// Into the formatter's limits when the value, as shown, already lies within them.
double ClampShown(TFormattedNumeric<double> const& q, double d)
{
    TFormatter<double> const& f = q.GetFormatter();
    double const dShown = f.GetDisplayedValue(d);
    double const dLow = f.GetDisplayedValue(f.GetMinimum());
    double const dHigh = f.GetDisplayedValue(f.GetMaximum());
    if (dLow <= dShown && dShown <= dHigh)
        return std::clamp(d, f.GetMinimum(), f.GetMaximum());
    return d;
}
} // namespace

int CTrendNumericEditField::Validate()
{
    return *m_pEnable != 0 ? CVXNumericEditField<double>::Validate() : eErrNone;
}

bool CTrendNumericEditField::HasError()
{
    return *m_pEnable != 0 && CVXNumericEditField<double>::HasError();
}

CTrendPlotBaseEditor::CTrendPlotBaseEditor(int iTemplateId, CTrendPlotDataEdit& report,
                                           CTabPanelContainer* pHost)
    : CVXIEditor(iTemplateId, pHost, &report, nullptr, CStr()), m_Report(report)
{
    SaveUndo();
    auto* pX = new CVXComboBoxTypedField<NTrendPlot::EXAxis>(eXAxis, &report.m_eXAxis);
    for (unsigned int u = 0; u <= NTrendPlot::eXTemperature; ++u)
        pX->AddItemValue(CStr(eTextTrendXChoice + 2 * u), u, report.m_eXAxis == u);
    AddField(pX);
    pX->AddHandler(this, &CTrendPlotBaseEditor::OnAxisChoiceChanged, eEventSelChange, 0);
    // Whether the quantities at 60 F are offered is settled here, once.
    int const nQuantities = IsOptionKey(eOptionAsphalt) ? eAllQuantities : eBasicQuantities;
    auto quantities = [&](int iId, NTrendPlot::EYAxis* pBound, bool fOverlay)
    {
        auto* pField = new CVXComboBoxTypedField<NTrendPlot::EYAxis>(iId, pBound);
        for (int i = 0; i < nQuantities; ++i)
        {
            auto const u = static_cast<unsigned int>(i);
            pField->AddItemValue(CStr(eTextTrendYChoice + 2 * u), u, *pBound == u);
        }
        if (fOverlay)
            for (unsigned int u :
                 {unsigned(NTrendPlot::eYOverlayFiles), unsigned(NTrendPlot::eYNone)})
                pField->AddItemValue(
                    CStr(u == NTrendPlot::eYNone ? eTextNoOverlay : eTextOverlayFiles), u,
                    *pBound == u);
        AddField(pField);
        return pField;
    };
    quantities(eYAxis, &report.m_eYAxis, false)
        ->AddHandler(this, &CTrendPlotBaseEditor::OnAxisChoiceChanged, eEventSelChange, 0);
    quantities(eOverlay, &report.m_eOverlay, true)
        ->AddHandler(this, &CTrendPlotBaseEditor::OnSettingChanged, eEventSelChange, 0);
    auto check = [&](int iId, std::uint16_t* pBound)
    {
        auto* pField = new CVXCheckField(iId, pBound);
        AddField(pField);
        pField->AddHandler(this, &CTrendPlotBaseEditor::OnSettingChanged, eEventClick, 0);
        return pField;
    };
    auto value = [&](CVXCheckField* pBox, int iId, TFormattedNumeric<double>& q,
                     std::uint16_t const* pEnable, unsigned int uCaption, unsigned int uUnits)
    {
        auto* pField = new CTrendNumericEditField(iId, q, pEnable, uCaption, uUnits);
        AddField(pField);
        pField->AddHandler(this, &CTrendPlotBaseEditor::OnSettingChanged, eEventCommit, 0);
        pBox->EnableWhenChecked(pField, true);
    };
    check(eMeanLine, &report.m_fMeanLine);
    CVXCheckField* pReference = check(eReferenceLine, &report.m_fReferenceLine);
    value(pReference, eReference, report.m_ReferenceValue, &report.m_fReferenceLine, 0,
          eReferenceUnits);
    CVXCheckField* pSigma = check(eSigmaLines, &report.m_fSigmaLines);
    value(pSigma, eNSigma, report.m_NSigma, &report.m_fSigmaLines, eNSigmaCaption, 0);
    CVXCheckField* pLimits = check(eLimitLines, &report.m_fLimitLines);
    value(pLimits, eLimit1, report.m_Limit1, &report.m_fLimitLines, eLimit1Caption, eLimit1Units);
    value(pLimits, eLimit2, report.m_Limit2, &report.m_fLimitLines, eLimit2Caption, eLimit2Units);
}

void CTrendPlotBaseEditor::RefreshFields()
{
    CTrendPlotData::SetGraphRangeFormatter(m_Report.m_eYAxis);
    CVXIEditor::RefreshFields();
}

int CTrendPlotBaseEditor::OnSettingChanged(zEvent* /*pEvent*/)
{
    SetModified(true);
    RefreshFields();
    OnTrendChanged();
    return 1;
}

int CTrendPlotBaseEditor::OnAxisChoiceChanged(zEvent* /*pEvent*/)
{
    ApplyTrendAxisChoices(*this);
    OnTrendChanged();
    // The other handlers of the event go on.
    return 0;
}

void ApplyAxisQuantity(TFormatter<double> const& f, CGraphAxisOptions& options)
{
    double const dLow =
        ClampShown(options.m_Minimum, std::max(options.m_Minimum.GetValue(), f.GetMinimum()));
    options.SetMinimum(TFormattedNumeric<double>(f, dLow));
    double const dHigh =
        ClampShown(options.m_Maximum, std::min(options.m_Maximum.GetValue(), f.GetMaximum()));
    options.SetMaximum(TFormattedNumeric<double>(f, dHigh));
}

void ApplyTrendAxisChoices(CTrendPlotBaseEditor& page)
{
    CTrendPlotDataEdit& r = page.GetReport();
    TFormatter<double> const* pX = XFormatter(r.m_eXAxis);
    if (!pX)
        return;
    ApplyAxisQuantity(*pX, r.m_XAxis);
    TFormatter<double> const* pY = GetTrendYFormatter(r.m_eYAxis);
    if (!pY)
        return;
    bool const fUnits = r.m_eYAxis != NTrendPlot::eYSpecificGravity &&
                        r.m_eYAxis != NTrendPlot::eYAsphaltSpecificGravity;
    for (int iUnits : {CTrendPlotBaseEditor::eReferenceUnits, CTrendPlotBaseEditor::eLimit1Units,
                       CTrendPlotBaseEditor::eLimit2Units})
        page.ShowControl(iUnits, fUnits);
    ApplyAxisQuantity(*pY, r.m_YAxis);
    for (TFormattedNumeric<double>* p :
         {static_cast<TFormattedNumeric<double>*>(&r.m_Limit1),
          static_cast<TFormattedNumeric<double>*>(&r.m_Limit2),
          static_cast<TFormattedNumeric<double>*>(&r.m_ReferenceValue)})
        p->SetValue(std::max(pY->GetMinimum(), p->GetValue()));
    CTrendPlotData::SetGraphRangeFormatter(r.m_eYAxis);
    page.RefreshFields();
    page.OnTrendChanged();
}

CTrendPlotEditor::CTrendPlotEditor(int iTemplateId, CVXBaseView* pOwner, CTrendPlotDataEdit& report,
                                   CTabPanelContainer* pHost)
    : CTrendPlotBaseEditor(iTemplateId, report, pHost), m_pOwner(pOwner)
{
    AddField(new CVXCheckField(eLines, &report.m_fLines));
    AddField(new CVXCheckField(ePoints, &report.m_fPoints));
    report.m_XAxis.CreateSubEditor(this, eXAxisBase, false);
    report.m_YAxis.CreateSubEditor(this, eYAxisBase, false);
    BindFields();
    UpdateCaption();
    ApplyTrendAxisChoices(*this);
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
}

void CTrendPlotEditor::UpdateCaption()
{
    SetCaption(CStr(FormatFromStringId(eTextCaption) %
                    CStr(eTextTrendYChoice + 2u * m_Report.m_eYAxis).Text() %
                    CStr(eTextTrendXChoice + 2u * m_Report.m_eXAxis).Text()));
    RefreshReportNamesOf(m_pOwner);
}

void CTrendPlotEditor::RefreshFields()
{
    CTrendPlotBaseEditor::RefreshFields();
    if (m_pOwner)
        m_pOwner->RefreshFields();
}

void CTrendPlotEditor::OnDestroyHook()
{
    RefreshReportNamesOf(m_pOwner);
    CTrendPlotBaseEditor::OnDestroyHook();
}

void CTrendPlotEditor::UnitSelectionChanged(int /*iKind*/, std::int16_t /*nUnit*/)
{
    ApplyTrendAxisChoices(*this);
}

void CTrendPlotDataEdit::OpenEditor(CVXBaseView* pOwner)
{
    OpenReportPage(pOwner, CTrendPlotEditor::eTemplate,
                   [&](CTabPanelContainer* pPage)
                   { new CTrendPlotEditor(CTrendPlotEditor::eTemplate, pOwner, *this, pPage); });
}
} // namespace NKyn
