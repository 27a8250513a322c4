#include "scriptwait.h"

#include "msgbox.h"
#include "profile.h"
#include "pymanager.h"
#include "report.h"
#include "udrscript.h"
#include "winmodel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
std::atomic<CScriptWait::TClock> g_pfnClock{nullptr};
std::atomic<CScriptWait::TUIFactory> g_pfnFactory{nullptr};
std::atomic<std::uint32_t> g_uLimitS{CScriptWait::s_uDefaultLimitS};

std::uint64_t Now()
{
    if (CScriptWait::TClock const pfn = g_pfnClock.load())
        return pfn();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Without windows (or once their input ran out) the wait only sleeps until woken.
class CSleepWait
{
public:
    void Sleep(std::uint32_t uMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait_for(lock, std::chrono::milliseconds(uMs), [this] { return m_fWoken; });
        m_fWoken = false;
    }
    void Wake()
    {
        {
            std::lock_guard<std::mutex> const lock(m_mutex);
            m_fWoken = true;
        }
        m_cond.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_fWoken = false;
};

// The window layer's wait dialog: made hidden at once (its timer turns the loop), shown
// after the delay. The code that runs the script holds the windows it works on (a view
// being made, its document), so the wait is modal to the whole program: the shown windows
// take no input until it ends, and then the keyboard goes back where it was.
class CModelWaitUI : public CScriptWait::IWaitUI, private CWndHook
{
public:
    explicit CModelWaitUI(CWinModel* pModel) : m_pModel(pModel)
    {
        if (!m_pModel)
            return;
        m_hFocus = m_pModel->GetFocus();
        std::vector<TWndHandle> const windows = m_pModel->GetTopLevelWindows();
        for (TWndHandle h : windows)
            if (CWnd* p = m_pModel->FromHandle(h); p && p->IsWindowVisible() && p->IsEnabled())
            {
                p->EnableWindow(false);
                m_disabled.push_back(h);
            }
        // Until the dialog shows, keys reach no window.
        m_pModel->SetFocus(0);
        m_hDlg = m_pModel->CreateDialogFromTemplate(CScriptWait::eTemplate,
                                                    m_pModel->GetActiveWindow(), this);
    }
    ~CModelWaitUI() override
    {
        if (!m_pModel)
            return;
        // The owner is enabled first, so that it is active again once the dialog goes.
        for (TWndHandle h : m_disabled)
            if (CWnd* p = m_pModel->FromHandle(h))
                p->EnableWindow(true);
        if (m_hDlg)
            m_pModel->DestroyWindow(m_hDlg);
        CWnd* pFocus = m_pModel->FromHandle(m_hFocus);
        if (pFocus && pFocus->IsEnabled() && pFocus->GetTopLevel()->IsEnabled())
            m_pModel->SetFocus(m_hFocus);
    }
    void Show() override
    {
        CWnd* pDlg = m_pModel && m_hDlg ? m_pModel->FromHandle(m_hDlg) : nullptr;
        if (!pDlg)
            return;
        pDlg->ShowWindow(true);
        // Shown, it is the window the user answers: Cancel takes the keyboard.
        if (CWnd* pButton = pDlg->GetDlgItem(eIdCancel))
            m_pModel->SetFocus(pButton->GetHandle());
    }
    bool Turn(std::uint32_t uMaxMs) override
    {
        if (!m_pModel || !m_hDlg || m_fInputEnded)
        {
            m_sleep.Sleep(uMaxMs);
            return !m_fCancel;
        }
        m_fTick = false;
        m_pModel->SetTimer(m_hDlg, eTimerId, uMaxMs);
        if (!m_pModel->RunUntil([this]
                                { return m_fTick || m_fCancel || m_fWoken.exchange(false); }))
            m_fInputEnded = true;
        m_pModel->KillTimer(m_hDlg, eTimerId);
        return !m_fCancel;
    }
    void Wake() override
    {
        m_fWoken = true;
        m_sleep.Wake();
        if (m_pModel && m_hDlg)
            m_pModel->PostFromThread(m_hDlg, eWmNull);
    }

private:
    enum : unsigned int
    {
        eTimerId = 1
    };
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmTimer && msg.m_wParam == eTimerId)
        {
            m_fTick = true;
            return 0;
        }
        if ((msg.m_uMsg == eWmCommand && (msg.m_wParam & 0xFFFF) == eIdCancel) ||
            msg.m_uMsg == eWmClose)
        {
            m_fCancel = true;
            if (CWnd* pButton = wnd.GetDlgItem(eIdCancel))
                pButton->EnableWindow(false);
            return 0;
        }
        return next(msg);
    }

    CWinModel* m_pModel;
    TWndHandle m_hDlg = 0;
    TWndHandle m_hFocus = 0;
    std::vector<TWndHandle> m_disabled;
    bool m_fTick = false;
    bool m_fCancel = false;
    bool m_fInputEnded = false;
    std::atomic<bool> m_fWoken{false};
    CSleepWait m_sleep;
};
} // namespace

