// The SPC options document ("*.SPC", type 596): which sample files take part, which SPC
// variables are followed, which SPC reports are made and where they go, and the SPC store:
// one CSPCData per sample file, in file-name order and in time order. CSPCReportOpt is the
// platform's part; NKyn::CSPCOpt is this instrument's, which extracts the values.
//
// Options record (version 4): the report options body, u16 recalculate, u16 label points,
// the sample list, the variable list, the report destination and the store, each nested
// record with its own version byte.
// Sample list (version 3): u16 whole folder, u16 count, count file specs. Versions 1 and 2
// (read only) carry an ignored text (1), byte, u16 and file spec before the files.
// Store (version 1): u16 count, count CSPCData records in file-name order.
#pragma once

#include "filespec.h"
#include "reportdest.h"
#include "reportoptionsbase.h"
#include "spcdata.h"
#include "spcvariable.h"

#include <cstdint>
#include <memory>
#include <vector>

class CParameterTable;
class CReportModel;
class CReportTypeData;
class CSPCReportOpt;
class CSPCGraphSet;

class CSPCSampleList : public CDataContainer
{
public:
    enum : std::uint32_t
    {
        eMinFileBytes = 10 // the stored form of an empty path
    };

    explicit CSPCSampleList(std::int32_t lInstrumentKind = 0);
    ~CSPCSampleList() override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 3; }

    // The whole folder of the first entry when the flag is set, else the entries.
    std::vector<CFileSpec> ResolveFiles() const;
    // The folder's "*.SMP" files, leaving out status 8 and other instruments' files; empty
    // for a missing folder.
    static std::vector<CFileSpec> ListFolderSamples(CFileSpec const& folder,
                                                    std::int32_t lInstrumentKind);
    // This instrument's samples chosen in the file list dialog; false, and nothing changed,
    // when it is cancelled.
    bool SelectSamples(CStr const& sTitle);

    std::int32_t m_lInstrumentKind;
    std::uint16_t m_uwWholeFolder = 0;
    std::vector<CFileSpec> m_Files;
};

class CSPCAllData : public CDataContainer
{
public:
    enum EOrder : int
    {
        eByTime = 0,
        eByFile = 1
    };

    explicit CSPCAllData(CSPCReportOpt* pOwner = nullptr);
    ~CSPCAllData() override;

    void Clear() override;
    std::uint32_t GetSize() override;
    // Fails at once without an owner.
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::size_t GetCount() const { return m_ByFile.size(); }
    // The shared empty record past the end.
    std::shared_ptr<CSPCData> GetRecord(std::size_t uiIndex, int iOrder) const;
    CStr GetSampleText(std::size_t uiIndex, int iOrder) const;
    CFileSpec GetSampleFile(std::size_t uiIndex, int iOrder) const;
    TTime64 GetSampleTime(std::size_t uiIndex, int iOrder) const;
    bool HasValue(std::size_t uiIndex, CBaseSPCVariable const* pVariable, int iOrder) const;
    TFormattedNumeric<double> GetNumericValue(std::size_t uiIndex,
                                              CBaseSPCVariable const* pVariable, int iOrder) const;
    std::size_t CountValues(CBaseSPCVariable const* pVariable) const;
    std::size_t ConvertIndex(std::size_t uiIndex, int iFrom, int iTo) const;
    double GetAxisValue(std::size_t uiIndex, int iKind) const;
    TTime64 GetFirstTime() const { return m_tFirst; }
    TTime64 GetLastTime() const { return m_tLast; }

    // From the sample files again; false unless the owner is bound to a file.
    bool Rebuild();
    void SortByTime();
    // Into file-name order, before equal names.
    void InsertByFile(std::shared_ptr<CSPCData> pRecord);

    void SetOwner(CSPCReportOpt* pOwner) { m_pOwner = pOwner; }

private:
    std::vector<std::shared_ptr<CSPCData>> const& Order(int iOrder) const
    {
        return iOrder == eByFile ? m_ByFile : m_ByTime;
    }

