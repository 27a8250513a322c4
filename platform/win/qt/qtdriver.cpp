#include "qtdriver.h"

#include "qpainterdc.h"
#include "qtwindowsystem.h"
#include "wineditbrowse.h"
#include "winmdi.h"
#include "winmenu.h"
#include "winpaint.h"
#include "winpicture.h"
#include "winplacement.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

namespace
{
constexpr int s_iCaptionHeight = 22; // the caption bar of screenshots

// Brings a top-level widget forward; the offscreen platform has no stacking and complains
// about every request.
void Raise(QWidget* p)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        p->raise();
}

unsigned int VirtualKey(int iKey)
{
    switch (iKey)
    {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return eVkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return eVkReturn;
    case Qt::Key_Escape:
        return eVkEscape;
    case Qt::Key_Backspace:
        return eVkBack;
    case Qt::Key_Delete:
        return eVkDelete;
    case Qt::Key_Left:
        return eVkLeft;
    case Qt::Key_Right:
        return eVkRight;
    case Qt::Key_Up:
        return eVkUp;
    case Qt::Key_Down:
        return eVkDown;
    case Qt::Key_PageUp:
        return eVkPrior;
    case Qt::Key_PageDown:
        return eVkNext;
    case Qt::Key_F1:
        return eVkF1;
    case Qt::Key_F2:
        return eVkF2;
    case Qt::Key_Home:
        return eVkHome;
    case Qt::Key_End:
        return eVkEnd;
    case Qt::Key_Space:
        return eVkSpace;
    default:
        return 0;
    }
}
} // namespace

std::vector<SInputEvent> TranslateKey(int iKey, Qt::KeyboardModifiers modifiers,
                                      QString const& sText, QString const& sClipboard)
{
    std::vector<SInputEvent> events;
    bool const fShift = modifiers & Qt::ShiftModifier;
    bool const fControl = modifiers & Qt::ControlModifier;
    bool const fAlt = modifiers & Qt::AltModifier;
    if ((fControl && iKey == Qt::Key_V) || (fShift && iKey == Qt::Key_Insert))
    {
        SInputEvent e;
        e.m_eKind = SInputEvent::ePaste;
        e.m_sText = sClipboard.toStdWString();
        events.push_back(e);
        return events;
    }
    if (fAlt && !fControl)
    {
        // Alt with a letter or digit: the dialog's mnemonics. The key, not the text, since
        // keyboards make other characters of Alt combinations.
        wchar_t c = 0;
        if (iKey >= Qt::Key_A && iKey <= Qt::Key_Z)
            c = static_cast<wchar_t>(L'a' + (iKey - Qt::Key_A));
        else if (iKey >= Qt::Key_0 && iKey <= Qt::Key_9)
            c = static_cast<wchar_t>(L'0' + (iKey - Qt::Key_0));
        if (c)
        {
            SInputEvent e;
            e.m_eKind = SInputEvent::eAltChar;
            e.m_uCode = static_cast<unsigned>(c);
            events.push_back(e);
        }
        return events;
    }
    if (unsigned int const uVk = VirtualKey(iKey))
    {
        SInputEvent e;
        e.m_eKind = SInputEvent::eKey;
        e.m_uCode = uVk;
        e.m_fShift = fShift || iKey == Qt::Key_Backtab;
        e.m_fControl = fControl;
        events.push_back(e);
        return events;
    }
    if (fControl)
    {
        // Ctrl with a letter or digit: a key of its own, for the accelerators (Qt's codes
        // of these keys are their capitals).
        if ((iKey >= Qt::Key_A && iKey <= Qt::Key_Z) || (iKey >= Qt::Key_0 && iKey <= Qt::Key_9))
        {
            SInputEvent e;
            e.m_eKind = SInputEvent::eKey;
            e.m_uCode = static_cast<unsigned>(iKey);
            e.m_fShift = fShift;
            e.m_fControl = true;
            events.push_back(e);
        }
        return events;
    }
    for (wchar_t c : sText.toStdWString())
        if (c >= 0x20 && c != 0x7F)
        {
            SInputEvent e;
            e.m_eKind = SInputEvent::eChar;
            e.m_uCode = static_cast<unsigned>(c);
            events.push_back(e);
        }
    return events;
}

// ---------------------------------------------------------------------------------------
// CQtWndWidget

namespace
{
bool IsDroppedList(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eComboList;
}

// Kinds that take a click as a press and a release on the window, whatever the points.
bool TakesWindowClicks(EWndKind eKind)
{
    return eKind == EWndKind::eButton || eKind == EWndKind::eStatic || eKind == EWndKind::eEdit;
}

// A top-level window that the window system places: a frame or dialog, not a window of its
// own above the others (a dropped list, a tooltip).
bool IsPlacedBySystem(CWnd const& wnd)
{
    return !wnd.GetParent() && !IsDroppedList(wnd) && wnd.GetKind() != EWndKind::eToolTip;
}

Qt::WindowStates WantedState(CWnd const& wnd)
{
    if (wnd.IsIconic())
        return Qt::WindowMinimized;
    return wnd.IsZoomed() ? Qt::WindowMaximized : Qt::WindowNoState;
}

// Where a window's client area lies in its frame.
QRect ClientInFrame(CWnd const& wnd)
{
    SRect const frame = wnd.GetFrameRect();
    SRect const& rect = wnd.GetRect();
    SRect const client = wnd.GetClientRect();
    return QRect(rect.m_left - frame.m_left, rect.m_top - frame.m_top, client.Width(),
                 client.Height());
}

// The client area of a window: paints the window and holds its children's widgets; the
// mouse goes to its frame.
class CQtClientWidget : public QWidget
{
public:
    CQtClientWidget(CQtDriver& driver, CQtWndWidget& frame)
        : QWidget(&frame), m_driver(driver), m_frame(frame)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        CQPainterDC dc(painter);
        CWinModel* pModel = m_driver.GetModel();
        if (CWnd* pWnd = pModel ? pModel->FromHandle(m_frame.GetHandle()) : nullptr)
            PaintWindow(*pWnd, dc);
        else
            painter.fillRect(rect(), ToQColor(s_crButtonFace));
    }
    void mousePressEvent(QMouseEvent* p) override { m_frame.OnMouse(*p, ToFrame(p)); }
    void mouseDoubleClickEvent(QMouseEvent* p) override { m_frame.OnMouse(*p, ToFrame(p)); }
    void mouseMoveEvent(QMouseEvent* p) override { m_frame.OnMouse(*p, ToFrame(p)); }
    void mouseReleaseEvent(QMouseEvent* p) override { m_frame.OnMouse(*p, ToFrame(p)); }
    void wheelEvent(QWheelEvent* p) override
    {
        m_frame.OnWheel(*p, p->position().toPoint() + pos());
    }

private:
    QPoint ToFrame(QMouseEvent* p) const { return p->position().toPoint() + pos(); }
    CQtDriver& m_driver;
    CQtWndWidget& m_frame;
};
} // namespace

CQtWndWidget::CQtWndWidget(CQtDriver& driver, TWndHandle hWnd, QWidget* pParent,
                           Qt::WindowFlags flags)
    : QWidget(pParent, flags), m_driver(driver), m_hWnd(hWnd),
      m_pClient(new CQtClientWidget(driver, *this))
{
    // The model owns the focus: Qt never moves it by itself, by Tab or by a click.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The pointer's moves without a button reach the model too (tooltips wait for them).
    setMouseTracking(true);
}

bool CQtWndWidget::event(QEvent* pEvent)
{
    switch (pEvent->type())
    {
    case QEvent::ShortcutOverride:
        // Every key is the model's; no Qt shortcut takes one.
        pEvent->accept();
        return true;
    case QEvent::KeyPress:
    {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        m_driver.QueueActivation(*this);
        bool const fPaste =
            ((pKey->modifiers() & Qt::ControlModifier) && pKey->key() == Qt::Key_V) ||
            ((pKey->modifiers() & Qt::ShiftModifier) && pKey->key() == Qt::Key_Insert);
        QString const sClipboard = fPaste ? QGuiApplication::clipboard()->text() : QString();
        for (SInputEvent e : TranslateKey(pKey->key(), pKey->modifiers(), pKey->text(), sClipboard))
        {
            e.m_fRepeat = e.m_eKind == SInputEvent::eKey && pKey->isAutoRepeat();
            m_driver.QueueInput(e);
        }
        pKey->accept();
        return true;
    }
    case QEvent::KeyRelease:
        // The model's key events hold press and release.
        pEvent->accept();
        return true;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // A person (or the window system) moved, sized, minimised, maximised or restored a
        // top-level window: the model hears of it when it takes the input, as the widget is
        // then.
        if (isWindow())
            m_driver.QueuePlaced(m_hWnd);
        return QWidget::event(pEvent);
    case QEvent::Leave:
        // Out of a window of its own: the pointer is over no window of the model.
        if (isWindow())
        {
            SInputEvent e;
            e.m_eKind = SInputEvent::eMouseLeave;
            m_driver.QueueInput(e);
        }
        return QWidget::event(pEvent);
    default:
        return QWidget::event(pEvent);
    }
}

