// CVXNumericEditField<T>: the edit field of one number (T = double, unsigned short,
// unsigned long, short), shown in the user's display unit and checked against its limits.
// It works either on a formatted value that the caller owns (a named quantity whose
// formatter is one of the program's shared ones) or on a formatter and formatted value of its
// own, built around a plain variable of the caller's. It follows every change of display
// units (a field of a dimensioned quantity re-formats itself).
//
// Own limits (SetLimits) of a field on a caller's value are the field's alone: the range is
// tested against them directly and the shared formatter never changes. Own limits whose
// maximum lies below their minimum count as none. A field with its own formatter takes
// SetLimits into that formatter.
//
// The form owns the field (its view deletes it); an own formatter and value die with it.
#pragma once

#include "editfield.h"
#include "formattednumeric.h"
#include "unitselectionchangenotify.h"

#include <memory>
#include <type_traits>

template <class T>
class CVXNumericEditField : public CVXEditField, public CUnitSelectionChangeNotify
{
public:
    enum : unsigned int
    {
        eRangeHintText = 1707,  // the allowed range, the hint of a valid field
        eOutOfRangeText = 1703, // error 2, with the range
        eLengthMargin = 3,      // a sign and separators beyond the formatter's width
        eExponentMargin = 8     // an exponent and its sign
    };

    // On the caller's formatted value; the field owns nothing.
    CVXNumericEditField(int iControlId, TFormattedNumeric<T>& value, unsigned int uCaptionId = 0,
                        unsigned int uUnitsId = 0);
    // An own formatter around *pValue: fixed notation with the width and decimals, limits
    // as wide as the type allows (unsigned long: 32 bits), the variable's value as default.
    CVXNumericEditField(int iControlId, T* pValue, int iWidth, int iPrecision,
                        unsigned int uCaptionId, unsigned int uUnitsId, CQuantity const& quantity);
    CVXNumericEditField(int iControlId, T* pValue, int iWidth, int iPrecision, int iNotation,
                        unsigned int uCaptionId, unsigned int uUnitsId,
                        CQuantity const& quantity) requires std::is_same_v<T, double>;
    ~CVXNumericEditField() override;

    virtual void SetLimits(T minimum, T maximum);
    // Stores the value even when it lies outside the range (error 2, no commit event).
    virtual void SetValue(T value);
    // The typed number, not stored: 0, or the error code (1 empty: value untouched; 4 no
    // number: the current value; 2 out of range: the number).
    virtual int GetValue(T& value);

    bool Attach(CVXBaseView* pView) override;
    bool Commit() override;
    int Validate() override;
    void Refresh() override;
    void SetErrorText(int iErrorCode) override;
    void StoreValue() override;
    void UnitSelectionChanged(int iKind, std::int16_t nUnit) override;

    // Compared as the user sees the numbers: within the displayed limits.
    bool IsInRange(T value) const;
    // A value outside the limits goes onto the nearer one (and to the bound variable); an
    // out-of-range error is cleared. No event.
    void ClampToLimits();

    TFormattedNumeric<T> const& GetFormattedValue() const { return *m_pValue; }
    bool OwnsFormatter() const { return m_fOwnsFormatter; }
    // The limits in force: the field's own when set (and in order), else the formatter's.
    T GetLowerLimit() const;
    T GetUpperLimit() const;

protected:
    // The length the control takes: the formatter's width and room for signs and exponents.
    int GetLengthLimit() const;
    void WriteBound(T value);
    // The error code as the field's own checks give it; the owner hears when the field
    // turns invalid or valid, so that its OK button follows.
    void SetErrorCode(int iErrorCode);
    void Repaint();

private:
    void MakeOwnFormatter(T minimum, T maximum, T defaultValue, SFormatSpec const& padded,
                          SFormatSpec const& unpadded, CQuantity const& quantity);

    bool m_fOwnsFormatter;
    T* m_pBound = nullptr; // the caller's variable (own formatter); else the value holds it
    TFormattedNumeric<T>* m_pValue;
    std::unique_ptr<TFormatter<T>> m_pOwnFormatter;
    std::unique_ptr<TFormattedNumeric<T>> m_pOwnValue;
    T m_tFieldMinimum{};
    T m_tFieldMaximum{};
    bool m_fFieldLimits = false;
};

extern template class CVXNumericEditField<double>;
extern template class CVXNumericEditField<unsigned short>;
extern template class CVXNumericEditField<unsigned long>;
extern template class CVXNumericEditField<short>;
