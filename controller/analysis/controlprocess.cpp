#include "controlprocess.h"

#include "amcontrol.h"
#include "analyzer.h"
#include "controller.h"
#include "controllerconsole.h"
#include "loghandler.h"
#include "taskuishared.h"
#include "virtualconsole.h"

void RunModuleControl(int iModule, int iKeyPipe, int iCommandPipe, STaskUIShared& rShared,
                      SAMStatus& rStatus, int iConsolePid, IRestrictedModes* pRestricted)
{
    CAMControl module(iModule, iCommandPipe, rStatus);
    CVirtualConsole virtualConsole(iKeyPipe, &rShared.m_sScreenData, rShared.m_ScrSystem);
    // A script engine waiting for events keeps taking in what arrives on the pipe.
    rShared.m_EventGroup.SetHandler(&virtualConsole);
    CControllerConsole console(&virtualConsole);
    CFrontEndLogHandler logHandler(rShared.m_ScrSystem);
    CAnalyzer analyzer(&module, &rShared.m_asAnalysis[STaskUIShared::eRunningOperation],
                       &rShared.m_asAnalysis[STaskUIShared::eLastOffsetCalibration],
                       &rShared.m_asAnalysis[STaskUIShared::eLastScaleCalibration], &logHandler);
    CController controller(&console, &analyzer, &logHandler, iConsolePid, pRestricted);
    // After the calibration: the files go by the serial number found there.
    analyzer.LoadDataSetsFromDisk();
    controller.Initialize();
    controller.StartInputLoop();
}
