/*
 * Holds, copies and stores the choice of where a report goes, and makes the editor for it through
 * an installable function. Clear sets the defaults of a new record, and reading then overwrites
 * those that the stored version contains. WriteBody and the newest path through ReadBody must keep
 * the same field order, since the stored form has no field names.
 */
#include "reportdest.h"

#include "hookregistry.h"
#include "storedform.h"

#include <utility>

namespace
{
CReportDest::TSubEditorMaker s_pfnSubEditorMaker = nullptr;
NHooks::CRegistration const s_hookSubEditorMaker("CReportDest::SetSubEditorMaker",
                                                 &s_pfnSubEditorMaker);
} // namespace

CReportDest::TSubEditorMaker CReportDest::SetSubEditorMaker(TSubEditorMaker pfnMaker)
{
    return std::exchange(s_pfnSubEditorMaker, pfnMaker);
}

CSubEditor* CReportDest::CreateSubEditor(CVXBaseView* pView)
{
    return s_pfnSubEditorMaker ? s_pfnSubEditorMaker(*this, pView) : nullptr;
}

CReportDest::CReportDest()
{
    CReportDest::Clear();
}

CReportDest::CReportDest(EReportDestKind eKind, CFileSpec const& spec, std::uint16_t fReportActive,
                         std::uint16_t usCopies, EReportFileType eFileType,
                         std::uint16_t fExportActive)
    : m_fReportActive(fReportActive), m_fExportActive(fExportActive), m_eDestKind(eKind),
      m_FileSpec(spec), m_usCopies(usCopies), m_eFileType(eFileType)
{
    if (m_FileSpec.GetFileName().IsEmpty())
        m_FileSpec.SetFileName(CStr(L"*.XLS"));
}

CReportDest::CReportDest(CReportDest const& other) : CDataContainer(other)
{
    Assign(other);
}

CReportDest& CReportDest::operator=(CReportDest const& other)
{
    if (this != &other)
    {
        // The base is copied here and not in Assign, so a call of Assign alone leaves the base
        // part of this record untouched.
        CDataContainer::operator=(other);
        Assign(other);
    }
    return *this;
}

CReportDest::~CReportDest() = default;

void CReportDest::Assign(CReportDest const& other)
{
    if (this == &other)
        return;
    m_fReportActive = other.m_fReportActive;
    m_fExportActive = other.m_fExportActive;
    m_eDestKind = other.m_eDestKind;
    m_FileSpec = other.m_FileSpec;
    m_usCopies = other.m_usCopies;
    m_eFileType = other.m_eFileType;
    m_eContent = other.m_eContent;
}

void CReportDest::Clear()
{
    m_fReportActive = 0;
    m_fExportActive = 0;
    m_eDestKind = eDestScreen;
    m_usCopies = 1;
    m_eFileType = eFileRep;
    m_eContent = 0;
    m_FileSpec.Clear();
    m_FileSpec.SetFileName(CStr(L"*.RPT"));
}

std::uint32_t CReportDest::GetSize()
{
    // The 13 bytes are the version byte and six 16-bit fields: 1 + 6 * 2.
    return m_FileSpec.GetSize() + 13;
}

std::int16_t CReportDest::ReadBody(std::istream& is)
{
    // The base has read the version byte and refused 0 and anything above ours. A failure
    // anywhere clears the record (the base's Read).
    std::uint8_t const ubVersion = m_ubVersion;
    std::uint16_t uw = 0;
    if (ubVersion < 2)
    {
        // The byte has to be read although it is not used, or the kind would be taken one byte too
        // early.
        std::uint8_t ubUnused = 0;
        if (!NStored::ReadU8(is, ubUnused) || !NStored::ReadU16(is, uw))
            return 0;
        m_eDestKind = static_cast<EReportDestKind>(uw);
        m_fReportActive = 0;
        m_usCopies = 1;
    }
    else
    {
        // The words go to locals first, so a record cut off among them changes none of the three
        // fields.
        std::uint16_t uwKind = 0;
        std::uint16_t uwCopies = 0;
        if (!NStored::ReadU16(is, uw) || !NStored::ReadU16(is, uwKind) ||
            !NStored::ReadU16(is, uwCopies))
            return 0;
        m_fReportActive = uw;
        m_eDestKind = static_cast<EReportDestKind>(uwKind);
        m_usCopies = uwCopies;
    }
    if (m_FileSpec.Read(is) == 0 || is.fail())
        return 0;
    // A version 3 record takes this step and skips both later blocks, so export switch, file type
    // and content keep their values; version 5 takes the next block but not the last.
    if (ubVersion == 3)
    {
        CStr sDropped;
        sDropped.Read(is);
        if (is.fail())
            return 0;
    }
    if (ubVersion >= 5)
    {
        std::uint16_t uwType = 0;
        if (!NStored::ReadU16(is, uw) || !NStored::ReadU16(is, uwType))
            return 0;
        m_fExportActive = uw;
        m_eFileType = static_cast<EReportFileType>(uwType);
    }
    if (ubVersion >= 6)
    {
        if (!NStored::ReadU16(is, uw))
            return 0;
        m_eContent = uw;
    }
    return 1;
}

std::int16_t CReportDest::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_fReportActive);
    NStored::WriteU16(os, m_eDestKind);
    NStored::WriteU16(os, m_usCopies);
    // A spec that cannot be written ends the record here; errors in the plain fields show in the
    // stream state at the end.
    if (m_FileSpec.Write(os) == 0)
        return 0;
    NStored::WriteU16(os, m_fExportActive);
    NStored::WriteU16(os, m_eFileType);
    NStored::WriteU16(os, m_eContent);
    return os.good() ? 1 : 0;
}
