// vtr_board_view: the instrument's front panel in a terminal.
//
// Usage: vtr_board_view --lcd PATH --keypad PATH [--screen FILE] [--plain] [--seconds N]
//   --lcd, --keypad  where to link the two pseudo-terminals (the controller's device.lcd
//                    and device.keypad settings)
//   --screen FILE    after every change, the four LCD rows as text (replaced whole, so a
//                    reader never sees half a screen)
//   --plain          print each new screen below the last instead of drawing in place;
//                    the default when standard output is not a terminal
//   --seconds N      end after N seconds (runs without a person)
// Keys typed (or piped in) go to the keypad; standard input at its end is simply no longer
// read. Ctrl-C at a terminal, SIGINT, SIGTERM and SIGHUP end the view.
#include "boardview.h"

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

namespace
{
volatile std::sig_atomic_t g_fStop = 0;

void OnStop(int)
{
    g_fStop = 1;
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

void Draw(CLcdDecoder const& lcd, bool fPlain)
{
    std::string s;
    if (!fPlain)
        s += "\x1b[H\x1b[2J";
    for (std::string const& sLine : RenderFrame(lcd))
        s += sLine + "\n";
    if (fPlain)
        s += "\n";
    else
    {
        s += "keys: A C E S X . 0-9 (lower case too), Enter = E; Ctrl-C ends\n";
        if (lcd.CursorVisible())
        {
            int const iColumn = lcd.CursorColumn() < CLcdDecoder::ciColumns
                                    ? lcd.CursorColumn()
                                    : CLcdDecoder::ciColumns - 1;
            s += "\x1b[" + std::to_string(lcd.CursorRow() + 2) + ";" + std::to_string(iColumn + 2) +
                 "H\x1b[?25h";
        }
        else
            s += "\x1b[?25l";
    }
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

int Usage()
{
    std::cerr << "usage: vtr_board_view --lcd PATH --keypad PATH [--screen FILE] [--plain]"
                 " [--seconds N]\n";
    return 2;
}
} // namespace

int main(int iArgc, char** ppszArgv)
{
    std::string sLcd, sKeypad, sScreen;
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

    CBoardView view;
    std::string sError;
    if (!view.Open(sLcd, sKeypad, sError))
    {
        std::cerr << "vtr_board_view: " << sError << "\n";
        return 1;
    }
    CRawInput const raw(::isatty(0) != 0);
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
        if (n < 0)
            continue; // a signal; the loop's test sees it
        if (n == 0 && fPending)
        {
            fPending = false;
            if (fnPicture() != sShown)
            {
                sShown = fnPicture();
                Draw(view.Lcd(), fPlain);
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
        Draw(view.Lcd(), fPlain);
        if (!sScreen.empty())
            WriteScreenFile(sScreen, view.Lcd());
    }
    if (!fPlain)
        std::fputs("\x1b[?25h\n", stdout);
    return 0;
}
