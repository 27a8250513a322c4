// The file subsystem in a temporary data folder with the test's own settings file: the
// selector records of the data kinds, the options read and written in "private", the
// default documents, and the option commands on a main menu of the window model.
#include "appmainwnd.h"
#include "coordsubset.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "programpath.h"
#include "selectortestenv.h"
#include "winmodel.h"
#include "zmenu.h"

#include "../../tests/textdocument.h"

#include <gtest/gtest.h>

namespace
{
// A default document that counts its going.
class CDefaultDoc : public CTextDocument
{
public:
    // piGone points to a counter that the document raises when it is destroyed, so the counter's
    // owner has to outlive the document.
    CDefaultDoc(std::uint16_t uwType, CFileManager& manager, CFileSpec const& path, int* piGone)
        : CTextDocument(uwType, &manager, path, 4), m_piGone(piGone)
    {
        m_sData = "defaults";
    }
    ~CDefaultDoc() override { ++*m_piGone; }

    int* m_piGone;
};

// Makes the default sample and then the documents of the listed types; a document of a
// path in a missing folder does not load.
class CTestApp : public CFileSubsystemApp
{
public:
    CCoordSubset* CreateDefaultSample(CFileManager& manager, CFileSpec const& path,
                                      int iMode) override
    {
        EXPECT_EQ(iMode, 4);
        return Make(1401, manager, path);
    }
    // Hands out the next entry of m_Further on each call, and null once the list is used up. An
    // entry with a name becomes a file beside the path passed in; an empty name leads to a folder
    // that does not exist, which makes the load fail.
    CCoordSubset* CreateDefaultDocument(CFileManager& manager, CFileSpec const& path, int) override
    {
        if (m_uiNext >= m_Further.size())
            return nullptr;
        auto const [uwType, sFile] = m_Further[m_uiNext++];
        CFileSpec other = path;
        other.SetPath(
            CStr(sFile.empty() ? L"/no/such/folder/x.dft" : path.GetFolder().Text() + sFile));
        return Make(uwType, manager, other);
    }
    CCoordSubset* Make(std::uint16_t uwType, CFileManager& manager, CFileSpec const& path)
    {
        // The result of loading is not looked at here. The document is returned even if it failed,
        // and the subsystem then has to notice that and free it.
        auto* p = new CDefaultDoc(uwType, manager, path, &m_iGone);
        p->ConnectAndLoad();
        return p;
    }

