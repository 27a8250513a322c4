#include "errorlogframe.h"

#include "appmainwnd.h"
#include "winlistbase.h"

CErrorLogView::CErrorLogView(CVXViewFrame* pFrame)
    : CVXFormView(pFrame, eTemplateId), m_pList(new CVXListBoxField(eListId))
{
    AddField(m_pList);
    BindFields();
}

void CErrorLogView::AddLine(CStr const& sLine)
{
    if (CWnd* pList = m_pList->GetWnd(); pList && m_pList->GetCount() > eMaxLines)
    {
        CWinModel& model = pList->GetModel();
        TWndHandle const h = pList->GetHandle();
        while (model.FromHandle(h) && m_pList->GetCount() > eKeptLines)
            model.SendMessage(h, eLbDeleteString, 0);
    }
    int const iIndex = m_pList->AddItem(sLine);
    if (iIndex >= 0)
        m_pList->SetSelection(iIndex, true);
}

void CErrorLogView::OnSizeHook(unsigned int uType, int cx, int cy)
{
    // The list fills the view, whatever size the person gives the window.
    if (uType != 1)
        if (CWnd* pList = m_pList->GetWnd())
            pList->MoveWindow(SRect{0, 0, cx, cy});
}

// ---------------------------------------------------------------------------------------

CErrorLogFrame::~CErrorLogFrame()
{
    if (m_pfGone)
        *m_pfGone = true;
}

bool CErrorLogFrame::GetTemplateSize(CWinModel& model, SPoint& size)
{
    SDialogTemplate tmpl;
    if (!LoadDialogTemplate(model, CErrorLogView::eTemplateId, tmpl))
        return false;
    SRect const pixels =
        DialogUnitsToPixels(MakeDialogFontDesc(tmpl.m_sFontFace, tmpl.m_iPointSize), tmpl.m_rect);
    size = SPoint{pixels.Width(), pixels.Height()};
    return true;
}

bool CErrorLogFrame::SetupFrame()
{
    CWnd* pWnd = GetWnd();
    SPoint size;
    if (!pWnd || !GetTemplateSize(pWnd->GetModel(), size))
        return false;
    m_pView = new CErrorLogView(this);
    AddView(m_pView);
    SetActiveView(m_pView);
    pWnd->SetWindowText(m_sTitle.Text());
    return true;
}

bool CErrorLogFrame::CanClose()
{
    CWnd* pWnd = GetWnd();
    if (!pWnd || !pWnd->IsWindowVisible())
        return true;
    pWnd->ShowWindow(false);
    return false;
}

void CErrorLogFrame::OnDestroyHook()
{
    CErrorLogView* pView = m_pView;
    m_pView = nullptr;
    if (CWnd* pViewWnd = pView ? pView->GetWnd() : nullptr)
        pViewWnd->GetModel().DestroyWindow(pViewWnd->GetHandle()); // the view goes with it
}

void CErrorLogFrame::OnSizeHook(unsigned int uType, int cx, int cy)
{
    if (uType == 1 || !m_pView)
        return;
    if (CWnd* pViewWnd = m_pView->GetWnd())
        pViewWnd->MoveWindow(SRect{0, 0, cx, cy});
}
