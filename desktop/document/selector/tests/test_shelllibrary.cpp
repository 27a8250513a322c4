/*
 * Exercises library files, small XML lists of folders, from reading and saving a single one to
 * registering a whole set by group number, over real files in the test's own folder. Some tests
 * load, change and commit one library object and compare the bytes on disk. The others first name
 * the library folder in the file subsystem, then write library files into it, and then call the
 * set-up or update that fills the table the group lookups answer from. That order matters, because
 * a file that appears after the set-up is not picked up by a second call. The last test kills a
 * saving process at each step and loads what is left.
 */
#include "shelllibrary.h"

#include "crashtest.h"
#include "filesubsystem.h"
#include "selectortestenv.h"
#include "shellopen.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
class ShellLibraryTest : public SelectorTest
{
protected:
    // A library file as a person or another program would write it.
    std::string LibraryXml(std::vector<std::wstring> const& folders, int iDefault = -1) const
    {
        // The paths go into the XML unescaped, so the folders given must not hold characters such
        // as & or a double quote. iDefault is an index into folders; -1 matches none and leaves
        // every folder unmarked.
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library version=\"1\">\n";
        for (std::size_t ui = 0; ui < folders.size(); ++ui)
        {
            std::filesystem::path const p(folders[ui]);
            s += "  <folder path=\"" + p.string() + "\"";
            if (static_cast<int>(ui) == iDefault)
                s += " defaultSave=\"1\"";
            s += "/>\n";
        }
        return s + "</library>\n";
    }
    CFileSpec Spec(std::string const& sRelative) const
    {
        return CFileSpec(CStr(Path(sRelative).wstring()));
    }
    std::vector<std::wstring> Folders(std::vector<CFileSpec> const& specs) const
    {
        std::vector<std::wstring> out;
        for (CFileSpec const& spec : specs)
            out.push_back(spec.GetFolder().Text());
        return out;
    }
    void TearDown() override
    {
        // The subsystem goes before the base fixture is torn down. In tests that never name a
        // library folder the pointer is null and this does nothing.
        m_pFiles.reset();
        SelectorTest::TearDown();
    }
    // The file subsystem's record of data kind 9 names the library folder.
    void UseLibraryFolder(std::string const& sRelative)
    {
        MakeFolder(sRelative);
        // Held by the fixture so that it lives through the rest of the test. This has to come
        // before the libraries are set up, which find their folder through this record.
        m_pFiles = std::make_unique<CFileSubsystem>(CStr(L"4175"));
        m_pFiles->SetUp();
        m_pFiles->GetSelectorInfo(CFileSubsystem::eLibraryKind)
            .SetDirectory(CStr(Path(sRelative).wstring() + L"/"));
    }

    std::unique_ptr<CFileSubsystem> m_pFiles;
};
} // namespace