    std::vector<std::pair<std::uint16_t, std::wstring>> m_Further;
    std::size_t m_uiNext = 0;
    int m_iGone = 0;
};

// Provides a main window with a menu of option commands for the subsystem to bind to. The
// subsystem is not made in SetUp but in Make, so that each test can first write the settings file
// it should start from.
class FileSubsystemTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the program path below is built from Folder().
        SelectorTest::SetUp();
        // The default sample lies beside the program.
        SetProgramFileSpec(CFileSpec(CStr(Folder() + L"4175")));
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 800, 600};
        m_pMain = m_model.CreateWindow(main);
        for (unsigned int uId :
             {1092u, 1093u, 1094u, 1095u, 1096u, 1102u, 1103u, 1104u, 1183u, 1184u})
            m_menu.AppendItem(uId, L"item");
        m_model.SetMenu(m_pMain->GetHandle(), &m_menu);
        SetAppMainWnd(m_pMain);
        // The hooks are static and outlive a single subsystem, so a password handler left by
        // another test would answer here if they were not reset.
        CFileSubsystem::GetHooks() = {};
        s_iAsked = 0;
    }
    void TearDown() override
    {
        // The subsystem goes first: it writes its options as it is destroyed and is bound to the
        // menu, so file, window and menu must still be there. The menu is then taken off the
        // window before either of them is destroyed as a member.
        m_pSubsystem.reset();
        CFileSubsystem::GetHooks() = {};
        m_model.SetMenu(m_pMain->GetHandle(), nullptr);
        SetAppMainWnd(nullptr);
        SetProgramFileSpec(CFileSpec());
        SelectorTest::TearDown();
    }

    std::filesystem::path Ini() const { return Path("4175.INI"); }
    // Replaces the whole settings file with a private section and then starts a subsystem on it.
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // subsystem reads it.
    void Make(std::string const& sPrivate)
    {
        std::ofstream(Ini(), std::ios::binary) << "[private]\n" << sPrivate;
        m_pSubsystem = std::make_unique<CFileSubsystem>(CStr(L"4175"));
        m_pSubsystem->SetUp();
        m_pSubsystem->BindMenuCommands();
    }
    // The default kind carries out a command. With eEventCommandUpdate the menu's check marks are
    // brought up to date instead, which the tests do before they call Checked.
    int Fire(unsigned int uId, int iKind = eEventCommand)
    {
        return m_menu.FireEvent(m_pMain, iKind, uId);
    }
    bool Checked(unsigned int uId) const
    {
        return (m_menu.GetMenuState(uId) & CMenu::eChecked) != 0;
    }
    // The comma operator counts the question and then gives the answer. The function is static
    // because the hook takes a plain function pointer, and so the counter has to be static too.
    static bool Refuse(int) { return ++s_iAsked, false; }
    static bool Accept(int) { return ++s_iAsked, true; }

    static int s_iAsked;
    CWinModel m_model;
    CWnd* m_pMain = nullptr;
    zMenu m_menu;
    std::unique_ptr<CFileSubsystem> m_pSubsystem;
};
int FileSubsystemTest::s_iAsked = 0;

// Compares a sample of the records with their expected names, default folders, patterns and
// messages. Kinds 0 and 22 lie on either side of the listed kinds and have no record.
TEST_F(FileSubsystemTest, EachDataKindHasItsRecordAndFileTypesFindTheirs)
{
    Make("");
    struct SRow
    {
        int m_iKind;
        wchar_t const* m_pszName;
        wchar_t const* m_pszFolder;
        wchar_t const* m_pszPattern;
        int m_iTitle;
    };
    SRow const aRows[] = {
        {1, L"SampleDirectoryInfo", L"data", L"*.SMP", 1944},
        {4, L"ScriptUserDiagDirectoryInfo", L"service/userdiag", L"*.ZEZ", 2063},
        {8, L"ZTableDirectoryInfo", L"", L"*.*", 1951},
        {18, L"MassSpecDirectoryInfo", L"", L"", 3317},
        {21, L"SPCDirectoryInfo", L"spc", L"*.SPC", 1954},
    };
    for (SRow const& row : aRows)
    {
        ASSERT_TRUE(m_pSubsystem->HasSelectorInfo(row.m_iKind)) << row.m_iKind;
        CFileSelectorInfo const& info = m_pSubsystem->GetSelectorInfo(row.m_iKind);
        EXPECT_EQ(info.GetName(), CStr(row.m_pszName));
        EXPECT_EQ(info.GetDefaultFolder(), CStr(row.m_pszFolder));
        EXPECT_EQ(info.GetSpec().GetFileName(), CStr(row.m_pszPattern)) << row.m_iKind;
        EXPECT_EQ(info.GetFolderMessage(), row.m_iTitle);
        EXPECT_EQ(info.GetStatus(), 0);
    }
    EXPECT_FALSE(m_pSubsystem->HasSelectorInfo(0));
    EXPECT_FALSE(m_pSubsystem->HasSelectorInfo(22));
    m_pSubsystem->GetSelectorInfo(22).SetStatus(5);
    EXPECT_TRUE(m_pSubsystem->GetSelectorInfo(22).IsLike(CFileSelectorInfo::GetDefault()))
        << "changes do not stick to the default record";

    // Pairs of file type and kind. Several types share one record, such as 4, 9, 16 and 44 with
    // kind 7, and kind 0 means that the type has none of its own.
    std::pair<int, int> const aTypes[] = {{1, 1},   {2, 2},  {4, 7},   {9, 7},   {16, 7},
                                          {44, 7},  {7, 21}, {14, 10}, {27, 10}, {31, 10},
                                          {18, 3},  {25, 3}, {34, 16}, {52, 11}, {56, 18},
                                          {60, 18}, {3, 0},  {10, 0},  {26, 0},  {61, 0}};
    for (auto const& [iType, iKind] : aTypes)
    {
        EXPECT_EQ(CFileSubsystem::GetKindForFileType(iType), iKind) << iType;
        // Addresses are compared because both lookups must reach the same object; a status set by
        // way of the file type would otherwise be missing from the record of the kind. Types with
        // kind 0 meet in the shared default record.
        EXPECT_EQ(&m_pSubsystem->GetSelectorInfoForFileType(iType),
                  &m_pSubsystem->GetSelectorInfo(iKind));
    }
}

