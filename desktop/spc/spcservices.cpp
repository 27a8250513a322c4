#include "spcservices.h"

#include "appmainwnd.h"
#include "container.h"
#include "filemanager.h"
#include "fileselector.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "programpath.h"
#include "sample4170.h"
#include "sampleinfo4170.h"
#include "sampleuserparams.h"
#include "spcopt.h"
#include "spcreport.h"
#include "subsetfactory.h"
#include "subsetfile.h"
#include "zmenu.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace
{
enum : int
{
    eSPCDataKind = 21
};
enum : unsigned int
{
    eTextInstrumentName = 23683,
    eTextEntryFailed = 1560,
    eTextKeptAsBad = 1561
};

CCoordSubset* CreateSPCOptions(CFileSpec const& path, int iMode)
{
    CReportListBase const* pDefaults =
        g_pFileSubsystem ? g_pFileSubsystem->GetReportList(CSPCReportOpt::eType) : nullptr;
    return new NKyn::CSPCOpt(GetDocumentFileManager(), path, iMode, pDefaults);
}

// Whether the file can be opened as SPC options; a missing file is not.
bool CanOpen(CFileManager& manager, CFileSpec const& file)
{
    NKyn::CSPCOpt options(&manager, file, CCoordSubset::eModeReadOnly, nullptr);
    CSubsetFile* const pFile = options.GetRootFile();
    return options.IsLoaded() != 0 && pFile &&
           pFile->GetSegmentIds().count(CSPCReportOpt::eType) != 0;
}

// A cleared options document in the file, which the default entries read.
bool MakeDefaultOptions(CFileManager& manager, CFileSpec const& file)
{
    file.CreateFolder();
    NKyn::CSPCOpt options(&manager, file, CCoordSubset::eModeEdit, nullptr);
    options.Clear();
    return options.IsLoaded() != 0 && options.Save(CFileSpec()) != 0;
}

// A file that cannot be opened is kept beside, so that nothing of it is lost; false when it
// cannot be moved there.
bool SetAsideDamaged(CFileSpec const& file)
{
    CFileSpec bad(file);
    bad.SetFileName(CStr(file.GetFileName().Text() + L".bad"));
    std::error_code ec;
    std::filesystem::rename(file.GetNativePath(), bad.GetNativePath(), ec);
    if (ec)
        return false;
    CMsgBox().Show(
        CStr(FormatFromStringId(eTextKeptAsBad) % file.GetPath().Text() % bad.GetPath().Text()));
    return true;
}

bool EnsureDefaultOptions(CFileManager& manager, CFileSpec const& file)
{
    if (file.FileExists())
    {
        if (CanOpen(manager, file))
            return true;
        if (!SetAsideDamaged(file))
            return false;
    }
    return MakeDefaultOptions(manager, file);
}

CStr OpenSampleUserParameterName(unsigned int uiIndex)
{
    auto const* pSample =
        g_pFileSubsystem ? dynamic_cast<NKyn::CSample4170*>(g_pFileSubsystem->GetTypeData(1401))
                         : nullptr;
    if (!pSample || uiIndex >= 3)
        return CStr();
    return const_cast<NKyn::CSample4170*>(pSample)
        ->GetInfo()
        .m_UserParameters.GetParameter(uiIndex)
        .GetName();
}
} // namespace

CFileSpec GetDefaultSPCOptionsSpec(int /*iKind*/)
{
    CFileSpec spec;
    if (g_pFileSubsystem)
        spec.SetFolder(g_pFileSubsystem->GetSelectorInfo(eSPCDataKind).GetDirectoryText());
    CStr sName(GetProgramFileSpec().GetName());
    sName.Append(CStr(L"SPC_"));
    sName.Append(CStr(static_cast<unsigned int>(eTextInstrumentName)));
    spec.SetName(sName);
    spec.SetExtension(CStr(L".SPC"));
    return spec;
}

void RegisterSPCOptions()
{
    RegisterSubsetClass(CSPCReportOpt::eType, &CreateSPCOptions, 1);
}

bool RegisterDefaultSPCReports(CFileSubsystem* pSubsystem)
{
    if (!pSubsystem)
        return false;
    pSubsystem->RegisterReportList(CSPCReportOpt::eType, std::make_unique<CReportListBase>());
    CReportListBase* const pList = pSubsystem->GetReportList(CSPCReportOpt::eType);
    if (!pList)
        return false;
    pList->ClearReports();
    pList->SetOwner(1);
    CFileManager& manager = pSubsystem->GetFileManager();
    CFileSpec const file = GetDefaultSPCOptionsSpec(NKyn::CSPCVarList::eInstrumentKind);
    EnsureDefaultOptions(manager, file);
    for (std::uint16_t uwId = CSPCTabularReport::eReportId; uwId <= CSPCGraphSet::eLastId; ++uwId)
    {
        bool const fTable = uwId == CSPCTabularReport::eReportId;
        std::unique_ptr<CSPCReport> pEntry;
        if (fTable)
            pEntry =
                std::make_unique<CSPCTabularReport>(&manager, file, CCoordSubset::eModeReadOnly);
        else
            pEntry =
                std::make_unique<CSPCGraphSet>(&manager, file, CCoordSubset::eModeReadOnly, uwId);
        // A segment the file lacks reads as the entry's defaults.
        pEntry->Clear();
        ConnectAndLoadIfStored(*pEntry);
        if (pEntry->IsLoaded() == 0)
        {
            unsigned int const uiText =
                fTable ? static_cast<unsigned int>(CSPCTabularReport::eTextEntry)
                       : static_cast<unsigned int>(CSPCGraphSet::eTextEntry);
            CMsgBox().Show(CStr(FormatFromStringId(eTextEntryFailed) % CStr(uiText).Text()));
            return false;
        }
        pList->Add(pEntry.release());
    }
    return true;
}

