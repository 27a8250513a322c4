#include "container.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "comboboxfield.h"
#include "coordsubset.h"
#include "dialogfont.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "framehooks.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "redrawlock.h"
#include "reportdest.h"
#include "saveasmessagebox.h"
#include "subsetfile.h"
#include "vxview.h"

#include <algorithm>
#include <unistd.h>

namespace
{
constexpr int s_iCascade = 30;
constexpr int s_iSubCascadeX = 50;
constexpr int s_iSubCascadeY = 20;
constexpr int s_iFrameBorder = 4;
constexpr int s_iCaptionHeight = 22;
constexpr int s_iCaptionReserve = 38;
constexpr int s_iComboExtra = 30;
constexpr int s_iComboMaxChars = 22;
constexpr int s_iComboDropHeight = 200;

CStr WithoutAmpersand(unsigned int uiTextId)
{
    CStr s(uiTextId);
    s.RemoveAll(CStr(L"&"));
    return s;
}

CFileManager* HubOf(CCoordSubset* pPart)
{
    CFileManager* p = pPart ? pPart->GetFileManager() : nullptr;
    return p ? p : GetDocumentFileManager();
}

int TextWidth(std::wstring const& s)
{
    CWnd* pMain = GetAppMainWnd();
    return pMain ? pMain->GetModel().MeasureText(GetDialogFont(), s) : 0;
}

bool IsServiceTestPath(CFileSpec const& path)
{
    CStr const& sName = path.GetFileName();
    auto const ends = [&](wchar_t const* psz)
    {
        std::wstring const s = sName.Text(), t = psz;
        if (s.size() < t.size())
            return false;
        return std::equal(t.rbegin(), t.rend(), s.rbegin(),
                          [](wchar_t a, wchar_t b) { return towupper(a) == towupper(b); });
    };
    return ends(L".ZEZ") || ends(L".ZEZ-067");
}
} // namespace

// ---------------------------------------------------------------------------------------

CContainer::CContainer(CContainer* pParentFrame) : m_Link(this, nullptr)
{
    Init(nullptr, pParentFrame, false, eViewSubFrame, ePlainChildFrame);
}

CContainer::CContainer(CCoordSubset* pPart, CContainer* pParentFrame, bool fOwns)
    : m_Link(this, nullptr)
{
    Init(pPart, pParentFrame, fOwns, eViewSubFrame, eChildPartFrame);
}

CContainer::CContainer(CCoordSubset* pPart, bool fOwns) : m_Link(this, nullptr)
{
    int const eView =
        g_pFileSubsystem && g_pFileSubsystem->m_fRestricted ? eViewRestricted : eViewFull;
    Init(pPart, nullptr, fOwns, eView, eDocumentFrame);
}

void CContainer::Init(CCoordSubset* pPart, CContainer* pParent, bool fOwns, int eViewKind,
                      int eFrameKind)
{
    m_pSubset = pPart;
    m_pParentFrame = pParent;
    m_fOwnsSubset = fOwns;
    m_eViewKind = eViewKind;
    m_eFrameKind = eFrameKind;
    CCoordSubset* pHubPart = pPart ? pPart : (pParent ? pParent->m_pSubset : nullptr);
    m_Link.SetHub(HubOf(pHubPart));
}

CContainer::~CContainer()
{
    if (m_pfGone)
        *m_pfGone = true;
    LeaveLists();
    // The editors and sub-frames go while this part of the frame still answers them.
    DestroyPageContent();
    DestroyOwnWindow();
    if (Hub* pHub = m_Link.GetHub())
        pHub->DisconnectAll(&m_Link);
    if (m_pSubset)
        m_pSubset->SetInEditor(false);
    std::vector<CListener*> const listeners = m_vecListeners;
    for (CListener* p : listeners)
        p->OnFrameGoing(this);
    m_pTabs.reset();
    if (m_fOwnsSubset)
        delete std::exchange(m_pSubset, nullptr);
}

bool CContainer::Create(SRect const& rect, bool* pfGone)
{
    bool fGone = false;
    m_pfGone = &fGone;
    bool const fMade = CreateFrame(rect);
    if (pfGone)
        *pfGone = fGone;
    if (!fGone)
        m_pfGone = nullptr;
    return fMade;
}

// ---------------------------------------------------------------------------------------
// Set-up and pages.

bool CContainer::SetupFrame()
{
    CCoordSubset* pFilePart = m_pSubset;
    if (m_eFrameKind == ePlainChildFrame && m_pParentFrame)
        pFilePart = m_pParentFrame->m_pSubset;
    if (Hub* pHub = m_Link.GetHub(); pHub && pFilePart && !pFilePart->GetFileSpec().IsEmpty())
        m_LinkKey = pHub->Connect(&m_Link, 0, pFilePart->GetFileSpec().GetPath(), 1);
    if (m_eFrameKind == eDocumentFrame && m_eViewKind == eViewFull && !IsSample())
        m_eViewKind = eViewRestricted;
    if (!Build())
        return false;
    if (m_pSubset && m_pSubset->GetRootFile() && !m_pSubset->GetFileSpec().IsComplete())
    {
        if (m_eFrameKind == eDocumentFrame)
            SetModified(true);
        else if (m_eFrameKind == eChildPartFrame && m_pParentFrame)
            m_pParentFrame->SetModified(true);
    }
    return true;
}

bool CContainer::Build()
{
    if (CWnd* pWnd = GetWnd())
        pWnd->ShowWindow(false);
    UpdateTitle();
    if (m_pSubset)
        m_pSubset->SetInEditor(true);
    if (m_eViewKind == eViewSubFrame)
    {
        CreateStrip();
        m_nPage = 0;
        return BuildPage(true);
    }
    bool const fSignInAnalyst =
        IsSignInMode() && GetFrameSignIn() && GetFrameSignIn()->IsAnalystUser();
    bool const fEditView = g_pFileSubsystem && g_pFileSubsystem->IsAlwaysOpenEditView();
    if (IsReportCapable() && m_pSubset && m_pSubset->GetReportCount() > 0 && !fEditView)
        m_nPage = m_eViewKind == eViewRestricted ? 1 : 2;
    else if (m_eViewKind == eViewRestricted)
        m_nPage = 0;
    if (fSignInAnalyst || m_nPage < 0)
        m_nPage = g_pFileSubsystem && g_pFileSubsystem->m_fUserType1 == 1 ? 1 : 0;
    bool fBuilt = false;
    {
        CRedrawLock hold(GetWnd(), true);
        fBuilt = BuildPage(false);
    }
    if (!fBuilt)
        return false;
    CreateStrip();
    if (IsSignInMode() && IsReportCapable() && m_pSubset)
        m_pBaseline = std::make_unique<NMeta::STypeValue>(NMeta::Describe(*m_pSubset));
    LayOut(true);
    return true;
}

