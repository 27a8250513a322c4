/*
 * Tests the record that gives one kind of file its working folder, file pattern, status filter and
 * sort column. Most tests put a Samples section into an ini file, load a fresh record from it, and
 * compare the folder, the numbers and the messages that come out. A stored folder is kept if it
 * exists and is allowed; otherwise loading goes to the record's default folder, and to the data
 * folder if that is missing too. The sign-in option and the signed-in user decide which folders
 * are allowed, so they have to be set before the load.
 */
#include "fileselectorinfo.h"

#include "filesubsystem.h"
#include "inifile.h"
#include "selectortestenv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace
{
// The folder fills the placeholder in the text with this id, so an expectation names an id and
// does not repeat the wording.
std::wstring Warning(unsigned int uiText, std::wstring const& sFolder)
{
    return CStr(FormatFromStringId(uiText) % sFolder).Text();
}

// Samples() builds a record whose name is also the ini section it uses, so whatever a test writes
// under Samples is what the record loads. Each call makes a new record, and nothing set on an
// earlier one carries over.
class SelectorInfoTest : public SelectorTest
{
protected:
    CFileSelectorInfo Samples(int iMessage = 0) const
    {
        return CFileSelectorInfo(CStr(L"Samples"), CStr(L"samples/"), CStr(L"*.SMP"), 0, iMessage);
    }
    // Stores the folder directly in the file, past the record's own SaveSettings, so that a test
    // can plant a folder that is missing or not allowed.
    void WriteDirectory(std::wstring const& sFolder, CFileSpec const& ini) const
    {
        CIniFile(ini).WriteString(CStr(L"Samples"), CStr(L"Directory"), CStr(sFolder));
    }
    CFileSpec AppIni() const { return CDefaults::Instance().GetApplicationIniFile(); }
    CFileSpec InstrumentIni() const { return CDefaults::Instance().GetInstrumentIniFile(); }
};
} // namespace

// Looks at a record straight after construction, before any load: its folder is still the relative
// samples/ and has not been joined to a data folder.
TEST_F(SelectorInfoTest, ConstructedRecords)
{
    CFileSelectorInfo const info = Samples(2000);
    EXPECT_EQ(info.GetName(), L"Samples");
    EXPECT_EQ(info.GetSpec().GetFolder(), L"samples/");
    EXPECT_EQ(info.GetSpec().GetFileName(), L"*.SMP");
    EXPECT_EQ(info.GetDefaultFolder(), L"samples/");
    EXPECT_EQ(info.GetFolderMessage(), 2000);
    EXPECT_EQ(info.GetSortColumn(), 0);
    EXPECT_FALSE(info.IsLibraryPresent());

    // The default record's path is the pattern alone, without a folder, and it brings its own
    // message, 1944.
    CFileSelectorInfo const& def = CFileSelectorInfo::GetDefault();
    EXPECT_EQ(def.GetName(), L"");
    EXPECT_EQ(def.GetSpec().GetPath(), L"*.*");
    EXPECT_EQ(def.GetFolderMessage(), 1944);

    // A kind without settings gets the default record, fresh on every call.
    CFileSubsystem files(CStr(L"4175"));
    // The 8 set through this reference must be gone at the next call, so a caller cannot store
    // settings for a kind that has no record.
    CFileSelectorInfo& unknown = files.GetSelectorInfo(42);
    unknown.SetStatus(8);
    EXPECT_TRUE(files.GetSelectorInfo(42).IsLike(def));
}

