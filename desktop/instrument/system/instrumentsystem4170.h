// CInstrumentSystem4170: the instrument system of one unit of this model. It ties together
// the unit's configuration, its unit model (made by InitUnit with the link's endpoints and the
// first records), the monitor of the module's script log and its calibration command set, to
// which the calibration-file commands of the base go. Owned by manager 0.
//
// CUnitCalSystem is what this system asks of the unit's calibration command set; the
// calibration subsystem implements it and installs its factory (SetCalSystemFactory).
#pragma once

#include "comfe.h"
#include "instconfig4170.h"
#include "instrumentsystembase.h"
#include "unitscriptlog.h"

#include <memory>

class CInstLog;
class CInstrument;
class CScrCommTransport;

class CUnitCalSystem
{
public:
    virtual ~CUnitCalSystem() = default;
    virtual void LoadCalibrationFile(CFileSpec const& file) = 0;
    virtual void SaveCalibrationFile(CFileSpec const& file) = 0;
    virtual void WriteCalibrationInfo(CInfoFileWriter& out) = 0;
    // Once the unit's instrument exists: its calibration windows and the warning of an
    // uncalibrated unit.
    virtual void CreateCalibrationWindows(std::weak_ptr<CInstrument> const& wpInstrument) = 0;
};

// Made from the unit's first reply 102, with its channel, configuration and log.
using TCalSystemFactory = std::unique_ptr<CUnitCalSystem> (*)(
    CComOperTypes::SCalibration const& calibration, std::shared_ptr<CComOperFE> pOperFE,
    std::shared_ptr<CInstConfig4170> pConfig, std::shared_ptr<CInstLog> pInstLog);
void SetCalSystemFactory(TCalSystemFactory pfn);
TCalSystemFactory GetCalSystemFactory();

// The views of this model's instrument and status windows with their client sizes;
// installed at start-up (none: the windows open empty).
struct SUnitViews4170
{
    TUnitViewFactory m_ManualControl;
    int m_iManualHeight = 0;
    int m_iManualWidth = 0;
    TUnitViewFactory m_Status;
    int m_iStatusHeight = 0;
    int m_iStatusWidth = 0;
};
void SetUnitViews4170(SUnitViews4170 const& views);
SUnitViews4170 const& GetUnitViews4170();

// Makes a unit's analysis windows once its unit model exists; installed at start-up by the
// analysis library (none: the unit has no analysis windows).
using TAnalysisControllersMaker = void (*)(CInstrumentSystemBase& system);
void SetAnalysisControllersMaker(TAnalysisControllersMaker pfn);

class CInstrumentSystem4170 : public CInstrumentSystemBase
{
public:
    CInstrumentSystem4170(CInstrumentComBase* pStartup, std::shared_ptr<CInstConfig4170> pConfig);
    ~CInstrumentSystem4170() override;

    void LoadCalibrationFile(CFileSpec const& file) override;
    void SaveCalibrationFile(CFileSpec const& file) override;
    void WriteCalibrationInfo(CInfoFileWriter& out) override;

    void SetCalSystem(std::unique_ptr<CUnitCalSystem> pCalSystem);
    CUnitCalSystem* GetCalSystem() const { return m_pCalSystem.get(); }
    void InitUnit(std::shared_ptr<CComInitFE> pInitFE, std::shared_ptr<CComManualFE> pManualFE,
                  std::shared_ptr<CComOperFE> pOperFE, std::shared_ptr<CScrCommTransport> pScript,
                  CComManualTypes::SHardwareModule const& manual,
                  CComOperTypes::SOperationAMState const& oper);

    std::shared_ptr<CInstConfig4170> const& GetConfig4170() const { return m_pConfig; }
    std::weak_ptr<CInstrument> GetInstrument() const { return m_pUnit; }
    // Null before InitUnit and without the service tests' factory.
    CUnitScriptLog* GetLogMonitor() const { return m_pLogMonitor.get(); }
    // Null before InitUnit.
    std::shared_ptr<CScrCommTransport> const& GetScriptChannel() const { return m_pScript; }

private:
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    std::shared_ptr<CScrCommTransport> m_pScript;
    std::unique_ptr<CUnitScriptLog> m_pLogMonitor;
    std::shared_ptr<CUnitCalSystem> m_pCalSystem;
};

// The system at that place of manager 0 when it is one of this model.
CInstrumentSystem4170* GetInstrumentSystem4170(int iIndex);