void CScriptWait::SetClock(TClock pfnClock)
{
    g_pfnClock = pfnClock;
}

void CScriptWait::SetUIFactory(TUIFactory pfnFactory)
{
    g_pfnFactory = pfnFactory;
}

void CScriptWait::ReadSettings(std::string const& sIniFile)
{
    int const i = NProfile::GetInt(sIniFile, L"public", L"ScriptTimeLimit",
                                   static_cast<int>(s_uDefaultLimitS));
    SetTimeLimit(i > 0 ? static_cast<std::uint32_t>(i) : s_uDefaultLimitS);
}

void CScriptWait::SetTimeLimit(std::uint32_t uSeconds)
{
    g_uLimitS = uSeconds;
}

std::uint32_t CScriptWait::GetTimeLimit()
{
    return g_uLimitS;
}

CScriptWait::EOutcome CScriptWait::Run(std::shared_ptr<CUDRScript> const& pJob)
{
    CPyManager& manager = CPyManager::Instance();
    if (manager.IsHeldByAbandonedJob())
        return eRefused;
    TUIFactory const pfnFactory = g_pfnFactory.load();
    std::unique_ptr<IWaitUI> const pUI =
        pfnFactory ? pfnFactory() : std::make_unique<CModelWaitUI>(CWinModel::Current());
    IWaitUI* const pRawUI = pUI.get();
    pJob->SetWake([pRawUI] { pRawUI->Wake(); });
    std::uint64_t const uStart = Now();
    std::uint64_t const uLimitMs = std::uint64_t{GetTimeLimit()} * 1000;
    manager.QueueScript(pJob);
    bool fShown = false;
    bool fStopping = false;
    bool fWithdrawn = false;
    std::uint64_t uStopAt = 0;
    EOutcome eOutcome = eEnded;
    for (;;)
    {
        if (pJob->IsDone())
            break;
        if (!fShown && Now() - uStart >= s_uShowDelayMs)
        {
            pUI->Show();
            fShown = true;
        }
        bool const fCancel = !pUI->Turn(s_uSliceMs);
        if (pJob->IsDone())
            break;
        std::uint64_t const uNow = Now();
        if (!fStopping && (fCancel || uNow - uStart >= uLimitMs))
        {
            fStopping = true;
            // One that has not started never runs; the grace counts from a stop it can see.
            if (manager.Withdraw(pJob))
            {
                fWithdrawn = true;
                break;
            }
            uStopAt = uNow;
            manager.Interrupt(pJob);
        }
        if (fStopping && uNow - uStopAt >= s_uGraceMs)
        {
            pJob->SetAbandoned();
            manager.Abandon(pJob);
            eOutcome = eAbandoned;
            break;
        }
    }
    pJob->SetWake(nullptr);
    if (fWithdrawn)
        return eStopped;
    if (eOutcome == eAbandoned && pJob->IsDone())
        eOutcome = eStopped;
    else if (eOutcome != eAbandoned && fStopping)
        eOutcome = eStopped;
    // The post of the completion semaphore is taken, so that it counts runs, not waits.
    if (pJob->IsDone())
        pJob->GetDoneSemaphore().WaitFor(0);
    return eOutcome;
}

bool RunScriptAndWait(CReport& report, std::shared_ptr<CUDRScript> const& pJob)
{
    if (!CPyManager::IsPythonUsable())
    {
        report.AddError(s_uNotUsableText);
        return false;
    }
    if (!pJob)
        return false;
    switch (CScriptWait::Run(pJob))
    {
    case CScriptWait::eRefused:
        CMsgBox().Show(CScriptWait::eBusyText);
        return false;
    case CScriptWait::eAbandoned:
        report.AddError(CScriptWait::eAbandonedText);
        return true;
    case CScriptWait::eStopped:
        report.AddError(CScriptWait::eStoppedText);
        break;
    case CScriptWait::eEnded:
        break;
    }
    if (!pJob->GetError().IsEmpty())
        CMsgBox().Show(pJob->GetError());
    return true;
}
