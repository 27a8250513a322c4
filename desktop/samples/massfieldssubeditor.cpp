/*
 * Ties the edit fields for sample mass, tare, gross mass and density to one CSampleMass and keeps
 * gross equal to sample plus tare. A committed mass field recalculates its counterpart, and
 * Synchronise then compares the result with the last reported values, updates the read-only
 * display and calls m_fnChanged. Fields are created only for controls the dialog has, so a field
 * pointer may be null.
 */
#include "massfieldssubeditor.h"

#include "numericeditfield.h"
#include "radiofield.h"

namespace
{
// An id of 0 means that the caller's dialog has no such control.
bool HasControl(CVXBaseView* pView, int iId)
{
    CWnd* pWnd = pView ? pView->GetWnd() : nullptr;
    return iId != 0 && pWnd && pWnd->GetDlgItem(iId) != nullptr;
}

// Compares the formatted texts, so differences too small to be shown do not count: with four
// decimals, 1.00001 and 1.00002 are both 1.0000.
template <class T> bool ShowsDifferent(TFormattedNumeric<T> const& shown, T last)
{
    return shown.GetFormatter().Format(last) != shown.Format();
}
} // namespace

CMassFieldsSubEditor::CMassFieldsSubEditor(CVXBaseView* pView, CSampleMass& mass, int iSampleMassId,
                                           int iDensityId, int iTareId, int iGrossId,
                                           int iDisplayId, int iFirstRadioId)
    : CSubEditor(pView), m_Mass(mass)
{
    // Gross is derived before the fields are made, so they start from a consistent set.
    m_Mass.m_GrossMass.SetValue(m_Mass.m_SampleMass.GetValue() + m_Mass.m_TareMass.GetValue());
    if (HasControl(pView, iFirstRadioId))
    {
        // The two radio buttons must have consecutive ids: the first enables the sample mass, the
        // second tare and gross.
        m_pType = new CVXRadioField(iFirstRadioId, iFirstRadioId + 1, &m_Mass.m_eMassType);
        pView->AddField(m_pType);
        AddField(m_pType);
    }
    m_pSampleMass = MakeField(pView, iSampleMassId, m_Mass.m_SampleMass);
    m_pTare = MakeField(pView, iTareId, m_Mass.m_TareMass);
    m_pGross = MakeField(pView, iGrossId, m_Mass.m_GrossMass);
    // The display is bound to m_LastMass, not to the sample mass itself, so it changes only when
    // Synchronise updates that copy.
    m_pDisplay = MakeField(pView, iDisplayId, m_LastMass);
    m_pDensity = MakeField(pView, iDensityId, m_Mass.m_Density);
    if (m_pDisplay)
    {
        m_pDisplay->Disable();
        m_pDisplay->SetCountsForModified(false);
    }
    if (m_pType)
    {
        if (m_pSampleMass)
            m_pType->EnableWhenSelected(m_pSampleMass, iFirstRadioId);
        for (CVXField* p : {static_cast<CVXField*>(m_pTare), static_cast<CVXField*>(m_pGross)})
            if (p)
                m_pType->EnableWhenSelected(p, iFirstRadioId + 1);
    }
    if (m_pSampleMass)
        m_pSampleMass->AddHandler(this, &CMassFieldsSubEditor::OnSampleMassCommitted, eEventCommit,
                                  0);
    for (CVXNumericEditField<double>* p : {m_pTare, m_pGross})
        if (p)
            p->AddHandler(this, &CMassFieldsSubEditor::OnTareOrGrossCommitted, eEventCommit, 0);
    // Density reacts to each change event, while the masses wait for a commit before anything is
    // recalculated.
    if (m_pDensity)
        m_pDensity->AddHandler(this, &CMassFieldsSubEditor::OnDensityChanged, eEventChange, 0);
    // Start from the present values, so that the first Synchronise does not report a change that
    // nobody made.
    m_LastMass.SetValue(m_Mass.m_SampleMass.GetValue());
    m_LastDensity.SetValue(m_Mass.m_Density.GetValue());
    pView->AddSubEditor(this);
}

CMassFieldsSubEditor::~CMassFieldsSubEditor()
{
    for (CVXField* p : m_fields)
        if (p)
            p->RemoveOwnerHandlers(this, eEventCommit);
}

