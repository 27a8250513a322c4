/*
 * Gives the instrument system the factories for the analysis controllers and for the two views of
 * a unit. InstallAnalysisWindows hands over function pointers together with the window sizes, so
 * it builds no window itself. Each factory checks, when it is called, that the system is a
 * CInstrumentSystem4170, and makes nothing for another kind.
 */
#include "analysiswindows.h"

#include "analysiscontroller.h"
#include "instrumentsystem4170.h"
#include "instrumentwindows.h"
#include "manualcontrolview4170.h"
#include "statusview.h"

namespace
{
void MakeAnalysisControllers(CInstrumentSystemBase& system)
{
    auto* p4170 = dynamic_cast<CInstrumentSystem4170*>(&system);
    if (!p4170)
        return;
    // The loop relies on the mode values running without a gap from eNormal to eSequence. A mode
    // for which Create returns null is left out, and the others are still added.
    for (int nMode = CAnalysisController::eNormal; nMode <= CAnalysisController::eSequence; ++nMode)
        if (auto p =
                CAnalysisController::Create(p4170->GetInstrument(), system.GetInstLog(), nMode))
            system.AddController(std::move(p));
}

// Null once the unit model is gone.
CVXFrameInterface* MakeManualControlView(CVXViewFrame& frame, CInstrumentSystemBase& system)
{
    auto* p4170 = dynamic_cast<CInstrumentSystem4170*>(&system);
    // The locked pointer keeps the unit alive from the test to the end of the construction. A
    // system of another kind ends in the same null as a unit that is gone.
    std::shared_ptr<CInstrument> const pUnit = p4170 ? p4170->GetInstrument().lock() : nullptr;
    if (!pUnit)
        return nullptr;
    return new CManualControlView4170(&frame,
                                      SRect{0, 0,
                                            CManualControlView4170::GetManualControlWindowWidth(),
                                            CManualControlView4170::GetManualControlWindowHeight()},
                                      p4170->GetConfig4170(), pUnit);
}

CVXFrameInterface* MakeStatusView(CVXViewFrame& frame, CInstrumentSystemBase& system)
{
    auto* p4170 = dynamic_cast<CInstrumentSystem4170*>(&system);
    return p4170 ? CreateStandardStatusView(&frame, system.GetConfig(), p4170->GetInstrument())
                 : nullptr;
}
} // namespace

void InstallAnalysisWindows()
{
    SetAnalysisControllersMaker(&MakeAnalysisControllers);
    SUnitViews4170 views;
    views.m_ManualControl = &MakeManualControlView;
    views.m_iManualHeight = CManualControlView4170::GetManualControlWindowHeight();
    views.m_iManualWidth = CManualControlView4170::GetManualControlWindowWidth();
    views.m_Status = &MakeStatusView;
    views.m_iStatusHeight = CStatusView::GetStatusWindowHeight();
    views.m_iStatusWidth = CStatusView::GetStatusPreferredWidth();
    SetUnitViews4170(views);
}
