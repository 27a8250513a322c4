// CInstConfigBase: one unit's configuration: its number, command-id base and settings
// section, the settings read from the INI file, the paths of its hardware folder, and the
// busy and operating flags with the listeners that hear of them. Made per unit by the
// start-up and shared by reference; the model's configuration derives from it.
//
// CInstConfigData (configuration listeners) and CInstConfigNotify (unit-state observers)
// keep a shared reference to their configuration, which holds them by plain pointer and
// never owns them; each leaves the configuration's list in its destructor.
#pragma once

#include "cstr.h"
#include "eventserver.h"
#include "filespec.h"
#include "inifile.h"
#include "instunitif.h"

#include <cstdint>
#include <memory>
#include <vector>

class CInstConfigData;
class CInstLog;
class CInstConfigNotify;
class CVXFormDialog;
class zMenu;

class CInstConfigBase : public CInstUnitIf
{
public:
    enum : std::uint16_t
    {
        eDiagnosticUnit = 0xFFFF
    };
    enum : int
    {
        eDefaultIdBase = 4000,
        eUnitIdStep = 100,
        eConfigCommandOffset = 3,
        eTitleText = 1991,
        eUncalibratedText = 1421,
        eUncalibratedLogText = 1422
    };

    // With an id base other than 0, command GetIdBase() + 3 on the main window's menu shows
    // the configuration while the object lives.
    explicit CInstConfigBase(std::uint16_t nUnit, int iIdBase = eDefaultIdBase);
    ~CInstConfigBase() override;
    CInstConfigBase(CInstConfigBase const&) = delete;
    CInstConfigBase& operator=(CInstConfigBase const&) = delete;

    virtual CStr GetTitle() const;
    virtual CFileSpec GetSstFile() const;
    virtual bool IsBusy() const { return m_nBusy != 0; }
    virtual void SetBusy();
    virtual void ClearBusy();
    virtual void ShowConfiguration() {}

    std::uint16_t GetUnit() const override { return m_nUnit; }
    CStr GetSerial() const override { return m_sSerial; }
    CStr const& GetModel() const { return m_sModel; }
    CStr const& GetPort() const { return m_sPort; }
    CStr const& GetApiToken() const { return m_sApiToken; }
    // Red in the low byte.
    std::uint32_t GetBackColor() const { return m_uBackColor; }
    std::uint32_t GetForeColor() const { return m_uForeColor; }
    CStr GetSectionName() const { return m_sSectionName; }
    CStr const& GetApplicationName() const { return m_sApplicationName; }
    // 4000, 4100, ... 4500 for units 1 to 6 with the default base.
    int GetIdBase() const;
    bool IsDemoSerial() const;

    // The version texts the start-up reads from the instrument.
    CStr const& GetVersion1() const { return m_sVersion1; }
    CStr const& GetVersion2() const { return m_sVersion2; }
    void SetVersions(CStr const& sVersion1, CStr const& sVersion2);

    CFileSpec GetHardwareDir() const override { return m_SstFile; }
    CStr GetHardwareFolder() const override { return m_SstFile.GetFolder(); }
    CFileSpec const& GetImageFile() const { return m_ImageFile; }
    CFileSpec const& GetCfgFile() const { return m_CfgFile; }
    CFileSpec const& GetSchedDiagFile() const { return m_SchedDiagFile; }
    CFileSpec const& GetProbDiagFile() const { return m_ProbDiagFile; }
    CFileSpec const& GetCalFile() const { return m_CalFile; }
    CFileSpec GetInfoFile() const;
    CStr GetDataFolder() const;

    // A hardware subfolder names the image too; the section format takes the unit number.
    void SetSerialAndReload(CStr const& sSerial, CStr const& sHardwareSubfolder,
                            CStr const& sSectionFormat);

    // Reads and writes go to the instrument INI file of the settings hub (the application's
    // when it has none), under the unit's section.
    void ReadSetting(CStr const& sKey, CStr& sOut, CStr const& sDefault,
                     CIniFile const* pIni = nullptr, bool fKeepEmpty = false) const override;
    void ReadSettingInt(CStr const& sKey, std::uint16_t& nOut, std::uint16_t nDefault,
                        CIniFile const* pIni = nullptr) const;
    void WriteSetting(CStr const& sKey, CStr const& sValue) const override;
    void WriteSettingInt(CStr const& sKey, int iValue) const;

