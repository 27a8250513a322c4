// CQtPrinterBackend: the printer layer (winprinter.h) on Qt's print support, which reaches
// the system's print spooler (CUPS). Pages are drawn through CQPainterDC on a QPrinter at the
// printer's resolution. With no spooler reachable the list is empty and GetStatusText says
// why.
#pragma once

#include "winprinter.h"

class CQtPrinterBackend : public IPrinterBackend
{
public:
    std::vector<SPrinterInfo> ListPrinters() override;
    std::wstring DefaultPrinter() override;
    bool GetPageCaps(std::wstring const& sPrinter, SDeviceCaps& caps) override;
    std::unique_ptr<IPrintJob> StartJob(std::wstring const& sPrinter,
                                        std::wstring const& sDocument) override;
    std::wstring GetStatusText() override;
};
