#include "rsysview.h"

#include "defaults.h"
#include "hookregistry.h"
#include "inifile.h"
#include "msgbox.h"
#include "reportframe.h"
#include "utf8.h"
#include "winlistbase.h"
#include "wintab.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>

namespace
{
CStr const s_sSection(L"Settings");
CStr const s_sKey(L"SplitLoc");
// The backend's storage sits in the window layer below this list; its printing names it here.
NHooks::CRegistration const s_hookPrinterBackend("SetPrinterBackend",
                                                 [] { return GetPrinterBackend() != nullptr; });

CReportModel& EmptyModel()
{
    static CReportModel model;
    return model;
}
} // namespace

double ParseSplitShare(std::wstring const& sText)
{
    std::wistringstream is(sText);
    is.imbue(std::locale::classic());
    double d = 0;
    if (!(is >> d) || !std::isfinite(d))
        return 0.2;
    return std::clamp(d, 0.0, 1.0);
}

std::wstring FormatSplitShare(double dShare)
{
    std::wostringstream os;
    os.imbue(std::locale::classic());
    os.setf(std::ios::fixed);
    os.precision(4);
    os << dShare;
    return os.str();
}

// ---------------------------------------------------------------------------------------
// The splitter.

CFileSpec CRSysSplitterWnd::GetIniFile()
{
    CFileSpec spec(CDefaults::Instance().m_SettingsFile);
    spec.SetFileName(CStr(L"rptsys.ini"));
    return spec;
}

CRSysSplitterWnd::CRSysSplitterWnd()
{
    CStr sText;
    CIniFile(GetIniFile()).ReadString(s_sSection, s_sKey, sText, 64, CStr(L"0.2"));
    m_dSplit = ParseSplitShare(sText.Text());
}

CRSysSplitterWnd::~CRSysSplitterWnd()
{
    m_pTopPane.reset();
    m_pBottomPane.reset();
    DestroyHeldWindow();
}

bool CRSysSplitterWnd::Create(CWnd& parent, SRect const& rect, CReportTypeData* pType)
{
    SCreateParams params;
    params.m_iId = eControlId;
    params.m_sText = L"CReportTypeWinFrame";
    params.m_rect = rect;
    params.m_hParent = parent.GetHandle();
    if (!CreateWindow(parent.GetModel(), params))
        return false;
    m_iWidth = std::max(1, rect.Width());
    m_iHeight = std::max(5, rect.Height());
    CWnd* pWnd = GetSafeWnd();
    if (pType && pType->GetHeader())
    {
        m_pTopPane = std::make_unique<CReportTypeWin>(CReportTypeWin::eHeaderPane);
        m_pTopPane->Create(CStr(L"RptTop"), SRect{}, pWnd);
        m_pTopPane->AttachReport(pType);
    }
    m_pBottomPane = std::make_unique<CReportTypeWin>(CReportTypeWin::eBodyPane);
    m_pBottomPane->Create(CStr(pType ? L"RptBottom" : L"EmprtBottom"), SRect{}, pWnd);
    if (pType)
        m_pBottomPane->AttachReport(pType);
    Layout();
    return true;
}

int CRSysSplitterWnd::GetBarTop() const
{
    return static_cast<int>((m_iHeight - eBarHeight) * m_dSplit);
}

void CRSysSplitterWnd::Layout()
{
    int const iBar = GetBarTop();
    if (m_pTopPane && m_pTopPane->GetSafeWnd())
    {
        m_pTopPane->GetSafeWnd()->MoveWindow({0, 0, m_iWidth, iBar});
        if (m_pBottomPane && m_pBottomPane->GetSafeWnd())
            m_pBottomPane->GetSafeWnd()->MoveWindow({0, iBar + eBodyGap, m_iWidth, m_iHeight});
    }
    else if (m_pBottomPane && m_pBottomPane->GetSafeWnd())
        m_pBottomPane->GetSafeWnd()->MoveWindow({0, 0, m_iWidth, m_iHeight});
}

