// CDefaults: the settings hub as the file handling reads it so far: the program's data
// folder and the paths of the application's and the instrument's INI files. The shell's
// start-up sets them; until then they follow the program's own path.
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

private:
    CStr m_sDataFolder;
    CFileSpec m_ApplicationIni;
    CFileSpec m_InstrumentIni;
};
