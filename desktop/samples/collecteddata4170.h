// NKyn::CCollectedData4170: what a run of this instrument stores in its sample (segment 1405
// of the sample file): every cycle's pressures, temperature, elapsed time and exclusion
// byte, for the analysis and a repeat analysis, the unit's calibration sets and the one the
// run used, so that volumes can be computed again from the stored pressures at any time.
// The equilibration traces lie in a sequential segment of their own in the same file,
// appended record by record while the run goes on. Views follow the part through at most
// five observer slots (not owned); an update bracket makes them hear once per reply.
//
// Stored body after the version byte (6; 1 to 6 read), little-endian:
//
//   CollectedDataBase head (collecteddatabase.h)
//   u16 trace segment id; u16 analysis type; f32 nominal cell volume; u16 first option flag
//   u16 selected set; 3 x f64 cell volumes; 3 x f64 expansion volumes
//   3 x CStr set names; u16 number of sets                          (version 5 on)
//   analysis P1, P2, temperature (u32 n, n x f32); elapsed (u32 n, n x u32);
//   exclusion (u32 n, n bytes); the same five arrays of the repeat analysis
//   u16 P1 trace count                                              (version 4 on)
//   u16 P2 trace count
//   analysis exclusion source, repeat exclusion source (u32 n, n bytes) (version 2 on)
//   u16 reversed volume formula                                     (version 3 on)
//   u16 trace kinds flag                                            (version 6 on)
//
// Every array count is at most 10,000,000 and must fit in the bytes that are there.
// Exclusion sources: 0 none yet, 1 the instrument's byte; 2 and 3, which stored parts may
// carry, are a user's decision to exclude or include the cycle, which later replies keep and
// a merge of the stored copy does not undo.
//
// Trace record: u16 cycle; u32 elapsed seconds; u16 kind (1 before P1, 2 before P2; only
// when the trace kinds flag is 1, otherwise every record is a P2 trace); u16 n; n x f32.
#pragma once

#include "collecteddatabase.h"
#include "cstr.h"
#include "instrumentquantities.h"
#include "numvect.h"

#include <array>
#include <cstdint>
#include <memory>

class CCalcDensoraCore;
class CReadSegment;

namespace NKyn
{
class CCollectedData4170;

// An observer of the collected data (the live graph of a run).
class CCollDataView
{
public:
    virtual ~CCollDataView() = default;
    virtual void OnCollectedDataChanged(CCollectedData4170& data) = 0;
};

// One calibration set.
struct SCellVolumes
{
    CStr m_sName;
    DKynExpansionVolume m_ExpansionVolume;
    DKynCellVolume m_CellVolume;
};

// One equilibration trace as read back; m_fFound false when no further trace of the
// wanted kind exists.
struct SEquilibrationTrace
{
    std::uint32_t m_ulTime = 0;
    std::uint16_t m_uwCycle = 0;
    CNumVector<float> m_Readings;
    bool m_fFound = false;
};

class CCollectedData4170 : public CollectedDataBase
{
public:
    enum : std::uint16_t
    {
        eSubsetId = 1405,
        eVersion = 6,
        eMaxCycles = 999,
        eMaxTraceCycle = 999,
        eSetCount = 3,
        eObserverSlots = 5,
        eKindP1 = 1,
        eKindP2 = 2,
        eKindsNone = 0,
        eKindsPresent = 1,
        eKindsUndecided = 2,
        eAnalysisTypeRepeat = 2
    };
    enum : unsigned int
    {
        eClassText = 3438,
        eTextTracesFull = 23821
    };

    using TFloats = CNumVector<float>;
    using TSeconds = CNumVector<std::uint32_t>;
    using TBytes = CNumVector<unsigned char>;

    // The six arrays of one cycle set.
    struct SCycleSet
    {
        TFloats m_P1;
        TFloats m_P2;
        TFloats m_Temperature;
        TSeconds m_Elapsed;
        TBytes m_Exclusion;
        TBytes m_ExclusionSource;
    };

