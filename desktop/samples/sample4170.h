// NKyn::CSample4170: the sample document of this instrument, kept in a "*.SMP" file (type
// 1401). Beside what CSampleBase owns (the sample-ID control and the log) it owns four parts,
// each one segment of the same file: the sample information (1402), the analysis conditions
// (1403), the collected data of the run (1405) and the report options (1404). The method
// and the default sample (method4170.h, defaultsample4170.h) are samples that differ only in
// what they read and write.
#pragma once

#include "collecteddata4170.h"
#include "foamgeometry.h"
#include "samplebase.h"

#include <cstdint>

class CFileSpec;

namespace NKyn
{
class CAnalysisCond4170;
class CReportOptionsBase4170;
class CSampleInfo4170;

class CSample4170 : public CSampleBase
{
public:
    enum : std::uint16_t
    {
        eType = 1401,
        eCollectedDataType = 1405,
        eDynamicFirst = 2000,
        eDynamicLast = 3409
    };
    enum : unsigned int
    {
        eTextInformationHeading = 1821,
        eTextCupHeading = 23900,
        eTextConditionsHeading = 1835,
        eTextReportOptionsHeading = 1898,
        eTextFlaggedResultsHeading = 1916,
        eTextResultsHeading = 1917
    };
    enum : std::uint16_t
    {
        // NotifyChange bits after which a run's data no longer fit the sample.
        eChangeClearsData = 0x0004 | 0x0008
    };

    // The parts start at their defaults and read their segments when the file has them.
    CSample4170(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CSample4170() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eType); }
    int Save(CFileSpec const& path) override;
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    int CreateEditors(CContainer* pFrame) override;
    int CreateBasicEditor(CContainer* pFrame) override;
    // The report pages: the interactive pages of the report list's entries.
    int GetReportCount() override;
    CStr GetReportName(int iIndex) override;
    // A page that cannot be made leaves the basic editor, with message 1771.
    std::int16_t ShowReport(CContainer* pFrame, int iIndex) override;
    void Clear() override;

    CSampleInformationBase* GetSampleInformation() override;
    CSampleInformationBase const* GetSampleInformation() const override;
    CollectedDataBase* GetCollectedData() override;
    CollectedDataBase const* GetCollectedData() const override;
    bool CanRun() override;
    int ApplyMethod(CFileSpec const& path, bool fForce) override;
    bool ChooseReports() override;
    int GetSelectedReportCount() override;
    // The selected reports, or the foam report of a foam analysis; nothing without a run.
    void GenerateReports(CReportModel& model, bool fMayAsk) override;
    // The sample's tables in what the destination's content mode asks for.
    void ReportForDestination(CReportTypeData* pType, CReportModel* pModel,
                              CReportDest const& destination) override;
    std::int16_t SaveCollectedData(CSubsetFile* pFile) override;
    void BuildNewSampleId(NewSampleIDControl& out, CFileSpec const& target,
                          CFileSpec const& source) override;

    // The sample's tables for an export with the instrument's options; any other options
    // add nothing.
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    void NotifyChange(std::uint16_t uwFlags);
    CSampleInfo4170& GetInfo() { return *m_pSampleInfo; }
    CAnalysisCond4170& GetAnalysisConditions() { return *m_pAnalysisConditions; }
    CCollectedData4170& GetCollected() { return *m_pCollectedData; }
    CReportOptionsBase4170* GetReportOptions() { return m_pReportOptions; }
    bool IsStandardAnalysis() const;
    void GetFoamInputs(SFoamInputs& in) const;
    void ComputeGeometricVolume(SFoamGeometry& g) const;
    void ComputeCutSurface(SFoamGeometry& g) const;

protected:
    // What the method and the default sample read and write: own segment, information,
    // conditions, report options and the sample-ID control.
    std::int16_t ReloadSettings(CSubsetFile* pFile);
    std::int16_t WriteSettings(CSubsetFile* pFile);
    // The conditions' and report options' editors after the information's; 1 when all of
    // them were made.
    int CreatePartEditors(CContainer* pFrame, bool fInformation);

private:
    enum : unsigned int
    {
        eClassText = 3434,
        eInformationText = 3435,
        eConditionsText = 3436,
        eReportOptionsText = 3437,
        eCollectedDataText = 3438
    };
    // The member descriptions, registered once at start-up: what the change log of a sample
    // saved while users sign in compares.
    static bool RegisterDescription();
    static bool const ms_fDescribed;

    // Owned; created in this order, deleted in the reverse.
    CSampleInfo4170* m_pSampleInfo = nullptr;
    CAnalysisCond4170* m_pAnalysisConditions = nullptr;
    CCollectedData4170* m_pCollectedData = nullptr;
    CReportOptionsBase4170* m_pReportOptions = nullptr;
};
} // namespace NKyn
