/*
 * Decides when a unit's scheduled diagnostics start and carries the start out. RunScheduledStarts
 * is the hub: it either hands a due entry to StartScheduled or arms the unit's one-shot timer for
 * the next look. StartScheduled marks the entry as started and opens the countdown dialog, whose
 * StartNow makes the result documents, gives them to the wizard and shows the window. Editing the
 * schedule and skipping a start both lead back to RunScheduledStarts. The started flag, which is
 * saved with the schedule, keeps an entry from being offered again.
 */
#include "schedstart.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "editfield.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "hookregistry.h"
#include "instrumentcontroller.h"
#include "instrumentsystembase.h"
#include "safefilename.h"

#include <algorithm>
#include <ctime>

namespace
{
enum : int
{
    eDaySeconds = 86400,
    eHourSeconds = 3600,
    eHourMs = 3600000,
    eLongestWaitMs = 7200000,
    eScriptType = 0 // the service-test script type of this system's units
};

// Both pointers stay null until they are installed, so their users check them before the call.
TSchedDiagControllerFactory g_pfnSchedController = nullptr;
TScheduledResultMaker g_pfnResultMaker = nullptr;
NHooks::CRegistration const s_hookSchedController("SetSchedDiagControllerFactory",
                                                  &g_pfnSchedController);
NHooks::CRegistration const s_hookResultMaker("SetScheduledResultMaker", &g_pfnResultMaker);
std::vector<CFileSpec> g_scheduledFiles;

// The entry's day is today: the monthly one on its day of the month, the weekly one on its
// weekday; the others every day.
bool IsEntryDay(CUnitDiagSchedule const& schedule, int i, TTime64 tNow)
{
    if (i != CUnitDiagSchedule::eMonthly && i != CUnitDiagSchedule::eWeekly)
        return true;
    std::time_t const t = static_cast<std::time_t>(tNow);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    // The stored day counts from 0 and tm_mday from 1, so a stored 0 means the 1st and 30 the
    // 31st. A month without that day has no match.
    if (i == CUnitDiagSchedule::eMonthly)
        return tm.tm_mday == schedule.GetMonthDay() + 1;
    // Both sides count from 0 for Sunday, so adding 1 to each changes nothing.
    return tm.tm_wday + 1 == schedule.GetWeekday() + 1;
}

bool IsInWindow(SScheduleEntry const& entry, TTime64 tNow)
{
    // Both ends belong to the window. A start later than the end means a window over midnight:
    // from 22:00 (79200) to 02:00 (7200), 23:00 (82800) passes the first test and 01:00 (3600) the
    // second, while 12:00 (43200) passes neither.
    int const s = SecondsOfDay(entry.m_tStart);
    int const e = SecondsOfDay(entry.m_tEnd);
    int const t = SecondsOfDay(tNow);
    if (s <= e)
        return s <= t && t <= e;
    return (s <= t && t <= eDaySeconds - 1) || (0 <= t && t <= e);
}

TTime64 Now()
{
    return CDefaults::Instance().Now();
}
} // namespace

bool IsDue(CInstrumentSystemBase const& system, int i, TTime64 tNow)
{
    // The started flag plays no part here; RunScheduledStarts skips started entries before it
    // asks.
    CUnitDiagSchedule const* pSchedule = system.GetSchedule();
    if (!pSchedule || i < 0 || i >= CUnitDiagSchedule::eEntryCount)
        return false;
    // An entry without templates is never due.
    if (pSchedule->GetFileCount(i) == 0)
        return false;
    return IsEntryDay(*pSchedule, i, tNow) && IsInWindow(pSchedule->GetEntry(i), tNow);
}

int ScheduledWait(CUnitDiagSchedule const& schedule, int i, TTime64 tNow)
{
    // On a wrong day, or after today's end, the answer is simply to look again in an hour. Ask
    // IsDue first, as RunScheduledStarts does: for a window over midnight this function never
    // returns 0.
    if (!IsEntryDay(schedule, i, tNow))
        return eHourSeconds;
    SScheduleEntry const& entry = schedule.GetEntry(i);
    int const s = SecondsOfDay(entry.m_tStart);
    int const e = SecondsOfDay(entry.m_tEnd);
    int const t = SecondsOfDay(tNow);
    if (t < s)
        return s - t;
    if (t > e)
        return eHourSeconds;
    return 0;
}

