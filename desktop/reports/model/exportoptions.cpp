#include "exportoptions.h"

#include "defaults.h"
#include "inifile.h"
#include "reportdest.h"

namespace
{
constexpr std::uint32_t s_ulSwitchMask = 0x3F;
} // namespace

CStr const& CExportOptions::SettingsKey()
{
    static CStr const s(L"ExportFlags");
    return s;
}

namespace
{
CStr const s_sDestKey(L"ExportDest");
CStr const s_sFolderKey(L"ExportDirectory");
CStr const s_sTypeKey(L"ExportType");
CStr const s_sCopiesKey(L"ExportCopies");

// Only the three kinds there are: a stored 3 or 4 would send reports nowhere.
bool IsKind(int i)
{
    return i >= CReportDest::eDestScreen && i <= CReportDest::eDestFile;
}
bool IsKeptType(int i)
{
    return i >= CReportDest::eFileRep && i <= CReportDest::eFileTxt;
}
bool IsKeptCopies(int i)
{
    return i >= 1 && i <= 9;
}
} // namespace

void CExportOptions::LoadSettings(CReportDest& destination)
{
    LoadFlags();
    CDefaults& defaults = CDefaults::Instance();
    CIniFile const ini(defaults.GetApplicationIniFile());
    destination.m_eDestKind =
        static_cast<CReportDest::EReportDestKind>(defaults.GetExportDestination());
    int i = 0;
    ini.ReadInt(CIniFile::ePrivate, s_sDestKey, i, destination.m_eDestKind);
    if (IsKind(i))
        destination.m_eDestKind = static_cast<CReportDest::EReportDestKind>(i);
    CStr sFolder;
    ini.ReadString(CIniFile::ePrivate, s_sFolderKey, sFolder, eFolderLimit + 1,
                   destination.m_FileSpec.GetFolder());
    destination.m_FileSpec.SetFolder(sFolder);
    ini.ReadInt(CIniFile::ePrivate, s_sTypeKey, i, destination.m_eFileType);
    if (IsKeptType(i))
        destination.m_eFileType = static_cast<CReportDest::EReportFileType>(i);
    ini.ReadInt(CIniFile::ePrivate, s_sCopiesKey, i, destination.m_usCopies);
    if (IsKeptCopies(i))
        destination.m_usCopies = static_cast<std::uint16_t>(i);
}

void CExportOptions::SaveSettings(CReportDest const& destination)
{
    SaveFlags();
    CDefaults& defaults = CDefaults::Instance();
    defaults.SetExportDestination(destination.m_eDestKind);
    CIniFile const ini(defaults.GetApplicationIniFile());
    if (IsKind(destination.m_eDestKind))
        ini.WriteInt(CIniFile::ePrivate, s_sDestKey, destination.m_eDestKind);
    ini.WriteString(CIniFile::ePrivate, s_sFolderKey, destination.m_FileSpec.GetFolder());
    if (IsKeptType(destination.m_eFileType))
        ini.WriteInt(CIniFile::ePrivate, s_sTypeKey, destination.m_eFileType);
    if (IsKeptCopies(destination.m_usCopies))
        ini.WriteInt(CIniFile::ePrivate, s_sCopiesKey, destination.m_usCopies);
}

void CExportOptions::LoadFlags()
{
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    int iPacked = 0;
    ini.ReadInt(CIniFile::ePrivate, SettingsKey(), iPacked, static_cast<int>(GetPackedFlags()));
    SetFlags(static_cast<std::uint32_t>(iPacked));
}

void CExportOptions::SaveFlags()
{
    PackFlags();
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    ini.WriteInt(CIniFile::ePrivate, SettingsKey(), static_cast<int>(GetPackedFlags()));
}

void CExportOptions::SetFlags(std::uint32_t ulPacked)
{
    for (std::size_t i = 0; i < eFlagCount; ++i)
        m_afFlags[i] = (ulPacked & (1u << i)) != 0;
    m_usExtra = static_cast<std::uint16_t>(ulPacked >> 16);
    UnpackFlags();
}

std::uint32_t CExportOptions::GetPackedFlags() const
{
    std::uint32_t ul = 0;
    for (std::size_t i = 0; i < eFlagCount; ++i)
        if (m_afFlags[i])
            ul |= 1u << i;
    return (ul & s_ulSwitchMask) | (static_cast<std::uint32_t>(m_usExtra) << 16);
}
