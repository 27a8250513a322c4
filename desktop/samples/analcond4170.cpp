/*
 * Holds one set of analysis conditions and carries it between stream, memory and report. On
 * loading, the part hands its stored version to the record, which fills a temporary and replaces
 * itself only when the whole body was read; on saving, it writes the newest layout. Registrations
 * at static initialization describe the members. A new field has to be added to the defaults,
 * reader, writer, fixed byte count and member description together, since none of them is derived
 * from another.
 */
#include "analcond4170.h"

#include "numstored.h"
#include "parametertable.h"
#include "samplepartfile.h"
#include "storedform.h"
#include "subsetfactory.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
// The target changes only after the whole value was read, so a failed read leaves it as it was.
template <class TQuantity> bool ReadDouble(std::istream& is, TQuantity& quantity)
{
    double d = 0.0;
    if (!NNumStored::ReadLE(is, d))
        return false;
    quantity = TQuantity(d);
    return true;
}

template <class TQuantity> bool ReadWord(std::istream& is, TQuantity& quantity)
{
    std::uint16_t uw = 0;
    if (!NStored::ReadU16(is, uw))
        return false;
    quantity = TQuantity(uw);
    return true;
}

// Older versions hold some counts twice; the second one is the count.
template <class TQuantity> bool ReadSecondWord(std::istream& is, TQuantity& quantity)
{
    // The first word is read only to move the stream past it: stored words 10 and 20 leave 20 in
    // the quantity.
    std::uint16_t uwFirst = 0;
    return NStored::ReadU16(is, uwFirst) && ReadWord(is, quantity);
}

// There is no range check: a value without a name here, such as type 9, is kept and goes out
// unchanged when the record is written. The enums have a fixed 16-bit base, so the cast holds it.
template <class E> bool ReadEnum(std::istream& is, E& e)
{
    std::uint16_t uw = 0;
    if (!NStored::ReadU16(is, uw))
        return false;
    e = static_cast<E>(uw);
    return true;
}
using NKyn::CAnalCond4170Data;
using NKyn::CAnalysisCond4170;

// Initializing this constant is what runs the registration. The foam pressures need a lambda
// because a pointer to member cannot name an array element; i is captured by value, so each
// accessor keeps its own index, under names 23990 to 23994.
[[maybe_unused]] bool const s_fDataDescribed = []
{
    NMeta::TClassRegistration<CAnalCond4170Data> r;
    r.Text(&CAnalCond4170Data::m_sName, NMeta::NameOf(3464))
        .Text(&CAnalCond4170Data::m_sSecondText, NMeta::NameOf(23972))
        .Quantity(&CAnalCond4170Data::m_NumPurges, NMeta::NameOf(23973))
        .Quantity(&CAnalCond4170Data::m_PurgeFillPressure, NMeta::NameOf(23974))
        .Quantity(&CAnalCond4170Data::m_NumCycles, NMeta::NameOf(23975))
        .Quantity(&CAnalCond4170Data::m_CycleFillPressure, NMeta::NameOf(23976))
        .Enum(&CAnalCond4170Data::m_uEquilMode, SampleEnumTexts<NKyn::EEquilType>(23978, 2),
              NMeta::NameOf(23977))
        .Quantity(&CAnalCond4170Data::m_EquilRate, NMeta::NameOf(23978))
        .Quantity(&CAnalCond4170Data::m_EquilTime, NMeta::NameOf(23979))
        .YesNo(&CAnalCond4170Data::m_uUseRunPrecision, NMeta::NameOf(23980))
        .Quantity(&CAnalCond4170Data::m_RunPrecision, NMeta::NameOf(23981))
        .YesNo(&CAnalCond4170Data::m_uCollectP1Traces, NMeta::NameOf(23982))
        .Quantity(&CAnalCond4170Data::m_P1TraceCycles, NMeta::NameOf(23983))
        .Quantity(&CAnalCond4170Data::m_P1TracePoints, NMeta::NameOf(23984))
        .YesNo(&CAnalCond4170Data::m_uCollectP2Traces, NMeta::NameOf(23985))
        .Quantity(&CAnalCond4170Data::m_P2TraceCycles, NMeta::NameOf(23986))
        .Quantity(&CAnalCond4170Data::m_P2TracePoints, NMeta::NameOf(23987))
        .Enum(&CAnalCond4170Data::m_uAnalysisType, SampleEnumTexts<NKyn::EAnalType>(23995, 6),
              NMeta::NameOf(23988))
        .Quantity(&CAnalCond4170Data::m_ExpectedDensity, NMeta::NameOf(23989));
    // The five foam pressures are five members of their own, each under its name.
    for (unsigned int i = 0; i < 5; ++i)
        r.Member([i](void const* p) -> void const*
                 { return &static_cast<CAnalCond4170Data const*>(p)->m_FoamFillPressure[i]; },
                 NMeta::QuantityKind<DKynFillPressure>(), NMeta::NameOf(23990 + i));
    return r.Register();
}();

