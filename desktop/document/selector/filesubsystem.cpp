/*
 * Holds the program-wide state around files: a selector record per directory kind, the default
 * document of each type, the report lists, the output destinations and the user options behind the
 * main menu. The constructor makes the object reachable through the global pointer and the
 * document hook, SetUp then creates the records and reads the INI files, and the destructor writes
 * the options back before it takes everything down. File types and library groups are mapped to a
 * kind to find their record. Menu commands change a member and write it at once, and the update
 * handler shows the members as check marks.
 */
#include "filesubsystem.h"

#include "appmainwnd.h"
#include "coordsubset.h"
#include "defaults.h"
#include "filemanager.h"
#include "filetypes.h"
#include "hookregistry.h"
#include "idlequeue.h"
#include "inifile.h"
#include "optionkeys.h"
#include "shelllibrary.h"
#include "zmenu.h"

// Set by the constructor and cleared by the destructor, so it is null before the first subsystem
// exists; DefaultDocumentPath tests it for that reason.
CFileSubsystem* g_pFileSubsystem = nullptr;

namespace
{
struct SKindRow
{
    int m_iKind;
    // Becomes the record's folder message, the text shown when the working folder is missing or
    // not allowed.
    int m_iTitleId;
    wchar_t const* m_pszPattern;
    wchar_t const* m_pszSubfolder;
    wchar_t const* m_pszSection;
};

// The section name is what keeps two kinds apart in the INI file: kinds 5 and 6 start in the same
// subfolder but remember their folders separately.
SKindRow const s_aKinds[] = {
    {1, 1944, L"*.SMP", L"data", L"SampleDirectoryInfo"},
    {2, 1944, L"*.MTH", L"param", L"MethodDirectoryInfo"},
    {3, 2063, L"*.ZEZ", L"service", L"ScriptDirectoryInfo"},
    {4, 2063, L"*.ZEZ", L"service/userdiag", L"ScriptUserDiagDirectoryInfo"},
    {5, 2063, L"*.ZEZ", L"service/template", L"ScriptTemplateDirectoryInfo"},
    {6, 1944, L"*.*", L"service/template", L"TemplateDirectoryInfo"},
    {7, 1945, L"*.*", L"param", L"ParamDirectoryInfo"},
    {8, 1951, L"*.*", L"", L"ZTableDirectoryInfo"},
    {9, 1943, L"*.*", L"Libraries", L"LibraryDirectoryInfo"},
    {10, 1947, L"*.REP", L"data", L"StartDirectoryInfo"},
    {11, 1949, L"*.REF", L"referenc", L"ReferenceDirectoryInfo"},
    {12, 1945, L"*.*", L"param", L"DeveloperDirectoryInfo"},
    {13, 1945, L"*.*", L"data", L"ImportDirectoryInfo"},
    {14, 1945, L"*.*", L"data", L"ExportDirectoryInfo"},
    {15, 1952, L"*.MGD", L"data", L"ConvertDirectoryInfo"},
    {16, 1941, L"*.PY", L"scripts", L"UserPythonScriptDirectoryInfo"},
    {17, 1940, L"*.zip", L"", L"ProbDiagDirectoryInfo"},
    {18, 3317, L"", L"", L"MassSpecDirectoryInfo"},
    {19, 1945, L"*.*", L"", L"RepositoryDirectoryInfo"},
    {20, 1950, L"*.*", L"", L"BasicModeExportDataDirInfo"},
    {21, 1954, L"*.SPC", L"spc", L"SPCDirectoryInfo"},
};

// Kinds whose records read the application's settings; the rest read the instrument's.
int const s_aAppLoaded[] = {1, 15, 2, 3, 4, 5, 10, 18, 12, 21};
int const s_aInstrumentLoaded[] = {7, 11, 6, 13, 14, 19, 20, 8, 9, 16, 17};

// Both ends belong to the range.
struct SKeyRange
{
    int m_iFirst;
    int m_iLast;
    int m_iKind;
};
// The ranges do not overlap, so their order does not matter. A new one must keep clear of the
// others, because the first match wins: types 4 to 6 and 8 to 9 give kind 7, while 7 between them
// gives kind 21.
SKeyRange const s_aFileTypeKinds[] = {
    {1, 1, 1},   {2, 2, 2},   {4, 6, 7},    {8, 9, 7},    {12, 13, 7},
    {16, 16, 7}, {44, 44, 7}, {7, 7, 21},   {14, 14, 10}, {27, 31, 10},
    {18, 20, 3}, {23, 25, 3}, {34, 35, 16}, {52, 52, 11}, {56, 60, 18},
};

// Asks for the path at every call, so a changed application INI file takes effect with the next
// read or write.
CIniFile AppIni()
{
    return CIniFile(CDefaults::Instance().GetApplicationIniFile());
}

bool ReadFlag(wchar_t const* pszKey, int iDefault)
{
    int i = 0;
    AppIni().ReadInt(CIniFile::ePrivate, CStr(pszKey), i, iDefault);
    return i != 0;
}

std::int16_t ReadDestination(wchar_t const* pszKey, int iDefault)
{
    int i = 0;
    AppIni().ReadInt(CIniFile::ePrivate, CStr(pszKey), i, iDefault);
    // A value out of range gives 0, not the caller's default: a stored 7 for ExportDest becomes 0,
    // although its default is 2.
    return static_cast<std::int16_t>(i >= 0 && i <= 2 ? i : 0);
}

// Read with -1 for "absent"; a non-zero value also sets its option flag.
std::optional<bool> ReadOptional(wchar_t const* pszKey, int iOptionKey)
{
    int i = 0;
    AppIni().ReadInt(CIniFile::ePrivate, CStr(pszKey), i, -1);
    // An absent setting stays without a value, so SaveOptions does not write it and
    // OnCommandUpdate leaves its menu item alone.
    if (i == -1)
        return std::nullopt;
    if (i != 0)
        SetOptionKey(iOptionKey);
    return i != 0;
}

// The part base asks which file is a type's default document.
bool DefaultDocumentPath(std::uint16_t uwType, CFileSpec& path)
{
    if (!g_pFileSubsystem)
        return false;
    // A type without a document of its own yields the first default document, so this fails only
    // while there is none at all; path is then left untouched.
    CCoordSubset* pDefault = g_pFileSubsystem->GetTypeData(uwType);
    if (!pDefault)
        return false;
    path = pDefault->GetFileSpec();
    return true;
}

zMenu* MainMenu()
{
    // Null without a main window, and also when the window's menu is missing or is not a zMenu.
    CWnd* pMain = GetAppMainWnd();
    return pMain ? dynamic_cast<zMenu*>(pMain->GetModel().GetMenu(pMain->GetHandle())) : nullptr;
}
} // namespace

