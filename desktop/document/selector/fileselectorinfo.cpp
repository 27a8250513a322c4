#include "fileselectorinfo.h"

#include "defaults.h"
#include "inifile.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "shelllibrary.h"
#include "signinstate.h"

#include <cwctype>
#include <filesystem>
#include <limits>
#include <vector>

namespace fs = std::filesystem;

namespace
{
wchar_t const s_szStatus[] = L"Status";
wchar_t const s_szSortColumn[] = L"SortColumn";
wchar_t const s_szSortAscending[] = L"SortAscending";
wchar_t const s_szDirectory[] = L"Directory";

// A decimal text as the settings hold it: blanks, a sign, digits; anything after them is
// ignored and no digits give 0. Values from 2^31 to 2^32 - 1 are what an unsigned writer
// made of a negative number and read back as that number; larger ones give 0.
std::int32_t ParseDecimal(CStr const& sText)
{
    std::wstring const& s = sText.Text();
    std::size_t ui = 0;
    while (ui < s.size() && std::iswspace(static_cast<wint_t>(s[ui])))
        ++ui;
    bool fNegative = false;
    if (ui < s.size() && (s[ui] == L'-' || s[ui] == L'+'))
        fNegative = s[ui++] == L'-';
    std::uint64_t u = 0;
    for (; ui < s.size() && s[ui] >= L'0' && s[ui] <= L'9'; ++ui)
    {
        u = u * 10 + static_cast<std::uint64_t>(s[ui] - L'0');
        if (u > std::numeric_limits<std::uint32_t>::max())
            return 0;
    }
    auto const uValue = static_cast<std::uint32_t>(fNegative ? 0u - u : u);
    return static_cast<std::int32_t>(uValue);
}

CStr Decimal(std::int32_t l)
{
    return CStr(std::to_wstring(l));
}

int ReadDecimal(CIniFile const& ini, CStr const& sSection, wchar_t const* pszKey)
{
    CStr sValue;
    ini.ReadString(sSection, CStr(pszKey), sValue, CFileSelectorInfo::eReadBufferChars, CStr(L"0"));
    return ParseDecimal(sValue);
}

// The path's components after making it canonical (links resolved, "." and ".." gone);
// empty when the path is empty or cannot be made canonical.
std::vector<fs::path> CanonicalComponents(CStr const& sPath)
{
    std::vector<fs::path> parts;
    if (sPath.IsEmpty())
        return parts;
    // A relative path would be judged against whatever the working folder is.
    fs::path const native(CFileSpec(sPath).GetNativePath());
    if (!native.is_absolute())
        return parts;
    std::error_code ec;
    fs::path const canonical = fs::weakly_canonical(native, ec);
    if (ec || !canonical.is_absolute())
        return parts;
    for (fs::path const& part : canonical)
        if (!part.empty() && part != ".")
            parts.push_back(part);
    return parts;
}
} // namespace

CFileSelectorInfo::CFileSelectorInfo(CStr const& sName, CStr const& sDefaultFolder,
                                     CStr const& sPattern, std::int32_t lStatus,
                                     std::int32_t lFolderMessage)
    : m_sName(sName), m_lStatus(lStatus), m_lFolderMessage(lFolderMessage),
      m_sDefaultFolder(sDefaultFolder)
{
    m_Spec.SetFolder(sDefaultFolder);
    m_Spec.SetFileName(sPattern);
}

CFileSelectorInfo const& CFileSelectorInfo::GetDefault()
{
    static CFileSelectorInfo const s_Default(CStr(), CStr(), CStr(L"*.*"), 0,
                                             eDefaultRecordMessage);
    return s_Default;
}

bool CFileSelectorInfo::IsLike(CFileSelectorInfo const& other) const
{
    return m_sName == other.m_sName && m_Spec == other.m_Spec && m_lStatus == other.m_lStatus &&
           m_lFolderMessage == other.m_lFolderMessage;
}