// One record saves and a second one, built with the constructor's values, loads. The second record
// shows that the values came from the file and not from memory.
TEST_F(SelectorInfoTest, SettingsGoToTheIniAndComeBack)
{
    MakeFolder("data/samples");
    MakeFolder("lab/run 7");
    CFileSelectorInfo info = Samples();
    info.SetStatus(4);
    info.SetSortColumn(-3); // descending by the third column
    info.SetSortAscending(1);
    info.SetDirectory(CStr(Folder() + L"lab/run 7/"));
    info.SaveSettings();

    // The raw text is checked as well as the reloaded values, because a writer and a reader that
    // shared one mistake would still agree with each other.
    std::string const sIni = ReadFile(AppIni().GetNativePath());
    EXPECT_NE(sIni.find("[Samples]"), std::string::npos) << sIni;
    EXPECT_NE(sIni.find("Status=4"), std::string::npos) << sIni;
    EXPECT_NE(sIni.find("SortColumn=-3"), std::string::npos) << sIni;
    EXPECT_NE(sIni.find("SortAscending=1"), std::string::npos) << sIni;

    CFileSelectorInfo loaded = Samples();
    loaded.LoadSettings();
    EXPECT_EQ(loaded.GetStatus(), 4);
    EXPECT_EQ(loaded.GetSortColumn(), -3);
    EXPECT_EQ(loaded.GetSortAscending(), 1);
    EXPECT_EQ(loaded.GetSpec().GetFolder(), Folder() + L"lab/run 7/");
    EXPECT_EQ(loaded.GetSpec().GetFileName(), L"*.SMP"); // the pattern is kept
    // The stored folder exists, so the load has nothing to warn about.
    EXPECT_TRUE(Messages().empty());
}

// Pins how loosely a stored number is read: a leading blank and a plus sign are accepted, and
// digits count up to the first other character, so 9x gives 9 while x9 gives 0.
TEST_F(SelectorInfoTest, NumbersAsTheSettingsMayHoldThem)
{
    MakeFolder("data/samples");
    struct SCase
    {
        wchar_t const* m_pszText;
        int m_iValue;
    };
    // An older writer stored the numbers unsigned; garbage reads as 0.
    SCase const aCases[] = {{L"12", 12}, {L" 7", 7}, {L"-2", -2}, {L"4294967294", -2},
                            {L"9x", 9},  {L"x9", 0}, {L"", 0},    {L"99999999999", 0},
                            {L"+5", 5}};
    // 4294967294 is 2^32 - 2, which is -2 as a signed 32-bit number. 99999999999 does not fit in
    // 32 bits even unsigned and gives 0, not a wrapped value.
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszText);
        CIniFile(AppIni()).WriteString(CStr(L"Samples"), CStr(L"SortColumn"), CStr(c.m_pszText));
        CFileSelectorInfo info = Samples();
        info.LoadSettings();
        EXPECT_EQ(info.GetSortColumn(), c.m_iValue);
    }
}

// Loading overwrites what the record holds: the 16 set beforehand becomes 0 when the section is
// missing. An absent directory leads to the default folder silently, since a warning needs a
// stored folder that was turned down.
TEST_F(SelectorInfoTest, MissingSectionGivesTheDefaults)
{
    MakeFolder("data/samples");
    CFileSelectorInfo info = Samples();
    info.SetStatus(16);
    info.LoadSettings();
    EXPECT_EQ(info.GetStatus(), 0);
    EXPECT_EQ(info.GetSortColumn(), 0);
    EXPECT_EQ(info.GetSpec().GetFolder(), DataFolder() + L"samples/");
    EXPECT_TRUE(Messages().empty());
}

