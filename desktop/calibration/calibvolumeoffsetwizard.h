// CCalibVolumeOffsetWizard: calibrates the zero cell volume of one chamber insert with an
// empty-cell run. Step 1 takes insert, cup and conditions; in step 2 the instrument runs,
// then the wizard acknowledges, reads back the instrument's new record and the run's data;
// step 3 shows the new cell volume, which follows the cup chosen there, and stores record
// and results in the unit's calibration when accepted. Refused, the unit's calibration as
// the desktop holds it goes back to the instrument, which took the new volume at the end of
// its run. Stored part 1408, version 1, with the cup as its child part.
//
// CCalibVolumeOffsetView: the wizard's page (form 30006).
#pragma once

#include "calibvolumewizard.h"
#include "instrumentquantities.h"

class CCalibVolumeOffsetWizard : public CCalibVolumeWizardBase
{
public:
    enum : std::uint16_t
    {
        eSubsetId = 1408,
        eChoiceStep = 1,
        eRunStep = 2,
        eResultStep = 3
    };
    enum : unsigned int
    {
        eRunText = eEmptyRunText,
        eResultText = 30105,
        eCancelledText = 30107,
        eOutsideText = 30133
    };

    CCalibVolumeOffsetWizard(std::shared_ptr<CCalData> pCalData,
                             std::shared_ptr<CInstConfigBase> pConfig,
                             std::shared_ptr<CInstLog> pInstLog,
                             std::weak_ptr<CInstrument> pInstrument);

    // CCalibWizardBase
    void OnButton0() override;
    void OnButton3() override;
    CVXFrameInterface* CreateStepView(CVXViewFrame* pFrame) override;
    bool Resume() override;
    void OnOperationStatus(std::uint32_t ulStatus, std::uint32_t ulOperation, std::uint32_t ulPhase,
                           std::uint32_t ulStep) override;
    // Replies 102 and 103.
    void RcvCalibration(SCalibration const& calibration) override;
    void RcvZeroVolumeReportData(TFloats const& p1, TFloats const& p2, TFloats const& t,
                                 TWords const& elapsed, TBytes const& excluded) override;

    // CCoordSubset
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSubsetId); }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 1; }

    // The results page after a change of cup: the new cell volume moves by the difference of
    // the cup volumes, and the record taken on acceptance with it.
    void RefreshResults(CVXBaseView& view);

    CCalVolumeResults const& GetResults() const { return m_Results; }
    double GetShownCellVolume() const { return m_NewCellVolume.GetValue(); }

protected:
    bool IsRunStep(std::uint16_t wStep) const override { return wStep == eRunStep; }
    bool IsInstrumentRunning() const override { return m_wStep == eRunStep; }
    unsigned int GetCancelText() const override { return eCancelledText; }

private:
    void StartRun();
    // Shows the cell volume on the results page, with button 0 only when it may be taken.
    void ShowResult(CVXBaseView& view, double dValue, bool fDisplayed);

    CCalVolumeResults m_Results;
    DKynCellVolume m_NewCellVolume;
    DKynExpansionVolume m_NewExpansionVolume;
    SDateTime m_Start;
    SDateTime m_End;
};

class CCalibVolumeOffsetView : public CCalibVolumePage
{
public:
    enum : int
    {
        eForm = 30006,
        eInsertFirstId = 1000,
        eConditionsId = 130,
        eStepTextId = 101,
        eCellId = 530,
        eExpansionId = 550,
        eNewCellId = 531
    };

    CCalibVolumeOffsetView(CVXViewFrame* pFrame, CCalibVolumeOffsetWizard& wizard);

    void RefreshFields() override;

private:
    int OnInsertClicked(zEvent* pEvent);
    int OnConditions(zEvent* pEvent);
    void ShowCurrentVolumes();

    CCalibVolumeOffsetWizard& m_Wizard;
    std::uint32_t m_bEditable = 1;
};