SDestinationSettings& GetDestinationSettings()
{
    // The subsystem only points at these fields, so the values outlive it and are shared with
    // other callers of this function.
    static SDestinationSettings s_Settings;
    return s_Settings;
}

CFileSubsystem::SHooks& CFileSubsystem::GetHooks()
{
    // Local to the function so that the registrations below, which run during static
    // initialisation, find the hooks already built when they take the slots' addresses.
    static SHooks s_Hooks;
    return s_Hooks;
}

namespace
{
NHooks::CRegistration const
    s_hookAskOptionPassword("CFileSubsystem::SHooks::m_pfnAskOptionPassword",
                            &CFileSubsystem::GetHooks().m_pfnAskOptionPassword);
NHooks::CRegistration const s_hookEditBalance("CFileSubsystem::SHooks::m_pfnEditBalance",
                                              &CFileSubsystem::GetHooks().m_pfnEditBalance);
NHooks::CRegistration const s_hookEditSignalNames("CFileSubsystem::SHooks::m_pfnEditSignalNames",
                                                  &CFileSubsystem::GetHooks().m_pfnEditSignalNames);
NHooks::CRegistration const s_hookUpdateFileMenu("CFileSubsystem::SHooks::m_pfnUpdateFileMenu",
                                                 &CFileSubsystem::GetHooks().m_pfnUpdateFileMenu);
} // namespace

