// The folder field in a form dialog run through the window model: its error state and
// colour while the user types, a disabled field, setting the same folder again, losing the
// focus, and the browse button with a folder choice the test installs.
#include "dirselecteditfield.h"
#include "editfield.h"
#include "formdialog.h"
#include "formtestenv.h"
#include "wineditbrowse.h"

#include "../../tests/tempdir.h"

#include <filesystem>
#include <functional>

namespace
{
constexpr int s_iFolder = 1437;
constexpr int s_iName = 1001;

// Template 700: the folder field above a name field, with OK and Cancel. What the form
// hears of its fields goes into the record as notes.
class CFolderDlg : public CVXFormDialog
{
public:
    CFolderDlg(CWnd* pParent, CStr& sFolder, CStr& sName, CMessageSequence* pSeq,
               int iTemplate = 700)
        : CVXFormDialog(pParent, iTemplate), m_pSeq(pSeq)
    {
        m_pFolder = new CVXDirSelectEditField(s_iFolder, &sFolder);
        m_pName = new CVXTextEditField(s_iName, &sName, 20);
        AddField(m_pFolder);
        AddField(m_pName);
        m_pFolder->AddHandler(this, &CFolderDlg::OnTextChange, eEventTextChange, s_iFolder,
                              s_iFolder);
        m_pFolder->AddHandler(this, &CFolderDlg::OnCommit, eEventCommit, s_iFolder, s_iFolder);
    }
    int OnTextChange(zEvent* p)
    {
        Note("TextChange", p->m_nId);
        return 0;
    }
    int OnCommit(zEvent* p)
    {
        Note("Commit", p->m_nId);
        return 0;
    }
    void OnFieldInvalid(CVXField* p) override
    {
        Note("FieldInvalid", p ? p->GetControlId() : 0);
        CVXFormDialog::OnFieldInvalid(p);
    }
    void OnFieldValid(CVXField* p) override
    {
        Note("FieldValid", p ? p->GetControlId() : 0);
        CVXFormDialog::OnFieldValid(p);
    }
    void Note(std::string const& s, std::uint32_t nId)
    {
        if (m_pSeq)
            m_pSeq->Note(s, nId);
    }

    CMessageSequence* m_pSeq;
    CVXDirSelectEditField* m_pFolder;
    CVXTextEditField* m_pName;
};

// What the installed folder choice was given, and what it answers.
struct SBrowse
{
    int m_iCalls = 0;
    CStr m_sGiven;
    CWnd* m_pOwner = nullptr;
    std::optional<CStr> m_answer;
};
SBrowse* s_pBrowse = nullptr;

std::optional<CStr> FakeBrowse(CStr const& sFolder, CWnd* pOwner)
{
    ++s_pBrowse->m_iCalls;
    s_pBrowse->m_sGiven = sFolder;
    s_pBrowse->m_pOwner = pOwner;
    return s_pBrowse->m_answer;
}

class CDirSelectFieldTest : public CSelectorFormTest
{
protected:
    CDirSelectFieldTest() : m_seq(m_model)
    {
        std::filesystem::create_directories(m_dir.Path() / "a");
        std::filesystem::create_directories(m_dir.Path() / "b");
        m_sA = CStr(m_dir.Folder() + L"a/");
        m_sB = CStr(m_dir.Folder() + L"b/");
        m_sFolder = m_sA;
        // Only what the form hears, and where the focus goes.
        m_seq.Only({eWmKillFocus});
        s_pBrowse = &m_browse;
        m_pfnOldBrowse = SetBrowseForFolderHook(&FakeBrowse);
    }
    ~CDirSelectFieldTest() override
    {
        SetBrowseForFolderHook(m_pfnOldBrowse);
        s_pBrowse = nullptr;
    }

    CWnd* Control(int iId) { return Dialog() ? Dialog()->GetDlgItem(iId) : nullptr; }
    TColorRef Background()
    {
        CWnd* p = Control(s_iFolder);
        return p ? m_model.GetCtlColor(p->GetHandle()).m_crBackground : 0;
    }
    // The script's steps, run while the dialog is up.
    CScriptedInput& SelectAllOfFolder()
    {
        return m_input.Call([this] { Control(s_iFolder)->SendMessage(eEmSetSel, 0, -1); });
    }
    CScriptedInput& Check(std::function<void()> fn) { return m_input.Call(std::move(fn)); }
    // A click near the right end of the folder control, where its button is: in the
    // dialog's client coordinates, from the template as the model lays it out.
    CScriptedInput& ClickBrowseButton()
    {
        SDialogTemplate tmpl;
        EXPECT_TRUE(LoadDialogTemplate(m_model, 700, tmpl));
        SRect r;
        for (SDialogItemTemplate const& item : tmpl.m_items)
            if (item.m_iId == s_iFolder)
                r = DialogUnitsToPixels(MakeDialogFontDesc(L"MS Shell Dlg 2", 8), item.m_rect);
        return m_input.ClickAt(SPoint{r.m_right - 3, (r.m_top + r.m_bottom) / 2});
    }

