/*
 * Gathers numbers and texts for one worksheet, shifting each cell by the current origin and
 * widening the recorded extent before the workbook gets it. Saving judges that extent, not the
 * workbook's contents, to learn whether the report fitted, and then writes the file through a
 * temporary one.
 */
#include "xlssheetwriter.h"

#include "appmainwnd.h"
#include "msgbox.h"
#include "reportfilewrite.h"

#include <fstream>

std::u16string ToUtf16(std::wstring const& s)
{
    std::u16string r;
    r.reserve(s.size());
    for (wchar_t wc : s)
    {
        auto const u = static_cast<std::uint32_t>(wc);
        if constexpr (sizeof(wchar_t) > 2)
            if (u >= 0x10000 && u <= 0x10FFFF)
            {
                // With a four-byte wchar_t, U+1F600 leaves 0xF600 after the subtraction: its upper
                // ten bits give 0xD83D, its lower ten 0xDE00.
                r.push_back(static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10)));
                r.push_back(static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF)));
                continue;
            }
        r.push_back(u > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(u));
    }
    return r;
}

CXlsSheetWriter::CXlsSheetWriter(CStr const& sFileName) : m_sFileName(sFileName) {}

void CXlsSheetWriter::Extend(std::int64_t r, std::int64_t c)
{
    m_nMaxRow = std::max(m_nMaxRow, r);
    m_nMaxCol = std::max(m_nMaxCol, c);
}

void CXlsSheetWriter::PutNumber(std::int64_t iRow, std::int64_t iCol, double dValue)
{
    std::int64_t const r = iRow + m_nRowOffset;
    std::int64_t const c = iCol + m_nColOffset;
    // The extent grows even for a cell beyond the sheet, which is how Save can notice the
    // overflow.
    Extend(r, c);
    m_Workbook.SetNumber(r, c, dValue);
}

void CXlsSheetWriter::PutText(std::int64_t iRow, std::int64_t iCol, CStr const& sText)
{
    std::int64_t const r = iRow + m_nRowOffset;
    std::int64_t const c = iCol + m_nColOffset;
    Extend(r, c);
    m_Workbook.SetText(r, c, ToUtf16(sText.Text()));
}

bool CXlsSheetWriter::Save()
{
    CStr sMessage;
    if (m_nMaxCol > s_iLastColumn || m_nMaxRow > s_iLastRow)
        sMessage = CStr(FormatFromStringId(eTooLargeText) % m_nMaxRow % m_nMaxCol % s_iLastRow %
                        s_iLastColumn);
    if (m_nMaxCol > s_iLastColumn)
    {
        // Two rows down leaves one blank row under the report. The message was formatted before
        // this step, so it still names the report's own extent.
        m_nMaxRow += 2;
        if (m_nMaxRow < s_iLastRow)
            m_Workbook.SetText(m_nMaxRow, 0, ToUtf16(sMessage.Text()));
    }
    if (!sMessage.IsEmpty())
        CMsgBox().Show(sMessage, GetAppMainWnd());
    return WriteReplacingFile(m_sFileName,
                              [&](std::filesystem::path const& temp)
                              {
                                  std::ofstream os(temp, std::ios::binary | std::ios::trunc);
                                  m_Workbook.Write(os);
                                  // Closing first pushes out the buffered bytes, so a write that
                                  // fails only then still shows in fail().
                                  os.close();
                                  return !os.fail();
                              });
}