    // A part of the sample document pParent, bound at once and read when the file holds its
    // segment (a new sample's file has none: nothing to read, no error to show).
    explicit CCollectedData4170(CCoordSubset* pParent);
    // A top-level client of the file at path on the hub (the stored copy that a refused
    // write merges), bound and read in the same way.
    CCollectedData4170(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CCollectedData4170() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSubsetId); }
    void OnNotify(SSubsetKey const& key, CBaseRequest& notification) override;
    std::int16_t MergeStoredAndWrite(CSubsetFile* pFile) override;
    std::uint32_t GetAnalysisCycleCount() const override { return GetCycleCount(); }

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return eVersion; }
    bool IsEditable() override { return false; }
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    // Cycles and traces, as the run stores them.
    void PutAnalysisCycle(float fP1, float fP2, float fTemperature, std::uint32_t ulSeconds,
                          unsigned char ubExclusion, std::uint16_t uwCycle);
    void PutRepeatCycle(float fP1, float fP2, float fTemperature, std::uint32_t ulSeconds,
                        unsigned char ubExclusion, std::uint16_t uwCycle);
    void AddEquilibrationTrace(std::uint16_t uwCycle, std::uint32_t ulSeconds, std::uint16_t uwKind,
                               TFloats const& readings);
    std::uint32_t GetCycleCount() const { return m_Analysis.m_P1.Size(); }
    double GetMeanTemperature() const;

    // Update bracket and observers.
    void BeginUpdate();
    void EndUpdate();
    void NotifyObservers();
    void AddObserver(CCollDataView* pView);
    void RemoveObserver(CCollDataView* pView);

    // Calibration sets; an index of 3 or more means set 0.
    void SetCalibrationSet(unsigned int uiSet, SCellVolumes const& set);
    std::uint16_t SelectCalibrationSet(std::uint16_t uwSet, std::uint16_t uwSetCount);
    DKynCellVolume const& GetCellVolume() const;
    DKynExpansionVolume const& GetExpansionVolume() const;
    SCellVolumes GetCellVolumes(unsigned int uiSet) const;
    CStr GetSelectedSetName() const;
    // The number of sets and the selected set.
    std::array<std::uint16_t, 2> GetCalibrationSelection() const
    {
        return {m_uwSetCount, m_uwSelectedSet};
    }
    // The volume calculator of the selected set: mass 1, no offset.
    CCalcDensoraCore MakeVolumeCalculator() const;

    // Equilibration traces, read side.
    bool HasTraceSegment() const { return m_uwTraceSegment != 0; }
    bool HasTraceKinds() const { return m_uwTraceKinds != eKindsNone; }
    std::shared_ptr<CReadSegment> OpenTraceSegment();
    SEquilibrationTrace ReadTraceRecord(CReadSegment& reader, std::uint16_t uwKind);

    // The run's settings and the stored fields.
    std::uint16_t GetAnalysisType() const { return m_uwAnalysisType; }
    void SetAnalysisType(std::uint16_t uw) { m_uwAnalysisType = uw; }
    std::uint16_t GetTraceSegmentId() const { return m_uwTraceSegment; }
    float GetNominalCellVolume() const { return m_fNominalCellVolume; }
    void SetNominalCellVolume(float f) { m_fNominalCellVolume = f; }
    std::uint16_t GetFirstOptionFlag() const { return m_uwFirstOption; }
    void SetFirstOptionFlag(std::uint16_t uw) { m_uwFirstOption = uw != 0 ? 1 : 0; }
    std::uint16_t GetReversedFormula() const { return m_uwReversed; }
    void SetReversedFormula(std::uint16_t uw) { m_uwReversed = uw != 0 ? 1 : 0; }
    std::uint16_t GetP1TraceCount() const { return m_uwP1Traces; }
    std::uint16_t GetP2TraceCount() const { return m_uwP2Traces; }
    std::uint16_t GetTraceKindsFlag() const { return m_uwTraceKinds; }
    std::uint16_t GetUpdateCount() const { return m_uwUpdateCount; }
    SCycleSet const& GetAnalysisSet() const { return m_Analysis; }
    SCycleSet const& GetRepeatSet() const { return m_Repeat; }
    // The exclusion byte of an analysis cycle, as the report editors set it; false for a
    // cycle that is not there.
    bool SetExclusion(std::uint32_t ulCycle, unsigned char ubExclusion);
    // The same for a cycle of the repeat analysis.
    bool SetRepeatExclusion(std::uint32_t ulCycle, unsigned char ubExclusion);

private:
    // The member descriptions, registered once at start-up.
    static bool RegisterDescription();
    static bool const ms_fDescribed;

    // Starts the fields and binds the part, reading it when its file holds its segment.
    void Bind();
    void InitFields();
    void ClearFields();
    bool PutCycle(SCycleSet& set, bool fAnalysis, float fP1, float fP2, float fTemperature,
                  std::uint32_t ulSeconds, unsigned char ubExclusion, std::uint16_t uwCycle);
    // Takes the stored copy's run data before a refused write (open mode 4).
    void TakeStored(CCollectedData4170 const& stored);
    void FillOldSetNames();

    std::uint16_t m_uwAnalysisType = 0;
    std::uint16_t m_uwTraceSegment = 0;
    SCycleSet m_Analysis;
    SCycleSet m_Repeat;
    std::uint16_t m_uwSelectedSet = 0;
    std::array<DKynCellVolume, eSetCount> m_CellVolumes;
    std::array<DKynExpansionVolume, eSetCount> m_ExpansionVolumes;
    std::array<CStr, eSetCount> m_SetNames;
    std::uint16_t m_uwSetCount = 0;
    std::uint16_t m_uwReversed = 0;
    float m_fNominalCellVolume = 0.0f;
    std::uint16_t m_uwFirstOption = 0;
    std::uint16_t m_uwP1Traces = 0;
    std::uint16_t m_uwP2Traces = 0;
    std::uint16_t m_uwTraceKinds = eKindsUndecided;
    std::array<CCollDataView*, eObserverSlots> m_apObservers{};
    std::uint16_t m_uwUpdateCount = 0;
};
} // namespace NKyn