bool CContainer::IsReportPage(int iPage) const
{
    return m_eViewKind == eViewFull ? iPage >= 2 : m_eViewKind == eViewRestricted && iPage >= 1;
}

bool CContainer::BuildPage(bool fResize)
{
    if (m_pPageCombo && m_pPageCombo->GetSafeWnd())
        m_pPageCombo->Commit();
    if (m_eViewKind == eViewSubFrame)
    {
        // A sub-frame's editors are those its opener attaches.
        LayOut(fResize);
        m_nShownPage = 0;
        return true;
    }
    bool const fWasModified = IsModified();
    DestroyPageContent();
    if (!IsReportPage(m_nPage))
        m_nMaxWidth = m_nMaxHeight = 0;
    int iResult = 1;
    if (m_pSubset)
    {
        if (m_nPage == 0)
            iResult = m_pSubset->CreateBasicEditor(this);
        else if (m_nPage == 1 && m_eViewKind == eViewFull)
            iResult = m_pSubset->CreateEditors(this);
        else if (IsReportPage(m_nPage))
            iResult = m_pSubset->ShowReport(this, m_nPage - (m_eViewKind == eViewFull ? 2 : 1));
    }
    if (iResult == 0)
        return false;
    // The editor shown first had no fields yet when it was shown.
    if (Editor* p = GetCurrentEditor())
        SetActiveView(p);
    FillPageCombo();
    // Another editor page has editors of its own size (and the full page its tabs); report
    // pages share one size.
    bool const fKindChanged = m_nShownPage < 0 ||
                              IsReportPage(m_nShownPage) != IsReportPage(m_nPage) ||
                              (!IsReportPage(m_nPage) && m_nShownPage != m_nPage);
    bool fHintDiffers = false;
    if (m_fnSizeHint && GetWnd())
        fHintDiffers = m_fnSizeHint().Width() != GetWnd()->GetClientRect().Width() ||
                       m_fnSizeHint().Height() != GetWnd()->GetClientRect().Height();
    if (fResize && (fKindChanged || fHintDiffers))
        LayOut(true);
    else
        LayOut(false);
    SetModified(fWasModified);
    m_nShownPage = m_nPage;
    UpdateTitle();
    return true;
}

void CContainer::SetPage(int iPage)
{
    m_nPage = iPage;
    FillPageCombo();
    BuildPage(true);
}

void CContainer::DestroyPageContent()
{
    std::vector<SSubFrame> const subFrames = m_vecSubFrames;
    for (SSubFrame const& s : subFrames)
        if (CWnd* pWnd = s.m_pFrame->GetWnd())
            pWnd->GetModel().DestroyWindow(pWnd->GetHandle());
    m_vecSubFrames.clear();
    std::vector<Editor*> const editors = m_vecEditors;
    m_vecEditors.clear();
    m_vecEditorRects.clear();
    m_nCurrent = -1;
    for (Editor* p : editors)
    {
        p->RemoveOwnerHandlers(this, eEventFrameClose);
        if (CWnd* pWnd = p->GetWnd())
            pWnd->GetModel().DestroyWindow(pWnd->GetHandle());
    }
    m_pTabs.reset();
    m_nTabHeight = 0;
}

// ---------------------------------------------------------------------------------------
// The strip.

CVXButtonField* CContainer::AddStripButton(int iId, unsigned int uiTextId, bool fEnabled, int iKind)
{
    CWnd* pBar = m_pStrip->GetWnd();
    int const iWidth = TextWidth(L"HHHHHHHH") + 8;
    int const iHeight = std::max(GetDialogTextMetrics().m_iHeight + 10, m_nStripHeight - 6);
    SCreateParams button;
    button.m_eKind = EWndKind::eButton;
    button.m_iId = iId;
    button.m_uStyle = 0x50010000u | (fEnabled ? 0u : static_cast<std::uint32_t>(eWsDisabled));
    button.m_sText = CStr(uiTextId).Text();
    button.m_rect = SRect{0, 0, iWidth, iHeight};
    button.m_hParent = pBar->GetHandle();
    CWnd* pWnd = pBar->GetModel().CreateWindow(button);
    if (!pWnd)
        return nullptr;
    pWnd->SendMessage(eWmSetFont, GetDialogFont(), 1);
    auto* pField = new CVXButtonField(iId);
    m_pStrip->AddLayoutField(pField, iKind);
    pField->AddHandler(this, &CContainer::OnStripEvent, eEventClick,
                       static_cast<std::uint32_t>(iId));
    return pField;
}

void CContainer::CreateStrip()
{
    CWnd* pWnd = GetWnd();
    if (!pWnd || m_pStrip)
        return;
    STextMetrics const& tm = GetDialogTextMetrics();
    m_nStripHeight = 2 * (tm.m_iHeight + tm.m_iExternalLeading);
    SRect const client = pWnd->GetClientRect();
    m_pStrip = new CVXView(
        this, SRect{0, client.m_bottom - m_nStripHeight, client.m_right, client.m_bottom});
    AddView(m_pStrip);
    if (!GetStatusBar())
    {
        SCreateParams bar;
        bar.m_eKind = EWndKind::eStatusBar;
        bar.m_uStyle = 0x54000007u;
        bar.m_rect = SRect{0, client.m_bottom - m_nStripHeight - eStatusHeight, client.m_right,
                           client.m_bottom - m_nStripHeight};
        bar.m_hParent = pWnd->GetHandle();
        if (CWnd* pBar = pWnd->GetModel().CreateWindow(bar))
        {
            m_hStatusBar = pBar->GetHandle();
            pBar->SendMessage(eSbSimple, 1);
        }
    }
    if (m_eFrameKind == eDocumentFrame)
        if (CFrameMainWindow* pMain = GetFrameMainWindow())
            pMain->AddDocumentFrame(this);
    ChooseIcon();
    if (m_eViewKind == eViewSubFrame)
    {
        m_pSaveButton = AddStripButton(eSaveButtonId, eSubFrameSaveText, true, 2);
        m_pCloseButton = AddStripButton(eCloseButtonId, eSubFrameCloseText, true, 1);
    }
    else
    {
        m_pSaveButton =
            AddStripButton(eSaveButtonId, m_fNewDocument ? eSaveNewText : eSaveText, false, 2);
        m_pCloseButton = AddStripButton(eCloseButtonId, eCloseText, true, 1);
        bool const fSample = IsSample();
        bool const fAnalyst =
            IsSignInMode() && GetFrameSignIn() && GetFrameSignIn()->IsAnalystUser();
        if (fSample && !fAnalyst)
        {
            CWnd* pBar = m_pStrip->GetWnd();
            SCreateParams combo;
            combo.m_eKind = EWndKind::eComboBox;
            combo.m_iId = ePageComboId;
            combo.m_uStyle = 0x50210003u;
            combo.m_rect = SRect{0, 0, 100, s_iComboDropHeight};
            combo.m_hParent = pBar->GetHandle();
            if (CWnd* pCombo = pBar->GetModel().CreateWindow(combo))
            {
                pCombo->SendMessage(eWmSetFont, GetDialogFont(), 1);
                m_pPageCombo = new CVXComboBoxTypedField<int>(ePageComboId, &m_nPage);
                m_pStrip->AddLayoutField(m_pPageCombo, 2);
                m_pPageCombo->AddHandler(this, &CContainer::OnPageChosen, eEventSelChange,
                                         ePageComboId);
            }
        }
        bool const fUserReport =
            m_pSubset && GetFrameUserReports() && GetFrameUserReports()->IsUserReport(*m_pSubset);
        if ((fSample && m_pSubset && !m_pSubset->IsDefaultDocument()) || fUserReport)
            m_pReportButton = AddStripButton(eReportButtonId, eReportText, true, 2);
    }
    m_pStrip->BindFields();
    FillPageCombo();
    m_pStrip->LayoutFields();
    std::vector<CListener*> const listeners = m_vecListeners;
    for (CListener* p : listeners)
        p->OnFrameSetUp(this);
}

