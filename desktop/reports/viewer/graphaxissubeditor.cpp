#include "graphaxissubeditor.h"

#include "checkfield.h"
#include "graphaxisoptions.h"
#include "minmaxsubeditor.h"
#include "numericeditfield.h"
#include "radiofield.h"
#include "winmodel.h"

CGraphAxisSubEditor::CGraphAxisSubEditor(CVXBaseView* pView, CGraphAxisOptions* pOptions,
                                         unsigned int uiBase, bool fWithScale)
    : CSubEditor(pView), m_pOptions(pOptions), m_uiBase(uiBase)
{
    if (pView)
        pView->AddSubEditor(this);
    int const iBase = static_cast<int>(uiBase);
    auto* pAuto = new CVXCheckField(iBase, &pOptions->m_fAutoRange);
    AddField(pAuto);
    // The labels are used only where the form has them.
    CWnd* pWnd = pView ? pView->GetWnd() : nullptr;
    auto label = [&](int iId) -> unsigned int
    { return pWnd && pWnd->GetDlgItem(iId) ? static_cast<unsigned int>(iId) : 0u; };
    auto* pMinimum =
        new CVXNumericEditField<double>(iBase + 2, pOptions->m_Minimum, label(iBase + 1), 0);
    auto* pMaximum =
        new CVXNumericEditField<double>(iBase + 3, pOptions->m_Maximum, 0, label(iBase + 4));
    bool const fScientific =
        pOptions->m_Minimum.GetFormatter().GetFormatSpec().m_iNotation == SFormatSpec::eScientific;
    if (fScientific)
    {
        AddField(pMinimum);
        AddField(pMaximum);
    }
    else
    {
        // The pair adds both to the view itself.
        m_fields.push_back(pMinimum);
        m_fields.push_back(pMaximum);
        new CVXMinMaxSubEditor<double>(pView, pMinimum, pMaximum, 0.0);
    }
    pAuto->DisableWhenChecked(pMinimum, false);
    pAuto->DisableWhenChecked(pMaximum, false);
    if (fWithScale)
        AddField(new CVXRadioField(iBase + 5, iBase + 6, &pOptions->m_eScale));
}

CGraphAxisSubEditor::~CGraphAxisSubEditor() = default;
