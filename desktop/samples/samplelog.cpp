#include "samplelog.h"

#include "optionkeys.h"
#include "storedform.h"

#include <iterator>
#include <sstream>

namespace
{
// One stored entry from is; false when it is not whole.
bool SkipEntry(std::istream& is)
{
    SDateTime time;
    time.Read(is);
    if (!is)
        return false;
    if (IsNewStringFormatNext(is))
    {
        CStr sText;
        sText.Read(is);
        return static_cast<bool>(is);
    }
    // The older text form: a u16 byte count and that many narrow bytes.
    std::uint16_t uwBytes = 0;
    if (!NStored::ReadU16(is, uwBytes) || !NStored::CanHold(is, uwBytes, 1))
        return false;
    is.ignore(uwBytes);
    return static_cast<bool>(is) || (uwBytes == 0 && !is.bad());
}
} // namespace

CSampleLog::CSampleLog(CCoordSubset* pParent) : CCoordSubset(pParent) {}

void CSampleLog::Clear()
{
    m_uwWord = 0;
    m_uwPartCount = 0;
    m_ulCount = 0;
    m_sEntries.clear();
}

std::uint32_t CSampleLog::GetSize()
{
    if (m_uwPartCount != 0)
        return 5;
    return 7 + static_cast<std::uint32_t>(m_sEntries.size());
}

std::int16_t CSampleLog::ReadBody(std::istream& is)
{
    Clear();
    std::uint8_t const ubVersion = GetStoredVersion();
    std::uint16_t uwWord = 0;
    if (!NStored::ReadU16(is, uwWord))
        return 0;
    if (ubVersion == 2)
    {
        std::uint16_t uwParts = 0;
        if (!NStored::ReadU16(is, uwParts))
            return 0;
        m_uwWord = uwWord;
        m_uwPartCount = uwParts;
        return 1;
    }
    std::uint32_t ulCount = 0;
    if (ubVersion == 1)
    {
        std::uint16_t uw = 0;
        if (!NStored::ReadU16(is, uw))
            return 0;
        ulCount = uw;
    }
    else if (!NStored::ReadU32(is, ulCount))
        return 0;
    // An entry takes at least its time stamp and a two-byte count.
    if (!NStored::CanHold(is, ulCount, eEntryTimeBytes + 2))
        return 0;
    std::string const sRest{std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
    std::istringstream entries(sRest);
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
        if (!SkipEntry(entries))
            return 0;
    std::streamoff const iUsed =
        entries.eof() ? std::streamoff(sRest.size()) : std::streamoff(entries.tellg());
    m_uwWord = uwWord;
    m_ulCount = ulCount;
    m_sEntries = sRest.substr(0, static_cast<std::size_t>(iUsed));
    return 1;
}

std::int16_t CSampleLog::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_uwWord);
    if (m_uwPartCount != 0)
    {
        NStored::WriteU16(os, m_uwPartCount);
        return os.good() ? 1 : 0;
    }
    NStored::WriteU32(os, m_ulCount);
    os.write(m_sEntries.data(), static_cast<std::streamsize>(m_sEntries.size()));
    return os.good() ? 1 : 0;
}

bool CSampleLog::AddItem(SDateTime const& time, CStr const& sText)
{
    if (sText.IsEmpty() || !CanAdd())
        return false;
    std::ostringstream os;
    time.Write(os);
    sText.Write(os);
    m_sEntries += os.str();
    ++m_ulCount;
    return true;
}

unsigned int SampleLogTitleId()
{
    return IsOptionKey(eOptionSignIn) ? CSampleLog::eSignInTitleText : CSampleLog::eTitleText;
}

namespace
{
CSampleLog::TUserCommentPrompt s_pfnCommentPrompt = nullptr;
} // namespace

void CSampleLog::SetUserCommentPrompt(TUserCommentPrompt pfn)
{
    s_pfnCommentPrompt = pfn;
}

bool CSampleLog::AddUserComment()
{
    return CanAdd() && s_pfnCommentPrompt && s_pfnCommentPrompt(*this);
}
