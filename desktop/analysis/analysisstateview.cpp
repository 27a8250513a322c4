/*
 * Draws the live result graph of a run and lays it out on the wizard page above an optional lower
 * window. A graph refresh reads the first sample of the shared state, computes one value per cycle
 * for the chosen y-axis quantity and hands the points to the base graph already in display units.
 * A refresh follows new collected data, a change of units or a new choice in the y-axis dialog,
 * and the choice is kept in the application's ini file. Page, graph, lower window and shared state
 * can go in varying order, so windows are looked up by handle and pointers are cleared on the way
 * out.
 */
#include "analysisstateview.h"

#include "analcond4170.h"
#include "analysisstate.h"
#include "cupproperties.h"
#include "defaults.h"
#include "formdialog.h"
#include "inifile.h"
#include "instrumentquantities.h"
#include "optionkeys.h"
#include "radiofield.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "samplesdata4170.h"
#include "wizardheader.h"

#include <algorithm>

namespace
{
// Text id of each choice's y-axis title, and how its values are shown.
struct SChoice
{
    unsigned int m_uiText;
    TFormatter<double> const* m_pDisplay; // null: as computed
    bool m_fUnitLabel;                    // "%s (%s)" with the formatter's unit label
    bool m_fPercent;                      // "%s (%%)"
};
SChoice const& ChoiceOf(CAnalysisGraphView::EYAxis e)
{
    // Indexed by the EYAxis value, so the rows must stay in the order of the enumeration. A row
    // that asks for the unit label needs a formatter, because SetYAxisTitle dereferences it
    // without a check.
    static SChoice const s_aChoices[] = {{23064, &g_fmtKynVolume, true, false},
                                         {23066, &g_fmtKynDensity, true, false},
                                         {23068, &g_fmtKynSpecificGravity, false, false},
                                         {23070, &g_fmtKynVolume, true, false},
                                         {23072, nullptr, false, true},
                                         {23078, &g_fmtKynVolume, true, false},
                                         {23080, &g_fmtKynDensity, true, false},
                                         {23082, &g_fmtKynSpecificGravity, false, false}};
    // A value past the last enumerator gets the last row instead of reading beyond the table.
    return s_aChoices[std::min<unsigned>(e, CAnalysisGraphView::eAsphaltSpecificGravity)];
}

CCalcDensora::TVector Widened(CNumVector<float> const& v)
{
    return CCalcDensora::TVector(v);
}
} // namespace

// The dialog and the choice it edits live in ChooseYAxis's scope, so that the view may go
// while the dialog runs.
struct CAnalysisGraphView::SYAxisDialog
{
    std::uint16_t m_uChoice = 0;
    // Lives here rather than in the view because ChooseYAxis reads it after RunModal, when the
    // view may already be destroyed.
    bool m_fEndedFromOutside = false;
    std::unique_ptr<CMessageFormDlg> m_pDialog;
};

CAnalysisGraphView::CAnalysisGraphView(CVXViewFrame* pFrame, CKynStateCommon* pCommon,
                                       SRect const& rect)
    : CLiveGraphBase(pFrame, eCurveCount, rect), m_pCommon(pCommon)
{
    AddCompanionCurves();
    m_Graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    // Until the viewer's context menu comes, a right click offers the y-axis choice.
    m_GraphWin.SetContextHandler([this] { ChooseYAxis(); });
}

// The dialog is ended first, while the view is still whole. The header is reset only if it still
// shows this graph, so a graph that has since taken its place stays bound.
CAnalysisGraphView::~CAnalysisGraphView()
{
    EndYAxisDialog();
    StopObserving();
    if (m_pCommon && m_pCommon->GetHeader() && m_pCommon->GetHeader()->GetGraph() == this)
        m_pCommon->GetHeader()->PromptSetSample(nullptr);
}

// Runs both on the window's destroy message and from the destructor. The pointer is cleared before
// anything else, so the second call finds nothing to end. The flag is set before EndDialog so that
// ChooseYAxis sees it as soon as its modal loop returns.
void CAnalysisGraphView::EndYAxisDialog()
{
    SYAxisDialog* pDialog = m_pYAxisDialog;
    m_pYAxisDialog = nullptr;
    if (!pDialog)
        return;
    pDialog->m_fEndedFromOutside = true;
    if (CWnd* pWnd = pDialog->m_pDialog->GetSafeWnd())
        pWnd->GetModel().EndDialog(pWnd->GetHandle(), eEndedFromOutside);
}

