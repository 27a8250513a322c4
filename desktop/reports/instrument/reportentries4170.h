// The working report classes that the report lists construct, beside the summary
// (summaryreport.h): each gives its record a name, its number of sections and interactive
// editors, and whether it has an editor page. Their generators come with their reports;
// until then a selected one makes its report type with its header only.
#pragma once

#include "report4170.h"

#include <memory>

namespace NKyn
{
class CCombinedReportList4170;

class CEquilReportDataEdit : public CEquilReportData
{
public:
    explicit CEquilReportDataEdit(EQuantity eDefault);

    void Clear() override;
    CStr GetName() override;
    int HasEditor() override { return 1; }
    // The table instance when the table flag is set, then the graph instance when set.
    int GetSectionCount() override { return (m_fTable != 0 ? 1 : 0) + (m_fGraph != 0 ? 1 : 0); }
    CStr& GetSectionName(CStr& sOut, int iIndex) override;

    EQuantity m_eDefaultQuantity;
};

class CTabularReportDataEdit : public CTabularReportData
{
public:
    enum ETabReportType : int
    {
        eStandardKind = 0,
        eSecondKind = 1,
        eCombinedKind = 2
    };

    CTabularReportDataEdit(CStr const& sDefaultName, int iKind);

    void Clear() override;
    int HasEditor() override { return 1; }

    CStr m_sDefaultName;
    ETabReportType m_eKind;
};

class CTrendPlotDataEdit : public CTrendPlotData
{
public:
    CTrendPlotDataEdit(NTrendPlot::EXAxis eX, NTrendPlot::EYAxis eY, bool fInteractive);

    void Clear() override;
    CStr GetName() override;
    int HasEditor() override { return 1; }
    int GetPageCount() override { return m_fInteractive ? 1 : 0; }
    CStr GetPageTitle(int /*iIndex*/) override { return GetName(); }
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    // The settings page (trendploteditor.h) beside the requesting editor's, or brought forward.
    void OpenEditor(CVXBaseView* pOwner) override;
    // The interactive page (trendinteractiveeditor.h) in the sample's frame.
    bool OpenInteractiveEditor(CContainer* pFrame, CSample4170& sample, int iIndex) override;
    // The graph (trendplot.h), or text 23251 alone when the concentration cannot be had.
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;

    NTrendPlot::EXAxis m_eInitialXAxis;
    NTrendPlot::EYAxis m_eInitialYAxis;
    bool m_fInteractive;
};

// Stored body: the selection flag, then its own list's whole stored form.
class CCombinedReportDataEdit : public CReport4170
{
public:
    enum : unsigned int
    {
        eTextName = 23845
    };

    CCombinedReportDataEdit();
    ~CCombinedReportDataEdit() override;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    CStr GetName() override { return CStr(static_cast<unsigned int>(eTextName)); }
    int HasEditor() override { return 1; }
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    // A bold centred title, then every instance of every selected entry, in list order.
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;
    // Its page (combinedreport.h) beside the requesting editor's, or that page brought forward.
    void OpenEditor(CVXBaseView* pOwner) override;
    // The selected entries' preparation (a user report's scripts).
    bool NeedsPreparation() const override;
    void Prepare(CSample4170& sample, bool fMayAsk) override;

    CCombinedReportList4170& GetList() { return *m_pList; }

private:
    std::unique_ptr<CCombinedReportList4170> m_pList;
};

class COptionsReportDataEdit : public CReport4170
{
public:
    enum : unsigned int
    {
        eTextName = 23150
    };
    CStr GetName() override { return CStr(static_cast<unsigned int>(eTextName)); }
    // A title, then the tables of the sample information, its cup and the conditions.
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;
};

class CSampleLogReportDataEdit : public CReport4170
{
public:
    // 3724 while users sign in, else 3313.
    CStr GetName() override;
    // The log's newest 2000 entries as one table.
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;
};

class CReportSpumex : public CReport4170
{
public:
    enum : unsigned int
    {
        eTextName = 23760
    };
    CStr GetName() override { return CStr(static_cast<unsigned int>(eTextName)); }
    int GetPageCount() override { return 1; }
    CStr GetPageTitle(int /*iIndex*/) override { return GetName(); }
};
} // namespace NKyn
