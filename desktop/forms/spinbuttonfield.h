// CVXSpinButtonField<unsigned short>: a field over an up-down control, bound to a 16-bit
// variable of the caller's, with a buddy edit field of its own making. Typed numbers and the
// arrows' steps (which write the buddy) are taken 500 ms after the last change: the buddy
// commits, the value is held to the spin field's range and written to the variable, and
// Commit (4) is fired. The view owns the spin field, the spin field its buddy.
#pragma once

#include "numericeditfield.h"
#include "tm1shot.h"
#include "winupdown.h"

#include <memory>

template <class T>
class CVXSpinButtonField : public CSubclassWnd, public CVXField, public CTimeOneShotEvH
{
public:
    enum : std::uint32_t
    {
        eTakeAfterMs = 500
    };

    // The buddy: the spin field keeps the range, so its own checks never complain.
    class CFixedNumericEditField : public CVXNumericEditField<T>
    {
    public:
        CFixedNumericEditField(int iControlId, T* pValue)
            : CVXNumericEditField<T>(iControlId, pValue, 7, 0, 0, 0, CQuantity())
        {
        }
        int Validate() override { return CVXField::eErrNone; }
    };

    // iBuddyId 0: no buddy.
    CVXSpinButtonField(int iControlId, int iBuddyId, T* pValue);
    ~CVXSpinButtonField() override;

    void SetRange(T minimum, T maximum);
    T GetMinimum() const { return m_tMinimum; }
    T GetMaximum() const { return m_tMaximum; }
    CFixedNumericEditField* GetBuddy() const { return m_pBuddy.get(); }

    bool Attach(CVXBaseView* pView) override;
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }
    std::vector<CWnd*> GetWnds() override;
    void Enable(bool fEnable) override;
    void Show(bool fShow) override;
    int Validate() override { return eErrNone; }
    void Refresh() override {}

    void TimeExpired() override;

protected:
    // Told of every step the control asks for (eUdnDeltaPos); may change the step.
    virtual void OnDeltaPos(SNmUpDown*) {}
    // The value read back from the buddy; the value to keep.
    virtual T OnValue(T* pValue) { return *pValue; }

    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    int OnBuddyTextChange(zEvent*);
    TLParam RangeParam() const;

    T* m_pBound;
    T m_tMinimum = 1;
    T m_tMaximum = 10;
    T m_tPosition; // shown at attachment
    CTimeOneShot m_timer;
    std::unique_ptr<CFixedNumericEditField> m_pBuddy;
};

extern template class CVXSpinButtonField<unsigned short>;
