// The Qt driver on its own: widgets follow the model, a person's keys become the model's
// input events, and the wait for input lets timers tick and never hangs.
#include "qpainterdc.h"
#include "qttesting.h"
#include "winemf.h"
#include "winpicture.h"
#include "winplacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace
{
class CQtDriverTest : public testing::Test
{
protected:
    CQtDriverTest() : m_attachment(m_model) {}

    CWnd* Create(EWndKind eKind, int iId, TWndHandle hParent, std::wstring const& sText,
                 SRect const& rect, std::uint32_t uStyle)
    {
        SCreateParams p;
        p.m_eKind = eKind;
        p.m_iId = iId;
        p.m_uStyle = uStyle;
        p.m_sText = sText;
        p.m_rect = rect;
        p.m_hParent = hParent;
        return m_model.CreateWindow(p);
    }
    QWidget* WidgetOf(CWnd* p) { return p ? QtDriver().Widget(p->GetHandle()) : nullptr; }

    CWinModel m_model;
    CQtAttachment m_attachment;
};

TEST_F(CQtDriverTest, WidgetsFollowTheModel)
{
    CWnd* pTop = Create(EWndKind::eDialog, 0, 0, L"Top", SRect{10, 20, 210, 120},
                        eWsPopup | eWsCaption | eWsVisible);
    ASSERT_NE(pTop, nullptr);
    TWndHandle const hTop = pTop->GetHandle();
    CWnd* pA = Create(EWndKind::eEdit, 1, hTop, L"a", SRect{5, 5, 105, 25},
                      eWsChild | eWsVisible | eWsTabStop);
    CWnd* pB = Create(EWndKind::eButton, 2, hTop, L"B", SRect{5, 30, 105, 50},
                      eWsChild | eWsVisible | eWsTabStop);
    QWidget* pwTop = WidgetOf(pTop);
    QWidget* pwA = WidgetOf(pA);
    QWidget* pwB = WidgetOf(pB);
    QWidget* pwClient = QtDriver().ClientWidget(hTop);
    ASSERT_TRUE(pwTop && pwA && pwB && pwClient);
    EXPECT_TRUE(pwTop->isWindow());
    EXPECT_EQ(pwTop->windowTitle(), QString("Top"));
    EXPECT_EQ(pwTop->frameGeometry().topLeft(), QPoint(10, 20));
    EXPECT_EQ(pwTop->size(), QSize(200, 100));
    EXPECT_EQ(pwClient->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(pwA->parentWidget(), pwClient);
    EXPECT_EQ(pwB->geometry(), QRect(5, 30, 100, 20));
    // The template order is the z-order: the first child on top.
    EXPECT_EQ(pwClient->children().indexOf(pwA) > pwClient->children().indexOf(pwB), true);

    pTop->SetWindowText(L"Renamed");
    pB->EnableWindow(false);
    pA->MoveWindow(SRect{0, 0, 50, 10});
    m_model.PlaceInZOrder(pB->GetHandle(), true);
    m_model.SetFocus(pA->GetHandle());
    EXPECT_EQ(pwTop->windowTitle(), QString("Renamed"));
    EXPECT_FALSE(pwB->isEnabled());
    EXPECT_EQ(pwA->geometry(), QRect(0, 0, 50, 10));
    // Raised last is on top, last in Qt's list of children.
    EXPECT_GT(pwClient->children().indexOf(pwB), pwClient->children().indexOf(pwA));
    ASSERT_TRUE(QTest::qWaitForWindowActive(pwTop, 5000));
    EXPECT_EQ(QApplication::focusWidget(), pwA);

    pA->ShowWindow(false);
    EXPECT_TRUE(pwA->isHidden());
    EXPECT_NE(QApplication::focusWidget(), pwA); // the model gave the focus to the parent

    TWndHandle const hB = pB->GetHandle();
    m_model.DestroyWindow(hB);
    EXPECT_EQ(QtDriver().Widget(hB), nullptr);
    m_model.DestroyWindow(hTop);
    EXPECT_EQ(QtDriver().Widget(hTop), nullptr);
}

TEST_F(CQtDriverTest, ACopyReachesTheSystemsClipboardAsUnicodeText)
{
    std::wstring const sText = L"Volume (cm\u00B3)\t1.5\r\n";
    m_model.SetClipboardText(sText);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), sText);
    EXPECT_EQ(m_model.GetClipboardText(), sText);
}

