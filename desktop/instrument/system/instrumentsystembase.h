// CInstrumentSystemBase: what every unit that came up has, whatever the model: its
// configuration and instrument log, its popup menu in the main menu bar with the commands
// bound there (manual control, calibration files), the unit's information file, the
// controllers of the unit's windows (kept alive here, made by the controller library's
// factory), the diagnostic schedule and its timer. The instrument manager owns it; it enters itself
// into its link's start-up object and deletes that object when it is the last of the link to go.
//
// CConfigIdleNotifier hears of the configuration's busy flag: with sign-in required (flag 8)
// a unit that becomes busy has its manual control switched off, and on again when idle.
//
// CInfoFileWriter: UTF-16LE text with a byte-order mark, written through a buffer of 128
// characters, for the unit's information file. It goes to a file beside the old one, which
// it replaces once written and on the disk, so a crash leaves the old file or the new whole.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "instconfigbase.h"
#include "tm1shot.h"
#include "unitdiagschedule.h"
#include "unitprobdiag.h"
#include "unitwindows.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class CInstLog;
class CInstrumentComBase;
class CModelessOwner;
class CInstrumentSystemBase;
struct zEvent;
class zMenu;

class CInfoFileWriter
{
public:
    enum : std::size_t
    {
        eBufferChars = 128
    };

    // The byte-order mark goes first; Finish replaces the file.
    explicit CInfoFileWriter(CFileSpec const& file);
    ~CInfoFileWriter();
    CInfoFileWriter(CInfoFileWriter const&) = delete;
    CInfoFileWriter& operator=(CInfoFileWriter const&) = delete;

    void Write(CStr const& sText);
    // The text and "\r\n".
    void WriteLine(CStr const& sText);
    // Replaces the file with what was written; false, the old file kept, when anything
    // failed. Without it the old file stays.
    bool Finish();

private:
    void Flush();

    std::string m_sPath;
    std::string m_sTemp;
    std::ofstream m_out;
    std::u16string m_sBuffer;
};

class CConfigIdleNotifier : public CInstConfigData
{
public:
    CConfigIdleNotifier(CInstrumentSystemBase& system, std::shared_ptr<CInstConfigBase> pConfig);
    void OnBusyChanged(bool fBusy) override;

private:
    CInstrumentSystemBase& m_System;
    std::uint8_t m_ubSavedSwitch = 0;
};

class CInstrumentSystemBase : public CTimeOneShotEvH
{
public:
    enum : int
    {
        eManualOffset = 0,
        eInstrumentWindowOffset = 1,
        eEditScheduleOffset = 20,
        eProblemDiagnosticsOffset = 21,
        eServiceFirstOffset = 6,
        eServiceLastOffset = 10,
        eRestoreCalOffset = 90,
        eSaveCalOffset = 91,
        eMenuCaptionText = 2016,
        eStoppedText = 1989,
        eCalFileTitleText = 2564,
        eRestoreQuestionText = 2277,
        eInfoFailedText = 2596,
        eInfoFirstText = 2599,
        // Why the unit's calibration commands are greyed while it is busy.
        eCalibrationBusyText = 30142,
        eSignInOption = 8,
        eServiceModeOption = 6
    };

    explicit CInstrumentSystemBase(CInstrumentComBase* pStartup);
    ~CInstrumentSystemBase() override;
    CInstrumentSystemBase(CInstrumentSystemBase const&) = delete;
    CInstrumentSystemBase& operator=(CInstrumentSystemBase const&) = delete;

    void TimeExpired() override { RunScheduledStarts(); }
    virtual void BuildUnitMenu(int nUnit, int iPosition, int iMenuResource);
    virtual void RemoveUnitMenu(int iPosition);
    virtual void LoadCalibrationFile(CFileSpec const&) {}
    virtual void SaveCalibrationFile(CFileSpec const&) {}
    virtual void WriteCalibrationInfo(CInfoFileWriter&) {}
    virtual void ExportServiceTestsToSpreadsheet() {}
    virtual void UpdateUnitMenu();

    void SetConfig(std::shared_ptr<CInstConfigBase> pConfig, int iManager);
    std::shared_ptr<CInstConfigBase> const& GetConfig() const { return m_pConfig; }
    std::shared_ptr<CInstLog> const& GetInstLog() const { return m_pInstLog; }
    CStr GetUnitName() const;
    CInstrumentComBase* GetStartup() const { return m_pStartup; }

    // Takes the unit down through its manager (text 1989 posted and logged); a call while
    // one runs does nothing.
    void StopUnit();
    void ToggleManualControl();
    void RestoreCalibrationFromFile();
    void SaveCalibrationToFile();
    void WriteInfoFile();
    // Binds the service commands once (the service-test functions come later).
    void RegisterServiceCommands();
    void UnregisterServiceCommands();
    bool AreServiceCommandsRegistered() const { return m_fServiceRegistered != 0; }

