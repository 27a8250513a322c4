// CScrSample: the service-test document, one container file ("*.ZEZ", or "*.ZEZ-067" for
// script family 1; segment 1050 or 1620) with four parts: the sample information, the
// analysis conditions with the script, the report options with the report list and the
// collected tables of the run, beside the sample log of the sample base. Its own record is
// the version byte alone.
//
// A run holds the document in mode 5 and saves only the collected data and the log; modes 7
// and 9 save everything, other modes save through the base.
#pragma once

#include "samplebase.h"

#include <cstdint>

class CFrameSamples;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;
class CScrAnalysisCond;
class CScrCollectedData;
class CScrReportOpt;
class CScrSampleInfo;

class CScrSample : public CSampleBase
{
public:
    enum : unsigned int
    {
        eTextOpenFailed = 2061,
        eTextChooseDocuments = 2080,
        eTextNoFreeName = 2392,
        eTextParametersHeader = 2070,
        eTextParameterReport = 2092,
        eTextFileLabel = 2183,
        eTextReportsHeader = 2202,
        eTextStartLabel = 2207,
        eTextEndLabel = 2208,
        eTextPrintedLabel = 2209,
        eTextSummaryTitle = 2710,
        eTextSummaryTable = 2711,
        eTextAllPassed = 2712,
        eTextWithin = 2713,
        eTextOutside1 = 2714,
        eTextOutside2 = 2715,
        eTextOutsideBoth = 2716,
        eTextNotEvaluated = 2717
    };
    enum : std::uint16_t
    {
        eLastSequence = 59999
    };

    CScrSample(std::uint32_t iFamily, CFileManager* pHub, CFileSpec const& path, int iMode,
               bool fReportErrors);
    ~CScrSample() override;
    CScrSample(CScrSample const&) = delete;
    CScrSample& operator=(CScrSample const&) = delete;

    std::int16_t GetSubsetId() override;
    int ShowOpenError() override;
    int Save(CFileSpec const& path) override;
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    void Clear() override;
    // The three part editors, or the basic editor; 1 when all were made.
    int CreateEditors(CContainer* pFrame) override;
    int CreateBasicEditor(CContainer* pFrame) override;

    CSampleInformationBase* GetSampleInformation() override;
    CSampleInformationBase const* GetSampleInformation() const override;
    CollectedDataBase* GetCollectedData() override;
    CollectedDataBase const* GetCollectedData() const override;
    std::int16_t SaveCollectedData(CSubsetFile* pFile) override;
    void BuildNewSampleId(NewSampleIDControl& /*out*/, CFileSpec const& /*target*/,
                          CFileSpec const& /*source*/) override
    {
    }

    // Bound, with all four parts bound.
    bool IsOpened() const { return m_fOpened; }
    // The information, conditions and report options from another file; only for a document
    // that has not run (status 8).
    bool LoadPartsFrom(CFileSpec const& path);
    std::uint16_t CountEnabledReports() const;
    int GetSelectedReportCount() override { return CountEnabledReports(); }

    // The run's reports: the pass/fail summary page, then each enabled report shown for the
    // collected data as its own report type. The last report's last item when that report
    // was written, else null.
    CReportDataItemBase* GenerateReports(CReportModel& model);
    void GenerateReports(CReportModel& model, bool /*fMayAsk*/) override { GenerateReports(model); }
    void AddReportHeader(CReportTypeData& type, bool fFirstPage);
    // Nothing when no report has a judged result.
    void AddSummaryPage(CReportModel& model);
    // The parameter report: the header, each part's settings, the collected data's unless
    // the document has not run, and the log.
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    // The parameter report as a model of its own, titled with the file's name.
    void BuildParameterReport(CReportModel& model);

    std::uint32_t GetFamily() const { return m_iFamily; }
    CScrSampleInfo& GetInfo() { return *m_pInfo; }
    CScrAnalysisCond& GetConditions() { return *m_pCond; }
    CScrReportOpt& GetReportOptions() { return *m_pReportOpt; }
    CScrCollectedData& GetCollected() { return *m_pCollected; }

private:
    CReportDataItemBase* AddParameterTables(CReportModel& model, CReportTypeData& type,
                                            CStr const& sFileLabel);
    bool HasAllParts() const { return m_pInfo && m_pCond && m_pReportOpt && m_pCollected; }

    std::uint32_t m_iFamily;
    bool m_fOpened = false;
    // Owned; made in this order, deleted in the reverse.
    CScrSampleInfo* m_pInfo = nullptr;
    CScrAnalysisCond* m_pCond = nullptr;
    CScrReportOpt* m_pReportOpt = nullptr;
    CScrCollectedData* m_pCollected = nullptr;
};

// The file factories of the two families (codes 1050 and 1620): documents that report their
// open errors.
CCoordSubset* CreateScrSample(CFileSpec const& path, int iMode);
CCoordSubset* CreateScrSample067(CFileSpec const& path, int iMode);

// The family's document kinds with the main window and its part factories; any family but 0
// and 1 registers nothing.
void RegisterServiceTestDocuments(std::uint32_t iFamily);

// The unit's command: the documents the user chooses in the family's folder, each opened
// for editing in its frame; one that does not open has shown why.
void OpenServiceTestDocuments(int iFamily);

// The frame's answer about samples that counts a service-test document as a sample too, so
// that its frame offers the full editor and a signed-in user's change log records its edits;
// every other question, and every other part, goes to pPrevious. Wrapping the answer itself
// again changes nothing.
CFrameSamples& WrapFrameSamples(CFrameSamples* pPrevious);

// The name of a new document in folder (the data kind 4 folder when empty): prefix, the
// serial's first four characters and a five-digit number, from uwSequence up to the first
// free one, which uwSequence keeps. Prefix and serial become safe file-name text. When
// every number up to 59999 is taken, message 2392 and false: no name.
bool BuildServiceTestFileName(CScrSample const& document, CFileSpec& path,
                              std::uint16_t& uwSequence, CStr const& sSerial, CStr const& sFolder);
