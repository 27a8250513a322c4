/*
 * Keeps the head of a run's collected data and settles which copy may write its segment. ReadHead
 * and WriteHead turn the fields into the stored body and back, and must agree on field order and
 * version limits. Binding and writing each send a claim through the hub, which other copies answer
 * in OnRequest. A refusal at binding is remembered in m_fRefusedAtOpen; WriteSegment combines it
 * with a fresh claim to choose between the plain write and MergeStoredAndWrite.
 */
#include "collecteddatabase.h"

#include "storedform.h"
#include "subsetfile.h"

#include <istream>
#include <ostream>

namespace
{
CStr StampText(SDateTime const& t)
{
    return t.IsBefore1971() ? CStr() : t.GetDateTimeText();
}

void WriteU64(std::ostream& os, std::uint64_t ull)
{
    // The low half goes first, so the eight bytes are little-endian as a whole: 0x0000000100000002
    // is written as 2, then 1. ReadU64 relies on this order.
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
    m_StartTime.Clear();
    m_EndTime.Clear();
    m_Time3.Clear();
}

CollectedDataBase::CollectedDataBase(CFileManager* pHub, CFileSpec const& path, int iMode,
                                     std::uint16_t uwType)
    : CCoordSubset(pHub, path, iMode, 0), m_uwType(uwType)
{
    m_StartTime.Clear();
    m_EndTime.Clear();
    m_Time3.Clear();
}

void CollectedDataBase::Clear()
{
    // Code 32 is a space, so GetLetter shows a blank until a code is set.
    m_cCode = 32;
    m_nUnit = 0;
    m_nAux = 0;
    m_sText1.Clear();
    m_sHeaderText.Clear();
    m_sSerial.Clear();
    m_sUser.Clear();
    m_nFlag = 0;
    m_nValue8 = 0;
    m_StartTime.Clear();
    m_EndTime.Clear();
    m_Time3.Clear();
}

std::uint32_t CollectedDataBase::GetStoredSize() const
{
    // The fixed 73 bytes are the record's version byte 1, mark 1, body version 2, code 1, unit 2,
    // auxiliary 2, flag 2, three stamps of 18 and the 8-byte value. A new field in WriteHead must
    // be counted here too.
    return eFixedStoredBytes +
           static_cast<std::uint32_t>(m_sText1.GetStoredSize() + m_sHeaderText.GetStoredSize() +
                                      m_sSerial.GetStoredSize() + m_sUser.GetStoredSize());
}

wchar_t CollectedDataBase::GetLetter() const
{
    // Code 3, for example, gives 'D'.
    if (m_cCode < 32)
        return static_cast<wchar_t>(L'A' + m_cCode);
    if (m_cCode >= 127)
        return L'Z';
    return static_cast<wchar_t>(m_cCode);
}

CStr CollectedDataBase::GetStartTimeText() const
{
    return StampText(m_StartTime);
}

CStr CollectedDataBase::GetEndTimeText() const
{
    return StampText(m_EndTime);
}

std::int16_t CollectedDataBase::ReadHead(std::istream& is)
{
    // A body without the mark stays at version 1. A bad version returns before anything is
    // cleared, so the old fields survive; a later failure leaves the record partly filled.
    std::uint16_t uwVersion = 1;
    if (IsNewStringFormatNext(is))
    {
        is.get();
        if (!NStored::ReadU16(is, uwVersion) || uwVersion == 0)
            return 0;
    }
    // Whatever the body lacks takes its default, whatever the record held before.
    CollectedDataBase::Clear();
    if (!NStored::ReadU8(is, m_cCode) || !NStored::ReadU16(is, m_nUnit))
        return 0;
    if (uwVersion >= 2)
    {
        if (!NStored::ReadU16(is, m_nAux))
            return 0;
        m_sText1.Read(is);
        m_sHeaderText.Read(is);
        m_sSerial.Read(is);
        if (uwVersion >= 4)
            m_sUser.Read(is);
    }
    else
        m_sSerial.ReadAscii(is, eSerialBytesV1);
    // The string reads above are not checked one by one; a stream they left failed is caught here.
    if (!is || !NStored::ReadU16(is, m_nFlag))
        return 0;
    m_StartTime.Read(is);
    m_EndTime.Read(is);
    if (uwVersion >= 3)
    {
        if (!ReadU64(is, m_nValue8))
            return 0;
        m_Time3.Read(is);
    }
    return is ? 1 : 0;
}

std::int16_t CollectedDataBase::WriteHead(std::ostream& os) const
{
    NStored::WriteU8(os, eStoredMark);
    NStored::WriteU16(os, eBaseVersion);
    NStored::WriteU8(os, m_cCode);
    NStored::WriteU16(os, m_nUnit);
    NStored::WriteU16(os, m_nAux);
    m_sText1.Write(os);
    m_sHeaderText.Write(os);
    m_sSerial.Write(os);
    m_sUser.Write(os);
    NStored::WriteU16(os, m_nFlag);
    m_StartTime.Write(os);
    m_EndTime.Write(os);
    WriteU64(os, m_nValue8);
    m_Time3.Write(os);
    return os.good() ? 1 : 0;
}

void CollectedDataBase::OnLoaded()
{
    CCoordSubset::OnLoaded();
    int const iMode = GetOpenMode();
    if ((iMode == eModeEdit || iMode == eModeReread || iMode == eModeEditShared) &&
        !m_Key.IsEmpty() && m_pHub)
    {
        // Nothing resets the flag once it is set, so each later write to the part's own key
        // merges.
        CBaseRequest claim(eKindSegmentWritten, 1, CBaseRequest::ePayloadNone);
        if (m_pHub->Request(this, m_Key, claim) == CBaseRequest::eRefuse)
            m_fRefusedAtOpen = true;
    }
}

int CollectedDataBase::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    // The base class answers first; only a request it is not concerned with is judged as a claim.
    int const iBase = CCoordSubset::OnRequest(key, request);
    if (iBase != CBaseRequest::eNotConcerned)
        return iBase;
    if (request.m_lKind != eKindSegmentWritten || m_Key.IsEmpty() || key != m_Key)
        return CBaseRequest::eNotConcerned;
    int const iMode = GetOpenMode();
    bool const fHolds = iMode >= eModeEdit && iMode <= eModeEditOwn && iMode != 6;
    return fHolds ? CBaseRequest::eRefuse : CBaseRequest::eAccept;
}

