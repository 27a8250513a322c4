/*
 * Builds report tables in two ways: label/value rows in a two-column table, and a table of n
 * separately filled columns. Both constructors run Init, which makes the table item and the data
 * columns, and then Chain, which links the table to the previous item. Cell contents go into the
 * model's data columns, while the table holds the layout that refers to them. The parameter table
 * adds its two columns to the layout with the first row; the column table adds one with each
 * heading set. Options that affect layout must therefore be set before those calls.
 */
#include "parametertable.h"

#include "formatter.h"

#include <sstream>
#include <utility>

namespace
{
CReportTableData* MakeTable(CReportTypeData* pReportType,
                            std::unique_ptr<CReportDataItemBase>& pFree)
{
    // With a report type the item belongs to it and pFree stays empty. Without one pFree owns the
    // item, and the returned pointer is valid only while that item lives, also after TakeFreeTable
    // has handed it on.
    if (pReportType)
        return pReportType->AddTableItem();
    pFree = CreateReportItem(CReportDataItemBase::eTable);
    return static_cast<CReportTableData*>(pFree.get());
}

void LinkAfter(CReportTableData* pTable, CReportDataItemBase** ppPrevious)
{
    // When the running pointer is null it also stays null: the first table of a chain is not
    // entered here, so the caller has to set it before later tables can link.
    if (ppPrevious && *ppPrevious)
    {
        pTable->LinkTo(*ppPrevious, CParameterTable::eLinkValue);
        *ppPrevious = pTable;
    }
}

CStr FixedText(int nDecimals, double dValue)
{
    SFormatSpec spec;
    spec.m_iNotation = SFormatSpec::eFixed;
    // Decimals outside the range are brought to its ends, so -1 writes none. For 2 decimals
    // 3.14159 becomes 3.14, with the decimal sign of the formatter's locale.
    spec.m_iPrecision = std::clamp<int>(nDecimals, 0, STableColumnInfo::eMaxPrecision);
    std::wostringstream os;
    os.imbue(TFormatter<double>::GetLocale());
    ApplyFormatSpec(os, spec);
    os << dValue;
    return CStr(os.str());
}

CStr JoinUnit(CStr const& sValue, CStr const& sUnit)
{
    // The blank is written even for an empty unit, so AddNumberRow and AddIntRow skip this call
    // when their unit is null.
    return CStr(MakeFormat(L"%s %s") % sValue.Text() % sUnit.Text());
}
} // namespace

CParameterTable::CParameterTable(CReportTypeData* pReportType, CReportDataItemBase** ppPrevious,
                                 CStr const& sTitle, int nLeft, int nRight, CReportModel& model)
{
    Init(pReportType, sTitle, nLeft, nRight, model);
    Chain(ppPrevious);
}

CParameterTable::CParameterTable(bool bShowLabels, CReportTypeData* pReportType,
                                 CReportDataItemBase** ppPrevious, CStr const& sTitle, int nLeft,
                                 int nRight, CReportModel& model)
{
    Init(pReportType, sTitle, nLeft, nRight, model);
    Chain(ppPrevious);
    // This has to follow Init, which resets m_bHideLabels to false.
    if (!bShowLabels)
    {
        m_bHideLabels = true;
        m_pTable->ShowTitle(false);
    }
}

CParameterTable::~CParameterTable() = default;

void CParameterTable::Init(CReportTypeData* pReportType, CStr const& sTitle, int nLeft, int nRight,
                           CReportModel& model)
{
    m_pTable = MakeTable(pReportType, m_pFreeTable);
    m_pTable->SetRect({nLeft, 0, nRight, 50}, true);
    m_pTable->ResetLinks();
    m_pTable->ShowColumnHeadings(false);
    m_pTable->SetDisplayFlag1(false);
    m_pTable->SetDisplayFlag2(false);
    m_pTable->SetTitle(sTitle);
    m_nWidth = nRight - nLeft;
    m_bNarrowLabels = false;
    m_bCenterValues = false;
    m_dLabelRatio = 0.5;
    // The entry pointers are kept until the first row needs their keys, so the entries must stay
    // in place while the model gains further columns.
    m_pLabelEntry = &model.NewDataSetColumn();
    m_pValueEntry = &model.NewDataSetColumn();
    m_pLabelColumn = m_pLabelEntry->m_pColumn.get();
    m_pValueColumn = m_pValueEntry->m_pColumn.get();
    m_bLaidOut = false;
    m_bHideLabels = false;
}

void CParameterTable::Chain(CReportDataItemBase** ppPrevious)
{
    LinkAfter(m_pTable, ppPrevious);
}