void CRSysSplitterWnd::Paint(IDeviceContext& dc)
{
    int const iBar = GetBarTop();
    TColorRef const cr = m_pTopPane ? s_crBar : s_crWhite;
    dc.FillRect({0, iBar, m_iWidth, iBar + eBarHeight}, cr);
}

void CRSysSplitterWnd::EndDrag(int y)
{
    m_fDragging = false;
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().ReleaseCapture();
    if (m_iHeight <= eBarHeight)
        return;
    m_dSplit = std::clamp(m_dSplit + static_cast<double>(y - m_iDragY) / (m_iHeight - eBarHeight),
                          0.0, 1.0);
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
    Layout();
    CIniFile(GetIniFile()).WriteString(s_sSection, s_sKey, CStr(FormatSplitShare(m_dSplit)));
}

TLResult CRSysSplitterWnd::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmEraseBkgnd:
        if (msg.m_wParam)
            reinterpret_cast<IDeviceContext*>(msg.m_wParam)
                ->FillRect({0, 0, m_iWidth, m_iHeight}, s_crWhite);
        return 1;
    case eWmPaint:
        if (msg.m_wParam)
            Paint(*reinterpret_cast<IDeviceContext*>(msg.m_wParam));
        return 0;
    case eWmSize:
    {
        TLResult const r = next(msg);
        auto const u = static_cast<std::uintptr_t>(msg.m_lParam);
        m_iWidth = std::max(1, static_cast<int>(LowWord(u)));
        m_iHeight = std::max(5, static_cast<int>(HighWord(u)));
        Layout();
        return r;
    }
    case eWmLButtonDown:
    {
        SPoint const pt = PointFromLParam(msg.m_lParam);
        int const iBar = GetBarTop();
        if (pt.m_y >= iBar && pt.m_y <= iBar + eBarHeight)
        {
            m_fDragging = true;
            m_iDragX = pt.m_x;
            m_iDragY = pt.m_y;
            wnd.GetModel().SetCapture(wnd.GetHandle());
        }
        return 0;
    }
    case eWmLButtonUp:
        if (m_fDragging)
            EndDrag(PointFromLParam(msg.m_lParam).m_y);
        return 0;
    case eWmSetFocus:
        if (m_pBottomPane && m_pBottomPane->GetSafeWnd())
            wnd.GetModel().SetFocus(m_pBottomPane->GetSafeHwnd());
        return 0;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

// ---------------------------------------------------------------------------------------
// The print dialog.

bool CRSPrintDlg::Run()
{
    CWnd* pView = m_view.GetSafeWnd();
    if (!pView)
        return false;
    CWinModel& model = pView->GetModel();
    CWnd* pTop = pView->GetTopLevel();
    int const iEnd = model.RunModalDialog(eTemplateId, pTop ? pTop->GetHandle() : 0, this);
    return iEnd == eIdOk;
}

void CRSPrintDlg::InitDialog(CWnd& dlg)
{
    if (CWnd* pCombo = dlg.GetDlgItem(ePrinterCombo))
    {
        IPrinterBackend* pBackend = GetPrinterBackend();
        std::vector<SPrinterInfo> const printers =
            pBackend ? pBackend->ListPrinters() : std::vector<SPrinterInfo>{};
        int iDefault = 0;
        for (SPrinterInfo const& p : printers)
        {
            if (p.m_fDefault)
                iDefault = static_cast<int>(m_printers.size());
            m_printers.push_back(p.m_sName);
            pCombo->SendMessage(eCbAddString, 0, reinterpret_cast<TLParam>(p.m_sName.c_str()));
        }
        pCombo->SendMessage(eCbSetCurSel, static_cast<TWParam>(iDefault));
        if (CWnd* pStatus = dlg.GetDlgItem(ePrinterStatus))
            pStatus->SetWindowText(printers.empty() && pBackend ? pBackend->GetStatusText()
                                                                : std::wstring());
    }
    CWnd* pList = dlg.GetDlgItem(eListId);
    if (!pList)
        return;
    std::wstring sColumn = CStr(eColumnText).Text();
    SLvColumn column;
    column.m_uMask = eLvcfText | eLvcfWidth;
    column.m_cx = pList->GetClientRect().Width();
    column.m_pszText = sColumn.data();
    pList->SendMessage(eLvmInsertColumn, 0, reinterpret_cast<TLParam>(&column));
    int i = 0;
    for (CReportTypeData* pType : m_view.GetReportTypes())
    {
        std::wstring sName = pType->GetName().Text();
        SLvItem item;
        item.m_uMask = eLvifText | eLvifParam;
        item.m_iItem = i++;
        item.m_pszText = sName.data();
        item.m_lParam = reinterpret_cast<TLParam>(pType);
        pList->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
    }
    SelectRows(dlg, eShownButton);
}

