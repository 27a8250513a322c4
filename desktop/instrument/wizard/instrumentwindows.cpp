/*
 * Connects the instrument system to the controllers, schedule functions and views of the unit
 * windows by handing it function pointers and view factories. Both the manual-control and the
 * status place get the same plain view, which draws the unit's name centred in the unit's colours.
 * InstallInstrumentWindows does all of this in one call.
 */
#include "instrumentwindows.h"

#include "instrumentcontroller.h"
#include "instrumentsystem4170.h"
#include "instrumentsystembase.h"
#include "schedstart.h"
#include "statusview.h"
#include "vxview.h"
#include "windc.h"

namespace
{
enum : int
{
    eStatusHeight = 110,
    eStatusWidth = 560,
    // 330 + 110 = 440.
    eManualHeight = 330 + eStatusHeight // the manual view above the status view
};

class CUnitTitleView : public CVXDrawView
{
public:
    CUnitTitleView(CVXViewFrame& frame, CInstrumentSystemBase& system)
        : CVXDrawView(&frame, SRect{}, s_crButtonFace), m_System(system)
    {
        // The background is read once, here, while Draw reads the text colour each time. A unit
        // without configuration keeps the button-face colour and draws no text.
        if (std::shared_ptr<CInstConfigBase> const& pConfig = m_System.GetConfig())
            SetBackgroundColor(ConfigColor(pConfig->GetBackColor()));
    }

    void Draw(IDeviceContext& dc) override
    {
        CWnd* pWnd = GetWnd();
        std::shared_ptr<CInstConfigBase> const& pConfig = m_System.GetConfig();
        if (!pWnd || !pConfig)
            return;
        dc.SetTextColor(ConfigColor(pConfig->GetForeColor()));
        dc.DrawText(pWnd->GetClientRect(), m_System.GetUnitName().Text(),
                    eDtCenter | eDtVCenter | eDtSingleLine | eDtNoPrefix);
    }

private:
    CInstrumentSystemBase& m_System;
};
} // namespace

TUnitViewFactory UnitTitleViewFactory()
{
    return [](CVXViewFrame& frame, CInstrumentSystemBase& system) -> CVXFrameInterface*
    { return new CUnitTitleView(frame, system); };
}

void InstallInstrumentWindows()
{
    SetSimpleControllerFactory(&MakeSimpleController);
    CInstrumentSystemBase::SetScheduleHooks(&RunScheduledStarts, &EditDiagnosticSchedule);
    SetServiceControllersMaker(&MakeServiceTestControllers);
    SUnitViews4170 views;
    // Each call to the factory makes a new view, so the two places share no state.
    views.m_ManualControl = UnitTitleViewFactory();
    views.m_iManualHeight = eManualHeight;
    views.m_iManualWidth = eStatusWidth;
    views.m_Status = UnitTitleViewFactory();
    views.m_iStatusHeight = eStatusHeight;
    views.m_iStatusWidth = eStatusWidth;
    SetUnitViews4170(views);
}