void CParameterTable::AddRow(CStr const& sLabel, CStr const& sValue)
{
    // The layout is fixed by the first row. Label ratio, narrow labels and centred values set
    // after that have no effect.
    if (!m_bLaidOut)
    {
        m_bLaidOut = true;
        // For a width of 800 and ratio 0.25 the label gets 200 and the value the remaining 600.
        // Narrow labels ignore the ratio and give 50 and 750.
        int const nLabelWidth =
            m_bNarrowLabels ? m_nWidth / 16 : static_cast<int>(m_nWidth * m_dLabelRatio);
        STableColumnInfo* const pLabel =
            m_pTable->AddColumn(m_pLabelEntry->m_nKey, CStr(), m_pLabelColumn);
        pLabel->m_nWidth = nLabelWidth;
        pLabel->SetAlignment(STableColumnInfo::eAlignRight);
        STableColumnInfo* const pValue =
            m_pTable->AddColumn(m_pValueEntry->m_nKey, CStr(), m_pValueColumn);
        // The narrow shares are rounded down separately, so they can fall short of the full width:
        // 100 gives 6 and 93.
        pValue->m_nWidth = m_bNarrowLabels ? m_nWidth * 15 / 16 : m_nWidth - nLabelWidth;
        pValue->SetAlignment(m_bCenterValues ? STableColumnInfo::eAlignCenter
                                             : STableColumnInfo::eAlignLeft);
    }
    // A hidden label is replaced by a fixed text, not left out, so both columns keep the same
    // number of rows.
    m_pLabelColumn->AddString(m_bHideLabels ? CStr(eHiddenLabelText) : sLabel);
    m_pValueColumn->AddString(sValue);
}

void CParameterTable::AddRowById(unsigned int uiTextId, CStr const& sValue)
{
    // AddRow replaces a hidden label anyway, so its text is not looked up.
    AddRow(m_bHideLabels ? CStr() : CStr(uiTextId), sValue);
}

void CParameterTable::AddRowByIds(unsigned int uiLabelId, unsigned int uiValueId)
{
    AddRowById(uiLabelId, CStr(uiValueId));
}

void CParameterTable::AddBlankRow()
{
    if (m_bHideLabels)
    {
        // A blank row stays blank in both cells.
        bool const bHide = m_bHideLabels;
        // With the flag set, AddRow would put the hidden-label text into the label cell. It is
        // restored for the rows that follow.
        m_bHideLabels = false;
        AddRow(L"  ", L"  ");
        m_bHideLabels = bHide;
        return;
    }
    AddRow(L"  ", L"  ");
}

void CParameterTable::AddValueRow(CStr const& sLabel, TFormattedNumeric<double> const& value,
                                  wchar_t const* pszUnit)
{
    AddRow(sLabel, JoinUnit(value.Format(), pszUnit ? CStr(pszUnit) : value.GetUnitLabel()));
}

void CParameterTable::AddNumberRow(CStr const& sLabel, int nDecimals, double dValue,
                                   wchar_t const* pszUnit)
{
    CStr const sNumber = FixedText(nDecimals, dValue);
    // A null unit means the bare number here, unlike in AddValueRow, where it selects the value's
    // own unit.
    AddRow(sLabel, pszUnit ? JoinUnit(sNumber, pszUnit) : sNumber);
}

void CParameterTable::AddNumberRowById(unsigned int uiTextId, int nDecimals, double dValue,
                                       wchar_t const* pszUnit)
{
    AddNumberRow(CStr(uiTextId), nDecimals, dValue, pszUnit);
}

void CParameterTable::AddIntRow(unsigned int uiTextId, int n, wchar_t const* pszUnit)
{
    CStr sValue(std::to_wstring(n));
    if (pszUnit)
        sValue = JoinUnit(sValue, pszUnit);
    AddRowById(uiTextId, sValue);
}

void CParameterTable::AddYesNoRow(CStr const& sLabel, bool bOn)
{
    AddRow(sLabel, CStr(bOn ? eYesText : eNoText));
}

void CParameterTable::AddYesNoRowById(unsigned int uiTextId, bool bOn)
{
    AddRowById(uiTextId, CStr(bOn ? eYesText : eNoText));
}

void CParameterTable::SetRect(int nLeft, int nTop, int nRight, int nBottom)
{
    // m_nWidth keeps the constructor's width, so a first row added after this call still divides
    // the old one.
    m_pTable->SetRect({nLeft, nTop, nRight, nBottom}, true);
}

void CParameterTable::Clear()
{
    // The layout and m_bLaidOut stay, so rows added afterwards fill the same two columns without
    // adding them to the table again.
    m_pLabelColumn->Clear();
    m_pValueColumn->Clear();
}

CColumnTable::CColumnTable(CReportTypeData* pReportType, CReportDataItemBase** ppPrevious,
                           CStr const& sTitle, std::uint16_t nColumns, int nLeft, int nRight,
                           CReportModel& model)
{
    Init(pReportType, sTitle, nColumns, nLeft, nRight, model);
    Chain(ppPrevious);
}

