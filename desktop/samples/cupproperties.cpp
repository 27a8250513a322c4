/*
 * Implements a cup part's life in storage and its use in reports and calculations. Both
 * constructors reset the fields first and then attach the part to its file or parent, so whatever
 * is loaded replaces defaults. Reading and writing the body must keep the same field order, and
 * the size must agree with what is written. Calculations go through GetMass, which obeys the
 * option flag, while storage and reports use the members directly.
 */
#include "cupproperties.h"

#include "numstored.h"
#include "optionkeys.h"
#include "parametertable.h"
#include "samplepartfile.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
// Runs during static initialization for the sake of registering the members; the resulting bool is
// not read, hence the attribute.
[[maybe_unused]] bool const s_fCupDescribed =
    NMeta::TClassRegistration<CCupProperties>(NMeta::NameOf(23957))
        .Text(&CCupProperties::m_sName, NMeta::NameOf(23969))
        .Quantity(&CCupProperties::m_Mass, NMeta::NameOf(23970))
        .Quantity(&CCupProperties::m_Density, NMeta::NameOf(23971))
        .Register();
} // namespace

CCupProperties::CCupProperties(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CCoordSubset(pHub, path, iMode, 1)
{
    // Must come before the binding: done afterwards, it would overwrite loaded values with
    // defaults. The qualified name makes plain that no override of a derived class runs here.
    CCupProperties::Clear();
    BindPartToFile(*this, path);
}

CCupProperties::CCupProperties(CCoordSubset* pParent) : CCoordSubset(pParent)
{
    CCupProperties::Clear();
    ConnectAndLoadIfStored(*this);
}

CCupProperties::~CCupProperties() = default;

std::int16_t CCupProperties::WriteSegment(CSubsetFile* pFile)
{
    std::int16_t const iWritten = CCoordSubset::WriteSegment(pFile);
    // The file is named only once the segment has been written; a 0 from the base class is passed
    // on as it is.
    if (iWritten != 0)
        NamePartFile(*this, pFile, eType, L"CupProp");
    return iWritten;
}

void CCupProperties::Clear()
{
    m_sName = CStr(eTextDefaultName);
    m_Mass = DKynSampleMass(0.0);
    m_Density = DKynDensity(ms_dFallbackDensity);
}

std::uint32_t CCupProperties::GetSize()
{
    // The 17 is the version byte plus two doubles of 8 bytes: 1 + 8 + 8. A field added to
    // WriteBody has to be added here too.
    return static_cast<std::uint32_t>(m_sName.GetStoredSize()) + 17;
}

std::int16_t CCupProperties::ReadBody(std::istream& is)
{
    // Everything is read into locals first, so a short or broken stream returns 0 with the cup's
    // fields unchanged.
    CStr sName;
    if (GetStoredVersion() == 1)
        sName.ReadAscii(is, eNarrowTextBytes);
    else
        sName.Read(is);
    double dMass = 0.0;
    double dDensity = 0.0;
    if (!is.good() || !NNumStored::ReadLE(is, dMass) || !NNumStored::ReadLE(is, dDensity))
        return 0;
    m_sName = sName;
    m_Mass = DKynSampleMass(dMass);
    m_Density = DKynDensity(dDensity);
    return 1;
}

std::int16_t CCupProperties::WriteBody(std::ostream& os)
{
    m_sName.Write(os);
    NNumStored::WriteLE(os, m_Mass.GetValue());
    NNumStored::WriteLE(os, m_Density.GetValue());
    // One test at the end is enough, because a stream's error state stays set through the later
    // writes.
    return os.good() ? 1 : 0;
}

DKynSampleMass CCupProperties::GetMass() const
{
    return IsOptionKey(eOptionCupProperties) ? m_Mass : DKynSampleMass(0.0);
}

double CCupProperties::GetVolume() const
{
    // A mass of 5.0 at density 2.0 gives 2.5. With a density of 0, a mass of 5.4 is divided by 2.7
    // and gives 2.0, so there is no division by zero.
    double const dDensity = m_Density.GetValue();
    return GetMass().GetValue() / (dDensity > 0.0 ? dDensity : ms_dFallbackDensity);
}

CReportDataItemBase* CCupProperties::AddReportParameters(CReportModel& model,
                                                         CReportTypeData* pReportType,
                                                         CExportOptions* /*pOptions*/,
                                                         CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(true, pReportType, &pLast, CStr(eTextDefaultName), 75, 775, model);
    table.AddRowById(23901, m_sName);
    table.AddRowById(23902, m_Mass.GetTextWithUnit(0));
    table.AddRowById(23903, m_Density.GetTextWithUnit(0));
    return table.GetTable();
}

CCoordSubset* CreateCupProperties(CFileSpec const& path, int iMode)
{
    return new CCupProperties(GetDocumentFileManager(), path, iMode);
}
