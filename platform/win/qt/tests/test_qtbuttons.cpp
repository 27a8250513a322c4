// Check boxes, a radio group and an icon button with its tooltip (template 620 of the form
// framework's tests), run twice: on the model alone with a script, and shown by the Qt driver
// where QTest clicks, presses an arrow key and rests the pointer on the icon button. The two
// records are equal, and the screenshots show the marks and the tip.
#include "buttonfield.h"
#include "checkfield.h"
#include "formdialog.h"
#include "logger.h"
#include "msgsequence.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "radiofield.h"
#include "resources.h"
#include "winbuttons.h"
#include "wintooltip.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <filesystem>
#include <memory>

wchar_t const* FindQtFormsString(unsigned int uiId);
SDialogResource const* FindDialogResourceQtForms(unsigned int uiId);
SMenuResource const* FindMenuResourceQtForms(unsigned int uiId);

namespace
{
std::uint32_t s_uNow = 0;
std::uint32_t Now()
{
    return s_uNow;
}

wchar_t const* Text(unsigned int uiId)
{
    wchar_t const* p = FindQtFormsString(uiId);
    return p ? p : FindResourceString(uiId);
}

struct SChoices
{
    bool m_fAuto = false;
    int m_iMode = 0;
};

constexpr SRect s_rcOpen{250, 150, 274, 174}; // the icon button, in the dialog's client area

// The check box 1201, the radio group 1211 to 1213, and an icon button "Open" of its own.
class CChoicesDlg : public CVXFormDialog
{
public:
    CChoicesDlg(CWnd* pParent, SChoices& choices) : CVXFormDialog(pParent, 620)
    {
        AddField(new CVXCheckField(1201, &choices.m_fAuto));
        AddField(new CVXRadioField(1211, 1213, &choices.m_iMode));
    }
    bool OnInitDialog() override
    {
        bool const fBound = CVXFormDialog::OnInitDialog();
        AddField(new CVXButtonField(this, s_rcOpen, 0, CStr(L"&Open"), 1240, 2100));
        return fBound;
    }
};

// A model on the form framework's test templates, with the fake clock, and its record.
class CRun
{
public:
    CRun() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &Text;
        source.m_pfnFindDialog = &FindDialogResourceQtForms;
        source.m_pfnFindMenu = &FindMenuResourceQtForms;
        m_model.SetResourceSource(source);
        s_uNow = 5000;
        m_model.SetClock(&Now);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 400, 300};
        m_pMain = m_model.CreateWindow(main);
        m_seq.Except({eWmReflect + eWmCtlColor});
    }
    ~CRun() { CLogger::SetInstance(m_pPreviousLogger); }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CWnd* m_pMain = nullptr;
    CMessageSequence m_seq{m_model};
};