CFileSubsystem::CFileSubsystem(CStr const& sModel)
    : m_pReportDest(&GetDestinationSettings().m_iReport),
      m_pPrintDest(&GetDestinationSettings().m_iPrint),
      m_pListDest(&GetDestinationSettings().m_iList),
      m_pExportDest(&GetDestinationSettings().m_iExport),
      m_pFileManager(std::make_unique<CFileManager>(sModel))
{
    // The keys reserved here decide which rows SetUp accepts. Until SetUp runs they hold null, and
    // GetSelectorInfo answers with the default record.
    for (int iKind = eFirstKind; iKind <= eLastKind; ++iKind)
        m_mapInfos.emplace(iKind, nullptr);
    for (int iContext : {2, 4, 8})
        m_IdleQueues.push_back(std::make_unique<CIdleQueue>(iContext));
    // Published only after the members are built, since DefaultDocumentPath reaches them through
    // this pointer.
    g_pFileSubsystem = this;
    SetDocumentFileManager(m_pFileManager.get());
    CCoordSubset::GetHooks().m_pfnGetDefaultDocumentPath = &DefaultDocumentPath;
}

CFileSubsystem::~CFileSubsystem()
{
    // The menu may have gone with its window, so the stored pointer is only compared until the
    // main window confirms that it still has that menu. Handlers left on a living menu would call
    // a destroyed object.
    if (m_pMenu && m_pMenu == MainMenu())
    {
        m_pMenu->RemoveOwnerHandlers(this, eEventCommand);
        m_pMenu->RemoveOwnerHandlers(this, eEventCommandUpdate);
    }
    m_IdleQueues.clear();
    SaveOptions();
    // A registered list owns its reports.
    for (auto& [uwType, pList] : m_mapReportLists)
    {
        pList->SetOwner(1);
        pList->ClearReports();
    }
    m_mapReportLists.clear();
    // The documents go before the manager whose files they hold.
    m_pDefaultDocument = nullptr;
    // This map owns the document that m_pDefaultDocument points at, which is why that pointer is
    // nulled first.
    m_mapDefaults.clear();
    // A subsystem created later has taken over the pointer, the hook and the document file
    // manager; they must then stay as they are.
    if (g_pFileSubsystem == this)
    {
        g_pFileSubsystem = nullptr;
        CCoordSubset::GetHooks().m_pfnGetDefaultDocumentPath = nullptr;
        SetDocumentFileManager(nullptr);
    }
    // Comes after SetDocumentFileManager(nullptr), so that the documents' side does not keep a
    // pointer to a deleted manager.
    m_pFileManager.reset();
}

// Must run before the records are used. Running it again replaces the records, so references from
// GetSelectorInfo should not be kept across it.
void CFileSubsystem::SetUp()
{
    for (SKindRow const& row : s_aKinds)
    {
        auto const it = m_mapInfos.find(row.m_iKind);
        if (it != m_mapInfos.end())
            it->second = std::make_shared<CFileSelectorInfo>(
                CStr(row.m_pszSection), CStr(row.m_pszSubfolder), CStr(row.m_pszPattern), 0,
                row.m_iTitleId);
    }
    // Reserved kinds without a table row are dropped, and requests for them get the default
    // record.
    std::erase_if(m_mapInfos, [](auto const& entry) { return !entry.second; });
    LoadOptions();
    m_fSetUp = 1;
}

