#include "collecteddatabase.h"

#include "storedform.h"
#include "subsetfile.h"

#include <istream>
#include <ostream>

namespace
{
CStr StampText(SDateTime const& t)
{
    return t.IsEmpty() ? CStr() : t.GetDateTimeText();
}

void WriteU64(std::ostream& os, std::uint64_t ull)
{
    NStored::WriteU32(os, static_cast<std::uint32_t>(ull & 0xFFFFFFFFu));
    NStored::WriteU32(os, static_cast<std::uint32_t>(ull >> 32));
}

bool ReadU64(std::istream& is, std::uint64_t& ull)
{
    std::uint32_t ulLow = 0;
    std::uint32_t ulHigh = 0;
    if (!NStored::ReadU32(is, ulLow) || !NStored::ReadU32(is, ulHigh))
        return false;
    ull = (static_cast<std::uint64_t>(ulHigh) << 32) | ulLow;
    return true;
}
} // namespace

CollectedDataBase::CollectedDataBase(CCoordSubset* pParent, std::uint16_t uwType)
    : CCoordSubset(pParent), m_uwType(uwType)
{
    m_Start.Clear();
    m_End.Clear();
    m_Third.Clear();
}

CollectedDataBase::CollectedDataBase(CFileManager* pHub, CFileSpec const& path, int iMode,
                                     std::uint16_t uwType)
    : CCoordSubset(pHub, path, iMode, 0), m_uwType(uwType)
{
    m_Start.Clear();
    m_End.Clear();
    m_Third.Clear();
}

void CollectedDataBase::Clear()
{
    m_ubCode = 32;
    m_uwUnit = 0;
    m_uwSecondNumber = 0;
    m_sFirstText.Clear();
    m_sSecondText.Clear();
    m_sSerialText.Clear();
    m_sFourthText.Clear();
    m_uwFlags = 0;
    m_ullValue = 0;
    m_Start.Clear();
    m_End.Clear();
    m_Third.Clear();
}

std::uint32_t CollectedDataBase::GetStoredSize() const
{
    return eFixedStoredBytes + static_cast<std::uint32_t>(
                                   m_sFirstText.GetStoredSize() + m_sSecondText.GetStoredSize() +
                                   m_sSerialText.GetStoredSize() + m_sFourthText.GetStoredSize());
}

wchar_t CollectedDataBase::GetLetter() const
{
    if (m_ubCode < 32)
        return static_cast<wchar_t>(L'A' + m_ubCode);
    if (m_ubCode >= 127)
        return L'Z';
    return static_cast<wchar_t>(m_ubCode);
}

CStr CollectedDataBase::GetStartTimeText() const
{
    return StampText(m_Start);
}

CStr CollectedDataBase::GetEndTimeText() const
{
    return StampText(m_End);
}

std::int16_t CollectedDataBase::ReadHead(std::istream& is)
{
    std::uint16_t uwVersion = 1;
    if (is.peek() == eStoredMark)
    {
        is.get();
        if (!NStored::ReadU16(is, uwVersion) || uwVersion == 0 || uwVersion > eBaseVersion)
            return 0;
    }
    std::uint8_t ubCode = 0;
    std::uint16_t uwUnit = 0;
    std::uint16_t uwSecond = 0;
    CStr sFirst;
    CStr sSecond;
    CStr sSerial;
    CStr sFourth = m_sFourthText; // an older head leaves it as it was
    std::uint16_t uwFlags = 0;
    SDateTime start;
    SDateTime end;
    std::uint64_t ullValue = 0;
    SDateTime third;
    third.Clear();
    if (!NStored::ReadU8(is, ubCode) || !NStored::ReadU16(is, uwUnit))
        return 0;
    if (uwVersion >= 2)
    {
        if (!NStored::ReadU16(is, uwSecond))
            return 0;
        sFirst.Read(is);
        sSecond.Read(is);
        sSerial.Read(is);
        if (uwVersion >= 4)
            sFourth.Read(is);
    }
    else
        sSerial.ReadAscii(is, eSerialBytesV1);
    if (!is || !NStored::ReadU16(is, uwFlags))
        return 0;
    start.Read(is);
    end.Read(is);
    if (uwVersion >= 3)
    {
        if (!ReadU64(is, ullValue))
            return 0;
        third.Read(is);
    }
    if (!is)
        return 0;
    m_ubCode = ubCode;
    m_uwUnit = uwUnit;
    m_uwSecondNumber = uwSecond;
    m_sFirstText = sFirst;
    m_sSecondText = sSecond;
    m_sSerialText = sSerial;
    m_sFourthText = sFourth;
    m_uwFlags = uwFlags;
    m_Start = start;
    m_End = end;
    m_ullValue = ullValue;
    m_Third = third;
    return 1;
}

std::int16_t CollectedDataBase::WriteHead(std::ostream& os) const
{
    NStored::WriteU8(os, eStoredMark);
    NStored::WriteU16(os, eBaseVersion);
    NStored::WriteU8(os, m_ubCode);
    NStored::WriteU16(os, m_uwUnit);
    NStored::WriteU16(os, m_uwSecondNumber);
    m_sFirstText.Write(os);
    m_sSecondText.Write(os);
    m_sSerialText.Write(os);
    m_sFourthText.Write(os);
    NStored::WriteU16(os, m_uwFlags);
    m_Start.Write(os);
    m_End.Write(os);
    WriteU64(os, m_ullValue);
    m_Third.Write(os);
    return os.good() ? 1 : 0;
}

bool CollectedDataBase::Claim(SSubsetKey const& key)
{
    if (!m_pHub)
        return true;
    CBaseRequest request(eKindSegmentWritten, 1, CBaseRequest::ePayloadNone);
    // A key of another file is not this part's connection: its copies are asked all the same.
    int const iAnswer =
        key == m_Key ? m_pHub->Request(this, key, request) : m_pHub->AskClients(this, key, request);
    return iAnswer != CBaseRequest::eRefuse;
}

void CollectedDataBase::OnLoaded()
{
    CCoordSubset::OnLoaded();
    int const iMode = GetOpenMode();
    if ((iMode == eModeEdit || iMode == 7 || iMode == eModeEditShared) && !m_Key.IsEmpty() &&
        !Claim(m_Key))
        m_fRefusalPending = true;
}

int CollectedDataBase::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    int const iBase = CCoordSubset::OnRequest(key, request);
    if (iBase != CBaseRequest::eNotConcerned)
        return iBase;
    if (request.m_lKind != eKindSegmentWritten || m_Key.IsEmpty() || key != m_Key)
        return CBaseRequest::eNotConcerned;
    int const iMode = GetOpenMode();
    bool const fHolds = iMode >= 4 && iMode <= 9 && iMode != 6;
    return fHolds ? CBaseRequest::eRefuse : CBaseRequest::eAccept;
}

std::int16_t CollectedDataBase::WriteSegment(CSubsetFile* pFile)
{
    if (!pFile)
        return 0;
    SSubsetKey key = m_Key;
    if (pFile != GetRootFile())
    {
        key.m_iId = GetSubsetId();
        key.m_sPath = pFile->GetPath().GetPath();
    }
    if (key.IsEmpty() || key.m_sPath.IsEmpty())
        return 0;
    bool const fRefused = !Claim(key);
    if (fRefused || (key == m_Key && m_fRefusalPending))
        return MergeStoredAndWrite(pFile);
    return CCoordSubset::WriteSegment(pFile);
}

std::int16_t CollectedDataBase::MergeStoredAndWrite(CSubsetFile* pFile)
{
    return CCoordSubset::WriteSegment(pFile);
}
