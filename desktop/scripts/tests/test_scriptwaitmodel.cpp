#include "scripttesting.h"

#include "resources.h"
#include "scriptwait.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

namespace
{
std::atomic<std::uint32_t> g_uMs{0};

// A window of the program's own whose timer keeps ticking while a script runs.
class CTickHook : public CWndHook
{
public:
    TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmTimer && msg.m_wParam == eTimer)
            ++m_nTicks;
        return next(msg);
    }
    enum : unsigned int
    {
        eTimer = 7
    };
    int m_nTicks = 0;
};

// A person who waits: each turn a little real time and 20 ms of the clocks pass; once the
// script runs, the input given (if any) goes in once, and once the wait dialog shows over
// the running script, Cancel is clicked.
class CWaitingPerson : public IInputSource
{
public:
    CWaitingPerson(CWinModel& model, std::shared_ptr<CPyScriptBase> pJob,
                   SInputEvent const* pMeanwhile = nullptr)
        : m_model(model), m_pJob(std::move(pJob)), m_pMeanwhile(pMeanwhile)
    {
    }
    bool NextInput(SInputEvent& input) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        g_uMs += 20;
        input = SInputEvent();
        input.m_eKind = SInputEvent::eCall;
        if (m_hCancel || !CPyManager::Instance().IsCurrent(m_pJob))
            return ++m_nSteps < 100000;
        if (m_pMeanwhile)
        {
            input = *std::exchange(m_pMeanwhile, nullptr);
            return true;
        }
        for (TWndHandle h : m_model.GetTopLevelWindows())
        {
            CWnd* pWnd = m_model.FromHandle(h);
            CWnd* pButton = pWnd ? pWnd->GetDlgItem(eIdCancel) : nullptr;
            if (pButton && (pWnd->GetStyle() & eWsVisible))
            {
                m_hCancel = pButton->GetHandle();
                m_uShownAt = g_uMs;
                input.m_eKind = SInputEvent::eClick;
                input.m_hWnd = m_hCancel;
            }
        }
        return true;
    }

    CWinModel& m_model;
    std::shared_ptr<CPyScriptBase> m_pJob;
    SInputEvent const* m_pMeanwhile;
    TWndHandle m_hCancel = 0;
    std::uint32_t m_uShownAt = 0;
    int m_nSteps = 0;
};

// The program's templates, and the test's clock for the model and the wait.
void PrepareModel(CWinModel& model)
{
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    model.SetResourceSource(source);
    model.SetClock([] { return g_uMs.load(); });
    CScriptWait::SetClock([] { return std::uint64_t{g_uMs.load()}; });
}

TEST(ScriptWaitModelTest, DialogShowsTimersTickAndCancelStopsTheScript)
{
    CTickHook tick; // outlives the model's windows
    CWinModel model;
    PrepareModel(model);
    SCreateParams params;
    params.m_uStyle = eWsPopup | eWsVisible;
    params.m_pHook = &tick;
    CWnd* pWnd = model.CreateWindow(params);
    ASSERT_NE(pWnd, nullptr);
    model.SetTimer(pWnd->GetHandle(), CTickHook::eTimer, 50);
    auto const pJob = std::make_shared<CTestScript>(CStr(L"while True:\n    pass\n"));
    CWaitingPerson person(model, pJob);
    model.SetInputSource(&person);
    EXPECT_EQ(CScriptWait::Run(pJob), CScriptWait::eStopped);
    model.SetInputSource(nullptr);
    ASSERT_NE(person.m_hCancel, 0u) << "the wait dialog never showed";
    EXPECT_GE(person.m_uShownAt, CScriptWait::s_uShowDelayMs);
    EXPECT_NE(pJob->GetError().Find(CStr(L"KeyboardInterrupt")), -1);
    EXPECT_GT(tick.m_nTicks, 5);
    // The dialog went with the wait.
    EXPECT_EQ(model.FromHandle(person.m_hCancel), nullptr);
}

// The code that runs a script holds the windows it works on (a view being made, its
// document), so the program takes no input until the script ends, as under a modal dialog:
// a key typed meanwhile, or the window's close box, reaches nothing; then the window takes
// input again and the keyboard is back where it was.
TEST(ScriptWaitModelTest, TheProgramTakesNoInputWhileAScriptRuns)
{
    CWinModel model;
    PrepareModel(model);
    SCreateParams frame;
    frame.m_uStyle = eWsPopup | eWsVisible;
    CWnd* pFrame = model.CreateWindow(frame);
    ASSERT_NE(pFrame, nullptr);
    TWndHandle const hFrame = pFrame->GetHandle();
    SCreateParams edit;
    edit.m_eKind = EWndKind::eEdit;
    edit.m_uStyle = eWsChild | eWsVisible;
    edit.m_hParent = hFrame;
    CWnd* pEdit = model.CreateWindow(edit);
    ASSERT_NE(pEdit, nullptr);
    TWndHandle const hEdit = pEdit->GetHandle();
    struct SCase
    {
        char const* m_pszName;
        SInputEvent::EKind m_eKind;
    };
    for (SCase const& c :
         {SCase{"a character", SInputEvent::eChar}, SCase{"the close box", SInputEvent::eClose}})
    {
        SCOPED_TRACE(c.m_pszName);
        model.SetFocus(hEdit);
        SInputEvent meanwhile;
        meanwhile.m_eKind = c.m_eKind;
        meanwhile.m_uCode = L'x';
        meanwhile.m_hWnd = c.m_eKind == SInputEvent::eClose ? hFrame : 0;
        auto const pJob = std::make_shared<CTestScript>(CStr(L"while True:\n    pass\n"));
        CWaitingPerson person(model, pJob, &meanwhile);
        model.SetInputSource(&person);
        EXPECT_EQ(CScriptWait::Run(pJob), CScriptWait::eStopped);
        model.SetInputSource(nullptr);
        model.PumpMessages();
        ASSERT_EQ(model.FromHandle(hFrame), pFrame);
        EXPECT_EQ(pEdit->GetText(), L"");
        EXPECT_TRUE(pFrame->IsEnabled());
        EXPECT_EQ(model.GetFocus(), hEdit);
    }
}
} // namespace