// A picture copied through the driver: one paint draws the image and writes the metafile,
// and the clipboard holds the metafile as it was written, a PNG of the same drawing beside
// it and the text.
TEST_F(CQtDriverTest, ACopiedPictureReachesTheClipboardAsAMetafileWithAPngAndText)
{
    std::string sMetafile;
    SPicture picture;
    ASSERT_TRUE(m_model.RenderPicture(
        40, 30,
        [&](IDeviceContext& dc)
        {
            CEmfWriterDC emf(dc, 40, 30);
            emf.FillRect({10, 5, 30, 15}, MakeRgb(255, 0, 0));
            emf.DrawPenLine({0, 25}, {40, 25}, SPen{ePenSolid, 1, MakeRgb(0, 0, 255)});
            sMetafile = emf.Finish(L"meta");
        },
        picture));
    m_model.SetClipboardPicture(sMetafile, picture, L"Volume");
    QMimeData const* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(pData);
    QByteArray const emf = pData->data(QStringLiteral("image/x-emf"));
    EXPECT_EQ(std::string(emf.constData(), static_cast<std::size_t>(emf.size())), sMetafile);
    EXPECT_EQ(pData->text(), QString("Volume"));
    QImage png;
    ASSERT_TRUE(png.loadFromData(pData->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(png.size(), QSize(40, 30));
    EXPECT_EQ(png.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(png.pixelColor(20, 25), QColor(0, 0, 255));
    EXPECT_EQ(png.pixelColor(5, 5), QColor(255, 255, 255));
    // The metafile played back draws the same.
    auto const pPlayed = CEnhMetafile::FromBytes(sMetafile);
    ASSERT_TRUE(pPlayed);
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CQPainterDC dc(painter);
        pPlayed->Play(dc, pPlayed->GetFrame());
    }
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 25), QColor(0, 0, 255));
}

TEST_F(CQtDriverTest, APressAndReleaseOnOneButtonIsAClick)
{
    CWnd* pTop = Create(EWndKind::eDialog, 0, 0, L"", SRect{0, 0, 200, 100},
                        eWsPopup | eWsCaption | eWsVisible);
    CWnd* pB = Create(EWndKind::eButton, 7, pTop->GetHandle(), L"B", SRect{5, 5, 105, 25},
                      eWsChild | eWsVisible | eWsTabStop);
    QWidget* pwB = WidgetOf(pB);
    ASSERT_NE(pwB, nullptr);
    int iClicks = 0;
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmCommand && r.m_msg.m_wParam == MakeWParam(7, eBnClicked))
                ++iClicks;
        });
    // Released off the button: no click; pressed and released on it: one.
    QtSystem().WhenWaiting(
        [&]
        {
            QTest::mousePress(pwB, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseRelease(pwB, Qt::LeftButton, {}, QPoint(150, 3));
            QTest::mouseClick(pwB, Qt::LeftButton, {}, QPoint(3, 3));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_EQ(iClicks, 1);
    EXPECT_EQ(m_model.GetFocus(), pB->GetHandle()); // the press took the focus first
}

// A modeless window (a posted message) above the window a person means to click in: the click
// goes there, as a person's would.
TEST_F(CQtDriverTest, AClickByIdReachesAWindowBelowTheActiveOne)
{
    CWnd* pBelow = Create(EWndKind::eDialog, 0, 0, L"Below", SRect{0, 0, 300, 200},
                          eWsPopup | eWsCaption | eWsVisible);
    CWnd* pButton = Create(EWndKind::eButton, 1025, pBelow->GetHandle(), L"Save As",
                           SRect{5, 5, 105, 25}, eWsChild | eWsVisible | eWsTabStop);
    CWnd* pPosted = Create(EWndKind::eDialog, 0, 0, L"Posted", SRect{50, 50, 250, 150},
                           eWsPopup | eWsCaption | eWsVisible);
    CWnd* pOk = Create(EWndKind::eButton, 1, pPosted->GetHandle(), L"OK", SRect{5, 5, 105, 25},
                       eWsChild | eWsVisible | eWsTabStop);
    m_model.SetFocus(pOk->GetHandle());
    ASSERT_EQ(m_model.GetActiveWindow(), pPosted->GetHandle());
    int iClicks = 0;
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmCommand && r.m_msg.m_wParam == MakeWParam(1025, eBnClicked))
                ++iClicks;
        });
    std::string sReceiver;
    ASSERT_TRUE(QtSystem().PressKeysAfter(1, {"click=1025"},
                                          [&](std::string const&, std::string const& s)
                                          {
                                              sReceiver = s;
                                              // Wakes the model's wait when nothing was clicked.
                                              SInputEvent e;
                                              e.m_eKind = SInputEvent::eCall;
                                              QtDriver().QueueInput(e);
                                          }));
    EXPECT_TRUE(m_model.RunUntil([&] { return !sReceiver.empty(); }));
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_EQ(sReceiver, "window: Below");
    EXPECT_EQ(iClicks, 1);
    EXPECT_EQ(m_model.GetFocus(), pButton->GetHandle());
}

