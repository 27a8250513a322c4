// CServiceTestController: one of a unit's service-test windows (service test, degasser test,
// user diagnostic, scheduled diagnostics). It owns its kind's wizard through the base, decides when
// the unit's command is offered (the tests only in service mode, the diagnostics only when a
// "*.ZEZ" template exists) and makes the panes of its frame: the wizard, the unit's log and the
// manual-control schematic, whose current control it remembers.
//
// CScrWindowFrame: the frame of a service-test run, at least 800 x 565, with its three steps
// and the unit's run status below them. The controller opens it; it goes with its window.
#pragma once

#include "analysiscontroller.h"
#include "schedstart.h"
#include "wizardframebase.h"

#include <memory>

class CInstLog;
class CInstrumentSystemBase;
class CScrCommTransport;
class CScrWndStatus;
class CServiceTestWizard;

// The window records of the kinds; the scheduled diagnostic's has no command of its own.
extern SInstrumentWindowKind const g_ServiceTestAnalysisWindowKind;
extern SInstrumentWindowKind const g_ServiceTestDegasWindowKind;
extern SInstrumentWindowKind const g_ServiceTestUserDiagWindowKind;
extern SInstrumentWindowKind const g_ServiceTestUserSchedDiagWindowKind;

class CServiceTestController : public CInstrumentControllerBase, public CManualControlObserver
{
public:
    enum : int
    {
        eServiceTest = 0,
        eDegasTest = 1,
        eUserDiag = 2,
        eSchedDiag = 3
    };
    enum : int
    {
        eTemplateKind = 5, // the file subsystem's data kind of diagnostic templates
        eScheduleCommandOffset = 20
    };

    // Null when the system has no unit model or the kind is not one of the four.
    static std::shared_ptr<CServiceTestController> Create(CInstrumentSystemBase& system, int iKind);
    ~CServiceTestController() override;

    void NewFrame() override;
    void UpdateCommand(unsigned int uCommand) override;
    void OnCurrentControlChanged(int iIndex) override;

    // The frame's panes: 0 the wizard, 1 the unit's log, 2 the schematic; any other none.
    CVXFrameInterface* CreatePaneView(CWizardFrameBase& frame, std::int32_t iPane);
    CWizardHeaderViewBase* CreateHeader(CWizardFrameBase& frame);

    CServiceTestWizard* GetServiceWizard() const;
    CInstrumentSystemBase& GetSystem() const { return m_System; }
    int GetServiceKind() const { return m_iKind; }
    bool DocumentsExist() const { return m_fDocumentsExist; }
    int GetCurrentControl() const { return m_iCurrentControl; }
    // The unit's run status; null without a script channel.
    CScrWndStatus* GetRunStatus() const { return m_pStatus.get(); }

    static SInstrumentWindowKind const* GetWindowKind(int iKind);
    // Whether the data folder holds a document of the family's pattern.
    static bool FindDocuments(std::uint32_t iFamily);

protected:
    CServiceTestController(CInstrumentSystemBase& system, std::shared_ptr<CInstConfigBase> pUnit,
                           int iKind, SInstrumentWindowKind const& kind);

private:
    CInstrumentSystemBase& m_System;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    int m_iKind;
    bool m_fDocumentsExist = false;
    int m_iCurrentControl = 0;
    std::unique_ptr<CScrWndStatus> m_pStatus;
};

class CScrWindowFrame : public CWizardFrameBase
{
public:
    enum : std::int32_t
    {
        eWizardStep = 0,
        eLogStep = 1,
        eManualStep = 2
    };
    enum : unsigned int
    {
        eWizardStepText = 2171,
        eLogStepText = 2172,
        eManualStepText = 2173
    };
    enum : int
    {
        eMinWidth = 800,
        eMinHeight = 565
    };

    explicit CScrWindowFrame(CServiceTestController& controller);
    ~CScrWindowFrame() override;

    virtual int GetMinHeight() { return eMinHeight; }
    virtual int GetMinWidth() { return eMinWidth; }
    int GetPreferredClientHeight() override { return GetMinHeight(); }
    int GetPreferredClientWidth() override { return GetMinWidth(); }
    CWizardHeaderViewBase* CreateHeader() override;
    CVXFrameInterface* CreateStepView(std::int32_t iId) override;

    // The controller's wizard goes before the frame: the frame leaves its header alone then.
    void ForgetWizard() { m_pWizard = nullptr; }

private:
    CServiceTestController& m_Controller;
    CServiceTestWizard* m_pWizard; // the controller's, which hears of the header
};

// The unit's service-test controllers, kinds 0-2 here and the scheduled diagnostic through
// its factory; what start-up installs as the system's maker.
void MakeServiceTestRunControllers(CInstrumentSystemBase& system);
// The scheduled diagnostic's controller with its wizard (kind 3), for the system.
SSchedDiagController MakeSchedDiagController(CInstrumentSystemBase& system);
// A new result document made from a template (opened read-only) in the folder, named from the
// serial; an empty path when the template does not open or the result cannot be written.
CFileSpec MakeScheduledResult(CFileSpec const& templateFile, int iScriptType, CStr const& sSerial,
                              CStr const& sFolder);
