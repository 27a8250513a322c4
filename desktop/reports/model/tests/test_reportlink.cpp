// The model/view link: hints delivered at once, queued under the lock, dropped without
// views, and back pointers cleared whichever side goes first.
#include "reportmodel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Keeps the hints in the order of delivery, so both their sequence and their absence can be
// checked.
class CRecordingView : public CLinkView<CReportTypeData>
{
public:
    void OnDataChange(std::uint32_t ulHint) override { m_Hints.push_back(ulHint); }
    std::vector<std::uint32_t> m_Hints;
};

// Reduces the queue to its codes, ready to compare with a list of expected values.
std::vector<std::uint32_t> Queued(CLinkBase<CReportTypeData> const& link)
{
    std::vector<std::uint32_t> v;
    for (auto const& q : link.GetQueuedHints())
        v.push_back(q.m_ulCode);
    return v;
}
} // namespace

// While the lock is held, a code already waiting is not queued again, and 0 replaces everything
// queued and keeps later codes out. Sending 6, 0, 9 thus delivers a single 0. EndUpdate hands the
// queue over in order and empties it.
TEST(ReportLink, HintsQueueUnderTheLock)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<std::uint32_t> m_Sent;
        std::vector<std::uint32_t> m_Queued;
    };
    SCase const aCases[] = {
        {"a code queues once", {6, 8, 6}, {6, 8}},
        {"0 empties the queue", {6, 8, 6, 0}, {0}},
        {"after 0 nothing queues", {6, 0, 9}, {0}},
        {"0 twice stays once", {0, 0}, {0}},
    };
    for (SCase const& c : aCases)
    {
        CReportTypeData type(L"T");
        CRecordingView view;
        type.AttachView(&view);
        type.BeginUpdate();
        for (std::uint32_t const ul : c.m_Sent)
            type.NotifyViews(ul);
        EXPECT_EQ(Queued(type), c.m_Queued) << c.m_pszName;
        EXPECT_TRUE(view.m_Hints.empty()) << c.m_pszName;
        type.EndUpdate();
        EXPECT_EQ(view.m_Hints, c.m_Queued) << c.m_pszName;
        EXPECT_TRUE(type.GetQueuedHints().empty()) << c.m_pszName;
    }
}

TEST(ReportLink, NestedLocksDeliverAtTheLastEnd)
{
    CReportTypeData type(L"T");
    CRecordingView view;
    type.AttachView(&view);
    type.BeginUpdate();
    type.BeginUpdate();
    type.NotifyViews(7);
    // Lowers the lock count from 2 to 1, so the 7 goes on waiting; the next call reaches 0 and
    // delivers it.
    type.EndUpdate();
    EXPECT_TRUE(view.m_Hints.empty());
    type.EndUpdate();
    type.EndUpdate(); // never below 0
    EXPECT_EQ(view.m_Hints, std::vector<std::uint32_t>{7});
    EXPECT_EQ(type.GetLockCount(), 0);
}

TEST(ReportLink, WithoutViewsHintsAreDropped)
{
    CReportTypeData type(L"T");
    type.BeginUpdate();
    type.NotifyViews(6);
    EXPECT_TRUE(type.GetQueuedHints().empty());
    CRecordingView view;
    // Attached while the lock is still held, yet it hears nothing: the 6 was dropped when sent,
    // not held back for later views.
    type.AttachView(&view);
    type.EndUpdate();
    EXPECT_TRUE(view.m_Hints.empty());
}

TEST(ReportLink, EitherSideGoingClearsTheLink)
{
    // Declared outside the block so that it outlives the first model, whose destructor must clear
    // the view's pointer to it.
    CRecordingView view;
    {
        CReportTypeData type(L"T");
        type.AttachView(&view);
        EXPECT_EQ(view.GetLinkedObject(), &type);
        EXPECT_EQ(type.GetView(0), &view);
        EXPECT_EQ(type.GetView(1), nullptr);
    }
    EXPECT_EQ(view.GetLinkedObject(), nullptr);

    CReportTypeData type(L"T");
    {
        CRecordingView shortLived;
        // Attached first, so that its destruction removes the front entry and the remaining view
        // has to stay attached.
        type.AttachView(&shortLived);
        type.AttachView(&view);
    }
    EXPECT_EQ(type.GetViewCount(), 1u);
    // No lock is held, so the hint arrives during the call.
    type.NotifyViews(0);
    EXPECT_EQ(view.m_Hints, std::vector<std::uint32_t>{0});
    // Null stands for every view: the one still attached is let go, and its own pointer is
    // cleared.
    type.DetachView(nullptr);
    EXPECT_EQ(type.GetViewCount(), 0u);
    EXPECT_EQ(view.GetLinkedObject(), nullptr);
}