TEST_F(CQtDriverTest, WindowsMadeBeforeTheAttachmentAreShownToo)
{
    CWinModel model;
    SCreateParams p;
    p.m_uStyle = eWsPopup | eWsVisible;
    p.m_rect = SRect{0, 0, 80, 40};
    CWnd* pTop = model.CreateWindow(p);
    p.m_uStyle = eWsChild | eWsVisible;
    p.m_hParent = pTop->GetHandle();
    p.m_rect = SRect{1, 2, 11, 12};
    CWnd* pChild = model.CreateWindow(p);
    CQtAttachment attachment(model);
    QWidget* pw = QtDriver().Widget(pChild->GetHandle());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->parentWidget(), QtDriver().ClientWidget(pTop->GetHandle()));
    EXPECT_EQ(pw->geometry(), QRect(1, 2, 10, 10));
}

struct SKeyCase
{
    char const* m_pszName;
    int m_iKey;
    Qt::KeyboardModifiers m_modifiers;
    char const* m_pszText;
    // What the model is given: kinds and codes, and Shift held with a key.
    std::vector<SInputEvent::EKind> m_kinds;
    std::vector<unsigned int> m_codes;
    bool m_fShift = false;
};

void PrintTo(SKeyCase const& c, std::ostream* pOs)
{
    *pOs << c.m_pszName;
}

class CTranslateKeyTest : public testing::TestWithParam<SKeyCase>
{
};

TEST_P(CTranslateKeyTest, KeysBecomeTheModelsInput)
{
    SKeyCase const& c = GetParam();
    std::vector<SInputEvent> const events =
        TranslateKey(c.m_iKey, c.m_modifiers, QString(c.m_pszText), QString("clip"));
    ASSERT_EQ(events.size(), c.m_kinds.size());
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].m_eKind, c.m_kinds[i]) << i;
        if (c.m_kinds[i] != SInputEvent::ePaste)
        {
            EXPECT_EQ(events[i].m_uCode, c.m_codes[i]) << i;
        }
        EXPECT_EQ(events[i].m_fShift, c.m_fShift) << i;
    }
    if (!events.empty() && events[0].m_eKind == SInputEvent::ePaste)
    {
        EXPECT_EQ(events[0].m_sText, std::wstring(L"clip"));
    }
}

