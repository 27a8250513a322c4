// The pages that list a report list's names, each with its check box (the report options'
// page, the combined report's page): a report's own page opened from one of them tells it
// when the report's name may have changed.
#pragma once

#include "editor.h"

#include <algorithm>
#include <vector>

namespace NKyn
{
class COwnerPageLink;

class CBaseReportEditor : public CVXIEditor
{
public:
    using CVXIEditor::CVXIEditor;
    ~CBaseReportEditor() override { ReleaseLinks(); }
    CBaseReportEditor(CBaseReportEditor const&) = delete;
    CBaseReportEditor& operator=(CBaseReportEditor const&) = delete;

    // The check list again from the report list, its selection kept.
    virtual void RefreshReportNames() = 0;

    void OnDestroyHook() override
    {
        ReleaseLinks();
        CVXIEditor::OnDestroyHook();
    }

private:
    friend class COwnerPageLink;
    inline void ReleaseLinks();

    std::vector<COwnerPageLink*> m_vecLinks; // the pages it opened that are still open
};

// A report page's way back to the page that opened it. That page may close first (its own
// sub-frame closed while the report page stays beside it): the link is then cleared, so the
// report page never calls a page that is gone. Only a report editor page is an owner.
class COwnerPageLink
{
public:
    explicit COwnerPageLink(CVXBaseView* pOwner)
        : m_pOwner(dynamic_cast<CBaseReportEditor*>(pOwner))
    {
        if (m_pOwner)
            m_pOwner->m_vecLinks.push_back(this);
    }
    ~COwnerPageLink()
    {
        if (m_pOwner)
            std::erase(m_pOwner->m_vecLinks, this);
    }
    COwnerPageLink(COwnerPageLink const&) = delete;
    COwnerPageLink& operator=(COwnerPageLink const&) = delete;

    CBaseReportEditor* Get() const { return m_pOwner; }
    operator CVXBaseView*() const { return m_pOwner; }
    CBaseReportEditor* operator->() const { return m_pOwner; }

private:
    friend class CBaseReportEditor;
    CBaseReportEditor* m_pOwner;
};

inline void CBaseReportEditor::ReleaseLinks()
{
    for (COwnerPageLink* p : m_vecLinks)
        p->m_pOwner = nullptr;
    m_vecLinks.clear();
}

// The opening page's names, when it lists them.
inline void RefreshReportNamesOf(CVXBaseView* pOwner)
{
    if (auto* p = dynamic_cast<CBaseReportEditor*>(pOwner))
        p->RefreshReportNames();
}
} // namespace NKyn
