// The date picker shown by the Qt driver: a person clicks it and steps and types the date
// with Qt's own key events, as the scripted model run does; the two give the same text, and
// the screenshot shows the selected field highlighted beside the drop button.
#include "datetimepicker.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "winpaint.h"

#include <QImage>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <string>

namespace
{
constexpr int s_iCaption = 22; // the screenshot's caption bar

struct SPickerScene
{
    CWnd* m_pMain = nullptr;
    CWnd* m_pPicker = nullptr;
};

SPickerScene MakePickerScene(CWinModel& model)
{
    SPickerScene s;
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
    main.m_sText = L"First day";
    main.m_rect = SRect{0, 0, 200, 70};
    s.m_pMain = model.CreateWindow(main);
    SCreateParams picker;
    picker.m_eKind = EWndKind::eDateTimePick;
    picker.m_iId = 1000;
    picker.m_uStyle = eWsChild | eWsVisible | eWsTabStop;
    picker.m_rect = SRect{20, 20, 140, 42};
    picker.m_hParent = s.m_pMain->GetHandle();
    s.m_pPicker = model.CreateWindow(picker);
    s.m_pPicker->SendMessage(eDtmSetFormat, 0, reinterpret_cast<TLParam>(L"MM/dd/yyyy"));
    SSystemTime st;
    st.m_wYear = 2024;
    st.m_wMonth = 1;
    st.m_wDay = 31;
    s.m_pPicker->SendMessage(eDtmSetSystemTime, 0, reinterpret_cast<TLParam>(&st));
    return s;
}

TEST(QtDateTimePicker, APersonsKeysStepAndTypeTheDateAsTheScriptDoes)
{
    // Up: February, its last day; Right, then 1 and 5 typed: the 15th; Right, Down: 2023.
    std::wstring sScripted;
    {
        CWinModel model;
        CScriptedInput input;
        model.SetInputSource(&input);
        SPickerScene const s = MakePickerScene(model);
        input.ClickAt(model.ClientToScreen(s.m_pPicker->GetHandle(), SPoint{10, 10}),
                      s.m_pMain->GetHandle());
        input.Key(eVkUp).Key(eVkRight).Type(L"15").Key(eVkRight).Key(eVkDown);
        SInputEvent e;
        while (input.NextInput(e))
        {
            model.ApplyInput(e);
            model.PumpMessages();
        }
        sScripted = s.m_pPicker->GetText();
    }
    EXPECT_EQ(sScripted, L"02/15/2023");

    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    CWinModel model;
    CQtAttachment attachment(model);
    SPickerScene const s = MakePickerScene(model);
    QImage shot;
    QtSystem().WhenWaiting(
        [&]
        {
            ASSERT_TRUE(QtSystem().WaitUntilExposed(s.m_pMain->GetHandle(), 5000));
            QWidget* pClient = QtDriver().ClientWidget(s.m_pPicker->GetHandle());
            ASSERT_NE(pClient, nullptr);
            QWidget* pTop = pClient->window();
            QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, {},
                              pClient->mapTo(pTop, QPoint(10, 10)));
        });
    for (Qt::Key eKey :
         {Qt::Key_Up, Qt::Key_Right, Qt::Key_1, Qt::Key_5, Qt::Key_Right, Qt::Key_Down})
        QtSystem().WhenWaiting(
            [&, eKey]
            {
                QWidget* pTop = QtDriver().ClientWidget(s.m_pPicker->GetHandle())->window();
                QTest::keyClick(pTop->windowHandle(), eKey);
            });
    QtSystem().WhenWaiting(
        [&]
        {
            shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
            EXPECT_TRUE(
                QtSystem().SaveScreenshot(s.m_pMain->GetHandle(), sDir + "/datetimepicker.png"));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    EXPECT_EQ(s.m_pPicker->GetText(), sScripted);

    // The year, selected last, is highlighted; the drop button sits at the right end.
    ASSERT_FALSE(shot.isNull());
    SRect const r = s.m_pPicker->GetRect();
    int const yMid = s_iCaption + (r.m_top + r.m_bottom) / 2;
    bool fHighlight = false;
    for (int x = r.m_left + r.Width() / 2; x < r.m_right - r.Height(); ++x)
        fHighlight = fHighlight || shot.pixel(x, yMid) == QColor(ToQColor(s_crHighlight)).rgb();
    EXPECT_TRUE(fHighlight);
    EXPECT_EQ(shot.pixel(r.m_right - 4, s_iCaption + r.m_top + 3),
              QColor(ToQColor(s_crButtonFace)).rgb());
}
} // namespace