    CTempDir m_dir;
    CStr m_sA;
    CStr m_sB;
    CStr m_sFolder;
    CStr m_sName{L"N"};
    CMessageSequence m_seq;
    SBrowse m_browse;
    TBrowseForFolder m_pfnOldBrowse = nullptr;
};

TEST_F(CDirSelectFieldTest, TypedFolderIsCheckedAtOnceRedWhileMissingWhiteWhenThere)
{
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq);
    CStr const sMissing(m_dir.Folder() + L"missing/deeper");
    TColorRef crMissing = 0;
    TColorRef crRelative = 0;
    TColorRef crThere = 0;
    int iCodeMissing = -1;
    CStr sStatus;
    bool fOkWhileMissing = true;
    SelectAllOfFolder().Paste(sMissing.Text());
    Check(
        [&]
        {
            crMissing = Background();
            iCodeMissing = dlg.m_pFolder->GetErrorCode();
            sStatus = dlg.m_pFolder->GetStatusText();
            fOkWhileMissing = Control(eIdOk)->IsEnabled();
        });
    // A relative folder names no drive: no folder either.
    SelectAllOfFolder().Paste(L"relative/dir");
    Check([&] { crRelative = Background(); });
    SelectAllOfFolder().Paste(m_sB.Text());
    Check([&] { crThere = Background(); });
    m_input.Key(eVkEscape);

    EXPECT_FALSE(dlg.RunModal());
    EXPECT_EQ(crMissing, CVXDirSelectEditField::s_crError);
    EXPECT_EQ(iCodeMissing, CVXDirSelectEditField::eErrNoFolder);
    EXPECT_EQ(sStatus, CStr(1709u));
    EXPECT_FALSE(fOkWhileMissing);
    EXPECT_EQ(crRelative, CVXDirSelectEditField::s_crError);
    EXPECT_EQ(crThere, CVXDirSelectEditField::s_crNormal);
    EXPECT_SEQUENCE(m_seq, {
                               Noted("FieldInvalid", s_iFolder),
                               Noted("TextChange", s_iFolder),
                               Noted("TextChange", s_iFolder),
                               Noted("FieldValid", s_iFolder),
                               Noted("TextChange", s_iFolder),
                               // Cancelled: the dialog closes and the field takes nothing over.
                               Sent(s_iFolder, eWmKillFocus),
                           });
    EXPECT_EQ(m_sFolder, m_sA);
}

TEST_F(CDirSelectFieldTest, DisabledFieldIsValidWhateverItsText)
{
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq);
    std::vector<std::pair<std::wstring, int>> results;
    Check(
        [&]
        {
            for (std::wstring const& s : {std::wstring(L""), std::wstring(L"relative"),
                                          std::wstring(L"/no/such/dir"), m_sA.Text()})
            {
                dlg.m_pFolder->Enable(true);
                Control(s_iFolder)->SetWindowText(s);
                dlg.m_pFolder->Disable();
                results.emplace_back(s, dlg.m_pFolder->Validate());
                EXPECT_FALSE(dlg.m_pFolder->HasError()) << testing::PrintToString(s);
                EXPECT_EQ(Background(), CVXDirSelectEditField::s_crNormal);
            }
            // Enabled again, the missing folder is an error once more.
            Control(s_iFolder)->SetWindowText(L"/no/such/dir");
            dlg.m_pFolder->Enable(true);
            EXPECT_EQ(dlg.m_pFolder->GetErrorCode(), CVXDirSelectEditField::eErrNoFolder);
        });
    m_input.Key(eVkEscape);
    dlg.RunModal();
    ASSERT_EQ(results.size(), 4u);
    for (auto const& [s, iCode] : results)
        EXPECT_EQ(iCode, 0) << testing::PrintToString(s);
}