void CFileSubsystem::LoadOptions()
{
    int iUserType = 0;
    AppIni().ReadInt(CIniFile::ePrivate, CStr(L"UserType"), iUserType, 0);
    // Only 1 selects this user type; a stored 2 counts as 0.
    m_fUserType1 = iUserType == 1 ? 1 : 0;
    m_fRestricted = ReadFlag(L"RestrictUser", 0) ? 1 : 0;
    m_fShowDegasConditions = ReadFlag(L"ShowDegasConditions", 1);
    m_fWarnIfNoShield = ReadFlag(L"WarnIfNoShield", 1);
    m_fAlwaysOpenEditView = ReadFlag(L"AlwaysOpenEditView", 0);
    m_pShowCupProperties = ReadOptional(L"ShowCupProperties", eCupOptionKey);
    m_pShowAsphaltOption = ReadOptional(L"ShowAsphaltOption", eAsphaltOptionKey);
    // Loading a record checks its folder and may show a message box, so this step can wait for the
    // user.
    for (int iKind : s_aAppLoaded)
        if (HasSelectorInfo(iKind))
            GetSelectorInfo(iKind).LoadSettings();
    for (int iKind : s_aInstrumentLoaded)
        if (HasSelectorInfo(iKind))
            GetSelectorInfo(iKind).LoadSettingsFromInstrumentIni();
    *m_pReportDest = ReadDestination(L"ReportDest", 0);
    *m_pListDest = ReadDestination(L"ListDest", 0);
    *m_pPrintDest = ReadDestination(L"PrintDest", 0);
    *m_pExportDest = ReadDestination(L"ExportDest", 2);
}

void CFileSubsystem::WriteSwitch(wchar_t const* pszKey, bool fOn) const
{
    // Stores 1 or 0, never the -1 that ReadOptional takes for absent, so an optional setting that
    // was once written stays present.
    AppIni().WriteInt(CIniFile::ePrivate, CStr(pszKey), fOn ? 1 : 0);
}

void CFileSubsystem::WriteModes() const
{
    // The two values form one state and are written as a pair, because most mode commands change
    // both.
    AppIni().WriteInt(CIniFile::ePrivate, CStr(L"UserType"), m_fUserType1);
    AppIni().WriteInt(CIniFile::ePrivate, CStr(L"RestrictUser"), m_fRestricted);
}

void CFileSubsystem::SaveOptions() const
{
    if (!m_fSetUp)
        return; // nothing was read, so nothing is written over the user's settings
    WriteModes();
    WriteSwitch(L"ShowDegasConditions", m_fShowDegasConditions);
    WriteSwitch(L"WarnIfNoShield", m_fWarnIfNoShield);
    WriteSwitch(L"AlwaysOpenEditView", m_fAlwaysOpenEditView);
    if (m_pShowCupProperties)
        WriteSwitch(L"ShowCupProperties", *m_pShowCupProperties);
    if (m_pShowAsphaltOption)
        WriteSwitch(L"ShowAsphaltOption", *m_pShowAsphaltOption);
    // Looks in the map itself: GetSelectorInfo would answer a missing kind with the nameless
    // default record, which would then be saved under an empty section name.
    auto const save = [this](int iKind)
    {
        if (auto const it = m_mapInfos.find(iKind); it != m_mapInfos.end() && it->second)
            it->second->SaveSettings();
    };
    for (int iKind : s_aAppLoaded)
        save(iKind);
    for (int iKind : s_aInstrumentLoaded)
        save(iKind);
    CIniFile const ini = AppIni();
    ini.WriteInt(CIniFile::ePrivate, CStr(L"ReportDest"), *m_pReportDest);
    ini.WriteInt(CIniFile::ePrivate, CStr(L"PrintDest"), *m_pPrintDest);
    ini.WriteInt(CIniFile::ePrivate, CStr(L"ListDest"), *m_pListDest);
    ini.WriteInt(CIniFile::ePrivate, CStr(L"ExportDest"), *m_pExportDest);
}

