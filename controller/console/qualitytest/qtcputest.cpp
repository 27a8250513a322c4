/*
 * Checks the controller's serial port, network and USB port with the operator's help. EditOption
 * repeats DoCPUTest for the chosen option, and DoCPUTest steps through that option's choices and
 * starts the test. The serial test compares a typed reply with a fixed text, the Ethernet test
 * reads the packet loss from the output of ping, and the USB test mounts a stick and looks for
 * three marker names. The tests run in the calling thread and put their results on the console's
 * entry line. The Ethernet choices share m_sAddress, which lasts for one pass through DoCPUTest.
 */
#include "qtcputest.h"

#include "cmdrunner.h"
#include "comportsignal.h"
#include "consoletexts.h"
#include "controllerconsole.h"
#include "ioserial.h"
#include "qtpages.h"
#include "timer.h"

#include <cctype>
#include <csignal>
#include <cstdio>
#include <dirent.h>

using NNamedValues::EValue;
using namespace NQualityTest;

namespace
{
// EditOption accepts the range from ceSerial to ceUSB, so the three values must stay in this
// order.
constexpr EValue ceSerial = EValue(3000);
constexpr EValue ceEthernet = EValue(3001);
constexpr EValue ceUSB = EValue(3002);
// Ethernet has a menu of its own with four choices, while serial and USB share the plain pair of
// Next and Test.
constexpr EValue ceEthernetNext = EValue(3200);
constexpr EValue ceRemoteAddress = EValue(3201);
constexpr EValue ceEthernetTest = EValue(3202);
constexpr EValue ceEthernetCycle = EValue(3203);

constexpr double cdMarkerSeconds = 3.0;
constexpr char const* cszPacketLoss = " packet loss";
// DoTestUSB keeps one flag per marker in an array of three, so its size and loop bound have to
// change along with this list.
char const* const acszMarkers[] = {"Pass1", "Pass2", "Pass3"};

std::string WithoutTrailingBlanks(std::string const& s)
{
    // Blanks inside the text stay, so "a b  " becomes "a b"; a text of blanks alone becomes empty.
    std::size_t const n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

// The line's speed and framing stay as the set-up made them; only what would change or echo
// the reply goes: the reply comes back byte for byte, its carriage return included.
void PrepareTerminal(CIOSerial& port)
{
    termios s{};
    if (!port.GetAttributes(s))
        return;
    // With ICRNL set, the carriage return that ends the reply would arrive as a new line, and the
    // read in DoTestSerial, which is given '\r' as its end, would not see it. IXON would swallow
    // the flow control characters.
    s.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON);
    s.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    s.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    port.SetAttributes(s);
}

void WaitForEnter(CControllerConsole& console)
{
    // Other keys are read and dropped, and there is no time limit.
    while (console.GetKey() != eKeyEnter)
        CTimer::SleepFor(cdPollSeconds);
}
} // namespace

SQTCPUTest::SQTCPUTest(CAnalyzer* pAnalyzer, int iConsolePid)
    : SQTCPUTest(pAnalyzer, iConsolePid, CPcSettings::Instance(),
                 CSysRoot(CPcSettings::Instance().Root()))
{
}

// The settings are kept by address, so they must outlive this object; the root is taken over by
// value.
SQTCPUTest::SQTCPUTest(CAnalyzer* pAnalyzer, int iConsolePid, CPcSettings const& settings,
                       CSysRoot root)
    : m_tOption(ceSerial, ceSerial, ceUSB), m_pAnalyzer(pAnalyzer), m_iConsolePid(iConsolePid),
      m_pSettings(&settings), m_Root(std::move(root))
{
}

EValue SQTCPUTest::GetFirstOption() const
{
    return ceSerial;
}

EValue SQTCPUTest::GetLastOption() const
{
    return ceUSB;
}

std::string SQTCPUTest::Title() const
{
    return CControllerConsole::Text(EValue(2103));
}

int SQTCPUTest::EditOption(TOption& option, CControllerConsole& console)
{
    EValue const eOption = option.GetValue();
    if (eOption < ceSerial || eOption > ceUSB)
        return eKeyNone;
    return RepeatUntilEnter([&] { return DoCPUTest(eOption, console); });
}

