#include "defaults.h"

#include "programpath.h"

CDefaults& CDefaults::Instance()
{
    static CDefaults s_Defaults;
    return s_Defaults;
}

CStr CDefaults::GetDataFolder() const
{
    if (!m_sDataFolder.IsEmpty())
        return m_sDataFolder;
    return GetProgramFileSpec().GetFolder();
}

CFileSpec CDefaults::GetApplicationIniFile() const
{
    if (!m_ApplicationIni.IsEmpty())
        return m_ApplicationIni;
    CFileSpec ini = GetProgramFileSpec();
    ini.SetExtension(CStr(L"INI"));
    return ini;
}

CFileSpec CDefaults::GetInstrumentIniFile() const
{
    return m_InstrumentIni.IsEmpty() ? GetApplicationIniFile() : m_InstrumentIni;
}

void CDefaults::SetDataFolder(CStr const& sFolder)
{
    m_sDataFolder = sFolder;
    if (!m_sDataFolder.IsEmpty())
    {
        wchar_t const cLast = m_sDataFolder.GetAt(m_sDataFolder.GetLength() - 1);
        if (cLast != L'/' && cLast != L'\\')
            m_sDataFolder.Append(L'/');
    }
}

void CDefaults::SetApplicationIniFile(CFileSpec const& file)
{
    m_ApplicationIni = file;
}

void CDefaults::SetInstrumentIniFile(CFileSpec const& file)
{
    m_InstrumentIni = file;
}

CStr CDefaults::GetDefaultImageName() const
{
    return m_sDefaultImageName.IsEmpty() ? GetProgramFileSpec().GetName() : m_sDefaultImageName;
}

void CDefaults::SetDefaultImageName(CStr const& sName)
{
    m_sDefaultImageName = sName;
}