TLResult CAnalysisGraphView::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    // Before the children go: the dialog's owner is the graph window.
    if (msg.m_uMsg == eWmDestroy)
        EndYAxisDialog();
    return CLiveGraphBase::WindowProc(wnd, msg, next);
}

std::shared_ptr<CSampleBase> CAnalysisGraphView::GetSampleRef() const
{
    if (!m_pCommon || !m_pCommon->GetCommonSamples())
        return nullptr;
    return m_pCommon->GetCommonSamples()->GetSample(0);
}

// The raw pointer holds no share in the sample: the temporary reference ends with this call, and
// the shared sample list has to keep the sample alive. Null without a state, without a sample, or
// for a sample of another type.
NKyn::CSample4170* CAnalysisGraphView::GetSample() const
{
    return dynamic_cast<NKyn::CSample4170*>(GetSampleRef().get());
}

CMessageFormDlg* CAnalysisGraphView::GetYAxisDialog() const
{
    return m_pYAxisDialog ? m_pYAxisDialog->m_pDialog.get() : nullptr;
}

// Needs the option key and a sample of analysis type 0. The const_cast only serves to reach the
// conditions, which are read and not changed.
bool CAnalysisGraphView::AreAsphaltChoicesOffered(NKyn::CSample4170 const* pSample)
{
    if (!IsOptionKey(eAsphaltOption) || !pSample)
        return false;
    return const_cast<NKyn::CSample4170*>(pSample)
               ->GetAnalysisConditions()
               .GetData()
               .m_uAnalysisType == 0;
}

// Turns the stored number into a choice that can be shown now. An asphalt choice that isn't
// offered falls back to its plain counterpart, for example eAsphaltDensity to eDensity, and an
// unknown number such as 99 becomes eVolume.
CAnalysisGraphView::EYAxis CAnalysisGraphView::MapStoredYAxis(int iStored, bool fAsphaltOffered)
{
    switch (iStored)
    {
    case eDensity:
    case eSpecificGravity:
    case eTotalPoreVolume:
    case eSolidsConcentration:
        return static_cast<EYAxis>(iStored);
    case eAsphaltVolume:
        return fAsphaltOffered ? eAsphaltVolume : eVolume;
    case eAsphaltDensity:
        return fAsphaltOffered ? eAsphaltDensity : eDensity;
    case eAsphaltSpecificGravity:
        return fAsphaltOffered ? eAsphaltSpecificGravity : eSpecificGravity;
    default:
        return eVolume;
    }
}

void CAnalysisGraphView::LoadSettings()
{
    int iStored = 0;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadInt(GetUnitText(), CStr(s_pszSettingKey), iStored, 0);
    NKyn::CSample4170* pSample = GetSample();
    // A fallback isn't written back here, so a stored asphalt choice survives being loaded with a
    // sample that doesn't offer it.
    m_eYAxis = MapStoredYAxis(iStored, AreAsphaltChoicesOffered(pSample));
    SetXAxisTitle(CStr(FormatFromStringId(eXAxisText)));
    SetYAxisTitle();
    if (std::shared_ptr<CSampleBase> const pRef = GetSampleRef(); pSample)
    {
        // Dropping the earlier registration first keeps a repeated load from registering this view
        // twice.
        StopObserving();
        pSample->GetCollected().AddObserver(this);
        m_pObserved = pRef;
        OnCollectedDataChanged(pSample->GetCollected());
    }
    else
        RefreshData();
}

// The enumerator's number itself goes into the ini file, so renumbering EYAxis would change the
// meaning of settings already stored.
void CAnalysisGraphView::SaveSettings()
{
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .WriteInt(GetUnitText(), CStr(s_pszSettingKey), m_eYAxis);
}