int SQTCPUTest::DoCPUTest(EValue eOption, CControllerConsole& console)
{
    bool const fEthernet = eOption == ceEthernet;
    EValue const eNext = fEthernet ? ceEthernetNext : ceNext;
    TOption choice(eNext, eNext, fEthernet ? ceEthernetCycle : ceTest);
    std::string const sTitle = CControllerConsole::Text(eOption);
    console.SetLines(sTitle, CControllerConsole::Text(eNext));
    // Each pass starts from the default address, so an address typed earlier does not survive
    // leaving the page.
    m_sAddress = cszDefaultAddress;
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEscape)
            return eKey;
        if (eKey == eKeyChange)
            ShowNextChoice(choice, console);
        else if (eKey == eKeyEnter || eKey == eKeyDone)
        {
            EValue const eChoice = choice.GetValue();
            // Enter on Next ends the page; on any other choice it runs that choice.
            if (eChoice == eNext)
                return eKeyEnter;
            if (!fEthernet)
            {
                // Line 2 keeps the result until a key changes it.
                if (eOption == ceSerial)
                    DoTestSerial(console);
                else
                    DoTestUSB(console);
                // Only the choice goes back to Next, not the display. Enter on a shown result
                // therefore leaves the page, and Change offers the test again.
                choice.SetValue(eNext);
            }
            else
            {
                if (eChoice == ceRemoteAddress)
                    EditRemoteAddress(console);
                else if (eChoice == ceEthernetTest)
                    DoTestEthernet(console);
                else
                    DoCycleEthernet(console);
                // The Ethernet actions write over both lines, so the title and the choice are put
                // back. The choice itself is kept, and another Enter runs the same action again.
                console.SetLines(sTitle, CControllerConsole::Text(eChoice));
            }
        }
        CTimer::SleepFor(cdPollSeconds);
    }
}

// ---- Serial

void SQTCPUTest::SignalConsole() const
{
    // Never 0 or -1: those would signal a whole process group or every process.
    if (m_iConsolePid > 0)
        ::kill(m_iConsolePid, COMPortSignal());
}

int SQTCPUTest::DoTestSerial(CControllerConsole& console)
{
    // Tells the console process to leave the port alone; the second signal at the end gives it
    // back. The two must stay paired, which is why the loop is left by break and not by return.
    SignalConsole();
    console.SetLine(CControllerConsole::eEntryLine, "attach terminal");
    bool fTested = false;
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        // The first Enter runs the test and the next one leaves. The flag is set before the port
        // is opened, so a port that does not open counts as tested too.
        if (eKey == eKeyEnter && fTested)
            break;
        if (eKey == eKeyEnter)
        {
            fTested = true;
            console.SetLine(CControllerConsole::eEntryLine, "");
            // The port belongs to this block, so it is destroyed before the second signal lets the
            // console process read again.
            CIOSerial port(m_pSettings->Device(EDevice::Terminal).c_str());
            std::string sReceived;
            bool fAbandoned = false;
            if (port.IsOpen())
            {
                PrepareTerminal(port);
                // Drops input that was waiting before the prompt, which would otherwise be taken
                // for the reply.
                port.IFlush();
                char achPrompt[80];
                std::snprintf(achPrompt, sizeof achPrompt,
                              "Enter the characters %s and then press Enter\r\n",
                              cszCOMCheckTransmitChars);
                port.WriteString(achPrompt);
                // The read below asks for ciCOMTransmitCharsSize bytes, so that constant must not
                // exceed this buffer's 16.
                char achRead[16];
                while (static_cast<int>(sReceived.size()) <= ciCOMTransmitCharsSize - 1)
                {
                    unsigned const n = port.Read(
                        achRead, static_cast<unsigned>(ciCOMTransmitCharsSize), 0.0f, '\r');
                    // A read replaces the text from the one before instead of adding to it. A
                    // reply that is too short keeps the loop waiting, and the operator can type
                    // the whole text again.
                    if (n > 0)
                        sReceived.assign(achRead, n);
                    if (static_cast<int>(sReceived.size()) > ciCOMTransmitCharsSize - 1)
                        break;
                    // No reply may never come: the keypad's escape gives up.
                    if (console.GetKey() == eKeyEscape)
                    {
                        fAbandoned = true;
                        break;
                    }
                    CTimer::SleepFor(cdPollSeconds);
                }
            }
            // Giving up shows no verdict, but the console process still gets its second signal.
            if (fAbandoned)
                break;
            CTimer::SleepFor(cdPollSeconds);
            // What follows the reply (its carriage return, above all) would reach the
            // module as keys once the console process reads the port again.
            port.IFlush();
            // A port that did not open leaves sReceived empty, which shows as a failure with
            // nothing after the colon.
            console.SetLine(CControllerConsole::eEntryLine, sReceived == cszCOMCheckTransmitChars
                                                                ? std::string("Passed")
                                                                : "Failed: " + sReceived);
        }
        CTimer::SleepFor(cdPollSeconds);
    }
    SignalConsole();
    return eKeyEnter;
}

