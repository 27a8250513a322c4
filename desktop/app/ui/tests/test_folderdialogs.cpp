// The main frame's library manager, new folder and about box, each run by its command in the
// program's loop: which libraries are listed, what managing one does to its file and hands
// the opener, which folders are made, and the about box's texts from the built-in version.
#include "formdialog.h"
#include "mainframetesting.h"

#include "aboutdlg.h"
#include "librarydialogs.h"
#include "shelllibrary.h"
#include "shellopen.h"
#include "winlistbase.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
// A control's text in the active window (the dialog that runs).
std::wstring ItemText(CWinModel& model, int iId)
{
    CWnd* pDialog = model.FromHandle(model.GetActiveWindow());
    CWnd* pItem = pDialog ? pDialog->GetDlgItem(iId) : nullptr;
    return pItem ? pItem->GetText() : L"<none>";
}

// Steps queued in m_input run later, inside Run(), so the tests collect values in the steps and
// compare them afterwards. The program that opens files is swapped for a script that records its
// arguments.
class FolderDialogs : public MainFrameTest
{
protected:
    FolderDialogs() : m_sOpenerBefore(GetShellOpenProgram())
    {
        // The script prints one argument per line to a ".tmp" file and then renames it. The seen
        // file therefore appears with its full content, and Opened() can take its existence as the
        // sign that the script is done.
        std::filesystem::path const opener = m_Dir.Path() / "opener.sh";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << m_Seen.string()
                              << ".tmp'\nmv '" << m_Seen.string() << ".tmp' '" << m_Seen.string()
                              << "'\n";
        // The stream above is a temporary, closed at the end of its statement, so the script is
        // complete before it is made executable.
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        SetShellOpenProgram(opener.string());
    }
    ~FolderDialogs() override
    {
        // The opener and the library set outlive a fixture object, so both are put back for the
        // tests that follow.
        SetShellOpenProgram(m_sOpenerBefore);
        ResetShellLibraries();
    }
    // Waits up to 500 times 10 ms, about 5 seconds, because the opener runs as a process of its
    // own. After a timeout the stream does not open and the result is an empty string.
    std::string Opened()
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(m_Seen); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream is(m_Seen);
        return std::string{std::istreambuf_iterator<char>(is), {}};
    }
    std::vector<std::wstring> ComboTexts(int iId)
    {
        std::vector<std::wstring> texts;
        CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
        CWnd* pCombo = pDialog ? pDialog->GetDlgItem(iId) : nullptr;
        if (!pCombo)
            return texts;
        int const n = static_cast<int>(pCombo->SendMessage(eCbGetCount));
        for (int i = 0; i < n; ++i)
        {
            // The reported length leaves out the terminating zero, so the buffer is one longer for
            // the copy and is cut back afterwards. "Methods" needs 8 characters and ends as 7.
            std::wstring s(static_cast<std::size_t>(pCombo->SendMessage(eCbGetLbTextLen, i)) + 1,
                           L'\0');
            pCombo->SendMessage(eCbGetLbText, i, reinterpret_cast<TLParam>(s.data()));
            s.resize(s.size() - 1);
            texts.push_back(s);
        }
        return texts;
    }
    // The new folder dialog with a name typed into it and accepted.
    void CreateFolderNamed(std::wstring const& sName)
    {
        // The typed text is read back before button 1 closes the dialog, because the control is
        // gone after that. This later step captures just the object, since sName may no longer
        // exist when it runs.
        m_input.Call([&] { SendCommand(1294); })
            .Click(CreateDirectoryDlg::eNameId)
            .Type(sName)
            .Call([this] { m_vecTyped.push_back(ItemText(m_model, CreateDirectoryDlg::eNameId)); })
            .Click(1);
    }

    std::filesystem::path const m_Seen = m_Dir.Path() / "seen.txt";
    std::string m_sOpenerBefore;
    std::vector<std::wstring> m_vecTyped;
};