CVXNumericEditField<double>* CMassFieldsSubEditor::MakeField(CVXBaseView* pView, int iId,
                                                             TFormattedNumeric<double>& value)
{
    if (!HasControl(pView, iId))
        return nullptr;
    auto* pField = new CVXNumericEditField<double>(iId, value);
    pView->AddField(pField);
    AddField(pField);
    return pField;
}

int CMassFieldsSubEditor::OnSampleMassCommitted(zEvent*)
{
    // The tare is kept and gross follows: with a tare of 10, a sample mass of 3 gives a gross of
    // 13.
    m_Mass.m_GrossMass.SetValue(m_Mass.m_SampleMass.GetValue() + m_Mass.m_TareMass.GetValue());
    if (m_pGross)
        m_pGross->Refresh();
    Synchronise();
    return 0;
}

int CMassFieldsSubEditor::OnTareOrGrossCommitted(zEvent*)
{
    // Here the sample mass is the result: gross 13 and tare 10 give 3, and changing the tare to 9
    // gives 4 with gross unchanged.
    m_Mass.m_SampleMass.SetValue(m_Mass.m_GrossMass.GetValue() - m_Mass.m_TareMass.GetValue());
    if (m_pTare)
        m_pTare->Refresh();
    if (m_pGross)
        m_pGross->Refresh();
    Synchronise();
    return 0;
}

int CMassFieldsSubEditor::OnDensityChanged(zEvent*)
{
    Synchronise();
    return 0;
}

void CMassFieldsSubEditor::Synchronise()
{
    if (!ShowsDifferent(m_Mass.m_SampleMass, m_LastMass.GetValue()) &&
        !ShowsDifferent(m_Mass.m_Density, m_LastDensity.GetValue()))
        return;
    if (m_pSampleMass)
        m_pSampleMass->Refresh();
    // The new values are stored before the display is refreshed, which shows m_LastMass, and
    // before the callback runs. A callback that leads back here then finds no difference and
    // returns at once.
    m_LastMass.SetValue(m_Mass.m_SampleMass.GetValue());
    m_LastDensity.SetValue(m_Mass.m_Density.GetValue());
    if (m_pDisplay)
        m_pDisplay->Refresh();
    if (m_fnChanged)
        m_fnChanged();
}

void CMassFieldsSubEditor::Refresh()
{
    // The mass record may have been changed outside the fields, so gross is derived again before
    // they are redrawn.
    m_Mass.m_GrossMass.SetValue(m_Mass.m_SampleMass.GetValue() + m_Mass.m_TareMass.GetValue());
    for (CVXField* p : m_fields)
        p->Refresh();
    Synchronise();
}

void CMassFieldsSubEditor::Commit()
{
    // Unchanged fields and fields in error are passed over; an erroneous entry is not written to
    // the mass record.
    for (CVXField* p : {static_cast<CVXField*>(m_pSampleMass), static_cast<CVXField*>(m_pTare),
                        static_cast<CVXField*>(m_pGross), static_cast<CVXField*>(m_pDensity)})
        if (p && p->IsChanged() && !p->HasError())
            p->Commit();
}

void CMassFieldsSubEditor::EnableFields(bool fOn)
{
    for (CVXField* p : {static_cast<CVXField*>(m_pSampleMass), static_cast<CVXField*>(m_pTare),
                        static_cast<CVXField*>(m_pGross), static_cast<CVXField*>(m_pDensity)})
        if (p)
            p->Enable(fOn);
    // The loop has just enabled all the fields, so the radio rules are applied again to switch off
    // those that do not belong to the selected type.
    if (fOn && m_pType)
        m_pType->ApplyRules();
}

void CMassFieldsSubEditor::ShowFields(bool fOn)
{
    for (CVXField* p : {static_cast<CVXField*>(m_pSampleMass), static_cast<CVXField*>(m_pTare),
                        static_cast<CVXField*>(m_pGross), static_cast<CVXField*>(m_pDensity)})
        if (p)
            p->Show(fOn);
    // Hidden fields are disabled as well, and shown ones go back through the radio rules.
    EnableFields(fOn);
}
