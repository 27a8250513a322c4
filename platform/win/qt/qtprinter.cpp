#include "qtprinter.h"

#include "qpainterdc.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace
{
// Low enough to keep a page's image small, high enough for report text.
constexpr int s_iResolution = 300;

void SetUpPrinter(QPrinter& printer, std::wstring const& sPrinter)
{
    printer.setPrinterName(QString::fromStdWString(sPrinter));
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setResolution(s_iResolution);
    printer.setFullPage(false);
}

// 2 for a printer whose driver offers no colour mode, else 0. A raw queue (CUPS's "Local Raw
// Printer") hands the job on unread and says nothing of colour; Qt reports grey for it.
int ColorsOf(QPrinter const& printer)
{
    QPrinterInfo const info(printer);
    QList<QPrinter::ColorMode> const modes = info.supportedColorModes();
    return info.makeAndModel() != QLatin1String("Local Raw Printer") && !modes.isEmpty() &&
                   !modes.contains(QPrinter::Color)
               ? 2
               : 0;
}

SDeviceCaps CapsOf(QPrinter const& printer)
{
    SDeviceCaps caps;
    caps.m_iColors = ColorsOf(printer);
    caps.m_iDpiX = printer.logicalDpiX();
    caps.m_iDpiY = printer.logicalDpiY();
    QRect const page = printer.pageLayout().paintRectPixels(printer.resolution());
    caps.m_iWidth = page.width();
    caps.m_iHeight = page.height();
    return caps;
}

class CQtPrintJob : public IPrintJob
{
public:
    CQtPrintJob(std::wstring const& sPrinter, std::wstring const& sDocument)
    {
        SetUpPrinter(m_printer, sPrinter);
        m_printer.setDocName(QString::fromStdWString(sDocument));
    }
    ~CQtPrintJob() override
    {
        if (m_painter.isActive())
            Abort();
    }
    IDeviceContext* StartPage() override
    {
        if (m_fDone)
            return nullptr;
        if (!m_painter.isActive())
        {
            if (!m_painter.begin(&m_printer))
            {
                m_fDone = true;
                return nullptr;
            }
        }
        else if (!m_printer.newPage())
            return nullptr;
        m_pDC = std::make_unique<CQPainterDC>(m_painter);
        m_pDC->SetColorCount(ColorsOf(m_printer));
        return m_pDC.get();
    }
    bool EndJob() override
    {
        if (m_fDone)
            return false;
        m_fDone = true;
        m_pDC.reset();
        return m_painter.isActive() && m_painter.end();
    }
    void Abort() override
    {
        m_pDC.reset();
        if (m_painter.isActive())
        {
            m_printer.abort();
            m_painter.end();
        }
        m_fDone = true;
    }

private:
    QPrinter m_printer{QPrinter::HighResolution};
    QPainter m_painter;
    std::unique_ptr<CQPainterDC> m_pDC;
    bool m_fDone = false;
};
} // namespace

std::vector<SPrinterInfo> CQtPrinterBackend::ListPrinters()
{
    std::vector<SPrinterInfo> list;
    QString const sDefault = QPrinterInfo::defaultPrinterName();
    for (QString const& s : QPrinterInfo::availablePrinterNames())
        list.push_back({s.toStdWString(), s == sDefault});
    return list;
}

std::wstring CQtPrinterBackend::DefaultPrinter()
{
    return QPrinterInfo::defaultPrinterName().toStdWString();
}

bool CQtPrinterBackend::GetPageCaps(std::wstring const& sPrinter, SDeviceCaps& caps)
{
    QStringList const names = QPrinterInfo::availablePrinterNames();
    if (!names.contains(QString::fromStdWString(sPrinter)))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, sPrinter);
    caps = CapsOf(printer);
    return caps.m_iWidth > 0 && caps.m_iHeight > 0;
}

std::unique_ptr<IPrintJob> CQtPrinterBackend::StartJob(std::wstring const& sPrinter,
                                                       std::wstring const& sDocument)
{
    if (!QPrinterInfo::availablePrinterNames().contains(QString::fromStdWString(sPrinter)))
        return nullptr;
    return std::make_unique<CQtPrintJob>(sPrinter, sDocument);
}

std::wstring CQtPrinterBackend::GetStatusText()
{
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return L"No printers: the print spooler is not running or offers none.";
    return {};
}
