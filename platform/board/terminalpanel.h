// CTerminalPanel: the front panel as a person sees it in a terminal: the LCD in its frame,
// the keypad's legend beside it, the common key sequences below, and notes of the run (where
// the logs are, how to reach the simulator) under those. The terminal keeps what was drawn,
// so after the first picture only the cells that changed are written again, each run of them
// behind one cursor move: nothing scrolls, and a screen that changed one digit costs a few
// bytes.
#pragma once

#include "lcddecoder.h"

#include <string>
#include <vector>

// One key of the legend: as shown, what it does, what is typed for it at the view, and the
// key code the keypad then sends to the module (-1: none, the key changes the keypad's mode).
struct SLegendKey
{
    char const* m_pszShown;
    char const* m_pszWhat;
    char const* m_pszTyped;
    int m_iCode;
};
// The keypad's standard keys, and those after A (function mode).
std::vector<SLegendKey> const& StandardKeys();
std::vector<SLegendKey> const& FunctionKeys();

class CTerminalPanel
{
public:
    static constexpr int ciWidth = 80; // no line is longer, so none wraps on a plain terminal

    explicit CTerminalPanel(std::vector<std::string> vsNotes = {});

    // Every line of the picture for this LCD (UTF-8, at most ciWidth characters each).
    std::vector<std::string> Lines(CLcdDecoder const& lcd) const;
    // What takes the terminal from the picture it shows to this one: the whole picture the
    // first time and after Invalidate, afterwards only what changed; then the LCD's cursor.
    std::string Update(CLcdDecoder const& lcd);
    // The terminal's picture is lost (resized, cleared): the next update draws everything.
    void Invalidate() { m_fDrawn = false; }

private:
    std::vector<std::string> m_vsNotes;
    std::vector<std::vector<std::string>> m_vvsShown; // per line, its characters as drawn
    bool m_fDrawn = false;
};
