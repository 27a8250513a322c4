/*
 * Builds the terminal picture of the LCD, its key legend and the run's notes, and works out the
 * bytes that bring a terminal up to date with it. The constructor folds the notes once; Lines
 * joins them to the frame, legend and sequences on each call. Update compares those lines cell by
 * cell with m_vvsShown, its record of what the terminal holds. It writes nothing itself, so the
 * caller must send each returned string, in order, or record and terminal drift apart.
 */
#include "terminalpanel.h"

#include "boardview.h"

#include <algorithm>
#include <cstddef>

namespace
{
// The legend beside the frame starts after it and two blanks.
constexpr std::size_t cuiLegendColumn = CLcdDecoder::ciColumns + 4;
constexpr std::size_t cuiLegendIndent = 9; // "After A  "

// The characters of a UTF-8 line, one string each.
std::vector<std::string> Cells(std::string const& s)
{
    std::vector<std::string> v;
    for (std::size_t i = 0; i < s.size();)
    {
        // The first byte is taken unseen, so i moves on even at a stray continuation byte; bytes
        // 10xxxxxx then join it, so C3 A9 is one cell.
        std::size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
            ++n;
        v.push_back(s.substr(i, n));
        i += n;
    }
    return v;
}

// Words into lines of at most uiWidth characters (ASCII), each begun by its prefix; a word
// longer than a line is cut.
std::vector<std::string> Wrap(std::vector<std::string> const& vsWords, std::string const& sFirst,
                              std::string const& sNext, std::size_t uiWidth,
                              std::string const& sGap = " ")
{
    std::vector<std::string> v;
    std::string sLine = sFirst;
    bool fEmpty = true;
    for (std::string sWord : vsWords)
    {
        for (;;)
        {
            std::string const sBefore = fEmpty ? std::string() : sGap;
            if (sLine.size() + sBefore.size() + sWord.size() <= uiWidth)
            {
                sLine += sBefore + sWord;
                fEmpty = false;
                break;
            }
            if (fEmpty)
            {
                // At least one character is taken even if the prefix fills the width, or the loop
                // would not end. With width 80 and no prefix, a 100-character word leaves 80 here
                // and carries 20 on.
                std::size_t const uiRoom = uiWidth > sLine.size() ? uiWidth - sLine.size() : 1;
                sLine += sWord.substr(0, uiRoom);
                sWord.erase(0, uiRoom);
            }
            v.push_back(sLine);
            sLine = sNext;
            fEmpty = true;
            if (sWord.empty())
                break;
        }
    }
    if (!fEmpty)
        v.push_back(sLine);
    return v;
}

// Each key and its meaning go to Wrap as one word, so a line break falls between pairs. At 56
// columns the groups take two and three lines; with the closing line that is six, the height of
// the frame.
std::vector<std::string> Legend()
{
    std::size_t const uiWidth = CTerminalPanel::ciWidth - cuiLegendColumn;
    std::string const sIndent(cuiLegendIndent, ' ');
    auto const fnGroup = [&](std::vector<SLegendKey> const& vKeys, std::string const& sLabel)
    {
        std::vector<std::string> vsItems;
        for (SLegendKey const& k : vKeys)
            vsItems.push_back(std::string(k.m_pszShown) + " " + k.m_pszWhat);
        return Wrap(vsItems, sLabel + std::string(cuiLegendIndent - sLabel.size(), ' '), sIndent,
                    uiWidth, "  ");
    };
    std::vector<std::string> v = fnGroup(StandardKeys(), "Keys");
    for (std::string const& s : fnGroup(FunctionKeys(), "After A"))
        v.push_back(s);
    v.push_back(sIndent + "lower case too; the Enter key is E");
    return v;
}

// What an operator types most, as the module's dispatcher and prompts take the keys.
char const* const s_apszSequences[] = {
    "Analyze    A 4, a value and E at each prompt, E to start; A X then E cancels",
    "Unit       A C and its number (A C 2: unit 2); top right + after A, * after A C",
    "Yes or no  C changes the answer (or 1 for No, 2 for Yes), E takes it",
    "Escape     A X leaves a prompt or a menu; Ctrl-C ends the run",
    "Messages   at the idle screen C shows the next one, X clears the one shown",
    "Results    each cycle's for 5 s; then C at the idle screen shows the average",
    "Remote     \"Remote Operation\": no key works while 4175 is connected; close 4175",
};
} // namespace

std::vector<SLegendKey> const& StandardKeys()
{
    static std::vector<SLegendKey> const s_v = {
        {"A", "function", "A", -1}, {"C", "Change", "C", 14}, {"E", "Enter", "E", 13},
        {"S", "Done", "S", 23},     {"X", "Clear", "X", 24},  {"0-9 .", "digits, point", "7", '7'},
    };
    return s_v;
}