void CContainer::FillPageCombo(bool fOnlyChanged)
{
    if (!m_pPageCombo || !m_pPageCombo->GetSafeWnd())
        return;
    std::vector<std::pair<CStr, int>> entries;
    entries.emplace_back(WithoutAmpersand(eBasicEditorText), 0);
    if (m_eViewKind == eViewFull)
        entries.emplace_back(WithoutAmpersand(eFullEditorText), 1);
    int const iFirstReport = m_eViewKind == eViewFull ? 2 : 1;
    int const iReports = m_pSubset ? m_pSubset->GetReportCount() : 0;
    for (int i = 0; i < iReports; ++i)
        entries.emplace_back(m_pSubset->GetReportName(i), iFirstReport + i);
    bool fSame = fOnlyChanged && static_cast<int>(entries.size()) == m_pPageCombo->GetCount();
    for (int i = 0; fSame && i < m_pPageCombo->GetCount(); ++i)
        fSame = m_pPageCombo->GetItemText(i) == entries[static_cast<std::size_t>(i)].first;
    if (fSame)
        return;
    m_pPageCombo->ResetContent();
    int iWidest = 0;
    for (auto const& [sText, iPage] : entries)
    {
        m_pPageCombo->AddItemData(sText, static_cast<std::uint32_t>(iPage), iPage == m_nPage);
        iWidest = std::max(iWidest, TextWidth(sText.Text()));
    }
    iWidest = std::min(iWidest, TextWidth(std::wstring(s_iComboMaxChars, L'W')));
    CWnd* pCombo = m_pPageCombo->GetSafeWnd();
    SRect rc = pCombo->GetRect();
    rc.m_right = rc.m_left + iWidest + s_iComboExtra;
    pCombo->MoveWindow(rc);
}

int CContainer::OnPageChosen(zEvent*)
{
    BuildPage(true);
    return 1;
}

int CContainer::OnStripEvent(zEvent* pEvent)
{
    switch (pEvent->m_nId)
    {
    case eSaveButtonId:
        SaveButtonPressed();
        return 1;
    case eCloseButtonId:
        PostClose();
        return 1;
    case eReportButtonId:
        ReportButtonPressed();
        return 1;
    default:
        return 0;
    }
}

void CContainer::SaveButtonPressed()
{
    SaveDocument(1);
}

void CContainer::ReportButtonPressed()
{
    if (!m_pSubset)
        return;
    CReportDest destination(CReportDest::eDestScreen, m_pSubset->GetFileSpec(), 1, 1,
                            CReportDest::eFileRep, 0);
    if (CFrameUserReports* p = GetFrameUserReports(); p && p->IsUserReport(*m_pSubset))
        p->RunScriptReport(*m_pSubset, destination);
    else if (CFrameSamples* pSamples = GetFrameSamples())
        pSamples->ReportSampleFile(m_pSubset->GetFileSpec(), destination, true);
}

// ---------------------------------------------------------------------------------------
// Layout.

void CContainer::PlaceChildren(int iWidth, int iHeight)
{
    if (m_pTabs)
    {
        m_nTabHeight = m_pTabs->GetTabHeight() + 4;
        if (CWnd* p = m_pTabs->GetWnd())
        {
            p->MoveWindow(SRect{0, 0, iWidth, m_nTabHeight});
            // Made under a frame already shown, the control would stay hidden.
            p->ShowWindow(true);
        }
    }
    int const iStripTop = iHeight - m_nStripHeight;
    if (m_pStrip && m_pStrip->GetWnd())
    {
        m_pStrip->GetWnd()->MoveWindow(SRect{0, iStripTop, iWidth, iHeight});
        m_pStrip->LayoutFields();
    }
    int iEditorBottom = iStripTop;
    if (CWnd* pBar = GetStatusBar())
    {
        pBar->MoveWindow(SRect{0, iStripTop - eStatusHeight, iWidth, iStripTop});
        iEditorBottom -= eStatusHeight;
    }
    if (Editor* p = GetCurrentEditor(); p && p->GetWnd())
    {
        CWnd* pFrame = GetWnd();
        bool const fMinimised = pFrame && pFrame->IsIconic();
        p->GetWnd()->MoveWindow(
            SRect{0, m_nTabHeight, iWidth, std::max(m_nTabHeight, iEditorBottom)});
        p->GetWnd()->ShowWindow(!fMinimised);
    }
    if (m_fnLayoutHint)
        m_fnLayoutHint(SRect{0, 0, iWidth, iHeight});
}