// Odd values are corrected as they are read: ExportDest=7 becomes 0, UserType=2 becomes 0 and
// RestrictUser=5 becomes 1. An absent key is a different case from a bad value, since a missing
// ExportDest gives 2.
TEST_F(FileSubsystemTest, OptionsAreReadWithTheirDefaultsAndCorrections)
{
    // The option key and the check mark are set by hand while the file has no ShowCupProperties,
    // so the test can see that an absent switch leaves both alone.
    SetOptionKey(CFileSubsystem::eCupOptionKey);
    m_menu.CheckMenuItem(CFileSubsystem::eCupCommand, true);
    Make("ExportDest=7\nPrintDest=2\nUserType=2\nRestrictUser=5\nShowAsphaltOption=1\n");
    // The switch is an optional, so a key that is not in the file can be told from a stored 0.
    EXPECT_FALSE(m_pSubsystem->m_pShowCupProperties.has_value());
    EXPECT_TRUE(IsOptionKey(CFileSubsystem::eCupOptionKey)) << "left as it was";
    EXPECT_EQ(m_pSubsystem->m_pShowAsphaltOption, std::optional<bool>(true));
    EXPECT_TRUE(IsOptionKey(CFileSubsystem::eAsphaltOptionKey));
    EXPECT_EQ(*m_pSubsystem->m_pExportDest, 0);
    EXPECT_EQ(*m_pSubsystem->m_pPrintDest, 2);
    EXPECT_EQ(*m_pSubsystem->m_pReportDest, 0);
    EXPECT_EQ(m_pSubsystem->m_fUserType1, 0) << "only 1 is user type 1";
    EXPECT_EQ(m_pSubsystem->m_fRestricted, 1);
    EXPECT_TRUE(m_pSubsystem->m_fShowDegasConditions);
    EXPECT_TRUE(m_pSubsystem->m_fWarnIfNoShield);
    EXPECT_FALSE(m_pSubsystem->IsAlwaysOpenEditView());

    Fire(0, eEventCommandUpdate);
    EXPECT_TRUE(Checked(CFileSubsystem::eCupCommand)) << "an absent switch leaves its item";
    EXPECT_TRUE(Checked(CFileSubsystem::eAsphaltCommand));
    EXPECT_TRUE(Checked(CFileSubsystem::eRestrictedCommand));
    EXPECT_FALSE(Checked(CFileSubsystem::eBasicCommand));

    // The old subsystem must go before Make writes the file. It saves its options when destroyed,
    // and inside Make that would happen after the new text was written, replacing the settings
    // under test.
    m_pSubsystem.reset();
    Make("");
    EXPECT_EQ(*m_pSubsystem->m_pExportDest, 2) << "absent: 2";
}