// Each row stores a folder, sets the sign-in state and loads a record. A kept folder shows no
// message; a rejected one gives exactly one. The pattern *.SMP must survive the fallback, as only
// the folder is replaced.
TEST_F(SelectorInfoTest, WorkingFolderFallsBackWithTheWarning)
{
    MakeFolder("lab/bob/samples");
    MakeFolder("lab/bobby");
    MakeFolder("outside");
    // The link lies in bob's folder but leads to a folder beside lab, so its row tells a check of
    // the resolved path from one that only compares text.
    std::filesystem::create_directory_symlink(Path("outside"), Path("lab/bob/escape"));
    // The rows keep pointers into this string, so it must stay alive and unchanged until the loop
    // is over.
    std::wstring const sUser = Folder() + L"lab/bob";
    struct SCase
    {
        char const* m_pszName;
        bool m_fSignIn;
        wchar_t const* m_pszUser; // null: nobody signed in
        std::wstring m_sDirectory;
        bool m_fDefaultFolderExists;
        int m_iMessage; // the record's folder message
        bool m_fKept;
        // The warning is the record's own message if it has one, as with 2425, and 1566 if the
        // message is 0.
        unsigned int m_uiWarning; // when not kept
    };
    std::wstring const F = Folder();
    SCase const aCases[] = {
        {"existing folder kept", false, nullptr, F + L"outside/", true, 0, true, 0},
        {"missing folder", false, nullptr, F + L"gone/", true, 0, false, 1566},
        {"own message", false, nullptr, F + L"gone/", true, 2425, false, 2425},
        {"default folder missing too", false, nullptr, F + L"gone/", false, 0, false, 1566},
        {"outside while signing in", true, sUser.c_str(), F + L"outside/", true, 0, false, 1566},
        {"in the user's folder", true, sUser.c_str(), F + L"lab/bob/samples/", true, 0, true, 0},
        {"in the data folder", true, sUser.c_str(), F + L"data/", true, 0, true, 0},
        {"a longer name is not the user", true, sUser.c_str(), F + L"lab/bobby/", true, 0, false,
         1566},
        {"dot-dot out of the user", true, sUser.c_str(), F + L"lab/bob/../bobby/", true, 0, false,
         1566},
        {"a link out of the user", true, sUser.c_str(), F + L"lab/bob/escape/", true, 0, false,
         1566},
        {"nobody signed in allows the data folder", true, nullptr, F + L"data/", true, 0, true, 0},
        {"nobody signed in allows nothing else", true, nullptr, F + L"lab/bob/samples/", true, 0,
         false, 1566},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The fixture starts again for each row, because a rejected folder must give exactly one
        // message and leftovers from an earlier row would spoil that count.
        TearDown();
        SetUp();
        // The fallback depends on whether this folder exists, so it is removed first and made
        // again only for the rows that want it.
        std::filesystem::remove_all(Path("data/samples"));
        if (c.m_fDefaultFolderExists)
            MakeFolder("data/samples");
        // Option and user are set or cleared explicitly, so that no row depends on the state the
        // row before it left behind.
        c.m_fSignIn ? SetOptionKey(eOptionSignIn) : ClearOptionKey(eOptionSignIn);
        c.m_pszUser ? SetSignedInUser(CStr(c.m_pszUser)) : SetSignInStateNone();
        WriteDirectory(c.m_sDirectory, AppIni());

        CFileSelectorInfo info = Samples(c.m_iMessage);
        info.LoadSettings();
        std::vector<std::wstring> const shown = MessagesOfKind(eMsgShow);
        if (c.m_fKept)
        {
            EXPECT_EQ(info.GetSpec().GetFolder(), c.m_sDirectory);
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u); // once per load
        // The warning quotes the folder as it was stored: lab/bob/../bobby/ appears with its dots,
        // not resolved.
        EXPECT_EQ(shown[0], Warning(c.m_uiWarning, c.m_sDirectory));
        EXPECT_EQ(info.GetSpec().GetFolder(),
                  c.m_fDefaultFolderExists ? DataFolder() + L"samples/" : DataFolder());
        EXPECT_EQ(info.GetSpec().GetFileName(), L"*.SMP");
    }
}

TEST_F(SelectorInfoTest, DefaultRecordWarnsWithItsOwnMessage)
{
    CIniFile(AppIni()).WriteString(CStr(L""), CStr(L"Directory"), CStr(Folder() + L"gone/"));
    // Loads into a copy, so the shared default record keeps its values. The copy brings message
    // 1944, so 1566 is not used, and having no default folder it ends in the data folder itself.
    CFileSelectorInfo info = CFileSelectorInfo::GetDefault();
    info.LoadSettings();
    std::vector<std::wstring> const shown = MessagesOfKind(eMsgShow);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Warning(1944, Folder() + L"gone/"));
    EXPECT_EQ(info.GetSpec().GetFolder(), DataFolder());
}

// The base moves to the user's folder only when the option is on and somebody is signed in. The
// user is set as lab/bob without a closing separator, and the result has one.
TEST_F(SelectorInfoTest, BaseDataFolderFollowsTheSignIn)
{
    MakeFolder("lab/bob/samples");
    EXPECT_EQ(GetBaseDataFolder(), DataFolder());
    SetOptionKey(eOptionSignIn);
    EXPECT_EQ(GetBaseDataFolder(), DataFolder()); // nobody signed in: never the root
    SetSignedInUser(CStr(Folder() + L"lab/bob"));
    EXPECT_EQ(GetBaseDataFolder(), Folder() + L"lab/bob/");

    // The default working folder then lies in the user's folder.
    CFileSelectorInfo info = Samples();
    // The relative default samples/ is joined to the base in force during the load, so the user
    // must be signed in before this call.
    info.LoadSettings();
    EXPECT_EQ(info.GetSpec().GetFolder(), Folder() + L"lab/bob/samples/");
    EXPECT_TRUE(Messages().empty());
}

