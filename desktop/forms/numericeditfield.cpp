/*
 * Carries a number between the text of an edit control and a formatted value, and keeps the
 * field's error code in step. Typed text goes through GetValue, which parses it and tests the
 * range; Commit and StoreValue put it into the formatted value and, with an own formatter, on into
 * the caller's variable. Refresh goes the other way, from the value to the text. The methods work
 * through m_pValue, which points either at the caller's value or at the field's own, so few of
 * them need to tell the two apart. Where a variable is bound it has the last word: Attach, Refresh
 * and Commit reload the value from it.
 */
#include "numericeditfield.h"

#include "baseview.h"

#include <limits>

namespace
{
// The character classes of a field on a caller's value, by the formatter's notation.
template <class T> unsigned int CallerValueOptions(TFormatter<T> const& formatter)
{
    bool const fScientific = formatter.GetFormatSpec().m_iNotation == SFormatSpec::eScientific;
    // For unsigned long and short the notation plays no part and no character class is set.
    if constexpr (std::is_same_v<T, double>)
        return fScientific ? CVXEditField::eOptScientific : CVXEditField::eOptNumber;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return fScientific ? CVXEditField::eOptScientific : CVXEditField::eOptDigits;
    else
        return 0;
}

// The character classes of a field with its own formatter.
template <class T> unsigned int OwnFormatterOptions(int iNotation)
{
    // Automatic notation counts as scientific here, which also gives the control the longer text
    // limit for an exponent.
    if constexpr (std::is_same_v<T, double>)
        return iNotation == SFormatSpec::eScientific || iNotation == SFormatSpec::eAutomatic
                   ? CVXEditField::eOptScientific
                   : CVXEditField::eOptNumber;
    else if constexpr (std::is_signed_v<T>)
        return CVXEditField::eOptSignedDigits;
    else
        return CVXEditField::eOptDigits;
}

// The widest limits of an own formatter; unsigned long keeps the original's 32 bits.
template <class T> T WidestMinimum()
{
    // Not min(), which for double is the smallest positive number and would shut out zero and
    // everything negative.
    return std::numeric_limits<T>::lowest();
}
template <class T> T WidestMaximum()
{
    if constexpr (std::is_same_v<T, unsigned long>)
        return 4294967295ul;
    else
        return std::numeric_limits<T>::max();
}

CStr Trimmed(CStr s)
{
    s.Trim();
    return s;
}
} // namespace

template <class T>
CVXNumericEditField<T>::CVXNumericEditField(int iControlId, TFormattedNumeric<T>& value,
                                            unsigned int uCaptionId, unsigned int uUnitsId)
    : CVXEditField(iControlId, uCaptionId, uUnitsId), m_fOwnsFormatter(false), m_pValue(&value)
{
    m_nOptions = CallerValueOptions(value.GetFormatter());
}

template <class T>
CVXNumericEditField<T>::CVXNumericEditField(int iControlId, T* pValue, int iWidth, int iPrecision,
                                            unsigned int uCaptionId, unsigned int uUnitsId,
                                            CQuantity const& quantity)
    : CVXEditField(iControlId, uCaptionId, uUnitsId), m_fOwnsFormatter(true), m_pBound(pValue),
      m_pValue(nullptr)
{
    SFormatSpec const spec{iWidth, iPrecision, SFormatSpec::eFixed, 0.0, 0.0, 0};
    // Without a variable the default is zero, and WriteBound later has nothing to write to.
    MakeOwnFormatter(WidestMinimum<T>(), WidestMaximum<T>(), pValue ? *pValue : T{}, spec, spec,
                     quantity);
    m_nOptions = OwnFormatterOptions<T>(SFormatSpec::eFixed);
}

template <class T>
CVXNumericEditField<T>::CVXNumericEditField(
    int iControlId, T* pValue, int iWidth, int iPrecision, int iNotation, unsigned int uCaptionId,
    unsigned int uUnitsId, CQuantity const& quantity) requires std::is_same_v<T, double>
    : CVXEditField(iControlId, uCaptionId, uUnitsId),
      m_fOwnsFormatter(true),
      m_pBound(pValue),
      m_pValue(nullptr)
{
    SFormatSpec const spec{iWidth, iPrecision, iNotation, 0.0, 0.0, 0};
    MakeOwnFormatter(WidestMinimum<T>(), WidestMaximum<T>(), pValue ? *pValue : T{}, spec, spec,
                     quantity);
    m_nOptions = OwnFormatterOptions<T>(iNotation);
}