void CQtWndWidget::paintEvent(QPaintEvent*)
{
    // The frame shows only where the client widget does not cover it.
    QPainter painter(this);
    CQPainterDC dc(painter);
    CWinModel* pModel = m_driver.GetModel();
    if (CWnd* pWnd = pModel ? pModel->FromHandle(m_hWnd) : nullptr)
        PaintNonClient(*pWnd, dc);
    else
        painter.fillRect(rect(), ToQColor(s_crButtonFace));
}

void CQtWndWidget::mousePressEvent(QMouseEvent* pEvent)
{
    OnMouse(*pEvent, pEvent->position().toPoint());
}

void CQtWndWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    OnMouse(*pEvent, pEvent->position().toPoint());
}

void CQtWndWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    OnMouse(*pEvent, pEvent->position().toPoint());
}

void CQtWndWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    OnMouse(*pEvent, pEvent->position().toPoint());
}

void CQtWndWidget::wheelEvent(QWheelEvent* pEvent)
{
    OnWheel(*pEvent, pEvent->position().toPoint());
}

void CQtWndWidget::OnMouse(QMouseEvent& event, QPoint ptFrame)
{
    event.accept();
    CWinModel* pModel = m_driver.GetModel();
    CWnd* pWnd = pModel ? pModel->FromHandle(m_hWnd) : nullptr;
    QEvent::Type const eType = event.type();
    if (eType == QEvent::MouseButtonRelease && event.button() == Qt::RightButton)
    {
        if (pWnd && m_ePress == EPress::eNone)
            m_driver.QueueInput(
                m_driver.MouseInput(SInputEvent::eRightClick, m_hWnd, ptFrame, event.modifiers()));
        return;
    }
    if (eType != QEvent::MouseMove && event.button() != Qt::LeftButton)
        return;
    auto const queue = [&](SInputEvent::EKind eKind)
    { m_driver.QueueInput(m_driver.MouseInput(eKind, m_hWnd, ptFrame, event.modifiers())); };
    switch (eType)
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    {
        if (!pWnd)
            return;
        m_driver.DropHover(m_driver.MouseInput(SInputEvent::eMouseMove, m_hWnd, ptFrame, {}));
        bool const fInClient = m_driver.ClientArea(*pWnd).contains(ptFrame);
        m_ePress = TakesWindowClicks(pWnd->GetKind()) && fInClient ? EPress::eWindowClick
                                                                   : EPress::ePoints;
        if (m_ePress == EPress::eWindowClick)
            return;
        if (eType == QEvent::MouseButtonPress)
        {
            queue(SInputEvent::eMouseDown);
            return;
        }
        // Qt may have handed over the second press before its double click: that press
        // becomes the model's double click, which holds its own release.
        SInputEvent const e =
            m_driver.MouseInput(SInputEvent::eDoubleClick, m_hWnd, ptFrame, event.modifiers());
        SInputEvent* pLast = m_driver.LastQueued();
        if (pLast && pLast->m_eKind == SInputEvent::eMouseDown && pLast->m_hWnd == e.m_hWnd &&
            pLast->m_pt.m_x == e.m_pt.m_x && pLast->m_pt.m_y == e.m_pt.m_y)
            *pLast = e;
        else
            m_driver.QueueInput(e);
        m_fSwallowRelease = true;
        return;
    }
    case QEvent::MouseMove:
        if (m_ePress == EPress::ePoints && (event.buttons() & Qt::LeftButton) && !m_fSwallowRelease)
            queue(SInputEvent::eMouseMove);
        else if (m_ePress == EPress::eNone && !(event.buttons() & Qt::LeftButton))
            m_driver.QueueHover(
                m_driver.MouseInput(SInputEvent::eMouseMove, m_hWnd, ptFrame, event.modifiers()));
        return;
    case QEvent::MouseButtonRelease:
    {
        EPress const ePress = std::exchange(m_ePress, EPress::eNone);
        if (ePress == EPress::ePoints)
        {
            if (!std::exchange(m_fSwallowRelease, false))
                queue(SInputEvent::eMouseUp);
            return;
        }
        // A click is a press and a release on the same window, as a button takes it.
        if (ePress == EPress::eWindowClick && pWnd && rect().contains(ptFrame))
        {
            SInputEvent e;
            e.m_eKind = SInputEvent::eClick;
            e.m_hWnd = m_hWnd;
            e.m_uCode = static_cast<unsigned>(pWnd->GetDlgCtrlId());
            m_driver.QueueInput(e);
        }
        return;
    }
    default:
        return;
    }
}

void CQtWndWidget::OnWheel(QWheelEvent& event, QPoint ptFrame)
{
    event.accept();
    int const iDelta = event.angleDelta().y();
    if (iDelta == 0)
        return;
    SInputEvent e = m_driver.MouseInput(SInputEvent::eWheel, m_hWnd, ptFrame, event.modifiers());
    e.m_iDelta = iDelta;
    m_driver.QueueInput(e);
}

void CQtWndWidget::closeEvent(QCloseEvent* pEvent)
{
    // The model decides whether the window goes (a dialog turns it into Cancel).
    pEvent->ignore();
    if (pEvent->spontaneous())
    {
        SInputEvent e;
        e.m_eKind = SInputEvent::eClose;
        e.m_hWnd = m_hWnd;
        m_driver.QueueInput(e);
    }
}

// ---------------------------------------------------------------------------------------
// CQtDriver

CQtDriver::CQtDriver(int& argc, char** argv)
{
    if (!QCoreApplication::instance())
        m_pApplication = std::make_unique<QApplication>(argc, argv);
    // Windows go when the model destroys them; the last one going ends nothing by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    m_wake.setSingleShot(true);
    // Every dialog of the process is laid out in the fonts Qt draws, attached or not yet.
    SetFontMetricsSource(&QtFillFontMetrics);
}

CQtDriver::~CQtDriver()
{
    Detach();
    SetFontMetricsSource({});
    m_pApplication.reset();
}

