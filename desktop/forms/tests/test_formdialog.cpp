// A form dialog made from a template and run modally through the window model alone: the
// scripted input types, tabs, pastes, clicks and presses keys, and the tables hold what the
// windows received and what the form heard from its fields.
#include "editfield.h"
#include "formdialog.h"
#include "formstesting.h"
#include "inifile.h"
#include "programpath.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
// The strings the sample dialog's fields are bound to by address; the tests declare a sample ahead
// of its dialog so that it outlives it. The empty name is an error for its required field, while
// the lot and the count start with accepted values, so a fresh sample has exactly one error.
struct SSample
{
    CStr m_sName;
    CStr m_sLot{L"L1"};
    CStr m_sCount{L"5"};
};

// Template 600: name (required text), lot (upper case, may be empty), count (digits, with a
// units label); each with its caption label.
class CSampleDlg : public CVXFormDialog
{
public:
    CSampleDlg(CWnd* pParent, SSample& sample, CMessageSequence* pSeq, int iTemplate = 600,
               CStr const& sArg = CStr(L"A-1"))
        : CVXFormDialog(pParent, iTemplate, sArg), m_pSeq(pSeq)
    {
        // The last two arguments are the ids of the field's labels: the caption 1100 and, as 0, no
        // units label. Without eOptEmptyAllowed an empty text is an error.
        m_pName =
            new CVXTextEditField(1001, &sample.m_sName, 20, CVXEditField::eOptPrintable, 1100, 0);
        m_pLot = new CVXTextEditField(1002, &sample.m_sLot, 8,
                                      CVXEditField::eOptPrintable | CVXEditField::eOptEmptyAllowed |
                                          CVXEditField::eOptUppercase,
                                      1101, 0);
        m_pCount =
            new CVXTextEditField(1003, &sample.m_sCount, 4, CVXEditField::eOptDigits, 1102, 1103);
        // One handler for each event serves the three fields, which are told apart by m_nId. Text
        // changes are registered for the ids 1001 to 1003, commits with the single id 0, which
        // matches whichever field sends one: the commits of 1001 and 1002 both arrive.
        for (CVXTextEditField* p : {m_pName, m_pLot, m_pCount})
        {
            AddField(p);
            p->AddHandler(this, &CSampleDlg::OnTextChange, eEventTextChange, 1001, 1003);
            p->AddHandler(this, &CSampleDlg::OnCommit, eEventCommit, 0);
        }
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
    // Notes the call before the base class acts on it, so the log keeps the order in which the
    // form heard its fields. The pointer may be null and is then logged as 0.
    void OnFieldInvalid(CVXField* p) override
    {
        Note("FieldInvalid", p ? p->GetControlId() : 0);
        CVXFormDialog::OnFieldInvalid(p);
    }
    // Called both when an error goes away and when a change of text is valid, so the first good
    // character after an error logs it twice.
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
    CVXTextEditField* m_pName;
    CVXTextEditField* m_pLot;
    CVXTextEditField* m_pCount;
};

class CFormDialogTest : public CFormsTest
{
protected:
    // The active window is the dialog while it runs and can be the main window once it has closed.
    // A check that the dialog is still open therefore compares the result with m_pMain as well as
    // with null.
    CWnd* Dialog() { return m_model.FromHandle(m_model.GetActiveWindow()); }
    std::wstring TextOf(int iId)
    {
        CWnd* p = Dialog() ? Dialog()->GetDlgItem(iId) : nullptr;
        return p ? p->GetText() : L"<none>";
    }
    // -1 stands for no focused window, since 0 is an id that turns up: the owner logs its focus
    // under it.
    int FocusId()
    {
        CWnd* p = m_model.FromHandle(m_model.GetFocus());
        return p ? p->GetDlgCtrlId() : -1;
    }
};

TEST_F(CFormDialogTest, TypedValuesAreFilteredAndCommittedFieldByField)
{
    SSample sample;
    CMessageSequence seq(m_model);
    seq.Only({eWmSetFocus, eWmKillFocus});
    CSampleDlg dlg(m_pMain, sample, &seq);
    // The script is laid down first and played while RunModal waits for input. Typing after a Tab
    // replaces the old text, so the lot becomes AB1 and not L1AB1. The x in 12x3 is dropped
    // without a change event, which leaves three changes for four keys.
    m_input.Type(L"Ann").Tab().Type(L"ab1").Tab().Type(L"12x3").Key(eVkReturn);

    EXPECT_TRUE(dlg.RunModal());
    EXPECT_FALSE(dlg.IsCancelled());
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_EQ(sample.m_sName, L"Ann");
    EXPECT_EQ(sample.m_sLot, L"AB1");   // the control converts to upper case
    EXPECT_EQ(sample.m_sCount, L"123"); // the letter never reached the control
    EXPECT_SEQUENCE(
        seq, {
                 // The required name is empty when the form binds it: the edit
                 // reports the program's text as a change, and the form hears of
                 // the error at once (OK goes grey).
                 Noted("FieldInvalid", 1001), Noted("FieldInvalid", 0),
                 SentW(1001, eWmSetFocus, 0), // the first tab stop, at set-up
                 Noted("FieldValid", 1001),   // the error is gone...
                 Noted("FieldValid", 1001),   // ...and the change is valid
                 Noted("TextChange", 1001), Noted("FieldValid", 1001), Noted("TextChange", 1001),
                 Noted("FieldValid", 1001), Noted("TextChange", 1001), Sent(1001, eWmKillFocus),
                 Noted("Commit", 1001), Sent(1002, eWmSetFocus), Noted("FieldValid", 1002),
                 Noted("TextChange", 1002), Noted("FieldValid", 1002), Noted("TextChange", 1002),
                 Noted("FieldValid", 1002), Noted("TextChange", 1002), Sent(1002, eWmKillFocus),
                 Noted("Commit", 1002), Sent(1003, eWmSetFocus), Noted("FieldValid", 1003),
                 Noted("TextChange", 1003), Noted("FieldValid", 1003), Noted("TextChange", 1003),
                 Noted("FieldValid", 1003), Noted("TextChange", 1003),
                 // Enter: OK commits the current field itself, so its focus loss
                 // when the dialog goes reports nothing.
                 Sent(1003, eWmKillFocus), Sent(0, eWmSetFocus), // the owner has the focus back
             });
}

TEST_F(CFormDialogTest, TabOrderFollowsTheTemplateAndSkipsDisabledFields)
{
    SSample sample;
    // With a name in place OK is enabled. An empty name would grey it, and Tab would then pass
    // over it as it does over the disabled lot.
    sample.m_sName = L"Ann";
    CMessageSequence seq(m_model);
    seq.Only({eWmSetFocus});
    CSampleDlg dlg(m_pMain, sample, &seq);
    m_input.Tab().Tab().Tab().Tab().Tab().Tab(true);
    // Runs at this point of the script, with the focus on Cancel, so the field being disabled is
    // not the one that holds the focus.
    m_input.Call([&] { dlg.m_pLot->Disable(); });
    m_input.Tab().Tab().Key(eVkEscape);
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_SEQUENCE(seq, {
                             Sent(1001, eWmSetFocus),
                             Sent(1002, eWmSetFocus),
                             Sent(1003, eWmSetFocus),
                             Sent(1, eWmSetFocus),    // OK
                             Sent(2, eWmSetFocus),    // Cancel
                             Sent(1001, eWmSetFocus), // round again
                             Sent(2, eWmSetFocus),    // Shift+Tab
                             Sent(1001, eWmSetFocus),
                             Sent(1003, eWmSetFocus), // the disabled lot is passed over
                             Sent(0, eWmSetFocus),
                         });
    // Labels follow their field.
    EXPECT_FALSE(dlg.m_pLot->GetCaptionLabel()->IsEnabled());
}

TEST_F(CFormDialogTest, InitialFocusTakesTheFormsInitialField)
{
    SSample sample;
    CSampleDlg dlg(m_pMain, sample, nullptr);
    int iFocus = 0;
    m_input.Call(
        [&]
        {
            // Set-up has already put the focus on 1001 when this runs. The current field is
            // cleared before the choice is made again, so that the initial field decides it.
            dlg.SetCurrentField(nullptr);
            dlg.SetInitialField(dlg.m_pCount);
            dlg.SetInitialFocus();
            iFocus = FocusId();
        });
    m_input.Key(eVkEscape);
    dlg.RunModal();
    EXPECT_EQ(iFocus, 1003);
}

TEST_F(CFormDialogTest, OkIsRefusedWhileAFieldIsInvalid)
{
    SSample sample; // the name is required and empty
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand});
    CSampleDlg dlg(m_pMain, sample, &seq);
    // Each flag starts as the opposite of what is expected, so that a callback which never runs
    // fails the test.
    bool fOpen = false;
    bool fOkAtStart = true;
    bool fOkEnabled = true;
    CStr sStatus;
    TColorRef crName = 0;
    m_input.Call([&] { fOkAtStart = dlg.GetOkField()->IsEnabled(); });
    // Enter, a click on OK and the direct call of OnOK are three ways into the same refusal; none
    // of them may close the dialog or add to the log.
    m_input.Key(eVkReturn).Click(1);
    m_input.Call([&] { dlg.OnOK(); }); // the program's own OK is refused as well
    m_input.Type(L"B").Key(eVkBack);   // valid, then empty again
    m_input.Call(
        [&]
        {
            fOkEnabled = dlg.GetOkField()->IsEnabled();
            sStatus = dlg.m_pName->GetStatusText();
            crName = m_model.GetCtlColor(dlg.m_pName->GetWnd()->GetHandle()).m_crBackground;
            fOpen = Dialog() != nullptr && Dialog() != m_pMain;
        });
    // The click takes the focus from the name, which therefore commits before the command goes
    // out. With Enter the field keeps the focus and OK commits it without a Commit event.
    m_input.Type(L"C").Click(1);

    EXPECT_TRUE(dlg.RunModal());
    EXPECT_FALSE(fOkAtStart);
    EXPECT_FALSE(fOkEnabled);
    EXPECT_EQ(sStatus, CStr(1701u));
    EXPECT_EQ(crName, CVXEditField::s_crError);
    EXPECT_TRUE(fOpen);
    EXPECT_EQ(sample.m_sName, L"C");
    EXPECT_SEQUENCE(seq, {
                             Noted("FieldInvalid", 1001),
                             Noted("FieldInvalid", 0),
                             // Enter, the click on the grey OK and OnOK send and change
                             // nothing.
                             Noted("FieldValid", 1001),
                             Noted("FieldValid", 1001),
                             Noted("TextChange", 1001),
                             Noted("FieldInvalid", 1001), // empty again
                             Noted("FieldValid", 1001),
                             Noted("FieldValid", 1001),
                             Noted("TextChange", 1001),
                             Noted("Commit", 1001), // OK took the focus
                             SentW(600, eWmCommand, MakeWParam(eIdOk, eBnClicked)),
                         });
}

