#include "reportitemview.h"

CReportDataItemViewBase::~CReportDataItemViewBase()
{
    if (CReportDataItemBase* pItem = GetLinkedObject())
        pItem->DetachView(this);
    DestroyHeldWindow();
}

bool CReportDataItemViewBase::CreateItemWindow(CReportDataItemBase* pItem, CWnd* pParent)
{
    if (!pParent || GetSafeWnd())
        return false;
    if (CReportDataItemBase* pOld = GetLinkedObject())
        pOld->DetachView(this);
    if (pItem)
    {
        pItem->AttachView(this);
        m_rcLayout = pItem->GetRect();
        m_rcPlace = m_rcLayout;
    }
    SCreateParams params;
    params.m_uStyle = eWsChild | eWsVisible;
    params.m_sText = m_sName.Text();
    params.m_rect = m_rcPlace;
    params.m_hParent = pParent->GetHandle();
    return CreateWindow(pParent->GetModel(), params);
}

void CReportDataItemViewBase::SaveLayoutRect()
{
    if (CReportDataItemBase* pItem = GetLinkedObject())
        m_rcLayout = pItem->GetRect();
}

void CReportDataItemViewBase::SetLayoutRect(SRect const& rc, bool fFlag)
{
    m_rcPlace = rc;
    m_fPlaceFlag = fFlag;
}

void CReportDataItemViewBase::RecalcSize()
{
    m_iContentWidth = m_rcLayout.Width();
    m_iContentHeight = m_rcLayout.Height();
}

void CReportDataItemViewBase::UpdateSize()
{
    if (CWnd* pWnd = GetSafeWnd())
    {
        pWnd->MoveWindow(m_rcPlace);
        pWnd->Invalidate();
    }
}

void CReportDataItemViewBase::OnDataChange(std::uint32_t ulNotice)
{
    if (ulNotice == eNoticeRescale)
        Rescale();
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

TLResult CReportDataItemViewBase::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmEraseBkgnd:
        return 1;
    case eWmPaint:
        if (msg.m_wParam)
            Paint(*reinterpret_cast<IDeviceContext*>(msg.m_wParam));
        return 0;
    case eWmRButtonUp:
        if (CReportDataItemBase* pItem = GetLinkedObject();
            pItem && (pItem->m_byFlags & CReportDataItemBase::eFlagEditable) != 0)
        {
            OnContextRequest();
            return 0;
        }
        break;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
