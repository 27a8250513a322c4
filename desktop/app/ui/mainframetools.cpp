// The main frame's user tools menu, read from "menu.txt" beside the help file, and its help
// links. Every file and page goes to the system's opener (ShellOpen) as one argument; files
// always as full paths, so that no name is taken for one of the opener's options.
#include "mainframebase.h"

#include "aboutdlg.h"
#include "appmainwnd.h"
#include "librarydialogs.h"

#include "msgbox.h"
#include "programpath.h"
#include "shellopen.h"
#include "utf8.h"
#include "zmenu.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A line of 4,095 characters or more ends the reading.
constexpr std::size_t s_uiLineBuffer = 4095;

// The last pop-up of the menu's top row; null when there is none.
CMenu* LastPopup(CMenu* pMenu)
{
    // The counter runs one ahead of the index, so the unsigned value can reach 0 without wrapping:
    // three items are asked as 2, 1, 0. A null menu counts as empty.
    for (std::size_t i = pMenu ? pMenu->GetItemCount() : 0; i > 0; --i)
        if (CMenu* pPopup = pMenu->GetSubMenu(i - 1))
            return pPopup;
    return nullptr;
}

// Before the last item, or at the start of an empty pop-up.
std::size_t BeforeLast(CMenu const& menu)
{
    // With five items the answer is 4, the place of the last one. That item is pushed back and
    // stays last, so repeated inserts keep the order in which they are made.
    return menu.GetItemCount() > 0 ? menu.GetItemCount() - 1 : 0;
}

CStr Trimmed(CStr s)
{
    s.Trim();
    return s;
}
} // namespace

// Joins the program's folder with the file name held as text eHelpFileText. The tools menu, the
// manual and the video page take their folder from this path, so a relative program folder is made
// absolute here.
CFileSpec CMainFrameBase::GetHelpFileSpec()
{
    CFileSpec const program = GetProgramFileSpec();
    std::error_code ec;
    std::filesystem::path const folder =
        std::filesystem::absolute(std::filesystem::path(program.GetNativeFolder()), ec);
    // The error_code form of absolute does not throw; when it fails, the folder stays as the
    // program's file gives it.
    std::wstring sFolder = ec ? program.GetFolder().Text() : FromUtf8(folder.string());
    if (!sFolder.empty() && sFolder.back() != L'/')
        sFolder += L'/';
    return CFileSpec(CStr(sFolder) + CStr(static_cast<unsigned int>(eHelpFileText)));
}

CFileSpec CMainFrameBase::GetToolFileSpec(CStr const& sMenuFolder, CStr const& sFileText)
{
    // The file text is relative to the folder of "menu.txt", whichever separator it uses;
    // a leading separator does not make it a path from the root.
    std::wstring sRelative = sFileText.Text();
    for (wchar_t& c : sRelative)
        if (c == L'\\')
            c = L'/';
    // "\tools\a.txt" has become "/tools/a.txt" and now becomes "tools/a.txt"; under "/opt/app" the
    // result is "/opt/app/tools/a.txt". A text of nothing but separators leaves the folder itself.
    std::size_t const uiStart = sRelative.find_first_not_of(L'/');
    sRelative = uiStart == std::wstring::npos ? std::wstring() : sRelative.substr(uiStart);
    std::wstring sFolder = sMenuFolder.Text();
    if (!sFolder.empty() && sFolder.back() != L'/')
        sFolder += L'/';
    return CFileSpec(CStr(sFolder + sRelative));
}