struct SCancelWay
{
    // Becomes the last part of the test's name, so it has to be unique and must not contain
    // spaces.
    char const* m_pszName;
    int m_iWay; // 0 Escape, 1 close box, 2 click on Cancel
};

// The fixture is a Test already, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class CCancelTest : public CFormDialogTest, public testing::WithParamInterface<SCancelWay>
{
};

TEST_P(CCancelTest, CancelCommitsNothing)
{
    SSample sample;
    sample.m_sName = L"Old";
    CMessageSequence seq(m_model);
    seq.Only({eWmNull}); // notes only
    CSampleDlg dlg(m_pMain, sample, &seq);
    m_input.Type(L"Zed");
    switch (GetParam().m_iWay)
    {
    case 0:
        m_input.Key(eVkEscape);
        break;
    case 1:
        m_input.Close();
        break;
    default:
        // Unlike the other two ways, this press moves the focus off the edited field, which would
        // ordinarily commit it. The expected list has no Commit, so the form must hold it back
        // when the focus goes to Cancel.
        m_input.Click(2);
        break;
    }
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_TRUE(dlg.IsCancelled());
    EXPECT_EQ(sample.m_sName, L"Old");
    EXPECT_SEQUENCE(seq, {
                             Noted("FieldValid", 1001),
                             Noted("TextChange", 1001),
                             Noted("FieldValid", 1001),
                             Noted("TextChange", 1001),
                             Noted("FieldValid", 1001),
                             Noted("TextChange", 1001),
                         });
}

