#include "textstateview.h"

#include "cstr.h"

CTextStateView::CTextStateView(CVXViewFrame* pFrame) : CVXFormView(pFrame, eForm) {}

void CTextStateView::SetText(unsigned int uiTextId)
{
    if (CWnd* pWnd = GetWnd())
        if (CWnd* pText = pWnd->GetDlgItem(eTextId))
            pText->SetWindowText(CStr(uiTextId).Text());
}

std::wstring CTextStateView::GetText() const
{
    CWnd* pWnd = const_cast<CTextStateView*>(this)->GetWnd();
    CWnd* pText = pWnd ? pWnd->GetDlgItem(eTextId) : nullptr;
    return pText ? pText->GetText() : std::wstring();
}