void CAnalysisGraphView::ChooseYAxis()
{
    // RunModal keeps handling messages, so another right click can arrive while the dialog is
    // open.
    if (m_pYAxisDialog)
        return;
    bool const fAsphalt = AreAsphaltChoicesOffered(GetSample());
    SYAxisDialog dialog;
    dialog.m_uChoice = m_eYAxis;
    dialog.m_pDialog = std::make_unique<CMessageFormDlg>(
        m_GraphWin.GetSafeWnd() ? m_GraphWin.GetSafeWnd() : GetSafeWnd(),
        fAsphalt ? eYAxisAsphaltForm : eYAxisForm);
    // The field edits m_uChoice in place, and the result is cast straight to EYAxis. The radio
    // buttons must therefore follow the order of the enumeration.
    dialog.m_pDialog->AddField(new CVXRadioField(
        eFirstChoiceId, fAsphalt ? eLastAsphaltChoiceId : eLastChoiceId, &dialog.m_uChoice));
    // Set before the modal loop, since this pointer is how EndYAxisDialog finds the dialog while
    // it runs.
    m_pYAxisDialog = &dialog;
    bool const fOk = dialog.m_pDialog->RunModal();
    if (dialog.m_fEndedFromOutside)
        return; // the view is gone: nothing of it may be touched
    m_pYAxisDialog = nullptr;
    if (!fOk)
        return;
    m_eYAxis = static_cast<EYAxis>(dialog.m_uChoice);
    SaveSettings();
    SetYAxisTitle();
    RefreshData();
}

void CAnalysisGraphView::SetYAxisTitle()
{
    SChoice const& c = ChoiceOf(m_eYAxis);
    CStr const sText(FormatFromStringId(c.m_uiText));
    if (c.m_fUnitLabel)
        CLiveGraphBase::SetYAxisTitle(
            CStr(MakeFormat(L"%s (%s)") % sText.Text() % c.m_pDisplay->GetUnitLabel().Text()));
    else if (c.m_fPercent)
        CLiveGraphBase::SetYAxisTitle(CStr(MakeFormat(L"%s (%%)") % sText.Text()));
    else
        CLiveGraphBase::SetYAxisTitle(sText);
}

// Without a sample the curves are left as they are and only the drawing is renewed.
void CAnalysisGraphView::RefreshData()
{
    if (NKyn::CSample4170* pSample = GetSample())
        BuildCurves(*pSample);
    Redraw();
}

// The curve points are stored in display units, so a new unit needs them recomputed as well as the
// title changed.
void CAnalysisGraphView::UnitSelectionChanged(int, std::int16_t)
{
    SetYAxisTitle();
    RefreshData();
}

void CAnalysisGraphView::OnCollectedDataChanged(NKyn::CCollectedData4170&)
{
    RefreshData();
}

// The observed sample is held weakly: if it has gone, there is nothing left to unregister from.
// Locking it keeps it alive while the observer is removed.
void CAnalysisGraphView::StopObserving()
{
    if (std::shared_ptr<CSampleBase> const pRef = m_pObserved.lock())
        if (auto* pSample = dynamic_cast<NKyn::CSample4170*>(pRef.get()))
            pSample->GetCollected().RemoveObserver(this);
    m_pObserved.reset();
}

// Builds the calculator anew at each refresh, so edits to mass, cup, volumes or densities show at
// the next one. The densities must be set after the assignment, which replaces the whole object.
void CAnalysisGraphView::SetInputs(NKyn::CSample4170& sample)
{
    NKyn::CCollectedData4170& data = sample.GetCollected();
    NKyn::CSampleInfo4170& info = sample.GetInfo();
    NKyn::CMaterialProperties const& material = info.m_MaterialProperties;
    m_Calc = CCalcDensora(data.GetCellVolume().GetValue(), data.GetExpansionVolume().GetValue(),
                          data.GetReversedFormula() != 0, info.GetMass().GetValue(),
                          info.GetCup().GetVolume());
    m_Calc.SetBulkDensity(material.GetDensity().GetValue());
    m_Calc.SetLiquidDensity(material.m_Density3.GetValue());
    m_Calc.SetSolidsDensity(material.m_Density4.GetValue());
}

