#include "tasks.h"

#include "amcontrol.h"
#include "analyzerreports.h"
#include "controlprocess.h"
#include "logmessage.h"
#include "qualitytestmodes.h"
#include "scrscript4170.h"
#include "setupoptions.h"
#include "virtualconsole.h"

void TaskControl(STaskControlData const& sSlot, int iConsolePid)
{
    // The set-up options of this process read and write the block every slot shares.
    SSetupOptions::Instance()->Bind(sSlot.m_pSetup);

    STaskUIShared& sShared = *sSlot.m_pShared;
    // Logs the steps and the operator's commands of the slot's scripts for the whole process.
    CScrScript4170 scriptMonitor(sShared.m_ScrSystem);
    CScrLogRecord record = sShared.m_ControllerLog.GetNextLog(0);
    record.SetCode(eLogControllerStart);
    record.SetSource(eLogSourceControllerStart);
    sShared.m_ControllerLog.StoreNextLog();

    if (CAMControl(sSlot.m_iModule, sSlot.m_iCommandPipe, *sSlot.m_pStatus).IsPresent())
    {
        CQualityTestModes restricted;
        CAnalyzerReports reports;
        RunModuleControl(sSlot.m_iModule, sSlot.m_iKeyPipe, sSlot.m_iCommandPipe, sShared,
                         *sSlot.m_pStatus, iConsolePid, &restricted, &reports);
    }

    // A slot without a module has nothing to measure and no serial number to name its files
    // by: it only keeps its key pipe drained, so that no writer ever blocks on it. A program
    // sent to it is not run.
    class CNeverGate : public CScrSystemArm::IRunGate
    {
    public:
        bool MayRunScript() const override { return false; }
    };
    static CNeverGate const s_Never;
    CScrSystemArm::SetRunGate(&s_Never);
    CScrScript4170::SetAMControl(nullptr);
    CVirtualConsole console(sSlot.m_iKeyPipe, &sShared.m_sScreenData, sShared.m_ScrSystem);
    sShared.m_EventGroup.SetHandler(&console);
    for (;;)
        console.GetKey(1000);
}