void CContainer::LayOut(bool fResize)
{
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return;
    if (fResize)
    {
        int iWidth = m_nMaxWidth;
        int iHeight = m_nMaxHeight;
        if ((iWidth == 0 || iHeight == 0) && m_nCurrent >= 0)
        {
            // The basic page keeps no largest size: its one editor gives it.
            SRect const& rc = m_vecEditorRects[static_cast<std::size_t>(m_nCurrent)];
            iWidth = std::max(iWidth, rc.Width());
            iHeight = std::max(iHeight, rc.Height());
        }
        if (m_pTabs)
            m_nTabHeight = m_pTabs->GetTabHeight() + 4;
        iHeight += m_nTabHeight + m_nStripHeight + (GetStatusBar() ? int(eStatusHeight) : 0);
        if (IsReportPage(m_nPage))
        {
            CWnd* pClient =
                GetAppMainWnd()
                    ? GetAppMainWnd()->GetModel().GetMdiClient(GetAppMainWnd()->GetHandle())
                    : nullptr;
            SRect const rcClient = pClient ? pClient->GetClientRect() : SRect{0, 0, 800, 600};
            iWidth = rcClient.Width() * 8 / 10;
            iHeight = rcClient.Height() * 8 / 10;
            if (m_fnSizeHint)
            {
                SRect const hint = m_fnSizeHint();
                if (hint.Width() > 0 && hint.Width() < iWidth)
                    iWidth = hint.Width();
                if (hint.Height() > 0 && hint.Height() < iHeight)
                    iHeight = hint.Height();
            }
        }
        if (iWidth > 0 && iHeight > 0)
        {
            SRect rc = pWnd->GetRect();
            rc.m_right = rc.m_left + iWidth;
            rc.m_bottom = rc.m_top + iHeight;
            pWnd->MoveWindow(rc);
        }
    }
    SRect const client = pWnd->GetClientRect();
    PlaceChildren(client.Width(), client.Height());
}

TLResult CContainer::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    TLResult const r = CVXViewFrame::WindowProc(wnd, msg, next);
    if (msg.m_uMsg == eWmShowWindow)
        OnShow(msg.m_wParam != 0);
    return r;
}

void CContainer::OnSizeHook(unsigned int, int iWidth, int iHeight)
{
    PlaceChildren(iWidth, iHeight);
}

void CContainer::OnMoveHook(int, int)
{
    CWnd* pWnd = GetWnd();
    CWnd* pParent = m_pParentFrame ? m_pParentFrame->GetWnd() : nullptr;
    if (m_fArranging || !pWnd || !pParent || (m_pParentFrame && m_pParentFrame->m_fArranging))
        return;
    m_nCascadeX = pWnd->GetRect().m_left - pParent->GetRect().m_left;
    m_nCascadeY = pWnd->GetRect().m_top - pParent->GetRect().m_top;
}

void CContainer::ArrangeSubFrames()
{
    CWnd* pWnd = GetWnd();
    if (!pWnd || !pWnd->IsWindowVisible())
        return;
    if (pWnd->IsIconic())
        pWnd->SendMessage(eWmSysCommand, eScRestore);
    m_fArranging = true;
    SRect const rcOwn = pWnd->GetRect();
    for (SSubFrame const& s : m_vecSubFrames)
        if (CWnd* pSub = s.m_pFrame->GetWnd())
        {
            SRect rc = pSub->GetRect();
            int const w = rc.Width(), h = rc.Height();
            rc.m_left = rcOwn.m_left + s.m_pFrame->m_nCascadeX;
            rc.m_top = rcOwn.m_top + s.m_pFrame->m_nCascadeY;
            rc.m_right = rc.m_left + w;
            rc.m_bottom = rc.m_top + h;
            pSub->MoveWindow(rc);
        }
    m_fArranging = false;
    if (!m_vecSubFrames.empty())
        if (CWnd* pFirst = m_vecSubFrames.front().m_pFrame->GetWnd())
            pFirst->GetModel().PlaceInZOrder(pFirst->GetHandle(), true);
}

void CContainer::OnShow(bool fShow)
{
    if (!fShow)
        return;
    if (Editor* p = GetCurrentEditor())
        p->SetInitialFocus();
    else if (m_pStrip && m_pStrip->GetWnd())
        m_pStrip->SetInitialFocus();
    else if (m_pTabs)
        m_pTabs->Activate();
}

// ---------------------------------------------------------------------------------------
// Editors and sub-frames.

void CContainer::AddEditor(Editor* pEditor)
{
    CWnd* pWnd = pEditor ? pEditor->GetWnd() : nullptr;
    if (!pWnd)
        return;
    pWnd->ShowWindow(false);
    if (m_eFrameKind == eDocumentFrame && m_eViewKind == eViewFull && m_nPage == 1 && !m_pTabs)
    {
        SRect const client = GetWnd() ? GetWnd()->GetClientRect() : SRect{};
        m_pTabs = std::make_unique<CTabPanel>(this, SRect{0, 0, client.Width(), 40});
        // The tabs come first in the focus order.
        std::vector<CVXFrameInterface*> const views = m_views;
        m_views.clear();
        AddView(m_pTabs.get());
        for (CVXFrameInterface* p : views)
            if (p)
                AddView(p);
    }
    if (m_pTabs)
        m_pTabs->AddTab(pEditor);
    SRect const rc = pWnd->GetRect();
    if (m_nPage != 0)
    {
        m_nMaxWidth = std::max(m_nMaxWidth, rc.Width());
        m_nMaxHeight = std::max(m_nMaxHeight, rc.Height());
    }
    m_vecEditors.push_back(pEditor);
    m_vecEditorRects.push_back(rc);
    AddView(pEditor);
    if (m_pStrip)
    {
        // The strip stays last in the focus order.
        RemoveView(m_pStrip);
        AddView(m_pStrip);
    }
    pEditor->AddHandler(this, &CContainer::OnEditorGoing, eEventFrameClose, Editor::eGoingEvent);
    pEditor->CheckControlSizes();
    if (m_nCurrent < 0)
        ShowEditor(0, false);
}

int CContainer::OnEditorGoing(zEvent* pEvent)
{
    for (std::size_t i = 0; i < m_vecEditors.size(); ++i)
        if (static_cast<void*>(m_vecEditors[i]) == pEvent->m_pSender)
        {
            CloseSubFramesOf(static_cast<int>(i));
            m_vecEditors.erase(m_vecEditors.begin() + static_cast<std::ptrdiff_t>(i));
            m_vecEditorRects.erase(m_vecEditorRects.begin() + static_cast<std::ptrdiff_t>(i));
            if (m_nCurrent == static_cast<int>(i))
                m_nCurrent = -1;
            else if (m_nCurrent > static_cast<int>(i))
                --m_nCurrent;
            break;
        }
    return 0;
}