template <class T> CVXNumericEditField<T>::~CVXNumericEditField() = default;

template <class T>
void CVXNumericEditField<T>::MakeOwnFormatter(T minimum, T maximum, T defaultValue,
                                              SFormatSpec const& padded,
                                              SFormatSpec const& unpadded,
                                              CQuantity const& quantity)
{
    // Formatters never change: new limits take a new formatter, and the value moves onto it
    // before the old one goes.
    auto pFormatter =
        std::make_unique<TFormatter<T>>(minimum, maximum, defaultValue, padded, unpadded, quantity);
    TFormattedNumeric<T> value(*pFormatter);
    if (m_pOwnValue)
        value.SetValue(m_pOwnValue->GetValue());
    // The existing object is assigned to, not replaced, so references handed out by
    // GetFormattedValue stay valid when the limits change.
    if (m_pOwnValue)
        *m_pOwnValue = value;
    else
        m_pOwnValue = std::make_unique<TFormattedNumeric<T>>(value);
    m_pOwnFormatter = std::move(pFormatter);
    m_pValue = m_pOwnValue.get();
}

template <class T> T CVXNumericEditField<T>::GetLowerLimit() const
{
    // The upper limit tests the same condition, so both limits come from the same source, never
    // one from the field and one from the formatter.
    return m_fFieldLimits && m_tFieldMaximum >= m_tFieldMinimum
               ? m_tFieldMinimum
               : m_pValue->GetFormatter().GetMinimum();
}

template <class T> T CVXNumericEditField<T>::GetUpperLimit() const
{
    return m_fFieldLimits && m_tFieldMaximum >= m_tFieldMinimum
               ? m_tFieldMaximum
               : m_pValue->GetFormatter().GetMaximum();
}

template <class T> bool CVXNumericEditField<T>::IsInRange(T value) const
{
    TFormatter<T> const& formatter = m_pValue->GetFormatter();
    // Value and limits are compared in their displayed form. If the display rounds to two decimals
    // and the upper limit is 10, then 10.004 shows as 10.00 and passes, while 10.006 shows as
    // 10.01 and fails.
    T const shown = formatter.GetDisplayedValue(value);
    return shown >= formatter.GetDisplayedValue(GetLowerLimit()) &&
           shown <= formatter.GetDisplayedValue(GetUpperLimit());
}

template <class T> int CVXNumericEditField<T>::GetLengthLimit() const
{
    // To a width of 8, the number or signed class adds 3 and the scientific class adds 8; with
    // bits of both set, both are added.
    int iLength = m_pValue->GetFormatter().GetFormatSpec().m_iWidth;
    if (m_nOptions & (eOptNumber | eOptSignedDigits))
        iLength += eLengthMargin;
    if (m_nOptions & eOptScientific)
        iLength += eExponentMargin;
    return iLength;
}

template <class T> void CVXNumericEditField<T>::WriteBound(T value)
{
    // A field on a caller's value has no variable to write: its number already sits in the
    // caller's object.
    if (m_fOwnsFormatter && m_pBound)
        *m_pBound = value;
}

template <class T> void CVXNumericEditField<T>::SetErrorCode(int iErrorCode)
{
    // Taken before the code changes, so that the owner hears only of a turn between valid and
    // invalid; a change that leaves HasError as it was is silent.
    bool const fHadError = HasError();
    m_iErrorCode = iErrorCode;
    if (m_pOwner && fHadError != HasError())
    {
        if (fHadError)
            m_pOwner->OnFieldValid(this);
        else
            m_pOwner->OnFieldInvalid(this);
    }
}

template <class T> void CVXNumericEditField<T>::Repaint()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

