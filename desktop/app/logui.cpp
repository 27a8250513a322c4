#include "logui.h"

#include "inifile.h"
#include "logger.h"

#include <algorithm>

CLogUI::CLogUI(CFileSpec const& logFile, CFileSpec const& settingsFile,
               std::unique_ptr<CLogUIWindows> pWindows)
    : m_LogFile(logFile), m_pWindows(std::move(pWindows))
{
    int iLogSize = 0;
    CIniFile(settingsFile).ReadInt(CIniFile::ePublic, CStr(L"LogSize"), iLogSize, eMinLogSizeKiB);
    // Compared unsigned: a negative value is a huge one, which the cap below keeps in range.
    unsigned long long ullKiB = static_cast<unsigned int>(iLogSize);
    if (ullKiB <= eMinLogSizeKiB)
        ullKiB = eMinLogSizeKiB;
    m_uMaxLogSize =
        static_cast<unsigned int>(std::min<unsigned long long>(ullKiB * 1024, eMaxLogSizeBytes));
}

CLogUI::~CLogUI()
{
    if (m_pWindows)
        m_pWindows->CloseAll();
}

void CLogUI::AddLine(CStr const& sLine)
{
    if (m_pWindows && m_pWindows->HasLogWindow())
    {
        m_pWindows->AddLogLine(sLine);
        return;
    }
    // No error log window yet: keep the line for it.
    m_EarlyLines.push_back(sLine);
    if (m_EarlyLines.size() > eMaxEarlyLines)
        m_EarlyLines.pop_front();
}

int CLogUI::ShowLogWindow(bool fShow)
{
    if (!m_pWindows)
        return 0; // the early lines stay for a window made later
    if (!m_pWindows->HasLogWindow())
    {
        int const iCreated = m_pWindows->CreateLogWindow();
        if (!m_pWindows->HasLogWindow())
            return iCreated;
        for (CStr const& sLine : m_EarlyLines)
            m_pWindows->AddLogLine(sLine);
        m_EarlyLines.clear();
    }
    return m_pWindows->ShowLogWindow(fShow);
}

int CLogUI::Show(CStr const& sText, int iKind, CWnd* pParent, bool fPostStyle)
{
    // A question nobody could see is answered as if the user declined it: a save, an
    // overwrite or a delete must not go ahead on a box that was never shown.
    auto const Unseen = [iKind]
    {
        switch (iKind)
        {
        case eMsgAskYesNo:
            return int(eAnswerNo);
        case eMsgAskYesNoCancel:
        case eMsgAskOkCancel:
            return int(eAnswerCancel);
        default:
            return int(eAnswerOkYes);
        }
    };
    CWnd* const pMain = m_pWindows ? m_pWindows->GetMainWindow() : nullptr;
    if (!pParent)
        pParent = pMain;
    if (!m_pWindows)
        return Unseen();
    if (iKind == eMsgLog)
        return eAnswerOkYes;
    // Before the main window (start-up) and after it, boxes go without an owner; posts need
    // the main window.
    if (!pParent && iKind != eMsgShow && iKind != eMsgAskYesNo && iKind != eMsgAskYesNoCancel &&
        iKind != eMsgAskOkCancel)
        return Unseen();
    if (iKind == eMsgPostUnique &&
        std::any_of(m_Posts.begin(), m_Posts.end(),
                    [&](CLogPost const* p) { return p->GetText() == sText; }))
        return eAnswerOkYes;
    if (pMain && m_pWindows->IsMainWindowMinimised())
        m_pWindows->RestoreMainWindow();
    if (iKind == eMsgPostUnique || iKind == eMsgPost)
    {
        m_pWindows->OpenPost(*this, sText, fPostStyle);
        return eAnswerOkYes;
    }
    if (m_bBoxOpen)
        return Unseen();
    CLogUIWindows::EBoxKind eBox = CLogUIWindows::eBoxWarning;
    if (iKind == eMsgAskYesNo)
        eBox = CLogUIWindows::eBoxYesNo;
    else if (iKind == eMsgAskYesNoCancel)
        eBox = CLogUIWindows::eBoxYesNoCancel;
    else if (iKind == eMsgAskOkCancel)
        eBox = CLogUIWindows::eBoxOkCancel;
    m_bBoxOpen = 1;
    CLogUIWindows::EBoxAnswer eAnswer = CLogUIWindows::eBoxOk;
    bool const fShown = m_pWindows->MessageBox(pParent, sText, eBox, eAnswer);
    m_bBoxOpen = 0;
    if (!fShown)
        return Unseen();
    if (eAnswer == CLogUIWindows::eBoxCancel)
        return eAnswerCancel;
    if (eAnswer == CLogUIWindows::eBoxNo)
        return eAnswerNo;
    return eAnswerOkYes;
}

bool CLogUI::ReplacePostedText(CStr const& sOld, CStr const& sNew)
{
    auto const it = std::find_if(m_Posts.begin(), m_Posts.end(),
                                 [&](CLogPost const* p) { return p->GetText() == sOld; });
    if (it == m_Posts.end())
        return false;
    if (sNew != sOld)
        (*it)->SetText(sNew);
    return true;
}

void CLogUI::AddPost(CLogPost* pPost)
{
    if (pPost && std::find(m_Posts.begin(), m_Posts.end(), pPost) == m_Posts.end())
        m_Posts.push_back(pPost);
}

void CLogUI::RemovePost(CLogPost* pPost)
{
    m_Posts.remove(pPost);
}
