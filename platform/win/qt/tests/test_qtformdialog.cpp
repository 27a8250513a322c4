// The sample form of the form framework's tests (template 600) run twice: once on the model
// alone with a script, once shown by the Qt driver and typed into with QTest. A person's
// keys and clicks must reach the fields as the same messages, so the two records are equal.
#include "editfield.h"
#include "formdialog.h"
#include "logger.h"
#include "msgsequence.h"
#include "qttesting.h"
#include "resources.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>

wchar_t const* FindQtFormsString(unsigned int uiId);
SDialogResource const* FindDialogResourceQtForms(unsigned int uiId);
SMenuResource const* FindMenuResourceQtForms(unsigned int uiId);

namespace
{
wchar_t const* FormString(unsigned int uiId)
{
    wchar_t const* p = FindQtFormsString(uiId);
    return p ? p : FindResourceString(uiId);
}

struct SSample
{
    CStr m_sName;
    CStr m_sLot{L"L1"};
    CStr m_sCount{L"5"};
};

// Name (required), lot (upper case, may be empty) and count (digits, with units), each with
// its label; the form's notes go into the record beside the windows' messages.
class CSampleDlg : public CVXFormDialog
{
public:
    CSampleDlg(CWnd* pParent, SSample& sample, CMessageSequence& seq)
        : CVXFormDialog(pParent, 600, CStr(L"A-1")), m_seq(seq)
    {
        m_pName =
            new CVXTextEditField(1001, &sample.m_sName, 20, CVXEditField::eOptPrintable, 1100, 0);
        m_pLot = new CVXTextEditField(1002, &sample.m_sLot, 8,
                                      CVXEditField::eOptPrintable | CVXEditField::eOptEmptyAllowed |
                                          CVXEditField::eOptUppercase,
                                      1101, 0);
        m_pCount =
            new CVXTextEditField(1003, &sample.m_sCount, 4, CVXEditField::eOptDigits, 1102, 1103);
        for (CVXTextEditField* p : {m_pName, m_pLot, m_pCount})
        {
            AddField(p);
            p->AddHandler(this, &CSampleDlg::OnCommit, eEventCommit, 0);
        }
    }
    int OnCommit(zEvent* p)
    {
        m_seq.Note("Commit", p->m_nId);
        return 0;
    }
    void OnFieldInvalid(CVXField* p) override
    {
        m_seq.Note("FieldInvalid", p ? p->GetControlId() : 0);
        CVXFormDialog::OnFieldInvalid(p);
    }
    void OnFieldValid(CVXField* p) override
    {
        m_seq.Note("FieldValid", p ? p->GetControlId() : 0);
        CVXFormDialog::OnFieldValid(p);
    }

    CMessageSequence& m_seq;
    CVXTextEditField* m_pName;
    CVXTextEditField* m_pLot;
    CVXTextEditField* m_pCount;
};

// One run: a model on the tests' templates, a main window owning the form.
class CRun
{
public:
    CRun() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FormString;
        source.m_pfnFindDialog = &FindDialogResourceQtForms;
        source.m_pfnFindMenu = &FindMenuResourceQtForms;
        m_model.SetResourceSource(source);
    }
    ~CRun() { CLogger::SetInstance(m_pPreviousLogger); }

    CWnd* MakeMain()
    {
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 400, 300};
        return m_model.CreateWindow(main);
    }
    // Painting asks for colours whenever the screen needs them; the rest is compared.
    void Record() { m_pSeq->Except({eWmReflect + eWmCtlColor}); }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    std::unique_ptr<CMessageSequence> m_pSeq = std::make_unique<CMessageSequence>(m_model);
};

std::vector<SSeqEntry> WithWParams(std::vector<SSeqEntry> entries)
{
    // lParams hold pointers of the run (texts, structures); wParams are comparable.
    for (SSeqEntry& e : entries)
        e.m_iFlags |= eWParam;
    return entries;
}

// The screenshots have a caption bar above the dialog's client area.
constexpr int s_iCaption = 22;

