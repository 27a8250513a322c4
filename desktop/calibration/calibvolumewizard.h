// CCalibVolumeWizardBase: what the two volume wizards share: the chamber insert, the cup (a
// child part of the wizard's part), the run conditions, the copy of the instrument's record,
// the start record of a run, the record asked for after a run and the results of a run
// against the desktop's volumes of the insert.
//
// CCalibVolumePage: what their pages share: the insert selector, the control texts and
// button 0 following the fields' errors.
#pragma once

#include "caldata.h"
#include "calibanalysiscond4170.h"
#include "calibwizard.h"
#include "cupproperties.h"
#include "datetime.h"
#include "formview.h"

class CVXRadioField;

class CCalibVolumeWizardBase : public CCalibWizardBase
{
public:
    using SCalibration = CComOperTypes::SCalibration;
    enum : unsigned int
    {
        eChoiceText = 30103,
        eEmptyRunText = 30104,
        eCalibratedFormat = 30006
    };

    using CCalibWizardBase::CCalibWizardBase;

    // CCoordSubset: the cup with the wizard's own part.
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;

    std::uint16_t& GetInsert() { return m_wInsert; }
    SCalibration const& GetCalibration() const { return m_sCalibration; }
    CCalibAnalysisCond4170& GetConditions() { return m_Conditions; }
    CCupProperties& GetCup() { return m_Cup; }

protected:
    // An empty-cell run's start record: the conditions, the insert and the cup.
    void FillEmptyRunStart(CComOperTypes::SStartAnalysis& start) const;
    void AskForRecord();
    // The desktop's record back to the instrument, which took the volumes of its last run.
    void SendDesktopCalibration();
    // A run's cycles against the desktop's volumes of the insert, the cell volume moved by
    // dCellOffset.
    CCalVolumeResults MakeResults(TFloats const& p1, TFloats const& p2, TFloats const& t,
                                  TWords const& elapsed, TBytes const& excluded,
                                  SDateTime const& start, SDateTime const& end, double dCellOffset,
                                  double dReference) const;

    std::uint16_t m_wInsert = 0;
    SCalibration m_sCalibration;
    CCalibAnalysisCond4170 m_Conditions;
    CCupProperties m_Cup{this};
    double m_dResultCupVolume = 0.0;
    bool m_fRecordAsked = false; // request 2 on its way
};

class CCalibVolumePage : public CVXFormView
{
public:
    CCalibVolumePage(CVXViewFrame* pFrame, int iForm, CCalibVolumeWizardBase& wizard);

    void OnFieldInvalid(CVXField* pField) override;
    void OnFieldValid(CVXField* pField) override;

    void SetControlText(int iId, CStr const& sText);
    std::wstring GetControlText(int iId);

protected:
    // The insert buttons from iFirstId, those beyond the unit's inserts hidden; null for a
    // unit without the selector.
    CVXRadioField* AddInsertSelector(int iFirstId);

private:
    CCalibVolumeWizardBase& m_Base;
};

// Format 30006 with a volume and the date of its time stamp.
CStr CalibratedText(CStr const& sVolume, std::int32_t lTime);
// The insert's buttons beyond the unit's inserts are not shown.
void HideUnusedInsertButtons(CVXBaseView& view, int iFirstId, int iCount);