// Three sources meet in the written file: ShowDegasConditions keeps the 0 it was read with,
// AlwaysOpenEditView has the value changed in memory, and the other keys get their defaults.
TEST_F(FileSubsystemTest, OptionsAreWrittenWhenItGoes)
{
    Make("ShowDegasConditions=0\n");
    m_pSubsystem->m_fAlwaysOpenEditView = true;
    m_pSubsystem.reset();
    CIniFile const ini{CFileSpec(CStr(Ini().wstring()))};
    struct SKey
    {
        wchar_t const* m_pszKey;
        int m_iValue;
    };
    SKey const aKeys[] = {
        {L"UserType", 0},       {L"RestrictUser", 0},       {L"ShowDegasConditions", 0},
        {L"WarnIfNoShield", 1}, {L"AlwaysOpenEditView", 1}, {L"ReportDest", 0},
        {L"PrintDest", 0},      {L"ListDest", 0},           {L"ExportDest", 2}};
    for (SKey const& key : aKeys)
    {
        // None of the expected values is -5, so reading it back would mean that the key is missing
        // from the file.
        int i = -5;
        ini.ReadInt(CIniFile::ePrivate, CStr(key.m_pszKey), i, -5);
        EXPECT_EQ(i, key.m_iValue) << std::wstring(key.m_pszKey);
    }
    int i = 0;
    ini.ReadInt(CIniFile::ePrivate, CStr(L"ShowCupProperties"), i, -5);
    EXPECT_EQ(i, -5) << "absent switches are not written";
    CStr sDirectory;
    // The selector records are saved along with the options, even though this test changed none of
    // them. Only the presence of a folder is checked.
    ini.ReadString(CStr(L"SampleDirectoryInfo"), CStr(L"Directory"), sDirectory, 1000, CStr());
    EXPECT_FALSE(sDirectory.IsEmpty());
}

TEST_F(FileSubsystemTest, ProtectedModeCommandsNeedTheOptionPassword)
{
    Make("RestrictUser=1\n");
    std::string const sBefore = FileBytes(Ini().string());
    for (unsigned int uId : {1092u, 1094u, 1095u})
    {
        CFileSubsystem::GetHooks().m_pfnAskOptionPassword = &Refuse;
        // The result is 1 although the password was refused: it tells that the command was
        // handled, not that it changed anything.
        EXPECT_EQ(Fire(uId), 1);
        EXPECT_EQ(m_pSubsystem->m_fRestricted, 1) << uId;
        EXPECT_EQ(m_pSubsystem->m_fUserType1, 0) << uId;
    }
    EXPECT_EQ(s_iAsked, 3);
    EXPECT_EQ(FileBytes(Ini().string()), sBefore) << "a refusal writes nothing";
    CFileSubsystem::GetHooks().m_pfnAskOptionPassword = nullptr;
    Fire(1094);
    EXPECT_EQ(m_pSubsystem->m_fRestricted, 1) << "no dialog, no change";

    CFileSubsystem::GetHooks().m_pfnAskOptionPassword = &Accept;
    // One accepted password both selects user type 1 and lifts the restriction, which is why 1092
    // below runs without asking.
    Fire(1095);
    EXPECT_EQ(m_pSubsystem->m_fUserType1, 1);
    EXPECT_EQ(m_pSubsystem->m_fRestricted, 0);
    s_iAsked = 0;
    Fire(1092);
    EXPECT_EQ(m_pSubsystem->m_fUserType1, 0);
    EXPECT_EQ(s_iAsked, 0) << "not restricted: no password";
    // Restricting asks for a new password once.
    CFileSubsystem::GetHooks().m_pfnAskOptionPassword = &Refuse;
    Fire(1093);
    EXPECT_EQ(m_pSubsystem->m_fRestricted, 0);
    CFileSubsystem::GetHooks().m_pfnAskOptionPassword = &Accept;
    Fire(1093);
    EXPECT_EQ(m_pSubsystem->m_fRestricted, 1);
    int i = 0;
    // The file is read while the subsystem is still alive, so the 1 was written by the command
    // itself and not by the saving at the end.
    CIniFile{CFileSpec(CStr(Ini().wstring()))}.ReadInt(CIniFile::ePrivate, CStr(L"RestrictUser"), i,
                                                       0);
    EXPECT_EQ(i, 1);
}