CColumnTable::CColumnTable(bool bShowHeadings, CReportTypeData* pReportType,
                           CReportDataItemBase** ppPrevious, CStr const& sTitle,
                           std::uint16_t nColumns, int nLeft, int nRight, CReportModel& model)
{
    Init(pReportType, sTitle, nColumns, nLeft, nRight, model);
    Chain(ppPrevious);
    // This must come after Init, which shows the headings and resets m_bBlankHeadings.
    // SetColumnHeading reads that flag later and puts a blank in place of each heading text.
    if (!bShowHeadings)
    {
        m_pTable->SetTitle(L" ");
        m_pTable->ShowColumnHeadings(false);
        m_bBlankHeadings = true;
    }
}

CColumnTable::~CColumnTable() = default;

void CColumnTable::Init(CReportTypeData* pReportType, CStr const& sTitle, std::uint16_t nColumns,
                        int nLeft, int nRight, CReportModel& model)
{
    m_pReportType = pReportType;
    m_pTable = MakeTable(pReportType, m_pFreeTable);
    m_pTable->SetRect({nLeft, 0, nRight, 50}, true);
    m_pTable->ResetLinks();
    m_pTable->SetDisplayFlag1(false);
    m_pTable->ShowColumnHeadings(true);
    m_pTable->SetDisplayFlag2(false);
    m_pTable->SetTitle(sTitle);
    m_nColumns = nColumns;
    // The columns exist from here on and accept cells, but each becomes part of the table only
    // through SetColumnHeading.
    for (std::uint16_t ui = 0; ui < nColumns; ++ui)
    {
        CDataSetColumnMap::SEntry& e = model.NewDataSetColumn();
        m_apEntries.push_back(&e);
        m_apColumns.push_back(e.m_pColumn.get());
    }
    m_pTable->SetTableWidth(nRight - nLeft);
    m_bBlankHeadings = false;
}

void CColumnTable::Chain(CReportDataItemBase** ppPrevious)
{
    LinkAfter(m_pTable, ppPrevious);
}

CDataSetColumn* CColumnTable::Column(int i) const
{
    // The one range check for the indexed methods: they do nothing, or return null, when it gives
    // null.
    return i >= 0 && i < m_nColumns ? m_apColumns[static_cast<std::size_t>(i)] : nullptr;
}

void CColumnTable::SetColumnHeading(int i, CStr const& sHeading)
{
    CDataSetColumn* const pColumn = Column(i);
    if (!pColumn)
        return;
    // Each call adds a table column, so it should be made once per index; a second call would show
    // the same data twice.
    STableColumnInfo* const pInfo =
        m_pTable->AddColumn(static_cast<int>(m_pTable->GetColumnCount()),
                            m_bBlankHeadings ? CStr(L" ") : sHeading, pColumn);
    // No column gets more than an equal share: at width 700 with 4 columns the limit is 175, and a
    // narrower column stays as it is. m_nColumns cannot be 0 here, because Column found an entry.
    pInfo->m_nWidth = std::min(pInfo->m_nWidth, m_pTable->GetWidth() / m_nColumns);
}

void CColumnTable::AddCellText(int i, CStr sText)
{
    // Cells are appended and the columns grow independently. To keep rows level, the caller must
    // add a cell to every column for each row, an empty one where needed.
    if (CDataSetColumn* const pColumn = Column(i))
        pColumn->AddString(std::move(sText));
}

void CColumnTable::ReserveRows(std::size_t uiRows)
{
    // Only the text storage is reserved; cells added with AddCellNumber are not provided for.
    for (CDataSetColumn* const pColumn : m_apColumns)
        pColumn->GetStrings().reserve(uiRows);
}

void CColumnTable::AddCellNumber(int i, double dValue)
{
    if (CDataSetColumn* const pColumn = Column(i))
        pColumn->AddNumber(dValue);
}

void CColumnTable::ClearColumn(int i)
{
    if (CDataSetColumn* const pColumn = Column(i))
        pColumn->Clear();
}

void CColumnTable::ClearAll()
{
    // Only the data goes; headings and widths stay, so the table can be filled again at once.
    for (CDataSetColumn* const pColumn : m_apColumns)
        pColumn->Clear();
}

STableColumnInfo* CColumnTable::GetColumnInfo(int i) const
{
    CDataSetColumn* const pColumn = Column(i);
    if (!pColumn)
        return nullptr;
    // The search compares data columns because table positions follow the order of the
    // SetColumnHeading calls, not i. Before that call for column i the result is null. The table
    // keeps ownership of the returned info.
    for (CReportTableData::SColumnEntry& e : m_pTable->GetColumns())
        if (e.m_pInfo->m_pColumn == pColumn)
            return e.m_pInfo.get();
    return nullptr;
}

void CColumnTable::SetRect(int nLeft, int nTop, int nRight, int nBottom)
{
    m_pTable->SetRect({nLeft, nTop, nRight, nBottom}, true);
}
