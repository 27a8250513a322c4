// The Qt driver under a real X server with a window manager that frames its windows: a
// person's moves (X requests from outside, as a window manager's or a pager's) reach the
// model, and putting the window back where the model keeps it finds it on the same spot,
// however often that goes round.
#include "qtdriver.h"
#include "qtwindowsystem.h"
#include "winmodel.h"
#include "winplacement.h"
#include "xsession.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

// The X keyboard library calls strndup on buffers without a terminator, which is valid but
// trips AddressSanitizer's strict string checks: the test runs again without them.
[[maybe_unused]] bool const s_fStrictChecksOff = []
{
    char const* psz = std::getenv("ASAN_OPTIONS");
    std::string const s = psz ? psz : "";
    std::size_t const i = s.find("strict_string_checks=1");
    if (i == std::string::npos)
        return true;
    std::string sNew = s;
    sNew.replace(i, std::strlen("strict_string_checks=1"), "strict_string_checks=0");
    ::setenv("ASAN_OPTIONS", sNew.c_str(), 1);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> vs;
    for (std::string sArg; std::getline(cmdline, sArg, '\0');)
        vs.push_back(sArg);
    std::vector<char*> argv;
    for (std::string& sArg : vs)
        argv.push_back(sArg.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    return false;
}();

int s_argc = 1;
char s_szName[] = "win_qt_wm_tests";
char* s_argv[] = {s_szName, nullptr};

class CQtWindowManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sMissing;
        if (!NXSession::CXSession::Available(&sMissing))
            GTEST_SKIP() << sMissing << " is not installed (tools/setup)";
        m_folder = fs::path(::testing::TempDir()) /
                   ("qtwm-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        ASSERT_TRUE(m_session.Start(m_folder));
        ::setenv("DISPLAY", m_session.Display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        m_pSystem = std::make_unique<CQtWindowSystem>(s_argc, s_argv);
        m_pSystem->Attach(m_model);
    }
    void TearDown() override
    {
        if (m_pSystem)
            m_pSystem->Detach();
        m_pSystem.reset();
        m_session.Stop();
        fs::remove_all(m_folder);
    }

    CWnd* CreateFrame(SRect const& rect)
    {
        SCreateParams p;
        p.m_eKind = EWndKind::eGeneric;
        p.m_uStyle = eWsCaption | eWsSysMenu | eWsVisible;
        p.m_sText = L"Placed";
        p.m_rect = rect;
        return m_model.CreateWindow(p);
    }

    // Runs the model, taking Qt's input as it comes, until fnDone holds; false after 20 s.
    bool RunUntil(std::function<bool()> const& fnDone)
    {
        auto const pfTimedOut = std::make_shared<bool>(false);
        SInputEvent e;
        e.m_eKind = SInputEvent::eCall;
        e.m_fnCall = [pfTimedOut] { *pfTimedOut = true; };
        m_pSystem->PostInputAfter(20000, e);
        return m_model.RunUntil([&] { return fnDone() || *pfTimedOut; }) && !*pfTimedOut;
    }
    // Runs the model until what has come so far, and all it caused, is handled.
    bool RunUntilIdle()
    {
        bool fDone = false;
        m_pSystem->WhenWaiting([&fDone] { fDone = true; });
        return RunUntil([&fDone] { return fDone; });
    }

    // The window's client area on the screen, as the X server has it.
    QPoint OnScreen(QWidget const& w) const
    {
        for (NXSession::SWindow const& x : m_session.Windows())
            if (x.sId == std::to_string(w.winId()))
                return QPoint(x.x, x.y);
        return QPoint(-1, -1);
    }

    fs::path m_folder;
    NXSession::CXSession m_session;
    CWinModel m_model;
    std::unique_ptr<CQtWindowSystem> m_pSystem;
};

TEST_F(CQtWindowManagerTest, MovedTenTimesAndFoundWhereItWasPut)
{
    CWnd* pFrame = CreateFrame(SRect{100, 100, 500, 400});
    ASSERT_NE(pFrame, nullptr);
    TWndHandle const hFrame = pFrame->GetHandle();
    QWidget* pw = m_pSystem->GetDriver().Widget(hFrame);
    ASSERT_NE(pw, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pw, 10000));
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        QPoint const to(150 + 37 * i, 120 + 23 * i);
        m_session.Status({"xdotool", "windowmove", "--sync", std::to_string(pw->winId()),
                          std::to_string(to.x()), std::to_string(to.y())});
        // The window manager puts the frame there; the model's rectangle follows it.
        ASSERT_TRUE(RunUntil([&] { return pFrame->GetRect().m_left == to.x(); }))
            << pFrame->GetRect().m_left << "," << pFrame->GetRect().m_top;
        EXPECT_EQ(pFrame->GetRect(), (SRect{to.x(), to.y(), to.x() + 400, to.y() + 300}));
    }
    // Nothing more comes round: the place stays.
    QPoint const shown = OnScreen(*pw);
    EXPECT_TRUE(RunUntilIdle());
    EXPECT_EQ(OnScreen(*pw), shown);
    QPoint const last(150 + 37 * 9, 120 + 23 * 9);
    EXPECT_EQ(pFrame->GetRect().m_left, last.x());
    EXPECT_EQ(pFrame->GetRect().m_top, last.y());

    // The window made again from its stored placement is on the same spot of the screen.
    SWindowPlacement placement;
    ASSERT_TRUE(m_model.GetWindowPlacement(hFrame, placement));
    m_model.DestroyWindow(hFrame);
    CWnd* pAgain = CreateFrame(SRect{0, 0, 200, 100});
    ASSERT_NE(pAgain, nullptr);
    ASSERT_TRUE(m_model.SetWindowPlacement(pAgain->GetHandle(), placement));
    QWidget* pwAgain = m_pSystem->GetDriver().Widget(pAgain->GetHandle());
    ASSERT_NE(pwAgain, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pwAgain, 10000));
    EXPECT_TRUE(RunUntil([&] { return OnScreen(*pwAgain) == shown; }))
        << OnScreen(*pwAgain).x() << "," << OnScreen(*pwAgain).y();
    EXPECT_EQ(pAgain->GetRect(), placement.m_rcNormalPosition);
}
} // namespace
