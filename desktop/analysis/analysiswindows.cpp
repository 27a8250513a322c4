#include "analysiswindows.h"

#include "analysiscontroller.h"
#include "instrumentsystem4170.h"
#include "instrumentwindows.h"
#include "statusview.h"

namespace
{
enum : int
{
    eManualHeight = 330
};

void MakeAnalysisControllers(CInstrumentSystemBase& system)
{
    auto* p4170 = dynamic_cast<CInstrumentSystem4170*>(&system);
    if (!p4170)
        return;
    for (int nMode = CAnalysisController::eNormal; nMode <= CAnalysisController::eSequence; ++nMode)
        if (auto p =
                CAnalysisController::Create(p4170->GetInstrument(), system.GetInstLog(), nMode))
            system.AddController(std::move(p));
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
    views.m_ManualControl = UnitTitleViewFactory();
    views.m_iManualHeight = eManualHeight + CStatusView::GetStatusWindowHeight();
    views.m_iManualWidth = CStatusView::GetStatusPreferredWidth();
    views.m_Status = &MakeStatusView;
    views.m_iStatusHeight = CStatusView::GetStatusWindowHeight();
    views.m_iStatusWidth = CStatusView::GetStatusPreferredWidth();
    SetUnitViews4170(views);
}
