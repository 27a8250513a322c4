// CAboutDlg: the about box of the main frame's help menu: the product's name, maker,
// version with the build revision, copyright and trademarks, as the version data compiled
// into the program has them. It lives for one modal run on its command's stack.
#pragma once

#include "formdialog.h"
#include "winpicture.h"

class CAboutDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 999,
        eCaptionText = 2565,
        eCompanyId = 101,
        eProductId = 102,
        eVersionId = 103,
        eCopyrightId = 104,
        eTrademarksId = 105,
        eIconId = 106
    };

    explicit CAboutDlg(CWnd* pParent);

    bool BindFields() override;

    // The revision of the sources the program was built from, seven hexadecimal digits.
    static wchar_t const* GetBuildRevision();

private:
    // The program's picture (the main window's centre picture), fitted into control 106.
    class CPictureHook : public CSubclassWnd
    {
    public:
        SPicture m_picture;

    protected:
        TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    };
    CPictureHook m_Picture;
};