TEST_F(ShellLibraryTest, WhichPathsNameALibrary)
{
    WriteFile("libs/Methods.library-ms", "<library/>");
    WriteFile("libs/Upper.LIBRARY-MS", "<library/>");
    WriteFile("libs/Methods.xml", "<library/>");
    MakeFolder("libs/Folder.library-ms");
    struct SCase
    {
        std::wstring m_sPath;
        bool m_fLibrary;
    };
    std::wstring const F = Folder();
    // The extension counts in either case, but the path must be full and name an existing file: a
    // folder with the right extension, a missing file, a wildcard, a bare name and an empty path
    // are all refused.
    SCase const aCases[] = {
        {F + L"libs/Methods.library-ms", true},  {F + L"libs/Upper.LIBRARY-MS", true},
        {F + L"libs/Methods.xml", false},        {F + L"libs/Folder.library-ms", false},
        {F + L"libs/Missing.library-ms", false}, {F + L"libs/*.library-ms", false},
        {L"Methods.library-ms", false},          {L"", false},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(IsShellLibrarySpec(CFileSpec(CStr(c.m_sPath))), c.m_fLibrary)
            << std::string(c.m_sPath.begin(), c.m_sPath.end());

    SetSystemMajorVersion(5); // a system without libraries
    EXPECT_FALSE(IsShellLibrarySpec(Spec("libs/Methods.library-ms")));
    CShellLibrary library;
    // The same file was accepted above, so the system version alone decides here, and the answer
    // is "false" and not an error.
    EXPECT_EQ(LoadShellLibrary(Spec("libs/Methods.library-ms"), library), eShellFalse);
}

TEST_F(ShellLibraryTest, ReadsAWrittenFileAndWritesItBack)
{
    MakeFolder("a");
    MakeFolder("b b");
    std::wstring const F = Folder();
    // Index 1 marks the second folder, "b b/", as the default for saving.
    WriteFile("libs/Methods.library-ms", LibraryXml({F + L"a/", F + L"b b/"}, 1));

    CShellLibrary library;
    ASSERT_EQ(library.Load(Spec("libs/Methods.library-ms")), eShellOk);
    EXPECT_EQ(Folders(library.GetFolders()), (std::vector<std::wstring>{F + L"a/", F + L"b b/"}));
    EXPECT_EQ(library.GetDefaultSaveFolder().GetFolder(), F + L"b b/");

    // This folder is never made on disk, so the later checks also show that neither adding a
    // folder nor making it the default asks whether it exists.
    library.AddFolder(CFileSpec(CStr(F + L"Ünïcode/")));
    library.AddFolder(CFileSpec(CStr(F + L"a/")));    // already there
    library.AddFolder(CFileSpec(CStr(L"relative/"))); // not a full path: refused
    // This is the folder the file had marked as default, so the mark has to move below. The second
    // removal finds nothing left and says so.
    EXPECT_TRUE(library.RemoveFolder(CFileSpec(CStr(F + L"b b/"))));
    EXPECT_FALSE(library.RemoveFolder(CFileSpec(CStr(F + L"b b/"))));
    EXPECT_TRUE(library.SetDefaultSaveFolder(CFileSpec(CStr(F + L"Ünïcode/"))));
    ASSERT_EQ(library.Commit(), eShellOk);

    // What is on disk, read by the XML library alone.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(Path("libs/Methods.library-ms").c_str()));
    std::vector<std::string> paths;
    std::string sDefault;
    // Collected in file order, so the comparison below also checks that the added folder comes
    // after the one that was kept.
    for (pugi::xml_node node : doc.child("library").children("folder"))
    {
        paths.push_back(node.attribute("path").value());
        if (node.attribute("defaultSave").as_bool())
            sDefault = node.attribute("path").value();
    }
    std::string const f = Path("").string();
    EXPECT_EQ(paths, (std::vector<std::string>{f + "a/", f + "Ünïcode/"}));
    EXPECT_EQ(sDefault, f + "Ünïcode/");
    // Nothing of the temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("libs")), {}), 1);

    CShellLibrary again;
    ASSERT_EQ(again.Load(Spec("libs/Methods.library-ms")), eShellOk);
    EXPECT_EQ(again.GetDefaultSaveFolder().GetFolder(), F + L"Ünïcode/");
}

TEST_F(ShellLibraryTest, DamagedFilesAreRefusedWhole)
{
    // One byte over the limit before the tags around it are counted.
    std::string const sFar(CShellLibrary::eMaxFileBytes + 1, ' ');
    std::string sMany = "<library>";
    // The loop runs up to and including the limit, which makes one folder too many: a limit of 3
    // would give f0 to f3, four folders.
    for (std::size_t ui = 0; ui <= CShellLibrary::eMaxFolders; ++ui)
        sMany += "<folder path=\"/f" + std::to_string(ui) + "/\"/>";
    sMany += "</library>";
    struct SCase
    {
        char const* m_pszName;
        std::string m_sBytes;
    };
    // Some of these are broken XML; others are well formed but have the wrong root, a missing,
    // empty or relative path, or exceed a limit. One bad folder is enough to refuse the file.
    SCase const aCases[] = {
        {"empty", ""},
        {"not xml", "\x01\x02\xff\xfe garbage"},
        {"cut short", "<library><folder path=\"/a/\""},
        {"unclosed", "<library><folder path=\"/a/\"/>"},
        {"another root", "<libraries><folder path=\"/a/\"/></libraries>"},
        {"folder without a path", "<library><folder/></library>"},
        {"relative folder", "<library><folder path=\"a/b/\"/></library>"},
        {"empty folder path", "<library><folder path=\"\"/></library>"},
        {"too many folders", sMany},
        {"too large", "<library>" + sFar + "</library>"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        WriteFile("libs/Methods.library-ms", c.m_sBytes);
        CShellLibrary library;
        // Both ways of reading must give the same error and hand out no folders, so a caller never
        // works with part of a damaged list.
        EXPECT_EQ(library.Load(Spec("libs/Methods.library-ms")), eShellInvalidData);
        EXPECT_TRUE(library.GetFolders().empty());
        std::vector<CFileSpec> folders;
        EXPECT_EQ(GetLibraryFolders(Spec("libs/Methods.library-ms"), folders), eShellInvalidData);
        EXPECT_TRUE(folders.empty());
        EXPECT_EQ(ReadFile(Path("libs/Methods.library-ms")), c.m_sBytes); // left as it was
    }
    // Every cut of a good file short of its closing tag is refused, none is misread.
    std::string const sGood =
        LibraryXml({Folder() + L"a/", Folder() + L"b/"}, 1); // ends with "</library>\n"
    // The loop stops before the cut that loses only the final newline, since that one is still a
    // complete library. For a file of 10 bytes it tries lengths 0 to 8, and the load after the
    // loop takes length 9.
    for (std::size_t ui = 0; ui + 1 < sGood.size(); ++ui)
    {
        WriteFile("libs/Cut.library-ms", sGood.substr(0, ui));
        CShellLibrary cut;
        ASSERT_EQ(cut.Load(Spec("libs/Cut.library-ms")), eShellInvalidData) << ui;
    }
    WriteFile("libs/Cut.library-ms", sGood.substr(0, sGood.size() - 1));
    CShellLibrary whole;
    EXPECT_EQ(whole.Load(Spec("libs/Cut.library-ms")), eShellOk);
    EXPECT_EQ(whole.GetFolders().size(), 2u);

    CShellLibrary missing;
    // A missing file is an error for the library object, but only "false" when just its folders
    // are asked for.
    EXPECT_EQ(missing.Load(Spec("libs/None.library-ms")), eShellNotFound);
    std::vector<CFileSpec> folders;
    EXPECT_EQ(GetLibraryFolders(Spec("libs/None.library-ms"), folders), eShellFalse);
}

TEST_F(ShellLibraryTest, UnreachableFolderIsSkippedButKept)
{
    MakeFolder("a");
    MakeFolder("c");
    std::wstring const F = Folder();
    // "share/" is listed but has not been made yet, which stands for a folder that cannot be
    // reached.
    std::string const sXml = LibraryXml({F + L"a/", F + L"share/", F + L"c/"});
    WriteFile("libs/Methods.library-ms", sXml);

    std::vector<CFileSpec> folders;
    ASSERT_EQ(GetLibraryFolders(Spec("libs/Methods.library-ms"), folders), eShellOk);
    EXPECT_EQ(Folders(folders), (std::vector<std::wstring>{F + L"a/", F + L"c/"}));
    // The refresh must leave the file byte for byte as it was, with the unreachable entry still in
    // it; otherwise a folder that is away for a while would be lost for good.
    RefreshLibraryFolders(Spec("libs/Methods.library-ms"));
    EXPECT_EQ(ReadFile(Path("libs/Methods.library-ms")), sXml);

    MakeFolder("share"); // back again
    // Emptied so that the comparison holds only what the second call delivers.
    folders.clear();
    ASSERT_EQ(GetLibraryFolders(Spec("libs/Methods.library-ms"), folders), eShellOk);
    EXPECT_EQ(Folders(folders), (std::vector<std::wstring>{F + L"a/", F + L"share/", F + L"c/"}));
}

TEST_F(ShellLibraryTest, CommitFailsCleanly)
{
    CShellLibrary library;
    EXPECT_EQ(library.Commit(), eShellFail); // no file
    // Saving does not make the folder the file should stand in: it reports a write fault and
    // leaves nothing behind.
    library.SetFile(Spec("gone/Methods.library-ms"));
    library.AddFolder(CFileSpec(CStr(L"/a/")));
    EXPECT_EQ(library.Commit(), eShellWriteFault);
    EXPECT_FALSE(std::filesystem::exists(Path("gone")));
}

TEST_F(ShellLibraryTest, SetUpRegistersPresentAndMissingLibraries)
{
    UseLibraryFolder("libs");
    // These libraries hold no folders at all, yet they count as present: the file is what matters
    // for registration.
    for (char const* psz : {"Adsorptive Properties", "Analysis Conditions", "Methods",
                            "Report Options", "Sample Information", "SPC Reports"})
        WriteFile(std::string("libs/") + psz + ".library-ms", LibraryXml({}));

    // With true the listed groups are the enabled ones. Of these six only group 10 has no file, so
    // the one message names that library alone. Group 0 has a file but is not listed.
    SetUpShellLibraries({1, 10, 3, 4, 5, 9}, true);
    std::vector<std::wstring> const posted = MessagesOfKind(eMsgPostUnique);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (CStr(3082u) + L"Sample Cup Properties.library-ms").Text());

    struct SCase
    {
        int m_iGroup;
        bool m_fHas;
    };
    // The numbers below and above the range, -1 and 12, must be answered like a group without a
    // library: false and an empty path.
    SCase const aCases[] = {{0, false},  {1, true},   {2, false},  {3, true},
                            {4, true},   {5, true},   {6, false},  {9, true},
                            {10, false}, {11, false}, {-1, false}, {12, false}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iGroup);
        EXPECT_EQ(HasLibraryForGroup(c.m_iGroup), c.m_fHas);
        EXPECT_EQ(UseShellLibraries(c.m_iGroup), c.m_fHas);
        EXPECT_EQ(GetLibraryPathForGroup(c.m_iGroup).IsEmpty(), !c.m_fHas);
    }
    EXPECT_EQ(GetLibraryPathForGroup(3), Folder() + L"libs/Methods.library-ms");
    EXPECT_TRUE(AnyShellLibraryAvailable());

    // A library that exists for a group that is not enabled is known by name but unused.
    EXPECT_EQ(GetLibraryGroupForLibraryName(CStr(L"adsorptive PROPERTIES")), 0);
    // Looking up the name ignores case and still finds the group, but its entry does not count as
    // present.
    EXPECT_FALSE(GetLibrarySelectorInfo(0).IsLibraryPresent());
    EXPECT_EQ(GetLibraryGroupForLibraryName(CStr(L"SPC Reports")), 9);
    // 11 is the answer for "no such library". A library that was missing at set-up gets it too,
    // although its group 10 is enabled, and so does an empty name.
    EXPECT_EQ(GetLibraryGroupForLibraryName(CStr(L"Sample Cup Properties")), 11);
    EXPECT_EQ(GetLibraryGroupForLibraryName(CStr(L"")), 11);

    // A missing group holds no other group's library.
    CFileSelectorInfo& missing = GetLibrarySelectorInfo(10);
    EXPECT_EQ(missing.GetName(), L"");
    EXPECT_EQ(missing.GetLibraryPath(), L"");
    // The entry is a reference and can be written to, but for a missing group the next call hands
    // it out reset, so nothing can be kept in it.
    missing.SetStatus(4);
    EXPECT_EQ(GetLibrarySelectorInfo(10).GetStatus(), 0); // fresh on every call

    // Only once per run.
    WriteFile("libs/Sample Cup Properties.library-ms", LibraryXml({}));
    // The file exists now and the group is listed, yet the second call neither registers it nor
    // posts another message.
    SetUpShellLibraries({10}, true);
    EXPECT_FALSE(HasLibraryForGroup(10));
    EXPECT_EQ(MessagesOfKind(eMsgPostUnique).size(), 1u);

    // An older system uses none of them.
    SetSystemMajorVersion(5);
    // Group 3 was in use a moment ago and its registration has not changed, so the system version
    // is asked at each call.
    EXPECT_FALSE(UseShellLibraries(3));
    EXPECT_FALSE(AnyShellLibraryAvailable());
}

