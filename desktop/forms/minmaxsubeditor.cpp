/*
 * Listens to the commit and text-change events of two numeric fields and compares the pair on each
 * of them. Both handlers lead to Check, which puts the warning on the edited field when the
 * distance is below the gap and takes it off both fields when it is not. The flags against
 * re-entry are static, so pairs of the same number type share them. The two fields have to outlive
 * this object, because its destructor removes its handlers from them.
 */
#include "minmaxsubeditor.h"

namespace
{
// Holds a check's running flag for the length of the check.
class CRunning
{
public:
    explicit CRunning(bool& fFlag) : m_fFlag(fFlag) { m_fFlag = true; }
    // Clears the flag on each way out of the check, the early return for unusable text included.
    ~CRunning() { m_fFlag = false; }
    CRunning(CRunning const&) = delete;
    CRunning& operator=(CRunning const&) = delete;

private:
    bool& m_fFlag;
};
} // namespace

template <class T> bool CVXMinMaxSubEditor<T>::ms_fCheckingMinimum = false;
template <class T> bool CVXMinMaxSubEditor<T>::ms_fCheckingMaximum = false;

template <class T>
CVXMinMaxSubEditor<T>::CVXMinMaxSubEditor(CVXBaseView* pOwner, CVXNumericEditField<T>* pMinimum,
                                          CVXNumericEditField<T>* pMaximum, T gap)
    : CSubEditor(pOwner), m_pMinimum(pMinimum), m_pMaximum(pMaximum), m_gap(gap)
{
    m_pMinimum->AddHandler(this, &CVXMinMaxSubEditor::CheckMinimum, eEventCommit, 0);
    m_pMaximum->AddHandler(this, &CVXMinMaxSubEditor::CheckMaximum, eEventCommit, 0);
    m_pMinimum->AddHandler(this, &CVXMinMaxSubEditor::CheckMinimum, eEventTextChange, 0);
    m_pMaximum->AddHandler(this, &CVXMinMaxSubEditor::CheckMaximum, eEventTextChange, 0);
    AddField(m_pMinimum);
    AddField(m_pMaximum);
    if (pOwner)
        pOwner->AddSubEditor(this);
    // The stored values may already be too close when the form opens.
    CheckMinimum();
}

template <class T> CVXMinMaxSubEditor<T>::~CVXMinMaxSubEditor()
{
    // The view deletes its sub-editors before its fields.
    for (CVXNumericEditField<T>* p : {m_pMinimum, m_pMaximum})
    {
        p->RemoveOwnerHandlers(this, eEventCommit);
        p->RemoveOwnerHandlers(this, eEventTextChange);
    }
}

template <class T> void CVXMinMaxSubEditor<T>::Refresh()
{
    // Checked from the minimum's side only, so a conflict found here is marked on the minimum
    // field.
    CheckMinimum();
}

template <class T> T CVXMinMaxSubEditor<T>::Stored(CVXNumericEditField<T> const& field)
{
    return field.GetFormattedValue().GetValue();
}

template <class T> bool CVXMinMaxSubEditor<T>::Typed(CVXNumericEditField<T>& field, T& value)
{
    value = Stored(field);
    int const iCode = field.GetValue(value);
    if (iCode != CVXField::eErrEmpty && iCode != CVXField::eErrChars)
        return true; // out of range is a number all the same, and the field's own business
    if (field.GetErrorCode() == CVXField::eErrWarning)
    {
        field.SetValid(true, CVXField::eErrNone, false);
        field.SetValid(false, iCode, true);
        if (CWnd* pWnd = field.GetWnd())
            pWnd->Invalidate();
    }
    return false;
}

template <class T> void CVXMinMaxSubEditor<T>::Warn(CVXNumericEditField<T>& field)
{
    if (field.HasError())
        return;
    field.SetValid(false, CVXField::eErrWarning, true);
    if (CWnd* pWnd = field.GetWnd())
        pWnd->Invalidate();
}

template <class T> void CVXMinMaxSubEditor<T>::ClearWarning(CVXNumericEditField<T>& field)
{
    // Other errors belong to the field itself and have to survive a pair that agrees.
    if (field.GetErrorCode() != CVXField::eErrWarning)
        return;
    field.SetValid(true, CVXField::eErrNone, true);
    if (CWnd* pWnd = field.GetWnd())
        pWnd->Invalidate();
}

template <class T> int CVXMinMaxSubEditor<T>::CheckMinimum(zEvent*)
{
    return Check(ms_fCheckingMinimum, *m_pMinimum, true);
}

template <class T> int CVXMinMaxSubEditor<T>::CheckMaximum(zEvent*)
{
    return Check(ms_fCheckingMaximum, *m_pMaximum, false);
}

template <class T>
int CVXMinMaxSubEditor<T>::Check(bool& fRunning, CVXNumericEditField<T>& edited,
                                 bool fEditedIsMinimum)
{
    // Minimum and maximum have separate flags: a check of one can still run inside a check of the
    // other, but not inside one of its own kind.
    if (fRunning)
        return 0;
    CRunning const running(fRunning);
    T typed{};
    if (!Typed(edited, typed))
        return 0;
    // With a gap of 5 and a stored maximum of 14, a typed minimum of 10 warns, as 15 > 14; a typed
    // 9 gives 14 > 14 and passes. From the other side, a typed maximum of 14 over a stored minimum
    // of 10 warns, as 10 > 9.
    bool const fTooClose = fEditedIsMinimum ? typed + m_gap > Stored(*m_pMaximum)
                                            : Stored(*m_pMinimum) > typed - m_gap;
    if (fTooClose)
        Warn(edited);
    else
    {
        // Both are cleared, since an earlier edit may have left its warning on the field not
        // edited now.
        ClearWarning(*m_pMaximum);
        ClearWarning(*m_pMinimum);
    }
    return 0;
}

template class CVXMinMaxSubEditor<double>;
