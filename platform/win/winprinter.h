// The printer layer: the print spooler's printers and its default, and print jobs that hand
// out one device context per page. A backend stands behind it: the Qt driver's (the
// system's spooler through QPrinter) in the program, the recording one in tests, which keeps
// every page's primitives and never reaches a real printer. Until a backend is installed
// there are no printers.
//
// Ownership: the installer keeps its backend alive; a job belongs to whoever started it and
// its page contexts to the job (each valid until the next StartPage or the job's end).
#pragma once

#include "windc.h"

#include <memory>
#include <string>
#include <vector>

struct SPrinterInfo
{
    std::wstring m_sName;
    bool m_fDefault = false;
};

class IPrintJob
{
public:
    virtual ~IPrintJob() = default;
    // The next page's surface, or null when the page cannot be begun.
    virtual IDeviceContext* StartPage() = 0;
    // Hands the job to the spooler; false when it failed (nothing was printed).
    virtual bool EndJob() = 0;
    // Drops what was drawn.
    virtual void Abort() = 0;
};

class IPrinterBackend
{
public:
    virtual ~IPrinterBackend() = default;
    virtual std::vector<SPrinterInfo> ListPrinters() = 0;
    // Empty when the spooler has none (or no printers at all).
    virtual std::wstring DefaultPrinter() = 0;
    // The page of that printer (printable area in its pixels); false for an unknown printer.
    virtual bool GetPageCaps(std::wstring const& sPrinter, SDeviceCaps& caps) = 0;
    // A new job on that printer, titled sDocument; null when it cannot be started.
    virtual std::unique_ptr<IPrintJob> StartJob(std::wstring const& sPrinter,
                                                std::wstring const& sDocument) = 0;
    // Why the list is empty, for the user (no spooler reachable, say); empty when unknown.
    virtual std::wstring GetStatusText() { return {}; }
};

// The installed backend, or null; the installer keeps it alive, null takes it away.
IPrinterBackend* GetPrinterBackend();
void SetPrinterBackend(IPrinterBackend* pBackend);

// Tests' printers: named printers of a given page, each job kept with its pages' primitives.
class CRecordingPrinterBackend : public IPrinterBackend
{
public:
    struct SJob
    {
        std::wstring m_sPrinter;
        std::wstring m_sDocument;
        std::vector<std::unique_ptr<CRecordingDC>> m_pages;
        bool m_fEnded = false;
        bool m_fAborted = false;
    };

    // A printer; the first added is the default unless another says so.
    void AddPrinter(std::wstring const& sName, SDeviceCaps const& caps, bool fDefault = false);
    std::vector<SPrinterInfo> ListPrinters() override;
    std::wstring DefaultPrinter() override;
    bool GetPageCaps(std::wstring const& sPrinter, SDeviceCaps& caps) override;
    std::unique_ptr<IPrintJob> StartJob(std::wstring const& sPrinter,
                                        std::wstring const& sDocument) override;

    // Every job started, in order (also those aborted).
    std::vector<std::unique_ptr<SJob>> const& Jobs() const { return m_jobs; }
    // The texts drawn on a page, in order.
    static std::vector<std::wstring> PageTexts(CRecordingDC const& page);

private:
    struct SPrinter
    {
        std::wstring m_sName;
        SDeviceCaps m_caps;
    };
    std::vector<SPrinter> m_printers;
    std::wstring m_sDefault;
    std::vector<std::unique_ptr<SJob>> m_jobs;
};
