// Message-sequence tables for tests of the window model and of what is built on it: a
// recorder sees every message the windows receive (and the notes a test's own handlers add,
// such as a form's "OnFieldInvalid"), and a scenario's record is compared in full with its
// table. A mismatch prints both listings side by side, so the first difference is plain.
#pragma once

#include "winmodel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

enum ESeqFlags : int
{
    eSent = 0x1,
    ePosted = 0x2,
    eNote = 0x4,     // added by the test's code, not a window message
    eParams = 0x10,  // compare wParam and lParam too
    eWParam = 0x20,  // compare wParam only
    eOptional = 0x40 // may be missing
};

struct SSeqEntry
{
    int m_iWindow = 0;   // the window's control id (a dialog: its template id); notes: -1
    std::string m_sWhat; // the message's name (MessageName) or the note
    int m_iFlags = eSent;
    TWParam m_wParam = 0;
    TLParam m_lParam = 0;
};

class CMessageSequence
{
public:
    explicit CMessageSequence(CWinModel& model);
    ~CMessageSequence();
    CMessageSequence(CMessageSequence const&) = delete;
    CMessageSequence& operator=(CMessageSequence const&) = delete;

    // Records only these messages (the default: all of them).
    void Only(std::set<unsigned int> messages) { m_only = std::move(messages); }
    // Records all but these (painting asks for colours as often as the screen needs).
    void Except(std::set<unsigned int> messages) { m_except = std::move(messages); }
    void Note(std::string const& sWhat, TWParam wParam = 0, TLParam lParam = 0);
    void Clear() { m_entries.clear(); }
    void Pause(bool fPause) { m_fPaused = fPause; }
    std::vector<SSeqEntry> const& Entries() const { return m_entries; }

    testing::AssertionResult Matches(std::vector<SSeqEntry> const& expected) const;
    static std::string Listing(std::vector<SSeqEntry> const& entries);

private:
    CWinModel& m_model;
    std::set<unsigned int> m_only;
    std::set<unsigned int> m_except;
    std::vector<SSeqEntry> m_entries;
    bool m_fPaused = false;
    std::shared_ptr<bool> m_pAlive;
};

// Plays a script's events one at a time, each with all it causes, as a person's input comes.
void PlayScript(CWinModel& model, CScriptedInput& input);

#define EXPECT_SEQUENCE(seq, ...) EXPECT_TRUE((seq).Matches(std::vector<SSeqEntry> __VA_ARGS__))
