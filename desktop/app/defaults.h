// CDefaults: the settings hub as the file handling and the units read it so far: the
// program's data folder, the paths of the application's and the instrument's INI files,
// the default firmware image name and the service-mode state. The shell's start-up sets
// them; until then they follow the program's own path, and service mode is off.
#pragma once

#include "cstr.h"
#include "filespec.h"

class CDefaults
{
public:
    static CDefaults& Instance();

    // Ends with a separator. Unset: the program's folder.
    CStr GetDataFolder() const;
    // Unset: the program's path with the extension "INI".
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
    bool IsServiceMode() const { return m_fServiceMode; }
    void SetServiceMode(bool fOn) { m_fServiceMode = fOn; }

private:
    CStr m_sDataFolder;
    CFileSpec m_ApplicationIni;
    CFileSpec m_InstrumentIni;
    CStr m_sDefaultImageName;
    bool m_fServiceMode = false;
};
