/*
 * Drives the file selector as a user would, on real files in the test's folders, and checks what
 * it lists, where it stands and what it returns. A test first queues keys, clicks and callbacks in
 * m_input; they are played while the selector's modal run is active. Callbacks therefore copy the
 * state of the live controls into locals, and the checks on those follow when the run has
 * returned. A script has to end in a step that closes the dialog, such as Escape or an OK that is
 * accepted. Parameterized suites cover masks, extensions, destinations and refusals, and the row
 * comparison is tested without a dialog.
 */
#include "fileselector.h"

#include "selectordialogenv.h"

#include "comboboxfield.h"
#include "dirselecteditfield.h"
#include "filetypes.h"
#include "shelllibrary.h"
#include "utf8.h"
#include "wineditbrowse.h"

#include "../../tests/runtofile.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace
{
SFileSelectParams Params(int iMode)
{
    return GetFileSelectParams(iMode);
}
} // namespace

class FileSelectorDialogTest : public SelectorDialogTest
{
protected:
    // Three sample files, a tube file and a text document in the samples folder.
    void MakeMixedFolder()
    {
        // The falling last arguments keep S1, S2 and S3 apart and in this order; the subfolder
        // test compares the listed rows with S1, S2, S3 without sorting them first. The statuses
        // 1, 2 and 4 are single bits, so a mask can tell the three files apart.
        MakeDocument(Samples(), L"S1.SMP", L"4175", L"First", L"1", 1700000300);
        MakeDocument(Samples(), L"S2.SMP", L"4175", L"Second", L"2", 1700000200);
        MakeDocument(Samples(), L"S3.SMP", L"4175", L"Third", L"4", 1700000100);
        MakeDocument(Samples(), L"T1.STB", L"4175", L"Tube", L"1");
        MakeDocument(Samples(), L"notes.TXT", L"4175", L"Notes", L"1");
    }
    // Runs the selector with the script given so far; the script ends the dialog.
    bool Run(CFileSelector& selector) { return selector.Run(); }
};

TEST_F(FileSelectorDialogTest, AKnownTypeFiltersTheListAndSelectsTheGivenFileInView)
{
    // S100 to S139 are more rows than the list is meant to show at once. S135 is row 35 of 40 if
    // sorted by name, far enough down that it comes into view only by scrolling.
    for (int i = 0; i < 40; ++i)
        MakeDocument(Samples(), L"S" + std::to_wstring(100 + i) + L".SMP", L"4175",
                     L"Sample " + std::to_wstring(i), L"1");
    MakeDocument(Samples(), L"T1.STB", L"4175", L"Tube", L"1");
    CFileSelector selector(Params(3), CStr(Samples() + L"S135.SMP"), nullptr, 0, CStr(), nullptr);
    std::vector<std::wstring> names;
    std::vector<int> selected;
    std::wstring sName;
    int iTop = -1;
    int iPerPage = 0;
    m_input.Call(
        [&]
        {
            names = Names(selector);
            selected = Selected(selector);
            sName = Control(selector, CFileSelector::eNameId)->GetText();
            CWnd* pList = selector.GetListField()->GetSafeWnd();
            iTop = static_cast<int>(pList->SendMessage(eLvmGetTopIndex));
            iPerPage = static_cast<int>(pList->SendMessage(eLvmGetCountPerPage));
        });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(Run(selector));
    EXPECT_TRUE(selector.IsCancelledChoice());
    ASSERT_EQ(names.size(), 40u); // no tube file
    EXPECT_EQ(selector.GetPattern(), L"*.SMP");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(names[static_cast<std::size_t>(selected.front())], L"S135.SMP");
    // The row is in view if it lies from the top row up to, but not including, top plus rows per
    // page. These two checks would also hold for a list that fits without scrolling, so the top
    // row must be above 0 as well.
    EXPECT_LE(iTop, selected.front());
    EXPECT_LT(selected.front(), iTop + iPerPage);
    EXPECT_GT(iTop, 0); // scrolled there
    EXPECT_EQ(sName, L"S135.SMP");
}

TEST_F(FileSelectorDialogTest, ALibraryListsItsFoldersWithEachRowsOwnFolder)
{
    MakeFolder("data/m1");
    MakeFolder("data/m2");
    MakeDocument(DataFolder() + L"m1/", L"A.MTH", L"4175", L"Method A", L"1");
    MakeDocument(DataFolder() + L"m2/", L"B.MTH", L"4175", L"Method B", L"1");
    MakeDocument(DataFolder() + L"m2/", L"C.SMP", L"4175", L"Not a method", L"1");
    WriteFile("data/libs/Methods.library-ms",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library version=\"1\">\n"
              "  <folder path=\"" +
                  Path("data/m1/").string() + "\"/>\n  <folder path=\"" +
                  Path("data/m2/").string() + "\" defaultSave=\"1\"/>\n</library>\n");
    // The hooks make the file manager recognise a library file and read the folders named in it.
    // They are set before the selector is built, because the selector gets the library's path in
    // its constructor.
    CFileManager::SetShellLibraryHooks(IsShellLibrarySpec, GetLibraryFolders);
    CStr const sLibrary(DataFolder() + L"libs/Methods.library-ms");
    CFileSelectorInfo info(CStr(L"Methods"), CStr(), CStr(L"*.MTH"), 0, 0);
    info.SetLibraryPath(CFileSpec(sLibrary));
    // Ties group 3 to the library's path before the selector opens that path. The selector itself
    // is passed no record, as its third argument is null.
    StoreLibraryInfo(3, info, true);

    SFileSelectParams params = Params(3);
    params.SetPattern(CStr(L"*.MTH"));
    params.SetMultiSelect(true);
    CFileSelector selector(params, sLibrary, nullptr, 0, CStr(), nullptr);
    ASSERT_EQ(selector.GetFilters().GetCount(), 1u);
    EXPECT_EQ(selector.GetFilters().GetPattern(0), L"*.MTH"); // the type of library group 3
    // The folder shown stays the library file itself and is neither m1 nor m2. A chosen path can
    // therefore not be made from the folder text and a file name; it needs the folder kept with
    // the row, which the two paths at the end prove.
    EXPECT_EQ(selector.GetFolderText(), sLibrary);
    std::vector<std::wstring> names;
    m_input.Call(
        [&]
        {
            names = Names(selector);
            SelectRow(selector, 0);
            SelectRow(selector, 1);
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(Run(selector));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A.MTH", L"B.MTH"}));
    std::vector<CStr> paths = selector.GetSelectedPaths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<CStr>{CStr(DataFolder() + L"m1/A.MTH"),
                                        CStr(DataFolder() + L"m2/B.MTH")}));
}