std::vector<double>
CAnalysisGraphView::ComputeValues(CCalcDensora const& calc, EYAxis eYAxis,
                                  NKyn::CCollectedData4170::SCycleSet const& set)
{
    CCalcDensora::TVector const p1 = Widened(set.m_P1);
    CCalcDensora::TVector const p2 = Widened(set.m_P2);
    CCalcDensora::TVector const t = Widened(set.m_Temperature);
    CCalcDensora::TVector v;
    switch (eYAxis)
    {
    case eVolume:
        v = calc.Volume(p1, p2);
        break;
    case eDensity:
        v = calc.Density(p1, p2);
        break;
    case eSpecificGravity:
        v = calc.SpecificGravity(p1, p2, t);
        break;
    case eTotalPoreVolume:
        v = calc.TotalPoreVolume(p1, p2);
        break;
    case eSolidsConcentration:
        v = calc.TotalSolidsConcentration(p1, p2);
        break;
    case eAsphaltVolume:
        v = calc.AsphaltVolume60F(p1, p2, t);
        break;
    case eAsphaltDensity:
        v = calc.AsphaltDensity60F(p1, p2, t);
        break;
    case eAsphaltSpecificGravity:
        v = calc.AsphaltSpecificGravity60F(p1, p2, t);
        break;
    }
    TFormatter<double> const* pDisplay = ChoiceOf(eYAxis).m_pDisplay;
    // An axis value without a case above leaves v empty, and BuildCurves then skips the curve.
    std::vector<double> out(v.Size());
    for (std::uint32_t i = 0; i < v.Size(); ++i)
        out[i] = pDisplay ? pDisplay->ToDisplayUnit(v[i]) : v[i];
    return out;
}

void CAnalysisGraphView::BuildCurves(NKyn::CSample4170& sample)
{
    unsigned const uMethod = sample.GetAnalysisConditions().GetData().m_uAnalysisType;
    NKyn::CCollectedData4170& data = sample.GetCollected();
    SetInputs(sample);
    std::vector<double> const run = ComputeValues(m_Calc, m_eYAxis, data.GetAnalysisSet());
    std::vector<double> repeat;
    // The repeat curve needs a non-zero analysis type and repeat data. The comparison shuts out
    // the asphalt quantities and relies on their enumerators coming after eSolidsConcentration.
    if (uMethod != 0 && data.GetRepeatSet().m_P1.Size() > 0 && m_eYAxis <= eSolidsConcentration)
        repeat = ComputeValues(m_Calc, m_eYAxis, data.GetRepeatSet());
    SetXAxisLinear(true);
    SetXAxisAutoRange(false, false);
    // Five cycles give an axis from 1 to 5. A single cycle would give a range of no width, so 0 to
    // 2 is used, which puts its point at 1 in the middle.
    if (run.size() > 1)
        SetXAxisRange(1.0, static_cast<double>(run.size()));
    else
        SetXAxisRange(0.0, 2.0);
    std::vector<double> const* apValues[eCurveCount] = {&run, &repeat};
    unsigned int const auiNames[eCurveCount] = {eRunCurveText, eRepeatCurveText};
    for (int i = 0; i < static_cast<int>(eCurveCount); ++i)
    {
        std::vector<double> const& y = *apValues[i];
        if (y.empty())
            continue;
        std::vector<double> x(y.size());
        // Cycles are counted from 1 on the axis, so the value at index 0 is drawn at x = 1.
        for (std::size_t k = 0; k < x.size(); ++k)
            x[k] = static_cast<double>(k + 1);
        SetCurveData(i, static_cast<int>(y.size()), x.data(), y.data(), false, {});
        SetCurveName(i, CStr(FormatFromStringId(auiNames[i])));
    }
}

// ---------------------------------------------------------------------------------------

CAnalysisStateView::CAnalysisStateView(CVXViewFrame* pParent, CKynStateCommon* pCommon)
    : CVXView(pParent), m_pParent(pParent), m_pCommon(pCommon)
{
    CWnd* pWnd = GetSafeWnd();
    SRect const rcClient = pWnd ? pWnd->GetClientRect() : SRect{};
    // The lower window belongs to the shared state; the page only shows it, remembers its handle
    // and reserves its height.
    if (CWnd* pLower = m_pCommon ? m_pCommon->GetLowerWindow() : nullptr)
    {
        pLower->ShowWindow(true);
        m_hLower = pLower->GetHandle();
        m_iLower = m_pCommon->GetLowerHeight();
    }
    SRect rcGraph = rcClient;
    rcGraph.m_bottom = std::max(rcGraph.m_top + 1, rcGraph.m_bottom - m_iLower);
    if (pWnd)
    {
        // The graph is placed in the frame's coordinates, not the page's. With the page at (10,
        // 20), a client area of 300 by 200 and a lower height of 50, the graph gets (10, 20, 310,
        // 170).
        SRect const rcView = pWnd->GetRect();
        rcGraph = {rcView.m_left, rcView.m_top, rcView.m_left + rcGraph.Width(),
                   rcView.m_top + rcGraph.Height()};
    }
    m_pGraph = new CAnalysisGraphView(pParent, pCommon, rcGraph);
    if (CWnd* pGraphWnd = m_pGraph->GetSafeWnd())
    {
        m_hGraph = pGraphWnd->GetHandle();
        pGraphWnd->GetModel().PlaceInZOrder(m_hGraph, true);
    }
    if (m_pCommon)
    {
        m_pCommon->SetView(this);
        if (CWizardHeader* pHeader = m_pCommon->GetHeader())
            pHeader->PromptSetSample(m_pGraph);
    }
    // Sets the final positions by the same route as a later resize, now that both handles are
    // known.
    OnSizeHook(0, rcClient.Width(), rcClient.Height());
}

