/*
 * Runs the model-independent side of a unit: its configuration and log, its menu, its window
 * controllers, its diagnostics and its calibration-file commands. SetConfig has to come early,
 * since the log, the notifier and the diagnostics are made from the configuration. Menu events
 * arrive by command id, counted from the configuration's id base, and end in handlers that ask the
 * user and then call the virtual load and save methods. Busy changes of the configuration reach
 * the system through CConfigIdleNotifier, which can also hold the unit's switch off meanwhile.
 * CInfoFileWriter writes the text file that goes with a saved calibration.
 */
#include "instrumentsystembase.h"

#include "accountinfo.h"
#include "baseview.h"
#include "datetime.h"
#include "defaults.h"
#include "formdialog.h"
#include "hookregistry.h"
#include "instlog.h"
#include "instrumentmanager.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "safefilename.h"
#include "viewframe.h"
#include "winmodel.h"
#include "zmenu.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <unistd.h>

namespace
{
CInstrumentSystemBase::TCalFileChooser g_pfnChooser = nullptr;
CInstrumentSystemBase::SReportFileCommands g_ReportFileCommands;
CInstrumentSystemBase::TScheduleHook g_pfnRunScheduled = nullptr;
CInstrumentSystemBase::TScheduleHook g_pfnEditSchedule = nullptr;
TServiceControllersMaker g_pfnServiceControllers = nullptr;
CInstrumentSystemBase::TOpenServiceTestDocuments g_pfnOpenDocuments = nullptr;
NHooks::CRegistration const
    s_hookOpenDocuments("CInstrumentSystemBase::SetServiceTestDocumentsOpener",
                        &g_pfnOpenDocuments);
NHooks::CRegistration const s_hookCalFileChooser("CInstrumentSystemBase::SetCalFileChooser",
                                                 &g_pfnChooser);
// Counts as installed only when both hooks are set; one alone is not enough.
NHooks::CRegistration const
    s_hookScheduleHooks("CInstrumentSystemBase::SetScheduleHooks", []
                        { return g_pfnRunScheduled != nullptr && g_pfnEditSchedule != nullptr; });
TProblemDiagnosticsFactory g_pfnProblemDiagnostics = nullptr;
NHooks::CRegistration const s_hookProblemDiagnostics("SetProblemDiagnosticsFactory",
                                                     &g_pfnProblemDiagnostics);
NHooks::CRegistration const s_hookServiceControllers("SetServiceControllersMaker",
                                                     &g_pfnServiceControllers);

CStr CalFilter()
{
    return CStr(L"*.CAL");
}
} // namespace

// Text goes to a temporary file beside the target until Finish renames it. The process id in its
// name keeps two processes apart: target x.txt in process 812 gives x.txt.tmp812. Each initialiser
// reads the member before it, so the members must be declared in this order: path, temporary name,
// stream.
CInfoFileWriter::CInfoFileWriter(CFileSpec const& file)
    : m_sPath(file.GetNativePath()), m_sTemp(m_sPath + ".tmp" + std::to_string(::getpid())),
      m_out(m_sTemp, std::ios::binary | std::ios::trunc)
{
    // The byte order mark is the first unit of the buffer, so it reaches the file as FF FE ahead
    // of any text.
    m_sBuffer.push_back(u'\xFEFF');
}

CInfoFileWriter::~CInfoFileWriter()
{
    // A stream still open here means Finish was never reached: the half-written temporary file
    // goes and the target keeps its old content.
    if (m_out.is_open())
    {
        m_out.close();
        ::unlink(m_sTemp.c_str());
    }
}

void CInfoFileWriter::Write(CStr const& sText)
{
    for (wchar_t c : sText.Text())
    {
        auto const ul = static_cast<std::uint32_t>(c);
        // Characters beyond 16 bits become a surrogate pair. For 0x1F600, u is 0xF600; its upper
        // ten bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
        if (ul > 0xFFFF)
        {
            std::uint32_t const u = ul - 0x10000;
            m_sBuffer.push_back(static_cast<char16_t>(0xD800 + (u >> 10)));
            m_sBuffer.push_back(static_cast<char16_t>(0xDC00 + (u & 0x3FF)));
        }
        else
            m_sBuffer.push_back(static_cast<char16_t>(ul));
        // Tested with >= because a pair adds two units at once and can step over the exact size.
        if (m_sBuffer.size() >= eBufferChars)
            Flush();
    }
}

