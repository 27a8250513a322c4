/*
 * Fills the about box from the program's version data and paints the main window's centre picture
 * into one of its controls. The texts are set while the dialog binds its fields, before the base
 * class does its own binding. The picture is copied into a hook that then subclasses the control
 * and takes over its painting. Without a main frame or a picture the control keeps its own look.
 */
#include "aboutdlg.h"

#include "fileversioninfo.h"
#include "mainframebase.h"
#include "windc.h"
#include "winpaint.h"

#ifndef VTR_BUILD_REVISION
// Stands in when the build defines no revision, so the version line still has its seven digits.
#define VTR_BUILD_REVISION "0000000"
#endif

namespace
{
constexpr int s_iValueChars = 256;

// The buffer starts zeroed, so a query that writes nothing yields an empty string.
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
    // Built once and kept for the life of the program, so the returned pointer stays valid.
    // Widening byte by byte is enough for hexadecimal digits.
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
        if (CMainFrameBase* pFrame = GetMainFrame();
            pFrame && !pFrame->GetCenterPicture().IsEmpty())
            if (CWnd* pIcon = pWnd->GetDlgItem(eIconId))
            {
                // The picture is set before the control is subclassed, so the hook has it from its
                // first paint on.
                m_Picture.m_picture = pFrame->GetCenterPicture();
                m_Picture.SubclassWindow(pWnd->GetModel(), pIcon->GetHandle());
            }
    }
    return CVXFormDialog::BindFields();
}

TLResult CAboutDlg::CPictureHook::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    // wParam is used below as the device context to draw on, so a paint without one goes to the
    // base class, as does every other message.
    if (msg.m_uMsg != eWmPaint || msg.m_wParam == 0 || m_picture.IsEmpty())
        return CSubclassWnd::WindowProc(wnd, msg, next);
    // The whole picture in the control, its sides in proportion, on the dialog's face.
    SRect const rc = wnd.GetClientRect();
    CCanvas canvas(rc.Width(), rc.Height(), s_crButtonFace);
    int iWidth = rc.Width();
    // Fits the width first and falls back to the height if that is too tall. A 200 by 200 picture
    // in a 100 by 50 control gives height 100, over 50, so it becomes 50 by 50 with x = 25 and y =
    // 0.
    int iHeight = m_picture.m_iHeight * rc.Width() / m_picture.m_iWidth;
    if (iHeight > rc.Height())
    {
        iHeight = rc.Height();
        iWidth = m_picture.m_iWidth * rc.Height() / m_picture.m_iHeight;
    }
    int const x = (rc.Width() - iWidth) / 2;
    int const y = (rc.Height() - iHeight) / 2;
    canvas.DrawPicture(SRect{x, y, x + iWidth, y + iHeight}, m_picture);
    reinterpret_cast<IDeviceContext*>(msg.m_wParam)->DrawCanvas(SPoint{0, 0}, canvas);
    return 1;
}
