// vtr_board_view: the instrument's front panel in a terminal.
//
// Usage: vtr_board_view --lcd PATH --keypad PATH [--screen FILE] [--notes FILE] [--plain]
//                       [--seconds N]
//   --lcd, --keypad  where to link the two pseudo-terminals (the controller's device.lcd
//                    and device.keypad settings)
//   --screen FILE    after every change, the four LCD rows as text (replaced whole, so a
//                    reader never sees half a screen)
//   --notes FILE     lines shown under the panel (where the run's logs are, ...)
//   --plain          print each new screen below the last instead of drawing in place;
//                    the default when standard output is not a terminal
//   --seconds N      end after N seconds (runs without a person)
// At a terminal the panel is drawn on its alternate screen, which is left again however the
// view ends short of SIGKILL. Keys typed (or piped in) go to the keypad; standard input at
// its end is simply no longer read. Ctrl-C at a terminal, SIGINT, SIGTERM and SIGHUP end
// the view.
#include "boardview.h"
#include "terminalpanel.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
volatile std::sig_atomic_t g_fStop = 0;
volatile std::sig_atomic_t g_fResized = 0;

void OnStop(int)
{
    g_fStop = 1;
}

void OnResize(int)
{
    g_fResized = 1;
}

// Changes are shown once the LCD has been quiet this long: a redraw is many writes, and a
// half-drawn screen would only flicker.
constexpr int ciSettleMs = 40;

class CRawInput
{
public:
    explicit CRawInput(bool fOn)
    {
        if (!fOn || ::tcgetattr(0, &m_sOld) != 0)
            return;
        termios sRaw = m_sOld;
        sRaw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        sRaw.c_iflag &= ~(IXON | ICRNL);
        sRaw.c_cc[VMIN] = 1;
        sRaw.c_cc[VTIME] = 0;
        m_fSet = ::tcsetattr(0, TCSANOW, &sRaw) == 0;
    }
    ~CRawInput()
    {
        if (m_fSet)
            ::tcsetattr(0, TCSANOW, &m_sOld);
    }

private:
    termios m_sOld{};
    bool m_fSet = false;
};

void WriteScreenFile(std::string const& sPath, CLcdDecoder const& lcd)
{
    std::string const sTemp = sPath + ".new";
    {
        std::ofstream out(sTemp, std::ios::binary | std::ios::trunc);
        out << RenderText(lcd);
        if (!out)
            return;
    }
    std::rename(sTemp.c_str(), sPath.c_str());
}

void Write(std::string const& s)
{
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

// The terminal's alternate screen for as long as the view draws on it; the terminal's own
// screen and scrollback come back as they were.
class CAlternateScreen
{
public:
    explicit CAlternateScreen(bool fOn) : m_fOn(fOn)
    {
        if (m_fOn)
            Write("\x1b[?1049h");
    }
    ~CAlternateScreen()
    {
        if (m_fOn)
            Write("\x1b[?25h\x1b[?1049l");
    }
    CAlternateScreen(CAlternateScreen const&) = delete;
    CAlternateScreen& operator=(CAlternateScreen const&) = delete;

private:
    bool m_fOn;
};

// Each screen below the last, for output that is not a terminal.
void DrawPlain(CLcdDecoder const& lcd)
{
    std::string s;
    for (std::string const& sLine : RenderFrame(lcd))
        s += sLine + "\n";
    Write(s + "\n");
}

std::vector<std::string> ReadNotes(std::string const& sPath, bool& fOk)
{
    std::vector<std::string> vs;
    fOk = true;
    if (sPath.empty())
        return vs;
    std::ifstream in(sPath);
    fOk = in.is_open();
    for (std::string s; std::getline(in, s);)
        vs.push_back(s);
    return vs;
}

int Usage()
{
    std::cerr << "usage: vtr_board_view --lcd PATH --keypad PATH [--screen FILE] [--notes FILE]"
                 " [--plain] [--seconds N]\n";
    return 2;
}
} // namespace