INSTANTIATE_TEST_SUITE_P(FormDialog, CCancelTest,
                         testing::Values(SCancelWay{"Escape", 0}, SCancelWay{"CloseBox", 1},
                                         SCancelWay{"CancelButton", 2}),
                         [](auto const& info) { return std::string(info.param.m_pszName); });

TEST_F(CFormDialogTest, APressOnCancelThatDoesNotCancelLetsTheFieldCommitLater)
{
    // Returning false from OnCancelQuery keeps the dialog open after the press on Cancel. The name
    // has by then lost the focus without a commit, so its text is still pending, and the click on
    // OK has to write it.
    struct CStubborn : CSampleDlg
    {
        using CSampleDlg::CSampleDlg;
        bool OnCancelQuery() override { return false; }
    };
    SSample sample;
    CStubborn dlg(m_pMain, sample, nullptr);
    // Cancel keeps the focus it took, so Enter would press it again: OK is clicked.
    m_input.Type(L"Kay").Click(2).Click(1);
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(sample.m_sName, L"Kay");
}

TEST_F(CFormDialogTest, AltMnemonicMovesTheFocus)
{
    SSample sample;
    sample.m_sName = L"Ann";
    CMessageSequence seq(m_model);
    seq.Only({eWmSetFocus});
    CSampleDlg dlg(m_pMain, sample, &seq);
    bool fHandled = false;
    bool fMissed = true;
    m_input.Alt(L'c').Alt(L'L').Alt(L'n');
    m_input.Call([&] { dlg.m_pLot->Disable(); }); // its label goes grey with it
    // The lot's label is disabled with its field, so the letter finds no target and the focus
    // stays on the name, where Alt+N left it.
    m_input.Alt(L'l');
    m_input.Call(
        [&]
        {
            // The result tells whether a label carries the letter. It is true for c, although the
            // move to the count comes with a posted key; q belongs to no label, gives false and
            // moves nothing.
            fHandled = dlg.HandleMnemonic(L'c');
            fMissed = dlg.HandleMnemonic(L'q');
        });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_TRUE(fHandled);
    EXPECT_FALSE(fMissed);
    EXPECT_SEQUENCE(seq, {
                             Sent(1001, eWmSetFocus),
                             Sent(1003, eWmSetFocus), // "&Count:"
                             Sent(1002, eWmSetFocus), // "&Lot:", in either case
                             Sent(1001, eWmSetFocus), // "&Name:"
                             // "&Lot:" is disabled now: nothing moves.
                             // HandleMnemonic: the form's window, back to its control, then
                             // the posted key finds the label.
                             Sent(600, eWmSetFocus),
                             Sent(1001, eWmSetFocus),
                             Sent(1003, eWmSetFocus),
                             Sent(0, eWmSetFocus),
                         });
}

