// The analysis conditions: how the instrument measures a sample (purges, cycles, their fill
// pressures, when a pressure counts as settled, early stop on run precision, which
// equilibration traces are kept, and the foam analysis type with its extra values). The
// record lives in a part (type 1403) of every sample and method, and alone in an ".ANC"
// file from which samples and methods take their conditions. The part owns the record.
//
// Stored body of the record (after the part's version byte, 4; little-endian):
//
//   name, second text        CStr stored form each (versions 1-3: 41 narrow bytes each)
//   u16 purges, f64 purge fill pressure, u16 cycles, f64 cycle fill pressure,
//   u16 equilibration mode, f64 rate, f64 time, u16 use run precision, f64 run precision,
//   u16 collect P1, u16 P1 cycles, u16 P1 points, u16 collect P2, u16 P2 cycles,
//   u16 P2 points, u16 analysis type, f64 expected density, 5 x f64 foam fill pressures
//                            110 bytes after the texts
//
// Versions 1 and 2 lack some trace fields and hold a point count twice (the second one
// counts); version 1 has no P1 trace switch or cycle count.
#pragma once

#include "coordsubset.h"
#include "instrumentquantities.h"

#include <array>
#include <cstddef>
#include <memory>

class CVXBaseView;

namespace NKyn
{
class CNoviceAnlCondSubEditor;

enum EEquilType : std::uint16_t
{
    eEquilByRate = 0,
    eEquilByTime = 1
};

// 0 a standard analysis, 1 to 5 the foam methods; 2 runs a repeat analysis.
enum EAnalType : std::uint16_t
{
    eAnalStandard = 0,
    eAnalFoam1 = 1,
    eAnalFoam2 = 2,
    eAnalFoam3 = 3,
    eAnalFoam4 = 4,
    eAnalFoam5 = 5
};

class CAnalCond4170Data : public NMeta::IsDataContainer
{
public:
    enum : unsigned int
    {
        eTextDefaultName = 1835,
        eTextDefaultSecond = 3274,
        eNarrowTextBytes = 41,
        eFixedBytes = 110
    };

    CAnalCond4170Data();

    void Clear();
    // The body of the given stored version into this record; fields the version lacks keep
    // their defaults. Nonzero when the stream is still good after the last item.
    std::int16_t ReadBody(std::istream& is, std::uint8_t ubVersion);
    std::int16_t WriteBody(std::ostream& os) const;
    // Bytes of the body.
    std::uint32_t GetBodySize() const;

    CStr m_sName;
    CStr m_sSecondText;
    UKynNumPurges m_NumPurges;
    DKynFillPressure m_PurgeFillPressure;
    UKynNumCycles m_NumCycles;
    DKynFillPressure m_CycleFillPressure;
    EEquilType m_uEquilMode = eEquilByRate;
    DKynEquilRate m_EquilRate;
    DKynEquilTime m_EquilTime;
    std::uint16_t m_uUseRunPrecision = 0;
    DKynRunPrecPercentFullScale m_RunPrecision;
    std::uint16_t m_uCollectP1Traces = 0;
    UKynEquilDataCycles m_P1TraceCycles;
    UKynEquilDataPoints m_P1TracePoints;
    std::uint16_t m_uCollectP2Traces = 0;
    UKynEquilDataCycles m_P2TraceCycles;
    UKynEquilDataPoints m_P2TracePoints;
    EAnalType m_uAnalysisType = eAnalStandard;
    DKynDensity m_ExpectedDensity;
    std::array<DKynFillPressure, 5> m_FoamFillPressure{};
};

class CAnalysisCond4170 : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eType = 1403
    };
    enum : unsigned int
    {
        eTextReportTitle = 3322
    };

    // A part of a document.
    explicit CAnalysisCond4170(CCoordSubset* pParent);
    // An analysis-conditions document on its own file.
    CAnalysisCond4170(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CAnalysisCond4170() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eType); }
    CStr const& GetTitle() override { return m_pData->m_sName; }
    void SetTitle(CStr const& sText) override { m_pData->m_sName = sText; }
    // A top-level part also names its file: application, version, kind, title.
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    // The conditions editor in the frame, when its form exists; whether it did.
    int CreateEditors(CContainer* pFrame) override;
    // The basic sample editor's conditions combo; the host owns it.
    CNoviceAnlCondSubEditor* CreateNoviceSubEditor(CVXBaseView* pHost);

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 4; }
    // One parameter table after the previous item; nothing without a report type.
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    CAnalCond4170Data& GetData() { return *m_pData; }
    CAnalCond4170Data const& GetData() const { return *m_pData; }

    // The member-description registration reaches the record by position.
    std::unique_ptr<CAnalCond4170Data> m_pData;
};
} // namespace NKyn

// The factory of type 1403: an analysis-conditions document on the path; the caller owns it.
CCoordSubset* CreateAnalysisConditions4170(CFileSpec const& path, int iMode);
