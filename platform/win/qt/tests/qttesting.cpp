#include "qttesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <set>
#include <string>

namespace
{
int s_argc = 1;
char s_szName[] = "win_qt_tests";
char* s_argv[] = {s_szName, nullptr};
CQtWindowSystem* s_pSystem = nullptr;

class CQtEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Tests never draw on a real display, whatever the environment says.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        s_pSystem = new CQtWindowSystem(s_argc, s_argv);
    }
    void TearDown() override
    {
        delete s_pSystem;
        s_pSystem = nullptr;
    }
};

testing::Environment* const s_pEnvironment = testing::AddGlobalTestEnvironment(new CQtEnvironment);
} // namespace

CQtWindowSystem& QtSystem()
{
    return *s_pSystem;
}

bool RunUntilWaitingIsDone(CWinModel& model)
{
    bool fDone = false;
    QtSystem().WhenWaiting(
        [&]
        {
            fDone = true;
            SInputEvent e;
            e.m_eKind = SInputEvent::eCall;
            QtDriver().QueueInput(e);
        });
    return model.RunUntil([&] { return fDone; });
}

bool RunScriptedSteps(CWinModel& model, CScriptedInput& input, std::size_t uiSteps,
                      std::function<void(std::size_t)> const& fnStep)
{
    bool fDone = false;
    std::function<void(std::size_t)> next = [&](std::size_t i)
    {
        input.Call(
            [&, i]
            {
                if (i == uiSteps)
                {
                    fDone = true;
                    return;
                }
                fnStep(i);
                next(i + 1);
            });
    };
    next(0);
    return model.RunUntil([&] { return fDone; });
}

void WhenShownDoSteps(TWndHandle hWnd, std::size_t uiSteps,
                      std::function<void(std::size_t)> const& fnStep)
{
    QtSystem().WhenWaiting([hWnd] { ASSERT_TRUE(QtSystem().WaitUntilExposed(hWnd, 5000)); });
    for (std::size_t i = 0; i < uiSteps; ++i)
        QtSystem().WhenWaiting([fnStep, i] { fnStep(i); });
}

void ClickInWindow(TWndHandle hWnd, SPoint pt)
{
    QWidget* pClient = QtDriver().ClientWidget(hWnd);
    ASSERT_NE(pClient, nullptr);
    QWidget* pTop = pClient->window();
    QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, {},
                      pClient->mapTo(pTop, QPoint(pt.m_x, pt.m_y)));
}

std::vector<SSeqEntry> WithPoints(std::vector<SSeqEntry> entries)
{
    std::set<std::string> points;
    for (unsigned int u :
         std::initializer_list<unsigned int>{eWmLButtonDown, eWmLButtonUp, eWmMouseMove,
                                             eWmNcLButtonDown, eWmNcLButtonUp, eWmNcMouseMove})
        points.insert(MessageName(u));
    for (SSeqEntry& e : entries)
        e.m_iFlags |= points.count(e.m_sWhat) ? eParams : eWParam;
    return entries;
}

CBoxButtonPress::CBoxButtonPress(QMessageBox::StandardButton eButton,
                                 std::function<void(QMessageBox&)> fnShown)
{
    QObject::connect(&m_timer, &QTimer::timeout,
                     [this, eButton, fnShown = std::move(fnShown)]
                     {
                         auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                         if (pBox && pBox->button(eButton))
                         {
                             if (fnShown)
                                 fnShown(*pBox);
                             pBox->button(eButton)->click();
                         }
                         else if (++m_iTries > 500 && pBox)
                             pBox->reject();
                     });
    m_timer.start(10);
}