// Works in two passes: first all documents are collected, then they are registered one by one. The
// pointers the application returns become owned here.
bool CFileSubsystem::CreateDefaultDocuments(CFileSubsystemApp& application)
{
    CFileSpec const path = CDefaults::Instance().GetDefaultSampleSpec();
    std::vector<std::unique_ptr<CCoordSubset>> documents;
    auto const take = [&](CCoordSubset* p)
    {
        if (!p)
            return false;
        // The document's file spec is registered below, so one that is still incomplete is saved
        // first.
        if (!p->GetFileSpec().IsComplete())
            p->Save(CFileSpec());
        documents.emplace_back(p);
        return true;
    };
    // The default sample is required; without it nothing is registered.
    if (!take(application.CreateDefaultSample(*m_pFileManager, path, eDefaultDocumentMode)))
        return false;
    // Runs until the application returns null, so its CreateDefaultDocument has to hand out a
    // different document each time and end with null.
    while (take(application.CreateDefaultDocument(*m_pFileManager, path, eDefaultDocumentMode)))
    {
    }
    for (std::unique_ptr<CCoordSubset>& p : documents)
    {
        // Documents registered before this one stay in place although the result is false.
        if (!p->IsLoaded())
            return false; // this one and every one after it go with the vector
        auto const uwType = static_cast<std::uint16_t>(p->GetSubsetId());
        m_pFileManager->SetFileForId(p->GetFileSpec(), uwType);
        // The first document, the sample, serves as the fallback in GetTypeData. The pointer is
        // taken before the move below empties p.
        if (!m_pDefaultDocument)
            m_pDefaultDocument = p.get();
        m_mapDefaults[uwType] = std::move(p);
    }
    return true;
}

CFileSelectorInfo& CFileSubsystem::GetSelectorInfo(int iKind)
{
    auto const it = m_mapInfos.find(iKind);
    if (it != m_mapInfos.end() && it->second)
        return *it->second;
    // Handed out fresh each time, so that nobody's changes stick to it.
    static CFileSelectorInfo s_Default;
    // All fallback requests share this one object, so a reference obtained earlier sees its
    // changes undone by the next such request.
    s_Default = CFileSelectorInfo::GetDefault();
    return s_Default;
}

// Type 19 lies in 18 to 20 and gives kind 3. A type outside all ranges, such as 3, gives 0, which
// has no table row and so leads GetSelectorInfo to the default record.
int CFileSubsystem::GetKindForFileType(int iFileType)
{
    for (SKeyRange const& r : s_aFileTypeKinds)
        if (iFileType >= r.m_iFirst && iFileType <= r.m_iLast)
            return r.m_iKind;
    return 0;
}

CFileSelectorInfo& CFileSubsystem::GetSelectorInfoForFileType(int iFileType)
{
    return GetSelectorInfo(GetKindForFileType(iFileType));
}

CFileSelectorInfo& CFileSubsystem::GetSelectorInfoForKind(int iLibraryGroup)
{
    // A group kept in shell libraries has its own record. Any other goes from group to file type
    // to kind, so groups whose types share a kind also share a working folder.
    if (UseShellLibraries(iLibraryGroup))
        return GetLibrarySelectorInfo(iLibraryGroup);
    return GetSelectorInfoForFileType(CFileTypeData().FindByLibraryGroup(iLibraryGroup).m_lType);
}

CStr CFileSubsystem::GetTypeDirectory(int iLibraryGroup)
{
    // For a library record this is the path of the library file, not a folder.
    return GetSelectorInfoForKind(iLibraryGroup).GetDirectoryText();
}

bool CFileSubsystem::HasSelectorInfo(int iKind) const
{
    auto const it = m_mapInfos.find(iKind);
    // A reserved kind has a null entry before SetUp, so finding the key is not enough.
    return it != m_mapInfos.end() && it->second;
}

void CFileSubsystem::RegisterReportList(std::uint16_t uwType,
                                        std::unique_ptr<CReportListBase> pList)
{
    // The first list registered for a type stays. A later one is not moved into the map and is
    // destroyed on return.
    if (pList)
        m_mapReportLists.try_emplace(uwType, std::move(pList));
}

