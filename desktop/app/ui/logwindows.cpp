/*
 * Opens the log's windows and tracks the posts and the single log frame by window handle. Before a
 * tracked window is used, its handle is looked up in the model, so one closed in the meantime
 * counts as gone. Message boxes are modal and are not tracked. CloseAll destroys whatever is still
 * alive and resets the tracking.
 */
#include "logwindows.h"

#include "appmainwnd.h"
#include "errorlogframe.h"
#include "messagepost.h"

#include <algorithm>

CWnd* CLogWindows::Live(TWndHandle hWnd) const
{
    // The stored model is compared before it is used, because one that is no longer current may
    // not exist any more.
    if (!m_pModel || m_pModel != CWinModel::Current() || hWnd == 0)
        return nullptr;
    return m_pModel->FromHandle(hWnd);
}

CWnd* CLogWindows::GetMainWindow()
{
    return GetAppMainWnd();
}

bool CLogWindows::IsMainWindowMinimised()
{
    CWnd* pMain = GetAppMainWnd();
    return pMain && pMain->IsIconic();
}

void CLogWindows::RestoreMainWindow()
{
    if (CWnd* pMain = GetAppMainWnd())
        pMain->SendMessage(eWmSysCommand, eScRestore);
}

void CLogWindows::OpenPost(CLogUI& rOwner, CStr const& sText, bool fPostStyle)
{
    CWnd* pMain = GetAppMainWnd();
    if (!pMain)
        return;
    m_pModel = &pMain->GetModel();
    auto* pPost = new CMessagePost(sText, &rOwner, fPostStyle);
    if (!pPost->CreateModeless(pMain))
    {
        // Without a window the post cannot delete itself, so it is freed here and never listed.
        delete pPost;
        return;
    }
    // Closed posts stay listed until the next one: their handles are never given out again.
    std::erase_if(m_posts, [this](TWndHandle h) { return !Live(h); });
    m_posts.push_back(pPost->GetWnd()->GetHandle());
}

bool CLogWindows::MessageBox(CWnd* pParent, CStr const& sText, EBoxKind eKind, EBoxAnswer& eAnswer)
{
    CWinModel* pModel = pParent ? &pParent->GetModel() : CWinModel::Current();
    if (!pModel)
        return false;
    // By EBoxKind: the buttons and the icon; every box is top-most.
    static constexpr unsigned int s_auTypes[] = {eMbOk | eMbIconWarning, eMbYesNo | eMbIconQuestion,
                                                 eMbYesNoCancel | eMbIconQuestion,
                                                 eMbOkCancel | eMbIconQuestion};
    // eKind is the row index, so the table must keep the order of EBoxKind.
    unsigned int const uType = eMbTopMost | s_auTypes[eKind];
    int const iResult = pModel->MessageBox(pParent ? pParent->GetHandle() : 0, sText.Text(),
                                           GetApplicationName().Text(), uType);
    // The cast needs EBoxAnswer to share its values with the model's message box results.
    eAnswer = static_cast<EBoxAnswer>(iResult);
    return true;
}

int CLogWindows::CreateLogWindow()
{
    // An existing window gives 0, the same as a successful creation; failures give -1.
    if (HasLogWindow())
        return 0;
    CWnd* pMain = GetAppMainWnd();
    SPoint size;
    if (!pMain || !CErrorLogFrame::GetTemplateSize(pMain->GetModel(), size))
        return -1;
    m_pModel = &pMain->GetModel();
    SRect rect = m_pModel->GetDefaultMdiRect(pMain->GetHandle());
    // Only the default rectangle's corner is kept: corner (20, 30) with size 400 by 300 ends at
    // (420, 330).
    rect = SRect{rect.m_left, rect.m_top, rect.m_left + size.m_x, rect.m_top + size.m_y};
    auto* pFrame = new CErrorLogFrame;
    bool fGone = false;
    pFrame->SetGoneFlag(&fGone);
    if (!pFrame->CreateFrame(rect))
    {
        // A frame that had its window went with it; one that never had one is ours.
        if (!fGone)
            delete pFrame;
        return -1;
    }
    // The flag is a local variable, so the frame must drop its address before this function
    // returns, or its later destruction would write to a dead stack slot.
    pFrame->SetGoneFlag(nullptr);
    pFrame->GetWnd()->ShowWindow(false);
    m_pLogFrame = pFrame;
    m_hLogFrame = pFrame->GetWnd()->GetHandle();
    return 0;
}

CErrorLogFrame* CLogWindows::GetLogFrame()
{
    // Pointer and handle are cleared together, so a frame that has gone is not handed out.
    if (!Live(m_hLogFrame))
    {
        m_hLogFrame = 0;
        m_pLogFrame = nullptr;
    }
    return m_pLogFrame;
}

int CLogWindows::ShowLogWindow(bool fShow)
{
    CErrorLogFrame* pFrame = GetLogFrame();
    return pFrame ? int(pFrame->GetWnd()->ShowWindow(fShow)) : 0;
}

void CLogWindows::AddLogLine(CStr const& sLine)
{
    if (CErrorLogFrame* pFrame = GetLogFrame())
        if (CErrorLogView* pView = pFrame->GetView())
            pView->AddLine(sLine);
}

void CLogWindows::CloseAll()
{
    // The list is emptied before the first post goes, so a call back into this class cannot alter
    // the list being walked.
    std::vector<TWndHandle> const posts = std::move(m_posts);
    m_posts.clear();
    for (TWndHandle h : posts)
        if (Live(h))
            m_pModel->DestroyWindow(h); // the post deletes itself
    if (GetLogFrame())
        m_pModel->DestroyWindow(m_hLogFrame);
    m_hLogFrame = 0;
    m_pLogFrame = nullptr;
}

std::unique_ptr<CLogUIInterface> MakeLogUI(CFileSpec const& log, CFileSpec const& settings)
{
    return std::make_unique<CLogUI>(log, settings, std::make_unique<CLogWindows>());
}
