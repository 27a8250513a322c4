// CXlsWorkbook: a workbook of one worksheet in the BIFF8 form inside an OLE2 compound file,
// the form spreadsheet programs read as ".xls". Cells hold numbers or UTF-16 texts; cells
// outside 65536 rows by 256 columns do not exist.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

class CXlsWorkbook
{
public:
    static constexpr std::int64_t s_iRowCount = 65536;
    static constexpr std::int64_t s_iColumnCount = 256;
    // The longest text a cell takes; longer ones are cut.
    static constexpr std::size_t s_uMaxTextUnits = 32767;

    static bool HasCell(std::int64_t iRow, std::int64_t iCol)
    {
        return iRow >= 0 && iRow < s_iRowCount && iCol >= 0 && iCol < s_iColumnCount;
    }
    // False (and nothing stored) for a cell that does not exist.
    bool SetNumber(std::int64_t iRow, std::int64_t iCol, double dValue);
    bool SetText(std::int64_t iRow, std::int64_t iCol, std::u16string sText);
    bool IsEmpty() const { return m_cells.empty(); }
    // The cell's number or text; nothing for an empty cell.
    std::optional<std::variant<double, std::u16string>> GetCell(std::int64_t iRow,
                                                                std::int64_t iCol) const;

    // The whole compound file.
    void Write(std::ostream& os) const;
    // The BIFF8 records of the workbook stream alone.
    std::vector<std::uint8_t> BuildWorkbookStream() const;

private:
    using TCell = std::variant<double, std::uint32_t>; // number, or index of a shared text
    std::map<std::uint32_t, TCell> m_cells;            // key: row << 8 | column
    std::vector<std::u16string> m_strings;
    std::map<std::u16string, std::uint32_t> m_stringIndex;
};

// Wraps a stream of bytes into a compound file with one stream of the name (and the root).
void WriteCompoundFile(std::ostream& os, std::u16string const& sStreamName,
                       std::vector<std::uint8_t> const& stream);