TEST_F(FileSubsystemTest, SwitchCommandsToggleAndWrite)
{
    Make("ShowSplash=3\n");
    // The command turns 1 off and any other value into 1, so the 3 from the file first becomes 1,
    // and the second call switches it off.
    Fire(1096);
    EXPECT_TRUE(m_pSubsystem->IsSplashWanted()) << "anything but 1 becomes 1";
    Fire(1096);
    EXPECT_FALSE(m_pSubsystem->IsSplashWanted());
    // The switch has no value at first, and toggling it from there gives true. The option key
    // follows it in both directions.
    Fire(1103);
    EXPECT_EQ(m_pSubsystem->m_pShowCupProperties, std::optional<bool>(true));
    EXPECT_TRUE(IsOptionKey(CFileSubsystem::eCupOptionKey));
    Fire(1103);
    EXPECT_FALSE(IsOptionKey(CFileSubsystem::eCupOptionKey));
    // Neither key is in the file, so both commands start from the defaults: 1183 takes the degas
    // conditions from 1 to 0, and 1102 takes the edit view from 0 to 1.
    Fire(1183);
    Fire(1102);
    CIniFile const ini{CFileSpec(CStr(Ini().wstring()))};
    int iCup = -1, iDegas = -1, iEdit = -1;
    ini.ReadInt(CIniFile::ePrivate, CStr(L"ShowCupProperties"), iCup, -1);
    ini.ReadInt(CIniFile::ePrivate, CStr(L"ShowDegasConditions"), iDegas, -1);
    ini.ReadInt(CIniFile::ePrivate, CStr(L"AlwaysOpenEditView"), iEdit, -1);
    EXPECT_EQ(iCup, 0);
    EXPECT_EQ(iDegas, 0);
    EXPECT_EQ(iEdit, 1);
    // The marks are set from the present options and not from the commands that ran, so 1094 is
    // checked although it was not fired here.
    Fire(0, eEventCommandUpdate);
    EXPECT_FALSE(Checked(1103));
    EXPECT_FALSE(Checked(1183));
    EXPECT_TRUE(Checked(1102));
    EXPECT_TRUE(Checked(1094));
}

TEST_F(FileSubsystemTest, DefaultDocumentsStopAtTheFirstThatDoesNotLoad)
{
    Make("");
    // The documents keep a pointer to app.m_iGone, and app is destroyed at the end of the test
    // body, before the fixture's TearDown. The subsystem must therefore be reset inside the test.
    CTestApp app;
    // The second entry has no file name and fails to load. The third could load, but it follows a
    // failure and is dropped as well, so the sample and 1403 remain.
    app.m_Further = {{1403, L"conditions.anc"}, {1404, L""}, {1419, L"cup.cup"}};
    EXPECT_FALSE(m_pSubsystem->CreateDefaultDocuments(app));
    EXPECT_EQ(app.m_uiNext, 3u) << "every further document was asked for";
    EXPECT_EQ(app.m_iGone, 2) << "the one that failed and the one after it";
    CCoordSubset* pSample = m_pSubsystem->GetTypeData(1401);
    ASSERT_NE(pSample, nullptr);
    EXPECT_EQ(pSample->GetSubsetId(), 1401);
    // The sample stands in for types without a document of their own: type 0 gets it, and so does
    // 1419, whose document was dropped.
    EXPECT_EQ(m_pSubsystem->GetTypeData(0), pSample);
    EXPECT_EQ(m_pSubsystem->GetTypeData(1419), pSample) << "none of its own";
    CCoordSubset* pConditions = m_pSubsystem->GetTypeData(1403);
    ASSERT_NE(pConditions, pSample);
    // The lookup also works backwards, from a path to its type, with 0 for a path that belongs to
    // no default document.
    EXPECT_EQ(m_pSubsystem->GetTypeForDefaultPath(pConditions->GetFileSpec()), 1403);
    EXPECT_EQ(m_pSubsystem->GetTypeForDefaultPath(CFileSpec(L"/elsewhere.smp")), 0);
    EXPECT_TRUE(pSample->IsDefaultDocument()) << "the part base asks the subsystem";
    // While the subsystem lives, its file manager is also the one that documents find globally.
    // That pointer must be null after the reset, or it would refer to a destroyed manager.
    EXPECT_EQ(&m_pSubsystem->GetFileManager(), GetDocumentFileManager());
    EXPECT_NE(m_pSubsystem->GetFileManager().GetFileForId(1401), nullptr);

    m_pSubsystem.reset();
    // The two dropped earlier plus the sample and the 1403 document, which the subsystem held
    // until now, make 4.
    EXPECT_EQ(app.m_iGone, 4);
    EXPECT_EQ(GetDocumentFileManager(), nullptr);

    Make("");
    // With nothing further to make, the sample alone counts as success, and it is the single
    // document freed at the end.
    CTestApp plain;
    EXPECT_TRUE(m_pSubsystem->CreateDefaultDocuments(plain));
    m_pSubsystem.reset();
    EXPECT_EQ(plain.m_iGone, 1);
}
} // namespace

