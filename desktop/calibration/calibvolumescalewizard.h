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

#include "caldata.h"
#include "calibanalysiscond4170.h"
#include "calibwizard.h"
#include "cupproperties.h"
#include "datetime.h"
#include "formview.h"
#include "instrumentquantities.h"

class CCalibVolumeScaleWizard : public CCalibWizardBase
{
public:
    using SCalibration = CComOperTypes::SCalibration;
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
        eChoiceText = 30103,
        eEmptyRunText = 30104,
        eStandardText = 30175,
        eScaleRunText = 30176,
        eResultText = 30177,
        eCancelledText = 30178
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
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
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

    std::uint16_t& GetInsert() { return m_wInsert; }
    std::uint16_t& GetMode() { return m_wMode; }
    DKynCellVolume& GetPageCellVolume() { return m_PageCell; }
    DKynExpansionVolume& GetPageExpansionVolume() { return m_PageExpansion; }
    DKynReferenceVolume& GetPageStandardVolume() { return m_PageStandard; }
    SCalibration const& GetCalibration() const { return m_sCalibration; }
    CCalVolumeResults const& GetScaleResults() const { return m_ScaleResults; }
    CCalVolumeResults const& GetEmptyResults() const { return m_EmptyResults; }
    CCalibAnalysisCond4170& GetConditions() { return m_Conditions; }
    CCupProperties& GetCup() { return m_Cup; }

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
    void AskForRecord();
    void ShowResultVolumes(CVXBaseView& view, double dCell, double dExpansion);

    std::uint16_t m_wInsert = 0;
    SCalibration m_sCalibration;
    CCalVolumeResults m_ScaleResults;
    CCalVolumeResults m_EmptyResults;
    std::uint16_t m_wMode = CalibrateWithStandard;
    DKynCellVolume m_PageCell;
    DKynExpansionVolume m_PageExpansion;
    DKynReferenceVolume m_PageStandard;
    DKynCellVolume m_ResultCell;
    DKynExpansionVolume m_ResultExpansion;
    DKynReferenceVolume m_ResultStandard;
    double m_dResultCupVolume = 0.0;
    SDateTime m_EmptyStart;
    SDateTime m_EmptyEnd;
    SDateTime m_ScaleStart;
    SDateTime m_ScaleEnd;
    CComOperTypes::SStartAnalysis m_sStandardStart;
    CCalibAnalysisCond4170 m_Conditions;
    CCupProperties m_Cup{this};
    bool m_fRecordAsked = false; // request 2 on its way
};

class CCalibVolumeScaleView : public CVXFormView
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
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;

    void SetControlText(int iId, CStr const& sText);
    std::wstring GetControlText(int iId);

private:
    int OnInsertClicked(zEvent* pEvent);
    int OnModeClicked(zEvent* pEvent);
    int OnStandardCommitted(zEvent* pEvent);
    int OnConditions(zEvent* pEvent);

    CCalibVolumeScaleWizard& m_Wizard;
};
