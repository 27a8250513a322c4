/*
 * Answers questions about the cups of a module and shows its configuration dialog. The cup answers
 * are passed on to the calibration data object, which enters itself here in its constructor and
 * leaves in its destructor; in between the configuration holds only a raw pointer to it, and
 * without one the getters fall back to fixed values.
 */
#include "instconfig4170.h"

#include "appmainwnd.h"
#include "formdialog.h"
#include "radiofield.h"

#include <utility>

namespace
{
// A listener may have put its own field on the id already: that one shows the text.
void SetStaticText(CVXBaseView& form, int iControlId, CStr const& sText)
{
    auto* pField = new CVXStaticField(iControlId);
    // The returned entry names the field that is listed under the id. If that is not the new one,
    // the form has not taken it over and it must be deleted here.
    CVXField* pListed = form.AddField(pField).m_pField;
    if (pListed != pField)
        delete pField;
    if (pListed)
        pListed->SetText(sText);
}
} // namespace

CInstConfig4170::CInstConfig4170(std::uint16_t nUnit, int iIdBase) : CInstConfigBase(nUnit, iIdBase)
{
}

CInstConfig4170::~CInstConfig4170() = default;

bool CInstConfig4170::IsCalDataValid() const
{
    return m_pCalData && m_pCalData->IsValid();
}

double CInstConfig4170::GetCellVolume(int iCup) const
{
    return m_pCalData ? m_pCalData->GetCellVolume(iCup) : 1.0;
}

double CInstConfig4170::GetExpansionVolume(int iCup) const
{
    return m_pCalData ? m_pCalData->GetExpansionVolume(iCup) : 1.0;
}

CStr CInstConfig4170::GetCupLabel(int iCup) const
{
    return m_pCalData ? m_pCalData->GetCupLabel(iCup) : CStr();
}

int CInstConfig4170::GetCupCount() const
{
    return m_pCalData ? m_pCalData->GetCupCount() : 0;
}

CVXRadioField* CInstConfig4170::CreateCupSelector(std::uint16_t& nCup, CVXBaseView& form,
                                                  int iFirstId) const
{
    if (!m_pCalData)
        return nullptr;
    int const iCount = m_pCalData->GetCupCount();
    // With 2 cups an index of 2 becomes 0. With no cups the index also becomes 0, and all three
    // buttons are disabled below.
    if (nCup >= iCount)
        nCup = 0;
    // The field is given the address of nCup, so the caller's variable has to live as long as the
    // field uses it.
    auto* pField = new CVXRadioField(iFirstId, iFirstId + eCupButtons - 1, &nCup);
    if (form.AddField(pField).m_pField != pField)
    {
        delete pField;
        return nullptr;
    }
    for (int iCup = 0; iCup < eCupButtons; ++iCup)
    {
        if (iCup < iCount)
            pField->SetItemText(iFirstId + iCup, m_pCalData->GetCupLabel(iCup));
        else
            pField->EnableItem(iFirstId + iCup, false);
    }
    return pField;
}

void CInstConfig4170::ShowConfiguration()
{
    CMessageFormDlg dlg(GetAppMainWnd(), eConfigTemplate, false, GetTitle());
    // This comes before the texts are set, so that a field a listener adds is already listed when
    // SetStaticText looks for its id.
    NotifyConfigDialog(&dlg);
    SetStaticText(dlg, eVersion1Id, GetVersion1());
    SetStaticText(dlg, eVersion2Id, GetVersion2());
    SetStaticText(dlg, eModuleVersionId, m_sVersion);
    SetStaticText(dlg, eSerialId, GetSerial());
    SetStaticText(dlg, eCellVolumeId, CStr(MakeFormat(L"%d") % m_iNominalCellVolume));
    SetStaticText(dlg, eApplicationId, GetApplicationName());
    SetStaticText(dlg, eHighPressureId,
                  CStr(static_cast<unsigned int>(m_nHighPressure ? eHighPressureText
                                                                 : eStandardPressureText)));
    if (dlg.RunModal())
        NotifyConfigDialogOK();
    else
        NotifyConfigDialogCancel();
}

CInstConfig4170CalData::CInstConfig4170CalData(CInstConfig4170& config,
                                               std::shared_ptr<void> pOwner)
    : m_Config(config), m_pOwner(std::move(pOwner))
{
    m_Config.m_pCalData = this;
}

CInstConfig4170CalData::~CInstConfig4170CalData()
{
    // A later holder replaces an earlier one in the configuration. If the earlier one is destroyed
    // after that, the check keeps it from clearing the pointer of its successor.
    if (m_Config.m_pCalData == this)
        m_Config.m_pCalData = nullptr;
}
