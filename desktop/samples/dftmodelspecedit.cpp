#include "dftmodelspecedit.h"

#include "comboboxfield.h"
#include "dftmodel.h"
#include "eventserver.h"
#include "msgbox.h"

namespace
{
// A box not yet on its form keeps its selection among its pending items.
int SelectedIndex(CVXComboBoxField& box)
{
    int const iSelected = box.GetCurSel();
    if (iSelected >= 0)
        return iSelected;
    for (int i = 0; i < box.GetCount(); ++i)
        if (box.IsSelected(i))
            return i;
    return -1;
}
} // namespace

CDFTModelSpecEdit::CDFTModelSpecEdit(CVXBaseView* pOwner, CDFTModelList& list, CDFTModelSpec* pSpec,
                                     int iTypeId, int iGeometryId, int iThirdId, int iModelId,
                                     CModelSpecChangeNotify* pNotify, bool fShowType,
                                     bool fRestricted)
    : CSubEditor(pOwner), m_List(list), m_pSpec(pSpec), m_iTypeId(iTypeId),
      m_iGeometryId(iGeometryId), m_iThirdId(iThirdId), m_iModelId(iModelId),
      m_fRestricted(fRestricted), m_pNotify(pNotify)
{
    if (m_List.GetCount() == 0)
        CMsgBox().Show(eTextNoModels, pOwner ? pOwner->GetWnd() : nullptr);
    std::uint32_t const uType = m_pSpec ? std::uint32_t{m_pSpec->m_eModelType} : 0u;
    std::uint32_t const uGeometry = m_pSpec ? std::uint32_t{m_pSpec->m_eGeometry} : 0u;
    if (fShowType)
    {
        m_pTypeBox = new CVXComboBoxField(m_iTypeId);
        m_pTypeBox->AddItemData(CStr(static_cast<unsigned int>(eTextDFTType)), 0, uType == 0);
        m_pTypeBox->AddItemData(CStr(static_cast<unsigned int>(eTextOtherType)), 1, uType == 1);
        AddField(m_pTypeBox);
        m_pTypeBox->AddHandler(this, &CDFTModelSpecEdit::OnSelectorChanged, eEventSelChange,
                               static_cast<std::uint32_t>(m_iTypeId));
    }
    m_pGeometryBox = new CVXComboBoxField(m_iGeometryId);
    m_pGeometryBox->AddItemData(CStr(static_cast<unsigned int>(eTextSlit)), 0, uGeometry == 0);
    m_pGeometryBox->AddItemData(CStr(static_cast<unsigned int>(eTextOtherGeometry)), 1,
                                uGeometry == 1);
    AddField(m_pGeometryBox);
    m_pGeometryBox->AddHandler(this, &CDFTModelSpecEdit::OnSelectorChanged, eEventSelChange,
                               static_cast<std::uint32_t>(m_iGeometryId));
    m_pModelBox = new CVXComboBoxField(m_iModelId);
    AddField(m_pModelBox);
    m_pModelBox->AddHandler(this, &CDFTModelSpecEdit::OnModelChosen, eEventSelChange,
                            static_cast<std::uint32_t>(m_iModelId));
    FillModelList();
}

CDFTModelSpecEdit::~CDFTModelSpecEdit()
{
    if (m_pSpec && m_pSpec->m_pEditor == this)
        m_pSpec->m_pEditor = nullptr;
}

void CDFTModelSpecEdit::SetFilter(int iCode, double dTemperature, CStr const& sGas)
{
    if (iCode != eKeepTemperature)
        m_dTemperatureFilter = dTemperature;
    m_sGasFilter = sGas;
    FillModelList();
}

int CDFTModelSpecEdit::FindCurrent() const
{
    int iCurrent = -1;
    if (!m_pSpec)
        return iCurrent;
    for (int i = 0; i < m_List.GetCount(); ++i)
        if (m_List.GetAt(i).IsSameModel(*m_pSpec))
            iCurrent = i;
    return iCurrent;
}

void CDFTModelSpecEdit::FillModelList()
{
    if (!m_pModelBox)
        return;
    m_pModelBox->ResetContent();
    int const iCurrent = FindCurrent();
    bool fAdded = false;
    for (int i = 0; m_pSpec && i < m_List.GetCount(); ++i)
    {
        CDFTModelSpec const& entry = m_List.GetAt(i);
        if ((m_fRestricted && entry.m_nKind != 2) || !entry.IsSameKind(*m_pSpec) ||
            (m_dTemperatureFilter > 0.0 && !entry.IsNearTemperature(m_dTemperatureFilter)) ||
            (!m_sGasFilter.IsEmpty() && !entry.IsGas(m_sGasFilter)))
            continue;
        m_pModelBox->AddItemData(entry.m_sIdentifier, static_cast<std::uint32_t>(i), i == iCurrent);
        fAdded = true;
    }
    if (!fAdded)
        m_pModelBox->AddItemData(CStr(static_cast<unsigned int>(eTextNoModelItem)), 0, true);
}

int CDFTModelSpecEdit::OnModelChosen(zEvent* pEvent)
{
    if (!m_pSpec || !m_pModelBox)
        return 0;
    int const iSelected = SelectedIndex(*m_pModelBox);
    if (iSelected < 0)
        m_pSpec->m_sIdentifier.Clear();
    else
    {
        CStr const sItem = m_pModelBox->GetItemText(iSelected);
        for (int i = 0; i < m_List.GetCount(); ++i)
        {
            CDFTModelSpec const& entry = m_List.GetAt(i);
            if (!entry.IsSameKind(*m_pSpec) || entry.m_sIdentifier.Compare(sItem) != 0)
                continue;
            m_pSpec->m_sGas = entry.m_sGas;
            m_pSpec->m_sIdentifier = entry.m_sIdentifier;
            m_pSpec->m_sTypeText = entry.m_sTypeText;
            m_pSpec->m_sInfo = entry.m_sInfo;
            m_pSpec->m_dBathTemperature = entry.m_dBathTemperature;
        }
    }
    if (m_pNotify)
        m_pNotify->OnModelSpecChanged(pEvent ? static_cast<int>(pEvent->m_nParam) : 0);
    return 1;
}

int CDFTModelSpecEdit::OnSelectorChanged(zEvent* pEvent)
{
    if (!m_pSpec)
        return 0;
    if (m_pTypeBox && SelectedIndex(*m_pTypeBox) >= 0)
        m_pSpec->m_eModelType =
            static_cast<CDFTModelSpecBase::EModelType>(SelectedIndex(*m_pTypeBox));
    if (m_pGeometryBox && SelectedIndex(*m_pGeometryBox) >= 0)
        m_pSpec->m_eGeometry =
            static_cast<CDFTModelSpecBase::EGeometry>(SelectedIndex(*m_pGeometryBox));
    FillModelList();
    OnModelChosen(pEvent);
    if (m_pModelBox)
        m_pModelBox->SetSelection(SelectedIndex(*m_pModelBox), true);
    if (m_pOwner)
        m_pOwner->SetModified(true);
    return 1;
}
