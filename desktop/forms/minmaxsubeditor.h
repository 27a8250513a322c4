// CVXMinMaxSubEditor<double>: ties a minimum and a maximum field of a form together. While
// the user types in either, it checks that the maximum exceeds the minimum by at least the
// gap (equality is consistent) and marks the field being edited with the warning (5) until
// the pair agrees again; it never changes a value. The field being edited counts as typed,
// the other as stored; a field that shows another error keeps it.
//
// A field being edited whose text gives no number (empty, or no number at all) is not
// compared: the other field stays as it is, and a warning the edited field shows gives way
// to its own error (1 or 4), which says what to put right first.
//
// The form makes it after its two fields and hands both to it; the view owns the fields and
// the sub-editor.
#pragma once

#include "baseview.h"
#include "numericeditfield.h"

template <class T> class CVXMinMaxSubEditor : public CSubEditor
{
public:
    CVXMinMaxSubEditor(CVXBaseView* pOwner, CVXNumericEditField<T>* pMinimum,
                       CVXNumericEditField<T>* pMaximum, T gap);
    ~CVXMinMaxSubEditor() override;

    void Refresh() override;
    // Both answer 0, so that other handlers of the event still run.
    int CheckMinimum(zEvent* pEvent = nullptr);
    int CheckMaximum(zEvent* pEvent = nullptr);

private:
    // The edited field, as typed, against the other one, as stored; a check that runs
    // already is not started again.
    int Check(bool& fRunning, CVXNumericEditField<T>& edited, bool fEditedIsMinimum);
    // The number the field holds as typed; false when its text gives none, and its warning
    // has given way to that error.
    static bool Typed(CVXNumericEditField<T>& field, T& value);
    static T Stored(CVXNumericEditField<T> const& field);
    static void Warn(CVXNumericEditField<T>& field);
    static void ClearWarning(CVXNumericEditField<T>& field);

    CVXNumericEditField<T>* m_pMinimum; // owned by the view
    CVXNumericEditField<T>* m_pMaximum;
    T m_gap; // in the fields' base unit

    // A check that is running in any pair is not started again from inside itself.
    static bool ms_fCheckingMinimum;
    static bool ms_fCheckingMaximum;
};

extern template class CVXMinMaxSubEditor<double>;
