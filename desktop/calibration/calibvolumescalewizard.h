// CCalibVolumeScaleWizard: sets the cell and expansion volume of one chamber insert: shown
// as they are, typed in, or calibrated with a standard of known volume. Calibrating, the
// instrument runs an empty-cell run (step 2), the operator puts the standard in (step 3),
// the instrument runs the scale run (step 4) and the wizard reads back the new record and
// both runs' data; step 5 shows the new volumes, which can still follow a corrected standard
// volume or another cup, and sends and stores them when accepted. Refused after a run, the
// unit's calibration as the desktop holds it goes back to the instrument. Stored part 1409,
// version 2 (version 1 has no start record), with the cup as its child part.
//
// CCalibVolumeScaleView: the wizard's page (form 30007).
#pragma once

#include "calibvolumewizard.h"
#include "instrumentquantities.h"

class CCalibVolumeScaleWizard : public CCalibVolumeWizardBase
{
public:
    enum EVolumeScaleMode : std::uint16_t
    {
        ShowCurrent = 0,
        EnterVolumes = 1,
        CalibrateWithStandard = 2
    };
    enum : std::uint16_t
    {
        eSubsetId = 1409,
        eChoiceStep = 1,
        eEmptyRunStep = 2,
        eStandardStep = 3,
        eScaleRunStep = 4,
        eResultStep = 5
    };
    enum : unsigned int
    {
        eStandardText = 30112,
        eScaleRunText = 30114,
        eResultText = 30115,
        eCancelledText = 30117
    };

    CCalibVolumeScaleWizard(std::shared_ptr<CCalData> pCalData,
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
    // Replies 102, 103 and 104.
    void RcvCalibration(SCalibration const& calibration) override;
    void RcvZeroVolumeReportData(TFloats const& p1, TFloats const& p2, TFloats const& t,
                                 TWords const& elapsed, TBytes const& excluded) override;
    void RcvScaleVolumeReportData(TFloats const& p1, TFloats const& p2, TFloats const& t,
                                  TWords const& elapsed, TBytes const& excluded) override;

    // CCoordSubset
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSubsetId); }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }

    // The page's handlers.
    void ShowCurrentVolumes(CVXBaseView& view);
    void ShowMode(CVXBaseView& view);
    void OnStandardVolumeChanged(CVXBaseView& view);
    void RefreshResults(CVXBaseView& view);

    std::uint16_t& GetMode() { return m_wMode; }
    DKynCellVolume& GetPageCellVolume() { return m_PageCell; }
    DKynExpansionVolume& GetPageExpansionVolume() { return m_PageExpansion; }
    DKynReferenceVolume& GetPageStandardVolume() { return m_PageStandard; }
    CCalVolumeResults const& GetScaleResults() const { return m_ScaleResults; }
    CCalVolumeResults const& GetEmptyResults() const { return m_EmptyResults; }

protected:
    bool IsRunStep(std::uint16_t wStep) const override
    {
        return wStep >= eEmptyRunStep && wStep <= eResultStep;
    }
    bool IsInstrumentRunning() const override
    {
        return m_wStep == eEmptyRunStep || m_wStep == eScaleRunStep;
    }
    unsigned int GetCancelText() const override { return eCancelledText; }

private:
    void StartEmptyRun();
    void StartScaleRun();
    void Confirm();
    void ShowResultVolumes(CVXBaseView& view, double dCell, double dExpansion);

    CCalVolumeResults m_ScaleResults;
    CCalVolumeResults m_EmptyResults;
    std::uint16_t m_wMode = CalibrateWithStandard;
    DKynCellVolume m_PageCell;
    DKynExpansionVolume m_PageExpansion;
    DKynReferenceVolume m_PageStandard;
    DKynCellVolume m_ResultCell;
    DKynExpansionVolume m_ResultExpansion;
    DKynReferenceVolume m_ResultStandard;
    SDateTime m_EmptyStart;
    SDateTime m_EmptyEnd;
    SDateTime m_ScaleStart;
    SDateTime m_ScaleEnd;
    CComOperTypes::SStartAnalysis m_sStandardStart;
};

class CCalibVolumeScaleView : public CCalibVolumePage
{
public:
    enum : int
    {
        eForm = 30007,
        eInsertFirstId = 1000,
        eShowCurrentId = 109,
        eEnterVolumesId = 110,
        eCalibrateId = 111,
        eCellId = 531,
        eCellCaptionId = 571,
        eExpansionId = 118,
        eExpansionCaptionId = 581,
        eStandardId = 119,
        eStandardCaptionId = 120,
        eStandardUnitsId = 108,
        eCurrentCellId = 530,
        eCurrentExpansionId = 550,
        eConditionsId = 130,
        eStepTextId = 101,
        eResultCellId = 112,
        eResultExpansionId = 114
    };

    CCalibVolumeScaleView(CVXViewFrame* pFrame, CCalibVolumeScaleWizard& wizard);

    void RefreshFields() override;

private:
    int OnInsertClicked(zEvent* pEvent);
    int OnModeClicked(zEvent* pEvent);
    int OnStandardCommitted(zEvent* pEvent);
    int OnConditions(zEvent* pEvent);

    CCalibVolumeScaleWizard& m_Wizard;
};
