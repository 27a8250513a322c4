// CCalSystem: the calibration command set of one unit. It owns the unit's calibration
// (CCalData), handles the calibration commands of the unit's menu (report, pressure scale,
// reset of the pressure calibration, temperature offset) and grays them when they may not
// be used, warns of an uncalibrated unit once the unit's windows exist, and serves the unit
// menu's calibration-file commands and the unit's summary. The unit's instrument system
// holds it from the unit's first reply 102 to the end of the connection; InstallCalSystem
// makes the start-up create it.
#pragma once

#include "caldata.h"
#include "instrumentsystem4170.h"

#include <memory>
#include <ostream>
#include <vector>

class CCalibWindowBase;
class CInstrument;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;
class zMenu;

class CCalSystem : public CUnitCalSystem
{
public:
    enum : std::uint32_t
    {
        eReportOffset = 33,
        ePressureScaleOffset = 35,
        eResetPressureOffset = 36,
        eTemperatureOffset = 39
    };
    enum : int
    {
        eTemperatureForm = 30004,
        ePressureForm = 30005,
        eValueId = 100,
        eValueCaptionId = 101,
        eValueUnitsId = 102
    };
    enum : unsigned int
    {
        eTemperatureCaptionText = 30093,
        ePressureCaptionText = 30100,
        eResetQuestionText = 30134,
        eResetDoneText = 30135,
        eResetLogText = 30136,
        eSummaryTitleText = 30150
    };

    CCalSystem(CComOperTypes::SCalibration const& calibration, std::weak_ptr<CComOperFE> pOperFE,
               std::shared_ptr<CInstConfig4170> pConfig, std::shared_ptr<CInstLog> pInstLog);
    ~CCalSystem() override;
    CCalSystem(CCalSystem const&) = delete;
    CCalSystem& operator=(CCalSystem const&) = delete;

    int OnCalibrationReport(zEvent* pEvent);
    int OnCalibratePressureScale(zEvent* pEvent);
    int OnResetPressureCalibration(zEvent* pEvent);
    int OnCalibrateTemperatureOffset(zEvent* pEvent);
    int OnUpdateCalibrationMenu(zEvent* pEvent);

    void CreateCalibrationWindows(std::weak_ptr<CInstrument> const& wpInstrument) override;
    void LoadCalibrationFile(CFileSpec const& file) override { LoadCalibration(file); }
    void SaveCalibrationFile(CFileSpec const& file) override { SaveCalibration(file); }
    void WriteCalibrationInfo(CInfoFileWriter& out) override;

    void LoadCalibration(CFileSpec const& file);
    void SaveCalibration(CFileSpec const& file);
    void WriteCalibrationSummary(std::wostream& os) const;

    std::shared_ptr<CCalData> const& GetCalData() const { return m_pCalData; }
    // Pressure offset, volume offset, volume scale; none before the unit's instrument.
    std::vector<std::shared_ptr<CCalibWindowBase>> const& GetWindows() const { return m_apWindows; }

    // The calibration report of one insert: a report type per kind of run, each with its
    // run's tables or a note that there is none. Each builder returns the last item written.
    std::shared_ptr<CReportModel> BuildCalibrationReport(unsigned short uwInsert) const;
    CReportDataItemBase* BuildZeroReport(unsigned short uwInsert, CReportTypeData* pType,
                                         CReportModel& model, CReportDataItemBase* pPrevious);
    CReportDataItemBase* BuildScaleReport(unsigned short uwInsert, CReportTypeData* pType,
                                          CReportModel& model, CReportDataItemBase* pPrevious);
    CReportDataItemBase* BuildRunHeaderTable(unsigned short uwInsert, bool fZeroRun,
                                             CCalVolumeResults const& r, CReportTypeData* pType,
                                             CReportModel& model, CReportDataItemBase* pPrevious);

private:
    // Runs the value's dialog with the unit busy and operating; true on OK.
    template <class TValue> bool RunValueDialog(int iForm, TValue& value);

    std::shared_ptr<CCalData> m_pCalData;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstLog> m_pInstLog;
    std::weak_ptr<CInstrument> m_wpInstrument;
    zMenu* m_pMenu = nullptr; // where the handlers are bound
    // Last: they go before the calibration they show.
    std::vector<std::shared_ptr<CCalibWindowBase>> m_apWindows;
};

void InstallCalSystem();
