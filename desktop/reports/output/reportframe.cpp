#include "reportframe.h"

#include "appmainwnd.h"
#include "reportgraph.h"
#include "rptdefstyledlg.h"

#include <algorithm>

int CReportFrame::ms_iNextViewId = CReportFrame::eFirstViewId;

CReportFrame::~CReportFrame()
{
    if (m_pOwner)
        m_pOwner->RemoveReportFrame(this);
    m_pSelBar.reset();
    m_pView.reset();
}

bool CReportFrame::CreateForModel(CMainFrameBase* pMain, std::shared_ptr<CReportModel> pModel,
                                  int eKind)
{
    if (!pModel)
    {
        delete this;
        return false;
    }
    m_eKind = eKind == CReportDest::eDestPrinter || eKind == CReportDest::eDestFile
                  ? eKind
                  : static_cast<int>(CReportDest::eDestScreen);
    m_Model = std::move(pModel);
    bool fMade = false;
    if (GetAppMainWnd())
        fMade = CreateFrame(SRect{});
    else if (CWinModel* pModel2 = CWinModel::Current())
    {
        // Without a main frame the report window stands on its own.
        m_fCreated = true;
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsCaption | eWsSysMenu | eWsThickFrame;
        params.m_rect = {80, 60, 880, 660};
        fMade = CreateWindow(*pModel2, params);
    }
    if (!fMade)
    {
        if (!GetSafeWnd())
            delete this;
        return false;
    }
    CWnd* pWnd = GetSafeWnd();
    if (pMain)
    {
        m_pOwner = pMain;
        pMain->AddReportFrame(this);
    }
    pWnd->SetWindowText(m_eKind == CReportDest::eDestScreen ? m_Model->GetTitle().Text()
                                                            : CStr(eTitleText).Text());
    m_pView = std::make_unique<CRSysView>(this);
    SRect const rc = m_eKind == CReportDest::eDestScreen ? pWnd->GetClientRect() : SRect{};
    if (!m_pView->Create(*pWnd, rc, ++ms_iNextViewId))
    {
        DestroyOwnWindow();
        return false;
    }
    for (auto const& e : m_Model->GetReportTypes())
    {
        if (!e.m_pType)
            continue;
        for (auto const& item : e.m_pType->GetItems())
            if (auto* pGraph = dynamic_cast<CReportGraphData*>(item.m_pItem.get()))
                pGraph->UpdateAxes();
        m_ShownFlags.push_back(1);
        m_pView->AddReportTab(e.m_pType.get());
    }
    if (m_eKind == CReportDest::eDestScreen)
    {
        if (CReportTypeData* pFirst = TypeAt(0))
            m_pView->SelectReportTab(pFirst);
        CreateSelBar(*pWnd);
    }
    return true;
}

void CReportFrame::CreateSelBar(CWnd& wnd)
{
    m_pSelBar = std::make_unique<CTBRptSel>(*m_Model, *this);
    if (!m_pSelBar->Create(wnd))
    {
        m_pSelBar.reset();
        return;
    }
    CWnd* pBar = m_pSelBar->GetSafeWnd();
    SRect const rc = pBar->GetClientRect();
    m_iBarWidth = rc.Width();
    m_iBarHeight = rc.Height();
    SRect const client = wnd.GetClientRect();
    pBar->MoveWindow({client.m_right - m_iBarWidth, 0, client.m_right, client.m_bottom});
    OnSizeHook(0, client.Width(), client.Height());
    pBar->ShowWindow(true);
    if (m_Model->IsPreliminary())
        for (int iId :
             {CTBRptSel::eSaveAsButton, CTBRptSel::ePrintButton, CTBRptSel::ePreviewButton})
            if (CWnd* pButton = pBar->GetDlgItem(iId))
                pButton->EnableWindow(false);
}

int CReportFrame::TypeIndex(CReportTypeData* pType) const
{
    if (!m_Model || !pType)
        return -1;
    int i = 0;
    for (auto const& e : m_Model->GetReportTypes())
    {
        if (e.m_pType.get() == pType)
            return i;
        ++i;
    }
    return -1;
}

int CReportFrame::IsTypeShown(CReportTypeData* pType) const
{
    int const i = TypeIndex(pType);
    return i >= 0 && i < static_cast<int>(m_ShownFlags.size())
               ? m_ShownFlags[static_cast<std::size_t>(i)]
               : 0;
}

CReportTypeData* CReportFrame::TypeAt(int iIndex) const
{
    if (!m_Model || iIndex < 0)
        return nullptr;
    for (auto const& e : m_Model->GetReportTypes())
        if (iIndex-- == 0)
            return e.m_pType.get();
    return nullptr;
}