// With a single row the result must still come from the row's own folder. A.MTH lies in m1 while
// m2 is marked as the default for saving, so a selector that fell back on the default folder would
// return a path that does not exist.
TEST_F(FileSelectorDialogTest, OneRowOfALibraryIsChosenInItsOwnFolder)
{
    MakeFolder("data/m1");
    MakeFolder("data/m2");
    MakeDocument(DataFolder() + L"m1/", L"A.MTH", L"4175", L"Method A", L"1");
    MakeDocument(DataFolder() + L"m2/", L"B.MTH", L"4175", L"Method B", L"1");
    WriteFile("data/libs/Methods.library-ms",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library version=\"1\">\n"
              "  <folder path=\"" +
                  Path("data/m1/").string() + "\"/>\n  <folder path=\"" +
                  Path("data/m2/").string() + "\" defaultSave=\"1\"/>\n</library>\n");
    CFileManager::SetShellLibraryHooks(IsShellLibrarySpec, GetLibraryFolders);
    SFileSelectParams params = Params(3);
    params.SetPattern(CStr(L"*.MTH"));
    CFileSelector selector(params, CStr(DataFolder() + L"libs/Methods.library-ms"), nullptr, 0,
                           CStr(), nullptr);
    m_input.Call(
        [&]
        {
            std::vector<std::wstring> const names = Names(selector);
            auto const it = std::find(names.begin(), names.end(), L"A.MTH");
            // A failed assertion leaves this callback and not the test. The script then goes on
            // with the OK click without a selected row.
            ASSERT_NE(it, names.end());
            SelectRow(selector, static_cast<int>(it - names.begin()));
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector.Run());
    EXPECT_EQ(selector.GetSelectedPaths(), (std::vector<CStr>{CStr(DataFolder() + L"m1/A.MTH")}));
}

TEST_F(FileSelectorDialogTest, StatusMaskOffersItsStatusesAndTheChoiceFiltersByBits)
{
    MakeDocument(Samples(), L"E.SMP", L"4175", L"Entered", L"1");
    MakeDocument(Samples(), L"P.SMP", L"4175", L"In progress", L"2");
    MakeDocument(Samples(), L"EP.SMP", L"4175", L"Both", L"3");
    MakeDocument(Samples(), L"C.SMP", L"4175", L"Complete", L"4");
    MakeDocument(Samples(), L"F.SMP", L"4175", L"Failed", L"8");
    MakeDocument(Samples(), L"N.SMP", L"4175", L"No status", L"");
    MakeDocument(Samples(), L"X.SMP", L"4175", L"Status 128", L"128");
    // Mask 3 is made of the bits 1 and 2. The statuses 1, 2 and 3 share a bit with it and are
    // listed; 4, 8, 128 and the file without a status share none and are left out.
    CFileSelector selector(Params(3), CStr(Samples() + L"*.SMP"), nullptr, 3, CStr(), nullptr);
    std::vector<std::uint32_t> offered;
    std::vector<std::wstring> all, chosen2;
    m_input.Call(
        [&]
        {
            auto* pCombo =
                dynamic_cast<CVXComboBoxField*>(selector.FindField(CFileSelector::eStatusId));
            for (int i = 0; i < pCombo->GetCount(); ++i)
                offered.push_back(pCombo->GetItemData(i));
            all = Names(selector);
            // Position 2 holds value 2, as the combo offers 0, 1 and 2 in that order. EP.SMP stays
            // because 3 & 2 is 2, while E.SMP goes because 1 & 2 is 0; a test for equal values
            // would lose EP.SMP.
            pCombo->SetSelection(2, true); // "In progress", value 2
            pCombo->Commit();
            selector.OnStatusChanged();
            chosen2 = Names(selector);
        });
    m_input.Key(eVkEscape);
    Run(selector);
    EXPECT_EQ(offered, (std::vector<std::uint32_t>{0, 1, 2}));
    // Statuses 4 and 8 are excluded by the listing itself.
    for (SFileListRow const& entry : selector.GetEntries())
    {
        EXPECT_TRUE(entry.m_uwNumber != 4 && entry.m_uwNumber != 8) << entry.m_sFileName.Text();
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::wstring>{L"E.SMP", L"EP.SMP", L"P.SMP"}));
    std::sort(chosen2.begin(), chosen2.end());
    EXPECT_EQ(chosen2, (std::vector<std::wstring>{L"EP.SMP", L"P.SMP"}));
}

// The status rules of the modes that stood in for the system's dialog.
struct SMaskCase
{
    // Becomes part of the test's name in the suite below, so it has to be unique there and made of
    // letters and digits.
    char const* m_pszName;
    std::uint32_t m_ulMask;
    std::vector<std::wstring> m_Listed;
};

class StatusMaskCases : public SelectorDialogTest, public testing::WithParamInterface<SMaskCase>
{
};

TEST_P(StatusMaskCases, ListOnlyTheFilesTheMaskAllows)
{
    MakeDocument(Samples(), L"one.SMP", L"4175", L"", L"1");
    MakeDocument(Samples(), L"six.SMP", L"4175", L"", L"6");
    MakeDocument(Samples(), L"x128.SMP", L"4175", L"", L"128");
    MakeDocument(Samples(), L"raw256.SMP", L"4175", L"", L"256");
    MakeDocument(Samples(), L"raw16.SMP", L"4175", L"", L"16");
    SFileSelectParams params = Params(6); // no status combo: the mask alone decides
    params.SetPattern(CStr(L"*.SMP"));
    params.SetMustExist(false);
    CFileSelector selector(params, CStr(Samples() + L"*.SMP"), nullptr, GetParam().m_ulMask, CStr(),
                           nullptr);
    selector.AddTypeFilter(1);
    std::vector<std::wstring> names;
    m_input.Call([&] { names = Names(selector); });
    m_input.Key(eVkEscape);
    selector.Run();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, GetParam().m_Listed);
}

// Mask 0 lets all but status 128 through. Mask 4 takes six.SMP, since 6 & 4 is 4, and drops
// one.SMP, since 1 & 4 is 0. Mask 256 takes raw256.SMP alone: raw16.SMP has the translated value
// as its status and still stays out.
INSTANTIATE_TEST_SUITE_P(
    Masks, StatusMaskCases,
    testing::Values(SMaskCase{"Zero", 0, {L"one.SMP", L"raw16.SMP", L"raw256.SMP", L"six.SMP"}},
                    SMaskCase{"Four", 4, {L"six.SMP"}},
                    // 256 stands for 16 after translation, but the raw value counts here.
                    SMaskCase{"TwoFiftySix", 256, {L"raw256.SMP"}}),
    [](testing::TestParamInfo<SMaskCase> const& info) { return info.param.m_pszName; });