// Both files hold the same keys with different values, which shows where each setting comes from:
// status 8 and the directory from the instrument file, sort column 3, not 5, from the application
// file.
TEST_F(SelectorInfoTest, InstrumentIniGivesStatusAndDirectory)
{
    MakeFolder("data/samples");
    MakeFolder("instrument");
    // The test needs two separate files. If no instrument file were set, both names would lead to
    // the same one and the later writes would replace the earlier.
    CIniFile const app(AppIni());
    CIniFile const instrument(InstrumentIni());
    app.WriteString(CStr(L"Samples"), CStr(L"Status"), CStr(L"2"));
    app.WriteString(CStr(L"Samples"), CStr(L"SortColumn"), CStr(L"3"));
    instrument.WriteString(CStr(L"Samples"), CStr(L"Status"), CStr(L"8"));
    instrument.WriteString(CStr(L"Samples"), CStr(L"SortColumn"), CStr(L"5"));
    WriteDirectory(Folder() + L"instrument/", InstrumentIni());

    CFileSelectorInfo info = Samples();
    info.LoadSettingsFromInstrumentIni();
    EXPECT_EQ(info.GetStatus(), 8);
    EXPECT_EQ(info.GetSortColumn(), 3);
    EXPECT_EQ(info.GetSpec().GetFolder(), Folder() + L"instrument/");
}

// Paths are compared by whole folder names after dots and links are resolved, so bobby is not
// inside bob although its text begins the same way.
TEST_F(SelectorInfoTest, AllowedFoldersByWholeComponents)
{
    MakeFolder("data/sub");
    MakeFolder("bob/in");
    MakeFolder("bobby");
    MakeFolder("x");
    std::filesystem::create_directory_symlink(Path("x"), Path("bob/link"));
    std::wstring const F = Folder();
    struct SCase
    {
        std::wstring m_sPath;
        std::wstring m_sRoot;
        bool m_fWithin;
    };
    // A folder counts as within itself, and a closing separator on either side makes no
    // difference. x/../bob/in/ resolves to bob/in/ and is accepted although its text passes
    // through x; bob/../bobby/ resolves to bobby/ and is refused.
    SCase const aCases[] = {
        {F + L"bob/", F + L"bob", true},
        {F + L"bob", F + L"bob/", true},
        {F + L"bob/in/a.SMP", F + L"bob", true},
        {F + L"bob/new/deeper/", F + L"bob", true}, // not there yet: judged by its text
        {F + L"bobby/", F + L"bob", false},
        {F + L"bob/../bobby/", F + L"bob", false},
        {F + L"x/../bob/in/", F + L"bob", true},
        {F + L"bob/link/", F + L"bob", false}, // the link leads out
        {F + L"bob/./in/", F + L"bob/", true},
        {F + L"BOB/in/", F + L"bob", false}, // case counts
        {F + L"bob/in/", L"", false},        // an empty root allows nothing
        {L"", F + L"bob", false},
        {L"/", L"/", true},
        {F + L"bob/in/", L"/", true},
        {L"relative/bob/", L"relative/", false}, // never judged by the working folder
        {F + L"bob/in/", L"bob", false},
    };
    // Narrowing to std::string cuts each wide character down to a char, which will do only for the
    // failure message; the comparison itself uses the wide text.
    for (SCase const& c : aCases)
        EXPECT_EQ(IsPathWithinFolder(CStr(c.m_sPath), CStr(c.m_sRoot)), c.m_fWithin)
            << std::string(c.m_sPath.begin(), c.m_sPath.end()) << " in "
            << std::string(c.m_sRoot.begin(), c.m_sRoot.end());

    // Without the sign-in option every folder is allowed.
    EXPECT_TRUE(IsWithinAllowedFolders(CFileSpec(CStr(F + L"bobby/a.SMP"))));
    // With the option on and nobody signed in, the data folder is still allowed while bobby is
    // not. Signing in as bob then opens bob's folder, but not its neighbour.
    SetOptionKey(eOptionSignIn);
    EXPECT_FALSE(IsWithinAllowedFolders(CFileSpec(CStr(F + L"bobby/a.SMP"))));
    EXPECT_TRUE(IsWithinAllowedFolders(CFileSpec(CStr(F + L"data/sub/a.SMP"))));
    SetSignedInUser(CStr(F + L"bob"));
    EXPECT_TRUE(IsWithinAllowedFolders(CFileSpec(CStr(F + L"bob/in/a.SMP"))));
    EXPECT_FALSE(IsWithinAllowedFolders(CFileSpec(CStr(F + L"bobby/a.SMP"))));
}

