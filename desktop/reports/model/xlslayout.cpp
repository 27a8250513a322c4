// How every report item lays its content out in the worksheet of a saved workbook.
#include "reportgraph.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "xlssheetwriter.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace
{
// A cell text that is a number as the report builders write one ("%f", "%u", "%e", padded
// with blanks), read as that number. Texts with a unit, times, and identifiers with leading
// zeros such as "007" stay texts, so that nothing a user typed loses characters.
std::optional<double> NumberOfText(std::wstring const& s)
{
    // Only blanks are trimmed, at both ends; b and e then enclose the text to be checked.
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && s[b] == L' ')
        ++b;
    while (e > b && s[e - 1] == L' ')
        --e;
    std::string sAscii;
    std::size_t i = b;
    // Moves i past a run of digits and returns its length; 0 means that a required digit is
    // missing.
    auto const digits = [&]
    {
        std::size_t const u = i;
        while (i < e && s[i] >= L'0' && s[i] <= L'9')
            ++i;
        return i - u;
    };
    if (i < e && (s[i] == L'-' || s[i] == L'+'))
        ++i;
    std::size_t const uFirst = i;
    std::size_t const nInteger = digits();
    // Refuses texts with no leading digit, such as "", "inf" and ".5", and a zero followed by more
    // digits, as in "007". "0" and "0.5" pass because their integer part is one digit long.
    if (nInteger == 0 || (nInteger > 1 && s[uFirst] == L'0'))
        return std::nullopt;
    if (i < e && s[i] == L'.')
    {
        ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    if (i < e && (s[i] == L'e' || s[i] == L'E'))
    {
        ++i;
        if (i < e && (s[i] == L'-' || s[i] == L'+'))
            ++i;
        if (digits() == 0)
            return std::nullopt;
    }
    // Something follows the number, such as the unit in "1.0000 g" or the rest of "1,5", so the
    // text is kept.
    if (i != e)
        return std::nullopt;
    // std::from_chars does not accept a leading plus, so "+3" is passed as "3". The cast loses
    // nothing, because only digits, signs, a point and an e have got this far.
    for (std::size_t u = s[b] == L'+' ? b + 1 : b; u < e; ++u)
        sAscii.push_back(static_cast<char>(s[u]));
    double d = 0;
    // from_chars ignores the locale. A value too large for a double, such as 1e999, is reported as
    // an error and stays text.
    auto const r = std::from_chars(sAscii.data(), sAscii.data() + sAscii.size(), d);
    if (r.ec != std::errc() || !std::isfinite(d))
        return std::nullopt;
    return d;
}
} // namespace

void CReportTextData::PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                                   int& iCols) const
{
    // A text item is not tried as a number; only table cells are.
    sheet.PutText(iRow, iCol, m_sText);
    iRows = 1;
    iCols = 1;
}

