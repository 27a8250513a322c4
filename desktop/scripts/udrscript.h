// CUDRScript: the job that runs one user report script on the interpreter thread against a
// fresh "vtr" module, and turns what the script returned into the slot's result records.
// The creator keeps a reference and reads the error text and the results once the job's
// completion semaphore was posted.
#pragma once

#include "pymanager.h"
#include "udrcontrols.h"
#include "udrresults.h"

#include <functional>
#include <memory>

namespace boost::python
{
class dict;
}

class CUDRScript : public CPyScriptBase
{
public:
    enum : unsigned int
    {
        eOutputTitleText = 3070
    };

    CUDRScript(std::shared_ptr<CUDRSubReport> pResults, CStr const& sTitlePrefix,
               CStr const& sScriptText);
    ~CUDRScript() override;

    bool Run() override;
    void OnSucceeded() override { SignalDone(); }
    void OnFailed() override { SignalDone(); }
    void OnNoInterpreter(std::wstring const& sWhy) override;
    virtual CStr GetDataType() = 0;
    // On the interpreter thread with the job's mutex held; false stops the run.
    virtual bool FillParameters(boost::python::dict& params) = 0;

    void SignalDone();
    NThread::CCountingSemaphore& GetDoneSemaphore() { return m_semDone; }
    CStr const& GetError() const { return m_sError; }
    std::shared_ptr<CUDRSubReport> const& GetResults() const { return m_pResults; }
    SUDRControlSet const& GetFirstControls() const { return m_ctlFirst; }
    SUDRControlSet const& GetOtherControls() const { return m_ctlOthers; }
    CStr const& GetTitlePrefix() const { return m_sTitlePrefix; }
    CStr const& GetScriptText() const { return m_sScriptText; }

    // The waiting thread gave up: the run keeps nothing (under the job's mutex).
    void SetAbandoned();
    bool IsDone() const { return m_fDone.load(); }
    // Called on the interpreter thread when the run ended, after the semaphore was posted:
    // the waiting loop wakes.
    void SetWake(std::function<void()> fnWake);

protected:
    std::shared_ptr<CUDRSubReport> m_pResults;
    CStr m_sTitlePrefix;
    CStr m_sScriptText;
    CStr m_sError;
    NThread::CCountingSemaphore m_semDone{0, 1};
    SUDRControlSet m_ctlFirst;
    SUDRControlSet m_ctlOthers;

private:
    bool m_fAbandoned = false;
    std::atomic<bool> m_fDone{false};
    std::mutex m_wakeMutex;
    std::function<void()> m_fnWake;
};

// The pending interpreter error as its formatted traceback with CR LF line ends, the
// indicator cleared; empty when none is pending. Interpreter thread only.
CStr FormatPythonError();