void CContainer::ShowEditor(int iIndex, bool fFocus)
{
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_vecEditors.size())
        return;
    if (Editor* pOld = GetCurrentEditor(); pOld && pOld->GetWnd() && iIndex != m_nCurrent)
        pOld->GetWnd()->ShowWindow(false);
    m_nCurrent = iIndex;
    Editor* pNew = m_vecEditors[static_cast<std::size_t>(iIndex)];
    CWnd* pWnd = pNew->GetWnd();
    if (!pWnd)
        return;
    if (CWnd* pFrame = GetWnd())
    {
        SRect const client = pFrame->GetClientRect();
        PlaceChildren(client.Width(), client.Height());
    }
    pWnd->ShowWindow(true);
    SetActiveView(pNew);
    if (m_eViewKind == eViewSubFrame)
    {
        if (CWnd* pFrame = GetWnd())
            pFrame->SetWindowText(pWnd->GetText());
        if (m_pCloseButton && m_pCloseButton->GetSafeWnd())
            m_pCloseButton->GetSafeWnd()->EnableWindow(pNew->IsEnabled());
    }
    if (fFocus)
        pNew->SetInitialFocus();
}

Editor* CContainer::GetCurrentEditor() const
{
    if (m_nCurrent < 0 || static_cast<std::size_t>(m_nCurrent) >= m_vecEditors.size())
        return nullptr;
    return m_vecEditors[static_cast<std::size_t>(m_nCurrent)];
}

int CContainer::GetEditorKey(Editor const* pEditor) const
{
    auto const it = std::find(m_vecEditors.begin(), m_vecEditors.end(), pEditor);
    return it == m_vecEditors.end() ? -1 : static_cast<int>(it - m_vecEditors.begin());
}

int CContainer::AddSubFrame(int iKey, CCoordSubset* pPart)
{
    auto* pFrame = pPart ? new CContainer(pPart, this, false) : new CContainer(this);
    pFrame->m_fTitleFromPart = false;
    CWnd* pOwn = GetWnd();
    if (pOwn)
    {
        int const dx = m_eViewKind == eViewSubFrame ? s_iSubCascadeX : s_iCascade;
        int const dy = m_eViewKind == eViewSubFrame ? s_iSubCascadeY : s_iCascade;
        SRect const rc = pOwn->GetRect();
        pFrame->m_nCascadeX = rc.m_left - dx >= 0 ? -dx : rc.Width() + dx; // right of it
        pFrame->m_nCascadeY = dy;
    }
    bool fGone = false;
    pFrame->m_fArranging = true; // the default place is no offset of the user's
    bool const fMade = pFrame->Create(SRect{}, &fGone);
    if (!fMade)
    {
        if (!fGone)
            delete pFrame;
        return -1;
    }
    pFrame->m_fArranging = false;
    m_vecSubFrames.push_back({pFrame, iKey});
    if (CWnd* pSub = pFrame->GetWnd(); pSub && pOwn)
    {
        m_fArranging = true;
        SRect rc = pSub->GetRect();
        int const w = rc.Width(), h = rc.Height();
        rc.m_left = pOwn->GetRect().m_left + pFrame->m_nCascadeX;
        rc.m_top = pOwn->GetRect().m_top + pFrame->m_nCascadeY;
        rc.m_right = rc.m_left + w;
        rc.m_bottom = rc.m_top + h;
        pSub->MoveWindow(rc);
        m_fArranging = false;
    }
    return static_cast<int>(m_vecSubFrames.size()) - 1;
}

CContainer* CContainer::GetSubFrame(int iIndex) const
{
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_vecSubFrames.size())
        return nullptr;
    return m_vecSubFrames[static_cast<std::size_t>(iIndex)].m_pFrame;
}

int CContainer::FindSubFrame(int iId) const
{
    for (std::size_t i = 0; i < m_vecSubFrames.size(); ++i)
        for (Editor* p : m_vecSubFrames[i].m_pFrame->m_vecEditors)
            if (p->GetWnd() && p->GetWnd()->GetDlgCtrlId() == iId)
                return static_cast<int>(i);
    return -1;
}

void CContainer::ShowSubFrame(int iIndex, int iShow)
{
    CContainer* pSub = GetSubFrame(iIndex);
    CWnd* pWnd = pSub ? pSub->GetWnd() : nullptr;
    if (!pWnd)
        return;
    CWinModel& model = pWnd->GetModel();
    if (pWnd->IsIconic())
        pWnd->SendMessage(eWmSysCommand,
                          GetWnd() && GetWnd()->IsZoomed() ? eScMaximize : eScRestore);
    bool const fShow = iShow != 0;
    pWnd->ShowWindow(fShow);
    model.PlaceInZOrder(pWnd->GetHandle(), true);
    ArrangeSubFrames();
    if (Editor* p = pSub->GetCurrentEditor(); p && p->GetWnd())
        p->GetWnd()->ShowWindow(fShow);
}

void CContainer::ActivateSubFrame(int iIndex)
{
    if (CContainer* pSub = GetSubFrame(iIndex))
    {
        pSub->LayOut(true);
        ShowSubFrame(iIndex, 1);
    }
}

void CContainer::CloseSubFramesOf(int iKey)
{
    std::vector<SSubFrame> const subFrames = m_vecSubFrames;
    for (SSubFrame const& s : subFrames)
        if (s.m_iKey == iKey)
            if (CWnd* pWnd = s.m_pFrame->GetWnd())
                pWnd->GetModel().DestroyWindow(pWnd->GetHandle());
}

void CContainer::CloseSubFramesOf(Editor* pEditor)
{
    int const iKey = GetEditorKey(pEditor);
    if (iKey >= 0)
        CloseSubFramesOf(iKey);
}

void CContainer::SubFrameGone(CContainer* pFrame)
{
    m_vecSubFrames.erase(std::remove_if(m_vecSubFrames.begin(), m_vecSubFrames.end(),
                                        [&](SSubFrame const& s) { return s.m_pFrame == pFrame; }),
                         m_vecSubFrames.end());
}

CContainer* CContainer::FindFrameOf(TWndHandle hWnd) const
{
    if (hWnd == 0)
        return nullptr;
    if (CWnd* pWnd = GetWnd(); pWnd && pWnd->GetHandle() == hWnd)
        return const_cast<CContainer*>(this);
    for (SSubFrame const& s : m_vecSubFrames)
        if (CContainer* p = s.m_pFrame->FindFrameOf(hWnd))
            return p;
    return nullptr;
}

CContainer* CContainer::GetDocumentFrame()
{
    CContainer* p = this;
    while (p->m_pParentFrame)
        p = p->m_pParentFrame;
    return p;
}

// ---------------------------------------------------------------------------------------
// States.

void CContainer::SetModified(bool fModified)
{
    m_fModified = fModified;
    std::vector<Editor*> const editors = m_vecEditors;
    for (Editor* p : editors)
        p->SetModified(fModified);
    for (SSubFrame const& s : m_vecSubFrames)
        s.m_pFrame->SetModified(fModified);
    UpdateButtons(nullptr);
}

