#include "formattednumeric.h"

#include <algorithm>

template <class T> T TFormattedNumeric<T>::SetFromText(CStr const& sText)
{
    T value = m_tValue;
    if (Parse(sText, value))
        SetValue(value);
    return m_tValue;
}

template <class T> T TFormattedNumeric<T>::SetValue(T value)
{
    m_tValue = value;
    // Inside the limits the clamp below changes nothing, whatever the texts would show.
    if (m_pFormatter->GetMinimum() <= value && value <= m_pFormatter->GetMaximum())
        return m_tValue;
    // Compared as T, so that the unsigned instances compare unsigned.
    T const shown = m_pFormatter->GetDisplayedValue(value);
    auto const [lo, hi] = m_pFormatter->GetDisplayedLimits();
    if (lo <= shown && shown <= hi)
        m_tValue =
            std::min(std::max(m_tValue, m_pFormatter->GetMinimum()), m_pFormatter->GetMaximum());
    return m_tValue;
}

template <class T> CStr TFormattedNumeric<T>::GetTextWithUnit(unsigned int uiTextId) const
{
    CStr sText = FormatUnpadded();
    sText.Append(L' ');
    sText.Append(uiTextId != 0 ? CStr(uiTextId) : GetUnitLabel());
    return sText;
}

template class TFormattedNumeric<double>;
template class TFormattedNumeric<unsigned short>;
template class TFormattedNumeric<short>;
template class TFormattedNumeric<unsigned long>;
