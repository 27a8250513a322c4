// The file combos on real files in the working folder and their attribute cache: the list
// follows the folder, the browse entry runs a selector the test stands in for (a choice adds
// the file above it, a cancel restores the selection), the method combo offers the default
// method first, the creator filter hides other applications' files, and the browse asks for
// the columns of the active document's type.
#include "filecombos.h"

#include "filetypes.h"
#include "formdialog.h"
#include "formtestenv.h"
#include "selectordialogenv.h"

#include "../../tests/textdocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int s_iCombo = 1500;

struct SBrowseAnswer
{
    bool m_fChoose = false;
    CFileSpec m_File;
    int m_iRuns = 0;
    std::vector<int> m_Groups;
};
SBrowseAnswer& Answer()
{
    static SBrowseAnswer s_Answer;
    return s_Answer;
}

bool AnswerBrowse(CComboAddBrowseCtrl& combo, CStr const&, CFileSpec& chosen)
{
    ++Answer().m_iRuns;
    Answer().m_Groups = combo.GetBrowseColumnGroups();
    chosen = Answer().m_File;
    // The selector lists the chosen file's folder, which fills the folder's cache.
    if (Answer().m_fChoose && g_pFileSubsystem)
    {
        std::vector<SFileListRow> rows;
        CFileSpec folder;
        folder.SetFolder(chosen.GetFolder());
        g_pFileSubsystem->GetFileManager().ListFileAttributes(folder, rows, {}, {});
    }
    return Answer().m_fChoose;
}

CCoordSubset* g_pActive = nullptr;

class CComboDlg : public CVXFormDialog
{
public:
    CComboDlg(CWnd* pParent, CVXComboBoxField* pCombo) : CVXFormDialog(pParent, 702)
    {
        AddField(pCombo);
    }
};

class FileCombosTest : public SelectorDialogTest
{
protected:
    void SetUp() override
    {
        SelectorDialogTest::SetUp();
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &SelectorTestDialog;
        source.m_pfnFindMenu = &FindMenuResourceSelectorFixture;
        m_model.SetResourceSource(source);
        Answer() = {};
        CComboAddBrowseCtrl::SetBrowseRunner(&AnswerBrowse);
        SetActiveDocumentHook([] { return g_pActive; });
        m_pFiles->SetUp();
        // The samples' and the methods' working folders.
        Info().SetDirectory(CStr(Samples()));
        MakeFolder("data/methods");
        m_pFiles->GetSelectorInfoForKind(3).SetDirectory(CStr(DataFolder() + L"methods/"));
        m_sFolder = Samples();
    }
    void TearDown() override
    {
        if (m_pDlg && m_pDlg->GetSafeWnd())
            m_model.DestroyWindow(m_pDlg->GetSafeWnd()->GetHandle());
        CComboAddBrowseCtrl::SetBrowseRunner(nullptr);
        SetActiveDocumentHook(nullptr);
        g_pActive = nullptr;
        SelectorDialogTest::TearDown();
    }
    // The record whose folder the sample combos list.
    CFileSelectorInfo& Info()
    {
        return m_pFiles->GetSelectorInfoForKind(
            CFileTypeData().FindByExtension(CStr(L"*.SMP")).m_lLibraryGroup);
    }
    static std::string Narrow(std::wstring const& s) { return std::string(s.begin(), s.end()); }
    // The field in a modeless dialog, its list built as a form's refresh builds it.
    template <class TField> TField* Show(TField* pField)
    {
        m_pDlg = new CComboDlg(m_pMain, pField);
        EXPECT_TRUE(m_pDlg->CreateModeless(m_pMain));
        pField->Refresh();
        return pField;
    }
    static std::vector<std::wstring> Items(CComboAddBrowseCtrl& combo)
    {
        std::vector<std::wstring> items;
        for (int i = 0; i < combo.GetCount(); ++i)
            items.push_back(combo.GetItemText(i).Text());
        return items;
    }
    std::wstring Browse() const
    {
        return CStr(static_cast<unsigned int>(CComboAddBrowseCtrl::eBrowseText)).Text();
    }

    std::wstring m_sFolder;
    CStr m_sCurrent;
    CComboDlg* m_pDlg = nullptr;
};

