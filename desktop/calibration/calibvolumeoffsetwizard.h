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

#include "caldata.h"
#include "calibanalysiscond4170.h"
#include "calibwizard.h"
#include "cupproperties.h"
#include "datetime.h"
#include "formview.h"
#include "instrumentquantities.h"

class CCalibVolumeOffsetWizard : public CCalibWizardBase
{
public:
    using SCalibration = CComOperTypes::SCalibration;
    enum : std::uint16_t
    {
        eSubsetId = 1408,
        eChoiceStep = 1,
        eRunStep = 2,
        eResultStep = 3
    };
    enum : unsigned int
    {
        eChoiceText = 30103,
        eRunText = 30104,
        eResultText = 30105,
        eCancelledText = 30107,
        eOutsideText = 30133,
        eCalibratedFormat = 30006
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
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 1; }

    // The results page after a change of cup: the new cell volume moves by the difference of
    // the cup volumes, and the record taken on acceptance with it.
    void RefreshResults(CVXBaseView& view);

    std::uint16_t& GetInsert() { return m_wInsert; }
    SCalibration const& GetCalibration() const { return m_sCalibration; }
    CCalVolumeResults const& GetResults() const { return m_Results; }
    CCalibAnalysisCond4170& GetConditions() { return m_Conditions; }
    CCupProperties& GetCup() { return m_Cup; }
    double GetShownCellVolume() const { return m_NewCellVolume.GetValue(); }

protected:
    bool IsRunStep(std::uint16_t wStep) const override { return wStep == eRunStep; }
    bool IsInstrumentRunning() const override { return m_wStep == eRunStep; }
    unsigned int GetCancelText() const override { return eCancelledText; }

private:
    void StartRun();
    void AskForRecord();
    // Shows the cell volume on the results page, with button 0 only when it may be taken.
    void ShowResult(CVXBaseView& view, double dValue, bool fDisplayed);

    std::uint16_t m_wInsert = 0;
    SCalibration m_sCalibration;
    CCalVolumeResults m_Results;
    DKynCellVolume m_NewCellVolume;
    DKynExpansionVolume m_NewExpansionVolume;
    double m_dResultCupVolume = 0.0;
    SDateTime m_Start;
    SDateTime m_End;
    CCalibAnalysisCond4170 m_Conditions;
    CCupProperties m_Cup{this};
    bool m_fRecordAsked = false; // request 2 on its way
};

class CCalibVolumeOffsetView : public CVXFormView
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
    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;

    void SetControlText(int iId, CStr const& sText);
    std::wstring GetControlText(int iId);

private:
    int OnInsertClicked(zEvent* pEvent);
    int OnConditions(zEvent* pEvent);
    void ShowCurrentVolumes();

    CCalibVolumeOffsetWizard& m_Wizard;
    std::uint32_t m_bEditable = 1;
};

// Format 30006 with a volume and the date of its time stamp, or the text of a volume never
// calibrated; shared by the volume wizards' pages.
CStr CalibratedText(CStr const& sVolume, std::int32_t lTime);
// The insert's buttons beyond the unit's inserts are not shown.
void HideUnusedInsertButtons(CVXBaseView& view, int iFirstId, int iCount);
