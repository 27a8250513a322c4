#include "aboutdlg.h"

#include "fileversioninfo.h"

#ifndef VTR_BUILD_REVISION
#define VTR_BUILD_REVISION "0000000"
#endif

namespace
{
constexpr int s_iValueChars = 256;

std::wstring VersionString(CFileVersionInfo const& info, wchar_t const* pszName)
{
    wchar_t szValue[s_iValueChars] = {};
    info.QueryString(pszName, szValue, s_iValueChars);
    return szValue;
}

void SetItemText(CWnd& dialog, int iId, std::wstring const& sText)
{
    if (CWnd* pItem = dialog.GetDlgItem(iId))
        pItem->SetWindowText(sText);
}
} // namespace

CAboutDlg::CAboutDlg(CWnd* pParent) : CVXFormDialog(pParent, eTemplateId) {}

wchar_t const* CAboutDlg::GetBuildRevision()
{
    static std::wstring const s_sRevision = []
    {
        std::string const s = VTR_BUILD_REVISION;
        return std::wstring(s.begin(), s.end());
    }();
    return s_sRevision.c_str();
}

bool CAboutDlg::BindFields()
{
    if (CWnd* pWnd = GetWnd())
    {
        CFileVersionInfo info;
        info.Open();
        std::wstring const sProduct = VersionString(info, L"ProductName");
        pWnd->SetWindowText(
            CStr(MakeFormat(CStr(static_cast<unsigned int>(eCaptionText)).Text()) % sProduct)
                .Text());
        SetItemText(*pWnd, eProductId, sProduct);
        SetItemText(*pWnd, eCompanyId, VersionString(info, L"CompanyName"));
        SetItemText(*pWnd, eVersionId,
                    VersionString(info, L"ProductVersion") +
                        CStr(MakeFormat(L"  (%s)") % GetBuildRevision()).Text());
        SetItemText(*pWnd, eCopyrightId, VersionString(info, L"LegalCopyright"));
        SetItemText(*pWnd, eTrademarksId, VersionString(info, L"LegalTrademarks"));
    }
    return CVXFormDialog::BindFields();
}