// Start-up makes the missing libraries of the enabled groups with their documents' folder and
// adds that folder to one that lacks it; what it cannot read it leaves as it is.
TEST_F(ShellLibraryTest, UpdateMakesMissingLibrariesAndAddsTheirFolder)
{
    UseLibraryFolder("libs");
    std::wstring const F = Folder();
    struct SGroup
    {
        // File types are numbered apart from library groups: type 2 belongs to group 3 (Methods)
        // and type 6 to group 4 (Report Options).
        int m_iFileType;
        char const* m_pszFolder;
    };
    for (SGroup const& g :
         {SGroup{2, "methods"}, SGroup{6, "options"}, SGroup{1, "data"}, SGroup{7, "spc"}})
    {
        MakeFolder(g.m_pszFolder);
        m_pFiles->GetSelectorInfoForFileType(g.m_iFileType)
            .SetDirectory(CStr(Path(g.m_pszFolder).wstring() + L"/"));
    }
    MakeFolder("shared");
    WriteFile("libs/Report Options.library-ms", LibraryXml({F + L"shared/"}, 0));
    // Well-formed XML with the wrong root, so loading it as a library is refused.
    std::string const sUnreadable = "<notalibrary/>";
    WriteFile("libs/Sample Information.library-ms", sUnreadable);
    std::string const sComplete = LibraryXml({F + L"spc/"});
    WriteFile("libs/SPC Reports.library-ms", sComplete);

    // Each group takes another path: 3 has no file and gets one, 4 lacks its folder and has it
    // added, 5 cannot be read and 9 is already complete, so both stay untouched.
    UpdateShellLibraries({3, 4, 5, 9}, true);
    EXPECT_EQ(MessagesOfKind(eMsgPostUnique), std::vector<std::wstring>{});
    CShellLibrary library;
    ASSERT_EQ(library.Load(Spec("libs/Methods.library-ms")), eShellOk);
    EXPECT_EQ(Folders(library.GetFolders()), std::vector<std::wstring>{F + L"methods/"});
    // Loading again into the same object replaces what it held: "methods/" from the load before
    // must not show up in the list below.
    ASSERT_EQ(library.Load(Spec("libs/Report Options.library-ms")), eShellOk);
    EXPECT_EQ(Folders(library.GetFolders()),
              (std::vector<std::wstring>{F + L"shared/", F + L"options/"}));
    // The added folder goes to the end and does not take over the default mark.
    EXPECT_EQ(library.GetDefaultSaveFolder().GetFolder(), F + L"shared/");
    EXPECT_EQ(ReadFile(Path("libs/Sample Information.library-ms")), sUnreadable);
    EXPECT_EQ(ReadFile(Path("libs/SPC Reports.library-ms")), sComplete);
    // Its group, 1, is not among the enabled ones, so no file is made for it.
    EXPECT_FALSE(std::filesystem::exists(Path("libs/Analysis Conditions.library-ms")));
    for (int iGroup : {3, 4, 9})
        EXPECT_TRUE(UseShellLibraries(iGroup)) << iGroup;
    EXPECT_EQ(GetLibraryPathForGroup(3), F + L"libs/Methods.library-ms");
}

