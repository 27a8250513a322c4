// The two forms of the user parameters' sub-editor: names, values and hide boxes where the
// form has the boxes (the default-sample and method editors), else the names as labels over
// the values (the sample editor).
#include "baseview.h"
#include "checkfield.h"
#include "editfield.h"
#include "editorsupport.h"
#include "numericeditfield.h"
#include "quantity.h"
#include "userparameter.h"

namespace
{
constexpr int s_iFirstName = 2184;
constexpr int s_iFirstValue = 2187;
constexpr int s_iFirstHide = 2190;
constexpr int s_iInUseLabel = 2193;
constexpr int s_iMaxName = 16;
constexpr double s_dMinimum = -1000.0;
constexpr double s_dMaximum = 1000.0;

CVXNumericEditField<double>* NewValueField(int iControlId, double* pValue)
{
    static CQuantity const s_plainNumber;
    auto* p = new CVXNumericEditField<double>(iControlId, pValue, 9, 3, 0, 0, s_plainNumber);
    p->SetLimits(s_dMinimum, s_dMaximum);
    return p;
}
} // namespace

CSubEditor* CUserParameterList::CreateSubEditor(CVXBaseView* pOwner)
{
    if (!pOwner || !HasControl(*pOwner, s_iFirstName))
        return nullptr;
    return HasControl(*pOwner, s_iFirstHide) ? CreateEditableSubEditor(pOwner)
                                             : CreateValueSubEditor(pOwner);
}

CSubEditor* CUserParameterList::CreateEditableSubEditor(CVXBaseView* pOwner)
{
    auto* pSub = new CSubEditor(pOwner);
    pOwner->AddSubEditor(pSub);
    CVXCheckField* apHide[eCount];
    CVXField* apName[eCount];
    CVXField* apValue[eCount];
    for (unsigned int i = 0; i < eCount; ++i)
    {
        CUserParameter& p = GetParameter(i);
        apHide[i] = new CVXCheckField(s_iFirstHide + static_cast<int>(i),
                                      reinterpret_cast<short*>(&p.m_uwHidden));
        apName[i] = new CVXTextEditField(
            s_iFirstName + static_cast<int>(i), &p.m_sName, s_iMaxName,
            CVXEditField::eOptEmptyAllowed | CVXEditField::eOptPrintable, 0, 0);
        apValue[i] = NewValueField(s_iFirstValue + static_cast<int>(i), &p.m_dValue);
    }
    // Their tab order: the boxes, the names, the values.
    for (unsigned int i = 0; i < eCount; ++i)
        pSub->AddField(apHide[i]);
    for (CVXField* const* ap : {apName, apValue})
        for (unsigned int i = 0; i < eCount; ++i)
            pSub->AddField(ap[i]);
    for (unsigned int i = 0; i < eCount; ++i)
    {
        apHide[i]->DisableWhenChecked(apName[i], false);
        apHide[i]->DisableWhenChecked(apValue[i], false);
    }
    return pSub;
}

CSubEditor* CUserParameterList::CreateValueSubEditor(CVXBaseView* pOwner)
{
    auto* pSub = new CSubEditor(pOwner);
    pOwner->AddSubEditor(pSub);
    for (unsigned int i = 0; i < eCount; ++i)
        pSub->AddField(new CVXStaticField(s_iFirstName + static_cast<int>(i)));
    for (unsigned int i = 0; i < eCount; ++i)
        pSub->AddField(
            NewValueField(s_iFirstValue + static_cast<int>(i), &GetParameter(i).m_dValue));
    pOwner->BindFields();
    ShowParameterLabels(pOwner);
    return pSub;
}

void CUserParameterList::ShowParameterLabels(CVXBaseView* pOwner)
{
    if (!pOwner)
        return;
    bool fAnyInUse = false;
    for (unsigned int i = 0; i < eCount; ++i)
    {
        int const iName = s_iFirstName + static_cast<int>(i);
        if (!HasControl(*pOwner, iName))
            continue;
        CUserParameter const& p = GetParameter(i);
        pOwner->GetWnd()->GetDlgItem(iName)->SetWindowText(p.GetName().Text());
        if (CVXField* pField = pOwner->FindField(iName))
            pField->SetText(p.GetName());
        bool const fInUse = p.GetHiddenFlag() == 0;
        fAnyInUse = fAnyInUse || fInUse;
        pOwner->ShowControl(iName, fInUse);
        pOwner->ShowControl(s_iFirstValue + static_cast<int>(i), fInUse);
    }
    pOwner->ShowControl(s_iInUseLabel, fAnyInUse);
}