// ---- Ethernet

int SQTCPUTest::EditRemoteAddress(CControllerConsole& console)
{
    console.SetLines("Ping IP:", m_sAddress);
    // Counts the places passed so far and is also the index of the next character to overwrite.
    // Typing replaces characters in place, so m_sAddress must be cnWidth characters long on entry,
    // and each branch below keeps its length.
    std::size_t nTyped = 0;
    auto const fnShow = [&]
    {
        console.SetLine(CControllerConsole::eEntryLine, m_sAddress);
        // The cursor column counts from 1. Behind the last character it stays on column cnWidth
        // instead of leaving the field.
        console.SetCursorPosition(static_cast<int>(std::min(nTyped + 1, cnWidth)));
        console.ShowCursor();
    };
    fnShow();
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEnter)
            return eKeyEnter;
        if ((std::isdigit(eKey) || eKey == '.') && nTyped < cnWidth)
        {
            m_sAddress[nTyped++] = static_cast<char>(eKey);
            fnShow();
        }
        else if (eKey == eKeyChange && nTyped < cnWidth)
        {
            // Change steps over a character and keeps it, so one digit can be corrected without
            // typing the whole address.
            ++nTyped;
            fnShow();
        }
        else if (eKey == eKeyClear && nTyped > 0)
        {
            // Removes the character before the cursor and fills up at the end: "1234" with two
            // places passed becomes "134 " with one passed.
            --nTyped;
            m_sAddress.erase(nTyped, 1);
            m_sAddress += ' ';
            fnShow();
        }
        CTimer::SleepFor(cdPollSeconds);
    }
}

bool SQTCPUTest::Ping(std::string* psOutput) const
{
    // An argument vector, never a shell line; the field holds only digits, points and
    // blanks, so it cannot read as an option.
    SCommandResult const result =
        CCommandRunner(*m_pSettings)
            .Run(ECommand::Ping, {"-c", "4", WithoutTrailingBlanks(m_sAddress)});
    if (psOutput)
        *psOutput = result.m_sOutput;
    // Tells whether the command could be started, not whether the host answered; the answer has to
    // be read from the output.
    return result.m_fStarted;
}

// Returns the percentage from the first line that mentions packet loss, or -1 if there is none,
// which DoTestEthernet shows as a failed connection.
int SQTCPUTest::PacketLoss(std::string const& sOutput)
{
    std::size_t nStart = 0;
    while (nStart < sOutput.size())
    {
        std::size_t nEnd = sOutput.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = sOutput.size();
        std::string const sLine =
            sOutput.substr(nStart, std::min<std::size_t>(nEnd - nStart, 1023));
        std::size_t const nAt = sLine.find(cszPacketLoss);
        if (nAt != std::string::npos)
        {
            // The three characters four to two places ahead: "100", " 25" or ", 0".
            std::size_t const nFrom = nAt >= 4 ? nAt - 4 : 0;
            // The match begins at the blank after the percent sign, so the sign itself is left
            // out: for "25% packet loss" with a blank ahead of it, this is " 25".
            std::string const sNumber = sLine.substr(nFrom, nAt >= 1 ? nAt - 1 - nFrom : 0);
            std::size_t i = 0;
            while (i < sNumber.size() && sNumber[i] == ' ')
                ++i;
            // For ", 0" the comma stops both loops at once and the 0 set here is the result. This
            // fits the four requests that Ping sends, whose loss is 0, 25, 50, 75 or 100; another
            // count could give a single digit that is read as 0.
            int iLoss = 0;
            while (i < sNumber.size() && std::isdigit(static_cast<unsigned char>(sNumber[i])))
                iLoss = iLoss * 10 + (sNumber[i++] - '0');
            return iLoss;
        }
        nStart = nEnd + 1;
    }
    return -1;
}

