// CFocusItem: one participant of a keyboard-focus ring, a circular doubly linked list that
// the report tab control and the item windows of the shown report share; Tab walks it.
// A participant belongs to its owner; going away takes it out of its ring.
#pragma once

class CFocusItem
{
public:
    CFocusItem() = default;
    CFocusItem(CFocusItem const&) = delete;
    CFocusItem& operator=(CFocusItem const&) = delete;
    virtual ~CFocusItem() { LeaveRing(); }

    virtual bool CanTakeFocus() const { return false; }
    // Marks this one focused and every other one of the ring not; nothing when it cannot.
    virtual void TakeFocus();
    virtual void LoseFocus() { m_fFocused = false; }

    // Splices the ring of other in so that other comes directly before this one; nothing
    // when both are in one ring already.
    void JoinRing(CFocusItem& other);
    void LeaveRing();
    // The next (previous) participant that can take the focus takes it; without one, this
    // one takes it when it can, else loses it.
    void FocusNext() { Walk(false); }
    void FocusPrevious() { Walk(true); }

    bool IsFocused() const { return m_fFocused; }
    CFocusItem* GetNextInRing() const { return m_pNext; }
    CFocusItem* GetPreviousInRing() const { return m_pPrev; }
    bool IsInRingOf(CFocusItem const& other) const;

private:
    void Walk(bool fBackwards);

    CFocusItem* m_pPrev = this;
    CFocusItem* m_pNext = this;
    bool m_fFocused = false;
};
