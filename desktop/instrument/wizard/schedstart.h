// Scheduled diagnostic starts of a unit: which entry of its schedule is due now, when to
// look again (the system's schedule timer), and the start of a due entry through a
// countdown dialog (CSchedStartOrNotDlg) in which the operator starts the tests at once or
// skips them; nobody answering starts them when the countdown ends. "Now" comes from the
// settings hub's clock, the time of day from the process's time zone.
//
// The service tests supply the scheduled-diagnostic controller with its wizard and the
// making of result documents from templates, through the factories below.
#pragma once

#include "datetime.h"
#include "formdialog.h"
#include "tm1shot.h"
#include "unitdiagschedule.h"

#include <cstdint>
#include <memory>

class CInstrumentControllerBase;
class CInstrumentSystemBase;

// Entry i of the system's schedule is due at tNow (false without a schedule).
bool IsDue(CInstrumentSystemBase const& system, int i, TTime64 tNow);
// Starts the entry due now, or arms the schedule timer for the next look.
void RunScheduledStarts(CInstrumentSystemBase& system);
// The countdown dialog for entry i, unless the unit is busy (then the next change of its
// busy state looks again).
void StartScheduled(CInstrumentSystemBase& system, int i);
// Command base + 20.
void EditDiagnosticSchedule(CInstrumentSystemBase& system);

// The wait in seconds before entry i may be due, at tNow.
int ScheduledWait(CUnitDiagSchedule const& schedule, int i, TTime64 tNow);

class CSchedStartOrNotDlg : public CVXFormDialog, public CTimeOneShotEvH
{
public:
    enum : int
    {
        eTemplateId = 1250,
        eMessageId = 1007,
        eMessageText = 2810,
        eCountdownMinutes = 1
    };

    CSchedStartOrNotDlg(CSchedDiagRun* pWizard, CInstrumentControllerBase* pController,
                        CUnitDiagSchedule& schedule, CInstrumentSystemBase& system, int iItem);
    ~CSchedStartOrNotDlg() override;

    bool OnInitDialog() override;
    bool OnAccept() override;      // start now
    bool OnCancelQuery() override; // skip
    void TimeExpired() override;   // nobody answered
    void StartNow();

    CStr const& GetMessage() const { return m_sMessage; }
    CTimeOneShot const& GetTimer() const { return m_Timer; }

private:
    CStr m_sMessage;
    CSchedDiagRun* m_pWizard;
    CInstrumentControllerBase* m_pController;
    CUnitDiagSchedule& m_Schedule;
    CInstrumentSystemBase& m_System;
    int m_iItem;
    CTimeOneShot m_Timer;
    std::int32_t m_lCountdown = eCountdownMinutes;
};

// The scheduled-diagnostic controller of a unit and its wizard; installed by the service
// tests. MakeServiceTestControllers hands what it makes to the system (kind 3).
struct SSchedDiagController
{
    std::shared_ptr<CInstrumentControllerBase> m_pController;
    CSchedDiagRun* m_pWizard = nullptr;
};
using TSchedDiagControllerFactory = SSchedDiagController (*)(CInstrumentSystemBase& system);
void SetSchedDiagControllerFactory(TSchedDiagControllerFactory pfn);
void MakeServiceTestControllers(CInstrumentSystemBase& system);

// Opens a template as a service-test document of the script type (read mode 3) and saves
// it as a new result document named from the serial number in the folder; the result, or
// an empty path when that failed. Installed by the service tests.
using TScheduledResultMaker = CFileSpec (*)(CFileSpec const& templateFile, int iScriptType,
                                            CStr const& sSerial, CStr const& sFolder);
void SetScheduledResultMaker(TScheduledResultMaker pfn);

// The result documents of the last scheduled start, process-wide.
std::vector<CFileSpec> const& GetScheduledTestFiles();