CReportListBase* CFileSubsystem::GetReportList(std::uint16_t uwType) const
{
    auto const it = m_mapReportLists.find(uwType);
    // The subsystem keeps ownership; the pointer ends with it.
    return it != m_mapReportLists.end() ? it->second.get() : nullptr;
}

CCoordSubset* CFileSubsystem::GetTypeData(std::uint16_t uwType) const
{
    auto const it = m_mapDefaults.find(uwType);
    // Type 0 means no particular type and goes straight to the first default document, which is
    // null until CreateDefaultDocuments has registered one.
    if (uwType != 0 && it != m_mapDefaults.end())
        return it->second.get();
    return m_pDefaultDocument;
}

std::uint16_t CFileSubsystem::GetTypeForDefaultPath(CFileSpec const& path) const
{
    for (auto const& [uwType, p] : m_mapDefaults)
        if (p->GetFileSpec() == path)
            return uwType;
    // 0 stands for no match, in line with GetTypeData, where 0 names no type.
    return 0;
}

bool CFileSubsystem::IsApplicationFileOfKind(CFileSpec const& path, int iKind)
{
    CStr const sName = m_pFileManager->GetCachedAttribute(path, 0);
    // A file without attribute 0 belongs to no kind, and the manager is not asked about an empty
    // name.
    return !sName.IsEmpty() &&
           m_pFileManager->HasApplicationName(static_cast<std::int16_t>(iKind), sName);
}

bool CFileSubsystem::IsSplashWanted() const
{
    // Kept in no member: every call reads the file, so the menu's check mark and the splash
    // command follow what is stored there.
    int i = 0;
    AppIni().ReadInt(CIniFile::ePrivate, CStr(L"ShowSplash"), i, 0);
    return i == 1;
}

void CFileSubsystem::BindMenuCommands()
{
    // The main window and its menu must exist by now; otherwise nothing is bound and m_pMenu stays
    // as it was.
    zMenu* pMenu = MainMenu();
    if (!pMenu)
        return;
    m_pMenu = pMenu;
    for (unsigned int uId : {eUserTypeCommand, eRestrictedCommand, eBasicCommand, eFullCommand,
                             eSplashCommand, eEditViewCommand, eCupCommand, eAsphaltCommand,
                             eBalanceCommand, eSignalCommand, eDegasCommand, eShieldCommand})
        pMenu->AddCommandHandler(this, &CFileSubsystem::OnCommand, uId);
    // One update handler is enough, because OnCommandUpdate ignores its event and refreshes all
    // items in one go.
    pMenu->AddUpdateHandler(this, &CFileSubsystem::OnCommandUpdate, 0);
}

bool CFileSubsystem::AskPassword(int iMode) const
{
    auto const pfn = GetHooks().m_pfnAskOptionPassword;
    // Without a hook the answer is no, so a command that needs the password then changes nothing.
    // Mode 1 is asked for while restricted, mode 0 for entering the restriction.
    return pfn && pfn(iMode);
}

