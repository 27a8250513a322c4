/*
 * Keeps the measured cycles of an analysis and of its repeat, the calibration volumes and the
 * counts of equilibration traces, and moves them between memory, the stored segment and the
 * observers. Cycles enter through PutCycle, and observers are told at once unless BeginUpdate
 * holds them back. ReadBody accepts older stored versions, while WriteBody writes the full current
 * layout, whose size GetSize has to match. Trace readings go straight into a sequential segment of
 * the root file; the part itself keeps only their counts and that segment's id. Copies of the part
 * open in different modes stay in step through MergeStoredAndWrite, which stores or merges, and
 * OnNotify, which reads again after a run has written.
 */
#include "collecteddata4170.h"

#include "calcdensora.h"
#include "cycletables.h"
#include "documentlog.h"
#include "samplefamily4170.h"
#include "seqsegment.h"
#include "storedform.h"
#include "subsetfile.h"
#include "typeregistration.h"

#include <bit>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

namespace NKyn
{
namespace
{
constexpr std::uint32_t ulTraceHeadBytes = 8; // cycle, time, n; kind comes on top
// Stored arrays are read as one block of elements.
static_assert(std::endian::native == std::endian::little, "stored arrays are little-endian");

// An array in its stored form: a count above the limit or beyond the bytes that are there
// fails the stream and leaves the array as it was.
template <class T> void ReadArray(std::istream& is, CNumVector<T>& v)
{
    std::uint32_t ulCount = 0;
    if (!NStored::ReadU32(is, ulCount))
        return;
    // The count is tested before the block is allocated, so a damaged count cannot ask for a huge
    // array. Callers read several arrays and test the stream once, because a failed stream stays
    // failed.
    if (ulCount > CNumVector<T>::eMaxStoredCount || !NStored::CanHold(is, ulCount, sizeof(T)))
    {
        is.setstate(std::ios::failbit);
        return;
    }
    CNumVector<T> read(ulCount);
    // A short read sets the stream's fail bit by itself, so returning is enough.
    if (ulCount > 0 &&
        !is.read(reinterpret_cast<char*>(read.Data()), std::streamsize(ulCount) * sizeof(T)))
        return;
    v = std::move(read);
}

template <class T> void WriteArray(std::ostream& os, CNumVector<T> const& v)
{
    v.Write(os);
}

template <class T> std::uint32_t ArraySize(CNumVector<T> const& v)
{
    // Four bytes for the count and then the elements: 10 floats take 44 bytes.
    return 4 + v.Size() * static_cast<std::uint32_t>(sizeof(T));
}

void WriteF32(std::ostream& os, float f)
{
    std::uint32_t ul = 0;
    // The bit pattern is copied with memcpy, since reading a float through an integer pointer is
    // undefined in C++.
    std::memcpy(&ul, &f, 4);
    NStored::WriteU32(os, ul);
}

bool ReadF32(std::istream& is, float& f)
{
    std::uint32_t ul = 0;
    if (!NStored::ReadU32(is, ul))
        return false;
    std::memcpy(&f, &ul, 4);
    return true;
}

void WriteF64(std::ostream& os, double d)
{
    std::uint64_t ull = 0;
    std::memcpy(&ull, &d, 8);
    // The low half goes first, which gives the eight bytes in little-endian order: 1.0, or
    // 0x3FF0000000000000, is written as 0 and then 0x3FF00000.
    NStored::WriteU32(os, static_cast<std::uint32_t>(ull & 0xFFFFFFFFu));
    NStored::WriteU32(os, static_cast<std::uint32_t>(ull >> 32));
}

bool ReadF64(std::istream& is, double& d)
{
    std::uint32_t ulLow = 0;
    std::uint32_t ulHigh = 0;
    // Both halves must be there before d is touched; on failure it keeps its value.
    if (!NStored::ReadU32(is, ulLow) || !NStored::ReadU32(is, ulHigh))
        return false;
    std::uint64_t const ull = (static_cast<std::uint64_t>(ulHigh) << 32) | ulLow;
    std::memcpy(&d, &ull, 8);
    return true;
}

// Grows an array of a set by one cycle, keeping its elements; the block doubles, so that a
// run's cycles arriving one by one are not copied for each.
template <class T> void GrowTo(CNumVector<T>& v, std::uint32_t ulCount)
{
    if (v.Size() >= ulCount)
        return;
    if (ulCount <= v.Capacity())
    {
        // Within the capacity only the size changes. The elements that come into use are set to
        // zero, as they may hold leftovers.
        std::uint32_t const ulOld = v.Size();
        v.SetDim(ulCount, true);
        for (std::uint32_t ul = ulOld; ul < ulCount; ++ul)
            v[ul] = T{};
        return;
    }
    // A full block of 4 asked for a fifth element becomes max(5, 8) = 8; an empty array asked for
    // one gets max(1, 0) = 1. The spare elements are zeroed, and the size is then cut back to the
    // count asked for.
    CNumVector<T> grown(std::max<std::uint32_t>(ulCount, 2 * v.Capacity()));
    for (std::uint32_t ul = 0; ul < grown.Size(); ++ul)
        grown[ul] = ul < v.Size() ? v[ul] : T{};
    grown.SetDim(ulCount, true);
    v = std::move(grown);
}

// The elements of a numeric vector, each by the element kind, named by their position.
template <class T> NMeta::TDescriber VectorKind(NMeta::TDescriber element)
{
    // The element describer is moved into the returned function, which therefore stays usable
    // after VectorKind has returned.
    return [element = std::move(element)](NMeta::SMemberDesc const& desc,
                                          NMeta::STypeValue& node) -> NMeta::STypeValue&
    {
        auto const* pVector = static_cast<CNumVector<T> const*>(desc.m_pMember);
        if (!pVector)
            return NMeta::DescribeOpaqueMember(desc, node);
        NMeta::STypeValue list(CStr(), CStr(), desc);
        for (std::uint32_t ul = 0; ul < pVector->Size(); ++ul)
        {
            // A fresh node for each element, so that the children of the one before are not
            // adopted twice. Positions are named from 1, so element 0 appears as 1.
            NMeta::STypeValue scratch;
            element({&(*pVector)[ul], desc.m_Caption}, scratch);
            NMeta::NDetail::AdoptElementNodes(list, scratch, ul + 1);
        }
        node.m_Children.push_back(std::move(list));
        return node;
    };
}

NMeta::STypeValue& DescribeExclusionSource(NMeta::SMemberDesc const& desc, NMeta::STypeValue& node)
{
    if (!desc.m_pMember)
        return NMeta::DescribeOpaqueMember(desc, node);
    unsigned char const ub = *static_cast<unsigned char const*>(desc.m_pMember);
    // Sources 0 to 3 have consecutive texts, so source 2 shows text 24037. A higher byte shows the
    // unknown text, but its number is still written.
    CStr sDisplay = ub <= 3 ? CStr(24035u + ub) : NMeta::MakeUnknownText();
    return NMeta::AppendValueNode(desc, node, NMeta::WriteUnsigned(ub), std::move(sDisplay));
}

bool ReadExact(CReadSegment& reader, void* p, std::uint32_t ulCount)
{
    std::uint32_t ulGot = 0;
    // A read can succeed and still deliver fewer bytes at the end of the segment, so the count is
    // compared as well.
    return reader.Read(p, ulCount, &ulGot).IsOk() && ulGot == ulCount;
}
} // namespace

// Initialising this constant runs the registration once, while the program's static objects are
// set up.
bool const CCollectedData4170::ms_fDescribed = CCollectedData4170::RegisterDescription();

bool CCollectedData4170::RegisterDescription()
{
    using T = CCollectedData4170;
    using NMeta::NameOf;
    // The arrays lie one level down, inside a set, where a single member pointer of the class
    // cannot reach. The accessor goes first to the set and then to the array.
    auto const set = [](SCycleSet T::*pSet, auto SCycleSet::*pArray)
    {
        return [pSet, pArray](void const* p) -> void const*
        { return &((static_cast<T const*>(p)->*pSet).*pArray); };
    };
    NMeta::TClassRegistration<T> r(NMeta::MakeStringIdText(eClassText));
    r.Base<CollectedDataBase>().Number(&T::m_uwAnalysisType, NameOf(23988));
    for (SCycleSet T::*pSet : {&T::m_Analysis, &T::m_Repeat})
    {
        // Each set takes six consecutive texts: 24001 to 24006 for the analysis and 24007 to 24012
        // for the repeat. A seventh array would need new text ids, because the ranges touch.
        unsigned int const uiFirst = pSet == &T::m_Analysis ? 24001 : 24007;
        r.Member(set(pSet, &SCycleSet::m_P1), VectorKind<float>(NMeta::NumberKind<float>()),
                 NameOf(uiFirst))
            .Member(set(pSet, &SCycleSet::m_P2), VectorKind<float>(NMeta::NumberKind<float>()),
                    NameOf(uiFirst + 1))
            .Member(set(pSet, &SCycleSet::m_Temperature),
                    VectorKind<float>(NMeta::NumberKind<float>()), NameOf(uiFirst + 2))
            .Member(set(pSet, &SCycleSet::m_Elapsed),
                    VectorKind<std::uint32_t>(NMeta::NumberKind<std::uint32_t>()),
                    NameOf(uiFirst + 3))
            .Member(set(pSet, &SCycleSet::m_Exclusion),
                    VectorKind<unsigned char>(NMeta::NumberKind<unsigned char>()),
                    NameOf(uiFirst + 4))
            .Member(set(pSet, &SCycleSet::m_ExclusionSource),
                    VectorKind<unsigned char>(&DescribeExclusionSource), NameOf(uiFirst + 5));
    }
    r.Number(&T::m_uwSelectedSet, NameOf(24013))
        .Elements(&T::m_CellVolumes, NMeta::QuantityKind<DKynCellVolume>(), NameOf(24014))
        .Elements(&T::m_ExpansionVolumes, NMeta::QuantityKind<DKynExpansionVolume>(), NameOf(24015))
        .Elements(&T::m_SetNames, &NMeta::DescribeTextMember, NameOf(24016))
        .Number(&T::m_uwSetCount, NameOf(24017))
        .YesNo(&T::m_uwReversed, NameOf(24018))
        .Number(&T::m_fNominalCellVolume, NameOf(24019))
        .YesNo(&T::m_uwFirstOption, NameOf(24020))
        .Number(&T::m_uwP1Traces, NameOf(24021))
        .Number(&T::m_uwP2Traces, NameOf(24022));
    return r.Register();
}

CCollectedData4170::CCollectedData4170(CCoordSubset* pParent)
    : CollectedDataBase(pParent, eSubsetId)
{
    Bind();
}

CCollectedData4170::CCollectedData4170(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CollectedDataBase(pHub, path, iMode, eSubsetId)
{
    Bind();
}

void CCollectedData4170::Bind()
{
    // The defaults come before any loading, because a failed ReadBody leaves the part's own fields
    // as they are.
    InitFields();
    // A file without the part's segment is a new sample: nothing to read, nothing to report.
    CSubsetFile* pRoot = GetRootFile();
    if (pRoot && pRoot->GetSegmentIds().count(eSubsetId) != 0)
        ConnectAndLoad();
    else
        Connect();
}

CCollectedData4170::~CCollectedData4170() = default;

void CCollectedData4170::InitFields()
{
    ClearFields();
    // A new part has no calibration sets yet, whereas Clear leaves the count at eSetCount. Loading
    // or SelectCalibrationSet sets the real number.
    m_uwSetCount = 0;
}

void CCollectedData4170::ClearFields()
{
    m_uwAnalysisType = 0;
    m_uwTraceSegment = 0;
    m_uwSelectedSet = 0;
    for (unsigned int ui = 0; ui < eSetCount; ++ui)
    {
        m_CellVolumes[ui] = DKynCellVolume();
        m_ExpansionVolumes[ui] = DKynExpansionVolume();
        m_SetNames[ui].Clear();
    }
    m_uwSetCount = eSetCount;
    m_uwReversed = 0;
    m_fNominalCellVolume = 0.0f;
    m_uwFirstOption = 0;
    m_uwP1Traces = 0;
    m_uwP2Traces = 0;
    // Whether trace records carry a kind is settled later, by ReadBody or by the first trace that
    // is written.
    m_uwTraceKinds = eKindsUndecided;
}

void CCollectedData4170::Clear()
{
    CollectedDataBase::Clear();
    ClearFields();
    // A cleared part must not keep an earlier run's cycles to report them again.
    m_Analysis = SCycleSet();
    m_Repeat = SCycleSet();
}

std::uint32_t CCollectedData4170::GetSize()
{
    // This sum must follow WriteBody field by field; a field added there has to be added here too.
    std::uint32_t ulSize = GetStoredSize();
    // The trace segment, analysis type, nominal volume, first option and selected set take 12
    // bytes; the cell and expansion volumes take 24 each, 60 in all. Both factors of 3 stand for
    // eSetCount and have to change with it.
    ulSize += 2 + 2 + 4 + 2 + 2 + 3 * 8 + 3 * 8;
    for (CStr const& s : m_SetNames)
        ulSize += static_cast<std::uint32_t>(s.GetStoredSize());
    ulSize += 2;
    for (SCycleSet const* pSet : {&m_Analysis, &m_Repeat})
        ulSize += ArraySize(pSet->m_P1) + ArraySize(pSet->m_P2) + ArraySize(pSet->m_Temperature) +
                  ArraySize(pSet->m_Elapsed) + ArraySize(pSet->m_Exclusion) +
                  ArraySize(pSet->m_ExclusionSource);
    // The two trace counts, the reversed flag and the trace kinds.
    return ulSize + 2 + 2 + 2 + 2;
}

std::int16_t CCollectedData4170::ReadBody(std::istream& is)
{
    std::uint8_t const ubVersion = GetStoredVersion();
    // Version 0 and versions newer than eVersion are refused, since their layout is not known
    // here.
    if (ubVersion == 0 || ubVersion > eVersion || !ReadHead(is))
        return 0;
    CCollectedData4170 const& self = *this;
    // The body is read into locals and taken over only after the last read has succeeded, so a
    // segment that ends early does not leave the fields below half replaced.
    std::uint16_t uwTraceSegment = 0;
    std::uint16_t uwAnalysisType = 0;
    float fNominal = 0.0f;
    std::uint16_t uwFirstOption = 0;
    std::uint16_t uwSelected = 0;
    std::array<double, eSetCount> adCell{};
    std::array<double, eSetCount> adExpansion{};
    std::array<CStr, eSetCount> names;
    std::uint16_t uwSetCount = 0;
    SCycleSet analysis;
    SCycleSet repeat;
    std::uint16_t uwP1Traces = 0;
    std::uint16_t uwP2Traces = 0;
    std::uint16_t uwReversed = 0;
    // Versions before 6 do not store the kinds, so what this copy has already settled is the
    // starting value and survives reading such a segment.
    std::uint16_t uwKinds = self.m_uwTraceKinds;

    if (!NStored::ReadU16(is, uwTraceSegment) || !NStored::ReadU16(is, uwAnalysisType) ||
        !ReadF32(is, fNominal) || !NStored::ReadU16(is, uwFirstOption) ||
        !NStored::ReadU16(is, uwSelected))
        return 0;
    for (double& d : adCell)
        if (!ReadF64(is, d))
            return 0;
    for (double& d : adExpansion)
        if (!ReadF64(is, d))
            return 0;
    // Set names and their count are stored from version 5 on; for older segments FillOldSetNames
    // makes them up at the end.
    if (ubVersion >= 5)
    {
        for (CStr& s : names)
            s.Read(is);
        if (!is || !NStored::ReadU16(is, uwSetCount))
            return 0;
    }
    // The exclusion sources are not read in this loop: they were added in version 2 and lie behind
    // the trace counts.
    for (SCycleSet* pSet : {&analysis, &repeat})
    {
        ReadArray(is, pSet->m_P1);
        ReadArray(is, pSet->m_P2);
        ReadArray(is, pSet->m_Temperature);
        ReadArray(is, pSet->m_Elapsed);
        ReadArray(is, pSet->m_Exclusion);
    }
    if (!is)
        return 0;
    // Versions before 4 hold only the P2 count, and the P1 count then stays 0.
    if (ubVersion >= 4 && !NStored::ReadU16(is, uwP1Traces))
        return 0;
    if (!NStored::ReadU16(is, uwP2Traces))
        return 0;
    if (ubVersion >= 2)
    {
        ReadArray(is, analysis.m_ExclusionSource);
        ReadArray(is, repeat.m_ExclusionSource);
        if (!is)
            return 0;
    }
    else
    {
        // Version 1 has no sources. Arrays of zeros as long as the exclusions are made, because
        // PutCycle refuses a cycle that one of the arrays lacks; source 0 also lets the
        // instrument's byte replace the stored one.
        analysis.m_ExclusionSource = TBytes(analysis.m_Exclusion.Size());
        repeat.m_ExclusionSource = TBytes(repeat.m_Exclusion.Size());
        for (SCycleSet* pSet : {&analysis, &repeat})
            for (std::uint32_t ul = 0; ul < pSet->m_ExclusionSource.Size(); ++ul)
                pSet->m_ExclusionSource[ul] = 0;
    }
    // Versions before 3 lack the flag, and it is derived from the nominal cell volume: below 10 or
    // above 350 gives 1, so a volume of 1 gives 1 and a volume of 100 gives 0.
    if (ubVersion >= 3)
    {
        if (!NStored::ReadU16(is, uwReversed))
            return 0;
    }
    else
        uwReversed = fNominal < 10.0f || fNominal > 350.0f ? 1 : 0;
    if (ubVersion >= 6 && !NStored::ReadU16(is, uwKinds))
        return 0;
    // Still undecided, the version settles it: trace records have a kind from version 4 on, and
    // those of older segments have none.
    if (uwKinds == eKindsUndecided)
        uwKinds = ubVersion >= 4 ? eKindsPresent : eKindsNone;

    // Nothing below can fail, so the part changes as a whole.
    m_uwTraceSegment = uwTraceSegment;
    m_uwAnalysisType = uwAnalysisType;
    m_fNominalCellVolume = fNominal;
    m_uwFirstOption = uwFirstOption;
    m_uwSelectedSet = uwSelected;
    for (unsigned int ui = 0; ui < eSetCount; ++ui)
    {
        m_CellVolumes[ui] = DKynCellVolume(adCell[ui]);
        m_ExpansionVolumes[ui] = DKynExpansionVolume(adExpansion[ui]);
    }
    m_Analysis = std::move(analysis);
    m_Repeat = std::move(repeat);
    m_uwP1Traces = uwP1Traces;
    m_uwP2Traces = uwP2Traces;
    m_uwReversed = uwReversed;
    m_uwTraceKinds = uwKinds;
    // The nominal cell volume must already be in place here, because FillOldSetNames derives the
    // names from it.
    if (ubVersion >= 5)
    {
        m_SetNames = names;
        m_uwSetCount = uwSetCount;
    }
    else
        FillOldSetNames();
    return 1;
}

void CCollectedData4170::FillOldSetNames()
{
    // Sets stored without names are the unit's cups by its nominal cell volume.
    int const n = static_cast<int>(m_fNominalCellVolume);
    // The volume was cut to a whole number, so 1.0 and 1.9 both count as 1 and give two sets;
    // other values give three. Every name slot is filled, even one beyond the count.
    for (unsigned int ui = 0; ui < eSetCount; ++ui)
        m_SetNames[ui] = GetDefaultCupName(n, static_cast<int>(ui));
    m_uwSetCount = n == 1 ? 2 : 3;
}

std::int16_t CCollectedData4170::WriteBody(std::ostream& os)
{
    // The order here is the order in which ReadBody reads. The complete layout is written even if
    // the part came from an older version, so a new field needs a higher eVersion and a version
    // test in ReadBody.
    WriteHead(os);
    NStored::WriteU16(os, m_uwTraceSegment);
    NStored::WriteU16(os, m_uwAnalysisType);
    WriteF32(os, m_fNominalCellVolume);
    NStored::WriteU16(os, m_uwFirstOption);
    NStored::WriteU16(os, m_uwSelectedSet);
    for (DKynCellVolume const& v : m_CellVolumes)
        WriteF64(os, v.GetValue());
    for (DKynExpansionVolume const& v : m_ExpansionVolumes)
        WriteF64(os, v.GetValue());
    for (CStr const& s : m_SetNames)
        s.Write(os);
    NStored::WriteU16(os, m_uwSetCount);
    for (SCycleSet const* pSet : {&m_Analysis, &m_Repeat})
    {
        WriteArray(os, pSet->m_P1);
        WriteArray(os, pSet->m_P2);
        WriteArray(os, pSet->m_Temperature);
        WriteArray(os, pSet->m_Elapsed);
        WriteArray(os, pSet->m_Exclusion);
    }
    NStored::WriteU16(os, m_uwP1Traces);
    NStored::WriteU16(os, m_uwP2Traces);
    WriteArray(os, m_Analysis.m_ExclusionSource);
    WriteArray(os, m_Repeat.m_ExclusionSource);
    NStored::WriteU16(os, m_uwReversed);
    NStored::WriteU16(os, m_uwTraceKinds);
    // One test at the end is enough, as an earlier write error stays set in the stream.
    return os.good() ? 1 : 0;
}

bool CCollectedData4170::PutCycle(SCycleSet& set, bool fAnalysis, float fP1, float fP2,
                                  float fTemperature, std::uint32_t ulSeconds,
                                  unsigned char ubExclusion, std::uint16_t uwCycle)
{
    // Refused before the arrays grow, so a wrong cycle number cannot enlarge them.
    if (uwCycle >= eMaxCycles)
        return false;
    std::uint32_t const ulCount = set.m_P1.Size();
    // Only the next cycle extends the set. With 3 cycles held, index 3 is appended and index 2
    // overwritten, but index 5 does not grow the arrays and is refused below.
    if (uwCycle == ulCount)
    {
        GrowTo(set.m_P1, ulCount + 1);
        GrowTo(set.m_P2, ulCount + 1);
        GrowTo(set.m_Temperature, ulCount + 1);
        GrowTo(set.m_Elapsed, ulCount + 1);
        GrowTo(set.m_Exclusion, ulCount + 1);
        GrowTo(set.m_ExclusionSource, ulCount + 1);
    }
    // A part read from a file may hold arrays of unequal counts: every one must hold i.
    if (uwCycle >= set.m_P1.Size() || uwCycle >= set.m_P2.Size() ||
        uwCycle >= set.m_Temperature.Size() || uwCycle >= set.m_Elapsed.Size() ||
        uwCycle >= set.m_Exclusion.Size() || uwCycle >= set.m_ExclusionSource.Size())
        return false;
    set.m_P1[uwCycle] = fP1;
    set.m_P2[uwCycle] = fP2;
    set.m_Temperature[uwCycle] = fTemperature;
    set.m_Elapsed[uwCycle] = ulSeconds;
    // For a cycle just appended this is 0, the value GrowTo fills in.
    unsigned char const ubSource = set.m_ExclusionSource[uwCycle];
    // A user's decision stored with the cycle (source 2 exclude, 3 include) outlasts the
    // instrument's byte that every reply repeats.
    if (fAnalysis && (ubSource == 2 || ubSource == 3))
    {
        set.m_Exclusion[uwCycle] = ubSource == 2 ? 1 : 0;
        return true;
    }
    // Without a user's decision the instrument's byte holds. In the analysis, source 1 records
    // that it came from the instrument; the repeat set keeps its source as it was.
    set.m_Exclusion[uwCycle] = ubExclusion;
    if (fAnalysis)
        set.m_ExclusionSource[uwCycle] = 1;
    return true;
}

void CCollectedData4170::PutAnalysisCycle(float fP1, float fP2, float fTemperature,
                                          std::uint32_t ulSeconds, unsigned char ubExclusion,
                                          std::uint16_t uwCycle)
{
    // A refused cycle changes nothing, so the observers are not told.
    if (PutCycle(m_Analysis, true, fP1, fP2, fTemperature, ulSeconds, ubExclusion, uwCycle))
        NotifyObservers();
}

void CCollectedData4170::PutRepeatCycle(float fP1, float fP2, float fTemperature,
                                        std::uint32_t ulSeconds, unsigned char ubExclusion,
                                        std::uint16_t uwCycle)
{
    if (PutCycle(m_Repeat, false, fP1, fP2, fTemperature, ulSeconds, ubExclusion, uwCycle))
        NotifyObservers();
}

namespace
{
bool SetCycleExclusion(CCollectedData4170::SCycleSet& set, std::uint32_t ulCycle,
                       unsigned char ubExclusion)
{
    // Only a cycle already held can be changed; the byte is stored as 0 or 1, whatever non-zero
    // value comes in.
    if (ulCycle >= set.m_Exclusion.Size())
        return false;
    set.m_Exclusion[ulCycle] = ubExclusion != 0 ? 1 : 0;
    return true;
}
} // namespace

bool CCollectedData4170::SetExclusion(std::uint32_t ulCycle, unsigned char ubExclusion)
{
    return SetCycleExclusion(m_Analysis, ulCycle, ubExclusion);
}

bool CCollectedData4170::SetRepeatExclusion(std::uint32_t ulCycle, unsigned char ubExclusion)
{
    return SetCycleExclusion(m_Repeat, ulCycle, ubExclusion);
}

void CCollectedData4170::AddEquilibrationTrace(std::uint16_t uwCycle, std::uint32_t ulSeconds,
                                               std::uint16_t uwKind, TFloats const& readings)
{
    // The record stores its number of readings in 16 bits, hence the limit of 0xFFFF. Empty traces
    // and unknown kinds are not written.
    if (uwCycle > eMaxTraceCycle || readings.Size() == 0 || readings.Size() > 0xFFFF ||
        (uwKind != eKindP1 && uwKind != eKindP2))
        return;
    // Records of an old segment carry no kind: a record with one would make them unreadable.
    if (m_uwTraceKinds == eKindsNone && m_uwTraceSegment != 0)
        return;
    // A reader of the sample (modes 1 to 3) never writes into its file.
    CSubsetFile* pRoot = GetRootFile();
    if (!pRoot || GetOpenMode() <= eModeReadOnly)
        return;
    // The file's sequential segments answer to the client that holds the file: the document.
    CBaseVXI* pClient = GetRoot();
    // Segment id 0 means that there are no traces yet, and a new segment is opened; later traces
    // are added to the one whose id was kept.
    std::shared_ptr<CWriteSegment> pWriter =
        m_uwTraceSegment == 0
            ? pRoot->OpenWriter(pClient)
            : pRoot->OpenWriterFor(pClient, static_cast<std::int16_t>(m_uwTraceSegment));
    if (!pWriter || !pWriter->IsOk())
        return;
    std::vector<unsigned char> record;
    // The head of 8 bytes, 2 for the kind and 4 for each reading: a trace of 3 readings takes 22
    // bytes.
    record.reserve(ulTraceHeadBytes + 2 + 4 * readings.Size());
    auto const put16 = [&record](std::uint16_t uw)
    {
        record.push_back(static_cast<unsigned char>(uw & 0xFF));
        record.push_back(static_cast<unsigned char>(uw >> 8));
    };
    auto const put32 = [&record](std::uint32_t ul)
    {
        for (int i = 0; i < 4; ++i)
            record.push_back(static_cast<unsigned char>((ul >> (8 * i)) & 0xFF));
    };
    // ReadTraceRecord expects this order: cycle, seconds, kind, count, readings. The records have
    // no separators, so a change on one side alone would misplace everything that follows.
    put16(uwCycle);
    put32(ulSeconds);
    put16(uwKind);
    put16(static_cast<std::uint16_t>(readings.Size()));
    for (std::uint32_t ul = 0; ul < readings.Size(); ++ul)
    {
        std::uint32_t ulBits = 0;
        std::memcpy(&ulBits, &readings[ul], 4);
        put32(ulBits);
    }
    // The counts follow what reached the file, so that the run asks again for a lost trace.
    // The write that fills the segment still wrote its record.
    SResultCode const result =
        pWriter->Write(record.data(), static_cast<std::uint32_t>(record.size()));
    // Reaching the size limit is told apart from other errors, as the operator gets a message for
    // it and the record may still be complete.
    bool const fFull = !result.IsOk() && result.GetCode() == CSeqFileSegment::eSizeLimit;
    if (fFull)
        PostDocumentMessageOnce(
            CStr(FormatFromStringId(eTextTracesFull) % pRoot->GetPath().GetPath().Text()));
    // A full segment counts as success only if every byte of this record was written.
    if (!result.IsOk() && !(fFull && pWriter->GetLastCount() == record.size()))
        return;
    if (uwKind == eKindP1)
        ++m_uwP1Traces;
    else
        ++m_uwP2Traces;
    // Kinds and segment id are kept only after a successful write, so a failed first trace leaves
    // the id at 0 and the next one opens a segment again.
    m_uwTraceKinds = eKindsPresent;
    m_uwTraceSegment = static_cast<std::uint16_t>(pWriter->GetId());
    NotifyObservers();
}

double CCollectedData4170::GetMeanTemperature() const
{
    // Excluded cycles are part of the mean too; without cycles the result is 0.
    TFloats const& t = m_Analysis.m_Temperature;
    if (t.Size() == 0)
        return 0.0;
    double dSum = 0.0;
    for (std::uint32_t ul = 0; ul < t.Size(); ++ul)
        dSum += t[ul];
    return dSum / t.Size();
}

void CCollectedData4170::BeginUpdate()
{
    // Calls may nest: observers hear nothing until as many EndUpdate calls have followed.
    ++m_uwUpdateCount;
}

void CCollectedData4170::EndUpdate()
{
    // The test keeps an unmatched call from wrapping the unsigned count to 65535, which would
    // silence the observers. The call below reports only once the count is back at 0.
    if (m_uwUpdateCount > 0)
        --m_uwUpdateCount;
    NotifyObservers();
}

void CCollectedData4170::NotifyObservers()
{
    if (m_uwUpdateCount > 0)
        return;
    // Removing an observer only empties its slot, so a view may take itself off during its own
    // call without shifting the others.
    for (CCollDataView* pView : m_apObservers)
        if (pView)
            pView->OnCollectedDataChanged(*this);
}

void CCollectedData4170::AddObserver(CCollDataView* pView)
{
    // The view takes the first free slot. The number of slots is fixed, and a view that finds none
    // free is not notified. Adding a view twice uses two slots and brings two calls for each
    // change.
    for (CCollDataView*& pSlot : m_apObservers)
        if (!pSlot)
        {
            pSlot = pView;
            return;
        }
}

void CCollectedData4170::RemoveObserver(CCollDataView* pView)
{
    // One slot is freed per call. The slots hold plain pointers, so a view must be removed before
    // it is destroyed.
    for (CCollDataView*& pSlot : m_apObservers)
        if (pSlot == pView)
        {
            pSlot = nullptr;
            return;
        }
}

void CCollectedData4170::SetCalibrationSet(unsigned int uiSet, SCellVolumes const& set)
{
    // An index out of range means set 0, here and in GetCellVolumes, so such a call replaces the
    // first set.
    unsigned int const ui = uiSet < eSetCount ? uiSet : 0;
    m_SetNames[ui] = set.m_sName;
    m_CellVolumes[ui] = DKynCellVolume(set.m_CellVolume.GetValue());
    m_ExpansionVolumes[ui] = DKynExpansionVolume(set.m_ExpansionVolume.GetValue());
}

std::uint16_t CCollectedData4170::SelectCalibrationSet(std::uint16_t uwSet,
                                                       std::uint16_t uwSetCount)
{
    m_uwSetCount = uwSetCount;
    // A choice beyond the given number falls back to the first set: set 2 of 2 becomes 0. The
    // caller gets the index really selected.
    m_uwSelectedSet = uwSet < uwSetCount ? uwSet : 0;
    return m_uwSelectedSet;
}

DKynCellVolume const& CCollectedData4170::GetCellVolume() const
{
    // The selection was checked against the caller's count or came from a file, not against
    // eSetCount, so it is checked again before indexing.
    return m_CellVolumes[m_uwSelectedSet < eSetCount ? m_uwSelectedSet : 0];
}

DKynExpansionVolume const& CCollectedData4170::GetExpansionVolume() const
{
    return m_ExpansionVolumes[m_uwSelectedSet < eSetCount ? m_uwSelectedSet : 0];
}

SCellVolumes CCollectedData4170::GetCellVolumes(unsigned int uiSet) const
{
    unsigned int const ui = uiSet < eSetCount ? uiSet : 0;
    SCellVolumes set;
    set.m_sName = m_SetNames[ui];
    set.m_ExpansionVolume = m_ExpansionVolumes[ui];
    set.m_CellVolume = m_CellVolumes[ui];
    return set;
}

CStr CCollectedData4170::GetSelectedSetName() const
{
    return m_SetNames[m_uwSelectedSet < eSetCount ? m_uwSelectedSet : 0];
}

CCalcDensoraCore CCollectedData4170::MakeVolumeCalculator() const
{
    // The volumes are those of the currently selected set, so the calculator has to be made again
    // after another set is selected.
    return CCalcDensoraCore(GetCellVolume().GetValue(), GetExpansionVolume().GetValue(),
                            m_uwReversed != 0, 1.0, 0.0);
}

std::shared_ptr<CReadSegment> CCollectedData4170::OpenTraceSegment()
{
    CSubsetFile* pRoot = GetRootFile();
    // Without a trace written so far there is no segment, and the caller gets null.
    if (m_uwTraceSegment == 0 || !pRoot)
        return nullptr;
    return pRoot->OpenReader(GetRoot(), static_cast<std::int16_t>(m_uwTraceSegment), false);
}

SEquilibrationTrace CCollectedData4170::ReadTraceRecord(CReadSegment& reader, std::uint16_t uwKind)
{
    // The reader's position is the only state between calls, so repeated calls walk through the
    // segment. Kind 0 is for records stored without a kind and returns the next one; another value
    // skips records until one of that kind comes. An end or a damaged record gives an empty trace.
    SEquilibrationTrace trace;
    for (;;)
    {
        unsigned char aub[4];
        if (!reader.IsOk() || !ReadExact(reader, aub, 2))
            return SEquilibrationTrace();
        std::uint16_t const uwCycle = NStored::GetU16(aub);
        if (!ReadExact(reader, aub, 4))
            return SEquilibrationTrace();
        // The lowest byte comes first: 0x10, 0x27, 0, 0 gives 10000. The top byte is widened to
        // unsigned before the shift, because 128 or more shifted by 24 does not fit a signed int.
        std::uint32_t const ulTime =
            aub[0] | (aub[1] << 8) | (aub[2] << 16) | (static_cast<std::uint32_t>(aub[3]) << 24);
        std::uint16_t uwRecordKind = 0;
        if (uwKind != 0)
        {
            if (!ReadExact(reader, aub, 2))
                return SEquilibrationTrace();
            uwRecordKind = NStored::GetU16(aub);
            // An unknown kind means that the bytes are not a record of this form, and a count read
            // after it would lead nowhere.
            if (uwRecordKind != eKindP1 && uwRecordKind != eKindP2)
                return SEquilibrationTrace();
        }
        if (!ReadExact(reader, aub, 2))
            return SEquilibrationTrace();
        std::uint32_t const ulCount = NStored::GetU16(aub);
        // Only the segment's own bytes are trace records: a count past them ends the search.
        if (reader.GetPosition() > reader.GetDataLength() ||
            std::uint64_t(ulCount) * 4 > reader.GetDataLength() - reader.GetPosition())
            return SEquilibrationTrace();
        // One read for all readings: each read of a segment goes to the file.
        TFloats readings(ulCount);
        if (ulCount > 0 && !ReadExact(reader, readings.Data(), ulCount * 4))
            return SEquilibrationTrace();
        // The readings of an unwanted kind have been read as well, so the position already stands
        // at the next record when the loop goes round.
        if (uwKind == 0 || uwRecordKind == uwKind)
        {
            trace.m_ulTime = ulTime;
            trace.m_uwCycle = uwCycle;
            trace.m_Readings = std::move(readings);
            trace.m_fFound = true;
            return trace;
        }
    }
}

void CCollectedData4170::OnNotify(SSubsetKey const& key, CBaseRequest& notification)
{
    // Keys compare as the hub compares them: a path differing in case is another file.
    if (m_Key.IsEmpty() || key != m_Key || notification.m_lKind != eKindSegmentWritten)
    {
        // Other notifications, and those for other keys, are left to the base class.
        CollectedDataBase::OnNotify(key, notification);
        return;
    }
    int const iMode = GetOpenMode();
    CSubsetFile* pRoot = GetRootFile();
    // Only copies open for editing or rereading follow the file; the copy of the run is the one
    // that wrote it.
    if ((iMode != eModeEdit && iMode != eModeReread) || !pRoot)
        return;
    // Read before the broadcast, so that whoever answers it finds the new cycles here.
    pRoot->ReadSubset(this, false);
    if (m_pHub)
    {
        CBaseRequest again(eKindReadAgain, 1, CBaseRequest::ePayloadNone);
        m_pHub->Broadcast(this, m_Key, again);
    }
}

void CCollectedData4170::TakeStored(CCollectedData4170 const& stored)
{
    // The measured data comes from the stored copy. Calibration volumes, set names and the
    // selected set are not taken, so this copy's own values are the ones written afterwards.
    SetCode(static_cast<std::uint8_t>(stored.GetLetter()));
    SetUnit(stored.GetUnit());
    SetSerial(stored.GetSerial());
    SetFlag(stored.GetFlag());
    SetStartTime(stored.GetStartTime());
    SetEndTime(stored.GetEndTime());
    m_uwAnalysisType = stored.m_uwAnalysisType;
    m_uwTraceSegment = stored.m_uwTraceSegment;
    m_Analysis.m_P1 = stored.m_Analysis.m_P1;
    m_Analysis.m_P2 = stored.m_Analysis.m_P2;
    m_Analysis.m_Temperature = stored.m_Analysis.m_Temperature;
    m_Analysis.m_Elapsed = stored.m_Analysis.m_Elapsed;
    m_fNominalCellVolume = stored.m_fNominalCellVolume;
    m_uwFirstOption = stored.m_uwFirstOption;
    m_uwP1Traces = stored.m_uwP1Traces;
    m_uwP2Traces = stored.m_uwP2Traces;
    m_uwUpdateCount = stored.m_uwUpdateCount;
    m_Repeat.m_P1 = stored.m_Repeat.m_P1;
    m_Repeat.m_P2 = stored.m_Repeat.m_P2;
    m_Repeat.m_Temperature = stored.m_Repeat.m_Temperature;
    m_Repeat.m_Elapsed = stored.m_Repeat.m_Elapsed;
    m_Repeat.m_Exclusion = stored.m_Repeat.m_Exclusion;

    // The stored exclusions win, except where this copy holds a decision of its own (2, 3).
    TBytes exclusion = stored.m_Analysis.m_Exclusion;
    TBytes source = stored.m_Analysis.m_ExclusionSource;
    // Only cycles present in all four arrays are compared. With 5 stored and 3 held here, the
    // first 3 are merged and the last 2 stay as stored.
    std::uint32_t const ulCommon =
        std::min({m_Analysis.m_Exclusion.Size(), m_Analysis.m_ExclusionSource.Size(),
                  exclusion.Size(), source.Size()});
    for (std::uint32_t ul = 0; ul < ulCommon; ++ul)
    {
        // Where the stored copy's source is taken, so is its byte: the instrument's exclusion
        // of a cycle this copy had not heard of yet stays.
        unsigned char const ubOwn = m_Analysis.m_ExclusionSource[ul];
        // An own source of 0 or 1 is no decision and gives way to the stored one, even to a stored
        // 2 or 3.
        if (ubOwn == source[ul] || (ubOwn != 2 && ubOwn != 3))
            continue;
        // An own source 2 against a stored source 1 with byte 0 gives source 2 and exclusion 1; an
        // own 3 gives exclusion 0.
        source[ul] = ubOwn;
        exclusion[ul] = ubOwn == 2 ? 1 : 0;
    }
    // Replaced only after the loop, which still reads this copy's sources; the arrays end up with
    // the stored length.
    m_Analysis.m_Exclusion = std::move(exclusion);
    m_Analysis.m_ExclusionSource = std::move(source);
}

std::int16_t CCollectedData4170::MergeStoredAndWrite(CSubsetFile* pFile)
{
    if (!pFile)
        return 0;
    CFileManager* pHub = GetFileManager();
    if (!pHub)
        return 0;
    // A second, read-only copy of the part gives access to what the file holds now, without
    // touching this one. If it did not get that mode, nothing is written.
    auto pStored = std::make_unique<CCollectedData4170>(pHub, pFile->GetPath(), eModeReadOnly);
    if (pStored->GetOpenMode() != eModeReadOnly)
        return 0;
    switch (GetOpenMode())
    {
    // An editing copy may be older than the file: the stored cycles are taken in first, so that
    // writing its decisions does not drop cycles a run has added since.
    case eModeEdit:
    {
        CSubsetFile* pStoredFile = pStored->GetRootFile();
        if (pStoredFile)
            pStoredFile->ReadSubset(pStored.get(), false);
        TakeStored(*pStored);
        return CCoordSubset::WriteSegment(pFile);
    }
    // This mode has no changes of its own to keep: it takes over the file's state and writes that.
    case eModeReread:
    {
        if (CSubsetFile* pRoot = GetRootFile())
            pRoot->ReadSubset(this, false);
        return CCoordSubset::WriteSegment(pFile);
    }
    // The run's copy holds the newest cycles and writes them without merging. The broadcast
    // follows the write, because the copies that receive it in OnNotify read the file at once.
    case eModeRun:
    {
        std::int16_t const iResult = CCoordSubset::WriteSegment(pFile);
        if (!m_Key.IsEmpty() && m_pHub)
        {
            CBaseRequest written(eKindSegmentWritten, 1, CBaseRequest::ePayloadNone);
            m_pHub->Broadcast(this, m_Key, written);
        }
        return iResult;
    }
    // Copies open in another mode write nothing and report 0.
    default:
        return 0;
    }
}

CReportDataItemBase* CCollectedData4170::AddReportParameters(CReportModel& model,
                                                             CReportTypeData* pReportType,
                                                             CExportOptions* pOptions,
                                                             CReportDataItemBase* pPrevious)
{
    return AddCollectedDataTables(*this, model, pReportType, pOptions, pPrevious);
}
} // namespace NKyn
