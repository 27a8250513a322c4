// CFileSubsystem: the one object through which the program reaches its files. It owns the
// open-file manager (the data hub of every document), one selector record per data kind
// (working folder, pattern and list settings of samples, methods, scripts, reports...),
// the default document of each document type, the
// user's file options in the "private" section of the program's settings and the menu
// commands that change them. Start-up makes one (g_pFileSubsystem), sets it up, creates
// the default documents through it and deletes it at exit, which saves the options.
//
// While it exists it is the hub the document factories make their documents with, and it
// tells the part base which file is the default document of a type.
#pragma once

#include "cstr.h"
#include "fileselectorinfo.h"
#include "filespec.h"
#include "reportlist.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CCoordSubset;
class CFileManager;
class CIdleQueue;
class CIniFile;
class zMenu;
struct zEvent;

// What the file subsystem asks of the application for its default documents.
class CFileSubsystemApp
{
public:
    virtual ~CFileSubsystemApp() = default;
    // The first default document (the default sample) for the path; null when none.
    virtual CCoordSubset* CreateDefaultSample(CFileManager& manager, CFileSpec const& path,
                                              int iMode) = 0;
    // Further default documents, asked for until one answers null.
    virtual CCoordSubset* CreateDefaultDocument(CFileManager& /*manager*/,
                                                CFileSpec const& /*path*/, int /*iMode*/)
    {
        return nullptr;
    }
};

// The remembered destinations of reports, printouts, lists and exports (0, 1 or 2).
struct SDestinationSettings
{
    std::int16_t m_iReport = 0;
    std::int16_t m_iPrint = 0;
    std::int16_t m_iList = 0;
    std::int16_t m_iExport = 2;
};
SDestinationSettings& GetDestinationSettings();

class CFileSubsystem
{
public:
    enum : int
    {
        eFirstKind = 1,
        eLastKind = 21,
        eLibraryKind = 9,
        eCupOptionKey = 27,
        eAsphaltOptionKey = 28,
        eDefaultDocumentMode = 4
    };
    enum : unsigned int
    {
        eUserTypeCommand = 1092,
        eRestrictedCommand = 1093,
        eBasicCommand = 1094,
        eFullCommand = 1095,
        eSplashCommand = 1096,
        eEditViewCommand = 1102,
        eCupCommand = 1103,
        eAsphaltCommand = 1104,
        eBalanceCommand = 1105,
        eSignalCommand = 1106,
        eDegasCommand = 1183,
        eShieldCommand = 1184
    };

    // The dialogs and the main frame's menu that the commands reach; the shell installs
    // them. Without a password dialog the protected commands change nothing.
    struct SHooks
    {
        // Mode 1 checks the option password, mode 0 sets a new one; true when accepted.
        bool (*m_pfnAskOptionPassword)(int iMode) = nullptr;
        void (*m_pfnEditBalance)() = nullptr;
        void (*m_pfnEditSignalNames)() = nullptr;
        void (*m_pfnUpdateFileMenu)(bool fRestricted) = nullptr;
    };
    static SHooks& GetHooks();

    explicit CFileSubsystem(CStr const& sModel);
    // Saves the options, then lets go of the report lists, the default documents and the
    // open-file manager.
    virtual ~CFileSubsystem();
    CFileSubsystem(CFileSubsystem const&) = delete;
    CFileSubsystem& operator=(CFileSubsystem const&) = delete;

    void SetUp();
    bool CreateDefaultDocuments(CFileSubsystemApp& application);
    virtual void BindMenuCommands();

    CFileSelectorInfo& GetSelectorInfo(int iKind);
    CFileSelectorInfo& GetSelectorInfoForFileType(int iFileType);
    CFileSelectorInfo& GetSelectorInfoForKind(int iLibraryGroup);
    CStr GetTypeDirectory(int iLibraryGroup);
    bool HasSelectorInfo(int iKind) const;
    // The data kind a file type's records live under; 0 for the default record.
    static int GetKindForFileType(int iFileType);

    CCoordSubset* GetTypeData(std::uint16_t uwType) const;
    std::uint16_t GetTypeForDefaultPath(CFileSpec const& path) const;

    // The first list registered for a type stays; the subsystem owns every list it is given.
    void RegisterReportList(std::uint16_t uwType, std::unique_ptr<CReportListBase> pList);
    CReportListBase* GetReportList(std::uint16_t uwType) const;

    bool IsApplicationFileOfKind(CFileSpec const& path, int iKind);
    bool IsApplicationFileOfKind1(CFileSpec const& path)
    {
        return IsApplicationFileOfKind(path, 1);
    }
    bool IsApplicationFileOfKind2(CFileSpec const& path)
    {
        return IsApplicationFileOfKind(path, 2);
    }
    bool IsSplashWanted() const;
    bool IsAlwaysOpenEditView() const { return m_fAlwaysOpenEditView; }

    CFileManager& GetFileManager() const { return *m_pFileManager; }
    bool IsSetUp() const { return m_fSetUp != 0; }

    int m_fSetUp = 0;
    std::int16_t* m_pReportDest;
    std::int16_t* m_pPrintDest;
    std::int16_t* m_pListDest;
    std::int16_t* m_pExportDest;
    int m_fUserType1 = 0;
    int m_fRestricted = 0;
    bool m_fShowDegasConditions = true;
    bool m_fWarnIfNoShield = true;
    bool m_fAlwaysOpenEditView = false;
    std::optional<bool> m_pShowCupProperties;
    std::optional<bool> m_pShowAsphaltOption;
    int m_nNewDocuments = 0;

protected:
    void LoadOptions();
    void SaveOptions() const;

    int OnCommand(zEvent* pEvent);
    int OnCommandUpdate(zEvent* pEvent);

    std::unique_ptr<CFileManager> m_pFileManager;
    std::map<int, std::shared_ptr<CFileSelectorInfo>> m_mapInfos;
    CCoordSubset* m_pDefaultDocument = nullptr;
    std::map<std::uint16_t, std::unique_ptr<CCoordSubset>> m_mapDefaults;
    std::map<std::uint16_t, std::unique_ptr<CReportListBase>> m_mapReportLists;
    std::vector<std::unique_ptr<CIdleQueue>> m_IdleQueues;
    zMenu* m_pMenu = nullptr;

private:
    CIniFile const* Ini() const;
    bool AskPassword(int iMode) const;
    void WriteModes() const;
    void WriteSwitch(wchar_t const* pszKey, bool fOn) const;
};

extern CFileSubsystem* g_pFileSubsystem;
