// The two writers report sections use to put tables into a report type: CParameterTable
// writes label/value rows into a two-column table, CColumnTable n data columns. Each makes
// its table item and data-set columns in the model, sets rectangle and title, and ties the
// table to the section's previous item (link value 12) so that the tables stack. The
// writers are short-lived; the table item and the columns stay in the model (the item in
// the report type, or with the caller when no report type was given).
#pragma once

#include "formattednumeric.h"
#include "reportmodel.h"
#include "reporttable.h"

#include <memory>
#include <vector>

class CParameterTable
{
public:
    enum : unsigned int
    {
        eYesText = 1480,
        eNoText = 1481,
        eHiddenLabelText = 1926
    };
    enum : int
    {
        eLinkValue = 12
    };

    // ppPrevious: the builder's running pointer to the last item, or null; when it points
    // to an item, the new table is linked to it and becomes the last item.
    CParameterTable(CReportTypeData* pReportType, CReportDataItemBase** ppPrevious,
                    CStr const& sTitle, int nLeft, int nRight, CReportModel& model);
    CParameterTable(bool bShowLabels, CReportTypeData* pReportType,
                    CReportDataItemBase** ppPrevious, CStr const& sTitle, int nLeft, int nRight,
                    CReportModel& model);
    CParameterTable(CParameterTable const&) = delete;
    CParameterTable& operator=(CParameterTable const&) = delete;
    ~CParameterTable();

    void AddRow(CStr const& sLabel, CStr const& sValue);
    void AddRowById(unsigned int uiTextId, CStr const& sValue);
    void AddRowByIds(unsigned int uiLabelId, unsigned int uiValueId);
    void AddBlankRow();
    // Null unit: the value's own unit label.
    void AddValueRow(CStr const& sLabel, TFormattedNumeric<double> const& value,
                     wchar_t const* pszUnit = nullptr);
    void AddNumberRow(CStr const& sLabel, int nDecimals, double dValue,
                      wchar_t const* pszUnit = nullptr);
    void AddNumberRowById(unsigned int uiTextId, int nDecimals, double dValue,
                          wchar_t const* pszUnit = nullptr);
    void AddIntRow(unsigned int uiTextId, int n, wchar_t const* pszUnit = nullptr);
    void AddYesNoRow(CStr const& sLabel, bool bOn);
    void AddYesNoRowById(unsigned int uiTextId, bool bOn);

    void SetLabelRatio(double dRatio) { m_dLabelRatio = dRatio; }
    void SetNarrowLabels(bool bOn) { m_bNarrowLabels = bOn; }
    void SetCenterValues(bool bOn) { m_bCenterValues = bOn; }
    void SetTitle(CStr const& sTitle) { m_pTable->SetTitle(sTitle); }
    void SetEditable(bool bOn) { m_pTable->SetEditable(bOn); }
    void SetRect(int nLeft, int nTop, int nRight, int nBottom);
    void Clear();

    CReportTableData* GetTable() const { return m_pTable; }
    // The table item when no report type was given: the caller's to keep.
    std::unique_ptr<CReportDataItemBase> TakeFreeTable() { return std::move(m_pFreeTable); }

    CReportTableData* m_pTable = nullptr;
    std::vector<int> m_lstNodes;
    CDataSetColumnMap::SEntry* m_pLabelEntry = nullptr;
    CDataSetColumnMap::SEntry* m_pValueEntry = nullptr;
    CDataSetColumn* m_pLabelColumn = nullptr;
    CDataSetColumn* m_pValueColumn = nullptr;
    int m_nWidth = 0;
    bool m_bNarrowLabels = false;
    bool m_bCenterValues = false;
    double m_dLabelRatio = 0.5;
    bool m_bLaidOut = false;
    bool m_bHideLabels = false;

private:
    void Init(CReportTypeData* pReportType, CStr const& sTitle, int nLeft, int nRight,
              CReportModel& model);
    void Chain(CReportDataItemBase** ppPrevious);

    std::unique_ptr<CReportDataItemBase> m_pFreeTable;
};

class CColumnTable
{
public:
    CColumnTable(CReportTypeData* pReportType, CReportDataItemBase** ppPrevious, CStr const& sTitle,
                 std::uint16_t nColumns, int nLeft, int nRight, CReportModel& model);
    CColumnTable(bool bShowHeadings, CReportTypeData* pReportType, CReportDataItemBase** ppPrevious,
                 CStr const& sTitle, std::uint16_t nColumns, int nLeft, int nRight,
                 CReportModel& model);
    CColumnTable(CColumnTable const&) = delete;
    CColumnTable& operator=(CColumnTable const&) = delete;
    ~CColumnTable();

    // Column indexes outside 0 to n - 1 are ignored.
    void SetColumnHeading(int i, CStr const& sHeading);
    void AddCellText(int i, CStr sText);
    // Room for this many texts in every column, when the count is known beforehand.
    void ReserveRows(std::size_t uiRows);
    void AddCellNumber(int i, double dValue);
    void ClearColumn(int i);
    void ClearAll();
    STableColumnInfo* GetColumnInfo(int i) const;
    std::uint16_t GetColumnCount() const { return m_nColumns; }
    void SetEditable(bool bOn) { m_pTable->SetEditable(bOn); }
    void SetRect(int nLeft, int nTop, int nRight, int nBottom);

    CReportTableData* GetTable() const { return m_pTable; }
    std::unique_ptr<CReportDataItemBase> TakeFreeTable() { return std::move(m_pFreeTable); }

    CReportTypeData* m_pReportType = nullptr;
    CReportTableData* m_pTable = nullptr;
    std::uint16_t m_nColumns = 0;
    std::vector<int> m_lstNodes;
    std::vector<CDataSetColumnMap::SEntry*> m_apEntries;
    std::vector<CDataSetColumn*> m_apColumns;
    bool m_bBlankHeadings = false;

private:
    void Init(CReportTypeData* pReportType, CStr const& sTitle, std::uint16_t nColumns, int nLeft,
              int nRight, CReportModel& model);
    void Chain(CReportDataItemBase** ppPrevious);
    CDataSetColumn* Column(int i) const;

    std::unique_ptr<CReportDataItemBase> m_pFreeTable;
};
