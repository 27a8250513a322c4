// CInstUnitIf: what the shell's parts below the instrument system take of a unit (the
// unit's instrument log holds one): its serial and number, its settings under the unit's
// section, and its hardware folder. The unit's configuration implements it and outlives
// every holder of this face.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "inifile.h"

#include <cstdint>

class CInstUnitIf
{
public:
    enum : int
    {
        eMaxSettingChars = 80
    };

    virtual ~CInstUnitIf() = default;

    virtual CStr GetSerial() const = 0;
    // 1 to 6; 0xFFFF for the diagnostic unit.
    virtual std::uint16_t GetUnit() const = 0;
    // At most 80 characters under the unit's section of the given INI file, or of the
    // instrument INI file with none; an empty value gives the default unless fKeepEmpty.
    virtual void ReadSetting(CStr const& sKey, CStr& sOut, CStr const& sDefault,
                             CIniFile const* pIni = nullptr, bool fKeepEmpty = false) const = 0;
    virtual void WriteSetting(CStr const& sKey, CStr const& sValue) const = 0;
    // The unit's settings file: a container file "<serial>.sst" in the unit's folder.
    virtual CFileSpec GetHardwareDir() const = 0;
    // The folder of that file, ending with a separator.
    virtual CStr GetHardwareFolder() const = 0;
};