// Returns 1 in every case, also when the password was refused and nothing changed.
int CFileSubsystem::OnCommand(zEvent* pEvent)
{
    switch (pEvent->m_nId)
    {
    case eUserTypeCommand:
        if (m_fRestricted && !AskPassword(1))
            return 1;
        // Only the user type flips; the restriction stays as it is, even after a password was
        // given.
        m_fUserType1 = m_fUserType1 ? 0 : 1;
        WriteModes();
        return 1;
    case eRestrictedCommand:
        // Choosing it again while already restricted needs no password, but still resets the user
        // type to 0.
        if (!m_fRestricted && !AskPassword(0))
            return 1;
        m_fUserType1 = 0;
        m_fRestricted = 1;
        WriteModes();
        return 1;
    case eBasicCommand:
        if (m_fRestricted && !AskPassword(1))
            return 1;
        m_fUserType1 = 0;
        m_fRestricted = 0;
        WriteModes();
        return 1;
    case eFullCommand:
        if (m_fRestricted && !AskPassword(1))
            return 1;
        m_fUserType1 = 1;
        m_fRestricted = 0;
        WriteModes();
        return 1;
    case eSplashCommand:
        // Flips the stored value: anything but 1 counts as off and becomes 1.
        AppIni().WriteInt(CIniFile::ePrivate, CStr(L"ShowSplash"), IsSplashWanted() ? 0 : 1);
        return 1;
    case eEditViewCommand:
        m_fAlwaysOpenEditView = !m_fAlwaysOpenEditView;
        WriteSwitch(L"AlwaysOpenEditView", m_fAlwaysOpenEditView);
        return 1;
    case eCupCommand:
    case eAsphaltCommand:
    {
        bool const fCup = pEvent->m_nId == eCupCommand;
        std::optional<bool>& flag = fCup ? m_pShowCupProperties : m_pShowAsphaltOption;
        // An absent setting counts as off, so the first use turns it on and gives it a value that
        // SaveOptions will keep.
        flag = !flag.value_or(false);
        WriteSwitch(fCup ? L"ShowCupProperties" : L"ShowAsphaltOption", *flag);
        // The option key follows in both directions here, whereas ReadOptional only ever sets it.
        int const iKey = fCup ? eCupOptionKey : eAsphaltOptionKey;
        *flag ? SetOptionKey(iKey) : ClearOptionKey(iKey);
        return 1;
    }
    case eBalanceCommand:
        if (auto const pfn = GetHooks().m_pfnEditBalance)
            pfn();
        return 1;
    case eSignalCommand:
        if (auto const pfn = GetHooks().m_pfnEditSignalNames)
            pfn();
        return 1;
    case eDegasCommand:
        m_fShowDegasConditions = !m_fShowDegasConditions;
        WriteSwitch(L"ShowDegasConditions", m_fShowDegasConditions);
        return 1;
    case eShieldCommand:
        m_fWarnIfNoShield = !m_fWarnIfNoShield;
        WriteSwitch(L"WarnIfNoShield", m_fWarnIfNoShield);
        return 1;
    default:
        m_fUserType1 = 1;
        m_fRestricted = 0;
        WriteModes();
        return 1;
    }
}

int CFileSubsystem::OnCommandUpdate(zEvent*)
{
    if (!m_pMenu)
        return 0;
    m_pMenu->CheckMenuItem(eUserTypeCommand, m_fUserType1 != 0);
    m_pMenu->CheckMenuItem(eRestrictedCommand, m_fRestricted != 0);
    // Basic and full are the two unrestricted states, told apart by the user type. With user type
    // 1 and the restriction both on, neither is checked, but the first two items are.
    m_pMenu->CheckMenuItem(eBasicCommand, !m_fUserType1 && !m_fRestricted);
    m_pMenu->CheckMenuItem(eFullCommand, m_fUserType1 && !m_fRestricted);
    m_pMenu->CheckMenuItem(eSplashCommand, IsSplashWanted());
    m_pMenu->CheckMenuItem(eDegasCommand, m_fShowDegasConditions);
    m_pMenu->CheckMenuItem(eShieldCommand, m_fWarnIfNoShield);
    m_pMenu->CheckMenuItem(eEditViewCommand, m_fAlwaysOpenEditView);
    if (m_pShowCupProperties)
        m_pMenu->CheckMenuItem(eCupCommand, *m_pShowCupProperties);
    if (m_pShowAsphaltOption)
        m_pMenu->CheckMenuItem(eAsphaltCommand, *m_pShowAsphaltOption);
    // Lets the hook's owner adapt the file menu to the restriction at each update.
    if (auto const pfn = GetHooks().m_pfnUpdateFileMenu)
        pfn(m_fRestricted != 0);
    return 0;
}