TEST(QtButtons, APersonsClicksKeysAndRestGiveTheSameMessagesAsTheScript)
{
    SPoint const ptRest{s_rcOpen.m_left + 5, s_rcOpen.m_top + 5};
    std::vector<SSeqEntry> scriptedRecord;
    SChoices scripted;
    {
        CRun run;
        CScriptedInput input;
        run.m_model.SetInputSource(&input);
        CChoicesDlg dlg(run.m_pMain, scripted);
        // The point is the active dialog's, as the driver hands it over.
        input.Click(1201).Click(1213).Key(eVkUp).MouseMove(ptRest);
        input.Call([] { s_uNow += s_uToolTipDelayMs; }).Key(eVkEscape);
        EXPECT_FALSE(dlg.RunModal());
        scriptedRecord = run.m_seq.Entries();
    }
    EXPECT_TRUE(scripted.m_fAuto);
    EXPECT_EQ(scripted.m_iMode, 1);

    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    SChoices clicked;
    QImage dialogShot;
    QImage tipShot;
    std::wstring sTip;
    {
        CRun run;
        CQtAttachment attachment(run.m_model);
        CChoicesDlg dlg(run.m_pMain, clicked);
        auto const widgetOf = [&](int iId)
        {
            CWnd* p = dlg.GetWnd() ? dlg.GetWnd()->GetDlgItem(iId) : nullptr;
            return p ? static_cast<QWidget*>(QtDriver().Widget(p->GetHandle())) : nullptr;
        };
        auto const dialogWidget = [&] { return QtDriver().Widget(dlg.GetWnd()->GetHandle()); };
        QtSystem().WhenWaiting(
            [&]
            {
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialogWidget(), 5000));
                QTest::mouseClick(widgetOf(1201), Qt::LeftButton);
            });
        QtSystem().WhenWaiting([&] { QTest::mouseClick(widgetOf(1213), Qt::LeftButton); });
        QtSystem().WhenWaiting([&] { QTest::keyClick(dialogWidget(), Qt::Key_Up); });
        QtSystem().WhenWaiting(
            [&]
            {
                // The pointer comes to rest on the button, through the dialog's window.
                CWnd* pOpen = dlg.GetWnd()->GetDlgItem(1240);
                QWidget* pClient = pOpen ? QtDriver().ClientWidget(pOpen->GetHandle()) : nullptr;
                ASSERT_NE(pClient, nullptr);
                QWidget* pTop = pClient->window();
                QTest::mouseMove(pTop->windowHandle(), pClient->mapTo(pTop, QPoint(5, 5)));
            });
        QtSystem().WhenWaiting(
            []
            {
                // The model's loop comes round and finds the tip's timer due.
                s_uNow += s_uToolTipDelayMs;
                SInputEvent e;
                e.m_eKind = SInputEvent::eCall;
                QtDriver().QueueInput(e);
            });
        QtSystem().WhenWaiting(
            [&]
            {
                TWndHandle const hTip = run.m_model.FindWindow(s_szToolTipClass);
                CWnd* pTip = run.m_model.FromHandle(hTip);
                ASSERT_NE(pTip, nullptr);
                sTip = GetToolTipText(*pTip);
                dialogShot = QtDriver().Screenshot(dlg.GetWnd()->GetHandle());
                tipShot = QtDriver().Screenshot(hTip);
                EXPECT_TRUE(
                    QtSystem().SaveScreenshot(dlg.GetWnd()->GetHandle(), sDir + "/buttons.png"));
                EXPECT_TRUE(QtSystem().SaveScreenshot(hTip, sDir + "/tooltip.png"));
                EXPECT_TRUE(QtDriver().Widget(hTip)->isVisible());
                QTest::keyClick(dialogWidget(), Qt::Key_Escape);
            });
        EXPECT_FALSE(dlg.RunModal());
        EXPECT_TRUE(run.m_seq.Matches(WithPoints(scriptedRecord)));
    }
    EXPECT_TRUE(clicked.m_fAuto);
    EXPECT_EQ(clicked.m_iMode, 1);
    EXPECT_EQ(sTip, L"Open");

    // The check box's tick and the middle radio button's dot are black on white; the tip is
    // a window of its own on the info colour.
    ASSERT_FALSE(dialogShot.isNull());
    ASSERT_FALSE(tipShot.isNull());
    constexpr int s_iCaption = 22;
    SRect const rcBox =
        DialogUnitsToPixels(MakeDialogFontDesc(L"MS Shell Dlg 2", 8), SRect{5, 5, 85, 15});
    int const yBox = s_iCaption + rcBox.m_top + (rcBox.Height() - 13) / 2;
    EXPECT_EQ(dialogShot.pixel(rcBox.m_left + 5, yBox + 8), qRgb(0, 0, 0)); // the tick
    EXPECT_EQ(dialogShot.pixel(rcBox.m_left + 10, yBox + 8), qRgb(255, 255, 255));
    SRect const rcMid =
        DialogUnitsToPixels(MakeDialogFontDesc(L"MS Shell Dlg 2", 8), SRect{5, 42, 65, 52});
    int const yMid = s_iCaption + rcMid.m_top + (rcMid.Height() - 12) / 2;
    EXPECT_EQ(dialogShot.pixel(rcMid.m_left + 6, yMid + 6), qRgb(0, 0, 0)); // the dot
    EXPECT_EQ(tipShot.pixel(tipShot.width() / 2, 1),
              QColor(ToQColor(MakeRgb(255, 255, 225))).rgb());
}
} // namespace