int main(int iArgc, char** ppszArgv)
{
    std::string sLcd, sKeypad, sScreen, sNotes;
    bool fPlain = !::isatty(1);
    long lSeconds = -1;
    for (int i = 1; i < iArgc; ++i)
    {
        std::string const sArg = ppszArgv[i];
        bool const fValue = i + 1 < iArgc;
        if (sArg == "--lcd" && fValue)
            sLcd = ppszArgv[++i];
        else if (sArg == "--keypad" && fValue)
            sKeypad = ppszArgv[++i];
        else if (sArg == "--screen" && fValue)
            sScreen = ppszArgv[++i];
        else if (sArg == "--notes" && fValue)
            sNotes = ppszArgv[++i];
        else if (sArg == "--plain")
            fPlain = true;
        else if (sArg == "--seconds" && fValue)
        {
            char* pszEnd = nullptr;
            lSeconds = std::strtol(ppszArgv[++i], &pszEnd, 10);
            if (*pszEnd || lSeconds < 0)
                return Usage();
        }
        else
            return Usage();
    }
    if (sLcd.empty() || sKeypad.empty())
        return Usage();

    struct sigaction sStop
    {
    };
    sStop.sa_handler = OnStop;
    for (int iSignal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(iSignal, &sStop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sResize
    {
    };
    sResize.sa_handler = OnResize;
    ::sigaction(SIGWINCH, &sResize, nullptr);

    bool fNotes = true;
    std::vector<std::string> const vsNotes = ReadNotes(sNotes, fNotes);
    if (!fNotes)
    {
        std::cerr << "vtr_board_view: " << sNotes << " cannot be read\n";
        return 1;
    }

    CBoardView view;
    std::string sError;
    if (!view.Open(sLcd, sKeypad, sError))
    {
        std::cerr << "vtr_board_view: " << sError << "\n";
        return 1;
    }
    CRawInput const raw(::isatty(0) != 0);
    CAlternateScreen const screen(!fPlain);
    CTerminalPanel panel(vsNotes);
    if (fPlain && !vsNotes.empty())
    {
        std::string s;
        for (std::string const& sNote : vsNotes)
            s += sNote + "\n";
        Write(s + "\n");
    }
    auto const fnDraw = [&]
    {
        if (fPlain)
            DrawPlain(view.Lcd());
        else
            Write(panel.Update(view.Lcd()));
    };
    auto const tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(lSeconds);
    bool fInput = true;
    std::string sShown = "none"; // the picture last shown, cursor included
    auto const fnPicture = [&]
    {
        CLcdDecoder const& lcd = view.Lcd();
        return RenderText(lcd) + (lcd.CursorVisible() ? "C" : "c") +
               std::to_string(lcd.CursorRow()) + "," + std::to_string(lcd.CursorColumn());
    };
    bool fPending = true; // show the blank LCD at once
    while (!g_fStop)
    {
        pollfd asPoll[2] = {{view.LcdDescriptor(), POLLIN, 0}, {0, POLLIN, 0}};
        int iWait = fPending ? ciSettleMs : -1;
        if (lSeconds >= 0)
        {
            auto const lLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   tEnd - std::chrono::steady_clock::now())
                                   .count();
            if (lLeft <= 0)
                break;
            if (iWait < 0 || lLeft < iWait)
                iWait = static_cast<int>(lLeft);
        }
        int const n = ::poll(asPoll, fInput ? 2 : 1, iWait);
        if (g_fResized)
        {
            g_fResized = 0;
            panel.Invalidate();
            if (!fPlain && sShown != "none")
                fnDraw();
        }
        if (n < 0)
            continue; // a signal; the loop's test sees it
        if (n == 0 && fPending)
        {
            fPending = false;
            if (fnPicture() != sShown)
            {
                sShown = fnPicture();
                fnDraw();
                if (!sScreen.empty())
                    WriteScreenFile(sScreen, view.Lcd());
            }
            continue;
        }
        if (asPoll[0].revents & POLLIN)
            fPending = view.ReadLcd() || fPending;
        if (fInput && asPoll[1].revents)
        {
            char ach[64];
            ssize_t const nRead = ::read(0, ach, sizeof(ach));
            if (nRead <= 0)
                fInput = false;
            std::string sKeys;
            for (ssize_t i = 0; i < nRead; ++i)
            {
                int const iKey = KeypadCharacter(static_cast<unsigned char>(ach[i]));
                if (iKey < 0)
                    g_fStop = 1;
                else
                    sKeys += static_cast<char>(iKey);
            }
            view.SendKeys(sKeys);
        }
    }
    // What came in since the last picture is shown too, so the last screen file is right.
    view.ReadLcd();
    if (fnPicture() != sShown)
    {
        fnDraw();
        if (!sScreen.empty())
            WriteScreenFile(sScreen, view.Lcd());
    }
    return 0;
}
