// The inputs of a run that the interactive report pages correct beside their graphs: the
// sample mass (typed, or read from the balance while its field has the focus), the
// calibration set and its cell and expansion volumes. Each accepted change goes into the
// sample at once and the page regenerates. The sample information keeps a snapshot from the
// page's start, so that the page's revert brings the mass back; the calibration sets are the
// collected data's and are covered by the page's modified state only.
#pragma once

#include "commbalance.h"
#include "cupproperties.h"
#include "numericeditfield.h"

#include <cstdint>
#include <functional>

class CVXBaseView;

namespace NKyn
{
class CSample4170;

class CInteractiveSampleInputs : public CCommBalanceEvH
{
public:
    enum : int
    {
        eMassField = 241,
        eMassCaption = 242,
        eMassUnits = 243,
        eFirstSet = 1000,
        eLastSet = 1002,
        eCellCaption = 1004,
        eCellVolume = 1005,
        eCellUnits = 1006,
        eExpansionCaption = 1007,
        eExpansionVolume = 1008,
        eExpansionUnits = 1009
    };

    // Takes the sample information's snapshot.
    CInteractiveSampleInputs(CVXBaseView& page, CSample4170& sample,
                             std::function<void()> regenerate);
    ~CInteractiveSampleInputs() override;
    CInteractiveSampleInputs(CInteractiveSampleInputs const&) = delete;
    CInteractiveSampleInputs& operator=(CInteractiveSampleInputs const&) = delete;

    // The mass, the set buttons (one per set, named after its cell) and the two volumes;
    // the mass with its caption and units when the form has them. Listens to the balance.
    void AddFields(bool fMassLabels);
    void BalanceValueReceived(double dValue) override;
    // The information as it was when the page began; the fields follow.
    void RestoreSnapshot();
    void DropSnapshot();

    CVXNumericEditField<double>* GetMassField() const { return m_pMass; }

private:
    int OnMassCommitted(zEvent* pEvent);
    int OnSetClicked(zEvent* pEvent);
    int OnVolumeCommitted(zEvent* pEvent);

    CVXBaseView& m_Page;
    CSample4170& m_Sample;
    std::function<void()> m_Regenerate;
    CVXNumericEditField<double>* m_pMass = nullptr; // the page's field
    DKynSampleMass m_Mass;
    DKynCellVolume m_CellVolume;
    DKynExpansionVolume m_ExpansionVolume;
    std::uint16_t m_uwSelectedSet = 0;
    std::uint16_t m_uwSetCount = 0;
    bool m_fSnapshot = false;
};
} // namespace NKyn