void RunScheduledStarts(CInstrumentSystemBase& system)
{
    CTimeOneShot& timer = system.GetScheduleTimer();
    timer.Stop();
    CUnitDiagSchedule* pSchedule = system.GetSchedule();
    if (!pSchedule)
        return;
    TTime64 const tNow = Now();
    pSchedule->ClearEndedWindows(tNow);
    if (pSchedule->IsEmpty())
        return;
    bool fConsidered = false;
    bool fAnyStarted = false;
    int iWait = 0;
    // At most one entry starts per call, the due one with the lowest index. The timer then stays
    // stopped, and the next look comes from the dialog or from a change of the unit's busy state.
    for (int i = 0; i < CUnitDiagSchedule::eEntryCount; ++i)
    {
        if (pSchedule->GetFileCount(i) == 0)
            continue;
        if (pSchedule->IsStarted(i))
        {
            fAnyStarted = true;
            continue;
        }
        if (IsDue(system, i, tNow))
        {
            StartScheduled(system, i);
            return;
        }
        int const w = ScheduledWait(*pSchedule, i, tNow);
        // fConsidered tells whether iWait holds a real wait yet; without it the initial 0 would
        // always win. Waits of 3600 and 900 seconds give 900.
        iWait = fConsidered ? std::min(iWait, w) : w;
        fConsidered = true;
    }
    if (fConsidered)
    {
        // Computed in 64 bits so that the product cannot overflow. A wait of two hours or more is
        // cut to one hour, after which the entries are looked at afresh: 5400 s is armed as it is,
        // 10800 s becomes 3600 s.
        std::int64_t const llMs = static_cast<std::int64_t>(std::max(iWait, 0)) * 1000;
        timer.Start(
            static_cast<std::uint32_t>(llMs >= eLongestWaitMs ? std::int64_t{eHourMs} : llMs));
    }
    else if (fAnyStarted)
        timer.Start(eHourMs); // the started flags are looked at again in an hour
}

void StartScheduled(CInstrumentSystemBase& system, int i)
{
    system.GetScheduleTimer().Stop();
    CUnitDiagSchedule* pSchedule = system.GetSchedule();
    if (!pSchedule || i < 0 || i >= CUnitDiagSchedule::eEntryCount)
        return;
    if (pSchedule->GetFileCount(i) == 0)
    {
        // This cannot loop, because RunScheduledStarts skips entries without templates.
        RunScheduledStarts(system);
        return;
    }
    std::shared_ptr<CInstConfigBase> const& pConfig = system.GetConfig();
    // A busy unit looks again when its busy state changes; the entry stays waiting.
    if (!pConfig || pConfig->IsBusy())
        return;
    // Marked and saved before the dialog opens, so that another look during the countdown passes
    // over this entry.
    pSchedule->SetStarted(i, true);
    pSchedule->Save();
    auto* pDialog = new CSchedStartOrNotDlg(system.GetSchedDiagWizard(),
                                            system.GetSchedDiagController(), *pSchedule, system, i);
    auto pOwner = std::make_unique<CModelessOwner>(pDialog);
    if (!pOwner->Create(GetAppMainWnd()))
    {
        // Never shown: the dialog is not held by a window.
        pOwner.reset();
        if (!pDialog->GetWnd())
            delete pDialog;
        return;
    }
    // The system keeps the owner because this function returns while the dialog is still counting
    // down.
    system.KeepScheduleDialog(std::move(pOwner));
}

void EditDiagnosticSchedule(CInstrumentSystemBase& system)
{
    // Stopped so that no scheduled start comes up during the edit. Once there is a schedule, both
    // outcomes of the edit reach the call at the end, which arms the timer again.
    system.GetScheduleTimer().Stop();
    CUnitDiagSchedule* pSchedule = system.GetSchedule();
    if (!pSchedule)
        return;
    pSchedule->Reload();
    if (pSchedule->Edit())
        pSchedule->Save();
    else
        pSchedule->Reload(); // the edits are dropped
    RunScheduledStarts(system);
}

// ---------------------------------------------------------------------------------------

CSchedStartOrNotDlg::CSchedStartOrNotDlg(CSchedDiagRun* pWizard,
                                         CInstrumentControllerBase* pController,
                                         CUnitDiagSchedule& schedule, CInstrumentSystemBase& system,
                                         int iItem)
    : CVXFormDialog(GetAppMainWnd(), eTemplateId), m_pWizard(pWizard), m_pController(pController),
      m_Schedule(schedule), m_System(system), m_iItem(iItem)
{
    // Without the file subsystem the list still shows the paths, with nothing after the colon.
    CFileManager* pManager = g_pFileSubsystem ? &g_pFileSubsystem->GetFileManager() : nullptr;
    CStr sList;
    for (CFileSpec const& file : m_Schedule.GetEntry(m_iItem).m_files)
        sList = sList + file.GetPath() + L" : " +
                (pManager ? pManager->GetCachedAttribute(file, 4) : CStr()) + L"\r\n";
    // m_lCountdown already has its default value here, so the text names the same number of
    // minutes that OnInitDialog arms.
    m_sMessage =
        CStr(FormatFromStringId(eMessageText) %
             CStr(static_cast<unsigned int>(CUnitDiagSchedule::eFolderFirstText + m_iItem)).Text() %
             sList.Text() % m_lCountdown);
    SetCaption(GetApplicationName());
    AddField(new CVXTextEditField(eMessageId, &m_sMessage, 0, 0u, 0u, 0u));
    m_Timer.SetHandler(this);
}