void CQtDriver::Attach(CWinModel& model)
{
    Detach();
    m_pModel = &model;
    SWinDriver driver;
    driver.m_fnCreated = [this](CWnd const& wnd) { OnCreated(wnd); };
    driver.m_fnDestroying = [this](CWnd const& wnd) { OnDestroying(wnd); };
    driver.m_fnTextChanged = [this](CWnd const& wnd)
    {
        if (CQtWndWidget* p = Widget(wnd.GetHandle()); p && p->isWindow())
            p->setWindowTitle(QString::fromStdWString(wnd.GetText()));
        Update(wnd.GetHandle());
    };
    driver.m_fnStyleChanged = [this](CWnd const& wnd) { OnStyleChanged(wnd); };
    driver.m_fnRectChanged = [this](CWnd const& wnd) { OnRectChanged(wnd); };
    driver.m_fnZOrderChanged = [this](CWnd const& wnd) { OnZOrderChanged(wnd); };
    driver.m_fnFocusChanged = [this](TWndHandle hOld, TWndHandle hNew)
    { OnFocusChanged(hOld, hNew); };
    driver.m_fnInvalidate = [this](CWnd const& wnd)
    {
        // A scroll bar shown or hidden changes the client area; the model then invalidates.
        Place(wnd);
        Update(wnd.GetHandle());
    };
    driver.m_fnMeasureText = [](SFontDesc const& font, std::wstring const& sText)
    { return QtTextWidth(font, sText); };
    driver.m_fnMessageBox = [this](SMessageBoxRequest const& request)
    { return OnMessageBox(request); };
    // Any thread: queued to the main thread, where the box's own loop takes it.
    driver.m_fnEndMessageBox = []
    {
        if (QCoreApplication* pApp = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                pApp,
                []
                {
                    if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                        pBox->reject();
                },
                Qt::QueuedConnection);
    };
    driver.m_fnListFontFaces = []
    {
        std::vector<std::wstring> faces;
        for (QString const& s : QFontDatabase::families())
            faces.push_back(s.toStdWString());
        return faces;
    };
    driver.m_fnMenuChanged = [this](TWndHandle hWnd, CMenu const* pMenu)
    { OnMenuChanged(hWnd, pMenu); };
    driver.m_fnMenuPopup = [this](TWndHandle hWnd, CMenu const* pPopup, int iIndex)
    { OnMenuPopup(hWnd, pPopup, iIndex); };
    driver.m_fnWaitCursor = [](bool fWait)
    {
        if (fWait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    driver.m_fnCursorChanged = [this](TWndHandle hWnd, unsigned int uiId)
    {
        // Every cursor of the resource module points at something that can be worked; the
        // resize shape drags.
        if (QWidget* p = ClientWidget(hWnd))
        {
            if (uiId == CWinModel::eCursorSizeWE)
                p->setCursor(Qt::SizeHorCursor);
            else if (uiId != 0)
                p->setCursor(Qt::PointingHandCursor);
            else
                p->unsetCursor();
        }
    };
    driver.m_fnTrackPopup = [this](TWndHandle hWnd, CMenu const& popup, SPoint ptScreen)
    { return TrackPopup(hWnd, popup, ptScreen); };
    driver.m_fnDecodePicture = &QtDecodePicture;
    driver.m_fnClipboardText = [](std::wstring const& sText)
    { QGuiApplication::clipboard()->setText(QString::fromStdWString(sText)); };
    // Almost nothing on this system pastes a metafile alone: a PNG of it goes beside it.
    driver.m_fnClipboardPicture =
        [](std::string const& sMetafile, SPicture const& picture, std::wstring const& sText)
    {
        auto* pData = new QMimeData;
        pData->setText(QString::fromStdWString(sText));
        pData->setData(QStringLiteral("image/x-emf"),
                       QByteArray(sMetafile.data(), static_cast<qsizetype>(sMetafile.size())));
        if (!picture.IsEmpty())
        {
            QImage const image(reinterpret_cast<uchar const*>(picture.m_pixels.data()),
                               picture.m_iWidth, picture.m_iHeight, picture.m_iWidth * 4,
                               QImage::Format_ARGB32);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            pData->setData(QStringLiteral("image/png"), png);
        }
        QGuiApplication::clipboard()->setMimeData(pData);
    };
    driver.m_fnRenderPicture = [](int iWidth, int iHeight,
                                  std::function<void(IDeviceContext&)> const& fnDraw,
                                  SPicture& picture)
    {
        if (iWidth <= 0 || iHeight <= 0)
            return false;
        QImage image(iWidth, iHeight, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CQPainterDC dc(painter);
            fnDraw(dc);
        }
        picture.m_iWidth = iWidth;
        picture.m_iHeight = iHeight;
        picture.m_pixels.resize(static_cast<std::size_t>(iWidth) *
                                static_cast<std::size_t>(iHeight));
        for (int y = 0; y < iHeight; ++y)
        {
            auto const* pRow = reinterpret_cast<std::uint32_t const*>(image.constScanLine(y));
            std::copy(pRow, pRow + iWidth,
                      picture.m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * iWidth);
        }
        return true;
    };
    // Any thread: an empty call queued to the main thread's event loop ends its wait.
    driver.m_fnWake = []
    {
        if (QCoreApplication* pApp = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                pApp, [] {}, Qt::QueuedConnection);
    };
    model.SetDriver(driver);
    model.SetInputSource(this);
    if (QScreen* pScreen = QGuiApplication::primaryScreen())
    {
        QRect const area = pScreen->availableGeometry();
        model.SetWorkArea(SRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    }
    // Windows made before the attachment are shown too, parents first.
    std::vector<TWndHandle> pending(model.GetTopLevelWindows().rbegin(),
                                    model.GetTopLevelWindows().rend());
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (CWnd* p = model.FromHandle(pending[i]))
        {
            OnCreated(*p);
            pending.insert(pending.end(), p->GetChildren().begin(), p->GetChildren().end());
        }
    if (model.GetFocus())
        OnFocusChanged(0, model.GetFocus());
}

void CQtDriver::Detach()
{
    if (m_pModel)
    {
        OnMenuPopup(m_hPopupWnd, nullptr, -1);
        if (m_pModel->IsWaitCursor())
            QApplication::restoreOverrideCursor();
        m_pModel->SetDriver(SWinDriver{});
        m_pModel->SetInputSource(nullptr);
        m_pModel = nullptr;
    }
    for (auto& [h, p] : m_widgets)
        if (p && !p->parentWidget())
            m_dead.push_back(p);
    m_widgets.clear();
    ReleaseDeadWidgets();
    m_input.clear();
    m_fHoverQueued = false;
    m_actions.clear();
    m_pLaterInputs = std::make_unique<QObject>();
    m_iLaterInputs = 0;
}

CQtWndWidget* CQtDriver::Widget(TWndHandle hWnd) const
{
    auto const it = m_widgets.find(hWnd);
    return it == m_widgets.end() ? nullptr : it->second.data();
}

QWidget* CQtDriver::ClientWidget(TWndHandle hWnd) const
{
    CQtWndWidget* p = Widget(hWnd);
    return p ? p->GetClient() : nullptr;
}

SInputEvent CQtDriver::MouseInput(SInputEvent::EKind eKind, TWndHandle hWnd, QPoint ptFrame,
                                  Qt::KeyboardModifiers modifiers) const
{
    SInputEvent e;
    e.m_eKind = eKind;
    e.m_fShift = modifiers & Qt::ShiftModifier;
    e.m_fControl = modifiers & Qt::ControlModifier;
    e.m_hWnd = hWnd;
    CWnd* pWnd = m_pModel ? m_pModel->FromHandle(hWnd) : nullptr;
    if (!pWnd)
        return e;
    SRect const frame = pWnd->GetFrameRect();
    CWnd* pParent = pWnd->GetParent();
    if (pParent && !IsDroppedList(*pWnd))
    {
        e.m_hWnd = pParent->GetHandle();
        e.m_pt = SPoint{ptFrame.x() + frame.m_left, ptFrame.y() + frame.m_top};
    }
    else
    {
        QRect const client = ClientArea(*pWnd);
        e.m_pt = SPoint{ptFrame.x() - client.left(), ptFrame.y() - client.top()};
    }
    return e;
}

void CQtDriver::OnCreated(CWnd const& wnd)
{
    std::uint32_t const uStyle = wnd.GetStyle();
    QWidget* pParent = nullptr;
    Qt::WindowFlags flags = Qt::Widget;
    bool const fDroppedList = IsDroppedList(wnd);
    // Above all windows and never active; not a Qt tool tip or pop-up, which Qt raises itself
    // and closes on a click elsewhere.
    Qt::WindowFlags const aside = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                  Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
    bool const fAside = fDroppedList || wnd.GetKind() == EWndKind::eToolTip;
    if (uStyle & eWsChild)
    {
        TWndHandle const hParent = wnd.GetParent() ? wnd.GetParent()->GetHandle() : 0;
        pParent = fDroppedList ? static_cast<QWidget*>(Widget(hParent)) : ClientWidget(hParent);
        if (!pParent)
            return; // its parent is not shown either
        if (fDroppedList)
            flags = aside;
    }
    else if (fAside)
        flags = aside;
    else
    {
        flags = wnd.GetKind() == EWndKind::eDialog ? Qt::Dialog : Qt::Window;
        if ((uStyle & eWsCaption) != eWsCaption)
            flags |= Qt::FramelessWindowHint;
        if (wnd.GetExStyle() & eWsExTopMost)
            flags |= Qt::WindowStaysOnTopHint;
    }
    auto* pWidget = new CQtWndWidget(*this, wnd.GetHandle(), pParent, flags);
    m_widgets[wnd.GetHandle()] = pWidget;
    if (fAside)
        pWidget->setAttribute(Qt::WA_ShowWithoutActivating);
    Place(wnd);
    if (!pParent)
        pWidget->setWindowTitle(QString::fromStdWString(wnd.GetText()));
    // An owned window stays above its owner: the window manager hears whose it is.
    if (!pParent && !fAside && wnd.GetOwner())
        KeepAboveOwner(*pWidget, wnd.GetOwner()->GetTopLevel()->GetHandle());
    pWidget->setEnabled(wnd.IsEnabled());
    // Template controls go to the bottom of the z-order, as the model puts them.
    if (pParent && !fDroppedList)
        pWidget->lower();
    pWidget->m_uStateBits = wnd.GetStyle() & (eWsMinimize | eWsMaximize);
    if (IsPlacedBySystem(wnd) && WantedState(wnd) != Qt::WindowNoState)
        pWidget->setWindowState(WantedState(wnd));
    if (!pParent && m_pModel)
        if (CMenu const* pMenu = m_pModel->GetMenu(wnd.GetHandle()))
            OnMenuChanged(wnd.GetHandle(), pMenu);
    if (uStyle & eWsVisible)
        pWidget->show();
}

QRect CQtDriver::ClientArea(CWnd const& wnd) const
{
    QRect client = ClientInFrame(wnd);
    if (CQtWndWidget* p = Widget(wnd.GetHandle()); p && p->m_pMenuBar)
        client.translate(0, p->m_pMenuBar->sizeHint().height());
    return client;
}

void CQtDriver::OnMenuChanged(TWndHandle hWnd, CMenu const* pMenu)
{
    CQtWndWidget* p = Widget(hWnd);
    CWnd* pWnd = m_pModel ? m_pModel->FromHandle(hWnd) : nullptr;
    if (!p || !pWnd || !p->isWindow())
        return;
    if (!pMenu)
    {
        if (hWnd == m_hPopupWnd)
            OnMenuPopup(hWnd, nullptr, -1);
        delete std::exchange(p->m_pMenuBar, nullptr);
        Place(*pWnd);
        return;
    }
    if (!p->m_pMenuBar)
    {
        p->m_pMenuBar = new QMenuBar(p);
        p->m_pMenuBar->setNativeMenuBar(false);
        p->m_pMenuBar->setFocusPolicy(Qt::NoFocus);
        p->m_pMenuBar->show();
    }
    // The bar's items are plain actions: the model opens their pop-ups, after it has told
    // the program (eWmInitMenu, eWmInitMenuPopup), and a command on the bar is chosen.
    QMenuBar& bar = *p->m_pMenuBar;
    QList<QAction*> actions = bar.actions();
    if (actions.size() != static_cast<qsizetype>(pMenu->GetItemCount()))
    {
        bar.clear();
        for (std::size_t i = 0; i < pMenu->GetItemCount(); ++i)
        {
            QAction* pAction = bar.addAction(QString());
            QObject::connect(pAction, &QAction::triggered, pAction,
                             [this, hWnd, i]
                             {
                                 CMenu const* pNow = m_pModel ? m_pModel->GetMenu(hWnd) : nullptr;
                                 if (!pNow || i >= pNow->GetItemCount())
                                     return;
                                 CMenu::SItem const& item = pNow->GetItem(i);
                                 SInputEvent e;
                                 e.m_eKind = item.m_pPopup ? SInputEvent::eMenuOpen
                                                           : SInputEvent::eMenuCommand;
                                 e.m_uCode = item.m_pPopup ? static_cast<unsigned>(i) : item.m_uId;
                                 e.m_hWnd = hWnd;
                                 QueueInput(e);
                             });
        }
        actions = bar.actions();
    }
    for (std::size_t i = 0; i < pMenu->GetItemCount(); ++i)
    {
        CMenu::SItem const& item = pMenu->GetItem(i);
        QAction* pAction = actions[static_cast<qsizetype>(i)];
        pAction->setText(QString::fromStdWString(item.m_sText));
        pAction->setEnabled((item.m_uFlags & (CMenu::eGrayed | CMenu::eDisabled)) == 0);
        pAction->setSeparator((item.m_uFlags & CMenu::eSeparator) != 0);
    }
    Place(*pWnd);
    // A shown pop-up whose items the program inserted or deleted is filled again.
    if (m_pPopup && hWnd == m_hPopupWnd && m_iPopupIndex >= 0)
        if (CMenu const* pShown = pMenu->GetSubMenu(static_cast<std::size_t>(m_iPopupIndex));
            pShown && !HasSameItems(*m_pPopup, *pShown))
        {
            m_pPopup->clear();
            FillMenu(*m_pPopup, hWnd, *pShown);
        }
    // A shown pop-up shows its items' states as they are now.
    if (m_pPopup && hWnd == m_hPopupWnd)
        for (QAction* pAction : m_pPopup->findChildren<QAction*>())
            if (unsigned const uId = pAction->data().toUInt(); uId != 0)
                if (int const iState = pMenu->GetMenuState(uId); iState >= 0)
                {
                    pAction->setEnabled((iState & (CMenu::eGrayed | CMenu::eDisabled)) == 0);
                    pAction->setChecked((iState & CMenu::eChecked) != 0);
                }
}

bool CQtDriver::HasSameItems(QMenu const& menu, CMenu const& source)
{
    QList<QAction*> const actions = menu.actions();
    if (actions.size() != static_cast<qsizetype>(source.GetItemCount()))
        return false;
    for (std::size_t i = 0; i < source.GetItemCount(); ++i)
    {
        CMenu::SItem const& item = source.GetItem(i);
        QAction const* pAction = actions[static_cast<qsizetype>(i)];
        bool const fSeparator = (item.m_uFlags & CMenu::eSeparator) != 0;
        if (pAction->isSeparator() != fSeparator ||
            (!fSeparator && (pAction->text() != QString::fromStdWString(item.m_sText) ||
                             (pAction->menu() != nullptr) != (item.m_pPopup != nullptr) ||
                             pAction->data().toUInt() != item.m_uId)))
            return false;
    }
    return true;
}

void CQtDriver::FillMenu(QMenu& menu, TWndHandle hWnd, CMenu const& source, bool fPostCommands)
{
    for (std::size_t i = 0; i < source.GetItemCount(); ++i)
    {
        CMenu::SItem const& item = source.GetItem(i);
        bool const fEnabled = (item.m_uFlags & (CMenu::eGrayed | CMenu::eDisabled)) == 0;
        QString const sText = QString::fromStdWString(item.m_sText);
        if (item.m_uFlags & CMenu::eSeparator)
            menu.addSeparator();
        else if (item.m_pPopup)
        {
            QMenu* pSub = menu.addMenu(sText);
            pSub->setEnabled(fEnabled);
            FillMenu(*pSub, hWnd, *item.m_pPopup, fPostCommands);
        }
        else
        {
            QAction* pAction = menu.addAction(sText);
            pAction->setData(item.m_uId);
            pAction->setEnabled(fEnabled);
            pAction->setCheckable((item.m_uFlags & CMenu::eChecked) != 0);
            pAction->setChecked((item.m_uFlags & CMenu::eChecked) != 0);
            if (!fPostCommands)
                continue;
            unsigned const uId = item.m_uId;
            QObject::connect(pAction, &QAction::triggered, pAction,
                             [this, hWnd, uId]
                             {
                                 SInputEvent e;
                                 e.m_eKind = SInputEvent::eMenuCommand;
                                 e.m_uCode = uId;
                                 e.m_hWnd = hWnd;
                                 QueueInput(e);
                             });
        }
    }
}

unsigned int CQtDriver::TrackPopup(TWndHandle hWnd, CMenu const& popup, SPoint ptScreen)
{
    // The chosen item, in a submenu too, is the one exec returns.
    QMenu menu(Widget(hWnd));
    FillMenu(menu, hWnd, popup, false);
    // The window's client origin on the screen is the widget's: the point maps through it.
    QPoint pt(ptScreen.m_x, ptScreen.m_y);
    if (QWidget* pClient = ClientWidget(hWnd); pClient && m_pModel)
    {
        SPoint const origin = m_pModel->ClientToScreen(hWnd, SPoint{});
        pt = pClient->mapToGlobal(QPoint(ptScreen.m_x - origin.m_x, ptScreen.m_y - origin.m_y));
    }
    QAction* pChosen = menu.exec(pt);
    return pChosen ? pChosen->data().toUInt() : 0;
}

void CQtDriver::OnMenuPopup(TWndHandle hWnd, CMenu const* pPopup, int iIndex)
{
    if (m_pPopup)
    {
        // Qt has hidden it already when a person closed it or chose an item.
        QMenu* pOld = m_pPopup.data();
        m_pPopup.clear();
        m_fHidingPopup = true;
        pOld->hide();
        m_fHidingPopup = false;
        pOld->deleteLater();
    }
    m_hPopupWnd = 0;
    m_iPopupIndex = -1;
    CQtWndWidget* p = Widget(hWnd);
    if (!pPopup || !p || !p->m_pMenuBar || iIndex < 0 || iIndex >= p->m_pMenuBar->actions().size())
        return;
    auto* pMenu = new QMenu(p);
    FillMenu(*pMenu, hWnd, *pPopup);
    QObject::connect(pMenu, &QMenu::aboutToHide, pMenu,
                     [this, pMenu]
                     {
                         if (m_fHidingPopup || pMenu != m_pPopup.data())
                             return;
                         SInputEvent e;
                         e.m_eKind = SInputEvent::eMenuClose;
                         QueueInput(e);
                     });
    m_pPopup = pMenu;
    m_hPopupWnd = hWnd;
    m_iPopupIndex = iIndex;
    QMenuBar& bar = *p->m_pMenuBar;
    QRect const item = bar.actionGeometry(bar.actions()[iIndex]);
    pMenu->popup(bar.mapToGlobal(item.bottomLeft()));
}

void CQtDriver::Place(CWnd const& wnd)
{
    CQtWndWidget* p = Widget(wnd.GetHandle());
    if (!p)
        return;
    SRect const frame = wnd.GetFrameRect();
    QRect to(frame.m_left, frame.m_top, frame.Width(), frame.Height());
    if (IsDroppedList(wnd))
    {
        if (QWidget* pClient = ClientWidget(wnd.GetParent() ? wnd.GetParent()->GetHandle() : 0))
            to.moveTopLeft(pClient->mapToGlobal(to.topLeft()));
    }
    else if (wnd.GetKind() == EWndKind::eToolTip && m_pModel)
    {
        // The model's screen points lie in its windows as it places them; the screen has
        // their client areas below the window manager's title bars and the menu bars.
        CWnd* pOwner = wnd.GetOwner();
        TWndHandle const hTop =
            pOwner ? pOwner->GetTopLevel()->GetHandle() : m_pModel->GetActiveWindow();
        if (QWidget* pClient = ClientWidget(hTop))
        {
            SPoint const origin = m_pModel->ClientToScreen(hTop, SPoint{});
            to.translate(pClient->mapToGlobal(QPoint(0, 0)) - QPoint(origin.m_x, origin.m_y));
        }
    }
    // A minimised or maximised window is where the window system put it; the model follows
    // that (eWindowPlaced).
    bool const fSystemPlaced = IsPlacedBySystem(wnd) && (wnd.IsIconic() || wnd.IsZoomed());
    QRect const client = ClientArea(wnd);
    // The menu bar is the window system's, above the model's rectangle.
    to.setHeight(to.height() + client.top() - ClientInFrame(wnd).top());
    if (IsPlacedBySystem(wnd))
    {
        // A window's place is where its frame begins, the window manager's title bar
        // included, as the window system places windows: at the screen's top it is on the
        // screen. Its size is the model's, inside that frame.
        if (p->size() != to.size() && !fSystemPlaced)
            p->resize(to.size());
        if (p->pos() != to.topLeft() && !fSystemPlaced)
            p->move(to.topLeft());
        if (QWindow const* pWindow = p->windowHandle())
            p->m_placedMargins = pWindow->frameMargins();
    }
    else if (p->geometry() != to)
        p->setGeometry(to);
    if (p->GetClient()->geometry() != client)
        p->GetClient()->setGeometry(client);
    if (p->m_pMenuBar)
        p->m_pMenuBar->setGeometry(0, 0, p->width(), client.top());
}

void CQtDriver::OnDestroying(CWnd const& wnd)
{
    auto const it = m_widgets.find(wnd.GetHandle());
    if (it == m_widgets.end())
        return;
    QPointer<CQtWndWidget> p = it->second;
    m_widgets.erase(it);
    if (!p)
        return;
    // Deleted later: the model may destroy a window while Qt still delivers to its widget.
    p->hide();
    m_dead.push_back(p);
}

void CQtDriver::ReleaseDeadWidgets()
{
    std::vector<QPointer<CQtWndWidget>> dead;
    dead.swap(m_dead);
    for (QPointer<CQtWndWidget> const& p : dead)
        delete p.data(); // a parent deleted before took its children along
}

void CQtDriver::OnStyleChanged(CWnd const& wnd)
{
    CQtWndWidget* p = Widget(wnd.GetHandle());
    if (!p)
        return;
    p->setEnabled(wnd.IsEnabled());
    // Only a change of the model's own state goes to Qt: a person's, not yet taken by the
    // model, stays. A hidden widget takes the state when it is shown.
    std::uint32_t const uStateBits = wnd.GetStyle() & (eWsMinimize | eWsMaximize);
    if (IsPlacedBySystem(wnd) && uStateBits != std::exchange(p->m_uStateBits, uStateBits))
        p->setWindowState(WantedState(wnd));
    bool const fVisible = (wnd.GetStyle() & eWsVisible) != 0;
    if (fVisible == p->isHidden())
    {
        if (fVisible)
            Place(wnd); // a dropped list goes where its combo box is now
        p->setVisible(fVisible);
        if (fVisible && p->isWindow() && !IsDroppedList(wnd) && m_pModel)
        {
            CWnd* pFocus = m_pModel->FromHandle(m_pModel->GetFocus());
            if (pFocus && pFocus->GetTopLevel()->GetHandle() == wnd.GetHandle())
            {
                p->activateWindow();
                Raise(p);
            }
        }
    }
    p->update();
}

void CQtDriver::OnRectChanged(CWnd const& wnd)
{
    Place(wnd);
}

void CQtDriver::OnZOrderChanged(CWnd const& wnd)
{
    CWnd* pParent = wnd.GetParent();
    if (!pParent)
    {
        if (CQtWndWidget* p = Widget(wnd.GetHandle());
            p && m_pModel && !m_pModel->GetTopLevelWindows().empty() &&
            m_pModel->GetTopLevelWindows().front() == wnd.GetHandle())
            Raise(p);
        return;
    }
    // The first child is the top: raise them from the bottom up. A dropped list is a window
    // of its own, above them all.
    std::vector<TWndHandle> const& children = pParent->GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (CQtWndWidget* p = Widget(*it); p && !p->isWindow())
            p->raise();
}

void CQtDriver::OnFocusChanged(TWndHandle hOld, TWndHandle hNew)
{
    Update(hOld);
    CQtWndWidget* pNew = Widget(hNew);
    if (!pNew)
    {
        if (CQtWndWidget* pOld = Widget(hOld))
            pOld->clearFocus();
        return;
    }
    QWidget* pTop = pNew->window();
    if (pTop->isVisible() && !pTop->isActiveWindow())
    {
        pTop->activateWindow();
        Raise(pTop);
    }
    pNew->setFocus(Qt::OtherFocusReason);
    pNew->update();
}

void CQtDriver::Update(TWndHandle hWnd)
{
    if (CQtWndWidget* p = Widget(hWnd))
    {
        p->update();
        p->GetClient()->update();
    }
}

void CQtDriver::KeepAboveOwner(QWidget& window, TWndHandle hOwner)
{
    // Not Qt's parent: that would disable the window with its owner, as a modal dialog
    // disables the owner while it runs.
    QWidget* pOwner = Widget(hOwner);
    if (!pOwner)
        return;
    window.winId();
    pOwner->winId();
    window.windowHandle()->setTransientParent(pOwner->windowHandle());
}

int CQtDriver::OnMessageBox(SMessageBoxRequest const& request)
{
    QMessageBox box;
    // Above its owner, or above the window in use when it has none, and modal; it takes the
    // keyboard when shown (Enter its default button, Escape its cancel, Space the focused).
    CWnd* pOwner = m_pModel ? m_pModel->FromHandle(request.m_hOwner) : nullptr;
    TWndHandle const hOwner = pOwner     ? pOwner->GetTopLevel()->GetHandle()
                              : m_pModel ? m_pModel->GetActiveWindow()
                                         : 0;
    KeepAboveOwner(box, hOwner);
    box.setWindowModality(Qt::ApplicationModal);
    if (request.m_uType & eMbTopMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowTitle(QString::fromStdWString(request.m_sCaption));
    box.setText(QString::fromStdWString(request.m_sText));
    switch (request.m_uType & 0xF0)
    {
    case eMbIconError:
        box.setIcon(QMessageBox::Critical);
        break;
    case eMbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case eMbIconWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case eMbIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct SButton
    {
        QMessageBox::StandardButton m_button;
        int m_iAnswer;
    };
    std::vector<SButton> buttons;
    switch (request.m_uType & eMbTypeMask)
    {
    case eMbOkCancel:
        buttons = {{QMessageBox::Ok, eIdOk}, {QMessageBox::Cancel, eIdCancel}};
        break;
    case eMbYesNoCancel:
        buttons = {
            {QMessageBox::Yes, eIdYes}, {QMessageBox::No, eIdNo}, {QMessageBox::Cancel, eIdCancel}};
        break;
    case eMbYesNo:
        buttons = {{QMessageBox::Yes, eIdYes}, {QMessageBox::No, eIdNo}};
        break;
    default:
        buttons = {{QMessageBox::Ok, eIdOk}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (SButton const& b : buttons)
        set |= b.m_button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().m_button);
    QTimer::singleShot(0, &box,
                       [&box]
                       {
                           box.activateWindow();
                           Raise(&box);
                           if (QPushButton* pDefault = box.defaultButton())
                               pDefault->setFocus(Qt::ActiveWindowFocusReason);
                       });
    int const iClicked = box.exec();
    for (SButton const& b : buttons)
        if (iClicked == b.m_button)
            return b.m_iAnswer;
    return 0; // closed otherwise: the model's own careful answer
}

void CQtDriver::QueueInput(SInputEvent const& input)
{
    m_input.push_back(input);
    m_fHoverQueued = false;
}

void CQtDriver::QueueHover(SInputEvent const& input)
{
    // Moves the model has not taken yet add nothing: the newest stands for them.
    if (m_fHoverQueued && !m_input.empty())
        m_input.back() = input;
    else
        m_input.push_back(input);
    m_fHoverQueued = true;
}

void CQtDriver::DropHover(SInputEvent const& at)
{
    // Qt moves the pointer to a press just before it; the press says as much.
    if (m_fHoverQueued && !m_input.empty() && m_input.back().m_hWnd == at.m_hWnd &&
        m_input.back().m_pt.m_x == at.m_pt.m_x && m_input.back().m_pt.m_y == at.m_pt.m_y)
    {
        m_input.pop_back();
        m_fHoverQueued = false;
    }
}

void CQtDriver::QueueActivation(CQtWndWidget const& receiver)
{
    // A person raised another window (its title bar belongs to the window manager, so the
    // model never saw a click): the keys are that window's, and so is the model's focus.
    auto const* pTop = dynamic_cast<CQtWndWidget const*>(receiver.window());
    CWnd const* pWnd = pTop && m_pModel ? m_pModel->FromHandle(pTop->GetHandle()) : nullptr;
    if (!pWnd || !IsPlacedBySystem(*pWnd) || m_pModel->GetActiveWindow() == pTop->GetHandle())
        return;
    SInputEvent e;
    e.m_eKind = SInputEvent::eCall;
    e.m_fnCall = [this, hTop = pTop->GetHandle()]
    {
        CWnd* p = m_pModel ? m_pModel->FromHandle(hTop) : nullptr;
        if (p && p->IsWindowVisible() && p->IsEnabled() && m_pModel->GetActiveWindow() != hTop)
            m_pModel->SetFocus(hTop);
    };
    QueueInput(e);
}

void CQtDriver::WhenWaiting(std::function<void()> fnAction)
{
    m_actions.push_back(std::move(fnAction));
}

void CQtDriver::PostInputAfter(int iDelayMs, SInputEvent const& input)
{
    ++m_iLaterInputs;
    QTimer::singleShot(iDelayMs, m_pLaterInputs.get(),
                       [this, input]
                       {
                           --m_iLaterInputs;
                           QueueInput(input);
                       });
}

bool CQtDriver::ParseKeyName(std::string const& sName, SKeyPress& key)
{
    key = SKeyPress{};
    key.m_sName = sName;
    std::string sRest = QString::fromStdString(sName).toLower().toStdString();
    for (;;)
    {
        std::size_t const iPlus = sRest.find('+');
        if (iPlus == std::string::npos || iPlus + 1 == sRest.size())
            break;
        std::string const sModifier = sRest.substr(0, iPlus);
        if (sModifier == "ctrl")
            key.m_modifiers |= Qt::ControlModifier;
        else if (sModifier == "alt")
            key.m_modifiers |= Qt::AltModifier;
        else if (sModifier == "shift")
            key.m_modifiers |= Qt::ShiftModifier;
        else
            return false;
        sRest.erase(0, iPlus + 1);
    }
    for (char const* pszVerb : {"click=", "focus="})
        if (sRest.rfind(pszVerb, 0) == 0 && key.m_modifiers == Qt::NoModifier)
        {
            int const iId = std::atoi(sRest.c_str() + 6);
            if (iId <= 0 || sRest != pszVerb + std::to_string(iId))
                return false;
            (pszVerb[0] == 'c' ? key.m_iClickId : key.m_iFocusId) = iId;
            return true;
        }
    static std::map<std::string, std::pair<int, char const*>> const s_named = {
        {"return", {Qt::Key_Return, "\r"}},   {"escape", {Qt::Key_Escape, "\x1b"}},
        {"tab", {Qt::Key_Tab, "\t"}},         {"space", {Qt::Key_Space, " "}},
        {"period", {Qt::Key_Period, "."}},    {"up", {Qt::Key_Up, ""}},
        {"down", {Qt::Key_Down, ""}},         {"left", {Qt::Key_Left, ""}},
        {"right", {Qt::Key_Right, ""}},       {"pageup", {Qt::Key_PageUp, ""}},
        {"pagedown", {Qt::Key_PageDown, ""}}, {"home", {Qt::Key_Home, ""}},
        {"end", {Qt::Key_End, ""}},           {"backspace", {Qt::Key_Backspace, "\b"}},
    };
    if (sRest.rfind("drag=", 0) == 0)
    {
        char cEnd = 0;
        int* a = key.m_aiDrag;
        key.m_fDrag =
            std::sscanf(sRest.c_str() + 5, "%d:%d:%d:%d%c", &a[0], &a[1], &a[2], &a[3], &cEnd) == 4;
        return key.m_fDrag;
    }
    if (sRest.rfind("shot=", 0) == 0 && key.m_modifiers == Qt::NoModifier)
    {
        key.m_sShot = sRest.substr(5);
        return !key.m_sShot.empty() &&
               std::all_of(key.m_sShot.begin(), key.m_sShot.end(),
                           [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' ||
                                      c == '_';
                           });
    }
    if (sRest == "rclick" && key.m_modifiers == Qt::NoModifier)
    {
        key.m_fRightClickFocus = true;
        return true;
    }
    if (auto const it = s_named.find(sRest); it != s_named.end())
    {
        key.m_iKey = it->second.first;
        key.m_sText = QString::fromLatin1(it->second.second);
        return true;
    }
    if (sRest.size() == 1 && std::isalnum(static_cast<unsigned char>(sRest[0])))
    {
        char const c = sRest[0];
        key.m_iKey = std::isdigit(static_cast<unsigned char>(c)) ? Qt::Key_0 + (c - '0')
                                                                 : Qt::Key_A + (c - 'a');
        if (!(key.m_modifiers & Qt::ControlModifier))
            key.m_sText = (key.m_modifiers & Qt::ShiftModifier) ? QString(QChar(c)).toUpper()
                                                                : QString(QChar(c));
        return true;
    }
    if (sRest.size() >= 2 && sRest[0] == 'f')
    {
        int const n = std::atoi(sRest.c_str() + 1);
        if (n >= 1 && n <= 12 && sRest == "f" + std::to_string(n))
        {
            key.m_iKey = Qt::Key_F1 + (n - 1);
            return true;
        }
    }
    return false;
}

void CQtDriver::PressKeysAfter(
    int iDelayMs, std::vector<SKeyPress> keys,
    std::function<void(std::string const&, std::string const&)> fnPressed)
{
    if (keys.empty())
        return;
    ++m_iLaterInputs;
    QTimer::singleShot(
        iDelayMs, m_pLaterInputs.get(),
        [this, iDelayMs, keys = std::move(keys), fnPressed]() mutable
        {
            --m_iLaterInputs;
            SKeyPress const key = keys.front();
            std::string sReceiver = "nothing";
            // What a person's keys reach now: an open menu, a message box, or the focus.
            QWidget* pTarget = QApplication::activePopupWidget();
            if (!pTarget)
                pTarget = QApplication::activeModalWidget();
            if (!pTarget)
                pTarget = QApplication::focusWidget();
            if (!pTarget && m_pModel)
                pTarget = Widget(m_pModel->GetFocus() ? m_pModel->GetFocus()
                                                      : m_pModel->GetActiveWindow());
            if (key.m_fRightClickFocus)
            {
                // A right click in the middle of what is seen of the window that has the
                // keyboard (a tall table shows only its top).
                QPointer<CQtWndWidget> const pWidget(
                    m_pModel && m_pModel->GetFocus() ? Widget(m_pModel->GetFocus()) : nullptr);
                if (pWidget)
                {
                    sReceiver = "window: " + pWidget->window()->windowTitle().toStdString();
                    QWidget* const pTop = pWidget->window();
                    QPoint const ptAt = pWidget->mapTo(pTop, QPoint(0, 0));
                    QRect rcSeen(ptAt, pWidget->size());
                    for (QWidget* p = pWidget->parentWidget(); p && p != pTop;
                         p = p->parentWidget())
                        rcSeen &= QRect(p->mapTo(pTop, QPoint(0, 0)), p->size());
                    QPointF const pt = rcSeen.isEmpty() ? QRectF(pWidget->rect()).center()
                                                        : QRectF(rcSeen.translated(-ptAt)).center();
                    QPointF const ptGlobal = pWidget->mapToGlobal(pt);
                    QMouseEvent press(QEvent::MouseButtonPress, pt, ptGlobal, Qt::RightButton,
                                      Qt::RightButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(pWidget.data(), &press);
                    QMouseEvent release(QEvent::MouseButtonRelease, pt, ptGlobal, Qt::RightButton,
                                        Qt::NoButton, Qt::NoModifier);
                    if (pWidget)
                        QCoreApplication::sendEvent(pWidget.data(), &release);
                }
            }
            else if (key.m_fDrag)
            {
                // The model's own mouse input in the window's client pixels: the window need
                // not have a widget of its own.
                TWndHandle const hFocus = m_pModel ? m_pModel->GetFocus() : 0;
                if (QPointer<CQtWndWidget> const pWidget(hFocus ? Widget(hFocus) : nullptr);
                    pWidget)
                    sReceiver = "window: " + pWidget->window()->windowTitle().toStdString();
                int const* a = key.m_aiDrag;
                for (auto [eKind, x, y] : {std::tuple{SInputEvent::eMouseDown, a[0], a[1]},
                                           std::tuple{SInputEvent::eMouseMove, a[2], a[3]},
                                           std::tuple{SInputEvent::eMouseUp, a[2], a[3]}})
                    if (hFocus)
                    {
                        SInputEvent e;
                        e.m_eKind = eKind;
                        e.m_hWnd = hFocus;
                        e.m_pt = SPoint{x, y};
                        e.m_fShift = key.m_modifiers & Qt::ShiftModifier;
                        e.m_fControl = key.m_modifiers & Qt::ControlModifier;
                        QueueInput(e);
                    }
            }
            else if (!key.m_sShot.empty())
            {
                // What a person looks at once the program has settled: the active window (a
                // report window, a document's page).
                if (!key.m_pShotTaken)
                {
                    auto pTaken = std::make_shared<std::optional<std::string>>();
                    keys.front().m_pShotTaken = pTaken;
                    WhenWaiting(
                        [this, pTaken, sPath = m_sShotFolder + "/" + key.m_sShot + ".png"]
                        {
                            TWndHandle const h = m_pModel ? m_pModel->GetActiveWindow() : 0;
                            QImage const image = h ? Screenshot(h) : QImage();
                            *pTaken =
                                !image.isNull() && image.save(QString::fromStdString(sPath), "PNG")
                                    ? "window: " + Widget(h)->window()->windowTitle().toStdString()
                                    : std::string("nothing");
                        });
                }
                if (!keys.front().m_pShotTaken->has_value())
                {
                    PressKeysAfter(iDelayMs, std::move(keys), fnPressed);
                    return;
                }
                sReceiver = **keys.front().m_pShotTaken;
            }
            else if (key.m_iClickId != 0)
            {
                if (!ClickAsAPerson(keys.front(), sReceiver))
                {
                    PressKeysAfter(iDelayMs, std::move(keys), fnPressed);
                    return;
                }
            }
            else if (key.m_fnUntil)
            {
                if (!key.m_fnUntil() && !WaitedEnough(keys.front()))
                {
                    PressKeysAfter(iDelayMs, std::move(keys), fnPressed);
                    return;
                }
            }
            else if (key.m_iFocusId != 0)
            {
                if (!FocusedAsAPerson(keys.front(), sReceiver))
                {
                    PressKeysAfter(iDelayMs, std::move(keys), fnPressed);
                    return;
                }
            }
            else if (pTarget)
            {
                if (qobject_cast<QMenu*>(pTarget))
                    sReceiver = "menu";
                else if (auto* pBox = qobject_cast<QMessageBox*>(pTarget))
                    sReceiver = "message box: " + pBox->text().toStdString();
                else
                    sReceiver = "window: " + pTarget->window()->windowTitle().toStdString();
                // The press may close what it reached (a menu's item, a box's button).
                QPointer<QWidget> const pGuard(pTarget);
                QKeyEvent press(QEvent::KeyPress, key.m_iKey, key.m_modifiers, key.m_sText);
                QCoreApplication::sendEvent(pTarget, &press);
                QKeyEvent release(QEvent::KeyRelease, key.m_iKey, key.m_modifiers, key.m_sText);
                if (pGuard)
                    QCoreApplication::sendEvent(pGuard.data(), &release);
            }
            if (fnPressed)
                fnPressed(key.m_sName, sReceiver);
            keys.erase(keys.begin());
            PressKeysAfter(iDelayMs, std::move(keys), fnPressed);
        });
}

CWnd* CQtDriver::ClickableControl(int iId) const
{
    CWnd* pActive = m_pModel ? m_pModel->FromHandle(m_pModel->GetActiveWindow()) : nullptr;
    std::function<CWnd*(CWnd const&)> const find = [&](CWnd const& parent) -> CWnd*
    {
        for (TWndHandle h : parent.GetChildren())
            if (CWnd* p = m_pModel->FromHandle(h); p && p->IsWindowVisible() && p->IsEnabled())
            {
                if (p->GetDlgCtrlId() == iId)
                    return p;
                if (CWnd* pFound = find(*p))
                    return pFound;
            }
        return nullptr;
    };
    if (CWnd* p = pActive && pActive->IsEnabled() ? find(*pActive) : nullptr)
        return p;
    // A person clicks into another window as well, one that a modeless window (a posted
    // message) lies above; not while a modal one holds the input.
    if (!m_pModel || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return nullptr;
    for (TWndHandle h : m_pModel->GetTopLevelWindows())
        if (CWnd* pTop = m_pModel->FromHandle(h);
            pTop && pTop != pActive && pTop->IsWindowVisible() && pTop->IsEnabled())
            if (CWnd* p = find(*pTop))
                return p;
    return nullptr;
}

bool CQtDriver::WaitedEnough(SKeyPress& key)
{
    // What a person acts on (a window on its way, a field about to get the caret, a button
    // enabled at a run's end) is waited for, at most three minutes: a demo unit's run on a
    // loaded machine takes more than one.
    auto const now = std::chrono::steady_clock::now();
    if (key.m_giveUpAt == std::chrono::steady_clock::time_point{})
        key.m_giveUpAt = now + std::chrono::minutes(3);
    return now >= key.m_giveUpAt;
}

bool CQtDriver::FocusedAsAPerson(SKeyPress& key, std::string& sReceiver)
{
    CWnd* pFocus = m_pModel ? m_pModel->FromHandle(m_pModel->GetFocus()) : nullptr;
    if (!pFocus || pFocus->GetDlgCtrlId() != key.m_iFocusId)
        return WaitedEnough(key);
    if (CQtWndWidget* pWidget = Widget(pFocus->GetHandle()))
        sReceiver = "window: " + pWidget->window()->windowTitle().toStdString();
    return true;
}

bool CQtDriver::ClickAsAPerson(SKeyPress& click, std::string& sReceiver)
{
    bool const fWaitedEnough = WaitedEnough(click);
    CWnd* pControl = ClickableControl(click.m_iClickId);
    QPointer<CQtWndWidget> const pWidget(pControl ? Widget(pControl->GetHandle()) : nullptr);
    if (!pWidget)
        return fWaitedEnough;
    sReceiver = "window: " + pWidget->window()->windowTitle().toStdString();
    QPointF pt = QRectF(pWidget->rect()).center();
    // Of an edit with a browse button a person clicks the button: the edit only takes a caret.
    if (pControl->GetKind() == EWndKind::eEditBrowse)
    {
        SRect const rc = EditBrowseButtonRect(*pControl);
        QPoint const ptClient = ClientArea(*pControl).topLeft();
        pt = QPointF(ptClient.x() + (rc.m_left + rc.m_right) / 2.0,
                     ptClient.y() + (rc.m_top + rc.m_bottom) / 2.0);
    }
    QPointF const ptGlobal = pWidget->mapToGlobal(pt);
    QMouseEvent press(QEvent::MouseButtonPress, pt, ptGlobal, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget.data(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, ptGlobal, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    if (pWidget)
        QCoreApplication::sendEvent(pWidget.data(), &release);
    return true;
}

void CQtDriver::QueuePlaced(TWndHandle hWnd)
{
    CWnd* pWnd = m_pModel ? m_pModel->FromHandle(hWnd) : nullptr;
    if (!pWnd || !IsPlacedBySystem(*pWnd))
        return;
    for (SInputEvent const& e : m_input)
        if (e.m_eKind == SInputEvent::eWindowPlaced && e.m_hWnd == hWnd)
            return; // read when it is taken: one stands for them all
    SInputEvent e;
    e.m_eKind = SInputEvent::eWindowPlaced;
    e.m_hWnd = hWnd;
    QueueInput(e);
}

bool CQtDriver::TakePlacement(SInputEvent& input) const
{
    CQtWndWidget* p = Widget(input.m_hWnd);
    CWnd* pWnd = m_pModel ? m_pModel->FromHandle(input.m_hWnd) : nullptr;
    if (!p || !pWnd || !IsPlacedBySystem(*pWnd) || p->isHidden())
        return false;
    Qt::WindowStates const state = p->windowState();
    bool const fIconic = state & Qt::WindowMinimized;
    bool const fZoomed = !fIconic && (state & (Qt::WindowMaximized | Qt::WindowFullScreen));
    input.m_uCode = fIconic ? eSwShowMinimized : (fZoomed ? eSwShowMaximized : eSwShowNormal);
    // The menu bar above the model's rectangle is the window system's part of the window.
    int const iBar = ClientArea(*pWnd).top() - ClientInFrame(*pWnd).top();
    if (fZoomed)
    {
        // Where the screen has it.
        QRect const g = p->geometry();
        input.m_rect = SRect{g.left(), g.top(), g.right() + 1, g.bottom() + 1 - iBar};
    }
    else if (!fIconic && !pWnd->IsIconic() && !pWnd->IsZoomed())
    {
        // Normal and staying so: where its frame begins, as Place moves it (the window
        // manager's title bar included), so that a round trip gives back the same place and
        // the window never creeps by the frame.
        QPoint const at = p->pos();
        input.m_rect = SRect{at.x(), at.y(), at.x() + p->width(), at.y() + p->height() - iBar};
    }
    else
        input.m_rect = SRect{}; // restored: the model's own normal rectangle
    // What the model itself asked for comes back the same: nothing to tell.
    return fIconic != pWnd->IsIconic() || fZoomed != pWnd->IsZoomed() ||
           (!fIconic && !input.m_rect.IsEmpty() && !(input.m_rect == pWnd->GetFrameRect()));
}

bool CQtDriver::Reframed(TWndHandle hWnd)
{
    CQtWndWidget* p = Widget(hWnd);
    CWnd* pWnd = m_pModel ? m_pModel->FromHandle(hWnd) : nullptr;
    QWindow const* pWindow = p ? p->windowHandle() : nullptr;
    if (!pWindow || !pWnd || !IsPlacedBySystem(*pWnd) || pWnd->IsIconic() || pWnd->IsZoomed() ||
        pWindow->frameMargins() == p->m_placedMargins)
        return false;
    // A window shown before the window manager framed it lies where its client area was
    // asked to begin: it goes where its frame is to begin, as the model has it.
    Place(*pWnd);
    return true;
}

bool CQtDriver::NextInput(SInputEvent& input)
{
    for (;;)
    {
        ReleaseDeadWidgets();
        if (m_pModel && m_pModel->HasThreadPosts())
        {
            // Another thread posted: the model's loop comes round and takes it.
            input = SInputEvent{};
            input.m_eKind = SInputEvent::eCall;
            return true;
        }
        if (!m_input.empty())
        {
            input = std::move(m_input.front());
            m_input.pop_front();
            m_fHoverQueued = m_fHoverQueued && !m_input.empty();
            if (input.m_eKind == SInputEvent::eWindowPlaced && Reframed(input.m_hWnd))
                continue;
            if (input.m_eKind == SInputEvent::eWindowPlaced && !TakePlacement(input))
                continue;
            return true;
        }
        if (!m_actions.empty())
        {
            std::function<void()> const fn = std::move(m_actions.front());
            m_actions.pop_front();
            fn();
            // What it posted (a window it showed, a command) is the model's to handle first:
            // no input may ever come to let the loop come round.
            if (m_pModel && m_pModel->GetQueueLength() > 0)
            {
                input = SInputEvent{};
                input.m_eKind = SInputEvent::eCall;
                return true;
            }
            continue;
        }
        std::uint32_t uMs = 0;
        bool const fTimer = m_pModel && m_pModel->NextTimerDue(uMs);
        if (fTimer && uMs == 0)
        {
            // Nothing to hand over: the model's loop comes round and posts its timer.
            input = SInputEvent{};
            input.m_eKind = SInputEvent::eCall;
            return true;
        }
        // With no window to be seen and nothing on its way, no input can ever come.
        bool fShown = false;
        if (m_pModel)
            for (TWndHandle h : m_pModel->GetTopLevelWindows())
                if (CWnd* p = m_pModel->FromHandle(h); p && p->IsWindowVisible())
                    fShown = true;
        if (!fShown && !fTimer && m_iLaterInputs == 0)
            return false;
        if (fTimer)
            m_wake.start(static_cast<int>(std::min<std::uint32_t>(uMs, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        m_wake.stop();
    }
}

QImage CQtDriver::Screenshot(TWndHandle hWnd)
{
    CQtWndWidget* p = Widget(hWnd);
    CWnd* pWnd = m_pModel ? m_pModel->FromHandle(hWnd) : nullptr;
    if (!p || !pWnd)
        return QImage();
    QImage client = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Dropped lists are windows of their own, shown above this one.
    {
        QPainter painter(&client);
        for (auto const& [h, pList] : m_widgets)
            if (CWnd* pListWnd = m_pModel->FromHandle(h);
                pList && pListWnd && IsDroppedList(*pListWnd) && pList->isVisible() &&
                pListWnd->GetTopLevel() == pWnd)
                painter.drawImage(pList->mapToGlobal(QPoint()) - p->mapToGlobal(QPoint()),
                                  pList->grab().toImage());
    }
    if (!p->isWindow() || (pWnd->GetStyle() & eWsCaption) != eWsCaption)
        return client;
    QImage image(client.width(), client.height() + s_iCaptionHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    CQPainterDC dc(painter);
    PaintCaption(*pWnd, dc, SRect{0, 0, client.width(), s_iCaptionHeight});
    painter.drawImage(0, s_iCaptionHeight, client);
    painter.end();
    return image;
}

bool CQtDriver::WaitUntilExposed(TWndHandle hWnd, int iTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;)
    {
        CQtWndWidget* p = Widget(hWnd);
        if (!p)
            return false;
        QWindow* pWindow = p->window()->windowHandle();
        if (pWindow && pWindow->isExposed())
            return true;
        if (timer.elapsed() >= iTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

bool QtDecodePicture(std::string_view bytes, SPicture& picture)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<uchar const*>(bytes.data()),
                            static_cast<int>(bytes.size())) ||
        image.isNull())
        return false;
    image = image.convertToFormat(QImage::Format_ARGB32);
    picture.m_iWidth = image.width();
    picture.m_iHeight = image.height();
    picture.m_pixels.resize(static_cast<std::size_t>(image.width()) *
                            static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
    {
        auto const* pRow = reinterpret_cast<std::uint32_t const*>(image.constScanLine(y));
        std::copy_n(pRow, image.width(),
                    picture.m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width());
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// CQtWindowSystem

#if defined(VTR_ADDRESS_SANITIZER)
// On X, Qt's platform integration opens the D-Bus library, which keeps one buffer until the
// process ends (no frames of ours or Qt's are on its stack). The report scripts' interpreter
// is never finalised, and numpy's compiled modules keep objects nothing points at. Only these
// libraries' leaks are let pass; every program and test that shows windows links this file.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libpython3.11.so\n";
}
#endif

CQtWindowSystem::CQtWindowSystem(int& argc, char** argv)
    : m_pDriver(std::make_unique<CQtDriver>(argc, argv))
{
}

CQtWindowSystem::~CQtWindowSystem() = default;

void CQtWindowSystem::Attach(CWinModel& model)
{
    m_pDriver->Attach(model);
}

void CQtWindowSystem::Detach()
{
    m_pDriver->Detach();
}

void CQtWindowSystem::WhenWaiting(std::function<void()> fnAction)
{
    m_pDriver->WhenWaiting(std::move(fnAction));
}

void CQtWindowSystem::PostInputAfter(int iDelayMs, SInputEvent const& input)
{
    m_pDriver->PostInputAfter(iDelayMs, input);
}

bool CQtWindowSystem::PressKeysAfter(
    int iDelayMs, std::vector<std::string> const& keys,
    std::function<void(std::string const& sKey, std::string const& sReceiver)> fnPressed,
    std::map<std::string, std::function<bool()>> const& waits)
{
    std::vector<CQtDriver::SKeyPress> presses;
    for (std::string const& sKey : keys)
    {
        CQtDriver::SKeyPress press;
        if (auto const it = waits.find(sKey); it != waits.end())
        {
            press.m_sName = sKey;
            press.m_fnUntil = it->second;
        }
        else if (!CQtDriver::ParseKeyName(sKey, press))
            return false;
        presses.push_back(press);
    }
    m_pDriver->PressKeysAfter(iDelayMs, std::move(presses), std::move(fnPressed));
    return true;
}

void CQtWindowSystem::SetShotFolder(std::string const& sFolder)
{
    m_pDriver->SetShotFolder(sFolder);
}

bool CQtWindowSystem::SaveScreenshot(TWndHandle hWnd, std::string const& sPath)
{
    QImage const image = m_pDriver->Screenshot(hWnd);
    return !image.isNull() && image.save(QString::fromStdString(sPath), "PNG");
}

bool CQtWindowSystem::WaitUntilExposed(TWndHandle hWnd, int iTimeoutMs)
{
    return m_pDriver->WaitUntilExposed(hWnd, iTimeoutMs);
}

std::wstring CQtWindowSystem::ClipboardText() const
{
    return QGuiApplication::clipboard()->text().toStdWString();
}

std::string CQtWindowSystem::ClipboardMetafile() const
{
    QMimeData const* pData = QGuiApplication::clipboard()->mimeData();
    QByteArray const bytes = pData ? pData->data(QStringLiteral("image/x-emf")) : QByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
