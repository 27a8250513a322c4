// What the schematic's tests share: the program's resources in the window model, a valve's
// colour in a full paint, a point inside a control, and the answer to a valve's menu.
#pragma once

#include "manualcontrolview.h"
#include "resources.h"
#include "windc.h"
#include "winmenu.h"
#include "winmodel.h"

namespace NSchematicTest
{
inline void UseProgramResources(CWinModel& model)
{
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    source.m_pfnFindMenu = &FindMenuResource;
    model.SetResourceSource(source);
}

// The colour of the valve's mask pass when the whole view is painted.
inline TColorRef PaintedColour(CManualControlViewBase& view, CMCControl const& valve)
{
    CRecordingDC dc;
    view.Draw(dc);
    SPoint const pt = valve.GetPosition();
    for (SDrawOp const& op : dc.Ops())
        if (op.m_eKind == SDrawOp::eBlit && op.m_rect.m_left == pt.m_x &&
            op.m_rect.m_top == pt.m_y && op.m_uRop == eSrcCopy)
            return op.m_cr;
    return 0xDEAD;
}

inline SPoint Inside(CMCControl const& control)
{
    return SPoint{control.GetPosition().m_x + 8, control.GetPosition().m_y + 8};
}

// The states a valve's menu showed its open and close items in; the menu is answered with
// the close command.
struct SValveMenu
{
    unsigned int m_uOpenState = 0xFFFF;
    unsigned int m_uCloseState = 0xFFFF;

    void AnswerWithClose(CWinModel& model)
    {
        model.SetMenuResponder(
            [this](CMenu const& menu, SPoint) -> unsigned int
            {
                m_uOpenState = menu.GetMenuState(eIdValveOpen);
                m_uCloseState = menu.GetMenuState(eIdValveClose);
                return eIdValveClose;
            });
    }
    bool OpenGrayedCloseEnabled() const
    {
        return (m_uOpenState & CMenu::eGrayed) != 0 &&
               (m_uCloseState & (CMenu::eGrayed | CMenu::eDisabled)) == 0;
    }
};
} // namespace NSchematicTest