[[maybe_unused]] bool const s_fPartDescribed =
    NMeta::TClassRegistration<CAnalysisCond4170>().Pointer(&CAnalysisCond4170::m_pData).Register();
} // namespace

namespace NKyn
{
CAnalCond4170Data::CAnalCond4170Data()
{
    Clear();
}

// Assigns every member, because on a record already in use anything left out would keep its old
// value. The constructor goes through here too, so ReadBody's temporary starts from these
// defaults.
void CAnalCond4170Data::Clear()
{
    m_sName = CStr(eTextDefaultName);
    m_sSecondText = CStr(eTextDefaultSecond);
    m_NumPurges = UKynNumPurges();
    m_PurgeFillPressure = DKynFillPressure();
    m_NumCycles = UKynNumCycles();
    m_CycleFillPressure = DKynFillPressure();
    m_uEquilMode = eEquilByRate;
    m_EquilRate = DKynEquilRate();
    m_EquilTime = DKynEquilTime();
    m_uUseRunPrecision = 0;
    m_RunPrecision = DKynRunPrecPercentFullScale();
    m_uCollectP1Traces = 0;
    m_P1TraceCycles = UKynEquilDataCycles();
    m_P1TracePoints = UKynEquilDataPoints();
    m_uCollectP2Traces = 0;
    m_P2TraceCycles = UKynEquilDataCycles();
    m_P2TracePoints = UKynEquilDataPoints();
    m_uAnalysisType = eAnalStandard;
    m_ExpectedDensity = DKynDensity();
    m_FoamFillPressure.fill(DKynFillPressure());
}

// The version only picks layout differences, so anything above 4 is read as version 4. After the
// texts, version 1 takes 106 bytes, version 2 takes 114, and versions 3 and 4 take 110.
std::int16_t CAnalCond4170Data::ReadBody(std::istream& is, std::uint8_t ubVersion)
{
    // Reading into a temporary keeps this record whole: a body that ends halfway returns 0 and
    // changes nothing.
    CAnalCond4170Data read;
    if (ubVersion < 4)
    {
        read.m_sName.ReadAscii(is, eNarrowTextBytes);
        read.m_sSecondText.ReadAscii(is, eNarrowTextBytes);
    }
    else
    {
        read.m_sName.Read(is);
        read.m_sSecondText.Read(is);
    }
    // The results of the text reads are not looked at, so the stream state is tested before the
    // numbers. The chain follows the stored order and stops at the first failure.
    bool fGood = is.good() && ReadWord(is, read.m_NumPurges) &&
                 ReadDouble(is, read.m_PurgeFillPressure) && ReadWord(is, read.m_NumCycles) &&
                 ReadDouble(is, read.m_CycleFillPressure) && ReadEnum(is, read.m_uEquilMode) &&
                 ReadDouble(is, read.m_EquilRate) && ReadDouble(is, read.m_EquilTime) &&
                 NStored::ReadU16(is, read.m_uUseRunPrecision) &&
                 ReadDouble(is, read.m_RunPrecision);
    // A version 1 body has none of the three P1 fields, so the switch stays off and the counts
    // keep their defaults.
    if (fGood && ubVersion >= 2)
        fGood = NStored::ReadU16(is, read.m_uCollectP1Traces) &&
                ReadWord(is, read.m_P1TraceCycles) &&
                (ubVersion == 2 ? ReadSecondWord(is, read.m_P1TracePoints)
                                : ReadWord(is, read.m_P1TracePoints));
    // Version 1 doubles the P2 point count as well, hence <= 2 here against == 2 above, which
    // version 1 does not reach.
    fGood = fGood && NStored::ReadU16(is, read.m_uCollectP2Traces) &&
            ReadWord(is, read.m_P2TraceCycles) &&
            (ubVersion <= 2 ? ReadSecondWord(is, read.m_P2TracePoints)
                            : ReadWord(is, read.m_P2TracePoints)) &&
            ReadEnum(is, read.m_uAnalysisType) && ReadDouble(is, read.m_ExpectedDensity);
    for (DKynFillPressure& pressure : read.m_FoamFillPressure)
        fGood = fGood && ReadDouble(is, pressure);
    if (!fGood || !is.good())
        return 0;
    *this = read;
    return 1;
}

// Writes the version 4 layout whatever version was read. Single writes go unchecked because a
// failed stream stays failed, so the test at the end covers them all.
std::int16_t CAnalCond4170Data::WriteBody(std::ostream& os) const
{
    m_sName.Write(os);
    m_sSecondText.Write(os);
    NStored::WriteU16(os, m_NumPurges.GetValue());
    NNumStored::WriteLE(os, m_PurgeFillPressure.GetValue());
    NStored::WriteU16(os, m_NumCycles.GetValue());
    NNumStored::WriteLE(os, m_CycleFillPressure.GetValue());
    NStored::WriteU16(os, m_uEquilMode);
    NNumStored::WriteLE(os, m_EquilRate.GetValue());
    NNumStored::WriteLE(os, m_EquilTime.GetValue());
    NStored::WriteU16(os, m_uUseRunPrecision);
    NNumStored::WriteLE(os, m_RunPrecision.GetValue());
    NStored::WriteU16(os, m_uCollectP1Traces);
    NStored::WriteU16(os, m_P1TraceCycles.GetValue());
    NStored::WriteU16(os, m_P1TracePoints.GetValue());
    NStored::WriteU16(os, m_uCollectP2Traces);
    NStored::WriteU16(os, m_P2TraceCycles.GetValue());
    NStored::WriteU16(os, m_P2TracePoints.GetValue());
    NStored::WriteU16(os, m_uAnalysisType);
    NNumStored::WriteLE(os, m_ExpectedDensity.GetValue());
    for (DKynFillPressure const& pressure : m_FoamFillPressure)
        NNumStored::WriteLE(os, pressure.GetValue());
    return os.good() ? 1 : 0;
}

// The fixed bytes are 48 through the run precision, 6 for each trace set, 2 for the type and 48
// for the density and foam pressures: 110. This is the size WriteBody produces, not that of an
// older body that was read.
std::uint32_t CAnalCond4170Data::GetBodySize() const
{
    return static_cast<std::uint32_t>(m_sName.GetStoredSize() + m_sSecondText.GetStoredSize()) +
           eFixedBytes;
}

// The record is made in the initializer list because the overrides use m_pData without a null
// test. Loading waits for the constructor body, where virtual calls already reach this class.
CAnalysisCond4170::CAnalysisCond4170(CCoordSubset* pParent)
    : CCoordSubset(pParent), m_pData(std::make_unique<CAnalCond4170Data>())
{
    ConnectAndLoadIfStored(*this);
}

CAnalysisCond4170::CAnalysisCond4170(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CCoordSubset(pHub, path, iMode, 1), m_pData(std::make_unique<CAnalCond4170Data>())
{
    BindPartToFile(*this, path);
}

CAnalysisCond4170::~CAnalysisCond4170() = default;

std::int16_t CAnalysisCond4170::WriteSegment(CSubsetFile* pFile)
{
    std::int16_t const iWritten = CCoordSubset::WriteSegment(pFile);
    if (iWritten != 0)
        NamePartFile(*this, pFile, eType, L"AnlCond");
    return iWritten;
}

void CAnalysisCond4170::Clear()
{
    m_pData->Clear();
}

// The added 1 is the version byte in front of the body, which the record does not count.
std::uint32_t CAnalysisCond4170::GetSize()
{
    return 1 + m_pData->GetBodySize();
}

// The version passed is the one found in storage, not the 4 of GetVersion, since the record picks
// its layout by it.
std::int16_t CAnalysisCond4170::ReadBody(std::istream& is)
{
    return m_pData->ReadBody(is, GetStoredVersion());
}

std::int16_t CAnalysisCond4170::WriteBody(std::ostream& os)
{
    return m_pData->WriteBody(os);
}

CReportDataItemBase* CAnalysisCond4170::AddReportParameters(CReportModel& model,
                                                            CReportTypeData* pReportType,
                                                            CExportOptions* /*pOptions*/,
                                                            CReportDataItemBase* pPrevious)
{
    // A table without a report type would die with its writer.
    if (!pReportType)
        return pPrevious;
    CAnalCond4170Data const& d = *m_pData;
    CReportDataItemBase* pLast = pPrevious;
    // The labels follow the export options' labels flag once the options exist.
    CParameterTable table(true, pReportType, &pLast, CStr(eTextReportTitle), 75, 775, model);
    table.AddRowById(23114, d.m_sName);
    table.AddRowById(23125, d.m_sSecondText);
    table.AddRowById(23126, d.m_NumPurges.FormatUnpadded());
    table.AddRowById(23180, d.m_PurgeFillPressure.GetTextWithUnit(0));
    table.AddRowById(23181, d.m_NumCycles.FormatUnpadded());
    table.AddRowById(23182, d.m_CycleFillPressure.GetTextWithUnit(0));
    // A stored mode other than these two adds neither row.
    if (d.m_uEquilMode == eEquilByTime)
        table.AddRowById(23128, d.m_EquilTime.GetTextWithUnit(0));
    else if (d.m_uEquilMode == eEquilByRate)
        table.AddRowById(23127, d.m_EquilRate.GetTextWithUnit(0));
    table.AddYesNoRowById(23185, d.m_uUseRunPrecision != 0);
    if (d.m_uUseRunPrecision != 0)
        table.AddRowById(23186,
                         CStr(MakeFormat(L"%s%%") % d.m_RunPrecision.FormatUnpadded().Text()));
    // A type from a newer program has no name of its own here.
    table.AddRowById(23195, d.m_uAnalysisType <= eAnalFoam5 ? CStr(23196u + d.m_uAnalysisType)
                                                            : NMeta::MakeUnknownText());
    // Foam types end with the density and get no trace rows. Type 4 shows pressures 0 to 2 under
    // labels 23202 to 23204, type 5 shows 3 and 4 under 23205 and 23206, types 1 to 3 show none.
    // An unknown type such as 9 also comes this way and gets the density alone.
    if (d.m_uAnalysisType != eAnalStandard)
    {
        if (d.m_uAnalysisType == eAnalFoam4)
            for (unsigned int i = 0; i < 3; ++i)
                table.AddRowById(23202 + i, d.m_FoamFillPressure[i].GetTextWithUnit(0));
        else if (d.m_uAnalysisType == eAnalFoam5)
            for (unsigned int i = 3; i < 5; ++i)
                table.AddRowById(23202 + i, d.m_FoamFillPressure[i].GetTextWithUnit(0));
        table.AddRowById(23207, d.m_ExpectedDensity.GetTextWithUnit(0));
        return table.GetTable();
    }
    // A trace that is switched off gets its yes/no row and nothing else, so its stored counts stay
    // out of the report.
    auto const traces = [&table](unsigned int uiLabel, std::uint16_t uwOn,
                                 UKynEquilDataCycles const& cycles,
                                 UKynEquilDataPoints const& points)
    {
        table.AddYesNoRowById(uiLabel, uwOn != 0);
        if (uwOn == 0)
            return;
        table.AddRowById(23189, CStr(FormatFromStringId(23190) % cycles.GetValue()));
        table.AddRowById(23193, CStr(FormatFromStringId(23194) % points.GetValue()));
    };
    traces(23187, d.m_uCollectP1Traces, d.m_P1TraceCycles, d.m_P1TracePoints);
    traces(23188, d.m_uCollectP2Traces, d.m_P2TraceCycles, d.m_P2TracePoints);
    return table.GetTable();
}
} // namespace NKyn

CCoordSubset* CreateAnalysisConditions4170(CFileSpec const& path, int iMode)
{
    return new NKyn::CAnalysisCond4170(GetDocumentFileManager(), path, iMode);
}