// The same key can send another code here: E is 13 alone and 2 after A. AC2 stands as the sample
// for the unit keys.
std::vector<SLegendKey> const& FunctionKeys()
{
    static std::vector<SLegendKey> const s_v = {
        {"4", "Analyze", "A4", 1},   {"5", "Review", "A5", 18},    {"6", "Print", "A6", 16},
        {"0", "Zero", "A0", 26},     {"1", "Manual", "A1", 25},    {"2", "Set-up", "A2", 21},
        {"3", "Transmit", "A3", 20}, {".", "Calibrate", "A.", 15}, {"E", "Service", "AE", 2},
        {"X", "Escape", "AX", 27},   {"S", "Done", "AS", 23},      {"C 1-6", "unit", "AC2", -1},
    };
    return s_v;
}

CTerminalPanel::CTerminalPanel(std::vector<std::string> vsNotes)
{
    for (std::string const& sNote : vsNotes)
    {
        std::vector<std::string> vsWords;
        // The end of the note counts as a word's end too (hence <=), so an empty note gives one
        // empty word and keeps its blank line. Double blanks also give an empty word, which
        // preserves the spacing.
        for (std::size_t i = 0; i <= sNote.size();)
        {
            std::size_t const j = std::min(sNote.find(' ', i), sNote.size());
            vsWords.push_back(sNote.substr(i, j - i));
            i = j + 1;
        }
        for (std::string const& s : Wrap(vsWords, "", "  ", ciWidth))
            m_vsNotes.push_back(s);
    }
}

std::vector<std::string> CTerminalPanel::Lines(CLcdDecoder const& lcd) const
{
    std::vector<std::string> v = RenderFrame(lcd);
    std::vector<std::string> const vsLegend = Legend();
    std::string const sBlank(cuiLegendColumn, ' ');
    // The padding is a fixed two blanks, not worked out from the line's size, because UTF-8
    // characters make a row longer in bytes than in columns.
    for (std::size_t i = 0; i < vsLegend.size(); ++i)
    {
        if (i >= v.size())
            v.push_back(sBlank);
        else
            v[i] += std::string(cuiLegendColumn - (CLcdDecoder::ciColumns + 2), ' ');
        v[i] += vsLegend[i];
    }
    v.emplace_back();
    for (char const* psz : s_apszSequences)
        v.emplace_back(psz);
    if (!m_vsNotes.empty())
    {
        v.emplace_back();
        v.insert(v.end(), m_vsNotes.begin(), m_vsNotes.end());
    }
    return v;
}

std::string CTerminalPanel::Update(CLcdDecoder const& lcd)
{
    auto const fnMove = [](std::size_t uiRow, std::size_t uiColumn)
    { return "\x1b[" + std::to_string(uiRow + 1) + ";" + std::to_string(uiColumn + 1) + "H"; };
    std::vector<std::string> const vsLines = Lines(lcd);
    std::string s;
    if (!m_fDrawn)
    {
        // With the old cells forgotten, each new cell counts as changed and is drawn on the
        // cleared screen.
        m_vvsShown.clear();
        s += "\x1b[H\x1b[2J";
    }
    // The larger count keeps rows the new picture lacks in the loop, where their old text is
    // erased.
    m_vvsShown.resize(std::max(m_vvsShown.size(), vsLines.size()));
    for (std::size_t uiRow = 0; uiRow < m_vvsShown.size(); ++uiRow)
    {
        std::vector<std::string> const vsNew =
            uiRow < vsLines.size() ? Cells(vsLines[uiRow]) : std::vector<std::string>();
        std::vector<std::string>& vsOld = m_vvsShown[uiRow];
        for (std::size_t i = 0; i < vsNew.size();)
        {
            if (i < vsOld.size() && vsOld[i] == vsNew[i])
            {
                ++i;
                continue;
            }
            s += fnMove(uiRow, i);
            // The run ends at the first cell already right: 25.1 becoming 39.1 costs one move and
            // "39".
            for (; i < vsNew.size() && (i >= vsOld.size() || vsOld[i] != vsNew[i]); ++i)
                s += vsNew[i];
        }
        if (vsOld.size() > vsNew.size())
            s += fnMove(uiRow, vsNew.size()) + "\x1b[K";
        vsOld = vsNew;
    }
    m_fDrawn = true;
    if (lcd.CursorVisible())
    {
        // Inside the frame; a cursor past the last column stays on it.
        int const iColumn = std::min(lcd.CursorColumn(), CLcdDecoder::ciColumns - 1);
        s += fnMove(static_cast<std::size_t>(lcd.CursorRow() + 1),
                    static_cast<std::size_t>(iColumn + 1)) +
             "\x1b[?25h";
    }
    else
        s += "\x1b[?25l";
    return s;
}