    // A unit that is not a demo unit and has no valid calibration: text 1421 posted, text
    // 1422 into the unit's log.
    void WarnIfUncalibrated(CInstLog* pLog, bool fCalibrationValid) const;

    // Compares with the stored "SessionID", then stores the id.
    void SetSessionID(std::uint32_t uId);
    bool IsSessionChanged() const { return m_fSessionChanged; }

    bool IsOperating() const { return m_nOperating != 0; }
    // Tells the listeners also when the value stays.
    void SetOperating(bool fOperating);
    std::uint8_t GetUnitState() const { return m_nUnitState; }
    void SetUnitState(std::uint8_t nState);

    void AddListener(CInstConfigData* pListener);
    void RemoveListener(CInstConfigData* pListener);
    void AddStateObserver(CInstConfigNotify* pObserver);
    void RemoveStateObserver(CInstConfigNotify* pObserver);

    // The configuration dialog's steps, to every listener in list order.
    void NotifyConfigDialog(CVXFormDialog* pDialog);
    void NotifyConfigDialogOK();
    void NotifyConfigDialogCancel();

protected:
    void LoadSettings(CStr const& sHardwareSubfolder, CStr const& sSectionFormat);

private:
    CIniFile GetUnitIni() const;
    int OnConfigurationCommand(zEvent* pEvent);

    std::uint16_t m_nUnit;
    int m_iIdBase;
    CStr m_sSerial;
    CStr m_sModel;
    CStr m_sPort;
    CStr m_sApiToken;
    std::uint32_t m_uBackColor = 0xFFFFFF;
    std::uint32_t m_uForeColor = 0;
    CStr m_sVersion1;
    CStr m_sVersion2;
    CStr m_sApplicationName;
    bool m_fSessionChanged = false;
    CStr m_sSectionName;
    CFileSpec m_ImageFile;
    CFileSpec m_SstFile;
    CFileSpec m_CfgFile;
    CFileSpec m_SchedDiagFile;
    CFileSpec m_ProbDiagFile;
    CFileSpec m_CalFile;
    std::uint16_t m_nBusy = 0;
    std::uint16_t m_nOperating = 0;
    std::vector<CInstConfigData*> m_listeners;
    std::vector<CInstConfigNotify*> m_stateObservers;
    std::uint8_t m_nUnitState = 0;
    zMenu* m_pMenu = nullptr; // where the configuration command is bound
};

// A configuration listener; all its operations do nothing unless a derived one says.
class CInstConfigData
{
public:
    explicit CInstConfigData(std::shared_ptr<CInstConfigBase> pConfig);
    virtual ~CInstConfigData();
    CInstConfigData(CInstConfigData const&) = delete;
    CInstConfigData& operator=(CInstConfigData const&) = delete;

    // Joins the configuration's listeners, once.
    void Attach();
    bool IsAttached() const { return m_nAttached != 0; }
    std::shared_ptr<CInstConfigBase> const& GetConfig() const { return m_pConfig; }

    virtual void OnConfigDialog(CVXFormDialog*) {}
    virtual void OnConfigDialogOK() {}
    virtual void OnConfigDialogCancel() {}
    virtual void OnBusyChanged(bool) {}
    virtual void OnOperatingChanged(bool) {}

private:
    std::uint16_t m_nAttached = 0;
    std::shared_ptr<CInstConfigBase> m_pConfig;
};

// A unit-state observer: on the configuration's list from construction to destruction.
class CInstConfigNotify
{
public:
    explicit CInstConfigNotify(std::shared_ptr<CInstConfigBase> pConfig);
    virtual ~CInstConfigNotify();
    CInstConfigNotify(CInstConfigNotify const&) = delete;
    CInstConfigNotify& operator=(CInstConfigNotify const&) = delete;

    std::shared_ptr<CInstConfigBase> const& GetConfig() const { return m_pConfig; }
    virtual void OnUnitStateChanged(int) {}

private:
    std::shared_ptr<CInstConfigBase> m_pConfig;
};
