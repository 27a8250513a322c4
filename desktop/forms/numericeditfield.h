// CVXNumericEditField: the numeric edit field of the form framework, as far as the values
// of the foundation types need it now: the value it edits, its own limits (pending until
// used), its error state and the number it writes back. The field's window, focus and
// validation come with this folder's library, which fills the class in.
#pragma once

#include "formattednumeric.h"

template <class T> class CVXNumericEditField
{
public:
    enum : int
    {
        eErrorNone = 0,
        eErrorOutOfRange = 2
    };

    CVXNumericEditField(TFormattedNumeric<T> const& value, T* pEdited)
        : m_value(value), m_pEdited(pEdited)
    {
    }

    // Limits of the field's own, in place of the formatter's.
    void SetLimits(T minimum, T maximum)
    {
        m_tMinimum = minimum;
        m_tMaximum = maximum;
        m_fOwnLimits = true;
    }

    // Brings a value from outside the limits onto the nearer one, clears an out-of-range
    // error and writes the value back to the edited number.
    void ClampToLimits()
    {
        T const minimum = m_fOwnLimits ? m_tMinimum : m_value.GetFormatter().GetMinimum();
        T const maximum = m_fOwnLimits ? m_tMaximum : m_value.GetFormatter().GetMaximum();
        T const value = m_value.GetValue();
        if (value < minimum)
            m_value.SetValue(minimum);
        if (value > maximum)
            m_value.SetValue(maximum);
        if (m_iErrorState == eErrorOutOfRange)
            m_iErrorState = eErrorNone;
        if (m_pEdited)
            *m_pEdited = m_value.GetValue();
    }

    TFormattedNumeric<T> const& GetValue() const { return m_value; }
    int GetErrorState() const { return m_iErrorState; }
    void SetErrorState(int iErrorState) { m_iErrorState = iErrorState; }

private:
    TFormattedNumeric<T> m_value;
    T m_tMinimum{};
    T m_tMaximum{};
    bool m_fOwnLimits = false;
    int m_iErrorState = eErrorNone;
    T* m_pEdited;
};
