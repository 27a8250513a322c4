// Saving a report: Save As through the file dialog, and the writers of every file type.
#include "appmainwnd.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "msgbox.h"
#include "pdfdocument.h"
#include "reportfilewrite.h"
#include "reportframe.h"
#include "reportxmlfile.h"
#include "rsysview.h"
#include "xlssheetwriter.h"

#include <cwctype>
#include <fstream>
#include <sstream>

namespace
{
constexpr int s_iSaveMode = 2;
constexpr int s_iSaveAsSelectorKind = 10;
constexpr unsigned int s_uNotWritableText = 1398;
constexpr unsigned int s_uAskWritableText = 1405;
constexpr unsigned int s_uNoPdfLibraryText = 3005;
constexpr unsigned int s_uPdfSavedText = 3004;

// Keeps the main window disabled and the wait cursor on while a report is written, so that
// the report cannot change meanwhile.
class CSavingScope
{
public:
    CSavingScope() : m_pMain(GetAppMainWnd())
    {
        if (m_pMain)
        {
            m_fWasEnabled = m_pMain->IsEnabled();
            m_pMain->EnableWindow(false);
            m_pMain->Invalidate();
            m_pMain->GetModel().BeginWaitCursor();
        }
    }
    ~CSavingScope()
    {
        if (m_pMain)
        {
            m_pMain->GetModel().EndWaitCursor();
            m_pMain->EnableWindow(m_fWasEnabled);
        }
    }
    CSavingScope(CSavingScope const&) = delete;
    CSavingScope& operator=(CSavingScope const&) = delete;

private:
    CWnd* m_pMain;
    bool m_fWasEnabled = true;
};

void AppendUtf16Le(std::string& s, std::wstring const& sText)
{
    for (char16_t c : ToUtf16(sText))
    {
        s += static_cast<char>(c & 0xFF);
        s += static_cast<char>(c >> 8);
    }
}

bool WriteBytes(CStr const& sPath, std::string const& sBytes)
{
    return WriteReplacingFile(sPath,
                              [&](std::filesystem::path const& temp)
                              {
                                  std::ofstream os(temp, std::ios::binary | std::ios::trunc);
                                  os.write(sBytes.data(),
                                           static_cast<std::streamsize>(sBytes.size()));
                                  os.close();
                                  return !os.fail();
                              });
}
} // namespace

bool CRSysView::OnSaveAs()
{
    if (m_fSaving)
        return false;
    m_fSaving = true;
    CFileSpec start(m_pOwnerFrame ? m_pOwnerFrame->GetPath() : CStr());
    CFileSelectorInfo* pInfo =
        g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfo(s_iSaveAsSelectorKind) : nullptr;
    if (!start.FolderExists())
    {
        CFileSpec other;
        if (pInfo)
            other.SetFolder(pInfo->GetSpec().GetFolder());
        other.SetName(start.GetName());
        start = other;
    }
    start.SetExtension(CStr(L".XLS"));
    SFileSelectParams params = GetFileSelectParams(s_iSaveMode);
    CFileSelector selector(params, start.GetPath(), pInfo, 0, CStr(), GetSafeWnd());
    for (int iType : {29, 30, 31, 28})
        selector.AddTypeFilter(iType);
    if (IsPdfLibraryPresent())
        selector.AddTypeFilter(27);
    bool fDone = false;
    if (selector.Run() && !selector.GetChosenPath().IsEmpty())
    {
        CFileSpec const chosen(selector.GetChosenPath());
        if (chosen.IsWritable(true))
            fDone = SaveToFile(chosen);
        else
            CMsgBox().Show(CStr(FormatFromStringId(s_uNotWritableText) % chosen.GetPath().Text()),
                           GetSafeWnd());
    }
    m_fSaving = false;
    return fDone;
}

bool CRSysView::SaveToFile(CFileSpec const& file)
{
    while (!file.IsWritable(true))
    {
        CMsgBox box;
        box.AskOkCancel(
            CStr(FormatFromStringId(s_uAskWritableText) % file.GetCompactText(54).Text()),
            GetSafeWnd());
        if (!box.IsYes())
            return false;
    }
    CSavingScope const scope;
    std::wstring sExt = file.GetExtension().Text();
    for (wchar_t& wc : sExt)
        wc = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(wc)));
    auto const is = [&](wchar_t const* psz) { return sExt == psz; };
    if (is(L".REP"))
        return WriteReplacingFile(file.GetPath(),
                                  [&](std::filesystem::path const& temp)
                                  {
                                      std::ofstream os(temp, std::ios::binary | std::ios::trunc);
                                      bool const fGood = GetModel().WriteReportFile(os);
                                      os.close();
                                      return fGood && !os.fail();
                                  });
    TPrintList list;
    int i = 0;
    for (CReportTypeData* p : GetReportTypes())
        list.push_back({i++, p->GetName()});
    if (is(L".XLS"))
        return WriteXls(file.GetPath(), list);
    if (is(L".XML"))
        return WriteXml(file.GetPath());
    if (is(L".TXT"))
        return WriteText(file.GetPath(), list);
    if (is(L".ECD"))
        return WriteCellData(file.GetPath(), list);
    if (is(L".PDF"))
        return WritePdf(file.GetPath(), list);
    return false;
}

