/*
 * Decodes the LCD stream one byte at a time with a small state machine. The state and a pending
 * row number are members, so a sequence cut off at the end of one Feed goes on in the next.
 */
#include "lcddecoder.h"

namespace
{
constexpr unsigned char cubEsc = 0x1B;
}

CLcdDecoder::CLcdDecoder()
{
    for (auto& row : m_aachCells)
        row.fill(' ');
}

void CLcdDecoder::Feed(unsigned char const* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        Take(p[i]);
}

std::string CLcdDecoder::Row(int iRow) const
{
    if (iRow < 0 || iRow >= ciRows)
        return std::string();
    return std::string(m_aachCells[iRow].data(), ciColumns);
}

void CLcdDecoder::Take(unsigned char ub)
{
    switch (m_eState)
    {
    case eText:
        if (ub == cubEsc)
            m_eState = eEscape;
        else if (m_iColumn < ciColumns)
        {
            // After the 20th character m_iColumn is 20, and further text is counted as ignored
            // until a move or a clear.
            m_aachCells[m_iRow][m_iColumn++] = static_cast<char>(ub);
            ++m_ulVersion;
        }
        else
            ++m_uiIgnored;
        return;
    case eEscape:
        // Set first, since 'm' is the one command with more bytes to come.
        m_eState = eText;
        switch (ub)
        {
        case 'W':
            ++m_uiInit;
            return;
        case 'l':
            for (auto& row : m_aachCells)
                row.fill(' ');
            m_iRow = 0;
            m_iColumn = 0;
            ++m_ulVersion;
            return;
        case 'c':
            m_fCursor = false;
            ++m_ulVersion;
            return;
        case 'C':
            m_fCursor = true;
            ++m_ulVersion;
            return;
        case 'm':
            m_eState = eMoveRow;
            return;
        default:
            m_uiIgnored += 2;
            return;
        }
    case eMoveRow:
        // Kept unchecked until the column arrives, so a bad pair moves nothing.
        m_iMoveRow = ub;
        m_eState = eMoveColumn;
        return;
    case eMoveColumn:
        m_eState = eText;
        // Row 2, column 5 becomes m_iRow 1, m_iColumn 4.
        if (m_iMoveRow >= 1 && m_iMoveRow <= ciRows && ub >= 1 && ub <= ciColumns)
        {
            m_iRow = m_iMoveRow - 1;
            m_iColumn = ub - 1;
            ++m_ulVersion;
        }
        else
            m_uiIgnored += 4;
        return;
    }
}