std::int16_t CollectedDataBase::WriteSegment(CSubsetFile* pFile)
{
    if (!pFile)
        return 0;
    // The claim is a local object so that its connection to the target lasts until the write has
    // returned.
    CSegmentClaim claim(*this, *pFile);
    if (claim.GetKey().IsEmpty())
        return 0;
    bool const fRefused = !claim.Ask();
    // The refusal at binding concerns the part's own file only. Writing to another path depends
    // solely on the answer to the fresh claim.
    if (fRefused || (claim.IsOwnKey() && m_fRefusedAtOpen))
        return MergeStoredAndWrite(pFile);
    return CCoordSubset::WriteSegment(pFile);
}

std::int16_t CollectedDataBase::MergeStoredAndWrite(CSubsetFile* pFile)
{
    // The call names the base class because the virtual WriteSegment would claim again and, if
    // still refused, come back here without end.
    return CCoordSubset::WriteSegment(pFile);
}

CSegmentClaim::CSegmentClaim(CCoordSubset& part, CSubsetFile const& target) : m_Part(part)
{
    Hub* pHub = part.GetHub();
    CStr const sPath = target.GetPath().GetPath();
    if (!pHub || sPath.IsEmpty())
        return;
    SSubsetKey const& own = part.GetKey();
    // Both the segment id and the path must match for the part's own key to be reused; otherwise a
    // temporary connection is made.
    m_fOwn =
        !own.IsEmpty() && own.m_iId == part.GetSubsetId() && own.m_sPath.Text() == sPath.Text();
    m_Key = m_fOwn ? own : pHub->Connect(&part, part.GetSubsetId(), sPath, CCoordSubset::eModeRead);
}

CSegmentClaim::~CSegmentClaim()
{
    // Only a connection made by the constructor is undone; the part's own key must stay connected
    // after the write.
    if (!m_fOwn && !m_Key.IsEmpty())
        if (Hub* pHub = m_Part.GetHub())
            pHub->Disconnect(&m_Part, m_Key);
}

bool CSegmentClaim::Ask()
{
    Hub* pHub = m_Part.GetHub();
    // With no hub or key there is nobody to ask, which counts as not refused. WriteSegment
    // therefore tests for the empty key before it asks.
    if (!pHub || m_Key.IsEmpty())
        return true;
    CBaseRequest request(CollectedDataBase::eKindSegmentWritten, 1, CBaseRequest::ePayloadNone);
    return pHub->Request(&m_Part, m_Key, request) != CBaseRequest::eRefuse;
}