void CFileSelectorInfo::Load(CIniFile const& statusIni)
{
    CIniFile const appIni(CDefaults::Instance().GetApplicationIniFile());
    m_lStatus = ReadDecimal(statusIni, m_sName, s_szStatus);
    m_lSortColumn = ReadDecimal(appIni, m_sName, s_szSortColumn);
    m_lSortAscending = ReadDecimal(appIni, m_sName, s_szSortAscending);

    CStr sFolder;
    statusIni.ReadString(m_sName, CStr(s_szDirectory), sFolder, eReadBufferChars,
                         GetBaseDataFolder() + m_sDefaultFolder);
    m_Spec.SetFolder(sFolder);
    EnsureFolderExists(m_Spec, m_lFolderMessage, m_sDefaultFolder);
    SetDirectory(m_Spec.GetFolder());
}

void CFileSelectorInfo::LoadSettings()
{
    Load(CIniFile(CDefaults::Instance().GetApplicationIniFile()));
}

void CFileSelectorInfo::LoadSettingsFromInstrumentIni()
{
    Load(CIniFile(CDefaults::Instance().GetInstrumentIniFile()));
}

void CFileSelectorInfo::SaveSettings() const
{
    // Written signed: the list's sort column may be negative and must read back as it was.
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    ini.WriteString(m_sName, CStr(s_szStatus), Decimal(m_lStatus));
    ini.WriteString(m_sName, CStr(s_szSortColumn), Decimal(m_lSortColumn));
    ini.WriteString(m_sName, CStr(s_szSortAscending), Decimal(m_lSortAscending));
    ini.WriteString(m_sName, CStr(s_szDirectory), m_Spec.GetFolder());
}

void CFileSelectorInfo::SetDirectory(CStr const& sFolder)
{
    if (IsLike(GetDefault()) || IsShellLibrarySpec(m_Spec))
        return;
    m_Spec.SetFolder(sFolder);
}

CStr const& CFileSelectorInfo::GetDirectoryText() const
{
    return IsShellLibrarySpec(m_Spec) ? m_Spec.GetPath() : m_Spec.GetFolder();
}

CStr const& CFileSelectorInfo::GetLibraryPath() const
{
    static CStr const s_sEmpty;
    return IsShellLibrarySpec(m_Spec) ? m_Spec.GetPath() : s_sEmpty;
}

void CFileSelectorInfo::SetLibraryPath(CFileSpec const& path)
{
    if (IsShellLibrarySpec(path))
        m_Spec = path;
}

CStr GetBaseDataFolder()
{
    // Nobody signed in has no folder of their own; the user text alone would make the
    // root of the file system the base.
    if (IsOptionKey(eOptionSignIn) && !GetSignedInUserName().IsEmpty())
        return GetSignedInUserName() + L"/";
    return CDefaults::Instance().GetDataFolder();
}

void EnsureFolderExists(CFileSpec& spec, int iMessageId, CStr const& sDefaultFolder)
{
    if (spec.FolderExists() && IsWithinAllowedFolders(spec))
        return;
    unsigned int const uiText = static_cast<unsigned int>(
        iMessageId == 0 ? CFileSelectorInfo::eDefaultFolderMessage : iMessageId);
    CMsgBox().Show(CStr(FormatFromStringId(uiText) % spec.GetFolder().Text()));

    CStr const sDataFolder = CDefaults::Instance().GetDataFolder();
    spec.SetFolder(sDataFolder + sDefaultFolder);
    if (!spec.FolderExists())
        spec.SetFolder(sDataFolder);
}

bool IsPathWithinFolder(CStr const& sPath, CStr const& sRoot)
{
    std::vector<fs::path> const root = CanonicalComponents(sRoot);
    std::vector<fs::path> const path = CanonicalComponents(sPath);
    // The root "/" alone has one component; a root that failed to resolve has none.
    if (root.empty() || path.size() < root.size())
        return false;
    for (std::size_t ui = 0; ui < root.size(); ++ui)
        if (root[ui] != path[ui])
            return false;
    return true;
}

bool IsWithinAllowedFolders(CFileSpec const& spec)
{
    if (!IsOptionKey(eOptionSignIn))
        return true;
    CStr const& sPath = spec.GetPath();
    return IsPathWithinFolder(sPath, CDefaults::Instance().GetDataFolder()) ||
           IsPathWithinFolder(sPath, GetSignedInUserName());
}
