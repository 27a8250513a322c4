#include "exportoptions.h"

#include "defaults.h"
#include "inifile.h"

namespace
{
constexpr std::uint32_t s_ulSwitchMask = 0x3F;
} // namespace

CStr const& CExportOptions::SettingsKey()
{
    static CStr const s(L"ExportFlags");
    return s;
}

void CExportOptions::LoadSettings(CReportDest& /*destination*/)
{
    LoadFlags();
}

void CExportOptions::SaveSettings(CReportDest const& /*destination*/)
{
    SaveFlags();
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