TEST_F(CDirSelectFieldTest, SameFolderAgainChangesNothingAndFiresNothing)
{
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq);
    bool fChangedSame = true;
    bool fChangedOther = false;
    std::wstring sShown;
    Check(
        [&]
        {
            m_seq.Clear();
            dlg.m_pFolder->SetChanged(false);
            // The bound folder, as given and without its closing separator.
            dlg.m_pFolder->SetDirectory(m_sA);
            dlg.m_pFolder->SetDirectory(m_sA.Left(m_sA.GetLength() - 1));
            fChangedSame = dlg.m_pFolder->IsChanged();
            EXPECT_SEQUENCE(m_seq, {});
            // Another folder is taken over and shown, still without an event of its own.
            dlg.m_pFolder->SetDirectory(m_sB);
            fChangedOther = dlg.m_pFolder->IsChanged();
            sShown = Control(s_iFolder)->GetText();
            EXPECT_SEQUENCE(m_seq, {});
        });
    m_input.Key(eVkEscape);
    dlg.RunModal();
    EXPECT_FALSE(fChangedSame);
    EXPECT_TRUE(fChangedOther);
    EXPECT_EQ(sShown, m_sB.Text());
    EXPECT_EQ(m_sFolder, m_sB);
}

TEST_F(CDirSelectFieldTest, LosingTheFocusTakesATypedFolderOverOnce)
{
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq);
    CStr sBoundAfterTab;
    SelectAllOfFolder().Paste(m_sB.Text()).Tab();
    Check([&] { sBoundAfterTab = m_sFolder; });
    // Back and away again without typing: nothing new to report.
    m_input.Tab(true).Tab().Key(eVkEscape);
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_EQ(sBoundAfterTab, m_sB);
    EXPECT_SEQUENCE(m_seq, {
                               Noted("TextChange", s_iFolder),
                               Sent(s_iFolder, eWmKillFocus),
                               Noted("Commit", s_iFolder),
                               Sent(s_iName, eWmKillFocus),
                               Sent(s_iFolder, eWmKillFocus),
                               Sent(s_iName, eWmKillFocus),
                           });
}

TEST_F(CDirSelectFieldTest, BrowseButtonTakesTheChosenFolderOrLeavesTheTextWhenCancelled)
{
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq);
    std::wstring sAfterCancel;
    std::wstring sAfterChoice;
    ClickBrowseButton();
    Check(
        [&]
        {
            sAfterCancel = Control(s_iFolder)->GetText();
            EXPECT_SEQUENCE(m_seq, {});
            m_browse.m_answer = m_sB;
        });
    ClickBrowseButton();
    CWnd* pDialog = nullptr;
    Check(
        [&]
        {
            sAfterChoice = Control(s_iFolder)->GetText();
            pDialog = Dialog();
        });
    m_input.Key(eVkReturn);

    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(m_browse.m_iCalls, 2);
    EXPECT_EQ(m_browse.m_sGiven, m_sA); // the field's folder, both times
    // Asked over the field's dialog, which gets the focus back, not over the main window.
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(m_browse.m_pOwner, pDialog);
    EXPECT_EQ(sAfterCancel, m_sA.Text());
    EXPECT_EQ(sAfterChoice, m_sB.Text());
    EXPECT_EQ(m_sFolder, m_sB);
    // Taken over once: the focus leaving as the dialog closes reports nothing new.
    EXPECT_SEQUENCE(m_seq, {Noted("Commit", s_iFolder), Sent(s_iFolder, eWmKillFocus)});
}

TEST_F(CDirSelectFieldTest, BrowsedEmptyChoiceIsAnErrorAndNoCommit)
{
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq);
    m_browse.m_answer = CStr();
    int iCode = -1;
    ClickBrowseButton();
    Check([&] { iCode = dlg.m_pFolder->GetErrorCode(); });
    m_input.Key(eVkEscape);
    dlg.RunModal();
    EXPECT_EQ(iCode, CVXDirSelectEditField::eErrNoFolder);
    EXPECT_SEQUENCE(m_seq, {Noted("FieldInvalid", s_iFolder), Sent(s_iFolder, eWmKillFocus)});
}

TEST_F(CDirSelectFieldTest, WithoutAFolderChoiceTheButtonDoesNothing)
{
    SetBrowseForFolderHook(nullptr);
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq);
    std::wstring sText;
    ClickBrowseButton();
    Check([&] { sText = Control(s_iFolder)->GetText(); });
    m_input.Key(eVkEscape);
    dlg.RunModal();
    EXPECT_EQ(sText, m_sA.Text());
    EXPECT_EQ(m_browse.m_iCalls, 0);
}

TEST_F(CDirSelectFieldTest, AttachNeedsTheControlInTheForm)
{
    CFolderDlg dlg(m_pMain, m_sFolder, m_sName, &m_seq, 701);
    bool fAttachedAgain = true;
    Check([&] { fAttachedAgain = dlg.m_pFolder->Attach(&dlg); });
    m_input.Key(eVkEscape);
    dlg.RunModal();
    EXPECT_FALSE(fAttachedAgain);
    EXPECT_EQ(dlg.m_pFolder->GetWnd(), nullptr);
}
} // namespace