TEST_F(CFormDialogTest, PastedCharactersAreFlaggedNotDropped)
{
    SSample sample;
    // The name is filled in so that the count is the sole reason for refusing OK.
    sample.m_sName = L"Ann";
    CSampleDlg dlg(m_pMain, sample, nullptr);
    std::wstring sAfterPaste;
    std::wstring sAfterTyping;
    int iError = 0;
    CStr sStatus;
    TColorRef crCount = 0;
    bool fStillOpen = false;
    // The digit filter works on typed keys. Pasted text enters whole, replacing the 5, and is
    // judged afterwards: the field reports eErrChars and keeps the 12a.
    m_input.Alt(L'c').Paste(L"12a");
    m_input.Call(
        [&]
        {
            sAfterPaste = TextOf(1003);
            iError = dlg.m_pCount->GetErrorCode();
            sStatus = dlg.m_pCount->GetStatusText();
            crCount = m_model.GetCtlColor(dlg.m_pCount->GetWnd()->GetHandle()).m_crBackground;
        });
    // End puts the caret behind the pasted text, so a letter that got through would show as 12ab.
    m_input.Key(eVkEnd).Type(L"b");
    m_input.Call([&] { sAfterTyping = TextOf(1003); });
    m_input.Key(eVkReturn);
    m_input.Call([&] { fStillOpen = Dialog() && Dialog() != m_pMain; });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_EQ(sAfterPaste, L"12a");
    EXPECT_EQ(iError, CVXField::eErrChars);
    EXPECT_EQ(sStatus, CStr(1705u));
    EXPECT_EQ(crCount, CVXEditField::s_crError);
    EXPECT_EQ(sAfterTyping, L"12a"); // a typed letter is dropped
    EXPECT_TRUE(fStillOpen);         // OK refused
    EXPECT_EQ(sample.m_sCount, L"5");
}

