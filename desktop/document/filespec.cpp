// Path arithmetic on the normalised text ("/" separators only):
//   root name       "//server" when the text begins with exactly two slashes and a name
//   root directory  the "/" that follows the root name (or begins the text)
//   relative path   what follows the root name and the root directory
//   file name       the last component; none when the text ends with "/"
//   stem, extension the file name split at its last dot; "." and ".." have no extension
//
// WildcardMatch: every "**" of the pattern is "*" and both texts are compared in upper
// case. A pattern that begins with "*" matches anything, one without "*" must equal the
// text, and otherwise the characters before the first "*" must equal the text's as far as
// the text reaches; what follows the first "*" is not looked at.
#include "filespec.h"

#include "documentlog.h"
#include "storedform.h"
#include "typeregistration.h"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr unsigned char s_ubMarker = 0xE0;
constexpr unsigned int s_uiPathCaption = 3613;

using std::wstring;

wstring RootName(wstring const& t)
{
    if (t.size() > 2 && t[0] == L'/' && t[1] == L'/' && t[2] != L'/')
        return t.substr(0, t.find(L'/', 2));
    return wstring();
}

bool HasRootDirectory(wstring const& t)
{
    std::size_t const ui = RootName(t).size();
    return t.size() > ui && t[ui] == L'/';
}

wstring LastComponent(wstring const& t)
{
    if (t.empty() || t.back() == L'/' || t == RootName(t))
        return wstring();
    std::size_t const ui = t.rfind(L'/');
    return ui == wstring::npos ? t : t.substr(ui + 1);
}

wstring Stem(wstring const& sFileName)
{
    if (sFileName == L"." || sFileName == L"..")
        return sFileName;
    std::size_t const ui = sFileName.rfind(L'.');
    return ui == wstring::npos ? sFileName : sFileName.substr(0, ui);
}

wstring ExtensionOf(wstring const& sFileName)
{
    if (sFileName == L"." || sFileName == L"..")
        return wstring();
    std::size_t const ui = sFileName.rfind(L'.');
    return ui == wstring::npos ? wstring() : sFileName.substr(ui);
}

bool HasWildcardChar(wstring const& t)
{
    return t.find_first_of(L"*?") != wstring::npos;
}

// Drive and directory joined by exactly one separator.
wstring Join(wstring const& sDrive, wstring const& sDirectory)
{
    if (sDirectory.empty())
        return sDrive.back() == L'/' ? sDrive : sDrive + L'/';
    bool const fDriveSlash = sDrive.back() == L'/';
    bool const fDirSlash = sDirectory.front() == L'/';
    if (fDriveSlash && fDirSlash)
        return sDrive + sDirectory.substr(1);
    if (!fDriveSlash && !fDirSlash)
        return sDrive + L'/' + sDirectory;
    return sDrive + sDirectory;
}

// The directory one level up: "/data/samples/" -> "/data/" -> "/" -> "".
wstring LevelUp(wstring sDirectory)
{
    if (!sDirectory.empty() && sDirectory.back() == L'/')
        sDirectory.pop_back();
    std::size_t const ui = sDirectory.rfind(L'/');
    return ui == wstring::npos ? wstring() : sDirectory.substr(0, ui + 1);
}

// Removes the first "./" that begins a component (a name ending in a dot is no "./").
void RemoveFirstDotSegment(wstring& sDirectory, wstring const& sSegment)
{
    for (std::size_t ui = sDirectory.find(sSegment); ui != wstring::npos;
         ui = sDirectory.find(sSegment, ui + 1))
        if (ui == 0 || sDirectory[ui - 1] == L'/')
        {
            sDirectory.erase(ui, sSegment.size());
            return;
        }
}

bool RemoveFirst(wstring& s, wstring const& sPart)
{
    std::size_t const ui = s.find(sPart);
    if (ui == wstring::npos)
        return false;
    s.erase(ui, sPart.size());
    return true;
}

wstring Upper(CStr const& s)
{
    CStr copy(s);
    copy.ConvertToUpper();
    return copy.Text();
}

bool EqualNoCase(CStr const& a, CStr const& b)
{
    return Upper(a) == Upper(b);
}

// Errors that only say "it is not there" are answers, not faults worth a log line.
bool IsAbsence(int iError)
{
    return iError == ENOENT || iError == ENOTDIR;
}

TTime64 ModificationTime(struct stat const& st)
{
    return static_cast<TTime64>(st.st_mtim.tv_sec);
}

