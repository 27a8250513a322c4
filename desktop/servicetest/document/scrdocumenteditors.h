// The editors of a service-test document's frame: the basic editor (template 1120: the
// test and operator fields and the prefix) and the editors of the sample information
// (1121), the analysis conditions (1122) and the report options (1124). Each is made with
// new; the frame owns it, nobody owns the part.
#pragma once

#include "editor.h"

#include <cstdint>

class CContainer;
class CScrAnlScriptSubedit;
class CFileSpec;
class CScrRptListSubEdit;
class CScrSegmentedPart;
class CScrSample;
class CScrSampleInfo;

class CFileSelectComboField;

class CScrSimpleSampleEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 1120,
        ePrefixChars = 3
    };
    CScrSimpleSampleEditor(CContainer* pFrame, CScrSample& document);
};

class CScrSmpInfoEditor : public CVXIEditor
{
public:
    enum : int
    {
        eTemplateId = 1121,
        ePrefix = 504,
        eComments = 1117,
        eSkippable = 1669,
        eNumber = 1670,
        eAddComment = 1664,
        ePrefixChars = 2
    };
    CScrSmpInfoEditor(CContainer* pFrame, CScrSampleInfo& info);

    // A comment of the user's into the document's log; modified when one was added.
    int OnAddComment(zEvent* pEvent = nullptr);

private:
    CScrSampleInfo& m_Info;
};

// The editors of the analysis conditions (1122, title 1500) and of the report options (1124,
// title 1512, and the check list 1521 of the reports, a check enabling its report).
class CScrPartTitleEditor : public CVXIEditor
{
public:
    enum : int
    {
        eConditionsTemplate = 1122,
        eConditionsTitle = 1500,
        eReportOptionsTemplate = 1124,
        eReportOptionsTitle = 1512,
        eReportList = 1521
    };
    CScrPartTitleEditor(CContainer* pFrame, CScrSegmentedPart& part);
    static int TemplateOf(CScrSegmentedPart const& part);

private:
    CScrRptListSubEdit* m_pReports = nullptr; // the options' reports, the view's
    CScrAnlScriptSubedit* m_pSteps = nullptr; // the conditions' steps, the view's
};

// The file buttons of the conditions' and the report options' editors, each where the
// owner's template has it: load the part from another file (1661), add the reports of
// another file (1662, report options only) and save the part as a stand-alone file (1663).
class CScrPartFilesSubEdit : public CSubEditor
{
public:
    enum : int
    {
        eLoad = 1661,
        eAddReports = 1662,
        eSaveAs = 1663
    };
    enum : unsigned int
    {
        eTextLoadConditions = 2082,
        eTextAddReports = 2083,
        eTextLoadReportOptions = 2086,
        eTextSaveConditionsAs = 2088,
        eTextSaveReportOptionsAs = 2089,
        eTextSaveFailed = 2062
    };
    // pReports: the report list's sub-editor of the report options, null for the conditions.
    CScrPartFilesSubEdit(CVXBaseView* pOwner, CScrSegmentedPart& part,
                         CScrRptListSubEdit* pReports);

    int OnLoad(zEvent* pEvent = nullptr);
    int OnAddReports(zEvent* pEvent = nullptr);
    int OnSaveAs(zEvent* pEvent = nullptr);

private:
    bool IsReportOptions() const { return m_pReports != nullptr; }
    // The file chosen in the service folder, empty when none; with the documents' type
    // listed beside the part's own unless it is a save.
    CFileSpec Choose(unsigned int uiTitle, bool fSave) const;

    CScrSegmentedPart& m_Part;
    CScrRptListSubEdit* m_pReports;
};

// The basic editor's choice of the conditions (combo 1501, with their steps read-only) or of
// the report options (combo 1513, with their reports) from the files of the service folder:
// the chosen file's part replaces the document's.
class CScrPartNoviceSubEdit : public CSubEditor
{
public:
    enum : int
    {
        eConditionsCombo = 1501,
        eReportOptionsCombo = 1513
    };
    CScrPartNoviceSubEdit(CVXBaseView* pOwner, CScrSegmentedPart& part);

    CFileSelectComboField* GetCombo() const { return m_pCombo; }
    void Refresh() override;
    int OnFileChosen(zEvent* pEvent = nullptr);

private:
    CScrSegmentedPart& m_Part;
    CStr m_sShown;                             // the part's title, as the combo shows it
    CFileSelectComboField* m_pCombo = nullptr; // owned by the view
    CScrAnlScriptSubedit* m_pSteps = nullptr;  // owned by the view
    CScrRptListSubEdit* m_pReports = nullptr;  // owned by the view
};

// The information editors' button 1661: the information, conditions and report options of
// another service-test document, taken into a document that has not run; and 1663: the
// document saved as another file by the program's Save As, so that its frame follows it.
class CScrDocumentLoadSubEdit : public CSubEditor
{
public:
    enum : int
    {
        eLoad = 1661,
        eSaveAs = 1663
    };
    CScrDocumentLoadSubEdit(CVXBaseView* pOwner, CScrSample& document);
    int OnLoad(zEvent* pEvent = nullptr);
    int OnSaveAs(zEvent* pEvent = nullptr);

private:
    CScrSample& m_Document;
};