TEST_F(CFormDialogTest, AcceptButtonTakesPrecedenceOverOk)
{
    SSample sample;
    // Template 601 has a button with the id eAcceptId, 2124. GetOkField returns that button, and
    // clicking it commits the fields and ends the run with true, as OK does in template 600.
    CSampleDlg dlg(m_pMain, sample, nullptr, 601, CStr(L"X"));
    int iOkId = 0;
    std::wstring sCaption;
    m_input.Call(
        [&]
        {
            iOkId = dlg.GetOkField()->GetControlId();
            sCaption = Dialog()->GetText();
        });
    m_input.Type(L"Q").Click(2124);
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(iOkId, CVXFormDialog::eAcceptId);
    EXPECT_EQ(sCaption, L"Plain caption"); // no argument place: unchanged
    EXPECT_EQ(sample.m_sName, L"Q");
}

TEST_F(CFormDialogTest, CaptionArgument)
{
    struct SCase
    {
        int m_iTemplate;
        wchar_t const* m_pszArg;
        wchar_t const* m_pszCaption;
    };
    // The argument goes into the caption's %s: A-1 turns "Sample %s" into "Sample A-1". An empty
    // argument leaves the caption as the template has it, placeholder included.
    for (SCase const& c : {SCase{600, L"A-1", L"Sample A-1"}, SCase{603, L"Arg", L"Arg"},
                           SCase{600, L"", L"Sample %s"}})
    {
        SSample sample;
        CSampleDlg dlg(m_pMain, sample, nullptr, c.m_iTemplate, CStr(c.m_pszArg));
        std::wstring sCaption;
        m_input.Call([&] { sCaption = Dialog()->GetText(); }).Key(eVkEscape);
        dlg.RunModal();
        EXPECT_EQ(sCaption, c.m_pszCaption) << c.m_iTemplate;
    }
}

TEST_F(CFormDialogTest, FailedRunsAreReported)
{
    SSample sample;
    CSampleDlg missing(m_pMain, sample, nullptr, 999);
    EXPECT_FALSE(missing.RunModal());
    EXPECT_TRUE(missing.IsCancelled());

    CSampleDlg unfinished(m_pMain, sample, nullptr); // the script ends with it open
    // Nothing was scripted, so the modal loop runs out of input with the dialog still up. That is
    // reported in the same way as a missing template.
    EXPECT_FALSE(unfinished.RunModal());
    EXPECT_EQ(PendingMessages(), (std::vector<std::wstring>{L"The dialog 999 cannot be shown.",
                                                            L"The dialog 600 cannot be shown."}));
    // A modal run disables its owner, so a failed one has to enable it again; left disabled, the
    // main window would take no more input.
    EXPECT_TRUE(m_pMain->IsEnabled()); // the owner is given back
}