    std::vector<std::shared_ptr<CSPCData>> m_ByTime;
    CSPCReportOpt* m_pOwner;
    TTime64 m_tFirst = 0;
    TTime64 m_tLast = 0;
    std::vector<std::shared_ptr<CSPCData>> m_ByFile;
};

class CSPCReportOpt : public CReportOptionsBase
{
public:
    enum : std::uint16_t
    {
        eType = 596
    };
    enum : unsigned int
    {
        eTextOptionsName = 3740,
        eSaveTemplate = 1260,
        eSaveCheckId = 1023,
        eSaveAsTemplate = 1268,
        eTextNoSamples = 2644,
        eTextNoReport = 3075,
        eTextErrorPage = 3111,
        eTextModelTitle = 2656,
        eTextNoTime = 2293,
        eTextFirstTime = 2294,
        eTextLastTime = 2295,
        eTextNow = 2296,
        eTextVariables = 3741,
        eTextSamples = 3742,
        eTextRecalc = 3743,
        eTextLabelPoints = 3744
    };

    ~CSPCReportOpt() override;

    // The store and its question, then the part.
    int Save(CFileSpec const& path) override;
    // Under another file, without the store: form 1268 asks first when the store holds
    // records, and a No saves nothing (and answers 1).
    int SaveAs(CFileSpec const& path);
    std::int16_t Reload(CSubsetFile* pFile) override;
    // The segment, then the file's attributes when the options are its top-level part.
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    CStr GetOptionsLabel() override { return CStr(static_cast<unsigned int>(eTextOptionsName)); }

    CBaseSPCVarList& GetVarList() { return *m_pVarList; }
    CSPCSampleList& GetSampleList() { return m_SampleList; }
    CSPCAllData& GetAllData() { return m_AllData; }
    bool GetLabelPoints() const { return m_uwLabelPoints != 0; }
    // The options' own destination, else a shared screen destination.
    CReportDest& GetReportDest();
    std::vector<std::shared_ptr<CSPCData>> ExtractSPCData(CFileSpec const& file,
                                                          TSPCVariables const& variables);
    // The one record of a sample file, never null.
    virtual std::shared_ptr<CSPCData> ExtractSampleData(CFileSpec const& file,
                                                        TSPCVariables const& variables) = 0;
    // Each graph set's place among those with the same variables, 0 when alone.
    void NumberGraphSets();
    // The samples, the variables and the two flags.
    void AddOwnParameters(CParameterTable& table) override;
    // Every SPC report's pages into the model, an error page for a report without any.
    void BuildReport(CReportModel& model);
    void AddReportHeader(CReportTypeData* pPage, TTime64 tFirst, TTime64 tLast);
    // The reports of the listed samples at the options' destination.
    void ShowReports();
    // Binds the main menu's SPC command; nothing without the main menu.
    static void SetupMenuProcessing();

    std::uint16_t m_uwRecalc = 1;
    std::uint16_t m_uwLabelPoints = 0;

protected:
    CSPCReportOpt(CFileManager* pHub, CFileSpec const& path, int iMode,
                  std::unique_ptr<CBaseSPCVarList> pVarList);

    std::unique_ptr<CBaseSPCVarList> m_pVarList;
    CSPCSampleList m_SampleList;
    std::unique_ptr<CReportDest> m_pReportDest;
    CSPCAllData m_AllData;

private:
    // Whether the store goes into the file; asks when the settings say so.
    bool KeepStoreOnSave();
};

namespace NKyn
{
class CSPCOpt : public CSPCReportOpt
{
public:
    // The new options take owning copies of the default reports.
    CSPCOpt(CFileManager* pHub, CFileSpec const& path, int iMode,
            CReportListBase const* pDefaultReports);
    ~CSPCOpt() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eType); }
    std::uint8_t GetVersion() override { return 4; }
    // The options editor, when its form can be measured.
    int CreateEditors(CContainer* pFrame) override;
    std::shared_ptr<CSPCData> ExtractSampleData(CFileSpec const& file,
                                                TSPCVariables const& variables) override;

    CSPCVarList& GetSPCVarList() { return static_cast<CSPCVarList&>(*m_pVarList); }
};
} // namespace NKyn
