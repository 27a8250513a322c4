// The pages that list a report list's names, each with its check box (the report options'
// page, the combined report's page): a report's own page opened from one of them tells it
// when the report's name may have changed.
#pragma once

#include "editor.h"

namespace NKyn
{
class CBaseReportEditor : public CVXIEditor
{
public:
    using CVXIEditor::CVXIEditor;

    // The check list again from the report list, its selection kept.
    virtual void RefreshReportNames() = 0;
};

// The opening page's names, when it lists them.
inline void RefreshReportNamesOf(CVXBaseView* pOwner)
{
    if (auto* p = dynamic_cast<CBaseReportEditor*>(pOwner))
        p->RefreshReportNames();
}
} // namespace NKyn