TEST_F(CFormDialogTest, PostErrorDialogWithOneButton)
{
    CVXPostErrorDlg dlg(m_pMain, CStr(L"Something went wrong."), false, false, CStr(L"Close"));
    std::wstring sMessage;
    std::wstring sCaption;
    std::wstring sOk;
    SRect rcOk;
    bool fCancelVisible = true;
    m_input.Call(
        [&]
        {
            sMessage = TextOf(CVXPostErrorDlg::eMessageId);
            sCaption = Dialog()->GetText();
            sOk = TextOf(eIdOk);
            // With Cancel hidden, OK moves midway between the two places. 52 and 112 units are 78
            // and 168 pixels at 6 pixels per 4 units, which puts its left edge at (78 + 168) / 2 =
            // 123.
            rcOk = Dialog()->GetDlgItem(eIdOk)->GetRect();
            fCancelVisible = Dialog()->GetDlgItem(eIdCancel)->IsWindowVisible();
        });
    m_input.Key(eVkReturn);
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(sMessage, L"Something went wrong.");
    EXPECT_EQ(sCaption, L"4175");
    EXPECT_EQ(sOk, L"Close");
    // Template 1263: OK at 52, Cancel at 112 dialog units (78 and 168 pixels).
    EXPECT_EQ(rcOk.m_left, (78 + 168) / 2);
    EXPECT_EQ(rcOk.Width(), 84);
    EXPECT_FALSE(fCancelVisible);
}

TEST_F(CFormDialogTest, MessageFormDialogShowsTheFieldsErrorInItsStatusBar)
{
    struct CStatusDlg : CMessageFormDlg
    {
        CStatusDlg(CWnd* pParent, CStr* pName) : CMessageFormDlg(pParent, 600)
        {
            AddField(new CVXTextEditField(1001, pName, 20, CVXEditField::eOptPrintable, 1100, 0));
        }
    };
    CStr sName(L"N");
    CStatusDlg dlg(m_pMain, &sName);
    std::wstring sError;
    // Starts as something other than empty, so that an empty result shows the status bar was
    // really read.
    std::wstring sCleared = L"?";
    int iHeight = 0;
    m_input.Key(eVkBack);
    m_input.Call(
        [&]
        {
            sError = dlg.GetStatusBar()->GetText();
            // The window grows by the height of the bar: 120 units at 13 pixels per 8 units are
            // 195, and eStatusBarHeight comes on top.
            iHeight = Dialog()->GetRect().Height();
        });
    m_input.Type(L"M");
    m_input.Call([&] { sCleared = dlg.GetStatusBar()->GetText(); });
    m_input.Key(eVkReturn);
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(sError, CStr(1701u).Text());
    EXPECT_EQ(sCleared, L"");
    EXPECT_EQ(iHeight, 195 + CMessageFormDlg::eStatusBarHeight); // 120 dialog units
    EXPECT_EQ(sName, L"M");
}

TEST_F(CFormDialogTest, ModelessDialogGoesWithItsOwner)
{
    SSample sample;
    // Made with new and not deleted here, because the modeless dialog deletes itself when its
    // window goes.
    auto* pDlg = new CSampleDlg(m_pMain, sample, nullptr);
    {
        CModelessOwner owner(pDlg);
        ASSERT_TRUE(owner.Create(m_pMain));
        ASSERT_NE(owner.GetDialog(), nullptr);
        EXPECT_TRUE(pDlg->GetWnd()->IsWindowVisible());
    } // the dialog's window goes, and the dialog deletes itself
    EXPECT_EQ(m_model.GetTopLevelWindows().size(), 1u);

    auto* pClosed = new CSampleDlg(m_pMain, sample, nullptr);
    CModelessOwner owner(pClosed);
    ASSERT_TRUE(owner.Create(m_pMain));
    // Posting only queues the message, so PumpMessages has to run before the close takes effect.
    // After that pClosed must not be used; the owner is asked instead.
    m_model.PostMessage(pClosed->GetWnd()->GetHandle(), eWmClose);
    m_model.PumpMessages();
    EXPECT_EQ(owner.GetDialog(), nullptr); // told, and the dialog is gone
}

