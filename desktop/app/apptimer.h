// CAppTimer: the application's single 100 ms timer of the window layer. Every tick advances
// the one-shot timers (CTimeOneShot::Tick), which fire only there, so that an interval is
// reached within one tick: the spin fields' wait, the instrument link's time-outs. It runs on
// a window it is given (the main window, which owns the timer) or on a message-only window
// of its own, and stops when it goes.
#pragma once

#include "winsubclass.h"

class CAppTimer : public CSubclassWnd
{
public:
    enum : unsigned int
    {
        eTimerId = 0x7E20,
        eIntervalMs = 100
    };

    // hWnd 0: a message-only window of its own, made in the model.
    explicit CAppTimer(CWinModel& model, TWndHandle hWnd = 0);
    ~CAppTimer() override;
    CAppTimer(CAppTimer const&) = delete;
    CAppTimer& operator=(CAppTimer const&) = delete;

    bool IsRunning() const { return m_fRunning; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    bool m_fOwnWindow = false;
    bool m_fRunning = false;
};
