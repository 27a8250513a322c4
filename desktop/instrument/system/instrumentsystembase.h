// CInstrumentSystemBase: what every unit that came up has, whatever the model: its
// configuration and instrument log, its popup menu in the main menu bar with the commands
// bound there (manual control, calibration files), the unit's information file and the
// schedule timer. The instrument manager owns it; it enters itself into its link's start-up
// object and deletes that object when it is the last of the link to go.
//
// CConfigIdleNotifier hears of the configuration's busy flag: with sign-in required (flag 8)
// a unit that becomes busy has its manual control switched off, and on again when idle.
//
// CInfoFileWriter: UTF-16LE text with a byte-order mark, written through a buffer of 128
// characters, for the unit's information file.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "instconfigbase.h"
#include "tm1shot.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

class CInstLog;
class CInstrumentComBase;
class CInstrumentSystemBase;
class zEvent;
class zMenu;

class CInfoFileWriter
{
public:
    enum : std::size_t
    {
        eBufferChars = 128
    };

    // Replaces the file; the byte-order mark goes first.
    explicit CInfoFileWriter(CFileSpec const& file);
    ~CInfoFileWriter();
    CInfoFileWriter(CInfoFileWriter const&) = delete;
    CInfoFileWriter& operator=(CInfoFileWriter const&) = delete;

    void Write(CStr const& sText);
    // The text and "\r\n".
    void WriteLine(CStr const& sText);
    // Flushes; false when anything failed since the file was opened.
    bool Finish();

private:
    void Flush();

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
    // Scheduled diagnostic starts come with the diagnostics; nothing to reconsider yet.
    void RunScheduledStarts() {}

    // The name proposed when a calibration is saved, and the backup a restore keeps.
    CStr GetSaveCalibrationName() const;
    CFileSpec GetBackupCalibrationFile() const;

    // The file selector's answer for the calibration commands: the chosen file, or an empty
    // path when cancelled. The selector installs it; none: always cancelled.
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
};
