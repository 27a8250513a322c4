// The file-list selector run modally on the window model with scripted input: the limit and
// its warning, the buttons, chosen files leaving and rejoining the folder's list, the moves
// with Ctrl+Up and Ctrl+Down, an empty choice, and the overlay list reaching it through the
// hook installed here.
#include "filelistselector.h"

#include "selectordialogenv.h"

#include "overlaylist.h"
#include "winlistbase.h"

#include <string>
#include <vector>

namespace
{
class FileListSelectorTest : public SelectorDialogTest
{
protected:
    void SetUp() override
    {
        SelectorDialogTest::SetUp();
        MakeDocument(Samples(), L"S1.SMP", L"4175", L"First", L"1", 1700000300);
        MakeDocument(Samples(), L"S2.SMP", L"4175", L"Second", L"1", 1700000200);
        MakeDocument(Samples(), L"S3.SMP", L"4175", L"Third", L"1", 1700000100);
    }

    static SFileSelectParams Params()
    {
        SFileSelectParams params = GetFileSelectParams(12);
        params.m_lDialogId = CFileListSelector::eTemplateId;
        return params;
    }
    std::unique_ptr<CFileListSelector> Make(std::vector<CStr>& chosen, int nLimit = 25)
    {
        return std::make_unique<CFileListSelector>(Params(), &chosen, &m_iAll, 0,
                                                   CStr(Samples() + L"*.SMP"), nullptr, nLimit);
    }
    static std::vector<CStr> Outside(int n)
    {
        std::vector<CStr> paths;
        for (int i = 0; i < n; ++i)
            paths.emplace_back(L"/elsewhere/o" + std::to_wstring(i) + L".SMP");
        return paths;
    }
    void SelectAllFiles(CFileListSelector& selector)
    {
        for (int i = 0; i < static_cast<int>(Names(selector).size()); ++i)
            SelectRow(selector, i);
    }
    bool Enabled(CFileListSelector& selector, int iId)
    {
        CWnd* p = Control(selector, iId);
        return p && p->IsEnabled();
    }
    int WarningCount() const
    {
        std::wstring const sWarning = CStr(FormatFromStringId(2722) % 25).Text();
        int n = 0;
        for (SShown const& s : m_Shown)
            n += s.m_sText.find(sWarning) != std::wstring::npos ? 1 : 0;
        return n;
    }
    static std::vector<int> ChosenSelection(CFileListSelector& selector)
    {
        return selector.GetChosenCtrl()->SelectedRows();
    }

    std::int16_t m_iAll = 0;
};
} // namespace

