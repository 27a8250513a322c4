// CCommandRunner: the one way the controller starts a system command (network tools, the
// hardware clock, the print spooler, the mailer, mount, ping). A command is an argument
// vector handed to the program that the settings name for it: no shell ever parses it, so
// blanks and shell characters in an address or a file name arrive as they were given.
// On a PC the settings point the commands at recording stand-ins.
//
// The caller waits for the command: its standard input is the given text (or /dev/null),
// its standard output is captured up to a bound, its standard error is the controller's.
// A command that has not ended after the time-out is killed with its process group. The
// result tells a command that could not start from one that failed.
//
// A runner holds only a reference to the settings; make one where needed.
#pragma once

#include "pcsettings.h"

#include <cstddef>
#include <string>
#include <vector>

struct SCommandOptions
{
    std::string m_sInput;                  // written to standard input, which is then closed
    std::size_t m_uiMaxOutput = 64 * 1024; // captured bytes; the rest is read and dropped
    unsigned int m_uiTimeoutSeconds = 0;   // 0: the settings' bound
};

struct SCommandResult
{
    std::string m_sProgram;
    bool m_fStarted = false;   // the program was executed
    int m_iStartError = 0;     // errno when it was not
    bool m_fExited = false;    // it ended by exit (not by a signal)
    int m_iExitStatus = -1;    // its exit status, when it exited
    int m_iSignal = 0;         // the signal that ended it, when it did not exit
    bool m_fTimedOut = false;  // killed because it outran the time-out
    bool m_fInputCut = false;  // it ended before reading all of its input
    bool m_fOutputCut = false; // it wrote more than the bound
    int m_iProcessId = -1;     // also its process group while it ran
    std::string m_sOutput;

    // Started, read all its input and exited with status 0.
    bool Succeeded() const;
    // One line for messages and the log, naming the program and what went wrong.
    std::string Describe() const;
};

class CCommandRunner
{
public:
    explicit CCommandRunner(CPcSettings const& settings = CPcSettings::Instance());

    // Runs the program the settings name for the command; argv[0] is that program's path,
    // the arguments follow.
    SCommandResult Run(ECommand eCommand, std::vector<std::string> const& vsArgs,
                       SCommandOptions const& options = {}) const;

    // The same for a program given by its path (never looked up in PATH).
    SCommandResult RunProgram(std::string const& sProgram, std::vector<std::string> const& vsArgs,
                              SCommandOptions const& options = {}) const;

private:
    CPcSettings const* m_pSettings;
};