using K = SInputEvent;
INSTANTIATE_TEST_SUITE_P(
    QtDriver, CTranslateKeyTest,
    testing::Values(
        SKeyCase{"Letter", Qt::Key_A, Qt::NoModifier, "a", {K::eChar}, {L'a'}},
        SKeyCase{"ShiftedLetter", Qt::Key_A, Qt::ShiftModifier, "A", {K::eChar}, {L'A'}},
        SKeyCase{"Umlaut", 0x00C4, Qt::NoModifier, "\xc3\xa4", {K::eChar}, {0xE4}},
        SKeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", {K::eKey}, {eVkTab}},
        SKeyCase{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "", {K::eKey}, {eVkTab}, true},
        SKeyCase{"Enter", Qt::Key_Return, Qt::NoModifier, "\r", {K::eKey}, {eVkReturn}},
        SKeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, "\r", {K::eKey}, {eVkReturn}},
        SKeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", {K::eKey}, {eVkEscape}},
        SKeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", {K::eKey}, {eVkBack}},
        SKeyCase{"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", {K::eKey}, {eVkDelete}},
        SKeyCase{"Space", Qt::Key_Space, Qt::NoModifier, " ", {K::eKey}, {eVkSpace}},
        SKeyCase{"End", Qt::Key_End, Qt::NoModifier, "", {K::eKey}, {eVkEnd}},
        SKeyCase{"AltMnemonic", Qt::Key_N, Qt::AltModifier, "n", {K::eAltChar}, {L'n'}},
        SKeyCase{"AltShiftMnemonic",
                 Qt::Key_N,
                 Qt::AltModifier | Qt::ShiftModifier,
                 "N",
                 {K::eAltChar},
                 {L'n'}},
        SKeyCase{"Paste", Qt::Key_V, Qt::ControlModifier, "\x16", {K::ePaste}, {0}},
        SKeyCase{"ShiftInsert", Qt::Key_Insert, Qt::ShiftModifier, "", {K::ePaste}, {0}},
        SKeyCase{"ControlLetter", Qt::Key_C, Qt::ControlModifier, "\x03", {K::eKey}, {'C'}},
        SKeyCase{"OtherControlKey", Qt::Key_Comma, Qt::ControlModifier, ",", {}, {}},
        SKeyCase{"BareShift", Qt::Key_Shift, Qt::ShiftModifier, "", {}, {}},
        SKeyCase{"ControlCharacterText", Qt::Key_unknown, Qt::NoModifier, "\x01", {}, {}}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

TEST_F(CQtDriverTest, MessageBoxesAskThePerson)
{
    struct SCase
    {
        unsigned int m_uType;
        QMessageBox::StandardButton m_button; // what the person presses
        int m_iAnswer;
    };
    for (SCase const& c : {SCase{eMbYesNo | eMbIconQuestion, QMessageBox::Yes, eIdYes},
                           SCase{eMbYesNoCancel, QMessageBox::Cancel, eIdCancel},
                           SCase{eMbOkCancel | eMbIconWarning, QMessageBox::Ok, eIdOk}})
    {
        QString sShown;
        CBoxButtonPress const press(c.m_button, [&](QMessageBox& box)
                                    { sShown = box.windowTitle() + "|" + box.text(); });
        EXPECT_EQ(m_model.MessageBox(0, L"Go on?", L"4175", c.m_uType), c.m_iAnswer);
        EXPECT_EQ(sShown, QString("4175|Go on?"));
    }
    ASSERT_EQ(m_model.GetMessageBoxes().size(), 3u);
    EXPECT_EQ(m_model.GetMessageBoxes()[0].m_iAnswer, eIdYes);
}

TEST_F(CQtDriverTest, AMessageBoxStaysAboveItsOwnerAndTakesTheKeyboard)
{
    CWnd* pFrame = Create(EWndKind::eGeneric, 0, 0, L"Frame", SRect{0, 0, 300, 200},
                          eWsPopup | eWsCaption | eWsVisible);
    m_model.SetFocus(pFrame->GetHandle());
    QWidget* pwFrame = WidgetOf(pFrame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pwFrame, 5000));
    struct SCase
    {
        TWndHandle m_hOwner; // 0: the box goes above the active window
        unsigned int m_uType;
        Qt::Key m_key;
        int m_iAnswer;
    };
    for (SCase const& c : {SCase{pFrame->GetHandle(), eMbOkCancel, Qt::Key_Escape, eIdCancel},
                           SCase{pFrame->GetHandle(), eMbYesNo, Qt::Key_Return, eIdYes},
                           SCase{0, eMbYesNoCancel | eMbTopMost, Qt::Key_Space, eIdYes}})
    {
        QTimer timer;
        int iTries = 0;
        QObject::connect(
            &timer, &QTimer::timeout,
            [&]
            {
                auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QWidget* pFocus = QApplication::focusWidget();
                if (!pBox || !pBox->isActiveWindow() || !pFocus || pFocus->window() != pBox)
                {
                    // A box that never takes the keyboard fails the test, which ends.
                    if (pBox && ++iTries == 100)
                    {
                        ADD_FAILURE() << "no keyboard " << c.m_uType;
                        pBox->reject();
                    }
                    return;
                }
                timer.stop();
                EXPECT_EQ(pBox->windowHandle()->transientParent(), pwFrame->windowHandle());
                EXPECT_TRUE(pBox->isModal());
                QTest::keyClick(pFocus, c.m_key);
            });
        timer.start(50);
        EXPECT_EQ(m_model.MessageBox(c.m_hOwner, L"Go on?", L"4175", c.m_uType), c.m_iAnswer)
            << c.m_uType;
    }
}