TEST_F(ShellLibraryTest, ListedGroupsCanBeTheDisabledOnes)
{
    UseLibraryFolder("libs");
    WriteFile("libs/Methods.library-ms", LibraryXml({}));
    WriteFile("libs/Sample Tube.library-ms", LibraryXml({}));
    // With false the list is turned round: group 3 is disabled and the other groups are enabled.
    SetUpShellLibraries({3}, false);
    EXPECT_FALSE(HasLibraryForGroup(3));
    EXPECT_TRUE(HasLibraryForGroup(8));
    // A disabled group's library is still found by name when its file exists.
    EXPECT_EQ(GetLibraryGroupForLibraryName(CStr(L"Methods")), 3);
    // Every other group is enabled and missing: one message names them all.
    std::vector<std::wstring> const posted = MessagesOfKind(eMsgPostUnique);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_NE(posted[0].find(L"Adsorptive Properties.library-ms, Analysis Conditions.library-ms"),
              std::wstring::npos);
    // Methods is left out because its group is disabled, Sample Tube because its file is there.
    EXPECT_EQ(posted[0].find(L"Methods.library-ms"), std::wstring::npos);
    EXPECT_EQ(posted[0].find(L"Sample Tube.library-ms"), std::wstring::npos);
}

TEST_F(ShellLibraryTest, NoLibraryFolderRegistersNothing)
{
    // No library folder has been named in this test. Even so the groups are answered without
    // failing, and the missing libraries give a single message.
    SetUpShellLibraries({1, 10, 3, 4, 5, 9}, true);
    for (int iGroup = 0; iGroup <= 11; ++iGroup)
        EXPECT_FALSE(HasLibraryForGroup(iGroup)) << iGroup;
    EXPECT_FALSE(AnyShellLibraryAvailable());
    EXPECT_EQ(MessagesOfKind(eMsgPostUnique).size(), 1u);
}

