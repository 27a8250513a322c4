// TFormattedNumeric: a number bound to a formatter (formatter.h), the value of one field of
// a document or dialog. It keeps the value in the base unit, shows itself through the
// formatter, reads typed text and holds itself to the formatter's limits, but only where
// the value looks as if it were inside them: a value that shows outside is kept as it is,
// for the edit field to report. The named quantities of the documents derive from it and
// only fix the formatter; the formatter is not owned and outlives every value bound to it.
#pragma once

#include "cstr.h"
#include "formatter.h"

template <class T> class TFormattedNumeric
{
public:
    explicit TFormattedNumeric(TFormatter<T> const& formatter)
        : m_pFormatter(&formatter), m_tValue(formatter.GetDefault())
    {
    }
    // Keeps the value as given, unclamped: records read from files build theirs so.
    TFormattedNumeric(TFormatter<T> const& formatter, T value)
        : m_pFormatter(&formatter), m_tValue(value)
    {
    }
    TFormattedNumeric(TFormattedNumeric const& other) = default;
    TFormattedNumeric& operator=(TFormattedNumeric const& other) = default;
    virtual ~TFormattedNumeric() = default;

    virtual CStr Format() const { return m_pFormatter->Format(m_tValue); }
    virtual CStr FormatUnpadded() const { return m_pFormatter->FormatUnpadded(m_tValue); }
    virtual CStr GetUnitLabel() const { return m_pFormatter->GetUnitLabel(); }
    // Sets the value from valid text; returns the value stored, unchanged after bad text.
    virtual T SetFromText(CStr const& sText);
    virtual bool Parse(CStr const& sText, T& value) const
    {
        return m_pFormatter->Parse(sText, value);
    }

    // Stores the value; one that displays within the displayed limits is clamped into the
    // limits, so that a value shown on a limit is that limit exactly. Returns the value kept.
    T SetValue(T value);
    T GetValue() const { return m_tValue; }
    TFormatter<T> const& GetFormatter() const { return *m_pFormatter; }

    // The unpadded text, a blank, and the text of the id, or the unit label for id 0.
    CStr GetTextWithUnit(unsigned int uiTextId) const;

private:
    TFormatter<T> const* m_pFormatter;
    T m_tValue;
};

extern template class TFormattedNumeric<double>;
extern template class TFormattedNumeric<unsigned short>;
extern template class TFormattedNumeric<short>;
extern template class TFormattedNumeric<unsigned long>;
