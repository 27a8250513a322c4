#include "vtrpdf.h"

#include "qpainterdc.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Blank on every side of a page, as a printer leaves its unprintable edges.
constexpr double s_dMarginMm = 10.0;

// The canvas: a picture that records what is drawn on a page of the size asked for. Like a
// printer's page it answers the printable area as its size, with the origin at that area's
// corner, so that a report laid out for it keeps the page's margins.
class CCanvasDC
{
public:
    CCanvasDC(int iWidth, int iHeight)
        : m_iWidth(iWidth), m_iHeight(iHeight),
          m_iMargin(std::min(static_cast<int>(std::lround(Dpi() * s_dMarginMm / 25.4)),
                             (std::min(iWidth, iHeight) - 1) / 4))
    {
        m_painter.begin(&m_picture);
        m_pDC = std::make_unique<CPageDC>(m_painter, *this);
    }
    IDeviceContext* GetDC() { return m_pDC.get(); }
    // A4 at the resolution the page's width says.
    int Dpi() const { return static_cast<int>(std::lround(m_iWidth / 8.27)); }
    // Canvas pixels from the page's edges to the printable area.
    int Margin() const { return m_iMargin; }
    // Ends the drawing; the picture then holds the page.
    QPicture const& Finish()
    {
        if (m_painter.isActive())
            m_painter.end();
        return m_picture;
    }

private:
    class CPageDC : public CQPainterDC
    {
    public:
        CPageDC(QPainter& painter, CCanvasDC const& canvas) : CQPainterDC(painter), m_canvas(canvas)
        {
        }
        SDeviceCaps GetDeviceCaps() const override
        {
            int const iDpi = m_canvas.Dpi();
            return {iDpi, iDpi, m_canvas.m_iWidth - 2 * m_canvas.m_iMargin,
                    m_canvas.m_iHeight - 2 * m_canvas.m_iMargin};
        }

    private:
        CCanvasDC const& m_canvas;
    };

    int m_iWidth;
    int m_iHeight;
    int m_iMargin;
    QPicture m_picture;
    QPainter m_painter;
    std::unique_ptr<CPageDC> m_pDC;
};

struct SPage
{
    QPicture m_picture;
    double m_dResolution;
    int m_iMargin; // canvas pixels
};

struct SInstance
{
    std::unique_ptr<CCanvasDC> m_pCanvas;
    std::vector<SPage> m_pages;
    int m_iLastError = ePdfNoError;
};

struct SLibrary
{
    std::map<int, SInstance> m_instances;
    int m_iNextId = 1;
    // Made here when the program runs without one of its own; fonts need it.
    std::unique_ptr<QGuiApplication> m_pApp;
    int m_iArgc = 1;
    char m_acName[8] = "vtr-pdf";
    char* m_apszArgv[2] = {m_acName, nullptr};
};

SLibrary& Library()
{
    static SLibrary s_library;
    return s_library;
}

SInstance* Find(int iInstance)
{
    auto it = Library().m_instances.find(iInstance);
    return it == Library().m_instances.end() ? nullptr : &it->second;
}

int AddPage(int iInstance, double dResolution, bool fFirst)
{
    SInstance* p = Find(iInstance);
    if (!p)
        return 0;
    if (!p->m_pCanvas)
    {
        p->m_iLastError = ePdfNoCanvas;
        return 0;
    }
    if (!(dResolution > 0))
    {
        p->m_iLastError = ePdfBadArgument;
        return 0;
    }
    if (fFirst)
        p->m_pages.clear();
    int const iMargin = p->m_pCanvas->Margin();
    p->m_pages.push_back({p->m_pCanvas->Finish(), dResolution, iMargin});
    p->m_pCanvas.reset();
    p->m_iLastError = ePdfNoError;
    return 1;
}
} // namespace

int DPLCreateLibrary()
{
    SLibrary& lib = Library();
    if (!QGuiApplication::instance())
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        lib.m_pApp = std::make_unique<QGuiApplication>(lib.m_iArgc, lib.m_apszArgv);
    }
    int const iId = lib.m_iNextId++;
    lib.m_instances[iId];
    return iId;
}

void* DPLGetCanvasDC(int iInstance, int iWidth, int iHeight)
{
    SInstance* p = Find(iInstance);
    if (!p)
        return nullptr;
    if (iWidth <= 0 || iHeight <= 0)
    {
        p->m_iLastError = ePdfNoPageSize;
        return nullptr;
    }
    p->m_pCanvas = std::make_unique<CCanvasDC>(iWidth, iHeight);
    return p->m_pCanvas->GetDC();
}

int DPLLoadFromCanvasDC(int iInstance, double dResolution, int /*iOptions*/)
{
    return AddPage(iInstance, dResolution, true);
}

int DPLNewPageFromCanvasDC(int iInstance, double dResolution, int /*iOptions*/)
{
    return AddPage(iInstance, dResolution, false);
}

int DPLSaveToFile(int iInstance, wchar_t const* pszPath)
{
    SInstance* p = Find(iInstance);
    if (!p)
        return 0;
    if (!pszPath || !*pszPath)
    {
        p->m_iLastError = ePdfBadArgument;
        return 0;
    }
    if (p->m_pages.empty())
    {
        p->m_iLastError = ePdfNoPages;
        return 0;
    }
    QPdfWriter writer(QString::fromWCharArray(pszPath));
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("4175"));
    QPainter painter;
    if (!painter.begin(&writer))
    {
        p->m_iLastError = ePdfCannotCreateFile;
        return 0;
    }
    for (std::size_t i = 0; i < p->m_pages.size(); ++i)
    {
        if (i > 0 && !writer.newPage())
        {
            painter.end();
            p->m_iLastError = ePdfWriteFailed;
            return 0;
        }
        SPage const& page = p->m_pages[i];
        painter.save();
        // Playing a picture scales it from its own resolution to the writer's already; the
        // rest is the canvas's resolution against the picture's.
        double const dScale = page.m_picture.logicalDpiX() / page.m_dResolution;
        double const dMargin = page.m_iMargin * writer.resolution() / page.m_dResolution;
        painter.translate(dMargin, dMargin);
        painter.scale(dScale, dScale);
        painter.drawPicture(0, 0, page.m_picture);
        painter.restore();
    }
    if (!painter.end())
    {
        p->m_iLastError = ePdfWriteFailed;
        return 0;
    }
    p->m_iLastError = ePdfNoError;
    return 1;
}

int DPLLastErrorCode(int iInstance)
{
    SInstance const* p = Find(iInstance);
    return p ? p->m_iLastError : ePdfBadInstance;
}

int DPLReleaseLibrary(int iInstance)
{
    SLibrary& lib = Library();
    if (lib.m_instances.erase(iInstance) == 0)
        return 0;
    if (lib.m_instances.empty())
        lib.m_pApp.reset();
    return 1;
}