void CReportFrame::ShowType(CReportTypeData* pType)
{
    int const i = TypeIndex(pType);
    if (i < 0 || i >= static_cast<int>(m_ShownFlags.size()) || !m_pView)
        return;
    m_ShownFlags[static_cast<std::size_t>(i)] = 1;
    CReportTypeData* pShown = m_pView->GetDisplayedType();
    m_pView->RebuildTabs(nullptr);
    m_pView->SelectReportTab(pShown && IsTypeShown(pShown) ? pShown : pType);
}

void CReportFrame::HideType(CReportTypeData* pType)
{
    int const i = TypeIndex(pType);
    if (i < 0 || i >= static_cast<int>(m_ShownFlags.size()) || !m_pView)
        return;
    bool const fWasOnDisplay = m_pView->IsShowingType(pType);
    CReportTypeData* pShown = m_pView->GetDisplayedType();
    m_ShownFlags[static_cast<std::size_t>(i)] = 0;
    m_pView->RebuildTabs(pType);
    CReportTypeData* pNext = nullptr;
    if (fWasOnDisplay)
    {
        CReportTypeData* pNeighbour = i > 0 ? TypeAt(i - 1) : TypeAt(i + 1);
        if (pNeighbour && IsTypeShown(pNeighbour))
            pNext = pNeighbour;
    }
    else if (pShown && IsTypeShown(pShown))
        pNext = pShown;
    if (!pNext)
        for (int k = 0; TypeAt(k); ++k)
            if (IsTypeShown(TypeAt(k)))
            {
                pNext = TypeAt(k);
                break;
            }
    if (pNext)
        m_pView->SelectReportTab(pNext);
}

void CReportFrame::RemoveType(CReportTypeData* pType)
{
    int const i = TypeIndex(pType);
    if (i < 0 || !m_pView)
        return;
    if (i < static_cast<int>(m_ShownFlags.size()))
        m_ShownFlags.erase(m_ShownFlags.begin() + i);
    // The panes let go of the type before it goes.
    m_pView->ResetTabs();
    m_Model->RemoveReportType(pType);
    m_pView->RebuildTabs(nullptr);
    for (int k = 0; TypeAt(k); ++k)
        if (IsTypeShown(TypeAt(k)))
        {
            m_pView->SelectReportTab(TypeAt(k));
            break;
        }
}

bool CReportFrame::IsOutputRefused() const
{
    return m_eKind == CReportDest::eDestScreen && m_Model && m_Model->IsPreliminary();
}

bool CReportFrame::SaveAs()
{
    if (IsOutputRefused() || !m_Model)
        return false;
    return m_pView && m_pView->OnSaveAs();
}

void CReportFrame::ShowFrame()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    pWnd->ShowWindow(true);
    CWinModel& model = pWnd->GetModel();
    if (pWnd->GetKind() == EWndKind::eMdiChild)
        model.MdiActivate(pWnd->GetHandle());
    else
        model.PlaceInZOrder(pWnd->GetHandle(), true);
}

void CReportFrame::EditStyles()
{
    // Dialogs are owned by the top-level window, as the bar's question is.
    CWnd* pWnd = GetSafeWnd();
    RunDefaultStylesDialog(pWnd ? pWnd->GetTopLevel() : nullptr);
    if (!m_pView)
        return;
    for (int k = 0; TypeAt(k); ++k)
        if (m_pView->IsShowingType(TypeAt(k)))
        {
            m_pView->SelectReportTab(TypeAt(k));
            break;
        }
}

void CReportFrame::OnSizeHook(unsigned int, int cx, int cy)
{
    if (m_pView && m_pView->GetSafeWnd())
        m_pView->GetSafeWnd()->MoveWindow({0, 0, m_iBarWidth > 0 ? cx - m_iBarWidth + 3 : cx, cy});
    if (CWnd* pBar = m_pSelBar ? m_pSelBar->GetSafeWnd() : nullptr)
        pBar->MoveWindow({cx - m_iBarWidth, 0, cx, cy});
}

bool CReportFrame::OnMouseWheelHook(unsigned int, int iDelta, int x, int y)
{
    CRSysSplitterWnd* pSplitter = m_pView ? m_pView->GetSplitter() : nullptr;
    CWnd* pWnd = GetSafeWnd();
    if (!pSplitter || !pWnd)
        return false;
    CWinModel& model = pWnd->GetModel();
    for (CReportTypeWin* pPane : {pSplitter->GetTopPane(), pSplitter->GetBottomPane()})
    {
        CWnd* pPaneWnd = pPane ? pPane->GetSafeWnd() : nullptr;
        if (!pPaneWnd)
            continue;
        SPoint const pt = model.ScreenToClient(pPaneWnd->GetHandle(), {x, y});
        SRect const rc = pPaneWnd->GetClientRect();
        if (pt.m_x < rc.m_left || pt.m_x >= rc.m_right || pt.m_y < rc.m_top ||
            pt.m_y >= rc.m_bottom)
            continue;
        pPane->OnWheel(iDelta);
        break;
    }
    return false;
}

