// CQtDriver: the Qt side of CQtWindowSystem (qtwindowsystem.h). It fills the model's driver
// table, keeps one CQtWndWidget per window of the model, and is the model's input source:
// while the model waits for input it runs Qt's event loop, and the widgets queue what a
// person does as the model's input events. Widgets never hand input to the model directly,
// so the model's code runs from its own loop, not inside a Qt event handler; the one
// exception is painting, which asks the window for its colours (GetCtlColor), and a field
// answers that without changing anything.
//
// Only platform/win and its tests include this header.
#pragma once

#include "winmodel.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QApplication;
class CQtDriver;

// The widget of one model window: paints it through the window layer's drawing and queues
// the person's keys, clicks and close requests.
class CQtWndWidget : public QWidget
{
public:
    CQtWndWidget(CQtDriver& driver, TWndHandle hWnd, QWidget* pParent, Qt::WindowFlags flags);
    TWndHandle GetHandle() const { return m_hWnd; }

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CQtDriver& m_driver;
    TWndHandle m_hWnd;
    bool m_fPressed = false;
};

// A key as Qt reports it, turned into the model's input events (none for keys the model
// does not know). The clipboard's text is given for Ctrl+V and Shift+Insert.
std::vector<SInputEvent> TranslateKey(int iKey, Qt::KeyboardModifiers modifiers,
                                      QString const& sText, QString const& sClipboard);

class CQtDriver : public IInputSource
{
public:
    CQtDriver(int& argc, char** argv);
    ~CQtDriver() override;

    void Attach(CWinModel& model);
    void Detach();
    CWinModel* GetModel() const { return m_pModel; }

    bool NextInput(SInputEvent& input) override;
    void QueueInput(SInputEvent const& input);
    void WhenWaiting(std::function<void()> fnAction);
    void PostInputAfter(int iDelayMs, SInputEvent const& input);

    // The widget of a window, or null.
    CQtWndWidget* Widget(TWndHandle hWnd) const;
    QImage Screenshot(TWndHandle hWnd);
    bool WaitUntilExposed(TWndHandle hWnd, int iTimeoutMs);
    // Deletes the widgets of destroyed windows; done where no widget's handler runs.
    void ReleaseDeadWidgets();

private:
    void OnCreated(CWnd const& wnd);
    void OnDestroying(CWnd const& wnd);
    void OnStyleChanged(CWnd const& wnd);
    void OnRectChanged(CWnd const& wnd);
    void OnZOrderChanged(CWnd const& wnd);
    void OnFocusChanged(TWndHandle hOld, TWndHandle hNew);
    void Update(TWndHandle hWnd);
    int OnMessageBox(SMessageBoxRequest const& request);

    std::unique_ptr<QApplication> m_pApplication; // when the process had none
    CWinModel* m_pModel = nullptr;
    std::map<TWndHandle, QPointer<CQtWndWidget>> m_widgets;
    std::vector<QPointer<CQtWndWidget>> m_dead;
    std::deque<SInputEvent> m_input;
    std::deque<std::function<void()>> m_actions;
    int m_iLaterInputs = 0; // PostInputAfter still to arrive
    // Owns the timers of PostInputAfter, so that a detachment cancels them.
    std::unique_ptr<QObject> m_pLaterInputs = std::make_unique<QObject>();
    QTimer m_wake; // ends a wait when the model's next timer is due
};