[[maybe_unused]] bool const s_fPathDescribed =
    NMeta::TClassRegistration<CFileSpec>()
        .Text([](void const* p) -> void const*
              { return &static_cast<CFileSpec const*>(p)->GetPath(); },
              NMeta::MakeStringIdText(s_uiPathCaption))
        .Register();
} // namespace

CFileSpec::CFileSpec() = default;

CFileSpec::CFileSpec(CFileSpec const& other) : CBaseDataContainer(other)
{
    SetPath(other.m_sPath);
}

CFileSpec::CFileSpec(CStr const& sPath)
{
    SetPath(sPath);
}

CFileSpec::CFileSpec(wchar_t const* pszPath)
{
    SetPath(CStr(pszPath));
}

CFileSpec::~CFileSpec() = default;

CFileSpec& CFileSpec::operator=(CFileSpec const& other)
{
    if (this != &other)
        SetPath(other.m_sPath);
    return *this;
}

CFileSpec& CFileSpec::operator=(CStr const& sPath)
{
    SetPath(sPath);
    return *this;
}

CFileSpec& CFileSpec::operator=(wchar_t const* pszPath)
{
    SetPath(CStr(pszPath));
    return *this;
}

void CFileSpec::Clear()
{
    m_sPath.Clear();
    m_sDrive.Clear();
    m_sDirectory.Clear();
    m_sName.Clear();
    m_sExtension.Clear();
    m_sFolder.Clear();
    m_sFileName.Clear();
    m_lUNC = 0;
}

std::uint32_t CFileSpec::GetSize()
{
    return static_cast<std::uint32_t>(m_sPath.GetStoredSize()) + 3;
}

std::int16_t CFileSpec::ReadBody(std::istream& is)
{
    CStr sText;
    if (is.peek() == s_ubMarker)
    {
        is.get();
        std::uint16_t uwVersion = 0;
        if (NStored::ReadU16(is, uwVersion))
            sText.Read(is);
    }
    else
        sText.ReadAscii(is, eOldFormBytes);
    if (!is.good())
        return 0;
    SetPath(sText);
    return 1;
}

std::int16_t CFileSpec::WriteBody(std::ostream& os)
{
    NStored::WriteU8(os, s_ubMarker);
    NStored::WriteU16(os, 1);
    m_sPath.Write(os);
    return os.good() ? 1 : 0;
}

std::wstring CFileSpec::Normalize(CStr const& sText)
{
    CStr s(sText);
    s.Trim();
    wstring t = s.Text();
    std::replace(t.begin(), t.end(), L'\\', L'/');
    return t;
}

void CFileSpec::ParseDrive(std::wstring const& sText)
{
    // Only "//name" is a network root; three or more slashes are the root itself, else
    // the composed "//" would read back as "/".
    wstring sDrive = RootName(sText);
    m_lUNC = sDrive.empty() ? 0 : 1;
    if (sDrive.empty() && HasRootDirectory(sText))
        sDrive = L"/";
    m_sDrive = CStr(sDrive);
}

void CFileSpec::ParseDirectory(std::wstring sText)
{
    m_sDirectory.Clear();
    if (sText.empty() || HasWildcardChar(sText))
        return;
    wstring const sRoot = RootName(sText);
    if (!sRoot.empty())
        RemoveFirst(sText, sRoot);
    bool const fRooted = !sRoot.empty() || (!sText.empty() && sText.front() == L'/');
    std::size_t const uiStart = sText.find_first_not_of(L'/');
    wstring sDirectory = uiStart == wstring::npos ? wstring() : sText.substr(uiStart);
    if (fRooted)
        sDirectory.insert(0, 1, L'/');
    if (!sDirectory.empty() && sDirectory != L"/" && sDirectory.back() != L'/')
        sDirectory += L'/';
    m_sDirectory = CStr(sDirectory);
}

void CFileSpec::ParseName(std::wstring const& sText)
{
    m_sName.Clear();
    if (!sText.empty() && sText.back() == L'/')
        return;
    wstring const sName = Stem(LastComponent(sText));
    if (sName != L"/")
        m_sName = CStr(sName);
}

void CFileSpec::ParseExtension(std::wstring const& sText)
{
    m_sExtension.Clear();
    if (!sText.empty() && sText.back() == L'/')
        return;
    wstring sExtension = ExtensionOf(LastComponent(sText));
    if (!sExtension.empty() && sExtension.front() != L'.')
        sExtension.insert(0, 1, L'.');
    if (sExtension != L".")
        m_sExtension = CStr(sExtension);
}