CSchedStartOrNotDlg::~CSchedStartOrNotDlg()
{
    m_Timer.Stop();
    // The once entry runs once only.
    if (m_iItem == CUnitDiagSchedule::eOnce && m_Schedule.IsStarted(m_iItem))
    {
        // Reset only now, because StartNow needs the entry's files and the look made by
        // OnCancelQuery must still find the entry marked as started.
        m_Schedule.ResetEntry(m_iItem);
        m_Schedule.Save();
    }
}

bool CSchedStartOrNotDlg::OnInitDialog()
{
    // Minutes to milliseconds: 1 gives 60000.
    m_Timer.Start(static_cast<std::uint32_t>(m_lCountdown) * 60000u);
    return CVXFormDialog::OnInitDialog();
}

bool CSchedStartOrNotDlg::OnAccept()
{
    if (CWnd* pWnd = GetWnd())
        pWnd->ShowWindow(false);
    StartNow();
    return true;
}

bool CSchedStartOrNotDlg::OnCancelQuery()
{
    m_Timer.Stop();
    // The skipped entry keeps its started flag, so this look goes on to the others.
    RunScheduledStarts(m_System);
    return true;
}

void CSchedStartOrNotDlg::TimeExpired()
{
    // Must come before the window is destroyed, since it uses members of the dialog. Nothing may
    // touch them afterwards.
    StartNow();
    if (CWnd* pWnd = GetWnd())
        pWnd->GetModel().DestroyWindow(pWnd->GetHandle()); // the dialog goes with it
}

void CSchedStartOrNotDlg::StartNow()
{
    // Stopped first, so that the countdown cannot start the tests a second time after the operator
    // has accepted.
    m_Timer.Stop();
    g_scheduledFiles.clear();
    // A copy, so that a change to the schedule while the documents are being made does not disturb
    // the loop.
    SScheduleEntry const entry = m_Schedule.GetEntry(m_iItem);
    std::shared_ptr<CInstConfigBase> const& pConfig = m_System.GetConfig();
    CStr const sSerial = MakeSafeFileName(pConfig ? pConfig->GetSerial() : CStr());
    CStr const sFolder = m_Schedule.GetFolder(m_iItem);
    for (CFileSpec const& file : entry.m_files)
    {
        CFileSpec const result =
            g_pfnResultMaker ? g_pfnResultMaker(file, eScriptType, sSerial, sFolder) : CFileSpec();
        // A template whose document could not be made is left out and the rest go on. With no
        // maker installed the list ends up empty.
        if (!result.IsEmpty())
            g_scheduledFiles.push_back(result);
    }
    if (m_pWizard)
    {
        // The wizard gets its files and settings before ShowFrame opens its window. The entry's
        // countdown is passed on only when the entry asks for it.
        m_pWizard->SetSchedule(g_scheduledFiles);
        if (entry.m_wAsk)
        {
            m_pWizard->SetAsk(1);
            m_pWizard->SetCountdown(entry.m_wCountdown);
        }
    }
    if (m_pController)
        m_pController->ShowFrame();
}

// ---------------------------------------------------------------------------------------

void SetSchedDiagControllerFactory(TSchedDiagControllerFactory pfn)
{
    g_pfnSchedController = pfn;
}

void MakeServiceTestControllers(CInstrumentSystemBase& system)
{
    if (!g_pfnSchedController)
        return;
    SSchedDiagController made = g_pfnSchedController(system);
    // The controller's shared ownership moves to the system, while the wizard goes along as a
    // plain pointer that keeps nothing alive.
    system.CreateServiceTestController(3, std::move(made.m_pController), made.m_pWizard);
}

void SetScheduledResultMaker(TScheduledResultMaker pfn)
{
    g_pfnResultMaker = pfn;
}

std::vector<CFileSpec> const& GetScheduledTestFiles()
{
    // The next StartNow of any unit clears and refills this list, so a caller that needs it for
    // longer must copy it.
    return g_scheduledFiles;
}
