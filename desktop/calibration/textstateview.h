// CTextStateView: a wizard page that shows one text (static control 100 of form 30018),
// which the wizard sets by text id. Its window owns it.
#pragma once

#include "formview.h"

class CTextStateView : public CVXFormView
{
public:
    enum : int
    {
        eForm = 30018,
        eTextId = 100
    };

    explicit CTextStateView(CVXViewFrame* pFrame);

    void SetText(unsigned int uiTextId);
    std::wstring GetText() const;
};