void CFileSpec::Rebuild()
{
    wstring sDirectory = m_sDirectory.Text();
    for (std::size_t ui; (ui = sDirectory.find(L"//")) != wstring::npos;)
        sDirectory.erase(ui, 1);
    m_sDirectory = CStr(sDirectory);
    // A directory from the root makes the root the drive: the path is a full one.
    if (m_sDrive.IsEmpty() && !sDirectory.empty() && sDirectory.front() == L'/')
        m_sDrive = CStr(L"/");
    m_sFolder = m_sDrive.IsEmpty() ? m_sDirectory : CStr(Join(m_sDrive.Text(), sDirectory));
    m_sFileName = m_sName + m_sExtension;
    m_sPath = m_sFolder + m_sFileName;
}

void CFileSpec::SetPath(CStr const& sText)
{
    Clear();
    wstring t = Normalize(sText);
    ParseName(t);
    ParseExtension(t);
    wstring const sFileName = m_sName.Text() + m_sExtension.Text();
    if (!sFileName.empty())
    {
        std::size_t const ui = t.rfind(sFileName);
        if (ui != wstring::npos)
            t.erase(ui);
    }
    ParseDrive(t);
    SetDirectoryText(CStr(t));
}

void CFileSpec::SetDirectoryText(CStr const& sText)
{
    wstring t = Normalize(sText);
    if (t.empty())
    {
        m_sDirectory.Clear();
        Rebuild();
        return;
    }
    if (HasWildcardChar(t))
    {
        CStr const sName = m_sName;
        CStr const sExtension = m_sExtension;
        ParseName(t);
        ParseExtension(t);
        wstring const sPattern = m_sName.Text() + m_sExtension.Text();
        if (!sPattern.empty())
        {
            std::size_t const ui = t.rfind(sPattern);
            if (ui != wstring::npos)
                t.erase(ui);
        }
        m_sName = sName;
        m_sExtension = sExtension;
    }
    ParseDirectory(t);
    Rebuild();
}

void CFileSpec::SetFolder(CStr const& sText)
{
    wstring const t = Normalize(sText);
    ParseDrive(t);
    SetDirectoryText(CStr(t));
}

void CFileSpec::SetExtension(CStr const& sText)
{
    wstring t = Normalize(sText);
    if (!t.empty() && t.find(L'.') == wstring::npos)
        t.insert(0, 1, L'.');
    ParseExtension(t);
    Rebuild();
}

void CFileSpec::SetName(CStr const& sText)
{
    ParseName(Normalize(sText));
    Rebuild();
}

void CFileSpec::SetFileName(CStr const& sText)
{
    wstring t = Normalize(sText);
    ParseName(t);
    if (!m_sName.IsEmpty())
        RemoveFirst(t, m_sName.Text());
    ParseExtension(t);
    Rebuild();
}

CStr const& CFileSpec::SetFileNameFrom(CStr const& sText)
{
    wstring const t = Normalize(sText);
    std::size_t const ui = t.rfind(L'/');
    SetFileName(CStr(ui == wstring::npos ? t : t.substr(ui + 1)));
    return m_sFileName;
}

CStr const& CFileSpec::SetNameText(CStr const& sText)
{
    wstring const t = Normalize(sText);
    std::size_t const ui = t.rfind(L'/');
    m_sName = CStr(ui == wstring::npos ? t : t.substr(ui + 1));
    Rebuild();
    return m_sName;
}

std::string CFileSpec::GetNativePath() const
{
    return ToUtf8(m_sPath.Text());
}

std::string CFileSpec::GetNativeFolder() const
{
    return ToUtf8(m_sFolder.Text());
}

bool CFileSpec::IsEmpty() const
{
    return m_sPath.Text() == GetEmptyFileSpec().m_sPath.Text();
}

bool CFileSpec::HasWildcard() const
{
    return m_sFileName.Find(L'*') >= 0 || m_sPath.Find(L'?') >= 0;
}

bool CFileSpec::FileExists() const
{
    if (m_sDrive.IsEmpty() || m_sDirectory.IsEmpty() || m_sExtension.IsEmpty() ||
        m_sName.IsEmpty() || HasWildcard())
        return false;
    struct stat st = {};
    return ::stat(GetNativePath().c_str(), &st) == 0;
}