template <class T> int CVXNumericEditField<T>::GetValue(T& value)
{
    CStr const sText = Trimmed(GetText());
    if (sText.IsEmpty())
        return eErrEmpty;
    T parsed = m_pValue->GetValue();
    if (!m_pValue->Parse(sText, parsed))
    {
        // The caller gets the current number, not whatever a failed parse may have left behind.
        value = m_pValue->GetValue();
        return eErrChars;
    }
    value = parsed;
    return IsInRange(parsed) ? eErrNone : eErrRange;
}

template <class T> int CVXNumericEditField<T>::Validate()
{
    T value{};
    return GetValue(value);
}

template <class T> void CVXNumericEditField<T>::ClampToLimits()
{
    T const minimum = GetLowerLimit();
    T const maximum = GetUpperLimit();
    T const value = m_pValue->GetValue();
    // With limits 5 to 20, a value of 25 becomes 20. The stored numbers are compared here, not the
    // displayed ones, so a value that IsInRange accepts through rounding still moves onto the
    // limit.
    if (value < minimum)
        m_pValue->SetValue(minimum);
    else if (value > maximum)
        m_pValue->SetValue(maximum);
    // The value now lies within the limits, so only this code is out of date; the others speak of
    // the text and stay.
    if (m_iErrorCode == eErrRange)
        SetErrorCode(eErrNone);
    WriteBound(m_pValue->GetValue());
}

template <class T> bool CVXNumericEditField<T>::Attach(CVXBaseView* pView)
{
    if (!CVXEditField::Attach(pView))
        return false;
    if (CWnd* pWnd = GetSafeWnd())
    {
        if ((pWnd->GetStyle() & eEsRight) == 0)
            pWnd->ModifyStyle(0, eEsRight);
        pWnd->SendMessage(eEmLimitText, static_cast<TWParam>(GetLengthLimit()));
    }
    // The variable may have changed since the field was made: its value is the one checked.
    if (m_fOwnsFormatter && m_pBound)
        m_pValue->SetValue(*m_pBound);
    // Has to come before Refresh, which writes the text. The clamped number must reach the bound
    // variable as well, because Refresh reloads the value from there.
    if (!IsInRange(m_pValue->GetValue()))
        ClampToLimits();
    if (m_iErrorCode == eErrNone && HasInvalidChar(GetText()))
        SetErrorCode(eErrChars);
    Refresh();
    SetErrorText(m_iErrorCode);
    ShowStatusText();
    Repaint();
    return true;
}

template <class T> void CVXNumericEditField<T>::Refresh()
{
    if (m_fOwnsFormatter && m_pBound)
        m_pValue->SetValue(*m_pBound);
    // Replaces whatever the user has typed but not committed.
    SetText(Trimmed(m_pValue->Format()));
    if (CStr const sUnits = Trimmed(m_pValue->GetUnitLabel()); !sUnits.IsEmpty())
        SetUnitsText(sUnits);
    // Checks the text just written, so an error from earlier typing gives way to the state of the
    // stored value.
    SetErrorCode(Validate());
    SetErrorText(m_iErrorCode);
    ShowStatusText();
    Repaint();
}

template <class T> bool CVXNumericEditField<T>::Commit()
{
    // The typed text is parsed into a copy, so a commit refused below has not stored it.
    TFormattedNumeric<T> typed(*m_pValue);
    T value = typed.GetValue();
    // The parser takes an empty text for 0; here it is no number, as Validate has it.
    if (CStr const sText = Trimmed(GetText()); !sText.IsEmpty() && typed.Parse(sText, value))
        typed.SetValue(value);
    CStr const sNew = Trimmed(typed.FormatUnpadded());
    // Reloaded only after the typed text is in the copy, so that the comparison is with the
    // variable's present number and not with the one last shown.
    if (m_fOwnsFormatter && m_pBound)
        m_pValue->SetValue(*m_pBound);
    // The same number as shown (10.0 over 10.00) is no change.
    if (!m_fCommitOnChange && sNew == Trimmed(m_pValue->Format()))
    {
        // Leaves early with success: the base class is not asked and the text stays as typed.
        SetChanged(false);
        return true;
    }
    if (!CVXEditField::Commit())
        return false;
    // The number is read from the formatted text, not the typed one. If the formatter writes
    // 1.23456 as 1.23, then 1.23 is what gets stored.
    WriteBound(m_pValue->SetFromText(sNew));
    Refresh();
    return true;
}