TEST_F(ShellLibraryTest, DefaultSaveFolder)
{
    UseLibraryFolder("libs");
    MakeFolder("a");
    MakeFolder("b");
    std::wstring const F = Folder();
    WriteFile("libs/Methods.library-ms", LibraryXml({F + L"a/", F + L"b/"}, 1));
    WriteFile("libs/Report Options.library-ms", LibraryXml({F + L"a/", F + L"b/"}));
    // The first folder is never made and the second exists. The expected answer for group 5 is
    // still empty: with none marked the first folder is taken, and there is no falling back to the
    // next one that can be reached.
    WriteFile("libs/Sample Information.library-ms", LibraryXml({F + L"gone/", F + L"a/"}));
    WriteFile("libs/SPC Reports.library-ms", LibraryXml({}));
    SetUpShellLibraries({3, 4, 5, 9}, true);

    struct SCase
    {
        int m_iGroup;
        std::wstring m_sFolder; // empty: an empty path
    };
    SCase const aCases[] = {
        {3, F + L"b/"}, // marked
        {4, F + L"a/"}, // none marked: the first
        {5, L""},       // cannot be reached
        {9, L""},       // no folders
        {1, L""},       // no library
        {11, L""},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iGroup);
        CFileSpec const folder = GetLibraryDefaultSaveFolder(c.m_iGroup);
        EXPECT_EQ(folder.GetFolder(), c.m_sFolder);
        // The result is a folder alone, so its file name part is empty in each case, also where
        // the whole path is.
        EXPECT_EQ(folder.GetFileName(), L"");
    }
}