bool CContainer::IsModified()
{
    if (m_fModified)
        return true;
    for (Editor* p : m_vecEditors)
        if (p->IsModified())
            return true;
    return std::any_of(m_vecSubFrames.begin(), m_vecSubFrames.end(),
                       [](SSubFrame const& s) { return s.m_pFrame->IsModified(); });
}

bool CContainer::HasErrors()
{
    for (Editor* p : m_vecEditors)
        if (p->HasFieldErrors())
            return true;
    return std::any_of(m_vecSubFrames.begin(), m_vecSubFrames.end(),
                       [](SSubFrame const& s) { return s.m_pFrame->HasErrors(); });
}

void CContainer::UpdateButtons(CVXBaseView* pView)
{
    for (CContainer* p = this; p; p = p->m_pParentFrame)
    {
        bool const fErrors = p->HasErrors();
        // An edit may add, drop or rename a report page (a script report's slots).
        p->FillPageCombo(true);
        if (p->m_pPageCombo && p->m_pPageCombo->GetSafeWnd())
            p->m_pPageCombo->GetSafeWnd()->EnableWindow(!fErrors);
        if (p->m_pSaveButton && p->m_pSaveButton->GetSafeWnd())
            p->m_pSaveButton->GetSafeWnd()->EnableWindow(
                !fErrors && (p->IsModified() || p->m_pParentFrame != nullptr));
    }
    if (!pView || !m_pTabs)
        return;
    for (std::size_t i = 0; i < m_vecEditors.size(); ++i)
        if (static_cast<CVXBaseView*>(m_vecEditors[i]) == pView)
            m_pTabs->SetTabHighlight(static_cast<int>(i), pView->HasFieldErrors());
}

void CContainer::DisableButtons(CVXBaseView* pView)
{
    for (CContainer* p = this; p; p = p->m_pParentFrame)
    {
        if (p->m_pPageCombo && p->m_pPageCombo->GetSafeWnd())
            p->m_pPageCombo->GetSafeWnd()->EnableWindow(false);
        if (p->m_pSaveButton && p->m_pSaveButton->GetSafeWnd())
            p->m_pSaveButton->GetSafeWnd()->EnableWindow(false);
    }
    if (!pView || !m_pTabs)
        return;
    for (std::size_t i = 0; i < m_vecEditors.size(); ++i)
        if (static_cast<CVXBaseView*>(m_vecEditors[i]) == pView)
            m_pTabs->SetTabHighlight(static_cast<int>(i), true);
}

void CContainer::SetStatusText(CStr const& sText)
{
    CVXViewFrame::SetStatusText(sText);
}

void CContainer::RefreshAll()
{
    UpdateTitle();
    for (Editor* p : m_vecEditors)
        p->RefreshFields();
    for (SSubFrame const& s : m_vecSubFrames)
        s.m_pFrame->RefreshAll();
}

void CContainer::RefreshFrame()
{
    // Showing the values again is no edit, though fields commit on the way (a list choosing
    // its item again): a saved document must not come out of it modified.
    bool const fWasModified = IsModified();
    RefreshAll();
    if (!fWasModified)
        ClearModified();
}

void CContainer::AddListener(CListener* pListener)
{
    if (pListener &&
        std::find(m_vecListeners.begin(), m_vecListeners.end(), pListener) == m_vecListeners.end())
        m_vecListeners.push_back(pListener);
}

void CContainer::RemoveListener(CListener* pListener)
{
    m_vecListeners.erase(std::remove(m_vecListeners.begin(), m_vecListeners.end(), pListener),
                         m_vecListeners.end());
}

void CContainer::FireListenerEvent(int iEvent)
{
    std::vector<CListener*> const listeners = m_vecListeners;
    for (CListener* p : listeners)
        p->OnFrameEvent(this, iEvent);
}

// ---------------------------------------------------------------------------------------
// Title and icon.

void CContainer::UpdateTitle(CStr const& sText)
{
    if (sText.IsEmpty() && !(m_fTitleFromPart && !m_fNewDocument))
        return;
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return;
    if (!sText.IsEmpty())
    {
        pWnd->SetWindowText(sText.Text());
        return;
    }
    if (!m_pSubset)
        return;
    CFileSpec const& path = m_pSubset->GetFileSpec();
    std::wstring sTitle = path.GetPath().Text();
    sTitle += L" ";
    CFileManager* pManager = m_pSubset->GetFileManager();
    if (m_eFrameKind == eDocumentFrame && pManager &&
        pManager->IsPlatformApplication(m_pSubset->GetSubsetId()))
        if (CSubsetFile* pRoot = m_pSubset->GetRootFile())
        {
            CStr sApp = pRoot->GetAttribute(8);
            if (sApp.IsEmpty())
                sApp = pRoot->GetAttribute(0);
            sTitle += CStr(eCreatedByText).Text() + L" " + sApp.Text();
        }
    int const iHalfCaption = (s_iCaptionHeight / 2) & ~1;
    int const iRoom =
        pWnd->GetRect().Width() - 2 * (s_iFrameBorder + iHalfCaption) - s_iCaptionReserve;
    if (TextWidth(sTitle) > iRoom)
    {
        int const iLength = static_cast<int>(path.GetPath().GetLength());
        std::wstring const sName = path.GetFileName().Text();
        sTitle = path.GetPath().Text();
        for (int n = iLength - 1; n > 0 && TextWidth(sTitle) > iRoom; --n)
        {
            sTitle = path.GetCompactText(n).Text();
            if (static_cast<int>(sTitle.size()) <= static_cast<int>(sName.size()) + 6)
            {
                sTitle = sName;
                break;
            }
        }
    }
    pWnd->SetWindowText(sTitle);
}

void CContainer::SetNewDocument(bool fNew)
{
    m_fNewDocument = fNew;
    if (fNew)
    {
        int iCount = 1;
        if (g_pFileSubsystem)
            iCount = ++g_pFileSubsystem->m_nNewDocuments;
        UpdateTitle(CStr(FormatFromStringId(eNewDocumentText) % iCount));
    }
    if (m_pSaveButton && m_pSaveButton->GetSafeWnd() && m_eViewKind != eViewSubFrame)
        m_pSaveButton->GetSafeWnd()->SetWindowText(CStr(fNew ? eSaveNewText : eSaveText).Text());
}