    // The four view factories: the instrument window's content with its client size, the
    // status window's content with its client size, the instrument window's bottom view,
    // and one more used as the instrument window's middle and the status window's bottom.
    // Makes the "InstrumentWindow", "StatusWindow" and "LogWindow" controllers.
    void RegisterWindowKinds(TUnitViewFactory fnInstrument, int iInstrumentHeight,
                             int iInstrumentWidth, TUnitViewFactory fnStatus, int iStatusHeight,
                             int iStatusWidth, TUnitViewFactory fnBottom, int iBottomHeight,
                             TUnitViewFactory fnFurther, int iFurtherHeight);
    // Null without the controller library's factory.
    std::shared_ptr<CInstrumentControllerBase>
    CreateSimpleController(SInstrumentWindowKind const& kind, SSimpleWindowViews const& views);
    // Kind 3 is the scheduled-diagnostic run, whose wizard the scheduled starts feed.
    void CreateServiceTestController(int iKind, std::shared_ptr<CInstrumentControllerBase> p,
                                     CSchedDiagRun* pWizard);
    void AddController(std::shared_ptr<CInstrumentControllerBase> p);
    void RemoveController(CInstrumentControllerBase const* p);
    std::vector<std::shared_ptr<CInstrumentControllerBase>> const& GetControllers() const
    {
        return m_controllers;
    }
    CInstrumentControllerBase* GetSchedDiagController() const { return m_pSchedController; }
    CSchedDiagRun* GetSchedDiagWizard() const { return m_pSchedWizard; }
    // Releases every controller (their windows close).
    void ReleaseControllers();

    // The schedule, bound to its file, when the service tests installed its factory.
    void InitDiagnostics();
    CUnitDiagSchedule* GetSchedule() const { return m_pSchedule.get(); }
    CTimeOneShot& GetScheduleTimer() { return m_ScheduleTimer; }
    // Both go to the scheduled starts installed at start-up; without them the timer stays
    // stopped and the command does nothing.
    void RunScheduledStarts();
    void EditDiagnosticSchedule();
    // Reloaded, the package dialog, saved when confirmed and reloaded otherwise.
    void EditProblemDiagnostics();
    CUnitProblemDiagnostics* GetProblemDiagnostics() const { return m_pProblemDiagnostics.get(); }
    using TScheduleHook = void (*)(CInstrumentSystemBase& system);
    static void SetScheduleHooks(TScheduleHook pfnRun, TScheduleHook pfnEdit);
    // A countdown dialog of a scheduled start: it closes when the system goes, before the
    // schedule it looks at.
    void KeepScheduleDialog(std::unique_ptr<CModelessOwner> pOwner);

    // The name proposed when a calibration is saved, and the backup a restore keeps.
    CStr GetSaveCalibrationName() const;
    CFileSpec GetBackupCalibrationFile() const;

    // The commands that report chosen files, with the unit's service-test script family;
    // they live in the report output, which installs them at start-up.
    struct SReportFileCommands
    {
        void (*m_pfnReportSampleFiles)(int iFamily) = nullptr;    // base + 8
        void (*m_pfnOpenReportFiles)(int iFamily) = nullptr;      // base + 19
        void (*m_pfnReportServiceTests)(int iFamily) = nullptr;   // base + 9
        void (*m_pfnListServiceTestFiles)(int iFamily) = nullptr; // base + 10
    };
    static void SetReportFileCommands(SReportFileCommands const& commands);
    // The command that opens the family's service-test documents (base + 6); the documents'
    // library installs it.
    using TOpenServiceTestDocuments = void (*)(int iFamily);
    static void SetServiceTestDocumentsOpener(TOpenServiceTestDocuments pfn);

    // The file selector's answer for the calibration commands: the chosen file, or an empty
    // path when cancelled. Start-up installs the program's selector; none: always cancelled.
    using TCalFileChooser = CFileSpec (*)(bool fSave, int iTitleText, CStr const& sFilter,
                                          CStr const& sFolder, CStr const& sProposed);
    static void SetCalFileChooser(TCalFileChooser pfn);

private:
    void BindUnitCommands();
    int OnUpdateManual(zEvent* pEvent);
    int OnManualCommand(zEvent* pEvent);
    int OnRestoreCommand(zEvent* pEvent);
    int OnSaveCommand(zEvent* pEvent);
    int OnServiceCommand(zEvent* pEvent);
    int OnUpdateService(zEvent* pEvent);
    int IdBase() const;

    CInstrumentComBase* m_pStartup;
    std::shared_ptr<CInstLog> m_pInstLog;
    std::uint8_t m_fServiceRegistered = 0;
    std::uint8_t m_fSignInAtCreation = 0;
    CTimeOneShot m_ScheduleTimer;
    std::unique_ptr<CConfigIdleNotifier> m_pIdleNotifier;
    std::shared_ptr<CInstConfigBase> m_pConfig;
    zMenu* m_pBoundMenu = nullptr;
    std::unique_ptr<CUnitDiagSchedule> m_pSchedule;
    std::unique_ptr<CUnitProblemDiagnostics> m_pProblemDiagnostics;
    // False once the system is gone: a program that ends while one of the system's dialogs
    // runs deletes the system under it.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
    std::vector<std::unique_ptr<CModelessOwner>> m_scheduleDialogs;
    std::vector<std::shared_ptr<CInstrumentControllerBase>> m_controllers;
    CInstrumentControllerBase* m_pSchedController = nullptr;
    CSchedDiagRun* m_pSchedWizard = nullptr;
};

// The service-test controllers of a unit, made after its window kinds; installed at
// start-up (none: a unit has none).
using TServiceControllersMaker = void (*)(CInstrumentSystemBase& system);
void SetServiceControllersMaker(TServiceControllersMaker pfn);
TServiceControllersMaker GetServiceControllersMaker();
