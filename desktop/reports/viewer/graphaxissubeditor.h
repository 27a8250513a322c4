// CGraphAxisSubEditor: the piece of a form that edits one CGraphAxisOptions: an automatic-
// range box (base id b), the minimum (b + 2, caption b + 1) and maximum (b + 3, units b + 4)
// fields, which the box disables while checked, and on request the scale buttons (b + 5,
// b + 6). Outside scientific notation the limits are tied: the minimum is marked while it
// exceeds the maximum. The view owns the sub-editor and its fields.
#pragma once

#include "baseview.h"

class CGraphAxisOptions;

class CGraphAxisSubEditor : public CSubEditor
{
public:
    CGraphAxisSubEditor(CVXBaseView* pView, CGraphAxisOptions* pOptions, unsigned int uiBase,
                        bool fWithScale);
    ~CGraphAxisSubEditor() override;

    CGraphAxisOptions* GetOptions() const { return m_pOptions; }
    unsigned int GetBase() const { return m_uiBase; }

private:
    CGraphAxisOptions* m_pOptions; // not owned
    unsigned int m_uiBase;
};
