// CLcdDecoder: the front panel's LCD as its byte stream describes it: 4 rows of 20
// characters, a cursor position and whether the cursor shows. It takes the stream in any
// pieces (a sequence may be split between two reads) and never fails; what the LCD does
// not know is counted and otherwise ignored.
//
// Stream (text bytes are written at the cursor, which then moves one column right):
//   1B 57          ESC W   initialise (nothing visible changes)
//   1B 6C          ESC l   clear: all blanks, cursor to row 1 column 1
//   1B 63          ESC c   hide the cursor
//   1B 43          ESC C   show the cursor
//   1B 6D rr cc    ESC m   cursor to row rr (1-4), column cc (1-20), binary bytes
//
// Decided here, since the controller leaves it to the board: text past column 20 is
// dropped (the cursor stays after the last column and the line does not wrap); a move to
// a row or column the LCD does not have leaves the cursor where it was; ESC followed by any
// other byte is ignored as a pair.
#pragma once

#include <array>
#include <cstddef>
#include <string>

class CLcdDecoder
{
public:
    static constexpr int ciRows = 4;
    static constexpr int ciColumns = 20;

    CLcdDecoder();

    void Feed(unsigned char const* p, std::size_t n);
    void Feed(std::string const& s)
    {
        Feed(reinterpret_cast<unsigned char const*>(s.data()), s.size());
    }

    // Row 0-3, 20 bytes (ISO 8859-1, as the controller sends them).
    std::string Row(int iRow) const;
    int CursorRow() const { return m_iRow; }       // 0-3
    int CursorColumn() const { return m_iColumn; } // 0-20; 20 is past the last column
    bool CursorVisible() const { return m_fCursor; }
    unsigned Initialisations() const { return m_uiInit; }
    // Bytes that were not part of anything the LCD knows, or had nowhere to go.
    unsigned Ignored() const { return m_uiIgnored; }
    // Changes with every byte that changed what the LCD shows.
    unsigned long Version() const { return m_ulVersion; }

private:
    enum EState
    {
        eText,
        eEscape,
        eMoveRow,
        eMoveColumn
    };
    void Take(unsigned char ub);

    std::array<std::array<char, ciColumns>, ciRows> m_aachCells{};
    int m_iRow = 0;
    int m_iColumn = 0;
    bool m_fCursor = false;
    EState m_eState = eText;
    int m_iMoveRow = 0;
    unsigned m_uiInit = 0;
    unsigned m_uiIgnored = 0;
    unsigned long m_ulVersion = 0;
};
