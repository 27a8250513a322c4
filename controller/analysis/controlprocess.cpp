#include "controlprocess.h"

#include "amcontrol.h"
#include "analyzer.h"
#include "controller.h"
#include "controllerconsole.h"
#include "loghandler.h"
#include "scrscript4170.h"
#include "taskuishared.h"
#include "virtualconsole.h"

namespace
{
// A program runs only between the analyzer's operations: their waits read the same key pipe.
class CIdleAnalyzerGate : public CScrSystemArm::IRunGate
{
public:
    explicit CIdleAnalyzerGate(CAnalyzer const& rAnalyzer) : m_rAnalyzer(rAnalyzer) {}
    bool MayRunScript() const override { return m_rAnalyzer.GetOperation() == NOperation::eNone; }

private:
    CAnalyzer const& m_rAnalyzer;
};
} // namespace

void RunModuleControl(int iModule, int iKeyPipe, int iCommandPipe, STaskUIShared& rShared,
                      SAMStatus& rStatus, int iConsolePid, IRestrictedModes* pRestricted,
                      CReportDispatch* pReports)
{
    CAMControl module(iModule, iCommandPipe, rStatus);
    CScrScript4170::SetAMControl(&module);
    CVirtualConsole virtualConsole(iKeyPipe, &rShared.m_sScreenData, rShared.m_ScrSystem);
    // A script engine waiting for events keeps taking in what arrives on the pipe.
    rShared.m_EventGroup.SetHandler(&virtualConsole);
    CControllerConsole console(&virtualConsole);
    CFrontEndLogHandler logHandler(rShared.m_ScrSystem);
    CAnalyzer analyzer(&module, &rShared.m_asAnalysis[STaskUIShared::eRunningOperation],
                       &rShared.m_asAnalysis[STaskUIShared::eLastOffsetCalibration],
                       &rShared.m_asAnalysis[STaskUIShared::eLastScaleCalibration], &logHandler);
    analyzer.SetReportDispatch(pReports);
    CIdleAnalyzerGate const gate(analyzer);
    CScrSystemArm::SetRunGate(&gate);
    CController controller(&console, &analyzer, &logHandler, iConsolePid, pRestricted);
    // After the calibration: the files go by the serial number found there.
    analyzer.LoadDataSetsFromDisk();
    controller.Initialize();
    controller.StartInputLoop();
}
