// The LCD's byte stream decoded into its 4 x 20 screen, a table of streams and the screen
// each must leave, and the same streams cut into every pair of pieces.
#include "boardview.h"
#include "lcddecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Row and column are single bytes counted from 1, so Move(3, 1) is ESC m 03 01. They are appended
// as characters, so the zero in Move(0, 3) stays in the stream.
std::string Move(int iRow, int iColumn)
{
    return std::string("\x1bm") + static_cast<char>(iRow) + static_cast<char>(iColumn);
}

std::string Blank()
{
    return std::string(20, ' ');
}

// What the decoder must hold after the stream. iRow and iColumn count from 0, unlike Move; iColumn
// 20 means that the last column has been written. uiIgnored counts bytes, not sequences.
struct SCase
{
    char const* pszWhat;
    std::string sStream;
    std::string asRows[4];
    int iRow, iColumn;
    bool fCursor;
    unsigned uiIgnored;
};

// Examples of the ignored count: from column 19, "12345" places 1 and 2 and drops 3 bytes; three
// moves off the screen are 12 bytes; two unknown escape pairs are 4. "\x1b" stands apart from a
// following C or c because these are hex digits and would extend the escape.
SCase const g_asCases[] = {
    {"init only", "\x1bW", {Blank(), Blank(), Blank(), Blank()}, 0, 0, false, 0},
    {"text at home", "Unit1", {"Unit1               ", Blank(), Blank(), Blank()}, 0, 5, false, 0},
    {"move then text, cursor on",
     Move(3, 1) + "V 1.00" + Move(4, 18) + "abc" +
         "\x1b"
         "C",
     {Blank(), Blank(), "V 1.00              ", "                 abc"},
     3,
     20,
     true,
     0},
    {"clear blanks and homes",
     "xyz" + Move(2, 2) +
         "q\x1bl"
         "\x1b"
         "C"
         "k",
     {"k                   ", Blank(), Blank(), Blank()},
     0,
     1,
     true,
     0},
    {"text past column 20 is dropped",
     Move(2, 19) + "12345",
     {Blank(), "                  12", Blank(), Blank()},
     1,
     20,
     false,
     3},
    {"a move off the screen is ignored",
     Move(2, 5) + Move(5, 1) + Move(1, 21) + Move(0, 3) + "*",
     {Blank(), "    *               ", Blank(), Blank()},
     1,
     5,
     false,
     12},
    {"unknown escape pairs are ignored",
     "\x1bZ"
     "A\x1b\x1b"
     "B",
     {"AB                  ", Blank(), Blank(), Blank()},
     0,
     2,
     false,
     4},
    {"row and column 10 are binary",
     Move(4, 10) + "\n" +
         "\x1b"
         "c",
     {Blank(), Blank(), Blank(), "         \n          "},
     3,
     10,
     false,
     0},
    {"Latin-1 bytes are kept",
     Move(1, 1) + "Z\xe9ro",
     {"Z\xe9ro                ", Blank(), Blank(), Blank()},
     0,
     4,
     false,
     0},
};

void Check(CLcdDecoder const& lcd, SCase const& c, std::string const& sHow)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lcd.Row(i), c.asRows[i]) << c.pszWhat << sHow << " row " << i;
    EXPECT_EQ(lcd.CursorRow(), c.iRow) << c.pszWhat << sHow;
    EXPECT_EQ(lcd.CursorColumn(), c.iColumn) << c.pszWhat << sHow;
    EXPECT_EQ(lcd.CursorVisible(), c.fCursor) << c.pszWhat << sHow;
    EXPECT_EQ(lcd.Ignored(), c.uiIgnored) << c.pszWhat << sHow;
}

TEST(LcdDecoder, EachStreamLeavesItsScreen)
{
    for (SCase const& c : g_asCases)
    {
        CLcdDecoder lcd;
        lcd.Feed(c.sStream);
        Check(lcd, c, "");
    }
}

TEST(LcdDecoder, ASequenceSplitBetweenReadsDecodesTheSame)
{
    for (SCase const& c : g_asCases)
        for (std::size_t nCut = 0; nCut <= c.sStream.size(); ++nCut)
        {
            CLcdDecoder lcd;
            lcd.Feed(c.sStream.substr(0, nCut));
            lcd.Feed(c.sStream.substr(nCut));
            Check(lcd, c, " cut at " + std::to_string(nCut));
        }
}

TEST(LcdDecoder, CountsInitialisationsAndMovesItsVersionOnlyOnChanges)
{
    CLcdDecoder lcd;
    lcd.Feed("\x1bW\x1bW");
    EXPECT_EQ(lcd.Initialisations(), 2u);
    // Initialising a blank screen changes no cell, so the version stays at 0.
    EXPECT_EQ(lcd.Version(), 0ul);
    lcd.Feed("a");
    EXPECT_NE(lcd.Version(), 0ul);
    EXPECT_EQ(lcd.Row(-1), "");
    EXPECT_EQ(lcd.Row(4), "");
}

TEST(BoardRender, FrameShowsLatin1AsUtf8AndControlBytesAsQuestionMarks)
{
    CLcdDecoder lcd;
    lcd.Feed("Z\xe9ro\x01\x9f");
    auto const vFrame = RenderFrame(lcd);
    ASSERT_EQ(vFrame.size(), 6u);
    EXPECT_EQ(vFrame[0], "+--------------------+");
    EXPECT_EQ(vFrame[1], "|Z\xc3\xa9ro??              |");
    EXPECT_EQ(vFrame[5], vFrame[0]);
    // RenderText has no frame: 20 columns, one extra byte for the two-byte character and the
    // newline make 22 bytes.
    EXPECT_EQ(RenderText(lcd).substr(0, 22), "Z\xc3\xa9ro??              \n");
}

TEST(BoardKeys, KeypadLettersInEitherCaseEnterAndTheEndKey)
{
    // Enter may come as CR or LF, and both give E. Byte 3 (Ctrl-C) gives -1, at which the view
    // ends; b and byte 4 pass unchanged.
    struct
    {
        unsigned char ch;
        int iKey;
    } const asCases[] = {{'a', 'A'},  {'c', 'C'}, {'e', 'E'}, {'s', 'S'}, {'x', 'X'},
                         {'A', 'A'},  {'b', 'b'}, {'4', '4'}, {'.', '.'}, {'\r', 'E'},
                         {'\n', 'E'}, {3, -1},    {4, 4}};
    for (auto const& c : asCases)
        EXPECT_EQ(KeypadCharacter(c.ch), c.iKey) << int(c.ch);
}
} // namespace
