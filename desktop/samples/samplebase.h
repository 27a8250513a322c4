// CSampleBase: the base of every sample document (sample, method, default sample and the
// service-test sample): a top-level part in its own container file that owns the parts of
// one sample. It keeps the sample's status number and writes it as the file's attribute 3,
// keeps several clients of one file consistent through the hub (a run holds the file in
// mode 5, an editor in mode 4), writes the sample attributes on every save, owns the
// sample-ID control and the sample log, and gives runs, reports and editors the sample's
// information and collected data without their knowing the instrument.
//
// Status numbers: 1 analysed, 2 being analysed, 4 marked by the user, 8 not analysed. A
// status set in mode 4, 7 or 9 is written into attribute 3 at once but stays provisional:
// unless the document is saved in place, its destructor writes back the number the file
// held before.
//
// The document's own segment carries no body: the version byte alone.
#pragma once

#include "coordsubset.h"
#include "datetime.h"
#include "resultcode.h"
#include "sampleidcontrol.h"

#include <cstdint>
#include <memory>

class CollectedDataBase;
class CReportDataItemBase;
class CReportDest;
class CReportModel;
class CReportTypeData;
class CSampleInformationBase;
class CSampleLog;

class CSampleBase : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eStatusNone = 0,
        eStatusAnalysed = 1,
        eStatusAnalysing = 2,
        eStatusMarked = 4,
        eStatusNotAnalysed = 8
    };
    enum : int
    {
        eModeRun = 5,
        eModeFurther = 7
    };
    enum : std::int32_t
    {
        eKindOpenForRun = 2,
        eKindSaved = 3,
        eKindStatusQuery = 4,
        eKindStatusChange = 5,
        eKindStatusBroadcast = 10,
        eKindOpenForEdit = 11,
        eStatusRequestType = 4
    };
    enum : int
    {
        eOpenRefusedRun = 2,
        eOpenRefusedEdit = 3,
        eFailureKind = 2,
        eCompactPathChars = 54,
        eHeadingFontSize = 18,
        eHeadingLink = 6
    };
    enum : unsigned int
    {
        eTextStatus0 = 1505, // 1505-1509: statuses 0, 1, 2, 4, 8
        eTextNoReportMade = 1568,
        eTextDefaultMethod = 1833,
        eTextOpenRefusedRun = 2060,
        eTextOpenRefusedEdit = 2064,
        eTextNoReportChosen = 2201,
        eTextNotASample = 2203,
        eTextReportTitle = 2436,
        eTextSampleReport = 2656,
        eTextProvisionalReport = 2657
    };

    // A top-level document on path in one of the hub's open modes; when another client
    // holds the file, it is asked (kind 2 for modes 5 and 7, 11 for 4 and 9) and a refusal
    // is kept in the open result.
    CSampleBase(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CSampleBase() override;

    // The hub rules between the clients of one sample file.
    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    int ShowOpenError() override;
    int Save(CFileSpec const& path) override;
    int CommitIfWritable() override;
    void OnLoad(CSubsetFile& rootFile) override { ReadStatusAttribute(&rootFile); }
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    CStr const& GetTitle() override;
    void SetTitle(CStr const& sText) override;

    void Clear() override;
    std::uint32_t GetSize() override { return 1; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 1; }

    // fMayAsk: the user asked for this one sample's report on the screen, so that a report
    // script not yet trusted may be shown and asked about; never for anything else.
    virtual void GenerateReports(CReportModel& /*model*/, bool /*fMayAsk*/) {}
    virtual CSampleInformationBase* GetSampleInformation() = 0;
    virtual CSampleInformationBase const* GetSampleInformation() const = 0;
    virtual CollectedDataBase* GetCollectedData() = 0;
    virtual CollectedDataBase const* GetCollectedData() const = 0;
    virtual bool CanRun();
    virtual std::uint16_t GetStatus() const { return m_uStatus; }
    virtual SDateTime GetStartTime() const;
    virtual SDateTime GetEndTime() const;
    virtual std::uint16_t GetUnitNumber() const;
    virtual wchar_t GetCodeLetter() const;
    virtual CStr GetSerialText() const;
    virtual std::uint16_t GetFlagWord() const;
    virtual void SetStatus(std::uint16_t uStatus);
    virtual void SetStartTime(TTime64 const& t);
    virtual void SetEndTime(TTime64 const& t);
    virtual void SetUnitNumber(std::uint16_t uw);
    virtual void SetCode(std::uint8_t ub);
    virtual void SetSerialText(CStr const& s);
    virtual void SetFlagWord();
    virtual int ApplyMethod(CFileSpec const& /*path*/, bool /*fForce*/) { return 0; }
    virtual bool ChooseReports() { return true; }
    virtual int GetSelectedReportCount() { return 0; }
    virtual void ReportForDestination(CReportTypeData* /*pType*/, CReportModel* /*pModel*/,
                                      CReportDest const& /*destination*/)
    {
    }
    // Writes the collected data's segment into the file.
    virtual std::int16_t SaveCollectedData(CSubsetFile* pFile) = 0;
    // The sample-ID settings a new sample target made from source gets.
    virtual void BuildNewSampleId(NewSampleIDControl& out, CFileSpec const& target,
                                  CFileSpec const& source) = 0;

    bool HasOpenError() const { return !m_OpenResult.IsOk(); }
    SResultCode const& GetOpenResult() const { return m_OpenResult; }
    // The log as a part of this document; true when it is bound to a file.
    bool CreateSampleLog();
    std::shared_ptr<CSampleLog> GetSampleLog() const { return m_pSampleLog; }
    // Into the sample log; in sign-in mode also into the application log. False when the
    // document has no log or the log took nothing.
    bool LogEvent(SDateTime const& time, CStr const& sText);
    // Every "$" of the sample information's fields 1-3 becomes text, or the identifier of
    // the control's sequence when text is empty.
    void ApplySequenceId(CStr const& sText);
    // With fAdvance the control advances first and the document is saved in place, so that
    // the number persists.
    CStr NextFileName(bool fAdvance, CStr const& sPattern);
    // The sequence number of the counter's control after the search.
    static std::uint32_t SetDefaultFileName(CFileSpec& spec, std::uint16_t uwType);
    static std::uint32_t MakeUniqueFileName(CFileSpec& spec, CSampleBase* pCounter,
                                            CSampleBase* pPatternSource);
    // The method's parts, method text and sample-ID settings; false when the method could
    // not be applied (an analysed sample keeps its settings).
    bool ApplyMethodFile(CFileSpec const& method, bool fNewSample);
    void ResetMethodToDefault();
    void SetSequenceSource(NewSampleIDControl const& control);
    void ResetSampleIdFolder();
    void SetInfoValue2(CStr const& s);
    void SetInfoValue3(CStr const& s);
    CStr GetEndTimeText() const;
    CStr GetStartTimeText() const;
    void SetSecondText(CStr const& s);
    NewSampleIDControl& GetSampleIdControl() { return m_SampleIdControl; }
    std::uint16_t GetStoredStatus() const { return m_uStoredStatus; }

    // A report of the document's data at the destination, in the destination's content.
    virtual void ReportToDestination(CReportDest const& destination);
    // A bold heading of the text below pPrevious (at the top without one), for the export
    // tables of the sample documents.
    static CReportDataItemBase* AddHeading(unsigned int uiTextId, CReportModel& model,
                                           CReportTypeData& type, CReportDataItemBase* pPrevious);
    // Both take the document and delete it before they return. fAtCommand: one sample's
    // report at the user's command, which may ask about its scripts when it goes to the screen.
    static void ReportSample(CSampleBase* pSample, CReportDest const& destination, bool fAskFirst,
                             bool fAtCommand = false);
    static void ReportSampleFile(CFileSpec const& path, CReportDest const& destination,
                                 bool fAskFirst, bool fAtCommand = false);

protected:
    // Attribute 3 as a status: its leading digits; none, or 0, give 8.
    void ReadStatusAttribute(CSubsetFile* pFile);
    // The sample attributes of a save into file: status (when asked), title, version text,
    // kind and method.
    void WriteSampleAttributes(CSubsetFile& file, bool fStatus);
    bool IsTopLevel() const { return m_pParent == nullptr; }

    std::uint16_t m_uStatus = eStatusNone;
    std::uint16_t m_uStoredStatus = 0;
    SResultCode m_OpenResult;
    NewSampleIDControl m_SampleIdControl;
    std::shared_ptr<CSampleLog> m_pSampleLog;
};

// Every status number's text id (1505-1509); 0 for another number.
unsigned int GetSampleStatusTextId(std::uint16_t uStatus);
