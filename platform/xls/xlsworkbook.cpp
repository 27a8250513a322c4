#include "xlsworkbook.h"

#include <algorithm>
#include <cstring>

namespace
{
enum : std::uint16_t
{
    eRecBof = 0x0809,
    eRecEof = 0x000A,
    eRecCodePage = 0x0042,
    eRecWindow1 = 0x003D,
    eRecFont = 0x0031,
    eRecXf = 0x00E0,
    eRecStyle = 0x0293,
    eRecBoundSheet = 0x0085,
    eRecSst = 0x00FC,
    eRecContinue = 0x003C,
    eRecDimensions = 0x0200,
    eRecNumber = 0x0203,
    eRecLabelSst = 0x00FD,
    eRecWindow2 = 0x023E
};
// The most data bytes one record holds; longer data goes on in continue records.
constexpr std::size_t s_uMaxRecordData = 8224;
constexpr std::uint16_t s_usCellXf = 15;

class CRecords
{
public:
    std::vector<std::uint8_t> m_bytes;

    void U8(unsigned int u) { m_bytes.push_back(static_cast<std::uint8_t>(u)); }
    void U16(unsigned int u)
    {
        U8(u & 0xFF);
        U8((u >> 8) & 0xFF);
    }
    void U32(std::uint32_t u)
    {
        U16(u & 0xFFFF);
        U16(u >> 16);
    }
    void F64(double d)
    {
        std::uint64_t u = 0;
        std::memcpy(&u, &d, sizeof u);
        U32(static_cast<std::uint32_t>(u));
        U32(static_cast<std::uint32_t>(u >> 32));
    }
    // Starts a record; End fills in its length.
    void Begin(std::uint16_t usId)
    {
        U16(usId);
        m_uLengthAt = m_bytes.size();
        U16(0);
    }
    void End()
    {
        std::size_t const u = m_bytes.size() - m_uLengthAt - 2;
        m_bytes[m_uLengthAt] = static_cast<std::uint8_t>(u & 0xFF);
        m_bytes[m_uLengthAt + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    std::size_t CurrentLength() const { return m_bytes.size() - m_uLengthAt - 2; }
    // A short Latin text as a byte count and compressed characters.
    void ShortText(char const* psz)
    {
        std::size_t const u = std::strlen(psz);
        U8(static_cast<unsigned int>(u));
        U8(0);
        for (std::size_t i = 0; i < u; ++i)
            U8(static_cast<unsigned char>(psz[i]));
    }

private:
    std::size_t m_uLengthAt = 0;
};

void WriteBof(CRecords& r, unsigned int uKind)
{
    r.Begin(eRecBof);
    r.U16(0x0600);
    r.U16(uKind);
    r.U16(0x0DBB);
    r.U16(0x07CC);
    r.U32(0);
    r.U32(0x06);
    r.End();
}

void WriteEof(CRecords& r)
{
    r.Begin(eRecEof);
    r.End();
}

void WriteFonts(CRecords& r)
{
    // Four alike: font index 4 does not exist in this form, the first four do.
    for (int i = 0; i < 4; ++i)
    {
        r.Begin(eRecFont);
        r.U16(200);    // height in twips
        r.U16(0);      // attributes
        r.U16(0x7FFF); // automatic colour
        r.U16(400);    // normal weight
        r.U16(0);      // no super- or subscript
        r.U8(0);       // not underlined
        r.U8(0);       // family
        r.U8(0);       // character set
        r.U8(0);
        r.ShortText("Arial");
        r.End();
    }
}

void WriteXf(CRecords& r, bool fStyle)
{
    r.Begin(eRecXf);
    r.U16(0);                        // font
    r.U16(0);                        // general number format
    r.U16(fStyle ? 0xFFF5 : 0x0001); // style or cell; locked; parent style 0
    r.U8(0x20);                      // bottom-aligned
    r.U8(0);
    r.U8(0);
    r.U8(fStyle ? 0 : 0xF8);
    r.U32(0);
    r.U32(0);
    r.U16(0x20C0);
    r.End();
}

// The shared texts as one record and its continue records: a text's count and flags
// stay in one record, and a continued text repeats its flags byte. Pairs of surrogates
// stay together so that readers decoding piece by piece see whole characters.
void WriteSharedStrings(CRecords& r, std::vector<std::u16string> const& strings,
                        std::uint32_t uTotal)
{
    r.Begin(eRecSst);
    r.U32(uTotal);
    r.U32(static_cast<std::uint32_t>(strings.size()));
    for (std::u16string const& s : strings)
    {
        if (r.CurrentLength() + 3 + 2 > s_uMaxRecordData)
        {
            r.End();
            r.Begin(eRecContinue);
        }
        r.U16(static_cast<unsigned int>(s.size()));
        r.U8(0x01);
        std::size_t i = 0;
        while (i < s.size())
        {
            std::size_t uRoom = (s_uMaxRecordData - r.CurrentLength()) / 2;
            if (uRoom == 0)
            {
                r.End();
                r.Begin(eRecContinue);
                r.U8(0x01);
                continue;
            }
            std::size_t uTake = std::min(uRoom, s.size() - i);
            if (uTake < s.size() - i && uTake > 0 && s[i + uTake - 1] >= 0xD800 &&
                s[i + uTake - 1] < 0xDC00)
                --uTake;
            if (uTake == 0)
            {
                r.End();
                r.Begin(eRecContinue);
                r.U8(0x01);
                continue;
            }
            for (std::size_t k = 0; k < uTake; ++k)
                r.U16(s[i + k]);
            i += uTake;
        }
    }
    r.End();
}
} // namespace

bool CXlsWorkbook::SetNumber(std::int64_t iRow, std::int64_t iCol, double dValue)
{
    if (!HasCell(iRow, iCol))
        return false;
    m_cells[static_cast<std::uint32_t>(iRow << 8 | iCol)] = dValue;
    return true;
}

bool CXlsWorkbook::SetText(std::int64_t iRow, std::int64_t iCol, std::u16string sText)
{
    if (!HasCell(iRow, iCol))
        return false;
    if (sText.size() > s_uMaxTextUnits)
    {
        std::size_t uCut = s_uMaxTextUnits;
        if (sText[uCut - 1] >= 0xD800 && sText[uCut - 1] < 0xDC00)
            --uCut;
        sText.resize(uCut);
    }
    auto [it, fNew] =
        m_stringIndex.emplace(std::move(sText), static_cast<std::uint32_t>(m_strings.size()));
    if (fNew)
        m_strings.push_back(it->first);
    m_cells[static_cast<std::uint32_t>(iRow << 8 | iCol)] = it->second;
    return true;
}

std::optional<std::variant<double, std::u16string>> CXlsWorkbook::GetCell(std::int64_t iRow,
                                                                          std::int64_t iCol) const
{
    if (!HasCell(iRow, iCol))
        return std::nullopt;
    auto it = m_cells.find(static_cast<std::uint32_t>(iRow << 8 | iCol));
    if (it == m_cells.end())
        return std::nullopt;
    if (auto const* pd = std::get_if<double>(&it->second))
        return *pd;
    return m_strings[std::get<std::uint32_t>(it->second)];
}

std::vector<std::uint8_t> CXlsWorkbook::BuildWorkbookStream() const
{
    CRecords r;
    WriteBof(r, 0x0005);
    r.Begin(eRecCodePage);
    r.U16(1200);
    r.End();
    r.Begin(eRecWindow1);
    for (unsigned int u : {0u, 0u, 0x4000u, 0x2000u, 0x38u, 0u, 0u, 1u, 0x258u})
        r.U16(u);
    r.End();
    WriteFonts(r);
    for (int i = 0; i < 15; ++i)
        WriteXf(r, true);
    WriteXf(r, false);
    r.Begin(eRecStyle);
    r.U16(0x8000);
    r.U8(0);
    r.U8(0xFF);
    r.End();
    std::size_t const uSheetOffsetAt = r.m_bytes.size() + 4;
    r.Begin(eRecBoundSheet);
    r.U32(0);
    r.U16(0);
    r.ShortText("Sheet1");
    r.End();
    std::uint32_t uTextCells = 0;
    for (auto const& [uKey, cell] : m_cells)
        uTextCells += std::holds_alternative<std::uint32_t>(cell) ? 1 : 0;
    WriteSharedStrings(r, m_strings, uTextCells);
    WriteEof(r);

    std::uint32_t const uSheetAt = static_cast<std::uint32_t>(r.m_bytes.size());
    for (int i = 0; i < 4; ++i)
        r.m_bytes[uSheetOffsetAt + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(uSheetAt >> (8 * i));
    WriteBof(r, 0x0010);
    std::uint32_t uLastRow = 0;
    std::uint16_t usFirstCol = 0xFF;
    std::uint16_t usLastCol = 0;
    for (auto const& [uKey, cell] : m_cells)
    {
        uLastRow = std::max(uLastRow, uKey >> 8);
        usFirstCol = std::min<std::uint16_t>(usFirstCol, uKey & 0xFF);
        usLastCol = std::max<std::uint16_t>(usLastCol, uKey & 0xFF);
    }
    r.Begin(eRecDimensions);
    r.U32(m_cells.empty() ? 0 : m_cells.begin()->first >> 8);
    r.U32(m_cells.empty() ? 0 : uLastRow + 1);
    r.U16(m_cells.empty() ? 0 : usFirstCol);
    r.U16(m_cells.empty() ? 0 : usLastCol + 1u);
    r.U16(0);
    r.End();
    for (auto const& [uKey, cell] : m_cells)
    {
        if (auto const* pd = std::get_if<double>(&cell))
        {
            r.Begin(eRecNumber);
            r.U16(uKey >> 8);
            r.U16(uKey & 0xFF);
            r.U16(s_usCellXf);
            r.F64(*pd);
        }
        else
        {
            r.Begin(eRecLabelSst);
            r.U16(uKey >> 8);
            r.U16(uKey & 0xFF);
            r.U16(s_usCellXf);
            r.U32(std::get<std::uint32_t>(cell));
        }
        r.End();
    }
    r.Begin(eRecWindow2);
    r.U16(0x06B6);
    r.U16(0);
    r.U16(0);
    r.U32(64);
    r.U16(0);
    r.U16(0);
    r.U32(0);
    r.End();
    WriteEof(r);
    return std::move(r.m_bytes);
}

void CXlsWorkbook::Write(std::ostream& os) const
{
    WriteCompoundFile(os, u"Workbook", BuildWorkbookStream());
}
