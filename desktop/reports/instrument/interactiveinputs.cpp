/*
 * Binds page fields to member values and passes what they commit on to the sample. A handler finds
 * the new value already in the member, writes it to the sample information or the collected data,
 * and only then calls the regenerate callback, so the page redraws from updated data. Balance
 * readings take the same path without an edit. The constructor pushes an undo level that
 * RestoreSnapshot goes back to and DropSnapshot pops.
 */
#include "interactiveinputs.h"

#include "baseview.h"
#include "collecteddata4170.h"
#include "radiofield.h"
#include "sample4170.h"
#include "sampleinfo4170.h"

namespace NKyn
{
CInteractiveSampleInputs::CInteractiveSampleInputs(CVXBaseView& page, CSample4170& sample,
                                                   std::function<void()> regenerate)
    : m_Page(page), m_Sample(sample), m_Regenerate(std::move(regenerate))
{
    m_Sample.GetInfo().PushUndo();
    m_fSnapshot = true;
}

CInteractiveSampleInputs::~CInteractiveSampleInputs() = default;

void CInteractiveSampleInputs::AddFields(bool fMassLabels)
{
    m_Mass.SetValue(m_Sample.GetInfo().GetMass().GetValue());
    m_pMass = fMassLabels
                  ? new CVXNumericEditField<double>(eMassField, m_Mass, eMassCaption, eMassUnits)
                  : new CVXNumericEditField<double>(eMassField, m_Mass);
    m_pMass->m_fCommitOnChange = true;
    m_Page.AddField(m_pMass);
    m_pMass->AddHandler(this, &CInteractiveSampleInputs::OnMassCommitted, eEventCommit, 0);
    CCollectedData4170& data = m_Sample.GetCollected();
    auto const selection = data.GetCalibrationSelection();
    // The selection holds the number of sets first and the chosen index second.
    m_uwSetCount = selection[0];
    m_uwSelectedSet = selection[1];
    auto* pSets = new CVXRadioField(eFirstSet, eLastSet, &m_uwSelectedSet);
    m_Page.AddField(pSets);
    pSets->AddHandler(this, &CInteractiveSampleInputs::OnSetClicked, eEventClick, 0);
    CWnd* pWnd = m_Page.GetWnd();
    for (unsigned int i = 0; i < CCollectedData4170::eSetCount; ++i)
    {
        SCellVolumes const set = data.GetCellVolumes(i);
        // The chosen set's volumes must be in the members before the two edit fields are built on
        // them below.
        if (i == m_uwSelectedSet)
        {
            m_CellVolume = set.m_CellVolume;
            m_ExpansionVolume = set.m_ExpansionVolume;
        }
        // Button IDs run parallel to set indices: set 2 has button 1002. With a set count of 2
        // that button is hidden and gets no name.
        int const iButton = eFirstSet + static_cast<int>(i);
        pSets->ShowItem(iButton, i < m_uwSetCount);
        if (CWnd* pButton = pWnd ? pWnd->GetDlgItem(iButton) : nullptr; pButton && i < m_uwSetCount)
            pButton->SetWindowText(set.m_sName.Text());
    }
    auto* pCell =
        new CVXNumericEditField<double>(eCellVolume, m_CellVolume, eCellCaption, eCellUnits);
    auto* pExpansion = new CVXNumericEditField<double>(eExpansionVolume, m_ExpansionVolume,
                                                       eExpansionCaption, eExpansionUnits);
    for (auto* p : {pCell, pExpansion})
    {
        p->m_fCommitOnChange = true;
        m_Page.AddField(p);
        p->AddHandler(this, &CInteractiveSampleInputs::OnVolumeCommitted, eEventCommit, 0);
    }
    SetBalance(CCommBalance::Instance());
}

void CInteractiveSampleInputs::BalanceValueReceived(double dValue)
{
    // A reading is dropped unless the mass field exists and has the focus, so a balance that keeps
    // sending cannot overwrite the mass while the user works elsewhere.
    if (!m_pMass || !m_pMass->HasFocus())
        return;
    m_Mass.SetValue(dValue);
    m_Sample.GetInfo().SetSampleMass(m_Mass);
    m_Regenerate();
    m_pMass->Refresh();
    m_Page.SetModified(true);
}

void CInteractiveSampleInputs::RestoreSnapshot()
{
    if (!m_fSnapshot)
        return;
    // The flag stays set, so DropSnapshot still pops the level after a revert.
    m_Sample.GetInfo().RestoreUndo();
    m_Mass.SetValue(m_Sample.GetInfo().GetMass().GetValue());
    if (m_pMass)
        m_pMass->Refresh();
    m_Regenerate();
}

void CInteractiveSampleInputs::DropSnapshot()
{
    if (!m_fSnapshot)
        return;
    m_Sample.GetInfo().PopUndo();
    m_fSnapshot = false;
}

int CInteractiveSampleInputs::OnMassCommitted(zEvent* /*pEvent*/)
{
    m_Sample.GetInfo().SetSampleMass(m_Mass);
    m_Regenerate();
    return 0;
}

int CInteractiveSampleInputs::OnSetClicked(zEvent* /*pEvent*/)
{
    CCollectedData4170& data = m_Sample.GetCollected();
    // The radio field has already stored the clicked index in m_uwSelectedSet. Both volume members
    // must change before RefreshFields, or the fields would show the previous set.
    SCellVolumes const set = data.GetCellVolumes(m_uwSelectedSet);
    data.SelectCalibrationSet(m_uwSelectedSet, m_uwSetCount);
    m_CellVolume = set.m_CellVolume;
    m_ExpansionVolume = set.m_ExpansionVolume;
    m_Page.RefreshFields();
    m_Regenerate();
    return 0;
}

int CInteractiveSampleInputs::OnVolumeCommitted(zEvent* /*pEvent*/)
{
    CCollectedData4170& data = m_Sample.GetCollected();
    std::uint16_t const uwSet = data.GetCalibrationSelection()[1];
    // Reading the whole set first keeps its name when the two volumes are replaced.
    SCellVolumes set = data.GetCellVolumes(uwSet);
    set.m_CellVolume = m_CellVolume;
    set.m_ExpansionVolume = m_ExpansionVolume;
    data.SetCalibrationSet(uwSet, set);
    m_Regenerate();
    return 0;
}
} // namespace NKyn