void CInfoFileWriter::WriteLine(CStr const& sText)
{
    Write(sText);
    Write(CStr(L"\r\n"));
}

void CInfoFileWriter::Flush()
{
    for (char16_t c : m_sBuffer)
    {
        // The low byte goes first whatever the byte order of the host: 0x20AC is written as AC 20.
        char const ac[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        m_out.write(ac, 2);
    }
    m_sBuffer.clear();
}

// Puts the file in place and tells whether that worked. Call it once, after the last Write;
// without it the destructor throws the text away.
bool CInfoFileWriter::Finish()
{
    Flush();
    m_out.close();
    // The stream keeps its error state, so this one test after closing also covers a failed open
    // and every earlier write.
    bool fGood = !m_out.fail();
    if (fGood)
    {
        // The data must be on the disk before the rename, or a power cut could leave the target's
        // name on an incomplete file. A read-only descriptor is enough for fsync.
        int const fd = ::open(m_sTemp.c_str(), O_RDONLY | O_CLOEXEC);
        fGood = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    // The rename replaces the target in one step, so a reader finds either the old file or the
    // complete new one. After a failure only the temporary file is removed.
    fGood = fGood && ::rename(m_sTemp.c_str(), m_sPath.c_str()) == 0;
    if (!fGood)
        ::unlink(m_sTemp.c_str());
    return fGood;
}

CConfigIdleNotifier::CConfigIdleNotifier(CInstrumentSystemBase& system,
                                         std::shared_ptr<CInstConfigBase> pConfig)
    : CInstConfigData(std::move(pConfig)), m_System(system)
{
}

// With the sign-in option the unit's switch is held at 0 while the configuration is busy and put
// back afterwards. A switch at 1 is saved, set to 0 and later set to 1 again; one already at 0 is
// left alone both times.
void CConfigIdleNotifier::OnBusyChanged(bool fBusy)
{
    if (IsOptionKey(CInstrumentSystemBase::eSignInOption))
    {
        CInstConfigBase& config = *GetConfig();
        if (fBusy)
        {
            m_ubSavedSwitch = config.GetUnitState();
            if (m_ubSavedSwitch)
                config.SetUnitState(0);
        }
        else
        {
            if (m_ubSavedSwitch)
                config.SetUnitState(1);
            // Cleared so that a second idle notice cannot switch the unit on again.
            m_ubSavedSwitch = 0;
        }
    }
    // Runs on both changes, to busy and to idle, and with or without the option.
    m_System.RunScheduledStarts();
}

// The sign-in option is sampled once here for the menu; CConfigIdleNotifier reads it afresh at
// each change.
CInstrumentSystemBase::CInstrumentSystemBase(CInstrumentComBase* pStartup)
    : m_pStartup(pStartup), m_fSignInAtCreation(IsOptionKey(eSignInOption) ? 1 : 0)
{
    // With all eight places taken the system forgets the start-up object, so its destructor
    // neither leaves a list it never entered nor deletes that object.
    if (m_pStartup && !m_pStartup->AddSystem(this))
        m_pStartup = nullptr;
    m_ScheduleTimer.SetHandler(this);
}

// The shared flag is lowered first: a caller further up the stack that holds a copy, such as
// EditProblemDiagnostics, learns from it that this object is gone.
CInstrumentSystemBase::~CInstrumentSystemBase()
{
    *m_pAlive = false;
    m_ScheduleTimer.Stop();
    if (m_pBoundMenu)
    {
        // The handlers are bound to this object, so any left in the menu would be called on a
        // deleted system.
        m_pBoundMenu->RemoveOwnerHandlers(this, eEventCommandUpdate);
        m_pBoundMenu->RemoveOwnerHandlers(this, eEventCommand);
    }
    m_pIdleNotifier.reset();
    // After the last system has left, m_pStartup points at a deleted object; nothing below may use
    // it.
    if (m_pStartup && m_pStartup->RemoveSystem(this))
        delete m_pStartup;
    m_scheduleDialogs.clear();
    m_pSchedule.reset();
    m_pProblemDiagnostics.reset();
    // Must precede the reset, because the entry is found by the configuration's address.
    if (m_pConfig)
        ForgetConfigManager(m_pConfig.get());
    m_pConfig.reset();
    // Finds an empty list when the derived destructor has already released the controllers, as
    // CInstrumentSystem4170 does.
    ReleaseControllers();
    m_pInstLog.reset();
}

// Everything that hangs on the configuration is made here, in one go. A null configuration is
// stored and nothing is made from it, which is why the other methods test m_pConfig.
void CInstrumentSystemBase::SetConfig(std::shared_ptr<CInstConfigBase> pConfig, int iManager)
{
    m_pConfig = std::move(pConfig);
    if (!m_pConfig)
        return;
    m_pInstLog = CreateInstLog(m_pConfig);
    m_pIdleNotifier = std::make_unique<CConfigIdleNotifier>(*this, m_pConfig);
    m_pIdleNotifier->Attach();
    // The destructor takes this entry back with ForgetConfigManager.
    EnterConfigManager(m_pConfig.get(), iManager);
    InitDiagnostics();
}

void CInstrumentSystemBase::InitDiagnostics()
{
    // Made once and then kept, whereas the schedule below is made anew at each call.
    if (g_pfnProblemDiagnostics && m_pConfig && !m_pProblemDiagnostics)
        m_pProblemDiagnostics = g_pfnProblemDiagnostics(m_pConfig);
    TDiagScheduleFactory const pfn = GetDiagScheduleFactory();
    if (!pfn || !m_pConfig)
        return;
    m_pSchedule = pfn(m_pConfig);
    if (m_pSchedule)
        m_pSchedule->CreateFolders();
    m_ScheduleTimer.SetHandler(this);
}

void CInstrumentSystemBase::EditProblemDiagnostics()
{
    if (!m_pProblemDiagnostics)
        return;
    // Editing starts from what the file holds, not from what is in memory.
    m_pProblemDiagnostics->ReloadFromFile();
    // The system can be deleted while Edit runs. The copy keeps the flag itself alive, and once it
    // reads false no member may be touched.
    std::shared_ptr<bool> const pAlive = m_pAlive;
    bool const fConfirmed = m_pProblemDiagnostics->Edit(*this);
    if (!*pAlive)
        return;
    if (fConfirmed)
        m_pProblemDiagnostics->SaveToFile();
    else
        m_pProblemDiagnostics->ReloadFromFile();
}

void SetProblemDiagnosticsFactory(TProblemDiagnosticsFactory pfn)
{
    g_pfnProblemDiagnostics = pfn;
}

TProblemDiagnosticsFactory GetProblemDiagnosticsFactory()
{
    return g_pfnProblemDiagnostics;
}

void CInstrumentSystemBase::SetScheduleHooks(TScheduleHook pfnRun, TScheduleHook pfnEdit)
{
    g_pfnRunScheduled = pfnRun;
    g_pfnEditSchedule = pfnEdit;
}

void CInstrumentSystemBase::KeepScheduleDialog(std::unique_ptr<CModelessOwner> pOwner)
{
    // Owners whose dialog has closed are dropped at each call, so the list does not grow with
    // every dialog opened. A null owner only does this clearing.
    std::erase_if(m_scheduleDialogs, [](auto const& p) { return !p->GetDialog(); });
    if (pOwner)
        m_scheduleDialogs.push_back(std::move(pOwner));
}

void CInstrumentSystemBase::RunScheduledStarts()
{
    if (g_pfnRunScheduled)
        g_pfnRunScheduled(*this);
    else
        m_ScheduleTimer.Stop();
}

void CInstrumentSystemBase::EditDiagnosticSchedule()
{
    if (g_pfnEditSchedule)
        g_pfnEditSchedule(*this);
}

// Makes a controller each for the instrument, status and log windows. The further view is used
// twice, in the middle of the instrument window and at the bottom of the status window; the log
// window takes the instrument window's size.
void CInstrumentSystemBase::RegisterWindowKinds(TUnitViewFactory fnInstrument,
                                                int iInstrumentHeight, int iInstrumentWidth,
                                                TUnitViewFactory fnStatus, int iStatusHeight,
                                                int iStatusWidth, TUnitViewFactory fnBottom,
                                                int iBottomHeight, TUnitViewFactory fnFurther,
                                                int iFurtherHeight)
{
    // A missing view gets height 0 whatever the caller passed, so no empty strip is reserved:
    // height 40 with an empty factory gives 0.
    auto const height = [](TUnitViewFactory const& fn, int iHeight) { return fn ? iHeight : 0; };
    SSimpleWindowViews instrument;
    instrument.m_Content = fnInstrument;
    instrument.m_iPreferredHeight = iInstrumentHeight;
    instrument.m_iPreferredWidth = iInstrumentWidth;
    instrument.m_Bottom = fnBottom;
    instrument.m_iBottomHeight = height(fnBottom, iBottomHeight);
    instrument.m_Middle = fnFurther;
    instrument.m_iMiddleHeight = height(fnFurther, iFurtherHeight);
    CreateSimpleController(g_InstrumentWindowKind, instrument);

    SSimpleWindowViews status;
    status.m_Content = std::move(fnStatus);
    status.m_iPreferredHeight = iStatusHeight;
    status.m_iPreferredWidth = iStatusWidth;
    status.m_Bottom = fnFurther;
    status.m_iBottomHeight = height(fnFurther, iFurtherHeight);
    CreateSimpleController(g_StatusWindowKind, status);

    SSimpleWindowViews log;
    // The function lives on in the controller; a weak pointer keeps it from holding the log alive.
    // Once the log is gone the window gets no view.
    std::weak_ptr<CInstLog> const wpLog = m_pInstLog;
    log.m_Content = [wpLog](CVXViewFrame& frame, CInstrumentSystemBase&) -> CVXFrameInterface*
    {
        std::shared_ptr<CInstLog> const pLog = wpLog.lock();
        return pLog ? dynamic_cast<CVXFrameInterface*>(pLog->CreateView(&frame, 0, 0, 0, 0, 0))
                    : nullptr;
    };
    log.m_iPreferredHeight = iInstrumentHeight;
    log.m_iPreferredWidth = iInstrumentWidth;
    CreateSimpleController(g_LogWindowKind, log);
}

// Returns null without a factory or a configuration, or when the factory makes nothing; only a
// real controller enters the list.
std::shared_ptr<CInstrumentControllerBase>
CInstrumentSystemBase::CreateSimpleController(SInstrumentWindowKind const& kind,
                                              SSimpleWindowViews const& views)
{
    TSimpleControllerFactory const pfn = GetSimpleControllerFactory();
    if (!pfn || !m_pConfig)
        return nullptr;
    std::shared_ptr<CInstrumentControllerBase> p = pfn(m_pConfig, *this, kind, views);
    if (p)
        AddController(p);
    return p;
}

void CInstrumentSystemBase::CreateServiceTestController(
    int iKind, std::shared_ptr<CInstrumentControllerBase> p, CSchedDiagRun* pWizard)
{
    if (!p)
        return;
    // Kind 3 is also remembered by plain pointer together with its wizard. The pointer is taken
    // before p is moved away below, and RemoveController and ReleaseControllers clear both.
    if (iKind == 3)
    {
        m_pSchedController = p.get();
        m_pSchedWizard = pWizard;
    }
    AddController(std::move(p));
    // Only the first call with a menu binds anything; later ones find the flag set.
    RegisterServiceCommands();
}

// Null and controllers already held are ignored, so each stands in the list once.
void CInstrumentSystemBase::AddController(std::shared_ptr<CInstrumentControllerBase> p)
{
    if (p && std::find(m_controllers.begin(), m_controllers.end(), p) == m_controllers.end())
        m_controllers.push_back(std::move(p));
}

void CInstrumentSystemBase::RemoveController(CInstrumentControllerBase const* p)
{
    // Cleared before the erase, which may destroy the controller the plain pointer refers to.
    if (p == m_pSchedController)
    {
        m_pSchedController = nullptr;
        m_pSchedWizard = nullptr;
    }
    std::erase_if(m_controllers, [p](auto const& q) { return q.get() == p; });
}

void CInstrumentSystemBase::ReleaseControllers()
{
    m_pSchedController = nullptr;
    m_pSchedWizard = nullptr;
    // Newest first, and out of the list before each goes: a closing window may look here.
    while (!m_controllers.empty())
    {
        std::shared_ptr<CInstrumentControllerBase> const p = std::move(m_controllers.back());
        m_controllers.pop_back();
    }
}

void SetServiceControllersMaker(TServiceControllersMaker pfn)
{
    g_pfnServiceControllers = pfn;
}

TServiceControllersMaker GetServiceControllersMaker()
{
    return g_pfnServiceControllers;
}

CStr CInstrumentSystemBase::GetUnitName() const
{
    return m_pConfig ? m_pConfig->GetTitle() : CStr();
}

int CInstrumentSystemBase::IdBase() const
{
    return m_pConfig ? m_pConfig->GetIdBase() : 0;
}

// Inserts the unit's popup into the menu bar and binds its commands. Without a menu nothing is
// bound, and RegisterServiceCommands then does nothing either.
void CInstrumentSystemBase::BuildUnitMenu(int nUnit, int iPosition, int iMenuResource)
{
    zMenu* pMenu = CUnitMenuHost::Instance().GetMenu();
    if (!pMenu)
        return;
    CStr const sCaption(FormatFromStringId(eMenuCaptionText) % nUnit);
    auto pPopup = std::make_unique<CMenu>();
    // Without a current window model the popup stays empty but is still inserted, so the unit has
    // its place in the bar.
    if (CWinModel* pModel = CWinModel::Current())
        pPopup->LoadMenu(*pModel, static_cast<unsigned int>(iMenuResource));
    pMenu->InsertPopup(static_cast<std::size_t>(std::max(iPosition, 0)), sCaption.Text(),
                       std::move(pPopup));
    // Remembered so that the handlers are later removed from this same menu, even if the host then
    // returns another.
    m_pBoundMenu = pMenu;
    BindUnitCommands();
}

void CInstrumentSystemBase::BindUnitCommands()
{
    // A command id is the unit's id base plus a fixed offset, which lets several units share one
    // menu: base 3000 and offset 6 give 3006. m_pBoundMenu must be set before this call.
    auto const uBase = static_cast<std::uint32_t>(IdBase());
    m_pBoundMenu->AddUpdateHandler(this, &CInstrumentSystemBase::OnUpdateManual,
                                   uBase + eManualOffset);
    m_pBoundMenu->AddCommandHandler(this, &CInstrumentSystemBase::OnManualCommand,
                                    uBase + eManualOffset);
    m_pBoundMenu->AddCommandHandler(this, &CInstrumentSystemBase::OnSaveCommand,
                                    uBase + eSaveCalOffset);
    m_pBoundMenu->AddCommandHandler(this, &CInstrumentSystemBase::OnRestoreCommand,
                                    uBase + eRestoreCalOffset);
}

void CInstrumentSystemBase::RemoveUnitMenu(int iPosition)
{
    // Done while m_pBoundMenu is still set: otherwise the flag would stay up and the service
    // commands would not be bound to a later menu. The handlers this rebinds are removed again
    // just below.
    if (m_fServiceRegistered)
        UnregisterServiceCommands();
    zMenu* pMenu = m_pBoundMenu ? m_pBoundMenu : CUnitMenuHost::Instance().GetMenu();
    if (!pMenu)
        return;
    pMenu->RemoveOwnerHandlers(this, eEventCommandUpdate);
    pMenu->RemoveOwnerHandlers(this, eEventCommand);
    // Deletes by position, so iPosition must be where the menu stands now, not where it was once
    // inserted.
    pMenu->DeleteItem(static_cast<std::size_t>(std::max(iPosition, 0)));
    m_pBoundMenu = nullptr;
}

// Has an effect only after BuildUnitMenu; the flag keeps a second call from binding the same
// handlers twice.
void CInstrumentSystemBase::RegisterServiceCommands()
{
    if (m_fServiceRegistered || !m_pBoundMenu)
        return;
    auto const uBase = static_cast<std::uint32_t>(IdBase());
    for (int iOffset : {6, 8, 19, 20, 21, 10, 9})
        m_pBoundMenu->AddCommandHandler(this, &CInstrumentSystemBase::OnServiceCommand,
                                        uBase + static_cast<std::uint32_t>(iOffset));
    // One update handler spans the whole range of offsets, unlike the commands, which are bound
    // one by one.
    m_pBoundMenu->AddUpdateHandler(this, &CInstrumentSystemBase::OnUpdateService,
                                   uBase + eServiceFirstOffset, uBase + eServiceLastOffset);
    m_fServiceRegistered = 1;
}

void CInstrumentSystemBase::UnregisterServiceCommands()
{
    if (!m_fServiceRegistered || !m_pBoundMenu)
        return;
    // Rebind what stays: only the service handlers go.
    m_pBoundMenu->RemoveOwnerHandlers(this, eEventCommandUpdate);
    m_pBoundMenu->RemoveOwnerHandlers(this, eEventCommand);
    m_fServiceRegistered = 0;
    BindUnitCommands();
}

void CInstrumentSystemBase::UpdateUnitMenu()
{
    zMenu* pMenu = m_pBoundMenu;
    if (!pMenu || !m_pConfig)
        return;
    auto const uBase = static_cast<unsigned int>(IdBase());
    bool const fBusy = m_pConfig->IsBusy();
    // Matches the notifier, which holds the switch at 0 while busy: the item is greyed and shown
    // unchecked, so the user cannot switch it back on meanwhile.
    if (m_fSignInAtCreation && fBusy)
    {
        pMenu->EnableMenuItem(uBase + eManualOffset, false);
        pMenu->CheckMenuItem(uBase + eManualOffset, false);
    }
    else
    {
        pMenu->EnableMenuItem(uBase + eManualOffset, true);
        pMenu->CheckMenuItem(uBase + eManualOffset, m_pConfig->GetUnitState() != 0);
    }
    bool const fUser = IsUserAllowed();
    // Only the busy state gives a reason text. An item greyed because the user lacks the right
    // gets an empty one, which also replaces an earlier busy text.
    CStr const sWhy = fBusy ? CStr(static_cast<unsigned int>(eCalibrationBusyText)) : CStr();
    for (unsigned int uId : {uBase + eRestoreCalOffset, uBase + eSaveCalOffset})
    {
        pMenu->EnableMenuItem(uId, !fBusy && fUser);
        pMenu->SetGreyedText(uId, sWhy);
    }
    if (m_fServiceRegistered)
    {
        bool const fService = CDefaults::Instance().IsServiceMode() && fUser;
        // Only these four depend on service mode and the user's right; offsets 19, 20 and 21 are
        // not changed here.
        for (unsigned int uOffset : {6u, 8u, 9u, 10u})
            pMenu->EnableMenuItem(uBase + uOffset, fService);
    }
}

int CInstrumentSystemBase::OnUpdateManual(zEvent*)
{
    if (!m_pConfig)
        return 1;
    UpdateUnitMenu();
    return 0; // the unit's windows update their own items too
}

int CInstrumentSystemBase::OnUpdateService(zEvent*)
{
    UpdateUnitMenu();
    return 0;
}

int CInstrumentSystemBase::OnManualCommand(zEvent*)
{
    ToggleManualControl();
    return 1;
}

int CInstrumentSystemBase::OnRestoreCommand(zEvent*)
{
    RestoreCalibrationFromFile();
    return 1;
}

int CInstrumentSystemBase::OnSaveCommand(zEvent*)
{
    SaveCalibrationToFile();
    return 1;
}

void CInstrumentSystemBase::SetReportFileCommands(SReportFileCommands const& commands)
{
    g_ReportFileCommands = commands;
}

void CInstrumentSystemBase::SetServiceTestDocumentsOpener(TOpenServiceTestDocuments pfn)
{
    g_pfnOpenDocuments = pfn;
}

// Handles all the service offsets. The two edit commands run here, the others go to an installed
// function; an unknown offset or a function not installed leaves pfn null and nothing happens.
int CInstrumentSystemBase::OnServiceCommand(zEvent* pEvent)
{
    if (!pEvent)
        return 1;
    // The unit's service-test script family: this system has one only.
    constexpr int iFamily = 0;
    SReportFileCommands const& c = g_ReportFileCommands;
    void (*pfn)(int) = nullptr;
    // Takes the id base off again: id 3006 with base 3000 is case 6.
    switch (static_cast<int>(pEvent->m_nId) - IdBase())
    {
    case eEditScheduleOffset:
        EditDiagnosticSchedule();
        break;
    case eProblemDiagnosticsOffset:
        EditProblemDiagnostics();
        break;
    case 6:
        pfn = g_pfnOpenDocuments;
        break;
    case 8:
        pfn = c.m_pfnReportSampleFiles;
        break;
    case 19:
        pfn = c.m_pfnOpenReportFiles;
        break;
    case 9:
        pfn = c.m_pfnReportServiceTests;
        break;
    case 10:
        pfn = c.m_pfnListServiceTestFiles;
        break;
    default:
        break;
    }
    if (pfn)
        pfn(iFamily);
    return 1;
}

void CInstrumentSystemBase::ToggleManualControl()
{
    if (!m_pConfig)
        return;
    // Read before the change, because only switching on also opens the instrument window. That
    // command is posted, so it is handled after this method has returned.
    bool const fWasOff = m_pConfig->GetUnitState() == 0;
    m_pConfig->SetUnitState(fWasOff ? 1 : 0);
    if (fWasOff)
        CUnitMenuHost::Instance().PostCommand(
            static_cast<unsigned int>(IdBase() + eInstrumentWindowOffset));
}

void CInstrumentSystemBase::SetCalFileChooser(TCalFileChooser pfn)
{
    g_pfnChooser = pfn;
}

// The name is fixed for each serial number, so every new backup replaces the last one: serial A1
// gives A1LAST.CAL. Without a configuration the result is empty.
CFileSpec CInstrumentSystemBase::GetBackupCalibrationFile() const
{
    CFileSpec file;
    if (m_pConfig)
        file.SetPath(m_pConfig->GetHardwareFolder() +
                     MakeSafeFileName(MakeSafeFileName(m_pConfig->GetSerial()) + L"LAST.CAL"));
    return file;
}

CStr CInstrumentSystemBase::GetSaveCalibrationName() const
{
    if (!m_pConfig)
        return CStr();
    std::time_t const t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    wchar_t acDate[16] = {};
    // The date takes ten characters and the closing null, which fits the sixteen. Serial A1 gives
    // A1- followed by year, month and day, so two saves on one day propose the same name.
    std::wcsftime(acDate, 16, L"%Y-%m-%d", &tm);
    return MakeSafeFileName(MakeSafeFileName(m_pConfig->GetSerial()) + L"-" + acDate + L".CAL");
}

// Nothing is touched until a file is chosen and the question is answered with yes.
void CInstrumentSystemBase::RestoreCalibrationFromFile()
{
    if (!m_pConfig || !g_pfnChooser)
        return;
    CFileSpec const chosen =
        g_pfnChooser(false, eCalFileTitleText, CalFilter(), m_pConfig->GetHardwareFolder(), CStr());
    if (chosen.IsEmpty())
        return;
    CMsgBox box;
    box.AskYesNo(static_cast<unsigned int>(eRestoreQuestionText));
    if (!box.IsYes())
        return;
    CFileSpec const backup = GetBackupCalibrationFile();
    // The present calibration is saved before the load overwrites it. When the user picked the
    // backup itself this is skipped, since saving would destroy the very values to be restored.
    if (std::wcscoll(backup.GetPath().GetStringPtr(), chosen.GetPath().GetStringPtr()) != 0)
        SaveCalibrationFile(backup);
    LoadCalibrationFile(chosen);
}

void CInstrumentSystemBase::SaveCalibrationToFile()
{
    if (!m_pConfig || !g_pfnChooser)
        return;
    CFileSpec const chosen = g_pfnChooser(true, eCalFileTitleText, CalFilter(),
                                          m_pConfig->GetHardwareFolder(), GetSaveCalibrationName());
    if (chosen.IsEmpty())
        return;
    SaveCalibrationFile(chosen);
    // Only a save asked for by the user renews the info file; the backup made during a restore
    // calls SaveCalibrationFile directly and leaves it as it is.
    WriteInfoFile();
}

// Writes four heading lines, a blank line and a rule of 80 dashes, then lets the derived system
// add its calibration data. The texts are consecutive string ids counted from eInfoFirstText, so
// their order in the resources matters.
void CInstrumentSystemBase::WriteInfoFile()
{
    if (!m_pConfig)
        return;
    CInfoFileWriter out(m_pConfig->GetInfoFile());
    out.WriteLine(CStr(static_cast<unsigned int>(eInfoFirstText)));
    out.WriteLine(CStr(static_cast<unsigned int>(eInfoFirstText + 1)) +
                  m_pConfig->GetApplicationName());
    out.WriteLine(CStr(static_cast<unsigned int>(eInfoFirstText + 2)) + m_pConfig->GetSerial());
    out.WriteLine(CStr(static_cast<unsigned int>(eInfoFirstText + 3)) +
                  SDateTime().GetDateTimeText());
    out.WriteLine(CStr());
    out.WriteLine(CStr(std::wstring(80, L'-')));
    WriteCalibrationInfo(out);
    // When Finish fails the previous info file is still in place; the user is only told.
    if (!out.Finish())
        CMsgBox().Show(static_cast<unsigned int>(eInfoFailedText));
}
