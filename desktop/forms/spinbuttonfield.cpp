/*
 * Keeps an up-down control, its buddy edit and the caller's variable in step. A text change in the
 * buddy restarts a one-shot timer; when that runs out, the value is read back, limited and stored,
 * and a commit event goes out. A range set before attachment waits in the fields until Attach
 * sends it.
 */
#include "spinbuttonfield.h"

#include "baseview.h"

#include <algorithm>

template <class T>
CVXSpinButtonField<T>::CVXSpinButtonField(int iControlId, int iBuddyId, T* pValue)
    : CVXField(iControlId), m_pBound(pValue), m_tPosition(pValue ? *pValue : T{})
{
    m_timer.SetHandler(this);
    if (iBuddyId == 0)
        return;
    m_pBuddy = std::make_unique<CFixedNumericEditField>(iBuddyId, pValue);
    m_pBuddy->AddHandler(this, &CVXSpinButtonField::OnBuddyTextChange, eEventTextChange, 0);
}

template <class T> CVXSpinButtonField<T>::~CVXSpinButtonField()
{
    m_timer.Stop();
}

// Packs the maximum into the low word and the minimum into the high word, as eUdmSetRange expects:
// 1 to 10 gives 0x0001000A.
template <class T> TLParam CVXSpinButtonField<T>::RangeParam() const
{
    return static_cast<TLParam>(
        MakeWParam(static_cast<unsigned>(m_tMaximum), static_cast<unsigned>(m_tMinimum)));
}

template <class T> void CVXSpinButtonField<T>::SetRange(T minimum, T maximum)
{
    m_tMinimum = minimum;
    m_tMaximum = maximum;
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->SendMessage(eUdmSetRange, 0, RangeParam());
    if (m_pBuddy && m_pBuddy->GetWnd())
        m_pBuddy->SetLimits(minimum, maximum);
}

template <class T> bool CVXSpinButtonField<T>::Attach(CVXBaseView* pView)
{
    if (GetSafeWnd())
        return true;
    if (!HookControl(pView, *this))
        return false;
    // The control is told its buddy by handle, so the buddy has to be attached first.
    if (m_pBuddy)
        m_pBuddy->Attach(pView);
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return false;
    if (m_pBuddy && m_pBuddy->GetWnd())
    {
        pWnd->SendMessage(eUdmSetBuddy, m_pBuddy->GetWnd()->GetHandle());
        m_pBuddy->SetLimits(m_tMinimum, m_tMaximum);
    }
    pWnd->SendMessage(eUdmSetRange, 0, RangeParam());
    // The variable as it is now: a form loads its data after making its fields.
    if (m_pBound)
        m_tPosition = *m_pBound;
    // An outside value falls to the minimum, not to the nearer bound: 12 in 1 to 10 shows 1. The
    // bound variable is not changed here.
    if (m_tPosition < m_tMinimum || m_tPosition > m_tMaximum)
        m_tPosition = m_tMinimum;
    pWnd->SendMessage(eUdmSetPos, 0, static_cast<TLParam>(m_tPosition));
    return true;
}

template <class T> std::vector<CWnd*> CVXSpinButtonField<T>::GetWnds()
{
    std::vector<CWnd*> wnds{GetWnd()};
    if (m_pBuddy && m_pBuddy->GetWnd())
        wnds.push_back(m_pBuddy->GetWnd());
    return wnds;
}

template <class T> void CVXSpinButtonField<T>::Enable(bool fEnable)
{
    CVXField::Enable(fEnable);
    if (m_pBuddy)
        m_pBuddy->Enable(fEnable);
}

template <class T> void CVXSpinButtonField<T>::Show(bool fShow)
{
    CVXField::Show(fShow);
    if (m_pBuddy)
        m_pBuddy->Show(fShow);
}

template <class T> int CVXSpinButtonField<T>::OnBuddyTextChange(zEvent*)
{
    // Every further change starts the wait again.
    m_timer.Start(eTakeAfterMs);
    return 1;
}

template <class T> void CVXSpinButtonField<T>::TimeExpired()
{
    T value{};
    if (m_pBuddy)
    {
        m_pBuddy->Commit();
        value = m_pBuddy->GetFormattedValue().GetValue();
    }
    // std::clamp needs ordered bounds, so a maximum below the minimum counts as the minimum. With
    // 1 to 10, a 25 from OnValue is kept as 10. The store comes before the event so that handlers
    // find the new value in the variable.
    T const kept = std::clamp(OnValue(&value), m_tMinimum, std::max(m_tMinimum, m_tMaximum));
    if (m_pBound)
        *m_pBound = kept;
    FireEvent(this, eEventCommit, static_cast<std::uint32_t>(m_iControlId));
    if (m_pBuddy)
        m_pBuddy->Refresh();
}

template <class T>
TLResult CVXSpinButtonField<T>::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmReflect + eWmNotify && msg.m_lParam)
    {
        auto* pHdr = reinterpret_cast<SNmHdr*>(msg.m_lParam);
        if (pHdr->m_iCode == eUdnDeltaPos)
            OnDeltaPos(reinterpret_cast<SNmUpDown*>(pHdr));
        return 0; // the parent may still cancel the step
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}

// The members are defined here and not in the header, so a field over another type needs its own
// instantiation here.
template class CVXSpinButtonField<unsigned short>;