bool CRSysView::WriteXls(CStr const& sPath, TPrintList const& list)
{
    CXlsSheetWriter sheet(sPath);
    std::int64_t iCol = 0;
    int iPreviousHeight = 0;
    bool fFirst = true;
    for (SPrintListEntry const& e : list)
    {
        CReportTypeData* pType = FindTypeByName(e.m_sName);
        if (!pType)
            continue;
        sheet.SetOrigin(0, iCol);
        int iHeight = 0;
        int iWidth = 0;
        pType->PutIntoSheet(sheet, iHeight, iWidth);
        if (!fFirst && iPreviousHeight != 0)
            for (int r = 0; r < std::max(iPreviousHeight, iHeight); ++r)
                sheet.PutText(r, -1, CStr(L"|"));
        iCol += iWidth + 1;
        iPreviousHeight = iHeight;
        fFirst = false;
    }
    return sheet.Save();
}

bool CRSysView::WriteXml(CStr const& sPath)
{
    return WriteReplacingFile(sPath,
                              [&](std::filesystem::path const& temp)
                              {
                                  std::ofstream os(temp, std::ios::binary | std::ios::trunc);
                                  bool const fGood = SaveReportXml(GetModel(), os);
                                  os.close();
                                  return fGood && !os.fail();
                              });
}

std::unique_ptr<CReportTypeWin> CRSysView::MakeOutputWindow(wchar_t const* pszName)
{
    auto pWin = std::make_unique<CReportTypeWin>(CReportTypeWin::ePrint);
    if (CWnd* pWnd = GetSafeWnd(); pWnd && pWin->Create(CStr(pszName), SRect{}, pWnd))
        pWin->GetSafeWnd()->ShowWindow(false);
    return pWin;
}

bool CRSysView::WriteText(CStr const& sPath, TPrintList const& list)
{
    std::unique_ptr<CReportTypeWin> pWin = MakeOutputWindow(L"AsciiOutTempReportWin");
    std::string sBytes = "\xFF\xFE";
    for (SPrintListEntry const& e : list)
        if (CReportTypeData* pType = FindTypeByName(e.m_sName))
        {
            pWin->AttachReport(pType);
            std::wostringstream os;
            pWin->WriteAsText(os);
            AppendUtf16Le(sBytes, os.str());
        }
    pWin->AttachReport(nullptr);
    pWin.reset();
    return WriteBytes(sPath, sBytes);
}

bool CRSysView::WriteCellData(CStr const& sPath, TPrintList const& list)
{
    std::unique_ptr<CReportTypeWin> pWin = MakeOutputWindow(L"ECDOutTempReportWin");
    std::string sBytes;
    for (SPrintListEntry const& e : list)
        if (CReportTypeData* pType = FindTypeByName(e.m_sName))
        {
            pWin->AttachReport(pType);
            std::wostringstream os;
            pWin->ExportCells(os);
            // One byte a character; what has no byte of its own is written as '?'.
            for (wchar_t wc : os.str())
            {
                if (wc == L'\n')
                    sBytes += '\r';
                auto const u = static_cast<std::uint32_t>(wc);
                sBytes += u <= 0xFF ? static_cast<char>(u) : '?';
            }
        }
    pWin->AttachReport(nullptr);
    pWin.reset();
    return WriteBytes(sPath, sBytes);
}

bool CRSysView::WritePdf(CStr const& sPath, TPrintList const& list)
{
    m_PrintList = list;
    if (m_PrintList.empty())
        return false;
    bool fDone = false;
    {
        CPdfDocument doc;
        if (doc.IsLoaded())
        {
            IDeviceContext* pDC = doc.GetCanvas();
            m_iTotalPages = pDC ? PrepareOutputWindows(*pDC) : 0;
            m_iRunningPage = 0;
            for (int p = 0; p < m_iTotalPages && pDC; ++p)
            {
                PrintOutputPage(*pDC, p);
                doc.AddCanvasPage(p == 0);
                pDC = p + 1 < m_iTotalPages ? doc.GetCanvas() : pDC;
            }
            fDone = WriteReplacingFile(sPath, [&](std::filesystem::path const& temp)
                                       { return doc.SaveToFile(temp); });
            if (fDone)
                CMsgBox().Log(CStr(FormatFromStringId(s_uPdfSavedText) % sPath.Text()));
        }
        else
            CMsgBox().Show(
                CStr(FormatFromStringId(s_uNoPdfLibraryText) % GetPdfLibraryFileName().Text()),
                GetSafeWnd());
    }
    EndOutput();
    return fDone;
}