// Takes one entry from a line: text with a comma is a label and its file, text without one opens a
// submenu for the tools after it, and a line of blanks returns to the pop-up itself. Empty lines
// and lines that start with '#' leave the current submenu in force.
void CMainFrameBase::LoadToolsMenu()
{
    m_vecTools.clear();
    CFileSpec const help = GetHelpFileSpec();
    CMenu* pTarget = LastPopup(GetMainMenu());
    if (!pTarget || help.GetDrive().IsEmpty())
        return;
    CStr const sFolder = help.GetFolder();
    std::ifstream is(CFileSpec(sFolder + CStr(L"menu.txt")).GetNativePath(), std::ios::binary);
    if (!is)
        return;
    // Comes after the file has opened, so that a missing "menu.txt" leaves the menu as it was.
    pTarget->InsertSeparator(BeforeLast(*pTarget));
    CMenu* pSubmenu = nullptr;
    std::string sLine;
    while (std::getline(is, sLine))
    {
        // The '\r' of a CR LF line end must go first, or an empty line would not pass as empty
        // below.
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.pop_back();
        if (sLine.size() >= s_uiLineBuffer)
            break;
        if (sLine.empty() || sLine.front() == '#')
            continue;
        CStr const sText(FromAnsi(sLine.data(), sLine.size()));
        if (int const iComma = sText.Find(L','); iComma >= 0)
        {
            CFileSpec const file = GetToolFileSpec(sFolder, Trimmed(sText.Mid(iComma + 1)));
            // A missing file is passed over before it takes an id. The ids thus have no gaps, and
            // the third file found gets eFirstToolCommand + 2 and index 2 in m_vecTools.
            if (!file.FileExists())
                continue;
            unsigned int const uId =
                eFirstToolCommand + static_cast<unsigned int>(m_vecTools.size());
            std::wstring const sLabel = Trimmed(sText.Left(iComma)).Text();
            if (pSubmenu)
                pSubmenu->AppendItem(uId, sLabel);
            else
                pTarget->InsertItem(BeforeLast(*pTarget), uId, sLabel);
            m_vecTools.push_back(file);
        }
        else if (CStr const sTitle = Trimmed(sText); !sTitle.IsEmpty())
            pSubmenu = &pTarget->InsertPopup(BeforeLast(*pTarget), sTitle.Text(), nullptr);
        else
            pSubmenu = nullptr;
    }
    pTarget->InsertSeparator(BeforeLast(*pTarget));
    if (zMenu* pMenu = GetMainMenu())
    {
        m_pBoundMenu = pMenu;
        pMenu->AddCommandHandler(this, &CMainFrameBase::RunTool, eFirstToolCommand,
                                 eFirstToolCommand + static_cast<unsigned int>(m_vecTools.size()));
    }
}

// Returns the opener's result, 0 for success. The wait cursor ends before a failure is shown, so
// that it does not stay over the message box.
int CMainFrameBase::OpenWithSystem(CStr const& sTarget, unsigned int uFailureText)
{
    int iResult = 0;
    {
        CWinModel* pModel = GetModel();
        if (pModel)
            pModel->BeginWaitCursor();
        iResult = ShellOpenResult(ToUtf8(sTarget.Text()));
        if (pModel)
            pModel->EndWaitCursor();
    }
    if (iResult != 0)
        CMsgBox().Show(CStr(MakeFormat(CStr(uFailureText).Text()) % sTarget.Text() % iResult),
                       GetSafeWnd());
    return iResult;
}

int CMainFrameBase::RunTool(zEvent* pEvent)
{
    std::size_t const i = pEvent->m_nId - eFirstToolCommand;
    // An id below the first command would wrap in the subtraction; it is turned away here together
    // with an index past the list.
    if (pEvent->m_nId < eFirstToolCommand || i >= m_vecTools.size())
        return 1;
    OpenWithSystem(m_vecTools[i].GetPath(), eFileOpenFailedText);
    return 1;
}

int CMainFrameBase::OnHelpFile(zEvent*)
{
    OpenWithSystem(GetHelpFileSpec().GetPath(), eFileOpenFailedText);
    return 1;
}

int CMainFrameBase::OnManual(zEvent*)
{
    OpenWithSystem(
        GetToolFileSpec(GetHelpFileSpec().GetFolder(), CStr(L"manual/index.htm")).GetPath(),
        eFileOpenFailedText);
    return 1;
}

int CMainFrameBase::OnVideoPage(zEvent*)
{
    OpenWithSystem(
        GetToolFileSpec(GetHelpFileSpec().GetFolder(), CStr(L"video/videos.html")).GetPath(),
        eFileOpenFailedText);
    return 1;
}

int CMainFrameBase::OnProductPage(zEvent*)
{
    if (!m_sProductPageUrl.IsEmpty())
        OpenWithSystem(m_sProductPageUrl, eWebPageFailedText);
    return 1;
}

int CMainFrameBase::OnMakerWebSite(zEvent*)
{
    if (!m_sMakerWebSiteUrl.IsEmpty())
        OpenWithSystem(m_sMakerWebSiteUrl, eWebPageFailedText);
    return 1;
}

int CMainFrameBase::OnAbout(zEvent*)
{
    CAboutDlg dialog(GetSafeWnd());
    dialog.RunModal();
    return 1;
}

int CMainFrameBase::OnLibraryManager(zEvent*)
{
    CLibraryManagerDlg dialog;
    dialog.RunModal();
    return 1;
}

int CMainFrameBase::OnNewFolder(zEvent*)
{
    CreateDirectoryDlg dialog;
    dialog.RunModal();
    return 1;
}