int SQTCPUTest::DoTestEthernet(CControllerConsole& console)
{
    std::string const sLine1 = "IP: " + m_sAddress;
    // Kept for the case that ping cannot be started: the old lines come back and no verdict is
    // shown.
    std::string const sOld1 = console.GetStoredLine(CControllerConsole::ePromptLine);
    std::string const sOld2 = console.GetStoredLine(CControllerConsole::eEntryLine);
    console.SetLines(sLine1, "Pinging...");
    std::string sOutput;
    if (!Ping(&sOutput))
    {
        console.SetLines(sOld1, sOld2);
        return eKeyEnter;
    }
    int const iLoss = PacketLoss(sOutput);
    char achLoss[32];
    std::snprintf(achLoss, sizeof achLoss, "%d%% loss", iLoss);
    // A loss of 0 passes, and one lost reply in four already fails, shown as "Failed: 25% loss".
    console.SetLine(CControllerConsole::eEntryLine, iLoss < 0 ? std::string("Connection failed!")
                                                    : iLoss == 0
                                                        ? std::string("Passed")
                                                        : std::string("Failed: ") + achLoss);
    // The caller rewrites both lines on return, so the result has to wait here until the operator
    // has seen it.
    WaitForEnter(console);
    return eKeyEnter;
}

int SQTCPUTest::DoCycleEthernet(CControllerConsole& console)
{
    console.SetLines("IP: " + m_sAddress, "Pinging...");
    // Enter is looked at between runs only, so it takes effect after the current run of four
    // requests. Lost packets do not end the cycle; a ping that cannot be started does.
    while (console.GetKey() != eKeyEnter && Ping(nullptr))
        CTimer::SleepFor(cdPollSeconds);
    return eKeyEnter;
}

// ---- USB

int SQTCPUTest::GetUSBDir(std::string const& sFolder, std::vector<std::string>& vsNames)
{
    DIR* pDir = ::opendir(sFolder.c_str());
    if (!pDir)
        return -1;
    // Names are added to what the list already holds, and each is copied at once because the next
    // readdir may reuse the entry. The "." and ".." entries come along, and the caller skips them.
    while (dirent const* pEntry = ::readdir(pDir))
        vsNames.emplace_back(pEntry->d_name);
    ::closedir(pDir);
    return 0;
}

int SQTCPUTest::DoTestUSB(CControllerConsole& console)
{
    CCommandRunner const runner(*m_pSettings);
    std::string sMountPoint;
    // The folder is created and its path mapped through m_Root before use; sMountPoint is passed
    // to a command only if both steps worked.
    bool const fPlace =
        m_Root.CreateFolders(cszUSBMountPoint) && m_Root.Map(cszUSBMountPoint, sMountPoint);
    console.SetLine(CControllerConsole::eEntryLine, "Insert, then Enter");
    for (;;)
    {
        WaitForEnter(console);
        // Only a successful mount leaves the loop. The options keep programs, device files and
        // set-user-ID bits on the stick from taking effect.
        if (fPlace &&
            runner
                .Run(ECommand::Mount, {"-t", "vfat", "-o", "nosuid,nodev,noexec",
                                       m_pSettings->Device(EDevice::UsbPartition), sMountPoint})
                .Succeeded())
            break;
        // Releases whatever is still mounted there before the operator tries again.
        if (fPlace)
            runner.Run(ECommand::Umount, {sMountPoint});
        console.SetLine(CControllerConsole::eEntryLine, "Insert, then Enter");
    }

    std::vector<std::string> vsNames;
    // The return value is not needed: a folder that cannot be read gives an empty list, and the
    // test then fails for want of markers.
    GetUSBDir(sMountPoint, vsNames);
    bool abSeen[3] = {};
    for (std::string const& sName : vsNames)
    {
        // By name: a listing need not begin with the folder's own two entries.
        if (sName == "." || sName == "..")
            continue;
        console.SetLine(CControllerConsole::eEntryLine, sName);
        // A flag once set stays set, so the order of the names and other files on the stick do not
        // matter. The names must match exactly, upper and lower case included.
        for (std::size_t i = 0; i < 3; ++i)
            abSeen[i] = abSeen[i] || sName == acszMarkers[i];
        // Gives the operator time to read each name; ten entries take half a minute.
        CTimer::SleepFor(cdMarkerSeconds);
    }
    console.SetLine(CControllerConsole::eEntryLine,
                    abSeen[0] && abSeen[1] && abSeen[2] ? "Passed" : "Failed");
    // Unmounted before the operator is asked to remove the stick.
    runner.Run(ECommand::Umount, {sMountPoint});

    WaitForEnter(console);
    // This prompt is not waited for here. DoCPUTest has the choice back at Next by then, so the
    // Enter that follows ends the page.
    console.SetLine(CControllerConsole::eEntryLine, "Remove, then Enter");
    return eKeyEnter;
}
