// The link between a report model object (a report type or an item) and the views that show
// it. The model side, CLinkBase<T>, keeps its views without owning them and tells them what
// changed by small numeric hints; while it is locked (BeginUpdate) hints are queued and
// delivered when the last lock goes. The view side, CLinkView<T>, keeps a pointer back to
// the object it shows; either side going away clears the link, so a view may outlive its
// object without touching freed data.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T> class CLinkBase;

// Hint codes sent to views.
enum EReportHint : std::uint32_t
{
    eHintItemsAdded = 0,
    eHintMoved = 1,
    eHintResized = 2,
    eHintRectReplaced = 3,
    eHintLinksChanged = 4,
    eHintGraphChanged = 5,
    eHintText = 6,     // text replaced / table emptied
    eHintFont = 7,     // font replaced / columns rebound
    eHintAlign = 8,    // alignment changed / columns added, replaced or read
    eHintStyle = 9,    // style bits changed / a column width changed
    eHintDisplay = 10, // a table font, cell face or display flag / a graph curve added
    eHintTableWidth = 11
};

template <class T> class CLinkView
{
public:
    CLinkView() = default;
    CLinkView(CLinkView const&) = delete;
    CLinkView& operator=(CLinkView const&) = delete;
    // A view that goes first takes itself off its object's list.
    virtual ~CLinkView()
    {
        if (m_pLinked)
            m_pLinked->DetachView(this);
    }

    virtual void OnDataChange(std::uint32_t /*ulHint*/) {}
    // Moves the view from its object to another (null: to none).
    virtual void LinkData(T* pData)
    {
        UnlinkData();
        if (pData)
            pData->AttachView(this);
    }
    virtual void UnlinkData()
    {
        if (m_pLinked)
            m_pLinked->DetachView(this);
    }

    // The object shown, or null once either side has gone.
    T* GetLinkedObject() const { return m_pLinked ? static_cast<T*>(m_pLinked) : nullptr; }

private:
    friend class CLinkBase<T>;
    CLinkBase<T>* m_pLinked = nullptr;
};

template <class T> class CLinkBase
{
public:
    struct SViewEntry
    {
        CLinkView<T>* m_pView;
        void const* m_pKey;    // the view itself
        bool m_bOwned = false; // never set: detaching never deletes a view
    };
    struct SQueuedHint
    {
        std::uint32_t m_ulCode;
        std::uint32_t m_ulValue;
    };

    CLinkBase() = default;
    // Copies of model objects start without views.
    CLinkBase(CLinkBase const&) {}
    CLinkBase& operator=(CLinkBase const&) { return *this; }
    virtual ~CLinkBase() { ClearBackPointers(); }

    virtual void AttachView(CLinkView<T>* pView)
    {
        if (!pView)
            return;
        m_lstViews.push_back({pView, pView, false});
        pView->m_pLinked = this;
    }
    // Null detaches every view.
    virtual void DetachView(CLinkView<T>* pView)
    {
        if (!pView)
        {
            ClearBackPointers();
            m_lstViews.clear();
            return;
        }
        auto const it = std::find_if(m_lstViews.begin(), m_lstViews.end(),
                                     [pView](SViewEntry const& e) { return e.m_pView == pView; });
        if (it == m_lstViews.end())
            return;
        m_lstViews.erase(it);
        if (pView->m_pLinked == this &&
            std::none_of(m_lstViews.begin(), m_lstViews.end(),
                         [pView](SViewEntry const& e) { return e.m_pView == pView; }))
            pView->m_pLinked = nullptr;
    }
    virtual CLinkView<T>* GetView(std::size_t uiIndex) const
    {
        return uiIndex < m_lstViews.size() ? m_lstViews[uiIndex].m_pView : nullptr;
    }
    virtual std::size_t GetViewCount() const { return m_lstViews.size(); }
    virtual void NotifyView(CLinkView<T>* pView, std::uint32_t ulHint)
    {
        pView->OnDataChange(ulHint);
    }

    void NotifyViews(std::uint32_t ulHint)
    {
        if (m_nLock == 0 && !m_lstViews.empty())
        {
            Deliver(ulHint);
            return;
        }
        if (m_lstViews.empty())
            return;
        if (ulHint == eHintItemsAdded)
            m_lstQueued.clear();
        else if (IsQueued(eHintItemsAdded) || IsQueued(ulHint))
            return;
        m_lstQueued.push_back({ulHint, 0});
    }
    void BeginUpdate() { ++m_nLock; }
    void EndUpdate()
    {
        if (m_nLock == 0)
            return;
        if (--m_nLock > 0)
            return;
        std::vector<SQueuedHint> const queued = std::move(m_lstQueued);
        m_lstQueued.clear();
        for (SQueuedHint const& q : queued)
            Deliver(q.m_ulCode);
    }
    int GetLockCount() const { return m_nLock; }
    std::vector<SQueuedHint> const& GetQueuedHints() const { return m_lstQueued; }

private:
    bool IsQueued(std::uint32_t ulCode) const
    {
        return std::any_of(m_lstQueued.begin(), m_lstQueued.end(),
                           [ulCode](SQueuedHint const& q) { return q.m_ulCode == ulCode; });
    }
    // A view may detach itself (or others) while it is told: each is told only while it is
    // still attached.
    void Deliver(std::uint32_t ulHint)
    {
        std::vector<SViewEntry> const views = m_lstViews;
        for (SViewEntry const& e : views)
            if (std::any_of(m_lstViews.begin(), m_lstViews.end(),
                            [&e](SViewEntry const& x) { return x.m_pView == e.m_pView; }))
                NotifyView(e.m_pView, ulHint);
        std::erase_if(m_lstQueued, [ulHint](SQueuedHint const& q) { return q.m_ulCode == ulHint; });
    }
    void ClearBackPointers()
    {
        for (SViewEntry const& e : m_lstViews)
            if (e.m_pView->m_pLinked == this)
                e.m_pView->m_pLinked = nullptr;
    }

    std::vector<SViewEntry> m_lstViews;
    std::vector<SQueuedHint> m_lstQueued;
    int m_nLock = 0;
};