TEST_F(CQtDriverTest, AnOwnedWindowStaysAboveItsOwnerAndTakesTheKeysWhenRaised)
{
    CWnd* pA = Create(EWndKind::eDialog, 0, 0, L"A", SRect{0, 0, 200, 100},
                      eWsPopup | eWsCaption | eWsVisible);
    SCreateParams p;
    p.m_eKind = EWndKind::eDialog;
    p.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
    p.m_sText = L"B";
    p.m_rect = SRect{50, 50, 250, 150};
    p.m_hOwner = pA->GetHandle();
    CWnd* pB = m_model.CreateWindow(p);
    CWnd* pButtonA = Create(EWndKind::eButton, 1, pA->GetHandle(), L"A", SRect{5, 5, 105, 25},
                            eWsChild | eWsVisible | eWsTabStop);
    Create(EWndKind::eButton, 2, pB->GetHandle(), L"B", SRect{5, 5, 105, 25},
           eWsChild | eWsVisible | eWsTabStop);
    QWidget* pwA = WidgetOf(pA);
    QWidget* pwB = WidgetOf(pB);
    ASSERT_TRUE(pwA && pwB);
    EXPECT_EQ(pwB->windowHandle()->transientParent(), pwA->windowHandle());
    m_model.SetFocus(pButtonA->GetHandle());
    std::vector<int> clicked;
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmCommand && HighWord(r.m_msg.m_wParam) == eBnClicked)
                clicked.push_back(static_cast<int>(LowWord(r.m_msg.m_wParam)));
        });
    // The window manager activates B (its title bar clicked); the model was not told.
    QtSystem().WhenWaiting(
        [&]
        {
            ASSERT_TRUE(QTest::qWaitForWindowActive(pwA, 5000));
            pwB->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(pwB, 5000));
            QTest::keyClick(pwB, Qt::Key_Space);
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_EQ(m_model.GetActiveWindow(), pB->GetHandle());
    EXPECT_EQ(clicked, std::vector<int>{2});
}

TEST_F(CQtDriverTest, DialogUnitsHoldTheTextsOfTheTemplatesFont)
{
    // A label of four dialog units a character holds as many average characters: the
    // alphabet, whose mean the base unit is, in the font the label is drawn in.
    std::wstring const sText = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    struct SCase
    {
        wchar_t const* m_pszFace;
        int m_iPoints;
    };
    for (SCase const& c : {SCase{L"MS Shell Dlg 2", 8}, SCase{L"MS Sans Serif", 10}})
    {
        SDialogTemplate tmpl;
        tmpl.m_sFontFace = c.m_pszFace;
        tmpl.m_iPointSize = c.m_iPoints;
        int const iUnits = 4 * static_cast<int>(sText.size());
        tmpl.m_rect = SRect{0, 0, iUnits + 8, 40};
        SDialogItemTemplate label;
        label.m_iId = 5;
        label.m_rect = SRect{4, 4, 4 + iUnits, 4 + 8};
        label.m_sText = sText;
        tmpl.m_items.push_back(label);
        TWndHandle const hDlg = m_model.CreateDialogIndirect(tmpl, 0, nullptr, 0);
        CWnd* pLabel = m_model.FromHandle(hDlg) ? m_model.FromHandle(hDlg)->GetDlgItem(5) : nullptr;
        ASSERT_NE(pLabel, nullptr);
        SFontDesc const& font = *m_model.GetFontDesc(pLabel->GetFont());
        // Within the rounding of the mean to whole pixels: half a pixel a character.
        EXPECT_GE(pLabel->GetRect().Width(), QtTextWidth(font, sText) - iUnits / 8) << c.m_iPoints;
        EXPECT_GE(pLabel->GetRect().Height(), QtLineHeight(font)) << c.m_iPoints;
        m_model.DestroyWindow(hDlg);
    }
}