namespace
{
// A report that counts its own destruction and otherwise gives minimal answers. Clone returns
// null, so this type does not suit a test that copies reports.
class CCountedReport : public CReportTypeBase
{
public:
    explicit CCountedReport(int* piGone) : CReportTypeBase(nullptr, 0), m_piGone(piGone) {}
    ~CCountedReport() override { ++*m_piGone; }
    std::int16_t GetSubsetId() override { return 3000; }
    void Clear() override {}
    std::uint32_t GetSize() override { return 1; }
    CStr GetTypeName() override { return CStr(L"CCountedReport"); }
    CStr GetName() override { return CStr(); }
    int GetSectionCount() override { return 1; }
    int GetEditorFormId() override { return 0; }
    std::uint16_t GetReportKey() override { return 3000; }
    CStr& GetName(CStr& sOut) override { return sOut; }
    CReportTypeBase* Clone(CCoordSubset* /*pOwner*/) override { return nullptr; }
    int* m_piGone;
};
} // namespace

TEST_F(FileSubsystemTest, TheFirstReportListOfATypeStaysAndItsReportsGoWithTheSubsystem)
{
    Make("");
    // The reports write to this local variable when they are destroyed, so the subsystem holding
    // them has to be reset before the test returns.
    int iGone = 0;
    auto pFirst = std::make_unique<CReportListBase>();
    pFirst->Add(new CCountedReport(&iGone));
    pFirst->Add(new CCountedReport(&iGone));
    // Taken before the move, since pFirst is empty afterwards. It is only compared and does not
    // own the list.
    CReportListBase* const pKept = pFirst.get();
    m_pSubsystem->RegisterReportList(596, std::move(pFirst));
    auto pSecond = std::make_unique<CReportListBase>();
    pSecond->Add(new CCountedReport(&iGone));
    // Only this list is told to own its reports, and its one report goes with the refusal. The
    // first list was not told so, yet its two reports must go with the subsystem: 1 + 2 = 3.
    pSecond->SetOwner(1);
    m_pSubsystem->RegisterReportList(596, std::move(pSecond));
    EXPECT_EQ(iGone, 1) << "a refused list is freed with its reports";
    EXPECT_EQ(m_pSubsystem->GetReportList(596), pKept);
    EXPECT_EQ(m_pSubsystem->GetReportList(597), nullptr);
    m_pSubsystem.reset();
    EXPECT_EQ(iGone, 3) << "a list registered without owning its reports still frees them";
}
