#include "sampleidcontrol.h"
#include "samplepartfile.h"

#include "defaults.h"
#include "fileselectorinfo.h"
#include "filesubsystem.h"
#include "formatter.h"
#include "msgbox.h"
#include "safefilename.h"
#include "storedform.h"

#include <limits>

namespace
{
enum : int
{
    eSampleDataKind = 1,          // the sample file selector's data kind
    eOldTemplateBytes = 9,        // version 1's narrow identifier template
    eOldTextBytes = 51 + 41 + 41, // version 1's three texts that nothing reads any more
    eOldTexts = 3,                // version 2's
    eMinSequenceDigits = 3
};

CStr const s_sPlaceholder(L"$");

bool IsDecimalDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

int CountOf(CStr const& s, wchar_t c)
{
    int n = 0;
    for (wchar_t const cText : s.Text())
        n += cText == c ? 1 : 0;
    return n;
}

// The digits of a typed identifier joined into one number; false when there are fewer than
// three or they do not fit 32 bits.
bool ParseTypedSequence(CStr const& sText, std::uint32_t& ulSequence)
{
    std::uint64_t ull = 0;
    int iDigits = 0;
    for (wchar_t const c : sText.Text())
    {
        if (!IsDecimalDigit(c))
            continue;
        ++iDigits;
        ull = ull * 10 + static_cast<std::uint64_t>(c - L'0');
        if (ull > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    if (iDigits < eMinSequenceDigits)
        return false;
    ulSequence = static_cast<std::uint32_t>(ull);
    return true;
}

bool SkipBytes(std::istream& is, int n)
{
    char ac[eOldTextBytes];
    return n <= static_cast<int>(sizeof ac) && static_cast<bool>(is.read(ac, n));
}
} // namespace

CStr GetDefaultSampleFolder()
{
    if (g_pFileSubsystem)
        return g_pFileSubsystem->GetSelectorInfo(eSampleDataKind).GetSpec().GetFolder();
    return CDefaults::Instance().GetDataFolder();
}

CStr CurrentSampleFolder()
{
    CStr const sFolder = GetDefaultSampleFolder();
    return sFolder.IsEmpty() ? CDefaults::Instance().GetDataFolder() : sFolder;
}

NewSampleIDControl::NewSampleIDControl(CCoordSubset* pParent) : CCoordSubset(pParent)
{
    // Without its segment there is nothing to load: the control starts as a new one does.
    if (!ConnectAndLoadIfStored(*this))
        Clear();
}

NewSampleIDControl::NewSampleIDControl() : CCoordSubset(static_cast<CFileManager*>(nullptr))
{
    Clear();
}

NewSampleIDControl::NewSampleIDControl(NewSampleIDControl const& other)
    : CCoordSubset(static_cast<CFileManager*>(nullptr))
{
    CopySettings(other);
}

NewSampleIDControl::~NewSampleIDControl() = default;

int NewSampleIDControl::OnRequest(SSubsetKey const& /*key*/, CBaseRequest& /*request*/)
{
    return CBaseRequest::eNotConcerned;
}

int NewSampleIDControl::LoadFrom(CFileSpec const& path, int iMode)
{
    std::uint32_t const ulSequence = m_nSequence;
    int const iResult = CCoordSubset::LoadFrom(path, iMode);
    m_nSequence = ulSequence;
    return iResult;
}

void NewSampleIDControl::Clear()
{
    m_sNextId.Clear();
    m_mapSequences.clear();
    m_nSequence = 0;
    m_sIdTemplate = L"~~~-~~~";
    m_sFileNameTemplate = s_sPlaceholder;
    m_fAutoNumber = 0;
    m_fUseFolder = 0;
    m_sFolder = GetDefaultSampleFolder();
}

std::uint32_t NewSampleIDControl::GetSize()
{
    return 9 + static_cast<std::uint32_t>(m_sIdTemplate.GetStoredSize() +
                                          m_sFileNameTemplate.GetStoredSize() +
                                          m_sFolder.GetStoredSize());
}

std::int16_t NewSampleIDControl::ReadBody(std::istream& is)
{
    std::uint8_t const ubVersion = GetStoredVersion();
    if (ubVersion == 0 || ubVersion > eVersion || !NStored::ReadU32(is, m_nSequence))
        return 0;
    if (ubVersion == 1)
    {
        m_sIdTemplate.ReadAscii(is, eOldTemplateBytes);
        if (!SkipBytes(is, eOldTextBytes))
            return 0;
    }
    else
        m_sIdTemplate.Read(is);
    if (ubVersion == 2)
    {
        CStr sOld;
        for (int i = 0; i < eOldTexts; ++i)
            sOld.Read(is);
    }
    if (ubVersion >= 4)
    {
        m_sFileNameTemplate.Read(is);
        if (!NStored::ReadU16(is, m_fAutoNumber) || !NStored::ReadU16(is, m_fUseFolder))
            return 0;
        m_sFolder.Read(is);
    }
    else
    {
        m_sFileNameTemplate = s_sPlaceholder;
        m_fAutoNumber = 0;
        m_fUseFolder = 0;
        m_sFolder = GetDefaultSampleFolder();
    }
    return is.good() ? 1 : 0;
}

std::int16_t NewSampleIDControl::WriteBody(std::ostream& os)
{
    NStored::WriteU32(os, m_nSequence);
    m_sIdTemplate.Write(os);
    m_sFileNameTemplate.Write(os);
    NStored::WriteU16(os, m_fAutoNumber);
    NStored::WriteU16(os, m_fUseFolder);
    m_sFolder.Write(os);
    return os.good() ? 1 : 0;
}

CStr NewSampleIDControl::BuildSampleId() const
{
    std::wstring const& sTemplate = m_sIdTemplate.Text();
    std::size_t const uiLength = sTemplate.size();
    CStr const sDigits(MakeFormat(CStr(MakeFormat(L"%%0%lulu") % uiLength)) %
                       static_cast<unsigned long>(m_nSequence));
    std::wstring const& sDigitText = sDigits.Text();
    std::wstring sId = sTemplate;
    std::size_t uiDigit = sDigitText.size();
    for (std::size_t ui = uiLength; ui-- > 0;)
        if (sId[ui] == L'~' && uiDigit > 0)
            sId[ui] = sDigitText[--uiDigit];
    return CStr(std::move(sId));
}

void NewSampleIDControl::Advance()
{
    std::uint64_t const ullNext = static_cast<std::uint64_t>(m_nSequence) + 1;
    int const iPlaces = CountOf(m_sIdTemplate, L'~');
    std::uint64_t ullLimit = 1;
    for (int i = 0; i < iPlaces && ullLimit <= std::numeric_limits<std::uint32_t>::max(); ++i)
        ullLimit *= 10;
    if (ullNext >= ullLimit || ullNext > std::numeric_limits<std::uint32_t>::max())
    {
        CMsgBox().Show(eTextSequenceWrapped);
        m_nSequence = 0;
        return;
    }
    m_nSequence = static_cast<std::uint32_t>(ullNext);
}

CStr NewSampleIDControl::BuildFileName(CStr const& sTemplate) const
{
    CStr sName = sTemplate.IsEmpty() ? m_sFileNameTemplate : sTemplate;
    if (sName.Find(s_sPlaceholder) < 0)
        sName += CStr(L" $");
    sName.Replace(s_sPlaceholder, BuildSampleId());
    return MakeSafeFileName(sName);
}

CStr NewSampleIDControl::NextFileName(bool fAdvance, CStr const& sTemplate)
{
    if (fAdvance)
        Advance();
    return BuildFileName(sTemplate);
}

std::uint32_t NewSampleIDControl::SetSequence(CFileSpec const& file, std::uint32_t ulSequence)
{
    if (GetRootFile() && GetFileSpec() == file)
    {
        m_nSequence = ulSequence;
        return m_nSequence;
    }
    m_nSequence = m_mapSequences.emplace(file, ulSequence).first->second;
    return m_nSequence;
}

bool NewSampleIDControl::HasSequenceFor(CFileSpec const& file) const
{
    return m_mapSequences.count(file) != 0;
}

void NewSampleIDControl::CopySettings(NewSampleIDControl const& other)
{
    if (&other == this)
        return;
    m_nSequence = other.m_nSequence;
    m_sIdTemplate = other.m_sIdTemplate;
    m_sFileNameTemplate = other.m_sFileNameTemplate;
    m_fAutoNumber = other.m_fAutoNumber;
    m_fUseFolder = other.m_fUseFolder;
    m_sFolder = other.m_sFolder;
}

void NewSampleIDControl::ResetFolder()
{
    m_sFolder = GetDefaultSampleFolder();
}

CStr NewSampleIDControl::GetNewSampleFolder() const
{
    CStr const sFolder = m_sFolder.IsEmpty() ? GetDefaultSampleFolder() : m_sFolder;
    CFileSpec spec;
    spec.SetFolder(sFolder);
    return IsWithinAllowedFolders(spec) ? sFolder : CDefaults::Instance().GetDataFolder();
}

int NewSampleIDControl::ValidateTypedId(CStr const& sText)
{
    for (wchar_t const c : sText.Text())
        if (!IsAllowedInputChar(c, eCharFileName))
            return 4;
    std::uint32_t ulSequence = 0;
    return ParseTypedSequence(sText, ulSequence) ? 0 : eErrorSequenceText;
}

void NewSampleIDControl::CommitTypedId(CStr const& sText)
{
    std::uint32_t ulSequence = 0;
    if (!ParseTypedSequence(sText, ulSequence))
        return;
    m_sNextId = sText;
    // A control of no document has no other files to tell apart.
    if (GetRootFile())
        SetSequence(GetFileSpec(), ulSequence);
    else
        m_nSequence = ulSequence;
    std::wstring sTemplate = sText.Text();
    for (wchar_t& c : sTemplate)
        if (IsDecimalDigit(c))
            c = L'~';
    m_sIdTemplate = CStr(std::move(sTemplate));
}

int NewSampleIDControl::ValidateFileNameTemplate(CStr const& sText)
{
    for (wchar_t const c : sText.Text())
        if (!IsAllowedInputChar(c, eCharFileName))
            return 4;
    return sText.Find(s_sPlaceholder) < 0 ? eErrorTemplateNoMark : 0;
}