namespace
{
// The opener gets the library's path as one argument, however odd its name; something that
// is not a library is never handed over.
TEST_F(ShellLibraryTest, ManageLibraryOpensTheFileAndOnlyALibrary)
{
    std::filesystem::path const opener = Path("opener.sh");
    std::filesystem::path const seen = Path("opened.txt");
    // The script writes to a temporary name and then renames it, so once the final name exists its
    // content is complete and the loop below cannot read half a path.
    WriteFile("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + seen.string() + ".tmp'\nmv '" +
                               seen.string() + ".tmp' '" + seen.string() + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // The opener is a setting of the whole program, so the old one is kept and put back at the
    // end.
    std::string const sOldProgram = GetShellOpenProgram();
    SetShellOpenProgram(opener.string());

    // A quote of each kind, blanks and a semicolon: if the path went through a shell command line
    // it would be split or run as a second command.
    std::string const sName = "libs/it's \"; touch x.library-ms";
    WriteFile(sName, "<library/>");
    WriteFile("libs/Methods.xml", "<library/>");
    EXPECT_FALSE(ManageLibrary(Spec("libs/Methods.xml")));
    EXPECT_FALSE(ManageLibrary(Spec("libs/Missing.library-ms")));
    ASSERT_TRUE(ManageLibrary(Spec(sName)));
    // The opener may still be at work when the call returns. The wait ends as soon as the file
    // appears and gives up after 500 times 10 ms, 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The script prints its argument without a newline, so the whole file must equal the path.
    EXPECT_EQ(ReadFile(seen), Path(sName).string());

    SetShellOpenProgram(Path("no-such-opener").string());
    EXPECT_FALSE(ManageLibrary(Spec(sName)));
    SetShellOpenProgram(sOldProgram);
}
} // namespace

// A save killed as it enters its Nth write or rename (crashtest.h) leaves the library last
// reported saved or the next one, whole: never a cut file, which would be refused whole.
TEST_F(ShellLibraryTest, AKilledSaveLeavesTheLastSavedLibraryOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    MakeFolder("libs");
    // The canonical path can only be formed for a folder that exists, which is why it is made
    // first.
    std::filesystem::path const folder = std::filesystem::canonical(Path("libs"));
    CFileSpec const file(CStr((folder / "Methods.library-ms").wstring()));
    // Generation i holds i + 1 folders.
    auto save = [&](int iGeneration)
    {
        // Built from nothing and not loaded, so each save writes the whole list: generation 2
        // holds g0, g1 and g2.
        CShellLibrary library;
        library.SetFile(file);
        for (int i = 0; i <= iGeneration; ++i)
            library.AddFolder(CFileSpec(CStr(Folder() + L"g" + std::to_wstring(i) + L"/")));
        return library.Commit() == eShellOk;
    };
    // Generation 0 is saved first, so there is a whole library on disk before the first save that
    // can be killed.
    long const lSteps = NCrashTest::RunEveryStep(
        folder.string() + "/", [&] { ASSERT_TRUE(save(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            // A generation is reported only after its commit has succeeded, so the last report
            // names a library that must be on disk.
            for (int i = 1; i <= 3; ++i)
                if (save(i))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            // No report means that the kill came before generation 1 was confirmed, which leaves
            // generation 0 as the last one known to be saved.
            int const iSaved = run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
            CShellLibrary library;
            ASSERT_EQ(library.Load(file), eShellOk);
            int const iFolders = static_cast<int>(library.GetFolders().size());
            // The kill can fall between the rename and the report. With 1 as the last report the
            // file holds 2 folders, or already the 3 of generation 2.
            EXPECT_TRUE(iFolders == iSaved + 1 || iFolders == iSaved + 2) << iFolders;
        });
    // Guards against a run that passes because hardly anything was interrupted: three saves must
    // give more than three steps to kill at.
    EXPECT_GT(lSteps, 3);
}
