// CMessagePost: a posted message, a small modeless window under the main window with the
// message and OK, captioned with the application's title. It is one of its log interface's
// open posts while its window is there; made with new, it deletes itself when its window
// goes (OK, the close box, or the interface's end).
#pragma once

#include "formdialog.h"
#include "logui.h"

class CMessagePost : public CVXFormDialog, public CLogPost
{
public:
    enum : int
    {
        ePostTemplate = 1071,
        eLargeTemplate = 1072,
        eTextId = 1007
    };

    CMessagePost(CStr const& sText, CLogUI* pOwner, bool fPostStyle);
    ~CMessagePost() override;

    CStr const& GetText() const override { return m_sText; }
    void SetText(CStr const& sText) override;

private:
    CVXStaticField* m_pTextField;
    CStr m_sText;
    CLogUI* m_pOwner;
};