void CContainer::ChooseIcon()
{
    static unsigned int const s_auiIcons[] = {202, 201, 200, 210, 219, 220, 222};
    m_uiIconId = 200;
    if (!m_pSubset || m_pSubset->IsType(1050) || m_pSubset->IsType(1620))
        return;
    CSubsetFile* pRoot = m_pSubset->GetRootFile();
    CFileManager* pManager = m_pSubset->GetFileManager();
    if (!pRoot || !pManager)
        return;
    CStr sApp = pRoot->GetAttribute(0);
    if (sApp.IsEmpty())
        sApp = pRoot->GetAttribute(8);
    for (int iKind = 1; iKind <= 7; ++iKind)
        if (pManager->HasApplicationName(static_cast<std::int16_t>(iKind), sApp))
        {
            m_uiIconId = s_auiIcons[iKind - 1];
            return;
        }
}

// ---------------------------------------------------------------------------------------
// Queries about the part.

bool CContainer::IsSample()
{
    return m_pSubset && GetFrameSamples() && GetFrameSamples()->IsSample(*m_pSubset);
}

bool CContainer::IsSignInMode() const
{
    return IsOptionKey(eOptionSignIn);
}

bool CContainer::IsReportCapable()
{
    if (m_eViewKind == eViewSubFrame || !m_pSubset)
        return false;
    if (IsSample())
        return !m_pSubset->IsDefaultDocument() && GetFrameSamples()->IsReportAvailable(*m_pSubset);
    CFrameUserReports* p = GetFrameUserReports();
    return p && p->IsUserReport(*m_pSubset);
}

bool CContainer::IsForeignApplicationFile()
{
    if (!m_pSubset || m_pSubset->IsDefaultDocument())
        return false;
    CFileSpec const& path = m_pSubset->GetFileSpec();
    CSubsetFile* pRoot = m_pSubset->GetRootFile();
    CFileManager* pManager = m_pSubset->GetFileManager();
    if (!path.IsComplete() || !pRoot || !pManager)
        return false;
    CStr const& sApp = pRoot->GetAttribute(0);
    return !sApp.IsEmpty() && sApp != pManager->GetApplicationName(m_pSubset->GetSubsetId());
}

// ---------------------------------------------------------------------------------------
// Saving and closing.

void CContainer::BringToTop()
{
    if (CWnd* pWnd = GetWnd())
        pWnd->GetModel().PlaceInZOrder(pWnd->GetHandle(), true);
}

void CContainer::PostClose()
{
    if (CWnd* pWnd = GetWnd())
        pWnd->PostMessage(eWmClose);
}

std::int16_t CContainer::SaveDocument(int iSaveAs)
{
    bool fSaved = true;
    if (!IsModified())
    {
        if (m_pParentFrame)
            PostClose();
        return 1;
    }
    if (HasErrors())
    {
        BringToTop();
        CMsgBox().Show(eCannotSaveWithErrorsText, GetWnd());
        return 0;
    }
    if (m_pParentFrame)
    {
        m_pParentFrame->SetModified(true);
        ClearModified();
        PostClose();
    }
    else if (IsForeignApplicationFile())
    {
        BringToTop();
        CSubsetFile* pRoot = m_pSubset->GetRootFile();
        CStr const sText(FormatFromStringId(eForeignFileText) % pRoot->GetAttribute(0).Text());
        CSaveAsMessageBox box(GetWnd(), sText);
        if (!box.RunModal())
            return 0;
        CFrameMainWindow* pMain = GetFrameMainWindow();
        bool const fDone = pMain && pMain->SaveRegisteredDocumentAs(this, iSaveAs != 0);
        if (iSaveAs == 0)
        {
            // The document has been taken over by its new file, or stays as it was.
            if (fDone)
            {
                ClearModified();
                RefreshFrame();
            }
            return fDone ? 1 : 0;
        }
        fSaved = fDone;
    }
    else if (m_fNewDocument)
    {
        CFrameMainWindow* pMain = GetFrameMainWindow();
        fSaved = pMain && pMain->SaveRegisteredDocumentAs(this, true);
        if (fSaved)
            m_fNewDocument = false;
    }
    else
    {
        CFileSpec const path = m_pSubset->GetFileSpec();
        CStr const sPath = path.GetPath();
        if (!path.FolderExists())
        {
            CMsgBox().Show(
                CStr(FormatFromStringId(CCoordSubset::eTextFolderMissing) % sPath.Text()),
                GetWnd());
            return 0;
        }
        if (path.FileExists() && ::access(path.GetNativePath().c_str(), W_OK) != 0)
        {
            CMsgBox().Show(
                CStr(FormatFromStringId(CCoordSubset::eTextFileNotWritable) % sPath.Text()),
                GetWnd());
            return 0;
        }
        if (!m_pSubset->IsDefaultDocument() && g_pFileSubsystem)
        {
            int const iKind = IsServiceTestPath(path) ? 3 : 1;
            g_pFileSubsystem->GetSelectorInfo(iKind).SetDirectory(path.GetFolder());
        }
        if (IsSignInMode())
        {
            CFrameSignIn* pSignIn = GetFrameSignIn();
            CStr const sUser = pSignIn ? pSignIn->GetCurrentUserText() : CStr();
            auto const refuse = [&](unsigned int uiText)
            {
                CMsgBox().Show(
                    CStr(FormatFromStringId(uiText) % path.GetFileName().Text() % sUser.Text()),
                    GetWnd());
                return std::int16_t{0};
            };
            if (pSignIn && !pSignIn->MayEditDocumentType(m_pSubset->GetSubsetId()))
                return refuse(eMayNotSaveText);
            if (!LogChangesOnSave(m_pBaseline.get(), *m_pSubset))
                return refuse(eChangeLogFailedText);
        }
        if (CFrameMainWindow* pMain = GetFrameMainWindow())
            pMain->ForgetAttributes(sPath);
        // A write that fails keeps the frame modified: the changes are still only here.
        if (m_pSubset->Save(path) == 0)
            return 0;
        CSubsetFile* pRoot = m_pSubset->GetRootFile();
        if (pRoot)
        {
            CFileManager* pManager = m_pSubset->GetFileManager();
            CStr const sApp =
                pManager ? pManager->GetApplicationName(m_pSubset->GetSubsetId()) : CStr();
            if (!sApp.IsEmpty() && pRoot->GetAttribute(0) != sApp)
                pRoot->SetAttribute(0, sApp);
            if (IsServiceTestPath(path))
                pRoot->SetAttribute(8, pRoot->GetAttribute(0));
            pRoot->Commit();
        }
        m_pSubset->CommitIfWritable();
        ClearModified();
    }
    if (!fSaved)
        return 0;
    if (Editor* p = GetCurrentEditor())
        p->SetInitialFocus();
    RefreshFrame();
    if (m_fCloseAfterSave)
    {
        bool const fAllowed = QuerySave() != 0;
        if (fAllowed)
            PostClose();
        if (CWnd* pMain = GetAppMainWnd())
            pMain->Invalidate();
        return fAllowed ? 1 : 0;
    }
    return 1;
}