void CRSPrintDlg::SelectRows(CWnd& dlg, int iWhich)
{
    CWnd* pList = dlg.GetDlgItem(eListId);
    if (!pList)
        return;
    int const n = static_cast<int>(pList->SendMessage(eLvmGetItemCount));
    CReportTypeData* pDisplayed = m_view.GetDisplayedType();
    for (int i = 0; i < n; ++i)
    {
        SLvItem get;
        get.m_uMask = eLvifParam;
        get.m_iItem = i;
        pList->SendMessage(eLvmGetItem, 0, reinterpret_cast<TLParam>(&get));
        auto* pType = reinterpret_cast<CReportTypeData*>(get.m_lParam);
        bool fOn = false;
        switch (iWhich)
        {
        case eAllButton:
            fOn = true;
            break;
        case eShownButton:
            fOn = m_view.GetTabCtrl().FindTabByParam(get.m_lParam) >= 0;
            break;
        case eCurrentButton:
            fOn = pType == pDisplayed;
            break;
        default:
            break;
        }
        SLvItem set;
        set.m_uState = fOn ? static_cast<unsigned>(eLvisSelected) : 0u;
        set.m_uStateMask = eLvisSelected;
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(i),
                           reinterpret_cast<TLParam>(&set));
    }
}

bool CRSPrintDlg::Accept(CWnd& dlg)
{
    m_PrintList.clear();
    if (CWnd* pList = dlg.GetDlgItem(eListId))
    {
        std::vector<CReportTypeData*> const types = m_view.GetReportTypes();
        for (int i = static_cast<int>(
                 pList->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected));
             i >= 0; i = static_cast<int>(pList->SendMessage(
                         eLvmGetNextItem, static_cast<TWParam>(i), eLvniSelected)))
        {
            SLvItem get;
            get.m_uMask = eLvifParam;
            get.m_iItem = i;
            pList->SendMessage(eLvmGetItem, 0, reinterpret_cast<TLParam>(&get));
            auto const it = std::find(types.begin(), types.end(),
                                      reinterpret_cast<CReportTypeData*>(get.m_lParam));
            if (it != types.end())
                m_PrintList.push_back({static_cast<int>(it - types.begin()), (*it)->GetName()});
        }
    }
    if (m_PrintList.empty())
    {
        CStr const sText(eNoneChosenText);
        CMsgBox().Log(sText);
        dlg.GetModel().MessageBox(dlg.GetHandle(), sText.Text(), dlg.GetText(),
                                  eMbOk | eMbIconWarning);
        return false;
    }
    if (m_printers.empty())
    {
        // Nothing can print: say why, and leave the choice to Cancel.
        IPrinterBackend* pBackend = GetPrinterBackend();
        std::wstring sText = pBackend ? pBackend->GetStatusText() : std::wstring();
        if (sText.empty())
            sText = L"No printer is available.";
        CMsgBox().Log(CStr(sText));
        dlg.GetModel().MessageBox(dlg.GetHandle(), sText, dlg.GetText(), eMbOk | eMbIconWarning);
        return false;
    }
    m_sPrinter.clear();
    if (CWnd* pCombo = dlg.GetDlgItem(ePrinterCombo))
    {
        auto const iSel = static_cast<int>(pCombo->SendMessage(eCbGetCurSel));
        if (iSel >= 0 && iSel < static_cast<int>(m_printers.size()))
            m_sPrinter = m_printers[static_cast<std::size_t>(iSel)];
    }
    return true;
}

