// CScrAnalysisCond: the analysis conditions of a service-test document, its test script
// with a title; a part of every document and a stand-alone "*.SAC" file (segment 1052, or
// 1621 for family 1, in both places). The script lives in a separate segment.
#pragma once

#include "scranlscript.h"
#include "scrsegmentedpart.h"

class CScrAnalysisCond : public CScrSegmentedPart
{
public:
    enum : unsigned int
    {
        eTextSettingsTitle = 2071,
        eTextTitleRow = 2072,
        eTextStepColumn = 2094,
        eTextDescriptionColumn = 2095
    };

    CScrAnalysisCond(std::uint32_t iFamily, CCoordSubset* pDocument);
    CScrAnalysisCond(std::uint32_t iFamily, CFileManager* pHub, CFileSpec const& path, int iMode);

    std::int16_t GetSubsetId() override;
    void Clear() override;
    // The title, then the script's steps.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    CScrAnlScript& GetScript() { return m_Script; }

protected:
    CDataContainer& Content() override { return m_Script; }
    std::size_t ContentSizeHint() override { return m_Script.GetSize(); }
    wchar_t const* KindText() const override { return L"AnlCond"; }

private:
    CScrAnlScript m_Script;
};

// The file factories of the two families (codes 1052 and 1621).
CCoordSubset* CreateScrAnalysisCond(CFileSpec const& path, int iMode);
CCoordSubset* CreateScrAnalysisCond067(CFileSpec const& path, int iMode);
