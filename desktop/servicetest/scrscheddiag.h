// The scheduled diagnostics of a unit: CSchedDiagWizard runs the result documents a due
// schedule entry made, one after the other; its state CSchedDiagState takes the next one and
// runs it, skips it or, for a skippable one with the entry's ask flag, asks the operator in
// CSchedSkipOrRunDlg, which the countdown answers with Cancel (skip). A cancel the operator
// confirmed in a run ends the series after it. The wizard is never saved.
#pragma once

#include "formdialog.h"
#include "scrwizard.h"
#include "tm1shot.h"
#include "unitdiagschedule.h"

#include <vector>

class CSchedSkipOrRunDlg;

class CSchedDiagWizard : public CServiceTestWizard, public CSchedDiagRun
{
public:
    enum : std::int16_t
    {
        eNextState = 1 // the next document
    };

    CSchedDiagWizard(CScrCommTransport* pChannel, CUnitScriptLog* pLogMonitor,
                     std::shared_ptr<CInstConfigBase> pUnit);

    // CSchedDiagRun
    void SetSchedule(std::vector<CFileSpec> const& files) override { m_files = files; }
    void SetAsk(std::uint16_t wAsk) override { m_wAsk = wAsk; }
    void SetCountdown(std::uint16_t wMinutes) override { m_wCountdown = wMinutes; }

    void Start() override;
    void End();
    void OnButton(int iButton) override;
    CWizzardState* CreateState(std::int16_t nId) override;

    std::vector<CFileSpec> const& GetSchedule() const { return m_files; }

private:
    std::vector<CFileSpec> m_files;
    std::uint16_t m_wCountdown = 0;
    std::uint16_t m_wAsk = 0;
};

class CSchedDiagState : public CWizzardState, public CTimeOneShotEvH
{
public:
    enum : unsigned int
    {
        eQuestionText = 2811
    };

    CSchedDiagState(CSchedDiagWizard& wizard, std::shared_ptr<CServiceTestSamplesData> pSamples,
                    std::vector<CFileSpec>& files, std::uint16_t wAsk, std::uint16_t wCountdown);
    ~CSchedDiagState() override;

    void Start() override;
    void OnButton2() override;
    void TimeExpired() override;

    CTimeOneShot& GetTimer() { return m_Timer; }
    void ForgetDialog() { m_pDialog = nullptr; }

private:
    void Raise(int iEvent);

    CSchedDiagWizard& m_Wizard;
    std::shared_ptr<CServiceTestSamplesData> m_pSamples;
    std::vector<CFileSpec>& m_files;
    std::uint16_t m_wAsk;
    std::uint16_t m_wCountdown;
    CTimeOneShot m_Timer;
    CSchedSkipOrRunDlg* m_pDialog = nullptr;
};

class CSchedSkipOrRunDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1250,
        eMessageId = 1007
    };

    CSchedSkipOrRunDlg(CSchedDiagState& state, CStr const& sMessage);
    ~CSchedSkipOrRunDlg() override;

    CStr const& GetMessage() const { return m_sMessage; }

private:
    CStr m_sMessage;
    CSchedDiagState& m_State;
};