TEST_F(FileCombosTest, TheListFollowsTheFolderWhenItDropsDown)
{
    MakeDocument(m_sFolder, L"a.SMP", L"4175", L"First", L"8");
    auto* pCombo = Show(
        new CFileSelectComboField(s_iCombo, &Info(), &m_sCurrent, CStr(L"*.SMP"), false, CStr()));
    EXPECT_EQ(Items(*pCombo), (std::vector<std::wstring>{L"First", Browse()}));
    // With an empty current file the first listed file is chosen.
    EXPECT_EQ(pCombo->GetCurSel(), 0);
    MakeDocument(m_sFolder, L"b.SMP", L"4175", L"Second", L"8");
    MakeDocument(m_sFolder, L"c.MTH", L"4175", L"Method", L"8");
    pCombo->OnDropDown();
    std::vector<std::wstring> items = Items(*pCombo);
    std::sort(items.begin(), items.end() - 1);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"First", L"Second", Browse()}));
    CFileSpec file;
    pCombo->SetSelection(0, true);
    ASSERT_TRUE(pCombo->GetSelectedFile(file));
    EXPECT_EQ(file.GetFolder().Text(), m_sFolder);
}

TEST_F(FileCombosTest, ABrowseAddsItsFileAboveTheEntryAndACancelReselects)
{
    MakeDocument(m_sFolder, L"a.SMP", L"4175", L"First", L"8");
    MakeFolder("elsewhere");
    MakeDocument(Folder() + L"elsewhere/", L"x.SMP", L"4175", L"Far", L"8");
    auto* pCombo = Show(
        new CFileSelectComboField(s_iCombo, &Info(), &m_sCurrent, CStr(L"*.SMP"), false, CStr()));
    pCombo->SetSelection(1, true);
    EXPECT_TRUE(pCombo->OnSelChangeHook());
    EXPECT_EQ(Answer().m_iRuns, 1);
    EXPECT_EQ(pCombo->GetCurSel(), 0); // cancelled: the earlier choice again

    EXPECT_EQ(Answer().m_Groups, std::vector<int>{}); // no active document: no columns
    Answer().m_fChoose = true;
    Answer().m_File = CFileSpec(CStr(Folder() + L"elsewhere/x.SMP"));
    // The user works on a sample: the browse shows the sample's columns.
    CTextDocument sample(1401, m_pManager);
    g_pActive = &sample;
    pCombo->SetSelection(1, true);
    pCombo->OnSelChangeHook();
    EXPECT_EQ(Items(*pCombo), (std::vector<std::wstring>{L"First", L"Far", Browse()}));
    EXPECT_EQ(pCombo->GetCurSel(), 1);
    EXPECT_EQ(m_sCurrent, CStr(L"Far"));
    EXPECT_EQ(Answer().m_Groups, (std::vector<int>{2, 1, 5, 4}));
    CFileSpec file;
    ASSERT_TRUE(pCombo->GetSelectedFile(file));
    EXPECT_EQ(file, Answer().m_File);
}

TEST_F(FileCombosTest, TheMethodComboOffersTheDefaultMethodFirst)
{
    MakeDocument(DataFolder() + L"methods/", L"m.MTH", L"4175", L"Method one", L"8");
    auto* pCombo = Show(new CMethodCombo(s_iCombo, &m_sCurrent, 1401, CStr()));
    std::vector<std::wstring> const items = Items(*pCombo);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back(), Browse());
    EXPECT_EQ(std::count(items.begin(), items.end(), L"Method one"), 1);
}

TEST_F(FileCombosTest, TheCreatorFilterHidesOtherApplicationsFiles)
{
    MakeDocument(m_sFolder, L"a.SMP", L"4175", L"Ours", L"8");
    MakeDocument(m_sFolder, L"b.SMP", L"other", L"Theirs", L"8");
    auto* pCombo = Show(new CFileSelectComboField(s_iCombo, &Info(), &m_sCurrent, CStr(L"*.SMP"),
                                                  false, CStr(L"4175")));
    EXPECT_EQ(Items(*pCombo), (std::vector<std::wstring>{L"Ours", Browse()}));
}

TEST_F(FileCombosTest, TheCurrentFileComesFirstWhenItIsShown)
{
    MakeDocument(m_sFolder, L"a.SMP", L"4175", L"First", L"8");
    m_sCurrent = CStr(L"Kept");
    auto* pCombo = Show(
        new CFileSelectComboField(s_iCombo, &Info(), &m_sCurrent, CStr(L"*.SMP"), true, CStr()));
    EXPECT_EQ(Items(*pCombo), (std::vector<std::wstring>{L"Kept", L"First", Browse()}));
    EXPECT_EQ(pCombo->GetCurSel(), 0);
}
} // namespace