CAnalysisStateView::~CAnalysisStateView()
{
    if (m_pCommon)
    {
        // Another page may have registered with the state meanwhile, and its entry must stay.
        if (m_pCommon->GetView() == this)
            m_pCommon->SetView(nullptr);
        if (CWizardHeader* pHeader = m_pCommon->GetHeader())
            pHeader->PromptSetSample(nullptr);
    }
    if (CWnd* pLower = GetLowerWindow())
        pLower->ShowWindow(false);
    m_hLower = 0;
    if (CAnalysisGraphView* pGraph = GetGraph())
    {
        // Cleared before the window is destroyed, so that a call arriving during the destruction
        // gets null from GetGraph.
        m_pGraph = nullptr;
        pGraph->GetSafeWnd()->GetModel().DestroyWindow(m_hGraph);
    }
}

// The pointer is handed out only while its window handle still resolves and the window isn't being
// destroyed. The parent frame's window serves for the lookup when the page's own window has gone.
CAnalysisGraphView* CAnalysisStateView::GetGraph() const
{
    CWnd* pWnd = GetSafeWnd() ? GetSafeWnd() : (m_pParent ? m_pParent->GetWnd() : nullptr);
    if (!m_pGraph || !m_hGraph || !pWnd)
        return nullptr;
    CWnd* pGraphWnd = pWnd->GetModel().FromHandle(m_hGraph);
    return pGraphWnd && !pGraphWnd->IsDestroying() ? m_pGraph : nullptr;
}

CWnd* CAnalysisStateView::GetLowerWindow() const
{
    CWnd* pWnd = GetSafeWnd() ? GetSafeWnd() : (m_pParent ? m_pParent->GetWnd() : nullptr);
    CWnd* pLower = pWnd && m_hLower ? pWnd->GetModel().FromHandle(m_hLower) : nullptr;
    return pLower && !pLower->IsDestroying() ? pLower : nullptr;
}

// Once the pointer is null, the destructor leaves the state and its header alone. The graph was
// given the same pointer and has to be told too.
void CAnalysisStateView::OnCommonGone()
{
    m_pCommon = nullptr;
    if (CAnalysisGraphView* pGraph = GetGraph())
        pGraph->OnCommonGone();
}

void CAnalysisStateView::OnSizeHook(unsigned int, int iWidth, int iHeight)
{
    CWnd* pWnd = GetSafeWnd();
    CAnalysisGraphView* pGraph = GetGraph();
    // A size message can come before the graph exists or while the windows are going.
    if (!pWnd || !pGraph)
        return;
    CWnd* pLower = GetLowerWindow();
    int const iLower = pLower ? m_iLower : 0;
    // The graph lies on the frame: the page's place there is its origin.
    SRect const rcView = pWnd->GetRect();
    // One pixel is left free. With a height of 200 and a lower window of 50, the graph gets 149; a
    // tiny page gives 0 rather than a negative height.
    int const iGraphHeight = std::max(0, iHeight - iLower - 1);
    pGraph->GetSafeWnd()->MoveWindow(
        {rcView.m_left, rcView.m_top, rcView.m_left + iWidth, rcView.m_top + iGraphHeight});
    if (pLower)
    {
        // Right under the graph, on the frame like it.
        int const iTop = rcView.m_top + pGraph->GetSafeWnd()->GetClientRect().Height();
        pLower->MoveWindow(
            {rcView.m_left, iTop, rcView.m_left + iWidth, iTop + std::max(0, iLower - 1)});
    }
}
