// The panel as a terminal gets it: the whole picture once, with the legend and the run's
// notes, then only the cells that changed, so nothing piles up on the screen.
#include "boardview.h"
#include "terminalpanel.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Characters, not bytes: the LCD's degree sign is two bytes of UTF-8.
std::size_t Columns(std::string const& s)
{
    std::size_t n = 0;
    for (unsigned char ub : s)
        n += (ub & 0xC0) != 0x80;
    return n;
}

CLcdDecoder IdleScreen()
{
    CLcdDecoder lcd;
    lcd.Feed("\x1bW\x1bl"
             "Unit1 SN1001   10cm3"
             "\x1bm\x02\x08"
             "X-X-X"
             "\x1bm\x03\x01"
             "Reload"
             "\x1bm\x04\x01"
             "T = 25.1 \xb0"
             "C");
    return lcd;
}
} // namespace

TEST(TerminalPanel, DrawsEverythingOnceThenOnlyTheCellsThatChanged)
{
    std::string const sNote = "controller output: /run/instance/controller.log, and a note long "
                              "enough that it must be folded onto a second line of its own";
    CTerminalPanel panel({sNote});
    CLcdDecoder lcd = IdleScreen();

    std::string const sFirst = panel.Update(lcd);
    EXPECT_EQ(sFirst.rfind("\x1b[H\x1b[2J", 0), 0u) << "a clear screen first";
    for (char const* psz :
         {"|Unit1 SN1001   10cm3|",
          "T = 25.1 \xc2\xb0"
          "C",
          "4 Analyze", "X Escape", "C 1-6 unit", "A C 2: unit 2", "C changes the answer",
          "controller output: /run/instance/controller.log"})
        EXPECT_NE(sFirst.find(psz), std::string::npos) << psz;
    std::vector<std::string> const vsLines = panel.Lines(lcd);
    for (std::string const& s : vsLines)
        EXPECT_LE(Columns(s), std::size_t(CTerminalPanel::ciWidth)) << s;
    EXPECT_EQ(vsLines.back().rfind("  ", 0), 0u) << "the note's second line, indented";

    EXPECT_EQ(panel.Update(lcd), "\x1b[?25l") << "nothing changed, nothing drawn";

    // Two cells of row 4 (line 5 of the terminal, after the frame's top edge): the one run
    // of them, and nothing else.
    lcd.Feed("\x1bm\x04\x05"
             "39");
    EXPECT_EQ(panel.Update(lcd), "\x1b[5;6H39\x1b[?25l");
    lcd.Feed("\x1bm\x04\x05"
             "2");
    EXPECT_EQ(panel.Update(lcd), "\x1b[5;6H2\x1b[?25l");
    lcd.Feed("\x1bm\x01\x01"
             "\xb0"
             "\x1bm\x01\x14"
             "!");
    EXPECT_EQ(panel.Update(lcd), "\x1b[2;2H\xc2\xb0\x1b[2;21H!\x1b[?25l");

    // The LCD's cursor shows where it is inside the frame, past the last column on it.
    lcd.Feed("\x1b"
             "C"
             "\x1bm\x02\x03");
    EXPECT_EQ(panel.Update(lcd), "\x1b[3;4H\x1b[?25h");
    lcd.Feed("\x1bm\x03\x14"
             "x");
    EXPECT_EQ(panel.Update(lcd), "\x1b[4;21Hx\x1b[4;21H\x1b[?25h");

    panel.Invalidate();
    EXPECT_EQ(panel.Update(lcd).rfind("\x1b[H\x1b[2J", 0), 0u) << "after a resize, all again";
}

// Character 255 lights every pixel of its cell: a full block, one column wide.
TEST(TerminalPanel, CharacterTwoFiftyFiveIsTheFullBlock)
{
    CLcdDecoder lcd;
    lcd.Feed("\x1bW\x1bl" + std::string(20, '\xff') + "\x1bm\x02\x01" + "\xe9\xff");
    std::vector<std::string> const vs = RenderFrame(lcd);
    std::string sFull;
    for (int i = 0; i < 20; ++i)
        sFull += "\u2588";
    EXPECT_EQ(vs.at(1), "|" + sFull + "|");
    EXPECT_EQ(vs.at(2).substr(0, 7), "|\xc3\xa9\u2588 ");
    EXPECT_EQ(Columns(vs.at(1)), 22u);
}