TEST_F(SelectorInfoTest, SetDirectorySparesDefaultAndLibraryRecords)
{
    CFileSelectorInfo info = Samples();
    info.SetDirectory(CStr(L"/lab/"));
    EXPECT_EQ(info.GetSpec().GetPath(), L"/lab/*.SMP");
    EXPECT_EQ(info.GetDirectoryText(), L"/lab/");
    EXPECT_EQ(info.GetLibraryPath(), L"");

    CFileSelectorInfo def = CFileSelectorInfo::GetDefault();
    def.SetDirectory(CStr(L"/lab/"));
    EXPECT_EQ(def.GetSpec().GetPath(), L"*.*");

    WriteFile("libs/Methods.library-ms", "<library version=\"1\"/>");
    CFileSelectorInfo library = Samples();
    library.SetLibraryPath(CFileSpec(CStr(Folder() + L"libs/Missing.library-ms")));
    EXPECT_EQ(library.GetLibraryPath(), L""); // no such file: ignored
    library.SetLibraryPath(CFileSpec(CStr(Folder() + L"libs/Methods.library-ms")));
    EXPECT_EQ(library.GetLibraryPath(), Folder() + L"libs/Methods.library-ms");
    // Once a library is set, the directory text is the library file; for the plain record above it
    // was the folder.
    EXPECT_EQ(library.GetDirectoryText(), Folder() + L"libs/Methods.library-ms");
    library.SetDirectory(CStr(L"/lab/"));
    EXPECT_EQ(library.GetLibraryPath(), Folder() + L"libs/Methods.library-ms");
}

// The saving happens when the subsystem is destroyed, so the inner block must end before the ini
// file is read. Unlike the record of an unknown kind, those of kinds 1 and 8 keep what is set
// through the returned references.
TEST_F(SelectorInfoTest, TheFileSubsystemSavesEveryRecordWhenItGoes)
{
    MakeFolder("tubes");
    {
        CFileSubsystem files(CStr(L"4175"));
        files.SetUp();
        files.GetSelectorInfo(1).SetStatus(2);
        CFileSelectorInfo& tables = files.GetSelectorInfo(8);
        tables.SetStatus(1);
        tables.SetDirectory(CStr(Folder() + L"tubes/"));
    }
    CIniFile const ini(AppIni());
    // ReadInt gives its last argument for an absent key, so a -1 below would mean that nothing was
    // saved.
    int iStatus = -1;
    ini.ReadInt(CStr(L"SampleDirectoryInfo"), CStr(L"Status"), iStatus, -1);
    EXPECT_EQ(iStatus, 2);
    ini.ReadInt(CStr(L"ZTableDirectoryInfo"), CStr(L"Status"), iStatus, -1);
    EXPECT_EQ(iStatus, 1);
    CStr sFolder;
    ini.ReadString(CStr(L"ZTableDirectoryInfo"), CStr(L"Directory"), sFolder, 1000, CStr());
    EXPECT_EQ(sFolder, Folder() + L"tubes/");
}

TEST_F(SelectorInfoTest, SettingsHubPaths)
{
    CDefaults& defaults = CDefaults::Instance();
    defaults.SetDataFolder(CStr(L"/lab/data"));
    EXPECT_EQ(defaults.GetDataFolder(), L"/lab/data/"); // the closing separator added
    defaults.SetDataFolder(CStr(L"/lab/data/"));
    EXPECT_EQ(defaults.GetDataFolder(), L"/lab/data/");
    // An empty instrument file makes the application's ini file take its place, so a reader of
    // instrument settings still gets a file name.
    defaults.SetInstrumentIniFile(CFileSpec());
    EXPECT_EQ(defaults.GetInstrumentIniFile(), defaults.GetApplicationIniFile());
}