template <class T> void CVXNumericEditField<T>::StoreValue()
{
    // Stores without Commit's test for a change. An empty text writes the present value again,
    // since the parser would make it 0; the event fires in both cases.
    CStr const sText = Trimmed(GetText());
    WriteBound(sText.IsEmpty() ? m_pValue->GetValue() : m_pValue->SetFromText(sText));
    FireEvent(this, eEventCommit, static_cast<std::uint32_t>(m_iControlId));
}

template <class T> void CVXNumericEditField<T>::SetValue(T value)
{
    if (!IsInRange(value))
        SetErrorCode(eErrRange);
    else if (m_iErrorCode == eErrRange)
        SetErrorCode(eErrNone);
    // The variable must be written before Refresh runs, which would otherwise reload the old
    // number over the new one.
    WriteBound(m_pValue->SetValue(value));
    SetErrorText(m_iErrorCode);
    Repaint();
    ShowStatusText();
    Refresh();
    // Refresh has just validated the new text, so its result decides whether the event fires.
    if (!HasError())
        FireEvent(this, eEventCommit, static_cast<std::uint32_t>(m_iControlId));
}

template <class T> void CVXNumericEditField<T>::SetLimits(T minimum, T maximum)
{
    if (!m_fOwnsFormatter)
    {
        // The formatter is shared: the limits stay the field's.
        m_tFieldMinimum = minimum;
        m_tFieldMaximum = maximum;
        // The present value is not tested here; the new limits count from the next range check on.
        m_fFieldLimits = true;
        return;
    }
    m_fFieldLimits = false;
    // Limits in the wrong order, such as 10 to 5, leave the present formatter and its limits in
    // force.
    if (minimum <= maximum)
    {
        // This reference is good only until MakeOwnFormatter returns, which destroys the old
        // formatter as its last step but one.
        TFormatter<T> const& old = *m_pOwnFormatter;
        MakeOwnFormatter(minimum, maximum, old.GetDefault(), old.GetRawFormatSpec(),
                         old.GetRawUnpaddedSpec(), old.GetQuantity());
    }
    // A value the new limits exclude is marked, not moved; moving it is left to ClampToLimits.
    if (!IsInRange(m_pValue->GetValue()))
        SetErrorCode(eErrRange);
    else if (m_iErrorCode == eErrRange)
        SetErrorCode(eErrNone);
    SetErrorText(m_iErrorCode);
    Repaint();
    ShowStatusText();
}

template <class T> void CVXNumericEditField<T>::SetErrorText(int iErrorCode)
{
    if (iErrorCode != eErrNone && iErrorCode != eErrRange)
    {
        CVXEditField::SetErrorText(iErrorCode);
        return;
    }
    TFormatter<T> const& formatter = m_pValue->GetFormatter();
    // The limits are formatted as the user sees them, so the text has to be built anew after each
    // change of limits or display unit.
    CStr const sLower = Trimmed(formatter.FormatUnpadded(GetLowerLimit()));
    CStr const sUpper = Trimmed(formatter.FormatUnpadded(GetUpperLimit()));
    m_sStatusText =
        CStr(FormatFromStringId(iErrorCode == eErrNone ? eRangeHintText : eOutOfRangeText) %
             sLower.Text() % sUpper.Text());
}

template <class T> void CVXNumericEditField<T>::UnitSelectionChanged(int, std::int16_t)
{
    if (m_pValue->GetFormatter().GetQuantity().IsEmpty())
        return;
    // The same length as at attachment: the unit's width may differ, the margins do not.
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->SendMessage(eEmLimitText, static_cast<TWParam>(GetLengthLimit()));
    // Rewrites the text from the stored number in the new unit; typing not yet committed is lost.
    Refresh();
    SetErrorText(m_iErrorCode);
    ShowStatusText();
}

// The member bodies are defined here and not in the header, so a further number type needs its own
// line here to link.
template class CVXNumericEditField<double>;
template class CVXNumericEditField<unsigned short>;
template class CVXNumericEditField<unsigned long>;
template class CVXNumericEditField<short>;
