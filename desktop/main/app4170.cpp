#include "app4170.h"

#include "accountinfo.h"
#include "accountprompt.h"
#include "analysiswindows.h"
#include "calsystem.h"
#include "debugstatecommand.h"
#include "defaults.h"
#include "defaultsample4170.h"
#include "dftmodel.h"
#include "dirattrcache.h"
#include "dirselecteditfield.h"
#include "exportoptions4170.h"
#include "filelistselector.h"
#include "filemanager.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "filesubsystemcommands.h"
#include "framehooks.h"
#include "inifile.h"
#include "instinit4170.h"
#include "instlogview.h"
#include "instrumentmanager.h"
#include "instrumentsystembase.h"
#include "instrumentwindows.h"
#include "interpreterhome.h"
#include "logger.h"
#include "logwindows.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "pymanager.h"
#include "reportdestdlg.h"
#include "reportfilecommands.h"
#include "reportframe.h"
#include "reportoptions4170.h"
#include "samplefamily4170.h"
#include "scripttrustdlg.h"
#include "scriptwait.h"
#include "servicetests.h"
#include "shelllibrary.h"
#include "spcservices.h"
#include "tcptermsocket.h"
#include "udrtype.h"
#include "units.h"
#include "unitseldlg.h"

C4170App theApp;

namespace
{
wchar_t const s_szModel[] = L"4175";
constexpr int s_iRegisterModelOptionKey = 26;

void SetHomeOfInterpreter(CStr const& sFolder)
{
    SetInterpreterHome(sFolder);
}

// The document frames ask the account state who is signed in and what the role may save.
class CAccountFrameSignIn : public CFrameSignIn
{
public:
    bool IsAnalystUser() override { return ::IsAnalystUser(); }
    bool MayEditDocumentType(int iType) override { return ::MayEditDocumentType(iType); }
    CStr GetCurrentUserText() override { return ::GetCurrentUserText(); }
};
CAccountFrameSignIn s_FrameSignIn;

bool AskYesNo(CStr const& sText)
{
    CMsgBox box;
    box.AskYesNo(sText);
    return box.IsYes();
}

void ShutDownInstrumentsAndScripts()
{
    ShutDownInstruments();
    ShutDownServiceTests();
}

} // namespace

void InstallShellHooks()
{
    CLogger::Instance().SetLogUIFactory(&MakeLogUI);
    // The file selector reaches the destination dialogs above it through its hooks.
    InstallReportDestHooks();
    // Every folder field's browse button chooses in the selector's folder mode.
    SetBrowseForFolderHook(&ChooseFolder);
    // The unit menu's commands that report chosen files.
    InstallReportFileCommands();
    // Every report, from any folder below, reaches the report window.
    InstallReportWindowDelivery();
    // The report options' overlay lists choose their files in the file-list selector.
    InstallFileListSelectorHooks();
    InstallFileSubsystemHooks();
    // A folder walk with many files to read asks the user first.
    CDirAttrCache::SetAskYesNo(&AskYesNo);
    InstallDebugStateCommand();
    // Every unit's log configuration made from here on offers the log view.
    InstallInstLogViewFactory();
    InstallDeveloperFlagSink();
    // The channels of a link to an instrument own their terminal sockets; the controller
    // does not listen on their ports, so they only retry, backed off, unseen.
    CTCPTermSocket::Install(CTCPTermSocket::ReadPortBase(
        CDefaults::Instance().GetApplicationIniFile().GetNativePath()));
    // Report scripts: the interpreter's search path and the time limit come from the
    // settings; a script not yet trusted is shown in the trust dialog.
    CPyManager::ReadSettings(CDefaults::Instance().GetApplicationIniFile().GetNativePath());
    CScriptWait::ReadSettings(CDefaults::Instance().GetApplicationIniFile().GetNativePath());
    NScriptTrust::SetAsker(&NScriptTrust::AskInDialog);
    SMainFrameHooks& hooks = GetMainFrameHooks();
    hooks.m_pfnSetRetransmitTimeout = &SetRetransmitTimeout;
    hooks.m_pfnStartInstrumentManager = &StartInstrumentManager;
    hooks.m_pfnCanInstrumentsClose = &CanInstrumentsClose;
    hooks.m_pfnShutDownInstruments = &ShutDownInstrumentsAndScripts;
    hooks.m_pfnSetInterpreterHome = &SetHomeOfInterpreter;
    hooks.m_pfnIsUserAllowed = &IsUserAllowed;
    SetFrameSignIn(&s_FrameSignIn);
    SetFrameSamples(&GetFrameSamples4170());
    InstallDocumentFrameHook();
    InstallCalSystem();
    // A unit menu's calibration files are chosen in the program's file selector.
    CInstrumentSystemBase::SetCalFileChooser(&ChooseFileInFolder);
    // Every unit's windows, their controllers and the scheduled diagnostic starts.
    InstallInstrumentWindows();
    // Every unit's analysis windows and its status view.
    InstallAnalysisWindows();
    // The script-step catalogue and every unit's script log monitor.
    InstallServiceTests();
}