TEST_F(CQtDriverTest, AWindowsPlaceIsWhereItsFrameBegins)
{
    // The window manager's title bar is part of the window: at the screen's top left, it
    // is on the screen; the size is the model's own.
    CWnd* pMain = Create(EWndKind::eGeneric, 0, 0, L"Main", SRect{0, 0, 300, 200},
                         eWsPopup | eWsCaption | eWsVisible);
    m_model.SetFocus(pMain->GetHandle());
    QWidget* pw = WidgetOf(pMain);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pw, 5000));
    EXPECT_EQ(pw->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(pw->size(), QSize(300, 200));
    pMain->MoveWindow(SRect{40, 30, 340, 230});
    EXPECT_EQ(pw->frameGeometry().topLeft(), QPoint(40, 30));
    // A tooltip at a screen point of the model is at that point of the client area.
    SCreateParams p;
    p.m_eKind = EWndKind::eToolTip;
    p.m_uStyle = eWsPopup | eWsVisible;
    p.m_hOwner = pMain->GetHandle();
    p.m_rect = SRect{50, 60, 100, 80};
    QWidget* pwTip = WidgetOf(m_model.CreateWindow(p));
    ASSERT_NE(pwTip, nullptr);
    EXPECT_EQ(pwTip->pos(),
              QtDriver().ClientWidget(pMain->GetHandle())->mapToGlobal(QPoint(10, 30)));
}

TEST_F(CQtDriverTest, TimersTickWhileThePersonIsAwaited)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 0, 0, L"", SRect{0, 0, 50, 50}, eWsPopup | eWsVisible);
    ASSERT_TRUE(m_model.SetTimer(pTop->GetHandle(), 5, 1));
    int iTicks = 0;
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmTimer)
                ++iTicks;
        });
    // Nothing is typed: only the timer can end the run.
    EXPECT_TRUE(m_model.RunUntil([&] { return iTicks >= 2; }));
}

TEST_F(CQtDriverTest, NoInputIsAwaitedWhenNothingIsShown)
{
    Create(EWndKind::eGeneric, 0, 0, L"", SRect{0, 0, 50, 50}, eWsPopup); // hidden
    EXPECT_FALSE(m_model.RunUntil([] { return false; }));
}

// A step done while the model waits may post (a window shown, a command chosen): that is
// handled before the wait goes on, without input from the person.
TEST_F(CQtDriverTest, WhatAStepPostsWhileTheModelWaitsIsHandledAtOnce)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 0, 0, L"", SRect{0, 0, 50, 50}, eWsPopup | eWsVisible);
    bool fHandled = false;
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg == eWmApp + 7)
                fHandled = true;
        });
    QtSystem().WhenWaiting([&] { pTop->PostMessage(eWmApp + 7); });
    // Without it the run would wait for the person: input that comes later ends it then.
    bool fLate = false;
    SInputEvent later;
    later.m_eKind = SInputEvent::eCall;
    later.m_fnCall = [&] { fLate = true; };
    QtSystem().PostInputAfter(5000, later);
    EXPECT_TRUE(m_model.RunUntil([&] { return fHandled || fLate; }));
    EXPECT_TRUE(fHandled);
    EXPECT_FALSE(fLate);
}

TEST_F(CQtDriverTest, InputPostedForLaterArrivesThroughTheLoop)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 0, 0, L"", SRect{0, 0, 50, 50}, eWsPopup | eWsVisible);
    TWndHandle const hTop = pTop->GetHandle();
    SInputEvent close;
    close.m_eKind = SInputEvent::eClose;
    close.m_hWnd = hTop;
    QtSystem().PostInputAfter(1, close);
    // The close box of a plain window destroys it.
    EXPECT_TRUE(m_model.RunUntil([&] { return m_model.FromHandle(hTop) == nullptr; }));
}
} // namespace

namespace
{
TEST(QtDriverAttachment, InputPostedForLaterGoesWithItsAttachment)
{
    {
        CWinModel model;
        CQtAttachment attachment(model);
        SInputEvent e;
        e.m_eKind = SInputEvent::eChar;
        e.m_uCode = L'x';
        QtSystem().PostInputAfter(1, e);
    }
    CWinModel model;
    CQtAttachment attachment(model);
    QTest::qWait(30); // long past the delay
    QtSystem().WhenWaiting(
        []
        {
            SInputEvent e;
            e.m_eKind = SInputEvent::eCall;
            QtDriver().QueueInput(e);
        });
    SInputEvent first;
    ASSERT_TRUE(QtDriver().NextInput(first));
    EXPECT_EQ(first.m_eKind, SInputEvent::eCall);
}
} // namespace

