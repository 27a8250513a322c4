// 4175, the desktop program. So far it starts the window layer with the Qt driver and shows
// the message form of the form framework from its template; closing it ends the program.
//
// Options (Qt's own, such as -platform, are taken first):
//   --screenshot PATH   writes a PNG of the window once it is shown
//   --close-after MS    closes the window after that many milliseconds, as its close box
#include "formdialog.h"
#include "qtwindowsystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct SOptions
{
    std::string m_sScreenshot;
    int m_iCloseAfterMs = -1;
};

bool ParseOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i < argc; ++i)
    {
        bool const fHasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--screenshot") == 0 && fHasValue)
            options.m_sScreenshot = argv[++i];
        else if (std::strcmp(argv[i], "--close-after") == 0 && fHasValue)
        {
            char* pEnd = nullptr;
            long const l = std::strtol(argv[++i], &pEnd, 10);
            if (*pEnd != '\0' || l < 0 || l > 3600000)
                return false;
            options.m_iCloseAfterMs = static_cast<int>(l);
        }
        else
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    CQtWindowSystem system(argc, argv);
    SOptions options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: %s [--screenshot PATH] [--close-after MS]\n", argv[0]);
        return 2;
    }
    int iResult = 0;
    {
        CWinModel model;
        system.Attach(model);
        CVXPostErrorDlg dlg(nullptr,
                            CStr(L"This version of the program shows this window only: the "
                                 L"instrument, documents and reports come with later versions."),
                            false, false);
        if (!options.m_sScreenshot.empty())
            system.WhenWaiting(
                [&]
                {
                    TWndHandle const h = dlg.GetWnd() ? dlg.GetWnd()->GetHandle() : 0;
                    if (!system.WaitUntilExposed(h, 10000) ||
                        !system.SaveScreenshot(h, options.m_sScreenshot))
                    {
                        std::fprintf(stderr, "cannot write %s\n", options.m_sScreenshot.c_str());
                        iResult = 1;
                    }
                });
        if (options.m_iCloseAfterMs >= 0)
        {
            SInputEvent close;
            close.m_eKind = SInputEvent::eClose;
            system.PostInputAfter(options.m_iCloseAfterMs, close);
        }
        dlg.RunModal();
        system.Detach();
    }
    return iResult;
}