void CContainer::Discard()
{
    if (m_pParentFrame)
    {
        if (Editor* p = GetCurrentEditor())
            p->Undo();
    }
    else if (m_pSubset)
        m_pSubset->LoadFrom(CFileSpec(), CCoordSubset::eModeReadOnly);
    ClearModified();
}

std::int16_t CContainer::QuerySave()
{
    if (m_pSubset)
        if (CFrameMainWindow* pMain = GetFrameMainWindow())
            pMain->ForgetAttributes(m_pSubset->GetFileSpec().GetPath());
    if (HasErrors())
    {
        if (IsModified())
        {
            CMsgBox box;
            box.AskYesNo(eDiscardInvalidText, GetWnd());
            if (!box.IsYes())
                return 0;
        }
        Discard();
        return 1;
    }
    if (IsModified())
    {
        BringToTop();
        CStr const sTitle(GetWnd() ? GetWnd()->GetText() : std::wstring());
        CMsgBox box;
        box.AskYesNoCancel(CStr(FormatFromStringId(eSaveChangesText) % sTitle.Text()), GetWnd());
        if (box.IsYes())
        {
            if (m_pParentFrame)
            {
                if (Editor* p = m_pParentFrame->GetCurrentEditor())
                    p->SetModified(true);
                else
                    m_pParentFrame->SetModified(true);
                return 1;
            }
            return SaveDocument(0);
        }
        if (box.IsNo())
        {
            Discard();
            return 1;
        }
        return 0;
    }
    return 1;
}

bool CContainer::CanClose()
{
    return QuerySave() != 0;
}

bool CContainer::Close(bool fSynchronous)
{
    if (QuerySave() == 0)
        return false;
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return true;
    if (fSynchronous)
        pWnd->SendMessage(eWmClose);
    else
        pWnd->PostMessage(eWmClose);
    return true;
}

void CContainer::CloseWithQuery()
{
    QuerySave();
    if (CWnd* pWnd = GetWnd())
    {
        // The answer is taken: the close goes through whatever it was, without a second ask.
        SetModified(false);
        pWnd->SendMessage(eWmClose);
    }
}

void CContainer::LeaveLists()
{
    if (m_fTornDown)
        return;
    m_fTornDown = true;
    if (m_pParentFrame)
        m_pParentFrame->SubFrameGone(this);
    else if (m_eFrameKind == eDocumentFrame)
        if (CFrameMainWindow* pMain = GetFrameMainWindow())
            pMain->RemoveDocumentFrame(this);
}

void CContainer::OnCloseHook()
{
    DestroyPageContent();
    LeaveLists();
    if (m_pSubset)
        m_pSubset->SetInEditor(false);
    if (m_fOwnsSubset)
    {
        m_fOwnsSubset = false;
        delete std::exchange(m_pSubset, nullptr);
    }
}

// ---------------------------------------------------------------------------------------
// The hub.

void CContainer::OnContainerNotify(SSubsetKey const& key, CBaseRequest& notification)
{
    if (!m_pSubset || SubsetKeyDiffers(key, m_LinkKey))
        return;
    if (notification.m_lKind == eFrameNotifyKind &&
        notification.m_lPayload == CBaseRequest::ePayloadCode)
        if (auto* pCode = dynamic_cast<CodeRequest*>(&notification))
            m_pSubset->OnFrameNotify(this, static_cast<std::uint16_t>(pCode->m_lCode & 0xFFFF));
}

int CContainer::OnContainerRequest(SSubsetKey const& key, CBaseRequest& request)
{
    if (!m_pSubset || SubsetKeyDiffers(key, m_LinkKey))
        return CBaseRequest::eNotConcerned;
    if (request.m_lKind == eFileStateRequestKind)
    {
        if (!m_pSubset->IsDefaultDocument())
        {
            auto* pCode = dynamic_cast<CodeRequest*>(&request);
            bool const fState = pCode && (pCode->m_lCode & 0x7) != 0;
            if (m_pReportButton && m_pReportButton->GetSafeWnd())
                m_pReportButton->GetSafeWnd()->EnableWindow(fState && IsReportCapable());
            FillPageCombo();
            if (m_pTabs)
                m_pTabs->FitTabWidths();
        }
        return CBaseRequest::eNotConcerned;
    }
    if (request.m_lKind != CBaseRequest::eKindConnect ||
        (request.m_lMode != 5 && request.m_lMode != 7))
        return CBaseRequest::eNotConcerned;
    CStr const sTitle(GetWnd() ? GetWnd()->GetText() : std::wstring());
    if (HasErrors())
    {
        CMsgBox().Show(CStr(FormatFromStringId(eCloseWithErrorsText) % sTitle.Text()), GetWnd());
        return CBaseRequest::eRefuse;
    }
    if (IsModified())
    {
        CMsgBox box;
        box.AskYesNo(CStr(FormatFromStringId(eSaveBeforeCloseText) % sTitle.Text()), GetWnd());
        if (!box.IsYes())
            return CBaseRequest::eRefuse;
    }
    if (SaveDocument(0) == 0)
        return CBaseRequest::eRefuse;
    if (QuerySave() != 0)
        PostClose();
    return CBaseRequest::eAccept;
}

// ---------------------------------------------------------------------------------------

bool LogChangesOnSave(NMeta::STypeValue* pBaseline, CCoordSubset& part)
{
    if (!pBaseline)
        return true;
    CFrameSamples* pSamples = GetFrameSamples();
    if (!pSamples || !pSamples->IsSample(part))
        return false;
    NMeta::STypeValue current = NMeta::Describe(part);
    CStr const sChanges = NMeta::DiffDescriptions(*pBaseline, current);
    if (sChanges.IsEmpty())
        return true;
    CFrameSignIn* pSignIn = GetFrameSignIn();
    std::wstring sText = sChanges.Text();
    while (!sText.empty() && iswspace(sText.back()))
        sText.pop_back();
    CStr const sHeader(FormatFromStringId(CContainer::eChangeLogHeaderText) %
                       (pSignIn ? pSignIn->GetCurrentUserText() : CStr()).Text());
    if (!pSamples->LogEvent(part, CStr(sHeader.Text() + L"\r\n" + sText), std::time(nullptr)))
        return false;
    *pBaseline = std::move(current);
    return true;
}