bool CFileSpec::IsComplete() const
{
    return !HasWildcard() && !m_sDrive.IsEmpty() && !m_sDirectory.IsEmpty() && !m_sName.IsEmpty() &&
           !m_sExtension.IsEmpty() && HasRootDirectory(m_sPath.Text());
}

bool CFileSpec::FolderExists() const
{
    if (m_sDrive.IsEmpty())
        return false;
    struct stat st = {};
    if (::stat(GetNativeFolder().c_str(), &st) != 0)
    {
        if (!IsAbsence(errno))
            LogError(errno);
        return false;
    }
    return S_ISDIR(st.st_mode);
}

bool CFileSpec::DriveExists() const
{
    if (m_sDrive.IsEmpty())
        return false;
    if (m_lUNC)
        return true;
    struct stat st = {};
    return ::stat(ToUtf8(m_sDrive.Text()).c_str(), &st) == 0;
}

bool CFileSpec::IsWritable(bool fProbe) const
{
    if (!FolderExists())
        return false;
    std::string const sNative = GetNativePath();
    struct stat st = {};
    if (::stat(sNative.c_str(), &st) != 0)
        return IsAbsence(errno);
    // A file without any write permission is read-only for everyone, the superuser too,
    // whom access() would let write it.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(sNative.c_str(), W_OK) != 0)
        return false;
    if (!fProbe)
        return true;
    int const iFd = ::open(sNative.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (iFd < 0)
        return false;
    ::close(iFd);
    return true;
}

bool CFileSpec::IsSameExtension(CFileSpec const& other) const
{
    return EqualNoCase(m_sExtension, other.m_sExtension);
}

bool CFileSpec::HasExtensionOf(CStr const& sText) const
{
    return EqualNoCase(CFileSpec(sText).m_sExtension, m_sExtension);
}

bool CFileSpec::MatchesPattern(CFileSpec const& pattern) const
{
    return WildcardMatch(m_sExtension, pattern.m_sExtension) &&
           WildcardMatch(m_sName, pattern.m_sName);
}

CStr CFileSpec::GetExtensionWithoutDot() const
{
    return m_sExtension.GetAt(0) == L'.' ? m_sExtension.Mid(1) : m_sExtension;
}

CStr CFileSpec::GetCompactText(int n) const
{
    int const iLength = m_sPath.GetLength();
    if (iLength <= n)
        return m_sPath;
    if (n <= 0)
        return CStr();
    CStr const sTail = m_sFolder.IsEmpty() ? m_sFileName : CStr(L"/") + m_sFileName;
    if (n >= sTail.GetLength() + 4)
        return m_sPath.Left(n - 3 - sTail.GetLength()) + CStr(L"...") + sTail;
    if (n > 3)
        return m_sFileName.Left(n - 3) + CStr(L"...");
    return m_sPath.Left(n);
}

TTime64 CFileSpec::GetWriteTime() const
{
    if (FileExists())
    {
        struct stat st = {};
        if (::stat(GetNativePath().c_str(), &st) == 0)
            return ModificationTime(st);
        if (!IsAbsence(errno))
            LogError(errno);
        return 0;
    }
    if (!FolderExists())
        return 0;
    std::error_code ec;
    std::filesystem::directory_iterator it(GetNativeFolder(), ec);
    TTime64 tNewest = 0;
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    {
        CFileSpec const entry(CStr(FromUtf8(it->path().string())));
        if (!entry.m_sExtension.IsEmpty() && entry.FileExists())
            tNewest = std::max(tNewest, entry.GetWriteTime());
    }
    if (ec)
    {
        LogError(ec.value());
        return 0;
    }
    return tNewest;
}

TTime64 CFileSpec::GetFolderWriteTime() const
{
    if (!FolderExists())
        return 0;
    struct stat st = {};
    if (::stat(GetNativeFolder().c_str(), &st) != 0)
    {
        if (!IsAbsence(errno))
            LogError(errno);
        return 0;
    }
    return ModificationTime(st);
}

bool CFileSpec::CreateFolder() const
{
    if (FolderExists())
        return true;
    if (::mkdir(GetNativeFolder().c_str(), 0777) == 0)
        return true;
    LogError(errno);
    return false;
}

bool CFileSpec::RemoveFile() const
{
    std::string const sNative = GetNativePath();
    struct stat st = {};
    if (m_sPath.IsEmpty() || ::stat(sNative.c_str(), &st) != 0)
        return false;
    if (::unlink(sNative.c_str()) == 0)
        return true;
    LogError(errno);
    return false;
}

bool CFileSpec::CreateTempFile(CStr const& sFolder, CStr const& sPrefix)
{
    std::string sNativeFolder;
    if (CStr(sFolder).Trim().IsEmpty())
    {
        std::error_code ec;
        std::filesystem::path const temp = std::filesystem::temp_directory_path(ec);
        if (ec || temp.native().size() > static_cast<std::size_t>(eTempPathLimit))
            return false;
        sNativeFolder = temp.native();
    }
    else
        sNativeFolder = ToUtf8(Normalize(sFolder));
    if (sNativeFolder.empty() || sNativeFolder.back() != '/')
        sNativeFolder += '/';
    std::string const sNativePrefix =
        sPrefix.IsEmpty() ? std::string("vtr") : ToUtf8(sPrefix.Text());
    if (sNativePrefix.find('/') != std::string::npos)
        return false;
    std::string sTemplate = sNativeFolder + sNativePrefix + "XXXXXX.TMP";
    std::vector<char> buffer(sTemplate.begin(), sTemplate.end());
    buffer.push_back('\0');
    int const iFd = ::mkstemps(buffer.data(), 4);
    if (iFd < 0)
        return false;
    ::close(iFd);
    SetPath(CStr(FromUtf8(buffer.data())));
    return true;
}

void CFileSpec::ResolveRelative(CFileSpec const& base)
{
    if (m_sPath.IsEmpty())
    {
        SetPath(base.m_sPath);
        return;
    }
    // A directory from the root is complete already; taking the base's in front of it
    // would name another folder.
    if (m_sDirectory.GetAt(0) == L'/')
        return;
    CFileSpec composed;
    composed.SetFileName(m_sFileName);
    composed.ParseDrive(Normalize(m_sDrive.IsEmpty() ? base.m_sDrive : m_sDrive));
    composed.Rebuild();

    wstring sOwn = m_sDirectory.Text();
    wstring sDirectory;
    if (sOwn.empty())
        sDirectory = base.m_sDirectory.Text();
    else if (sOwn.find(L"..") == wstring::npos)
    {
        RemoveFirstDotSegment(sOwn, L".//");
        RemoveFirstDotSegment(sOwn, L"./");
        sDirectory = base.m_sDirectory.Text() + sOwn;
    }
    else
    {
        wstring sBase = base.m_sDirectory.Text();
        while (sOwn.find(L"..") != wstring::npos)
        {
            if (!RemoveFirst(sOwn, L"..//") && !RemoveFirst(sOwn, L"../"))
                RemoveFirst(sOwn, L"..");
            sBase = LevelUp(sBase);
            if (sBase.empty())
                break;
        }
        sDirectory = sBase + sOwn;
    }
    composed.SetDirectoryText(CStr(sDirectory));
    SetPath(composed.m_sPath);
}

bool CFileSpec::WildcardMatch(CStr const& sText, CStr const& sPattern)
{
    if (sText.IsEmpty() || sPattern.IsEmpty())
        return true;
    wstring sUpperPattern = Upper(sPattern);
    for (std::size_t ui; (ui = sUpperPattern.find(L"**")) != wstring::npos;)
        sUpperPattern.erase(ui, 1);
    wstring const sUpperText = Upper(sText);
    if (sUpperPattern.front() == L'*')
        return true;
    std::size_t const uiStar = sUpperPattern.find(L'*');
    if (uiStar == wstring::npos)
        return sUpperPattern == sUpperText;
    std::size_t const uiCompared = std::min(uiStar, sUpperText.size());
    return sUpperText.compare(0, uiCompared, sUpperPattern, 0, uiCompared) == 0;
}

void CFileSpec::LogError(int iError) const
{
    LogToApplication(CStr(FormatFromStringId(eFileSystemErrorText) % m_sPath.Text() %
                          FromUtf8(std::strerror(iError))));
}

bool operator==(CFileSpec const& a, CFileSpec const& b)
{
    return a.GetPath().Text() == b.GetPath().Text();
}

bool operator!=(CFileSpec const& a, CFileSpec const& b)
{
    return !(a == b);
}

bool operator<(CFileSpec const& a, CFileSpec const& b)
{
    int const i = a.GetPath().Compare(b.GetPath());
    if (i != 0)
        return i < 0;
    return a.GetPath().Text() < b.GetPath().Text();
}

CFileSpec const& GetEmptyFileSpec()
{
    static CFileSpec const s_Empty{CStr()};
    return s_Empty;
}
