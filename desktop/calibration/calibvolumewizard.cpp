/*
 * Carries a volume calibration's data between the subset file, the instrument and the results. A
 * run's start record takes the insert and cup held here, and its cycles are later set against the
 * desktop's volumes of m_wInsert, so that must still name the insert of the run. Requests go out
 * through OperFE() and are dropped when it gives null. On the page, button 0 follows the errors of
 * the whole form.
 */
#include "calibvolumewizard.h"

#include "comfe.h"
#include "instconfig4170.h"
#include "radiofield.h"

#include <cstring>

CStr CalibratedText(CStr const& sVolume, std::int32_t lTime)
{
    return CStr(FormatFromStringId(CCalibVolumeWizardBase::eCalibratedFormat) % sVolume.Text() %
                SDateTime(lTime).GetDateTimeText().Text());
}

void HideUnusedInsertButtons(CVXBaseView& view, int iFirstId, int iCount)
{
    CWnd* pWnd = view.GetWnd();
    // Counts on three buttons with consecutive ids: with iCount 1, iFirstId + 1 and iFirstId + 2
    // are hidden; with 3 or more the loop does not run.
    for (int i = iCount; pWnd && i < 3; ++i)
        if (CWnd* pButton = pWnd->GetDlgItem(iFirstId + i))
            pButton->ShowWindow(false);
}

std::int16_t CCalibVolumeWizardBase::Reload(CSubsetFile* pFile)
{
    std::int16_t const iOwn = CCalibWizardBase::Reload(pFile);
    std::int16_t const iCup = m_Cup.Reload(pFile);
    // Both parts have been tried by now, so a failure of the first does not skip the cup; 1 needs
    // both to be nonzero.
    return iOwn != 0 && iCup != 0 ? 1 : 0;
}

std::int16_t CCalibVolumeWizardBase::WriteSegment(CSubsetFile* pFile)
{
    std::int16_t const iOwn = CCalibWizardBase::WriteSegment(pFile);
    std::int16_t const iCup = m_Cup.WriteSegment(pFile);
    return iOwn != 0 && iCup != 0 ? 1 : 0;
}

void CCalibVolumeWizardBase::FillEmptyRunStart(CComOperTypes::SStartAnalysis& start) const
{
    using SStart = CComOperTypes::SStartAnalysis;
    // Has to come first, as it wipes the whole record. The insert and cup go in after the
    // conditions and so win over anything those put in the same fields.
    std::memset(start.m_aubBytes, 0, sizeof start.m_aubBytes);
    m_Conditions.FillStartConditions(start);
    start.Set(SStart::culSampleCup, std::uint32_t{m_wInsert});
    start.Set(SStart::cfSampleMass, 1.0f);
    start.Set(SStart::cfCupMass, static_cast<float>(m_Cup.GetMass().GetValue()));
    start.Set(SStart::cfCupDensity, static_cast<float>(m_Cup.GetDensity().GetValue()));
}

void CCalibVolumeWizardBase::AskForRecord()
{
    m_fRecordAsked = true;
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->ReqCalibration(UnitIndex(), this);
}

void CCalibVolumeWizardBase::SendDesktopCalibration()
{
    if (m_pCalData->IsValid())
        if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
            pOperFE->SendCalibration(m_pCalData->GetCalibration(), UnitIndex());
}

CCalVolumeResults CCalibVolumeWizardBase::MakeResults(TFloats const& p1, TFloats const& p2,
                                                      TFloats const& t, TWords const& elapsed,
                                                      TBytes const& excluded,
                                                      SDateTime const& start, SDateTime const& end,
                                                      double dCellOffset, double dReference) const
{
    // An insert never calibrated carries 0: the results show it as it is.
    double dCell = 0.0;
    double dExpansion = 0.0;
    int iTime = 0;
    m_pCalData->GetCellVolume(m_wInsert, dCell, iTime);
    m_pCalData->GetExpansionVolume(m_wInsert, dExpansion, iTime);
    // Only the cell volume is shifted: a stored 12.0 with an offset of -0.5 is passed on as 11.5.
    // iTime just fills the getters' last argument and is dropped.
    return CCalVolumeResults(p1, p2, t, elapsed, excluded, start, end, dCell + dCellOffset,
                             dExpansion, m_Conditions, m_Cup, dReference);
}

CCalibVolumePage::CCalibVolumePage(CVXViewFrame* pFrame, int iForm, CCalibVolumeWizardBase& wizard)
    : CVXFormView(pFrame, iForm), m_Base(wizard)
{
}

CVXRadioField* CCalibVolumePage::AddInsertSelector(int iFirstId)
{
    // Another type of configuration gives null here and then a null selector, so a non-null
    // pInserts also proves pConfig non-null for GetCupCount().
    auto const* pConfig = dynamic_cast<CInstConfig4170 const*>(m_Base.GetConfig().get());
    CVXRadioField* pInserts =
        pConfig ? pConfig->CreateCupSelector(m_Base.GetInsert(), *this, iFirstId) : nullptr;
    if (pInserts)
        HideUnusedInsertButtons(*this, iFirstId, pConfig->GetCupCount());
    return pInserts;
}

void CCalibVolumePage::SetControlText(int iId, CStr const& sText)
{
    if (CWnd* pWnd = GetWnd())
        if (CWnd* pControl = pWnd->GetDlgItem(iId))
            pControl->SetWindowText(sText.Text());
}

std::wstring CCalibVolumePage::GetControlText(int iId)
{
    CWnd* pWnd = GetWnd();
    CWnd* pControl = pWnd ? pWnd->GetDlgItem(iId) : nullptr;
    return pControl ? pControl->GetText() : std::wstring();
}

void CCalibVolumePage::OnFieldInvalid(CVXField* pField)
{
    m_Base.EnableButton(0, !HasFieldErrors());
    CVXFormView::OnFieldInvalid(pField);
}

void CCalibVolumePage::OnFieldValid(CVXField* pField)
{
    // Another field may still be wrong, so one field turning valid does not by itself enable the
    // button.
    m_Base.EnableButton(0, !HasFieldErrors());
    CVXFormView::OnFieldValid(pField);
}
