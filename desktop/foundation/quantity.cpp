#include "quantity.h"

#include <algorithm>

double CQuantity::ToDisplayUnit(double dBase) const
{
    double d = dBase;
    for (CQuantityKind const* pKind : m_apKinds)
        d = pKind->ToUnit(d, pKind->GetUnit());
    return d;
}

double CQuantity::FromDisplayUnit(double dValue) const
{
    double d = dValue;
    for (CQuantityKind const* pKind : m_apKinds)
        d = pKind->FromUnit(d, pKind->GetUnit());
    return d;
}

double CQuantity::GetFactor() const
{
    double dFactor = 1.0;
    for (CQuantityKind const* pKind : m_apKinds)
        if (SUnitDef const* pRow = pKind->FindUnit(pKind->GetUnit()))
            dFactor *= pRow->m_dFactor;
    return dFactor;
}

CStr CQuantity::GetUnitLabel(bool fLabel) const
{
    if (m_apKinds.size() == 1)
        return m_apKinds.front()->GetUnitText(m_apKinds.front()->GetUnit(), fLabel);
    CStr sLabel;
    for (CQuantityKind const* pKind : m_apKinds)
    {
        if (!pKind->GetEntry().m_fLabelled)
            continue;
        CStr const sText = pKind->GetUnitText(pKind->GetUnit(), fLabel);
        if (sText.IsEmpty())
            continue;
        if (!sLabel.IsEmpty() && sText.GetAt(0) != L'/')
            sLabel.Append(L'\u00B7');
        sLabel.Append(sText);
    }
    return sLabel;
}

bool CQuantity::IsIncludedIn(CQuantity const& other) const
{
    return std::all_of(m_apKinds.begin(), m_apKinds.end(),
                       [&](CQuantityKind const* pKind)
                       {
                           return std::any_of(other.m_apKinds.begin(), other.m_apKinds.end(),
                                              [&](CQuantityKind const* pOther)
                                              { return pOther->GetIndex() == pKind->GetIndex(); });
                       });
}
