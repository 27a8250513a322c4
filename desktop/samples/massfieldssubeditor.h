// CMassFieldsSubEditor: the mass fields of a sample on a host form: how the mass is entered
// (typed, or by difference), the sample, tare and gross masses, a read-only copy of the
// sample mass and the density. It keeps gross = sample + tare, whichever side the user typed,
// and refreshes the read-only copy only when what it shows would change. The host view owns
// the sub-editor and its fields; the mass record belongs to the sample information.
#pragma once

#include "baseview.h"
#include "samplemass.h"

#include <functional>

template <class T> class CVXNumericEditField;
class CVXRadioField;

class CMassFieldsSubEditor : public CSubEditor
{
public:
    // The ids of the sample information forms.
    enum : int
    {
        eSampleMassId = 241,
        eDensityId = 1126,
        eTareId = 244,
        eGrossId = 247,
        eDisplayId = 250,
        eFirstRadioId = 251
    };

    // An id of 0, or one the form lacks, makes no field.
    CMassFieldsSubEditor(CVXBaseView* pView, CSampleMass& mass, int iSampleMassId, int iDensityId,
                         int iTareId, int iGrossId, int iDisplayId, int iFirstRadioId);
    ~CMassFieldsSubEditor() override;

    void Refresh() override;
    void Commit() override;
    void EnableFields(bool fOn);
    void ShowFields(bool fOn);

    CVXRadioField* GetTypeField() const { return m_pType; }
    // Told after the fields showed a new sample mass or density (the host's own mass field).
    void SetChangeListener(std::function<void()> fn) { m_fnChanged = std::move(fn); }

private:
    int OnSampleMassCommitted(zEvent* pEvent);
    int OnTareOrGrossCommitted(zEvent* pEvent);
    int OnDensityChanged(zEvent* pEvent);
    void Synchronise();
    CVXNumericEditField<double>* MakeField(CVXBaseView* pView, int iId,
                                           TFormattedNumeric<double>& value);

    CSampleMass& m_Mass;
    DSampleMass m_LastMass;
    DSampleDensity m_LastDensity;
    std::function<void()> m_fnChanged;
    // The view's fields; null where the form has no control.
    CVXRadioField* m_pType = nullptr;
    CVXNumericEditField<double>* m_pSampleMass = nullptr;
    CVXNumericEditField<double>* m_pTare = nullptr;
    CVXNumericEditField<double>* m_pGross = nullptr;
    CVXNumericEditField<double>* m_pDisplay = nullptr;
    CVXNumericEditField<double>* m_pDensity = nullptr;
};