CCoordSubset* C4170App::CreateDefaultSample(CFileManager& manager, CFileSpec const& file,
                                            int iOpenMode)
{
    return CreateDefaultSample4170(manager, file, CStr(s_szModel), iOpenMode);
}

void C4170App::RegisterModel()
{
    RegisterInstrumentTypes4170(CStr(s_szModel));
    InstallReportOptions4170();
    InstallUserReports4170();
    RegisterDocumentTypes4170();
    RegisterSPCDocumentFactory();
    // The DFT models that the report scripts' model control offers.
    LoadDFTModelList(CIniFile(CDefaults::Instance().GetApplicationIniFile()),
                     CDefaults::Instance().GetDataFolder());
    SetOptionKey(s_iRegisterModelOptionKey);
}

CMainFrameBase* C4170App::CreateMainFrame()
{
    return new CMainFrameBase(CMainFrameBase::eDefaultIconId, nullptr);
}

CFileSubsystem* C4170App::CreateFileSubsystem()
{
    auto* pSubsystem = new CFileSubsystem(CStr(s_szModel));
    for (std::int16_t iType : {1401, 1403, 1405, 1404, 1402, 1419, 320, 304})
        pSubsystem->GetFileManager().AddApplicationName(iType, CStr(s_szModel));
    return pSubsystem;
}

bool C4170App::SetUpDefaultReports(CFileSubsystem* pSubsystem)
{
    return CreateDefaultSPCReports(pSubsystem);
}

void C4170App::SetUpMainFrame(CMainFrameBase* pFrame)
{
    CStr sProductPage;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadString(CIniFile::ePrivate, CStr(L"ProductPageUrl"), sProductPage, 1024, CStr());
    pFrame->SetProductPageUrl(sProductPage);
    CStr sMakerWebSite;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadString(CIniFile::ePrivate, CStr(L"MakerWebSiteUrl"), sMakerWebSite, 1024, CStr());
    pFrame->SetMakerWebSiteUrl(sMakerWebSite);
    if (g_pFileSubsystem)
        SetApplicationNames4170(g_pFileSubsystem->GetFileManager());

    pFrame->RegisterDocumentKind(1401, 1401, CStr(L"*.SMP"), true, true);
    if (IsUserAllowed())
    {
        pFrame->RegisterDocumentKind(1401, 1420, CStr(L"*.MTH"), false, true);
        pFrame->RegisterDocumentKind(1401, 1403, CStr(L"*.ANC"), false, false);
        pFrame->RegisterDocumentKind(1401, 1404, CStr(L"*.RPO"), false, false);
        pFrame->RegisterDocumentKind(1401, 1419, CStr(L"*.CUP"), false, false);
        pFrame->RegisterDocumentKind(596, 596, CStr(L"*.SPC"), false, false);
    }
    SetFileStatusNames4170();
    pFrame->RegisterStatusMask(1401, eStatusMaskSample);
    // The family's sample files are exported with the instrument's own options.
    pFrame->SetExporters({{eFamilyApplication, &NKyn::ExportSamples}});

    // The one quantity kind this instrument offers: gauge pressure, psig or kPag. Its unit in
    // force is the one the settings hub loaded (over the defaults), so none is reset here.
    static SUnitSelectionEntry const s_group{&GaugePressure, eUnitsFirstRadio, {12, 21}};
    BindUnitsCommand(eUnitsTemplate, 1, &s_group);
    BindSPCCommands();
    UpdateShellLibraries({1, 10, 3, 4, 5, 9}, true);
}

void C4170App::StartInstruments()
{
    RegisterInstrumentStartup(&StartInstrumentUnits, 0, eStartupValue);
}

int C4170App::ExitInstance()
{
    ShutDownInstruments();
    return CBaseApp::ExitInstance();
}
