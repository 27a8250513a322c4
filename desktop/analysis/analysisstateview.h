// CAnalysisStateView: the page of the analysis window during a run and in its review. It
// holds the run's live graph, CAnalysisGraphView, with an optional lower window of the
// state below it, and binds the graph to the run header, which sets the graph's unit.
//
// CAnalysisGraphView plots one value per cycle of unit 0's sample against the cycle number
// (curve 0 the run, curve 1 the repeat analysis of the foam methods), computed from the
// stored pressures and temperatures by the shared calculation core and shown in the user's
// display units. The value plotted is the operator's choice (the y-axis dialog), kept per
// unit in the settings. It follows the collected data as the run stores cycles.
//
// The window layer knows no change of parent, so the graph's window lies on the frame over
// the page's area; the page owns it and ends it with itself. Both delete themselves with
// their windows.
#pragma once

#include "calcdensora.h"
#include "collecteddata4170.h"
#include "livegraphbase.h"
#include "unitselectionchangenotify.h"

#include <cstdint>
#include <memory>

class CKynStateCommon;
class CMessageFormDlg;
class CSampleBase;
namespace NKyn
{
class CSample4170;
}

class CAnalysisGraphView : public CLiveGraphBase,
                           public CUnitSelectionChangeNotify,
                           public NKyn::CCollDataView
{
public:
    enum EYAxis : std::uint16_t
    {
        eVolume = 0,
        eDensity = 1,
        eSpecificGravity = 2,
        eTotalPoreVolume = 3,
        eSolidsConcentration = 4,
        eAsphaltVolume = 5,
        eAsphaltDensity = 6,
        eAsphaltSpecificGravity = 7
    };
    enum : unsigned int
    {
        eCurveCount = 2,
        eXAxisText = 23054,
        eRunCurveText = 30204,
        eRepeatCurveText = 30205,
        eYAxisForm = 30019,
        eYAxisAsphaltForm = 30020,
        eFirstChoiceId = 100,
        eLastChoiceId = 104,
        eLastAsphaltChoiceId = 107,
        eEndedFromOutside = 8,
        eAsphaltOption = 28
    };
    static constexpr wchar_t const* s_pszSettingKey = L"LiveGraphYScale";

    CAnalysisGraphView(CVXViewFrame* pFrame, CKynStateCommon* pCommon, SRect const& rect);
    ~CAnalysisGraphView() override;

    // CLiveGraphBase
    void RequestRefresh() override { RefreshData(); }
    // Runs the y-axis dialog. The view may be gone when it returns (the run ended meanwhile).
    void ChooseYAxis() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void RefreshData() override;

    // CUnitSelectionChangeNotify
    void UnitSelectionChanged(int iKind, std::int16_t nUnit) override;
    void UnitsReset() override {}
    // NKyn::CCollDataView
    void OnCollectedDataChanged(NKyn::CCollectedData4170& data) override;

    void BuildCurves(NKyn::CSample4170& sample);
    void SetYAxisTitle();
    void StopObserving();

    EYAxis GetYAxis() const { return m_eYAxis; }
    // The choices offered for the sample (5-7 only with option 28 and method 0).
    static bool AreAsphaltChoicesOffered(NKyn::CSample4170 const* pSample);
    // The stored setting as the graph takes it.
    static EYAxis MapStoredYAxis(int iStored, bool fAsphaltOffered);
    // The plotted values of the choice from the run's arrays, in display units.
    static std::vector<double> ComputeValues(CCalcDensora const& calc, EYAxis eYAxis,
                                             NKyn::CCollectedData4170::SCycleSet const& set);
    // Whether the y-axis dialog is open.
    bool IsChoosingYAxis() const { return m_pYAxisDialog != nullptr; }
    CMessageFormDlg* GetYAxisDialog() const;
    void OnCommonGone() { m_pCommon = nullptr; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    struct SYAxisDialog;
    // Ends an open y-axis dialog with result 8, leaving the setting as it was.
    void EndYAxisDialog();
    NKyn::CSample4170* GetSample() const;
    std::shared_ptr<CSampleBase> GetSampleRef() const;
    void SetInputs(NKyn::CSample4170& sample);

    CKynStateCommon* m_pCommon;
    SYAxisDialog* m_pYAxisDialog = nullptr; // the dialog's own scope holds it
    EYAxis m_eYAxis = eVolume;
    CCalcDensora m_Calc;
    std::weak_ptr<CSampleBase> m_pObserved;
};

class CAnalysisStateView : public CVXView
{
public:
    CAnalysisStateView(CVXViewFrame* pParent, CKynStateCommon* pCommon);
    ~CAnalysisStateView() override;

    void OnSizeHook(unsigned int uType, int iWidth, int iHeight) override;
    // The graph while its window lives, else null.
    CAnalysisGraphView* GetGraph() const;
    void OnCommonGone();

private:
    // The lower window while it lives, else null.
    CWnd* GetLowerWindow() const;

    CAnalysisGraphView* m_pGraph = nullptr;
    CVXViewFrame* m_pParent;
    CKynStateCommon* m_pCommon;
    TWndHandle m_hLower = 0;
    int m_iLower = 0;
    TWndHandle m_hGraph = 0;
};
