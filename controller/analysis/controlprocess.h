// RunModuleControl: the body of a module slot's control process once its set-up options
// are bound: the module proxy, the virtual console on the slot's key pipe and screen, the
// console over it, the front-end log handler, the analyzer and the dispatcher, built in
// this order and living as long as the process; then the dispatcher's start-up and its
// key loop, which never ends. The analyzer hands its reports to pReports (none: no output). The
// slot's script steps reach the module through the proxy, and a script runs only while the analyzer
// runs no operation.
#pragma once

struct SAMStatus;
struct STaskUIShared;
class CReportDispatch;
class IRestrictedModes;

[[noreturn]] void RunModuleControl(int iModule, int iKeyPipe, int iCommandPipe,
                                   STaskUIShared& rShared, SAMStatus& rStatus, int iConsolePid,
                                   IRestrictedModes* pRestricted = nullptr,
                                   CReportDispatch* pReports = nullptr);
