// The working report classes that the report lists construct, beside the summary
// (summaryreport.h): each gives its record a name, its number of sections and interactive
// editors, and whether it has an editor page. Their generators come with their reports;
// until then a selected one makes its report type with its header only.
#pragma once

#include "basereporteditor.h"
#include "comboboxfield.h"
#include "report4170.h"

#include <memory>
#include <vector>

class CCalcDensora;
class CReportGraphData;
class CTabPanelContainer;

namespace NKyn
{
class CCollectedData4170;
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
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    // Instance 0 is the table when its flag is set, any other the graph (equilreport.cpp).
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;

    // The readings of cycles first, first + step, ... of the kind (every record without
    // kinds), at most nMax; the selection ends at the first wanted cycle not stored.
    std::vector<std::vector<float>>
    ExtractEquilTraces(std::uint16_t uwKind, CCollectedData4170& data, std::size_t nMax) const;
    // One reading as the quantity, in its display unit.
    double PointValue(CCalcDensora const& calc, double dP1, double dT, double dP) const;
    // The page (23012) beside the requesting editor's, or that page brought forward.
    void OpenEditor(CVXBaseView* pOwner) override;
    // The y limits carry the formatter of the quantity, their numbers kept.
    void RetypeYLimits();

    EQuantity m_eDefaultQuantity;

private:
    std::uint16_t GetTraceKind() const;
    CStr GetShortName() const;
    CStr GetSubtitle() const;
    CReportDataItemBase* BuildEquilTable(CSample4170& sample, CReportTypeData& type,
                                         CReportModel& model, CReportDataItemBase* pPrevious);
    CReportDataItemBase* BuildEquilGraph(CSample4170& sample, CReportTypeData& type,
                                         CReportModel& model, CReportDataItemBase* pPrevious);
    CReportGraphData* AddEquilGraph(CReportTypeData& type, CReportDataItemBase* pPrevious);
    CReportDataItemBase* AddCycleCurves(std::vector<std::vector<float>> const& traces,
                                        CSample4170& sample, CReportTypeData& type,
                                        CReportModel& model, CReportDataItemBase* pPrevious);
    bool AddTraceCurve(std::vector<float> const& trace, double dP1, double dT,
                       CCalcDensora const& calc, int iOrdinal, CStr const& sName,
                       CReportGraphData& graph, CReportModel& model);
};

double PointPoreVolume(CCalcDensora const& calc, double dP1, double dP);
double PointSolidsConcentration(CCalcDensora const& calc, double dP1, double dP);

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
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    // One row per cycle, then the statistics table and the notes (tabularreport.cpp).
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;
    // The page (23009, 23010 with the quantities at 60 F) beside the requesting editor's, or
    // that page brought forward.
    void OpenEditor(CVXBaseView* pOwner) override;

    CStr m_sDefaultName;
    ETabReportType m_eKind;
};

// The tabular report's page: its title, its seven column kinds and the statistics boxes of
// the quantities offered; the owner's fields are refreshed when it closes, as the title may
// have changed.
class CTabularReportEditor : public CVXIEditor
{
public:
    enum : int
    {
        eFormStandard = 23009,
        eFormAsphalt = 23010,
        eTitle = 101,
        eFirstColumn = 102,
        eAverage = 109,
        eStdDev = 119,
        eCoefVar = 129,
        eFirstColumnLabel = 140
    };

    CTabularReportEditor(int iTemplateId, CVXBaseView* pOwner, CTabularReportDataEdit& report,
                         CTabPanelContainer* pHost);
    ~CTabularReportEditor() override;

private:
    COwnerPageLink m_pOwner;
};

// The equilibration report's page: the cycles and readings, the quantity, both axes, the
// curve style, the instances and the overlay mode; a new quantity retypes the y limits and
// the caption and has the requesting page refresh its report names.
class CEquilReportEditor : public CVXIEditor
{
public:
    enum : int
    {
        eForm = 23012,
        eXAxisBase = 100,
        eYAxisBase = 110,
        eQuantity = 120,
        eFirstCycle = 121,
        eCycleStep = 122,
        eCycles = 123,
        ePointStep = 124,
        eLines = 125,
        ePoints = 126,
        eTable = 127,
        eGraph = 128,
        eOverlayFirst = 129,
        eOverlayLast = 130
    };

    CEquilReportEditor(CVXBaseView* pOwner, CEquilReportDataEdit& report,
                       CTabPanelContainer* pHost);
    ~CEquilReportEditor() override;

    int OnQuantityChange(zEvent* pEvent);

private:
    void RefreshOwner();

    COwnerPageLink m_pOwner;
    CEquilReportDataEdit& m_Report;
    CVXComboBoxTypedField<EQuantity>* m_pQuantity = nullptr;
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
    // The results of the run's foam method (spumexreport.cpp); an empty frame for another.
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;
    int GetPageCount() override { return 1; }
    CStr GetPageTitle(int /*iIndex*/) override { return GetName(); }
    // The interactive page (spumexinteractiveeditor.cpp) in the frame's own page.
    bool OpenInteractiveEditor(CContainer* pFrame, CSample4170& sample, int iIndex) override;
};
} // namespace NKyn
