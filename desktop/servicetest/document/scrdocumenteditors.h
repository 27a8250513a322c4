// The editors of a service-test document's frame: the basic editor (template 1120: the
// test and operator fields and the prefix) and the editors of the sample information
// (1121), the analysis conditions (1122) and the report options (1124). Each is made with
// new; the frame owns it, nobody owns the part.
#pragma once

#include "editor.h"

class CContainer;
class CScrAnlScriptSubedit;
class CScrRptListSubEdit;
class CScrSegmentedPart;
class CScrSample;
class CScrSampleInfo;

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
        ePrefixChars = 2
    };
    CScrSmpInfoEditor(CContainer* pFrame, CScrSampleInfo& info);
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
