#include "winprinter.h"

#include <algorithm>

namespace
{
IPrinterBackend*& Installed()
{
    static IPrinterBackend* p = nullptr;
    return p;
}

class CRecordingJob : public IPrintJob
{
public:
    CRecordingJob(CRecordingPrinterBackend::SJob& job, SDeviceCaps const& caps)
        : m_job(job), m_caps(caps)
    {
    }
    IDeviceContext* StartPage() override
    {
        if (m_job.m_fEnded || m_job.m_fAborted)
            return nullptr;
        m_job.m_pages.push_back(std::make_unique<CRecordingDC>());
        m_job.m_pages.back()->SetDeviceCaps(m_caps);
        return m_job.m_pages.back().get();
    }
    bool EndJob() override
    {
        if (m_job.m_fAborted)
            return false;
        m_job.m_fEnded = true;
        return true;
    }
    void Abort() override { m_job.m_fAborted = true; }

private:
    CRecordingPrinterBackend::SJob& m_job;
    SDeviceCaps m_caps;
};
} // namespace

IPrinterBackend* GetPrinterBackend()
{
    return Installed();
}

void SetPrinterBackend(IPrinterBackend* pBackend)
{
    Installed() = pBackend;
}

void CRecordingPrinterBackend::AddPrinter(std::wstring const& sName, SDeviceCaps const& caps,
                                          bool fDefault)
{
    m_printers.push_back({sName, caps});
    if (fDefault || m_sDefault.empty())
        m_sDefault = sName;
}

std::vector<SPrinterInfo> CRecordingPrinterBackend::ListPrinters()
{
    std::vector<SPrinterInfo> list;
    for (SPrinter const& p : m_printers)
        list.push_back({p.m_sName, p.m_sName == m_sDefault});
    return list;
}

std::wstring CRecordingPrinterBackend::DefaultPrinter()
{
    return m_sDefault;
}

bool CRecordingPrinterBackend::GetPageCaps(std::wstring const& sPrinter, SDeviceCaps& caps)
{
    auto const it = std::find_if(m_printers.begin(), m_printers.end(),
                                 [&](SPrinter const& p) { return p.m_sName == sPrinter; });
    if (it == m_printers.end())
        return false;
    caps = it->m_caps;
    return true;
}

std::unique_ptr<IPrintJob> CRecordingPrinterBackend::StartJob(std::wstring const& sPrinter,
                                                              std::wstring const& sDocument)
{
    SDeviceCaps caps;
    if (!GetPageCaps(sPrinter, caps))
        return nullptr;
    m_jobs.push_back(std::make_unique<SJob>());
    m_jobs.back()->m_sPrinter = sPrinter;
    m_jobs.back()->m_sDocument = sDocument;
    return std::make_unique<CRecordingJob>(*m_jobs.back(), caps);
}

std::vector<std::wstring> CRecordingPrinterBackend::PageTexts(CRecordingDC const& page)
{
    std::vector<std::wstring> texts;
    for (SDrawOp const& op : page.Ops())
        if (op.m_eKind == SDrawOp::eText)
            texts.push_back(op.m_sText);
    return texts;
}