// A placement shows as Qt's window state with the normal geometry; placed hidden, the widget
// never shows; a person's maximise and restore come back to the model.
TEST_F(CQtDriverTest, PlacementsShowAsWindowStatesAndComeBack)
{
    std::uint32_t const uStyle = eWsCaption | eWsSysMenu | eWsMinimizeBox | eWsMaximizeBox;
    CWnd* pFrame = Create(EWndKind::eGeneric, 0, 0, L"Frame", SRect{10, 20, 410, 320}, uStyle);
    QWidget* pw = WidgetOf(pFrame);
    ASSERT_NE(pw, nullptr);
    SWindowPlacement to;
    to.m_iShowCmd = eSwHide;
    to.m_rcNormalPosition = SRect{100, 100, 900, 700};
    ASSERT_TRUE(m_model.SetWindowPlacement(pFrame->GetHandle(), to));
    QCoreApplication::processEvents();
    EXPECT_FALSE(pw->isVisible());
    EXPECT_FALSE(pFrame->IsWindowVisible());
    EXPECT_EQ(pw->geometry(), QRect(100, 100, 800, 600));

    // Shown maximised: Qt's state; the model takes the place Qt gives it.
    to.m_iShowCmd = eSwShowMaximized;
    ASSERT_TRUE(m_model.SetWindowPlacement(pFrame->GetHandle(), to));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pw, 5000));
    QtSystem().WhenWaiting([] {});
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_TRUE(pw->isMaximized());
    EXPECT_TRUE(pFrame->IsZoomed());
    QRect const g = pw->geometry();
    EXPECT_EQ(pFrame->GetRect(), (SRect{g.left(), g.top(), g.right() + 1, g.bottom() + 1}));
    SWindowPlacement placement;
    ASSERT_TRUE(m_model.GetWindowPlacement(pFrame->GetHandle(), placement));
    EXPECT_EQ(placement.m_rcNormalPosition, (SRect{100, 100, 900, 700}));

    // A person restores it, then maximises it again.
    QtSystem().WhenWaiting([&] { pw->showNormal(); });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    // Back at the model's normal rectangle, which the widget takes.
    EXPECT_FALSE(pFrame->IsZoomed());
    EXPECT_EQ(pFrame->GetRect(), (SRect{100, 100, 900, 700}));
    EXPECT_EQ(pw->geometry().size(), QSize(800, 600));
    QtSystem().WhenWaiting([&] { pw->showMaximized(); });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_TRUE(pFrame->IsZoomed());
}

// A person's move or resize of a normal window reaches the model, and the placement the
// program stores is the new one.
TEST_F(CQtDriverTest, PersonsMoveAndResizeReachThePlacement)
{
    struct SCase
    {
        char const* pszName;
        QRect to; // where the window's frame begins, with the window's size
    };
    SCase const aCases[] = {
        {"moved", QRect(130, 150, 400, 300)},
        {"resized", QRect(130, 150, 520, 360)},
        {"moved and resized", QRect(40, 60, 300, 200)},
    };
    std::uint32_t const uStyle = eWsCaption | eWsSysMenu | eWsVisible;
    CWnd* pFrame = Create(EWndKind::eGeneric, 0, 0, L"Frame", SRect{10, 20, 410, 320}, uStyle);
    QWidget* pw = WidgetOf(pFrame);
    ASSERT_NE(pw, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pw, 5000));
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        QtSystem().WhenWaiting(
            [&]
            {
                pw->move(c.to.topLeft());
                pw->resize(c.to.size());
            });
        EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
        SRect const want{c.to.left(), c.to.top(), c.to.right() + 1, c.to.bottom() + 1};
        EXPECT_EQ(pFrame->GetRect(), want);
        SWindowPlacement placement;
        ASSERT_TRUE(m_model.GetWindowPlacement(pFrame->GetHandle(), placement));
        EXPECT_EQ(placement.m_rcNormalPosition, want);
        EXPECT_EQ(QRect(pw->pos(), pw->size()), c.to);
    }
}
