// What the Qt driver's tests share: one Qt application for the test program, on the
// offscreen platform (no display is ever used), and a model attached for one scope.
#pragma once

#include "msgsequence.h"
#include "qtdriver.h"
#include "qtwindowsystem.h"
#include "winmodel.h"

#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

// The window system of the test program, made before the first test.
CQtWindowSystem& QtSystem();

// Attaches the model to the Qt driver for the scope; the model must outlive it.
class CQtAttachment
{
public:
    explicit CQtAttachment(CWinModel& model) { QtSystem().Attach(model); }
    ~CQtAttachment() { QtSystem().Detach(); }
    CQtAttachment(CQtAttachment const&) = delete;
    CQtAttachment& operator=(CQtAttachment const&) = delete;
};

inline CQtDriver& QtDriver()
{
    return QtSystem().GetDriver();
}

// Runs the model until the steps given to WhenWaiting so far and all they caused are
// handled: the next wait after them ends the run. False when the input ran out first.
bool RunUntilWaitingIsDone(CWinModel& model);

// The model-only run of a test's steps: each step is played through the scripted input when
// the model next asks for input, as a person's events arrive one by one; runs the model
// until the last step has run. False when the input ran out first.
bool RunScriptedSteps(CWinModel& model, CScriptedInput& input, std::size_t uiSteps,
                      std::function<void(std::size_t)> const& fnStep);

// The Qt run of a test's steps: once the window is shown, each step is done when the model
// next waits, as a person does one thing after another.
void WhenShownDoSteps(TWndHandle hWnd, std::size_t uiSteps,
                      std::function<void(std::size_t)> const& fnStep);

// QTest's press and release at a point of the window's client area, through its top-level
// window as a person's click comes.
void ClickInWindow(TWndHandle hWnd, SPoint pt);

// A record made comparable across runs: mouse messages carry points and are compared in
// full; the other lParams hold a run's own pointers.
std::vector<SSeqEntry> WithPoints(std::vector<SSeqEntry> entries);

// Presses a button of the message box once it is shown (the box runs its own loop) while it
// lives; the shown box is handed to fnShown first. A box that lacks the button is rejected
// after a while, so that the test fails but ends.
class CBoxButtonPress
{
public:
    explicit CBoxButtonPress(QMessageBox::StandardButton eButton,
                             std::function<void(QMessageBox&)> fnShown = {});
    CBoxButtonPress(CBoxButtonPress const&) = delete;
    CBoxButtonPress& operator=(CBoxButtonPress const&) = delete;

private:
    QTimer m_timer;
    int m_iTries = 0;
};