TEST_F(FileListSelectorTest, TheLimitTakesOneOfThreeAndWarnsOnce)
{
    std::vector<CStr> chosen = Outside(24);
    auto selector = Make(chosen);
    bool fAddBefore = false;
    bool fAddAfter = true;
    std::size_t uiLeft = 0;
    m_input.Call(
        [&]
        {
            fAddBefore = Enabled(*selector, CFileListSelector::eAddId);
            SelectAllFiles(*selector);
        });
    m_input.Click(CFileListSelector::eAddId);
    m_input.Call(
        [&]
        {
            fAddAfter = Enabled(*selector, CFileListSelector::eAddId);
            uiLeft = Names(*selector).size();
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector->Run());
    EXPECT_TRUE(fAddBefore);
    EXPECT_FALSE(fAddAfter) << "25 chosen: Add is disabled";
    EXPECT_EQ(WarningCount(), 1);
    ASSERT_EQ(chosen.size(), 25u);
    EXPECT_EQ(chosen.front().Text(), Samples() + L"S1.SMP") << "before the first selected row";
    EXPECT_EQ(uiLeft, 2u) << "the taken file leaves the folder's list";
}

TEST_F(FileListSelectorTest, RemovingTheLastChosenFileListsItAgain)
{
    std::vector<CStr> chosen{CStr(Samples() + L"S2.SMP")};
    auto selector = Make(chosen);
    std::vector<std::wstring> namesBefore;
    std::vector<std::wstring> namesAfter;
    bool fRemoveBefore = false;
    bool fRemoveAfter = true;
    m_input.Call(
        [&]
        {
            namesBefore = Names(*selector);
            fRemoveBefore = Enabled(*selector, CFileListSelector::eRemoveId);
        });
    m_input.Click(CFileListSelector::eRemoveId);
    m_input.Call(
        [&]
        {
            namesAfter = Names(*selector);
            fRemoveAfter = Enabled(*selector, CFileListSelector::eRemoveId);
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector->Run());
    EXPECT_EQ(namesBefore.size(), 2u) << "a chosen file is not listed";
    EXPECT_EQ(std::count(namesBefore.begin(), namesBefore.end(), L"S2.SMP"), 0);
    EXPECT_TRUE(fRemoveBefore);
    EXPECT_FALSE(fRemoveAfter);
    EXPECT_EQ(namesAfter.size(), 3u);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(FileListSelectorTest, CtrlUpAndDownMoveChosenFilesWithinTheList)
{
    std::vector<CStr> chosen = Outside(3);
    std::vector<CStr> const original = chosen;
    auto selector = Make(chosen);
    auto const focusRow = [&](int iRow)
    {
        m_input.Call(
            [&, iRow]
            {
                CWnd* pList = Control(*selector, CSelectedFilesCtrl::eControlId);
                ASSERT_NE(pList, nullptr);
                m_model.SetFocus(pList->GetHandle());
                pList->SendMessage(eLbSetSel, 0, -1);
                pList->SendMessage(eLbSetSel, 1, iRow);
                pList->SendMessage(eLbSetCaretIndex, static_cast<TWParam>(iRow));
            });
    };
    std::vector<CStr> afterEnds;
    std::vector<int> selectedAfterDown;
    focusRow(0);
    m_input.Key(eVkUp, false, true);
    focusRow(2);
    m_input.Key(eVkDown, false, true);
    m_input.Call([&] { afterEnds = chosen; });
    focusRow(0);
    m_input.Key(eVkDown, false, true);
    m_input.Call([&] { selectedAfterDown = ChosenSelection(*selector); });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector->Run());
    EXPECT_EQ(afterEnds, original) << "nothing moves past either end";
    EXPECT_EQ(chosen, (std::vector<CStr>{original[1], original[0], original[2]}));
    EXPECT_EQ(selectedAfterDown, std::vector<int>{1});
    EXPECT_EQ(selector->GetChosenCtrl()->OnMoveEntry(0x41, 0), 0) << "other keys";
    EXPECT_EQ(selector->GetChosenCtrl()->OnMoveEntry(eVkDown, 3), 0) << "beyond the list";
}

TEST_F(FileListSelectorTest, AnEmptyChoiceConfirms)
{
    std::vector<CStr> chosen;
    auto selector = Make(chosen);
    bool fOk = false;
    bool fRemove = true;
    m_input.Call(
        [&]
        {
            fOk = Enabled(*selector, CFileSelector::eOkId);
            fRemove = Enabled(*selector, CFileListSelector::eRemoveId);
        });
    m_input.Click(CFileSelector::eOkId);
    ASSERT_TRUE(selector->Run());
    EXPECT_TRUE(fOk);
    EXPECT_FALSE(fRemove);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(FileListSelectorTest, TheOverlayListChoosesThroughTheInstalledSelector)
{
    CFileSubsystem* const pOld = g_pFileSubsystem;
    g_pFileSubsystem = m_pFiles.get();
    m_pFiles->GetSelectorInfo(1).SetDirectory(CStr(Samples()));
    InstallFileListSelectorHooks();
    OverlayList list;
    list.m_asFile[0] = CStr(L"/elsewhere/kept.SMP");
    list.m_asLabel[0] = CStr(L"kept");

    m_input.Click(2);
    EXPECT_FALSE(list.SelectFiles()) << "cancelled";
    EXPECT_EQ(list.m_asFile[0].Text(), L"/elsewhere/kept.SMP");
    EXPECT_EQ(list.m_asLabel[0].Text(), L"kept");
    EXPECT_TRUE(list.m_asFile[1].IsEmpty());

    m_input.Click(CFileListSelector::eAddId).Click(CFileSelector::eOkId);
    EXPECT_TRUE(list.SelectFiles());
    EXPECT_EQ(list.GetCount(), 1) << "Add without a selected file adds nothing";
    EXPECT_TRUE(list.m_asLabel[0].IsEmpty());

    SetOverlaySelectHook(nullptr);
    g_pFileSubsystem = pOld;
}

TEST_F(FileListSelectorTest, AChosenPathDifferingInCaseNamesAnotherFile)
{
    // Paths are case-sensitive here: hiding S2.SMP for s2.smp would hide a real file.
    std::vector<CStr> chosen{CStr(Samples() + L"s2.smp"), CStr(Samples() + L"S3.SMP")};
    auto selector = Make(chosen);
    std::vector<std::wstring> names;
    m_input.Call([&] { names = Names(*selector); });
    m_input.Click(2);
    EXPECT_FALSE(selector->Run());
    EXPECT_EQ(std::count(names.begin(), names.end(), L"S2.SMP"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"S3.SMP"), 0);
    EXPECT_TRUE(selector->IsChosen(CStr(Samples() + L"S3.SMP")));
    EXPECT_FALSE(selector->IsChosen(CStr(Samples() + L"s3.SMP")));
}