TEST_F(FileSelectorDialogTest, ApplicationsDecideWhichFilesAreShown)
{
    MakeDocument(Samples(), L"own.SMP", L"4175", L"", L"1");
    MakeDocument(Samples(), L"none.SMP", L"", L"", L"1");
    MakeDocument(Samples(), L"other.SMP", L"Other", L"", L"1");
    MakeDocument(Samples(), L"friend.SMP", L"Friend", L"", L"1");
    MakeDocument(Samples(), L"shunned.SMP", L"4175x", L"", L"1");
    // The name is registered as an application's, so shunned.SMP should be missing because of the
    // exclusion below and not because its creator is unknown.
    m_pManager->AddApplicationName(5, CStr(L"4175x"));
    SFileSelectParams params = Params(3);
    CFileSelector selector(params, CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    selector.AddAllowedApplication(CStr(L"Friend"));
    selector.AddExcludedApplication(CStr(L"4175x"));
    std::vector<std::wstring> names;
    m_input.Call([&] { names = Names(selector); });
    m_input.Key(eVkEscape);
    selector.Run();
    std::sort(names.begin(), names.end());
    // A file without a creator is shown, unlike other.SMP, whose creator is neither the program's
    // own nor allowed by the test.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"friend.SMP", L"none.SMP", L"own.SMP"}));
}

TEST_F(FileSelectorDialogTest, TypingAPatternRefiltersAndAFullPathMovesTheFolder)
{
    MakeMixedFolder();
    MakeFolder("data/other");
    MakeDocument(DataFolder() + L"other/", L"O.SMP", L"4175", L"Elsewhere", L"1");
    // Mode 1 has no type rules: every pattern typed lists what it matches.
    CFileSelector selector(Params(1), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    std::vector<std::wstring> before, txt, moved;
    bool fOpen = false;
    std::wstring sFolderField;
    m_input.Call([&] { before = Names(selector); });
    TypeInto(CFileSelector::eNameId, L"*.TXT");
    m_input.Call(
        [&]
        {
            txt = Names(selector);
            fOpen = selector.GetWnd() != nullptr;
        });
    // Enter applies a pattern too, and the dialog stays open.
    std::vector<std::wstring> smp;
    m_input.Call(
        [this]
        {
            CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
            CWnd* pEdit = pDialog->GetDlgItem(CFileSelector::eNameId);
            m_model.SetFocus(pEdit->GetHandle());
            // Selecting from 0 to -1 marks the whole text, so the pattern typed next replaces what
            // the field holds and is not added to it.
            pEdit->SendMessage(eEmSetSel, 0, -1);
        });
    m_input.Type(L"S*.SMP").Key(eVkReturn);
    m_input.Call([&] { smp = Names(selector); });
    // The text carries a folder and a pattern. The folder part moves the dialog and the last part
    // filters there, so O.SMP is the one row, and the folder field shows the new folder without
    // the pattern.
    TypeInto(CFileSelector::eNameId, DataFolder() + L"other/*.SMP");
    m_input.Call(
        [&]
        {
            moved = Names(selector);
            sFolderField = Control(selector, CFileSelector::eFolderId)->GetText();
        });
    m_input.Key(eVkEscape);
    selector.Run();
    EXPECT_EQ(before.size(), 3u);
    EXPECT_TRUE(fOpen);
    EXPECT_EQ(txt, (std::vector<std::wstring>{L"notes.TXT"}));
    std::sort(smp.begin(), smp.end());
    EXPECT_EQ(smp, (std::vector<std::wstring>{L"S1.SMP", L"S2.SMP", L"S3.SMP"}));
    EXPECT_EQ(moved, (std::vector<std::wstring>{L"O.SMP"}));
    EXPECT_EQ(sFolderField, DataFolder() + L"other/");
    EXPECT_EQ(selector.GetFolderText(), DataFolder() + L"other/");
}

TEST_F(FileSelectorDialogTest, SavingOverAnExistingTubeAsksFirst)
{
    MakeDocument(Samples(), L"T1.STB", L"4175", L"Tube", L"1");
    for (int iAnswer : {eAnswerNo, eAnswerOkYes})
    {
        m_Shown.clear();
        // Supplies the reply to the question. Both lists are set afresh in each pass, so the check
        // below sees exactly the one question of that pass.
        m_Answers = {iAnswer};
        CFileSelector selector(Params(16), CStr(Samples() + L"T1.STB"), nullptr, 0, CStr(),
                               nullptr);
        bool fOpenAfterNo = false;
        m_input.Click(CFileSelector::eOkId);
        m_input.Call([&] { fOpenAfterNo = selector.GetWnd() != nullptr; });
        // After No the dialog is still open and needs Escape to end the run. After Yes the OK
        // click has already closed it.
        if (iAnswer == eAnswerNo)
            m_input.Key(eVkEscape);
        bool const fChosen = selector.Run();
        EXPECT_EQ(ShownOfKind(eMsgAskYesNo),
                  (std::vector<std::wstring>{
                      Format(CFileSelector::eTextOverwrite, Samples() + L"T1.STB")}));
        EXPECT_EQ(fChosen, iAnswer == eAnswerOkYes);
        if (iAnswer == eAnswerNo)
        {
            EXPECT_TRUE(fOpenAfterNo);
        }
        else
        {
            EXPECT_EQ(selector.GetSelectedPath(), Samples() + L"T1.STB");
        }
    }
}

// Both passes expect the question to name NEW.SMP although NEW was typed. The extension is
// therefore added before the user is asked, and the name confirmed is the name returned. No leaves
// the dialog open, so that pass ends with Escape.
TEST_F(FileSelectorDialogTest, ANewNameInModeThreeIsAskedAboutAndGetsTheExtension)
{
    MakeMixedFolder();
    for (int iAnswer : {eAnswerNo, eAnswerOkYes})
    {
        m_Shown.clear();
        m_Answers = {iAnswer};
        CFileSelector selector(Params(3), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
        TypeInto(CFileSelector::eNameId, L"NEW");
        m_input.Click(CFileSelector::eOkId);
        if (iAnswer == eAnswerNo)
            m_input.Key(eVkEscape);
        bool const fChosen = selector.Run();
        EXPECT_EQ(ShownOfKind(eMsgAskYesNo),
                  (std::vector<std::wstring>{Format(CFileSelector::eTextCreateNew, L"NEW.SMP")}));
        EXPECT_EQ(fChosen, iAnswer == eAnswerOkYes);
        if (fChosen)
        {
            EXPECT_EQ(selector.GetSelectedPath(), Samples() + L"NEW.SMP");
        }
    }
}

TEST_F(FileSelectorDialogTest, ThreeSelectedRowsGiveThreePathsInListOrder)
{
    MakeMixedFolder();
    MakeDocument(Samples(), L"S4.SMP", L"4175", L"Fourth", L"1", 1700000000);
    CFileSelector selector(Params(11), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    std::vector<std::wstring> names;
    m_input.Call(
        [&]
        {
            // Rows are picked in the order 3, 0, 2, but the paths are expected as 0, 2, 3: list
            // order wins over the order of picking. The names are read from the list, so the test
            // does not depend on how the list is sorted.
            names = Names(selector);
            SelectRow(selector, 3);
            SelectRow(selector, 0);
            SelectRow(selector, 2);
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector.Run());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(selector.GetSelectedPaths(),
              (std::vector<CStr>{CStr(Samples() + names[0]), CStr(Samples() + names[2]),
                                 CStr(Samples() + names[3])}));
    EXPECT_EQ(selector.GetFileNameText(), L"*.SMP"); // the name field showed the pattern
}

TEST_F(FileSelectorDialogTest, SavingOverAFileWithoutOverwriteIsRefused)
{
    MakeMixedFolder();
    SFileSelectParams params = Params(15);
    // With overwriting off an existing file brings a plain message and no question, so there is no
    // answer that could let the choice through. The dialog stays open, and Escape has to end the
    // run.
    params.m_fAllowOverwrite = false;
    CFileSelector selector(params, CStr(Samples() + L"S1.SMP"), nullptr, 0, CStr(), nullptr);
    bool fOpen = false;
    m_input.Click(CFileSelector::eOkId);
    m_input.Call([&] { fOpen = selector.GetWnd() != nullptr; });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(selector.Run());
    EXPECT_TRUE(fOpen);
    EXPECT_EQ(ShownOfKind(eMsgShow),
              (std::vector<std::wstring>{Format(CFileSelector::eTextNoOverwrite, L"S1.SMP")}));
}

// One typed name and the file name it must turn into, both without the folder, which the test puts
// in front.
struct SExtensionCase
{
    char const* m_pszName;
    std::wstring m_sTyped;
    std::wstring m_sChosen;
};

class DefaultExtensionCases : public SelectorDialogTest,
                              public testing::WithParamInterface<SExtensionCase>
{
};

TEST_P(DefaultExtensionCases, AreAddedOnceAndNeverAsAPattern)
{
    CFileSelector selector(Params(2), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    selector.AddTypeFilter(1);
    TypeInto(CFileSelector::eNameId, GetParam().m_sTyped);
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector.Run());
    EXPECT_EQ(selector.GetSelectedPath(), Samples() + GetParam().m_sChosen);
    EXPECT_TRUE(m_Shown.empty()); // a new file in mode 2 is not asked about
}

// An extension that is already there is kept as typed, even in lower case. One that is not among
// the offered types counts as part of the name, so NEW.XYZ becomes NEW.XYZ.SMP and does not lose
// its ending.
INSTANTIATE_TEST_SUITE_P(Names, DefaultExtensionCases,
                         testing::Values(SExtensionCase{"WithoutExtension", L"NEW", L"NEW.SMP"},
                                         SExtensionCase{"WithIt", L"NEW.SMP", L"NEW.SMP"},
                                         SExtensionCase{"LowerCase", L"new.smp", L"new.smp"},
                                         SExtensionCase{"UnknownExtension", L"NEW.XYZ",
                                                        L"NEW.XYZ.SMP"}),
                         [](testing::TestParamInfo<SExtensionCase> const& info)
                         { return info.param.m_pszName; });

TEST_F(FileSelectorDialogTest, TheAllFilesTypeInModeThreeMakesTheExtensionSmp)
{
    MakeMixedFolder();
    CFileSelector selector(Params(3), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    // The type that mode 3 brings is at position 0, so this entry lands at 1, the index passed to
    // OnTypeChange below.
    selector.GetFilters().AddAllFilesFilter();
    std::vector<std::wstring> names;
    m_input.Call(
        [&]
        {
            selector.OnTypeChange(1); // "*.*"
            names = Names(selector);
        });
    m_input.Key(eVkEscape);
    selector.Run();
    // The all-files pattern names no extension to add to a typed name. In mode 3 the current
    // filter becomes .SMP and not "*.*".
    EXPECT_EQ(selector.GetFilters().GetCurrent(), L".SMP");
    // The item filter still hides what no single type of the list names.
    EXPECT_EQ(names.size(), 3u);
}

// Switching the type in the system's dialog takes the file subsystem's record of the data
// kind that the type belongs to; a type of no kind gets the default record.
TEST_F(FileSelectorDialogTest, AnotherTypeTakesTheRecordOfItsDataKind)
{
    MakeMixedFolder();
    m_pFiles->SetUp();
    CFileSelector selector(Params(3), CStr(Samples() + L"*.SMP"), &m_pFiles->GetSelectorInfo(1), 0,
                           CStr(), nullptr);
    // The expected records put samples at position 0, methods at 1 and *.DMT at 2. That works
    // because type 1 is already the selector's first entry and adding it again makes no second
    // one.
    for (int iType : {1, 2, 3})
        selector.AddTypeFilter(iType);
    std::vector<CFileSelectorInfo const*> settings;
    m_input.Call(
        [&]
        {
            // Samples comes last on purpose. The selector starts with that record, so only a
            // switch back from another type shows that the record is really fetched again.
            for (int iIndex : {1, 2, 0})
            {
                selector.OnTypeChange(iIndex);
                settings.push_back(selector.GetSettings());
            }
        });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(selector.Run());
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0], &m_pFiles->GetSelectorInfo(2)) << "methods";
    // The default record is compared by its contents, the other two by address. For those the
    // selector must point at the file subsystem's own record; a copy with equal contents would not
    // do.
    EXPECT_TRUE(settings[1]->IsLike(CFileSelectorInfo::GetDefault())) << "*.DMT has no kind";
    EXPECT_EQ(settings[2], &m_pFiles->GetSelectorInfo(1)) << "samples";
}

TEST_F(FileSelectorDialogTest, FoldersOutsideTheAllowedOnesAreRefusedWhileUsersSignIn)
{
    MakeMixedFolder();
    MakeFolder("elsewhere");
    SetOptionKey(eOptionSignIn);
    CFileSelector selector(Params(3), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    // The start values are the opposite of what is expected, so the checks would fail if the
    // callback never ran.
    bool fOutside = true;
    bool fInside = false;
    m_input.Call(
        [&]
        {
            CFileSpec outside;
            outside.SetFolder(CStr(Folder() + L"elsewhere/"));
            fOutside = selector.ChangeFolder(outside);
            CFileSpec inside;
            inside.SetFolder(CStr(DataFolder()));
            fInside = selector.ChangeFolder(inside);
        });
    m_input.Key(eVkEscape);
    selector.Run();
    EXPECT_FALSE(fOutside);
    EXPECT_TRUE(fInside);
    // The refusal brings exactly one message, and the accepted move to the data folder brings
    // none.
    EXPECT_EQ(ShownOfKind(eMsgShow),
              (std::vector<std::wstring>{Text(CFileSelector::eTextOutsideAllowed)}));
}

TEST_F(FileSelectorDialogTest, ChangeFolderTakesOnlyAnExistingOtherFolder)
{
    MakeFolder("data/other");
    CFileSelector selector(Params(11), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    CFileSpec none;
    none.SetFileName(CStr(L"x.SMP"));
    CFileSpec missing;
    missing.SetFolder(CStr(DataFolder() + L"missing/"));
    CFileSpec same;
    same.SetFolder(CStr(Samples()));
    CFileSpec other;
    other.SetFolder(CStr(DataFolder() + L"other/"));
    // A spec with a name but no folder returns true without moving: the later call with the
    // samples folder still finds it current and returns false. So true alone does not prove a
    // move, and false can mean a missing folder as well as an unchanged one. The calls work before
    // the dialog is run.
    EXPECT_TRUE(selector.ChangeFolder(none));
    EXPECT_FALSE(selector.ChangeFolder(missing));
    EXPECT_FALSE(selector.ChangeFolder(same));
    EXPECT_TRUE(selector.ChangeFolder(other));
    EXPECT_EQ(selector.GetFolderText(), DataFolder() + L"other/");
}

// With several files allowed, OK without a choice takes every listed file, while a name typed
// in full takes that one file.
TEST_F(FileSelectorDialogTest, AcceptingAllListedGivesWayToANameTypedInFull)
{
    MakeMixedFolder();
    for (wchar_t const* pszTyped : {L"", L"S2.SMP"})
    {
        SCOPED_TRACE(pszTyped);
        SFileSelectParams params = Params(3);
        params.SetMultiSelect(true);
        CFileSelector selector(params, CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
        selector.ApplyMultiSelect();
        // For the empty case nothing is typed at all. The name field is left as the selector fills
        // it, and no row is selected.
        if (*pszTyped != 0)
            TypeInto(CFileSelector::eNameId, pszTyped);
        m_input.Click(CFileSelector::eOkId);
        ASSERT_TRUE(selector.Run());
        std::vector<CStr> paths = selector.GetSelectedPaths();
        std::sort(paths.begin(), paths.end());
        // T1.STB and notes.TXT lie in the same folder but are not listed under *.SMP, so taking
        // every listed file gives the three samples.
        std::vector<CStr> const expected =
            *pszTyped != 0
                ? std::vector<CStr>{CStr(Samples() + L"S2.SMP")}
                : std::vector<CStr>{CStr(Samples() + L"S1.SMP"), CStr(Samples() + L"S2.SMP"),
                                    CStr(Samples() + L"S3.SMP")};
        EXPECT_EQ(paths, expected);
    }
}

TEST_F(FileSelectorDialogTest, TwoFilesInModeSevenAreNamedAsSeveralFiles)
{
    MakeMixedFolder();
    CFileSelector selector(Params(7), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    m_input.Call(
        [&]
        {
            SelectRow(selector, 0);
            SelectRow(selector, 1);
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector.Run());
    EXPECT_EQ(selector.GetSelectedPaths().size(), 2u);
    // With two files the chosen path is no real file: it joins the samples folder with a fixed
    // text for several files. The files themselves have to be taken from GetSelectedPaths.
    EXPECT_EQ(CFileSpec(selector.GetChosenPath()).GetName(),
              Text(CFileSelector::eTextSeveralFiles));
    EXPECT_EQ(CFileSpec(selector.GetChosenPath()).GetFolder(), Samples());
}

// After a choice the destination takes the chosen path and, where the mode asks for it,
// the user confirms it in the report dialog (the export dialog in mode 9, with the text of
// its content combo); several files are one "*.*" path (its name fixed) except in modes 7
// and 8. Cancel there cancels the choice and leaves the destination as it was.
struct SDestinationCase
{
    char const* m_pszName;
    int m_iMode;
    // In mode 9 this decides about the editor: the cases expect none when it is set and one when
    // it is not. The export dialog is shown either way.
    bool m_fSecondCombo;
    int m_iRows;
    bool m_fAccept;
    int m_iReportDialogs;
    int m_iExportDialogs;
    int m_iReportEditors;
    int m_iExportEditors;
    // True in the cases where several files become one "*.*" path, so that the user cannot replace
    // that pattern by a single name.
    bool m_fNameFixed;
    wchar_t const* m_pszFile; // the destination's file name afterwards; null: the chosen one
};

class DestinationCases : public FileSelectorDialogTest,
                         public testing::WithParamInterface<SDestinationCase>
{
};

TEST_P(DestinationCases, FollowTheChoice)
{
    SDestinationCase const& c = GetParam();
    MakeMixedFolder();
    SFileSelectParams params = Params(c.m_iMode);
    params.m_fSecondCombo = c.m_fSecondCombo;
    SDestinationCalls& calls = SDestinationCalls::Get();
    calls.m_fAccept = c.m_fAccept;
    calls.m_fnEdit = [](CReportDest& dest) { dest.m_usCopies = 3; };
    CFileSelector selector(params, CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    EXPECT_EQ(selector.GetReportDest().GetFileSpec().GetPath(), L"*.RPT");
    m_input.Call(
        [&]
        {
            for (int iRow = 0; iRow < c.m_iRows; ++iRow)
                SelectRow(selector, iRow);
        });
    m_input.Click(CFileSelector::eOkId);
    EXPECT_EQ(selector.Run(), c.m_fAccept);
    EXPECT_EQ(selector.IsCancelledChoice(), !c.m_fAccept);
    EXPECT_EQ(calls.m_iReportEditors, c.m_iReportEditors);
    EXPECT_EQ(calls.m_iExportEditors, c.m_iExportEditors);
    EXPECT_EQ(calls.m_iReportDialogs, c.m_iReportDialogs);
    EXPECT_EQ(calls.m_iExportDialogs, c.m_iExportDialogs);
    // The paths stay filled even when the confirmation was cancelled. A caller has to go by the
    // result of Run or by IsCancelledChoice, not by whether there are paths.
    ASSERT_EQ(selector.GetSelectedPaths().size(), static_cast<std::size_t>(c.m_iRows));
    CReportDest const& dest = selector.GetReportDest();
    if (c.m_iReportDialogs + c.m_iExportDialogs > 0)
    {
        EXPECT_EQ(calls.m_sFileShown, selector.GetChosenPath());
        EXPECT_EQ(calls.m_fNameFixed, c.m_fNameFixed);
        EXPECT_FALSE(calls.m_fWithCheck);
        EXPECT_EQ(calls.m_uiContentText,
                  c.m_iExportDialogs ? unsigned(CFileSelector::eTextExportContent) : 0u);
    }
    if (!c.m_fAccept)
    {
        EXPECT_EQ(dest.GetFileSpec().GetPath(), L"*.RPT");
        EXPECT_EQ(dest.m_usCopies, 1);
        return;
    }
    // The mark of 3 copies is expected where a dialog was shown. In the NoneAsked case both counts
    // are 0, so the copies stay at 1, yet the file is still taken over below.
    EXPECT_EQ(dest.m_usCopies, c.m_iReportDialogs + c.m_iExportDialogs > 0 ? 3 : 1);
    CFileSpec expected(selector.GetChosenPath());
    if (c.m_pszFile)
        expected.SetFileName(CStr(c.m_pszFile));
    EXPECT_EQ(dest.GetFileSpec().GetPath(), expected.GetPath());
    EXPECT_EQ(dest.GetFileSpec().GetFolder(), Samples());
}

// SeveralFiles and SeveralFilesModeSeven both choose two rows. Mode 5 replaces the name by "*.*"
// and fixes it, while mode 7 keeps the chosen path and leaves the name free.
INSTANTIATE_TEST_SUITE_P(
    Modes, DestinationCases,
    testing::Values(
        SDestinationCase{"ReportAccepted", 5, false, 1, true, 1, 0, 1, 0, false, nullptr},
        SDestinationCase{"ReportCancelled", 5, false, 1, false, 1, 0, 1, 0, false, nullptr},
        SDestinationCase{"SeveralFiles", 5, false, 2, true, 1, 0, 1, 0, true, L"*.*"},
        SDestinationCase{"SeveralFilesModeSeven", 7, false, 2, true, 1, 0, 1, 0, false, nullptr},
        SDestinationCase{"ExportWithSecondCombo", 9, true, 1, true, 0, 1, 0, 0, false, nullptr},
        SDestinationCase{"ExportWithItsEditor", 9, false, 1, true, 0, 1, 0, 1, false, nullptr},
        SDestinationCase{"ExportSeveralFiles", 9, true, 2, true, 0, 1, 0, 0, true, L"*.*"},
        SDestinationCase{"ExportCancelled", 9, true, 1, false, 0, 1, 0, 0, false, nullptr},
        SDestinationCase{"NoneAsked", 3, false, 1, true, 0, 0, 0, 0, false, nullptr}),
    [](testing::TestParamInfo<SDestinationCase> const& info) { return info.param.m_pszName; });

TEST_F(FileSelectorDialogTest, TheDefaultSettingsKeepTheirFolderAndOthersFollowTheChoice)
{
    MakeMixedFolder();
    // Taken by reference, so a change made by the selector would show in it. The folder is
    // therefore copied before the first run.
    CFileSelectorInfo& fallback = m_pFiles->GetSelectorInfo(57);
    CStr const sBefore = fallback.GetSpec().GetFolder();
    CFileSelectorInfo own(CStr(L"Samples"), CStr(), CStr(L"*.SMP"), 0, 0);
    // Starts in the data folder and not in the samples folder; otherwise the last check would hold
    // without the selector having changed anything.
    own.GetSpec().SetFolder(CStr(DataFolder()));
    for (CFileSelectorInfo* pInfo : {&fallback, &own})
    {
        CFileSelector selector(Params(3), CStr(Samples() + L"S1.SMP"), pInfo, 0, CStr(), nullptr);
        m_input.Click(CFileSelector::eOkId);
        ASSERT_TRUE(selector.Run());
    }
    EXPECT_EQ(fallback.GetSpec().GetFolder(), sBefore);
    EXPECT_EQ(own.GetSpec().GetFolder(), Samples());
}

TEST_F(FileSelectorDialogTest, TheListedRowsAreWhatTheCacheDatabaseHolds)
{
    MakeMixedFolder();
    // The apostrophe checks that a name with a quote character reaches the cache database and
    // comes back unchanged. The empty last argument adds a file without a status.
    MakeDocument(Samples(), L"Ann's.SMP", L"Other", L"Apostrophe", L"");
    CFileSelector selector(Params(1), CStr(Samples() + L"*.*"), nullptr, 0, CStr(), nullptr);
    std::vector<std::vector<std::wstring>> rows;
    m_input.Call([&] { rows = Rows(selector); });
    m_input.Key(eVkEscape);
    selector.Run();

    std::string const sOut = (m_Dir.Path() / "rows.txt").string();
    // A separate script gives the expected rows for the same folder, so the list is not measured
    // against the code that filled it. It has to run after the selector, which lists the folder
    // first.
    ASSERT_EQ(
        RunToFile({VTR_PYTHON_EXE, VTR_SELECTOR_ROWS_PY, Path("data/samples").string()}, sOut), 0);

    std::vector<std::wstring> expected;
    std::ifstream is(sOut);
    for (std::string sLine; std::getline(is, sLine);)
        expected.push_back(FromUtf8(sLine));
    std::vector<std::wstring> listed;
    for (auto const& row : rows)
    {
        // The list shows just some of the columns. The creator and the raw write time come from
        // the entry with the same file name.
        SFileListRow const* pEntry = nullptr;
        for (SFileListRow const& e : selector.GetEntries())
            if (e.m_sFileName == row[0])
                pEntry = &e;
        ASSERT_NE(pEntry, nullptr) << ToUtf8(row[0]);
        CFileSpec file;
        file.SetFolder(CStr(Samples()));
        file.SetFileName(row[0]);
        // Rebuilds the script's line, with its fields in the same order and tabs between them. The
        // write time goes in as a raw number, and the date text the list shows is checked apart
        // from it.
        listed.push_back(row[0] + L"\t" + row[1] + L"\t" + pEntry->m_sCreator.Text() + L"\t" +
                         m_pManager->GetCachedAttribute(file, 3).Text() + L"\t" +
                         std::to_wstring(pEntry->m_tWriteTime));
        EXPECT_EQ(row[2], SDateTime(pEntry->m_tWriteTime).GetDateTimeText().Text());
    }
    // The script's lines are compared in the order they arrive, so the listed rows are brought
    // into the order of their UTF-8 bytes. Comparing wide strings directly can order some
    // characters differently.
    std::sort(listed.begin(), listed.end(),
              [](auto const& a, auto const& b) { return ToUtf8(a) < ToUtf8(b); });
    EXPECT_EQ(listed, expected);
    // Five files of the mixed folder and the one with the apostrophe. The count also keeps the
    // comparison from passing with two empty lists.
    EXPECT_EQ(expected.size(), 6u);
}

TEST_F(FileSelectorDialogTest, ADoubleClickedRowIsChosen)
{
    MakeMixedFolder();
    CFileSelector selector(Params(11), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    std::wstring sRow;
    m_input.Call(
        [&]
        {
            sRow = Names(selector).at(1);
            SelectRow(selector, 1);
            // The double click takes the place of OK: the script has no further step, so the run
            // ends only if this accepts the row.
            selector.OnListDoubleClick();
        });
    ASSERT_TRUE(selector.Run());
    EXPECT_EQ(selector.GetSelectedPaths(), (std::vector<CStr>{CStr(Samples() + sRow)}));
}

// The folder choice that the next test's browse button reaches: the folder it answers.
std::optional<CStr> s_browsedFolder;
// Ignores both arguments and answers with s_browsedFolder, which the test sets before it installs
// the hook.
std::optional<CStr> BrowseToTheTestsFolder(CStr const&, CWnd*)
{
    return s_browsedFolder;
}

// The folder field of the own dialog is a folder field: its button browses, and the list
// follows the chosen folder; a typed folder that is not there turns it red and keeps OK
// off until it is.
TEST_F(FileSelectorDialogTest, TheFolderFieldBrowsesAndRefusesAMissingFolder)
{
    MakeMixedFolder();
    MakeFolder("data/other");
    MakeDocument(DataFolder() + L"other/", L"O1.SMP", L"4175", L"Other", L"1");
    s_browsedFolder = CStr(DataFolder() + L"other/");
    TBrowseForFolder const pfnOld = SetBrowseForFolderHook(&BrowseToTheTestsFolder);
    CFileSelector selector(Params(11), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    std::vector<std::wstring> browsed;
    bool fOkWhileMissing = true;
    int iErrorWhileMissing = 0;
    m_input.Call(
        [&]
        {
            CWnd* pFolder = Control(selector, CFileSelector::eFolderId);
            ASSERT_NE(pFolder, nullptr);
            EXPECT_EQ(pFolder->GetKind(), EWndKind::eEditBrowse);
            // Sends the parent the notification of the field's browse button, so the test needs no
            // position to click on. The names read next show that the list has already followed.
            m_model.NotifyParent(pFolder->GetHandle(), eEbnBrowse);
            browsed = Names(selector);
        });
    TypeInto(CFileSelector::eFolderId, DataFolder() + L"missing/");
    m_input.Call(
        [&]
        {
            fOkWhileMissing = Control(selector, CFileSelector::eOkId)->IsEnabled();
            iErrorWhileMissing = selector.FindField(CFileSelector::eFolderId)->GetErrorCode();
        });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(selector.Run());
    // The hook outlives the test, so the earlier one is put back. A failed assertion in the
    // callback above leaves only the callback, and this line is still reached.
    SetBrowseForFolderHook(pfnOld);
    EXPECT_EQ(browsed, (std::vector<std::wstring>{L"O1.SMP"}));
    EXPECT_FALSE(fOkWhileMissing);
    EXPECT_EQ(iErrorWhileMissing, CVXDirSelectEditField::eErrNoFolder);
}

// In the modes of the system's dialog the list holds the folder's subfolders before its
// files: a double click or Enter opens one, Backspace in the list goes up again. The own
// dialog lists files only.
TEST_F(FileSelectorDialogTest, TheSystemDialogsListOpensSubfoldersAndGoesUpWithBackspace)
{
    MakeMixedFolder();
    MakeFolder("data/samples/sub");
    // A folder whose name starts with a dot. The rows expected at the start do not hold it, so
    // such folders are left out of the list.
    MakeFolder("data/samples/.hidden");
    MakeDocument(Samples() + L"sub/", L"U1.SMP", L"4175", L"Under", L"1");
    CFileSelector own(Params(11), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    std::vector<std::wstring> ownNames;
    m_input.Call([&] { ownNames = Names(own); });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(own.Run());
    EXPECT_EQ(ownNames, (std::vector<std::wstring>{L"S1.SMP", L"S2.SMP", L"S3.SMP"}));

    CFileSelector selector(Params(1), CStr(Samples() + L"*.SMP"), nullptr, 0, CStr(), nullptr);
    std::vector<std::wstring> atStart;
    std::vector<std::wstring> inSub;
    std::wstring sAfterDoubleClick;
    std::wstring sAfterBackspace;
    std::wstring sAfterEnter;
    m_input.Call(
        [&]
        {
            atStart = Names(selector);
            // Folders come before files, so row 0 is "sub".
            SelectRow(selector, 0);
            selector.OnListDoubleClick();
            sAfterDoubleClick = selector.GetFolderText().Text();
            inSub = Names(selector);
            // Backspace goes up a folder while the list has the focus; in the name field it would
            // delete a character.
            m_model.SetFocus(Control(selector, CFileSelector::eListId)->GetHandle());
        });
    m_input.Key(eVkBack);
    m_input.Call(
        [&]
        {
            sAfterBackspace = selector.GetFolderText().Text();
            // Back in the samples folder, "sub" is row 0 again. It has to be selected before
            // Enter, which then opens it and does not accept the dialog.
            SelectRow(selector, 0);
        });
    m_input.Key(eVkReturn);
    m_input.Call([&] { sAfterEnter = selector.GetFolderText().Text(); });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(selector.Run());
    EXPECT_EQ(atStart, (std::vector<std::wstring>{L"sub", L"S1.SMP", L"S2.SMP", L"S3.SMP"}));
    EXPECT_EQ(sAfterDoubleClick, Samples() + L"sub/");
    EXPECT_EQ(inSub, (std::vector<std::wstring>{L"U1.SMP"}));
    EXPECT_EQ(sAfterBackspace, Samples());
    EXPECT_EQ(sAfterEnter, Samples() + L"sub/");
}

// The folder choice lists the subfolders alone; one opened by a double click is chosen.
TEST_F(FileSelectorDialogTest, TheFolderChoiceListsSubfoldersToOpen)
{
    MakeMixedFolder();
    MakeFolder("data/samples/sub");
    CFileSelector selector(Params(13), CStr(Samples()), nullptr, 0, CStr(), nullptr);
    std::vector<std::wstring> listed;
    m_input.Call(
        [&]
        {
            listed = Names(selector);
            // An empty list has no row to open. The callback stops here, and the comparison of the
            // listed names reports the failure.
            if (listed.empty())
                return;
            SelectRow(selector, 0);
            selector.OnListDoubleClick();
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector.Run());
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"sub"}));
    EXPECT_EQ(selector.GetSelectedPaths(), (std::vector<CStr>{CStr(Samples() + L"sub/")}));
}

// ---------------------------------------------------------------------------------------

TEST(CompareFileEntries, IsAStrictWeakOrderForEveryColumnBothWays)
{
    // The fixed seed gives the same rows in each run of a build, so a failure can be repeated.
    std::mt19937 rng(4175);
    // Four possible values over 60 rows make ties common. Without them the rules for equal rows
    // would hardly be tried.
    std::uniform_int_distribution<int> small(0, 3);
    std::vector<SFileListRow> entries(60);
    wchar_t const* apszTexts[] = {L"a", L"B", L"b", L"c"};
    for (SFileListRow& e : entries)
    {
        e.m_sFileName = CStr(apszTexts[small(rng)]);
        e.m_sDisplayName = CStr(apszTexts[small(rng)]);
        e.m_sCreator = CStr(apszTexts[small(rng)]);
        e.m_sText9 = CStr(apszTexts[small(rng)]);
        // The upper part runs from -1 to 2, so times can differ by whole multiples of 2^32. A
        // comparison that cut the difference down to 32 bits would see 0x100000000 and 0 as equal.
        e.m_tWriteTime = (small(rng) - 1) * 0x100000000LL + small(rng);
        e.m_uwNumber = static_cast<std::uint16_t>(small(rng));
    }
    // Besides the six columns and their descending forms come numbers that name no column; these
    // must still give a valid order. INT32_MIN is among them because it cannot be negated in 32
    // bits.
    for (int iColumn : {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6, 0, 7, -7, INT32_MIN})
    {
        auto const less = [iColumn](SFileListRow const& a, SFileListRow const& b)
        { return CompareFileEntries(a, b, iColumn); };
        // Two rows are equivalent if neither comes before the other. This relation has to carry
        // over from a to b to c as well, since std::sort has undefined behaviour with a comparison
        // that breaks it.
        auto const equivalent = [&](SFileListRow const& a, SFileListRow const& b)
        { return !less(a, b) && !less(b, a); };
        for (SFileListRow const& a : entries)
        {
            EXPECT_FALSE(less(a, a)) << iColumn;
            for (SFileListRow const& b : entries)
            {
                if (less(a, b))
                {
                    EXPECT_FALSE(less(b, a)) << iColumn;
                }
                // Tries 60 x 60 x 60, or 216,000, triples for each of the 16 column numbers.
                for (SFileListRow const& c : entries)
                {
                    if (less(a, b) && less(b, c))
                    {
                        EXPECT_TRUE(less(a, c)) << iColumn;
                    }
                    if (equivalent(a, b) && equivalent(b, c))
                    {
                        EXPECT_TRUE(equivalent(a, c)) << iColumn;
                    }
                }
            }
        }
        // A descending column is the ascending one turned round.
        if (iColumn < 1 || iColumn > 6)
            continue;
        for (SFileListRow const& a : entries)
        {
            for (SFileListRow const& b : entries)
            {
                EXPECT_EQ(CompareFileEntries(a, b, -iColumn), CompareFileEntries(b, a, iColumn));
            }
        }
    }
}

TEST(CompareFileEntries, TheListsComparerSortsTheColumnShown)
{
    SFileListRow a, b;
    // Row a is greater by status and by m_sText9 but smaller by creator, so the sign of the result
    // tells the creator column from the other two.
    a.m_uwNumber = 2;
    b.m_uwNumber = 1;
    a.m_sCreator = CStr(L"a");
    b.m_sCreator = CStr(L"b");
    a.m_sText9 = CStr(L"z");
    b.m_sText9 = CStr(L"y");
    // The comparer gets its rows as addresses packed into the list's item parameter, so a row has
    // to stay where it is for as long as the list may sort.
    auto const l = [](SFileListRow const& r) { return reinterpret_cast<TLParam>(&r); };
    // List column 3 (sort parameter 4): the status, or the application when no status
    // column is shown, or the 1641 text when neither is.
    EXPECT_GT(GetFileEntryComparer(true, true)(l(a), l(b), 4), 0);
    EXPECT_LT(GetFileEntryComparer(false, true)(l(a), l(b), 4), 0);
    EXPECT_GT(GetFileEntryComparer(false, false)(l(a), l(b), 4), 0);
    EXPECT_GT(GetFileEntryComparer(false, true)(l(a), l(b), -4), 0);
    // Parameter 9 names no column, so the rows count as equal although their fields differ.
    EXPECT_EQ(GetFileEntryComparer(true, true)(l(a), l(b), 9), 0);
}

// The checks of a typed name before the dialog may close: each refusal says why, and the
// dialog stays open.
struct SRefusalCase
{
    char const* m_pszName;
    int m_iMode;
    std::uint32_t m_ulMask;
    std::wstring m_sTyped;
    int m_iKind;
    unsigned int m_uiText;
    // The values for the message's placeholders. A leading "<samples>" stands for the samples
    // folder, which is not known yet when the table of cases is built.
    std::vector<std::wstring> m_Args;
};

class RefusalCases : public SelectorDialogTest, public testing::WithParamInterface<SRefusalCase>
{
};

TEST_P(RefusalCases, KeepTheDialogOpenWithTheirMessage)
{
    SRefusalCase const& c = GetParam();
    MakeDocument(Samples(), L"S1.SMP", L"4175", L"First", L"1");
    MakeDocument(Samples(), L"notes.TXT", L"4175", L"Notes", L"1");
    MakeDocument(Samples(), L"other.SMP", L"Other", L"Foreign", L"1");
    MakeDocument(Samples(), L"F.SMP", L"4175", L"Failed", L"8");
    MakeDocument(Samples(), L"C.SMP", L"4175", L"Complete", L"4");
    CFileSelector selector(Params(c.m_iMode), CStr(Samples() + L"*.SMP"), nullptr, c.m_ulMask,
                           CStr(), nullptr);
    selector.AddTypeFilter(1);
    bool fOpen = false;
    TypeInto(CFileSelector::eNameId, c.m_sTyped);
    m_input.Click(CFileSelector::eOkId);
    m_input.Call([&] { fOpen = selector.GetWnd() != nullptr; });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(selector.Run());
    EXPECT_TRUE(fOpen);
    EXPECT_TRUE(selector.GetSelectedPaths().empty());
    boost::wformat format = FormatFromStringId(c.m_uiText);
    // The marker is nine characters long, so substr(9) leaves the file name:
    // "<samples>missing.SMP" becomes the samples folder followed by missing.SMP.
    for (std::wstring const& s : c.m_Args)
        format % (s.rfind(L"<samples>", 0) == 0 ? Samples() + s.substr(9) : s);
    EXPECT_EQ(ShownOfKind(c.m_iKind), (std::vector<std::wstring>{format.str()}));
}

// The mask cases fail because no bit is shared: 1 & 2, 8 & 3 and 4 & 3 are all 0. Mode 6 answers
// with a general text, while mode 3 has one text for the failed sample and another for the
// complete one. In the first case the file exists, but *.TXT is not an offered type.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusalCases,
    testing::Values(
        SRefusalCase{
            "TypeNotOffered", 5, 0, L"notes.TXT", eMsgShow, CFileSelector::eTextUnknownType, {}},
        SRefusalCase{"ForeignApplication",
                     3,
                     0,
                     L"other.SMP",
                     eMsgShow,
                     CFileSelector::eTextWrongApplication,
                     {L"other.SMP", L"Other"}},
        SRefusalCase{"StatusOutsideTheMask",
                     6,
                     2,
                     L"S1.SMP",
                     eMsgShow,
                     CFileSelector::eTextStatusRefused,
                     {}},
        SRefusalCase{"MustExist",
                     5,
                     0,
                     L"missing.SMP",
                     eMsgShow,
                     CFileSelector::eTextMissing,
                     {L"<samples>missing.SMP"}},
        SRefusalCase{"FailedSampleOutsideTheMask",
                     3,
                     3,
                     L"F.SMP",
                     eMsgShow,
                     CFileSelector::eTextStatusFailed,
                     {L"F.SMP"}},
        SRefusalCase{"CompleteSampleOutsideTheMask",
                     3,
                     3,
                     L"C.SMP",
                     eMsgShow,
                     CFileSelector::eTextStatusNotAllowed,
                     {L"C.SMP"}}),
    [](testing::TestParamInfo<SRefusalCase> const& info) { return info.param.m_pszName; });

TEST_F(FileSelectorDialogTest, AFolderThatWentAwayIsNamedOnAccept)
{
    MakeFolder("data/gone");
    CFileSelector selector(Params(1), CStr(DataFolder() + L"gone/*.*"), nullptr, 0, CStr(),
                           nullptr);
    TypeInto(CFileSelector::eNameId, L"new.SMP");
    // The folder is removed while the dialog is open. It was there when the selector opened on it,
    // so the check made on OK is the one that has to notice.
    m_input.Call([&] { std::filesystem::remove_all(Path("data/gone")); });
    m_input.Click(CFileSelector::eOkId);
    m_input.Key(eVkEscape);
    EXPECT_FALSE(selector.Run());
    EXPECT_EQ(ShownOfKind(eMsgShow), (std::vector<std::wstring>{Format(CFileSelector::eTextNoFolder,
                                                                       DataFolder() + L"gone/")}));
}

TEST_F(FileSelectorDialogTest, TheFolderChoiceReturnsTheFolderAndThePlacesLeadThere)
{
    MakeFolder("data/chosen");
    CFileSelector selector(Params(13), CStr(DataFolder() + L"chosen/"), nullptr, 0, CStr(),
                           nullptr);
    std::vector<CStr> places;
    bool fMoved = false;
    m_input.Call(
        [&]
        {
            places = selector.GetPlaces();
            // Leaves the chosen folder for the first place; fMoved records that the move worked.
            // The folder is then set back, because OK returns the folder the dialog stands in.
            selector.OnPlaceChosen(0); // the data folder
            fMoved = selector.GetFolderText() == DataFolder();
            CFileSpec back;
            back.SetFolder(CStr(DataFolder() + L"chosen/"));
            selector.ChangeFolder(back);
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector.Run());
    ASSERT_GE(places.size(), 2u); // the data folder, then the home folder
    EXPECT_EQ(places.front(), DataFolder());
    EXPECT_TRUE(fMoved);
    EXPECT_EQ(selector.GetSelectedPaths(), (std::vector<CStr>{CStr(DataFolder() + L"chosen/")}));
}

TEST_F(FileSelectorDialogTest, APictureIsChosenInTheProgramFolderOrNone)
{
    // The content is no picture, and the file is chosen all the same: the choice goes by the
    // file's name.
    WriteFile("data/pictures/logo.EMF", "not a document");
    CStr const sOldFolder = CDefaults::Instance().m_strProgramFolder;
    // The program folder is shared by the whole process. It is saved before and put back ahead of
    // the checks, so a failed assertion cannot leave it changed for later tests.
    CDefaults::Instance().m_strProgramFolder = CStr(DataFolder() + L"pictures/");
    std::wstring sTitle;
    std::vector<std::wstring> types;
    m_input.Call(
        [&]
        {
            // BrowseForEmfFile builds its own selector, which the test cannot reach. The dialog is
            // found as the active window, and the type list is read from the state of its control.
            CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
            sTitle = pDialog->GetText();
            if (CListBoxState const* pState =
                    ListBoxStateOf(*pDialog->GetDlgItem(CFileSelector::eTypeId)))
                for (auto const& item : pState->m_items)
                    types.push_back(item.m_sText);
        });
    TypeInto(CFileSelector::eNameId, L"logo.EMF");
    m_input.Click(CFileSelector::eOkId);
    CFileSpec const chosen = BrowseForEmfFile();
    // A second script for a second run: Escape must give an empty spec and not the file chosen
    // before.
    m_input.Key(eVkEscape);
    CFileSpec const none = BrowseForEmfFile();
    CDefaults::Instance().m_strProgramFolder = sOldFolder;
    EXPECT_EQ(chosen.GetPath(), DataFolder() + L"pictures/logo.EMF");
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(sTitle, Text(2655));
    // The combined filter of both types comes first.
    ASSERT_EQ(types.size(), 3u);
    // An entry shows the description followed by its patterns in brackets.
    EXPECT_EQ(types.front(), Text(1353) + L" (*.EMF; *.BMP)");
}