TEST(QtFormDialog, APersonsInputGivesTheSameMessagesAsTheScript)
{
    // The model alone, from a script.
    SSample scripted;
    std::vector<SSeqEntry> scriptedRecord;
    {
        CRun run;
        CScriptedInput input;
        run.m_model.SetInputSource(&input);
        CWnd* pMain = run.MakeMain();
        run.Record();
        CSampleDlg dlg(pMain, scripted, *run.m_pSeq);
        input.Type(L"Ann").Tab().Type(L"b2").Click(eIdOk);
        EXPECT_TRUE(dlg.RunModal());
        scriptedRecord = run.m_pSeq->Entries();
    }
    EXPECT_EQ(scripted.m_sName, L"Ann");
    EXPECT_EQ(scripted.m_sLot, L"B2");

    // The same form shown by the Qt driver, typed into with QTest.
    SSample typed;
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    QImage invalidShot;
    QImage typedShot;
    bool fFocusFollowed = false;
    bool fSecondFocusFollowed = false;
    QPoint ptName; // inside the name's edit, clear of its text, in the dialog's client area
    {
        CRun run;
        CQtAttachment attachment(run.m_model);
        CWnd* pMain = run.MakeMain();
        run.Record();
        CSampleDlg dlg(pMain, typed, *run.m_pSeq);
        auto const widgetOf = [&](int iId)
        {
            CWnd* p = dlg.GetWnd() ? dlg.GetWnd()->GetDlgItem(iId) : nullptr;
            return p ? static_cast<QWidget*>(QtDriver().Widget(p->GetHandle())) : nullptr;
        };
        QtSystem().WhenWaiting(
            [&]
            {
                QWidget* pwDialog = QtDriver().Widget(dlg.GetWnd()->GetHandle());
                QWidget* pwName = widgetOf(1001);
                ptName = pwName->mapTo(pwDialog, QPoint(145, 15));
                ASSERT_TRUE(QTest::qWaitForWindowActive(pwDialog, 5000));
                invalidShot = QtDriver().Screenshot(dlg.GetWnd()->GetHandle());
                fFocusFollowed = QApplication::focusWidget() == pwName;
                QTest::keyClicks(QApplication::focusWidget(), "Ann");
            });
        QtSystem().WhenWaiting([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); });
        QtSystem().WhenWaiting(
            [&]
            {
                fSecondFocusFollowed = QApplication::focusWidget() == widgetOf(1002);
                QTest::keyClicks(QApplication::focusWidget(), "b2");
            });
        QtSystem().WhenWaiting(
            [&]
            {
                typedShot = QtDriver().Screenshot(dlg.GetWnd()->GetHandle());
                EXPECT_TRUE(
                    QtSystem().SaveScreenshot(dlg.GetWnd()->GetHandle(), sDir + "/formdialog.png"));
                QTest::mouseClick(widgetOf(eIdOk), Qt::LeftButton);
            });
        EXPECT_TRUE(dlg.RunModal());
        EXPECT_TRUE(run.m_pSeq->Matches(WithWParams(scriptedRecord)));
        // The record holds what the fields did: the empty required name is invalid at
        // first, valid once typed into, committed on Tab; the lot is committed on OK.
        std::vector<std::string> notes;
        for (SSeqEntry const& e : run.m_pSeq->Entries())
            if (e.m_iFlags & eNote)
                notes.push_back(e.m_sWhat + " " + std::to_string(e.m_wParam));
        auto const at = [&](std::string const& s)
        { return std::find(notes.begin(), notes.end(), s) - notes.begin(); };
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.front(), "FieldInvalid 1001");
        EXPECT_LT(at("FieldValid 1001"), at("Commit 1001"));
        EXPECT_LT(at("Commit 1001"), at("Commit 1002"));
        EXPECT_EQ(notes.back(), "Commit 1002");
    }
    EXPECT_TRUE(fFocusFollowed);
    EXPECT_TRUE(fSecondFocusFollowed);
    EXPECT_EQ(typed.m_sName, L"Ann");
    EXPECT_EQ(typed.m_sLot, L"B2");
    EXPECT_EQ(typed.m_sCount, L"5");

    // The required, empty name is painted red at first, white once typed into; both shots
    // show the whole dialog under its caption.
    ASSERT_FALSE(invalidShot.isNull());
    ASSERT_FALSE(typedShot.isNull());
    // The template's units in the dialog font as Qt draws it: the dialog 200 by 120, the
    // name's edit at (50, 6).
    SFontDesc const font = MakeDialogFontDesc(L"MS Shell Dlg 2", 8);
    SRect const dialog = DialogUnitsToPixels(font, SRect{0, 0, 200, 120});
    SRect const name = DialogUnitsToPixels(font, SRect{50, 6, 150, 18});
    EXPECT_EQ(typedShot.width(), dialog.Width());
    EXPECT_EQ(typedShot.height(), s_iCaption + dialog.Height());
    EXPECT_EQ(ptName, QPoint(name.m_left + 145, name.m_top + 15));
    EXPECT_EQ(invalidShot.pixel(ptName + QPoint(0, s_iCaption)), qRgb(255, 0, 0));
    EXPECT_EQ(typedShot.pixel(ptName + QPoint(0, s_iCaption)), qRgb(255, 255, 255));
    EXPECT_EQ(typedShot.pixel(2, s_iCaption + 2), qRgb(0xF0, 0xF0, 0xF0)); // the dialog's face
}
} // namespace