TLResult CRSPrintDlg::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmInitDialog:
        InitDialog(wnd);
        return 1;
    case eWmCommand:
    {
        unsigned const uId = LowWord(static_cast<std::uintptr_t>(msg.m_wParam));
        switch (uId)
        {
        case eAllButton:
        case eNoneButton:
        case eShownButton:
        case eCurrentButton:
            SelectRows(wnd, static_cast<int>(uId));
            return 0;
        case eIdOk:
            if (Accept(wnd))
                wnd.GetModel().EndDialog(wnd.GetHandle(), eIdOk);
            return 0;
        case eIdCancel:
            wnd.GetModel().EndDialog(wnd.GetHandle(), eIdCancel);
            return 0;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

// ---------------------------------------------------------------------------------------
// The view.

CRSysView::~CRSysView()
{
    m_pPreview.reset();
    m_previewWindows.clear();
    DestroyPrintWindows();
    m_pSplitter.reset();
    DestroyHeldWindow();
}

bool CRSysView::Create(CWnd& parent, SRect const& rect, int iId)
{
    SCreateParams params;
    params.m_iId = iId;
    params.m_sText = L"Report View";
    params.m_rect = rect;
    params.m_hParent = parent.GetHandle();
    if (!CreateWindow(parent.GetModel(), params))
        return false;
    CWnd* pWnd = GetSafeWnd();
    if (!m_TabCtrl.Create(*pWnd, pWnd->GetClientRect(), static_cast<int>(eTabControlId),
                          s_uRaggedRight))
        return false;
    ResetTabs();
    return true;
}

CReportModel& CRSysView::GetModel() const
{
    if (m_pOwnerFrame && m_pOwnerFrame->GetModel())
        return *m_pOwnerFrame->GetModel();
    return EmptyModel();
}

std::vector<CReportTypeData*> CRSysView::GetReportTypes() const
{
    std::vector<CReportTypeData*> types;
    for (auto const& e : GetModel().GetReportTypes())
        if (e.m_pType)
            types.push_back(e.m_pType.get());
    return types;
}

CReportTypeData* CRSysView::FindTypeByName(CStr const& sName) const
{
    for (CReportTypeData* p : GetReportTypes())
        if (p->GetName().Text() == sName.Text())
            return p;
    return nullptr;
}

void CRSysView::ResetTabs()
{
    m_pSplitter.reset();
    m_TabCtrl.ClearNotify();
    m_TabCtrl.ClearTabs();
    m_TabCtrl.InsertReportTab(CStr(ePlaceholderText), 0, 0);
    m_pSplitter = std::make_unique<CRSysSplitterWnd>();
    if (CWnd* pTab = m_TabCtrl.GetSafeWnd())
        m_pSplitter->Create(*pTab, m_TabCtrl.GetDisplayRect(), nullptr);
    m_TabCtrl.SetNotify(this);
    m_fTabsReal = false;
}

void CRSysView::AddReportTab(CReportTypeData* pType)
{
    std::vector<CReportTypeData*> const types = GetReportTypes();
    auto const it = std::find(types.begin(), types.end(), pType);
    if (it == types.end() || m_TabCtrl.FindTabByParam(reinterpret_cast<TLParam>(pType)) >= 0)
        return;
    // Its place among the tabs: the types before it in the model that have tabs.
    int iPos = 0;
    if (m_fTabsReal)
        for (auto p = types.begin(); p != it; ++p)
            if (m_TabCtrl.FindTabByParam(reinterpret_cast<TLParam>(*p)) >= 0)
                ++iPos;
    if (!m_fTabsReal)
    {
        m_TabCtrl.ClearTabs();
        m_fTabsReal = true;
    }
    m_TabCtrl.InsertReportTab(pType->GetName(), static_cast<short>(iPos),
                              reinterpret_cast<TLParam>(pType));
}

void CRSysView::SelectReportTab(CReportTypeData* pType)
{
    std::vector<CReportTypeData*> const types = GetReportTypes();
    if (std::find(types.begin(), types.end(), pType) == types.end())
        return;
    if (!m_fTabsReal)
    {
        m_TabCtrl.ClearTabs();
        m_fTabsReal = true;
    }
    if (!m_TabCtrl.SelectTabByParam(reinterpret_cast<TLParam>(pType)))
    {
        m_TabCtrl.InsertReportTab(pType->GetName(), -1, reinterpret_cast<TLParam>(pType));
        m_TabCtrl.SelectTabByParam(reinterpret_cast<TLParam>(pType));
    }
}

bool CRSysView::OnTabSelChange()
{
    auto* pType = reinterpret_cast<CReportTypeData*>(m_TabCtrl.GetSelectedParam());
    if (pType)
    {
        ShowReportType(pType);
        return true;
    }
    if (m_TabCtrl.GetItemCount() > 0 && m_fTabsReal)
    {
        CWnd* pTab = m_TabCtrl.GetSafeWnd();
        if (pTab)
            pTab->SendMessage(eTcmSetCurSel, 0);
        if (auto* pFirst = reinterpret_cast<CReportTypeData*>(m_TabCtrl.GetSelectedParam()))
            ShowReportType(pFirst);
    }
    else if (m_TabCtrl.GetItemCount() == 0)
        ResetTabs();
    return false;
}

void CRSysView::ShowReportType(CReportTypeData* pType)
{
    m_pSplitter.reset();
    m_pSplitter = std::make_unique<CRSysSplitterWnd>();
    if (CWnd* pTab = m_TabCtrl.GetSafeWnd())
        m_pSplitter->Create(*pTab, m_TabCtrl.GetDisplayRect(), pType);
    // Tab walks from the tabs through the header's and the body's item windows.
    for (CReportTypeWin* pPane : {m_pSplitter->GetTopPane(), m_pSplitter->GetBottomPane()})
        if (pPane)
            pPane->JoinFocusRing(m_TabCtrl);
}

CReportTypeData* CRSysView::GetDisplayedType() const
{
    if (!m_pSplitter)
        return nullptr;
    if (CReportTypeWin* p = m_pSplitter->GetTopPane(); p && p->GetReport())
        return p->GetReport();
    if (CReportTypeWin* p = m_pSplitter->GetBottomPane())
        return p->GetReport();
    return nullptr;
}

bool CRSysView::IsShowingType(CReportTypeData* pType) const
{
    return pType && GetDisplayedType() == pType;
}

bool CRSysView::IsTypeShown(CReportTypeData* pType) const
{
    return pType && m_pOwnerFrame && m_pOwnerFrame->IsTypeShown(pType) == 1;
}

void CRSysView::RebuildTabs(CReportTypeData* /*pRemoved*/)
{
    m_TabCtrl.ClearNotify();
    m_TabCtrl.ClearTabs();
    m_fTabsReal = false;
    m_TabCtrl.SetNotify(this);
    bool fAny = false;
    for (CReportTypeData* p : GetReportTypes())
        if (IsTypeShown(p))
        {
            AddReportTab(p);
            fAny = true;
        }
    if (!fAny)
        ResetTabs();
}

void CRSysView::Layout()
{
    CWnd* pWnd = GetSafeWnd();
    CWnd* pTab = m_TabCtrl.GetSafeWnd();
    if (!pWnd || !pTab)
        return;
    pTab->MoveWindow(pWnd->GetClientRect());
    if (m_pSplitter && m_pSplitter->GetSafeWnd())
        m_pSplitter->GetSafeWnd()->MoveWindow(m_TabCtrl.GetDisplayRect());
}

// Printing.

void CRSysView::DestroyPrintWindows()
{
    m_PrintWindows.clear();
    m_pPrintWindow = nullptr;
}

int CRSysView::PrepareOutputWindows(IDeviceContext& dc)
{
    DestroyPrintWindows();
    if (m_PrintList.empty())
    {
        int i = 0;
        for (CReportTypeData* p : GetReportTypes())
            m_PrintList.push_back({i++, p->GetName()});
    }
    SDeviceCaps const caps = dc.GetDeviceCaps();
    SRect const rcPage{0, 0, caps.m_iWidth, caps.m_iHeight};
    int iTotal = 0;
    CWnd* pWnd = GetSafeWnd();
    for (SPrintListEntry const& e : m_PrintList)
    {
        CReportTypeData* pType = FindTypeByName(e.m_sName);
        if (!pType)
            continue;
        auto pWin = std::make_unique<CReportTypeWin>(CReportTypeWin::ePrint);
        if (pWnd && pWin->Create(CStr(L"Temp Printing Report"), SRect{}, pWnd))
            pWin->GetSafeWnd()->ShowWindow(false);
        pWin->AttachReport(pType);
        pWin->SetupPrintMetrics(dc, rcPage, nullptr);
        iTotal += pWin->PreparePrint(dc);
        m_PrintWindows.push_back(std::move(pWin));
    }
    m_iWindowFirstPage = 0;
    m_pPrintWindow = m_PrintWindows.empty() ? nullptr : m_PrintWindows.front().get();
    return iTotal;
}

void CRSysView::PrintOutputPage(IDeviceContext& dc, int p)
{
    dc.SetBkMode(eBkTransparent);
    while (m_pPrintWindow && p - m_iWindowFirstPage >= m_pPrintWindow->GetPageCount())
    {
        if (!m_PrintList.empty())
            m_PrintList.pop_front();
        m_PrintWindows.pop_front();
        m_pPrintWindow = m_PrintWindows.empty() ? nullptr : m_PrintWindows.front().get();
        m_iWindowFirstPage = p;
    }
    if (!m_pPrintWindow)
        return;
    m_pPrintWindow->PrintPage(dc, p - m_iWindowFirstPage, m_iRunningPage, m_iTotalPages);
    ++m_iRunningPage;
}

void CRSysView::EndOutput()
{
    DestroyPrintWindows();
    m_PrintList.clear();
    m_fPrinting = false;
    m_fSaving = false;
}

bool CRSysView::RunPrint(std::wstring const& sPrinter)
{
    IPrinterBackend* pBackend = GetPrinterBackend();
    std::unique_ptr<IPrintJob> pJob =
        pBackend && !sPrinter.empty()
            ? pBackend->StartJob(sPrinter, GetModel().GetTitle().IsEmpty()
                                               ? CStr(eTitleText).Text()
                                               : GetModel().GetTitle().Text())
            : nullptr;
    IDeviceContext* pDC = pJob ? pJob->StartPage() : nullptr;
    if (!pDC)
    {
        EndOutput();
        return false;
    }
    m_pDirectDC = m_fDirectPrint ? pDC : nullptr;
    m_iTotalPages = 0;
    m_iTotalPages = PrepareOutputWindows(*pDC);
    for (int p = 0; p < m_iTotalPages && pDC; ++p)
    {
        if (p > 0)
            pDC = pJob->StartPage();
        if (pDC)
            PrintOutputPage(*pDC, p);
    }
    bool const fDone = pDC && pJob->EndJob();
    if (!pDC)
        pJob->Abort();
    m_pDirectDC = nullptr;
    EndOutput();
    return fDone;
}

bool CRSysView::OnFilePrint()
{
    if (m_fPrinting)
        return false;
    if (m_pOwnerFrame && m_pOwnerFrame->IsOutputRefused())
        return false;
    m_fPrinting = true;
    m_fDirectPrint = false;
    m_iRunningPage = 0;
    CRSPrintDlg dlg(*this);
    if (!dlg.Run())
    {
        m_fPrinting = false;
        return false;
    }
    m_PrintList = dlg.GetPrintList();
    return RunPrint(dlg.GetPrinter());
}

bool CRSysView::PrintDirect()
{
    if (m_fPrinting)
        return false;
    m_fPrinting = true;
    m_PrintList.clear();
    int i = 0;
    for (CReportTypeData* p : GetReportTypes())
        m_PrintList.push_back({i++, p->GetName()});
    m_fDirectPrint = true;
    m_iRunningPage = 0;
    IPrinterBackend* pBackend = GetPrinterBackend();
    bool const fDone = RunPrint(pBackend ? pBackend->DefaultPrinter() : std::wstring());
    m_fDirectPrint = false;
    return fDone;
}

CPreviewWnd* CRSysView::OnFilePrintPreview()
{
    m_pPreview.reset();
    m_previewWindows.clear();
    m_previewFirstPages.clear();
    m_iPreviewPages = 0;
    IPrinterBackend* pBackend = GetPrinterBackend();
    m_previewCaps = SDeviceCaps{100, 100, 800, 1050}; // a letter page when there is no printer
    if (pBackend)
    {
        SDeviceCaps caps;
        if (pBackend->GetPageCaps(pBackend->DefaultPrinter(), caps))
            m_previewCaps = caps;
    }
    CRecordingDC measure;
    measure.SetDeviceCaps(m_previewCaps);
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return nullptr;
    for (CReportTypeData* p : GetReportTypes())
    {
        auto pWin = std::make_unique<CReportTypeWin>(CReportTypeWin::ePrint);
        if (pWin->Create(CStr(L"Temp Printing Report"), SRect{}, pWnd))
            pWin->GetSafeWnd()->ShowWindow(false);
        pWin->AttachReport(p);
        pWin->SetupPrintMetrics(measure, {0, 0, m_previewCaps.m_iWidth, m_previewCaps.m_iHeight},
                                nullptr);
        m_previewFirstPages.push_back(m_iPreviewPages);
        m_iPreviewPages += pWin->PreparePrint(measure);
        m_previewWindows.push_back(std::move(pWin));
    }
    if (m_previewWindows.empty())
        return nullptr;
    m_pPreview = std::make_unique<CPreviewWnd>(*this);
    CWnd* pTop = pWnd->GetTopLevel();
    if (!m_pPreview->Open(pWnd->GetModel(), pTop ? pTop->GetHandle() : 0, {60, 40, 700, 760}))
    {
        m_pPreview.reset();
        return nullptr;
    }
    return m_pPreview.get();
}

void CRSysView::DrawPage(IDeviceContext& dc, int iPage)
{
    for (std::size_t i = m_previewWindows.size(); i-- > 0;)
        if (iPage >= m_previewFirstPages[i])
        {
            m_previewWindows[i]->PrintPage(dc, iPage - m_previewFirstPages[i], iPage,
                                           m_iPreviewPages);
            return;
        }
}

void CRSysView::PrintFromPreview()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->PostMessage(eWmCommand, ePrintCommand);
}

TLResult CRSysView::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSetFocus:
        // The keyboard starts at the tabs, from where Tab walks the report's items.
        if (CWnd* pTab = m_TabCtrl.GetSafeWnd(); pTab && pTab->IsWindowVisible())
        {
            wnd.GetModel().SetFocus(pTab->GetHandle());
            return 0;
        }
        break;
    case eWmSize:
    {
        TLResult const r = next(msg);
        Layout();
        return r;
    }
    case eWmEraseBkgnd:
        if (msg.m_wParam)
            reinterpret_cast<IDeviceContext*>(msg.m_wParam)
                ->FillRect(wnd.GetClientRect(), s_crButtonFace);
        return 1;
    case eWmCommand:
        switch (LowWord(static_cast<std::uintptr_t>(msg.m_wParam)))
        {
        case ePrintCommand:
        case ePrintDirectCommand:
            OnFilePrint();
            return 0;
        case ePrintPreviewCommand:
            OnFilePrintPreview();
            return 0;
        case eSaveAsCommand:
            if (m_pOwnerFrame)
                m_pOwnerFrame->SaveAs();
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
