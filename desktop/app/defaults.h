// CDefaults: the settings hub. Start-up makes one (g_pDefaults) that finds the program and
// its settings file, owns the accessors through which the components read and write their
// settings, knows the file pattern of each document type, keeps the graph grid defaults and
// runs service mode with its time limit. The shell's windows derive from it to bind its menu
// commands and to ask for service access; the hub itself knows no form.
//
// Instance() is the hub while g_pDefaults is set, otherwise a plain record of the paths the
// file handling and the units read (data folder, INI files, firmware image name), made
// without looking at any file, so that code which only wants a folder never shows a message.
#pragma once

#include "cstr.h"
#include "datetime.h"
#include "filespec.h"
#include "inifile.h"

#include <cstdint>
#include <memory>

class CWnd;
class IGridAxis;

class CDefaults
{
public:
    enum EGridStyle : int
    {
        eGridStyleSolid = 0,
        eGridStyleDotted = 1
    };
    enum : unsigned int
    {
        eServiceTimerId = 12,
        eServiceTimerMs = 60000,
        eDefaultsChangedMessage = 1324, // posted to the main window: redraw what uses them
        eMissingSettingsText = 1563
    };
    static constexpr TTime64 s_tServiceLimit = 73 * 3600;
    using TClock = TTime64 (*)(); // seconds
    // The display units, saved and loaded with the graph defaults by the forms above.
    using TUnitSelectionIo = void (*)(CStr const& sIniFile);

    // The hub: looks for the settings file beside the program, shows text 1563 when it is
    // missing and leaves m_bValid 0.
    CDefaults();
    virtual ~CDefaults();
    CDefaults(CDefaults const&) = delete;
    CDefaults& operator=(CDefaults const&) = delete;

    static CDefaults& Instance();

    // "*.$$$" for a code without a pattern of its own.
    virtual CStr GetFilePattern(short nType);
    // The shell's windows bind the commands on the main menu; the hub alone has none.
    virtual void BindCommands() {}

    CFileSpec GetDefaultSampleSpec() const;
    void LoadGraphDefaults();
    void SaveGraphDefaults();
    void ApplyHorzGrid(IGridAxis& axis) const;
    void ApplyVertGrid(IGridAxis& axis) const;
    // Command 1097; answers 1.
    int ToggleServiceMode();
    // Each tick of the service timer.
    void CheckServiceModeTimeout();

    void SetClock(TClock pfnClock) { m_pfnClock = pfnClock; } // null: the system's time
    TTime64 Now() const;
    static void SetUnitSelectionIo(TUnitSelectionIo pfnLoad, TUnitSelectionIo pfnSave);

    // Ends with a separator. Unset: the program's folder.
    CStr GetDataFolder() const;
    // Unset: the hub's settings file, or the program's path with the extension "INI".
    CFileSpec GetApplicationIniFile() const;
    // Unset: the application's INI file.
    CFileSpec GetInstrumentIniFile() const;

    // A folder text gets its closing separator here; empty texts go back to the defaults.
    void SetDataFolder(CStr const& sFolder);
    void SetApplicationIniFile(CFileSpec const& file);
    void SetInstrumentIniFile(CFileSpec const& file);

    // The name (without extension) of a unit's firmware image when its configuration
    // names none. Unset: the program's name.
    CStr GetDefaultImageName() const;
    void SetDefaultImageName(CStr const& sName);

    // On while service mode is switched on; option flag 6 is kept by whoever switches it.
    bool IsServiceMode() const { return m_bServiceMode != 0; }
    // The destination kind that exports start from (the last one saved with the options).
    std::uint16_t GetExportDestination() const { return m_usExportDestination; }
    void SetExportDestination(std::uint16_t usKind) { m_usExportDestination = usKind; }
    void SetServiceMode(bool fOn) { m_bServiceMode = fOn ? 1 : 0; }

    std::uint16_t m_bValid = 0;
    std::unique_ptr<CIniFile> m_pIni;
    std::unique_ptr<CIniFile> m_pAppIni;
    CStr m_strProgramFolder;
    CFileSpec m_ProgramFile;
    CFileSpec m_SettingsFile;
    CFileSpec m_AppSettingsFile;
    bool m_bFillHist = true;
    // [0] major, [1] minor for axes with the mode flag; [2], [3] for the others.
    bool m_abGridHorz[4] = {};
    bool m_abGridVert[4] = {};
    EGridStyle m_eMajorGridStyle = eGridStyleSolid;
    EGridStyle m_eMinorGridStyle = eGridStyleSolid;
    bool m_bVeltosCompatible = false;
    std::uint16_t m_bServiceMode = 0;
    std::uint16_t m_usExportDestination = 0;
    std::uint32_t m_uServiceTimer = 0;
    TTime64 m_tServiceStart = 0;

protected:
    struct SRecordOnly
    {
    };
    explicit CDefaults(SRecordOnly);

    // The window the service timer runs on and messages go to; none here.
    virtual CWnd* GetMainWindow() { return nullptr; }
    // The service access question; without the shell's dialog access is refused.
    virtual bool AskServiceAccess() { return false; }

private:
    void ApplyGrid(IGridAxis& axis, bool const (&abFlags)[4]) const;
    void EndServiceMode();

    CStr m_sDataFolder;
    CFileSpec m_ApplicationIni;
    CFileSpec m_InstrumentIni;
    CStr m_sDefaultImageName;
    TClock m_pfnClock = nullptr;
};

// The hub of the running application; null until start-up makes it and after it ends.
extern CDefaults* g_pDefaults;