void CReportTableData::PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                                    int& iCols) const
{
    int r = iRow;
    if (m_byDisplay & eShowTitle)
    {
        sheet.PutText(r, iCol, m_sTitle);
        // One row for the title and one left empty below it.
        r += 2;
    }
    std::vector<STableColumnInfo const*> shown;
    // Hidden columns are dropped before positions are given out, so they leave no gap in the
    // sheet.
    for (SColumnEntry const& e : m_lstColumns)
        if (e.m_pInfo && e.m_pInfo->IsShown())
            shown.push_back(e.m_pInfo.get());
    if (m_byDisplay & eShowHeadings)
    {
        for (std::size_t c = 0; c < shown.size(); ++c)
        {
            // The backspaces are replaced in a copy, so the model's heading keeps them.
            std::wstring s = shown[c]->m_sHeading.Text();
            std::replace(s.begin(), s.end(), L'\b', L' ');
            sheet.PutText(r, iCol + static_cast<int>(c), CStr(s));
        }
        ++r;
    }
    // Columns may differ in length, so rows are written until no shown column has an entry at i. A
    // shorter column leaves its cells empty.
    for (std::size_t i = 0;; ++i, ++r)
    {
        bool fAny = false;
        for (std::size_t c = 0; c < shown.size(); ++c)
        {
            CDataSetColumn const* pColumn = shown[c]->m_pColumn;
            // A column without data keeps its place and heading but does not lengthen the table.
            if (!pColumn)
                continue;
            int const iCell = iCol + static_cast<int>(c);
            if (pColumn->GetKind() == CDataSetColumn::eNumbers)
            {
                if (i >= pColumn->GetNumbers().size())
                    continue;
                // Set before the NaN test: a missing value leaves its cell empty but still counts
                // as a row, so a row of nothing but NaN does not end the table.
                fAny = true;
                if (!std::isnan(pColumn->GetNumbers()[i]))
                    sheet.PutNumber(r, iCell, pColumn->GetNumbers()[i]);
            }
            else if (i < pColumn->GetStrings().size())
            {
                fAny = true;
                CStr const& sCell = pColumn->GetStrings()[i];
                if (std::optional<double> const d = NumberOfText(sCell.Text()))
                    sheet.PutNumber(r, iCell, *d);
                else
                    sheet.PutText(r, iCell, sCell);
            }
        }
        if (!fAny)
            break;
    }
    // r is now the row after the data, and two more separate the table from what follows. With
    // title, headings and three data rows that makes 2 + 1 + 3 + 2 = 8.
    iRows = r - iRow + 2;
    iCols = static_cast<int>(shown.size());
}

void CReportGraphData::PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                                    int& iCols) const
{
    sheet.PutText(iRow, iCol, GetTitleItem()->GetText());
    sheet.PutText(iRow + 1, iCol, GetSubtitleItem()->GetText());
    // An axis id that is not found gives an empty heading instead of a null access.
    auto const axisTitle = [this](std::uint32_t nId)
    {
        CRSGraphAxisData const* pAxis = FindAxis(nId);
        return pAxis ? pAxis->m_sTitle : CStr();
    };
    int iTallest = 0;
    int c = iCol;
    for (auto const& pCurve : m_lstCurves)
    {
        int nRows = 0;
        int nCols = 0;
        pCurve->ExportToSheet(sheet, axisTitle(pCurve->GetSlot(0).m_nAxisId),
                              axisTitle(pCurve->GetSlot(1).m_nAxisId), iRow + 3, c, nRows, nCols);
        iTallest = std::max(iTallest, nRows);
        // Each block starts where the one before it ended, by the width it reported, which
        // includes any linked curves.
        c += nCols;
    }
    if (m_pSurface)
    {
        int nRows = 0;
        int nCols = 0;
        m_pSurface->ExportToSheet(sheet, iRow + 3, c, nRows, nCols);
        iTallest = std::max(iTallest, nRows);
        c += nCols;
    }
    // Three rows above the blocks, two for the titles and one empty, and one below the tallest. A
    // graph without curves or surface takes 4 rows and 0 columns.
    iRows = iTallest + 4;
    iCols = c - iCol;
}

void CReportHeaderData::PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                                     int& iCols) const
{
    // iRows is both the result and the offset of the next child, so it must start at zero. A child
    // that reports no rows leaves the next one on the same row.
    iRows = 0;
    iCols = 0;
    for (SChild const& child : m_lstItems)
    {
        int nRows = 0;
        int nCols = 0;
        child.m_pItem->PutIntoSheet(sheet, iRow + iRows, iCol, nRows, nCols);
        iRows += nRows;
        iCols = std::max(iCols, nCols);
    }
}

void CReportTypeData::PutIntoSheet(CXlsSheetWriter& sheet, int& iRows, int& iCols)
{
    // The items are placed in list order, so they have to be sorted first.
    SortItems();
    iRows = 0;
    iCols = 0;
    for (SItemEntry const& e : m_lstItems)
    {
        int nRows = 0;
        int nCols = 0;
        // Items stand one below another from column 0, each starting at the sum of the rows
        // reported so far; the width is that of the widest.
        e.m_pItem->PutIntoSheet(sheet, iRows, 0, nRows, nCols);
        iRows += nRows;
        iCols = std::max(iCols, nCols);
    }
}