// The size log: with "LogDlgSizeError" set, a label whose text needs more room than it has
// is written to "FieldSizes.txt" beside the executable.
class CSizeLogTest : public CFormDialogTest
{
protected:
    CSizeLogTest()
    {
        // Process id and test name keep the directory apart from those of other test processes
        // running at the same time.
        m_dir = std::filesystem::temp_directory_path() /
                ("vtr_forms_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // The settings and the log are looked for beside the program, so moving the program's path
        // into the directory moves both there. No file of that name is created.
        SetProgramFileSpec(CFileSpec(
            CStr(FromAnsi((m_dir / "4175").string().data(), (m_dir / "4175").string().size()))));
        // The logging state outlasts a single dialog, so it is cleared before and after the test;
        // otherwise an earlier test could decide whether this one gets an opening line.
        CVXBaseView::ForgetSizeLogState();
    }
    ~CSizeLogTest() override
    {
        SetProgramFileSpec(CFileSpec());
        CVXBaseView::ForgetSizeLogState();
        // With an error code, remove_all reports file errors through it and does not throw out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void SetSwitch(int iValue)
    {
        CFileSpec ini(GetProgramFileSpec());
        ini.SetExtension(CStr(L"INI"));
        CIniFile(ini).WriteInt(CIniFile::ePrivate, CStr(L"LogDlgSizeError"), iValue);
    }
    // Template 603 gives label 1100 less room than its text needs, so showing it is enough to
    // cause an entry. The queued Escape then closes the dialog.
    void RunNarrowDialog()
    {
        CStr sName;
        CVXFormDialog dlg(m_pMain, 603);
        dlg.AddField(new CVXTextEditField(1001, &sName, 20, 1100, 0));
        m_input.Key(eVkEscape);
        dlg.RunModal();
    }
    std::filesystem::path m_dir;
};

TEST_F(CSizeLogTest, TooNarrowLabelIsLogged)
{
    SetSwitch(1);
    RunNarrowDialog();
    RunNarrowDialog(); // the same run: one opening line
    std::ifstream is(m_dir / "FieldSizes.txt", std::ios::binary);
    std::stringstream ss;
    ss << is.rdbuf();
    std::vector<std::string> lines;
    std::string sLine;
    while (std::getline(ss, sLine))
        lines.push_back(sLine);
    ASSERT_EQ(lines.size(), 4u) << ss.str();
    EXPECT_EQ(lines[0], std::string(69, '-'));
    // rfind with position 0 can match at the start alone, so this checks the prefix and leaves
    // open what follows it.
    EXPECT_EQ(lines[1].rfind("Start:", 0), 0u);
    // "Name:" in the 6-pixel dialog font needs 30 pixels and a label 2 more; 10 dialog
    // units give 15.
    EXPECT_EQ(lines[2], "Dialog 603: Control 1100: need 32  avail 15 ");
    EXPECT_EQ(lines[3], lines[2]);
}

TEST_F(CSizeLogTest, NothingIsWrittenWhenTheSwitchIsOff)
{
    RunNarrowDialog(); // no settings file at all: off
    SetSwitch(0);
    // Drops what the first run may have remembered of the switch, so that the 0 in the file
    // decides the second run and not the earlier absence of a file.
    CVXBaseView::ForgetSizeLogState();
    RunNarrowDialog();
    EXPECT_FALSE(std::filesystem::exists(m_dir / "FieldSizes.txt"));
}
} // namespace