TEST_F(FolderDialogs, TheLibraryManagerListsExistingLibrariesAndPrunesGoneFoldersBeforeOpening)
{
    std::filesystem::path const libraries = m_Dir.Path() / "Libraries";
    std::filesystem::create_directories(m_Dir.Path() / "methods");
    // The "methods" folder was created above, while "gone" never is, so one of the library's two
    // entries points nowhere.
    std::string const sKept = Narrow(m_Dir.Folder()) + "methods/";
    std::string const sGone = Narrow(m_Dir.Folder()) + "gone/";
    std::ofstream(libraries / "Methods.library-ms")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library version=\"1\">\n  <folder path=\""
        << sKept << "\" defaultSave=\"1\"/>\n  <folder path=\"" << sGone << "\"/>\n</library>\n";
    // A library without any folder must still be listed.
    std::ofstream(libraries / "SPC Reports.library-ms")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library version=\"1\"/>\n";
    std::vector<std::wstring> listed;
    std::wstring sSelected;
    std::string sOpened;
    std::vector<CFileSpec> folders;
    CStr sLibrary;
    m_input
        .Call(
            [&]
            {
                // Report Options (4) is enabled, but its file is missing.
                ResetShellLibraries();
                // Three groups are enabled but two library files exist, which is why two names are
                // expected in the list.
                SetUpShellLibraries({3, 4, 9}, true);
                sLibrary = GetLibraryPathForGroup(3);
                SendCommand(1101);
            })
        .Call(
            [&]
            {
                listed = ComboTexts(CLibraryManagerDlg::eLibraryListId);
                sSelected = ItemText(m_model, CLibraryManagerDlg::eLibraryListId);
            })
        .Click(CLibraryManagerDlg::eManageId)
        .Call(
            [&]
            {
                // Waiting for the opener first means the library is loaded as the opener got it,
                // with the pruning already done.
                sOpened = Opened();
                CShellLibrary library;
                EXPECT_EQ(library.Load(CFileSpec(sLibrary)), eShellOk);
                folders = library.GetFolders();
            })
        .Click(1);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Methods", L"SPC Reports"}));
    EXPECT_EQ(sSelected, L"Methods");
    // One line means the opener received exactly one argument, the library's path.
    EXPECT_EQ(sOpened, Narrow(sLibrary.Text()) + "\n");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].GetFolder(), CStr(m_Dir.Folder() + L"methods/"));
}

TEST_F(FolderDialogs, TheNewFolderIsMadeInTheParentAndOnlyAsOneFolderName)
{
    // The parent starts as the program's folder.
    CreateFolderNamed(L"Results");
    CreateFolderNamed(L"Results"); // there already: still success
    CreateFolderNamed(L"a/b");
    CreateFolderNamed(L"..");
    // Of these 24 characters the name field keeps the first 20, so the folder made is
    // "12345678901234567890".
    CreateFolderNamed(L"123456789012345678901234");
    EXPECT_EQ(Run(), 0);
    std::wstring const sFolder = m_Dir.Folder();
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.Path() / "Results"));
    // A refused "a/b" must not leave its first part behind either.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "a"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Dir.Path() / "12345678901234567890"));
    EXPECT_EQ(m_vecTyped.back(), L"12345678901234567890");
    std::wstring const sMade = L"The folder \"" + sFolder;
    std::wstring const sRefused = L"\" cannot be made. A name is one folder name, without \"/\" "
                                  L"or \"\\\", and not \".\" or \"..\".";
    // One box per attempt, in the order of the calls. A folder that is there is shown with its
    // closing slash, a refused name just as it was typed.
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{
                           sMade + L"Results/\" is there now.",
                           sMade + L"Results/\" is there now.",
                           sMade + L"a/b" + sRefused,
                           sMade + L".." + sRefused,
                           sMade + L"12345678901234567890/\" is there now.",
                       }));
}

TEST_F(FolderDialogs, TheAboutBoxShowsTheVersionDataBuiltIntoTheProgram)
{
    std::vector<std::wstring> texts;
    m_input.Call([&] { SendCommand(57664); })
        .Call(
            [&]
            {
                CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
                texts.push_back(pDialog ? pDialog->GetText() : L"<none>");
                for (int iId : {102, 101, 103, 104, 105})
                    texts.push_back(ItemText(m_model, iId));
            })
        .Click(1);
    EXPECT_EQ(Run(), 0);
    // The empty wide literal in front turns the joined text of the macro into a wide string.
    std::wstring const sProduct = L"" VTR_TEST_PRODUCT_NAME;
    EXPECT_EQ(texts, (std::vector<std::wstring>{
                         L"About " + sProduct, sProduct, L"" VTR_TEST_COMPANY_NAME,
                         L"" VTR_TEST_PRODUCT_VERSION L"  (" VTR_TEST_BUILD_REVISION L")",
                         L"Copyright (C) 2026 " VTR_TEST_COMPANY_NAME,
                         L"", // no trademarks in the version data
                     }));
    EXPECT_EQ(std::wstring(CAboutDlg::GetBuildRevision()).size(), 7u);
}
} // namespace
