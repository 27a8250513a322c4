// CXlsSheetWriter: the one worksheet that a report saved as a workbook fills. Report items
// put their cells through it relative to a movable origin; it keeps the extent used and,
// at saving, tells the user once when the report did not fit the sheet.
//
// Rows and columns are kept in 32 bits: in 16 bits row 65536 would wrap onto row 0 and the
// row overflow could never be noticed. Cells beyond the sheet are dropped.
#pragma once

#include "cstr.h"
#include "xlsworkbook.h"

#include <cstdint>

class CXlsSheetWriter
{
public:
    enum : unsigned int
    {
        eTooLargeText = 3329
    };
    static constexpr std::int64_t s_iLastRow = CXlsWorkbook::s_iRowCount - 1;
    static constexpr std::int64_t s_iLastColumn = CXlsWorkbook::s_iColumnCount - 1;

    explicit CXlsSheetWriter(CStr const& sFileName);

    void PutNumber(std::int64_t iRow, std::int64_t iCol, double dValue);
    void PutText(std::int64_t iRow, std::int64_t iCol, CStr const& sText);
    // Tells of an overflow (text 3329, also into the sheet for too many columns), then writes
    // the file in place of the old one; false when the file could not be written (the file
    // error was shown).
    bool Save();

    void SetOrigin(std::int64_t iRow, std::int64_t iCol)
    {
        m_nRowOffset = iRow;
        m_nColOffset = iCol;
    }
    std::int64_t GetMaxRow() const { return m_nMaxRow; }
    std::int64_t GetMaxCol() const { return m_nMaxCol; }
    CXlsWorkbook const& GetWorkbook() const { return m_Workbook; }

private:
    void Extend(std::int64_t r, std::int64_t c);

    CStr m_sFileName;
    std::int64_t m_nRowOffset = 0;
    std::int64_t m_nColOffset = 0;
    std::int64_t m_nMaxRow = 0;
    std::int64_t m_nMaxCol = 0;
    CXlsWorkbook m_Workbook;
};

// The text's UTF-16 code units, whatever the size of wchar_t.
std::u16string ToUtf16(std::wstring const& s);