void RegisterSPCDocumentFactory()
{
    RegisterSPCOptions();
    static bool const s_fDescribed = NKyn::CSPCVarList::RegisterDescription();
    (void)s_fDescribed;
    SetOpenSampleUserParameterSource(&OpenSampleUserParameterName);
}

bool CreateDefaultSPCReports(CFileSubsystem* pSubsystem)
{
    return RegisterDefaultSPCReports(pSubsystem);
}

namespace
{
enum : std::uint32_t
{
    eSPCCommand = 1085
};
enum : unsigned int
{
    eTextChooseOptions = 1386,
    eTextCannotOpen = 1397
};
enum : int
{
    eOpenParams = 1,
    eSampleTypeId = 1401
};

// The main menu's SPC command and its greying; it keeps nothing between calls.
class CSPCHandler
{
public:
    static CSPCHandler& Instance()
    {
        static CSPCHandler s_handler;
        return s_handler;
    }

    int OnUpdateSPCCommand(zEvent*)
    {
        if (zMenu* pMenu = MainMenu())
            pMenu->EnableMenuItem(eSPCCommand,
                                  !g_pFileSubsystem || g_pFileSubsystem->m_fRestricted == 0);
        return 1;
    }

    int OnSPCCommand(zEvent*)
    {
        if (!g_pFileSubsystem || g_pFileSubsystem->m_fRestricted != 0)
            return 0;
        CFileSelectorInfo& info = g_pFileSubsystem->GetSelectorInfo(eSPCDataKind);
        CFileSpec pattern;
        pattern.SetFolder(info.GetDirectoryText());
        pattern.SetFileName(CStr(L"*.SPC"));
        SFileSelectParams params = GetFileSelectParams(eOpenParams);
        params.SetTitle(CStr(static_cast<unsigned int>(eTextChooseOptions)));
        params.SetPattern(CStr(L"*.SPC"));
        CMainFrameBase* const pFrame = GetMainFrame();
        CFileSelector selector(params, pattern.GetPath(), &info, 0, CStr(),
                               pFrame ? pFrame->GetSafeWnd() : nullptr);
        if (!selector.Run())
            return 0;
        std::vector<CStr> paths = selector.GetSelectedPaths();
        if (paths.empty() && !selector.GetChosenPath().IsEmpty())
            paths.push_back(selector.GetChosenPath());
        if (paths.empty())
            return 0;
        CFileSpec const file(paths.front());
        if (pFrame)
            if (CContainer* pShown = pFrame->FindOpenDocument(file))
            {
                pShown->Activate();
                return 1;
            }
        std::unique_ptr<CCoordSubset> pPart;
        if (file.IsComplete() && file.FileExists())
            pPart.reset(OpenDocumentFile(file, CCoordSubset::eModeEdit, 1));
        else
        {
            g_pFileSubsystem->GetFileManager().ReopenFileForId(eSampleTypeId);
            pPart.reset(
                CreateDocumentForType(CSPCReportOpt::eType, file, CCoordSubset::eModeEdit, 1));
            if (pPart)
                if (CSubsetFile* pRoot = pPart->GetRootFile())
                    pRoot->SetAttribute(2, CStr(L"SPCOpts"));
        }
        if (pPart && pPart->IsLoaded() != 0)
        {
            // The editor's frame owns the document from here on.
            CCoordSubset* const p = pPart.release();
            if (p->OpenEditor())
                return 1;
            delete p;
        }
        CMsgBox().Show(CStr(FormatFromStringId(eTextCannotOpen) % file.GetName().Text()));
        return 0;
    }

private:
    static zMenu* MainMenu()
    {
        CWnd* const pMain = GetAppMainWnd();
        return pMain ? dynamic_cast<zMenu*>(pMain->GetModel().GetMenu(pMain->GetHandle()))
                     : nullptr;
    }

    friend class ::CSPCReportOpt;
};
} // namespace

void CSPCReportOpt::SetupMenuProcessing()
{
    zMenu* const pMenu = CSPCHandler::MainMenu();
    if (!pMenu)
        return;
    CSPCHandler& handler = CSPCHandler::Instance();
    pMenu->AddCommandHandler(&handler, &CSPCHandler::OnSPCCommand, eSPCCommand);
    pMenu->AddUpdateHandler(&handler, &CSPCHandler::OnUpdateSPCCommand, 0, 0);
}

void BindSPCCommands()
{
    CSPCReportOpt::SetupMenuProcessing();
}