void CReportFrame::OnDestroyHook()
{
    if (m_pOwner)
    {
        m_pOwner->RemoveReportFrame(this);
        m_pOwner = nullptr;
    }
}

TLResult CReportFrame::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmCommand && m_pView && m_pView->GetSafeWnd())
    {
        unsigned const uId = LowWord(static_cast<std::uintptr_t>(msg.m_wParam));
        switch (uId)
        {
        case eSaveCommand:
        case eSaveAsCommand:
            if (!IsOutputRefused())
                m_pView->GetSafeWnd()->PostMessage(eWmCommand, eSaveAsCommand);
            return 0;
        case ePrintCommand:
        case ePrintDirectCommand:
        // The preview prints from its own bar, so it is refused where printing is.
        case ePrintPreviewCommand:
            if (!IsOutputRefused())
                m_pView->GetSafeWnd()->PostMessage(eWmCommand, uId);
            return 0;
        default:
            break;
        }
    }
    if (msg.m_uMsg == eWmSetFocus && m_pView && m_pView->GetSafeWnd() &&
        m_pView->GetSafeWnd()->IsWindowVisible())
    {
        // The frame lists no views of its own: the report's view takes the keyboard.
        wnd.GetModel().SetFocus(m_pView->GetSafeWnd()->GetHandle());
        return 0;
    }
    if (msg.m_uMsg == eWmClose && wnd.GetKind() != EWndKind::eMdiChild)
    {
        // The default may destroy the window, and this object with it.
        CWinModel& model = wnd.GetModel();
        TWndHandle const h = wnd.GetHandle();
        TLResult const r = CVXViewFrame::WindowProc(wnd, msg, next);
        if (model.FromHandle(h))
            model.DestroyWindow(h);
        return r;
    }
    return CVXViewFrame::WindowProc(wnd, msg, next);
}

// ---------------------------------------------------------------------------------------

CFileSpec MakeReportOutputSpec(CReportDest const& destination, CFileSpec const& nameSpec)
{
    CFileSpec spec(destination.m_FileSpec);
    std::wstring const sName = spec.GetName().Text();
    std::size_t const uStar = sName.find(L'*');
    if (uStar != std::wstring::npos)
        spec.SetName(CStr(sName.substr(0, uStar) + nameSpec.GetName().Text() + L".*"));
    static wchar_t const* const s_apszExt[] = {L".REP", L".XLS", L".XML", L".PDF",
                                               L".TXT", nullptr, L".ECD"};
    if (destination.m_eDestKind == CReportDest::eDestFile)
    {
        int const t = destination.m_eFileType;
        if (t >= 0 && t < 7 && s_apszExt[t])
            spec.SetExtension(CStr(s_apszExt[t]));
    }
    else
        spec.SetExtension(CStr(L".REP"));
    return spec;
}

namespace
{
CMainFrameBase* MainFrameOf(TWndHandle hParent)
{
    CMainFrameBase* pMain = GetMainFrame();
    return hParent && pMain && pMain->GetSafeHwnd() == hParent ? pMain : GetMainFrame();
}
} // namespace

void CReportWindowDelivery::ShowReportAtDestination(TWndHandle hParent,
                                                    std::shared_ptr<CReportModel> pModel,
                                                    CReportDest const& destination,
                                                    CFileSpec const& nameSpec)
{
    auto* pFrame = new CReportFrame;
    if (!pFrame->CreateForModel(MainFrameOf(hParent), std::move(pModel), destination.m_eDestKind))
        return;
    CFileSpec const spec = MakeReportOutputSpec(destination, nameSpec);
    switch (pFrame->GetKind())
    {
    case CReportDest::eDestPrinter:
        // A stored destination may hold more copies than the dialog allows.
        for (int i = 0; i < std::min<int>(destination.m_usCopies, 10); ++i)
            pFrame->GetView()->PrintDirect();
        break;
    case CReportDest::eDestFile:
        pFrame->GetView()->SaveToFile(spec);
        break;
    default:
        pFrame->SetPath(spec.GetPath());
        pFrame->ShowFrame();
        return;
    }
    if (CWnd* pWnd = pFrame->GetSafeWnd())
        pWnd->PostMessage(eWmClose);
}

bool CReportWindowDelivery::OpenReportWindow(TWndHandle hParent,
                                             std::shared_ptr<CReportModel> pModel,
                                             CStr const& sPath)
{
    auto* pFrame = new CReportFrame;
    if (!pFrame->CreateForModel(MainFrameOf(hParent), std::move(pModel), CReportDest::eDestScreen))
        return false;
    pFrame->SetPath(sPath);
    pFrame->ShowFrame();
    return true;
}

void InstallReportWindowDelivery()
{
    static CReportWindowDelivery s_delivery;
    SetReportDelivery(&s_delivery);
}
