// CMainFrameBase: the program's one main window, an MDI frame whose client holds every
// document frame, report window and instrument window. It is also the road by which menu
// commands (kind 9 on the main menu's event server) and the program's own window messages
// (kind 10 on the frame's own server) reach the code, keeps the lists of open document
// frames and report windows, decides whether the program may close, paints the empty
// client, and keeps the registry of document kinds (which type codes exist, their file
// patterns, the types that belong to a main document, the statuses that make a sample
// reportable, the export functions).
//
// The application object makes it once and it lives as long as its window; it owns
// neither the frames it lists nor the main menu. While it lives it is the document frames'
// main window (framehooks.h). What it asks of the instrument system and
// the interpreter goes through GetMainFrameHooks(), which the program's start-up fills.
#pragma once

#include "cstr.h"
#include "eventserver.h"
#include "fileattr.h"
#include "filespec.h"
#include "framehooks.h"
#include "sampleevents.h"
#include "windowplacementstore.h"
#include "winpaint.h"
#include "winpicture.h"
#include "winsubclass.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <utility>
#include <vector>

class CContainer;
class CCoordSubset;
class CExportOptions;
class CFileSelector;
class CReportDest;
class IDeviceContext;
class zMenu;

// Once set, no menu command is fired any more.
extern std::uint8_t g_fClosing;

// A report window as the main frame lists it; the report window implements it.
class CReportFrameIf
{
public:
    virtual ~CReportFrameIf() = default;
    virtual CWnd* GetReportWnd() = 0;
};

// The instrument system and the interpreter, as the main frame reaches them; null entries
// do nothing (and let the program close).
struct SMainFrameHooks
{
    void (*m_pfnSetRetransmitTimeout)(std::uint32_t ulMs) = nullptr;
    void (*m_pfnStartInstrumentManager)(int iManager) = nullptr;
    bool (*m_pfnCanInstrumentsClose)(int iManager) = nullptr;
    void (*m_pfnShutDownInstruments)() = nullptr;
    // Sets the interpreter's home folder unless one is set already.
    void (*m_pfnSetInterpreterHome)(CStr const& sFolder) = nullptr;
    // Whether the signed-in user may do everything (a user type 1 role).
    bool (*m_pfnIsUserAllowed)() = nullptr;
};
SMainFrameHooks& GetMainFrameHooks();

struct SDocumentKind
{
    bool m_fMainDocument = false;
    bool m_fStampApplication = false;
    CStr m_sPattern;
};

struct SStripSize
{
    int m_iWidth = 0;
    int m_iHeight = 0;
};
// A one-line strip (header, status line) as wide as the window's client, 23 high.
SStripSize CalcStripSize(CWnd* pWnd);

class CMainFrameBase : public CSubclassWnd,
                       public CEventServer,
                       public CSampleEvtNotify,
                       public CFrameMainWindow
{
public:
    enum : unsigned int
    {
        eFrameResourceId = 128,
        eDefaultIconId = 220,
        eFirstCommTimeoutMessage = 1334,
        eLastCommTimeoutMessage = 1344,
        eCloseEventId = 16,
        eServiceTimerId = 12,
        eNoInstrumentText = 1990,
        // Commands of this frame.
        eCloseReportsCommand = 1019,
        eShowLogCommand = 1091,
        eFrameCommand = 1300,
        eListCommand = 1011,
        eExportCommand = 1016,
        eReportSamplesCommand = 1018,
        eOpenReportsCommand = 1030,
        eImportCommand = 1017,
        eOpenCommand = 1035,
        eNewCommand = 1293,
        eNewFolderCommand = 1294,
        eAuditCommand = 1295,
        eSaveAsCommand = 1000,
        eSaveAllCommand = 1001,
        eSaveCommand = 1002,
        eCloseCommand = 1003,
        eCloseAllCommand = 1004,
        eEditDefaultCommand = 1033,
        // A report window's own commands, which the file menu passes on to the active one.
        eReportSaveCommand = 57603,
        eReportSaveAsCommand = 57604,
        ePrintCommand = 57607,
        ePrintPreviewCommand = 57609,
        eAppExitCommand = 57665,
        // The library manager, the help menu, the user's tools and the Window menu.
        eLibraryManagerCommand = 1101,
        eProductPageCommand = 1298,
        eMakerWebSiteCommand = 1301,
        eManualCommand = 1303,
        eVideoPageCommand = 1304,
        eFirstToolCommand = 1400,
        eAboutCommand = 57664,
        eHelpCommand = 57670,
        eNextWindowCommand = 57680,
        eFirstWindowCommand = 65280,
        eMoreWindowsCommand = 65289,
        eHelpFileText = 1020,
        eFileOpenFailedText = 1402,
        eWebPageFailedText = 1953,
        eMoreWindowsText = 30368,
        eStatusBarId = 0xE801,
        eIdleStatusText = 57345,
        eStatusBarHeight = 23
    };
    // Texts of the file commands.
    enum : unsigned int
    {
        eCombinedFilterText = 1330,
        eCannotCreateText = 1397,
        eSaveFailedText = 1398,
        eNoKindText = 1406,
        eOpenTitleText = 1613,
        eOpenElsewhereText = 1772,
        eNotWritableText = 2647,
        eOpenFailedText = 2719,
        eMayNotSaveKindText = 3661,
        eNoDocumentText = 30388
    };
    // The two events the main frame fires on document frames' observers.
    enum : int
    {
        eFrameReplacedEvent = 1,
        eFrameChangedEvent = 2
    };
    static constexpr TColorRef s_cr3dDarkShadow = s_crDarkShadow; // system colour 21
    static constexpr int s_iCenterAlpha = 37;

    // Makes a new document frame for command 1300; null: none.
    using TFrameCommand = CContainer* (*)(CMainFrameBase* pFrame, int iArg);
    using TExporter = std::function<bool(std::vector<CFileSpec> const& files,
                                         CReportDest& destination, CExportOptions& options)>;
    using TExporterMap = std::map<int, TExporter>;
    using TCompanions = std::map<CStr, std::uint16_t, bool (*)(CStr const&, CStr const&)>;

    CMainFrameBase(int iIconId, TFrameCommand pfnFrameCommand);
    ~CMainFrameBase() override;

    // Loads the pictures and creates the window with its MDI client; false when it cannot.
    bool Create(CWinModel& model, SRect const& rect);

    virtual int SetUpFrame();
    virtual void UpdateMenuStates();
    virtual std::uint16_t SelectNewDocumentType(bool* pfOk);
    virtual std::uint16_t ResolveDocumentType(CFileSpec const& path, bool fWithCaption, bool* pfOk);
    virtual std::uint16_t SelectDefaultDocumentType(bool* pfOk);
    virtual int RunFrameCommand(int iArg);
    // Asks every document frame, newest first, once each; true when all agreed.
    virtual bool CloseAllDocuments(bool fForced);

    void OnSampleSaved(CFileSpec const& path, CSubsetFile* pFile) override;

    // A close the program asks for: the text shows first, and refusals do not stop it.
    int RequestClose(std::uint16_t uwMessageId);
    void AddDocumentFrame(CContainer* pFrame) override;
    void RemoveDocumentFrame(CContainer* pFrame) override;
    // Save as on a frame whose document is of a registered kind; true when it was saved.
    bool SaveRegisteredDocumentAs(CContainer* pFrame, bool fReopen) override;
    void AddReportFrame(CReportFrameIf* pFrame);
    void RemoveReportFrame(CReportFrameIf* pFrame);
    CContainer* FindOpenDocument(CFileSpec const& path);
    bool IsDocumentOpen(CFileSpec const& path) { return FindOpenDocument(path) != nullptr; }
    CContainer* GetActiveDocumentFrame(std::uint16_t uwType, bool fExact);
    // The report window that is the active MDI child; null when none is.
    CReportFrameIf* GetActiveReportFrame() const;
    void RestoreMainWindowPos();

    std::vector<CContainer*> const& GetDocumentFrames() const { return m_vecDocFrames; }
    std::vector<CReportFrameIf*> const& GetReportFrames() const { return m_vecReportFrames; }
    zMenu* GetMainMenu() const;
    CWnd* GetMdiClient() const;
    CWnd* GetStatusBar() const;
    bool HasBackground() const { return m_fNoBackground == 0; }
    bool HasCenterPicture() const { return m_fNoCenterPicture == 0; }
    SPicture const& GetCenterPicture() const { return m_imgCenter; }
    void SetProductPageUrl(CStr const& s) { m_sProductPageUrl = s; }
    CStr const& GetProductPageUrl() const { return m_sProductPageUrl; }
    CFileSpec const& GetDefaultSampleSpec() const { return m_DefaultSampleSpec; }
    void SetMakerWebSiteUrl(CStr const& s) { m_sMakerWebSiteUrl = s; }
    CStr const& GetMakerWebSiteUrl() const { return m_sMakerWebSiteUrl; }

    // The user's tools from "menu.txt" beside the help file, before the last item of the
    // menu's last pop-up; the tool of command 1400 + i is entry i.
    void LoadToolsMenu();
    std::vector<CFileSpec> const& GetTools() const { return m_vecTools; }
    int RunTool(zEvent* pEvent);
    int OnHelpFile(zEvent* pEvent);
    int OnManual(zEvent* pEvent);
    int OnVideoPage(zEvent* pEvent);
    int OnProductPage(zEvent* pEvent);
    int OnMakerWebSite(zEvent* pEvent);
    int OnAbout(zEvent* pEvent);
    int OnLibraryManager(zEvent* pEvent);
    int OnNewFolder(zEvent* pEvent);
    // The help file beside the program, as a full path.
    static CFileSpec GetHelpFileSpec();
    // A file text of "menu.txt" ("sub\\tool.exe") under the folder of the file.
    static CFileSpec GetToolFileSpec(CStr const& sMenuFolder, CStr const& sFileText);

    // The Window menu: brought up to date each time the main menu opens.
    void BuildWindowList();
    void OnWindowCommand(unsigned int uId);
    int OnNextWindow(zEvent* pEvent);
    CMenu* GetWindowPopup() const;
    // The shown MDI children, top of the z-order first.
    std::vector<TWndHandle> GetShownMdiChildren() const;
    // The shown MDI children in the menu's order, those it has not seen yet at the end.
    std::vector<TWndHandle> GetWindowMenuOrder() const;
    std::list<TWndHandle> const& GetWindowMenuList() const { return m_lstWindowMenu; }
    void ActivateMdiChild(TWndHandle hChild);

    // Document kinds.
    void RegisterDocumentKind(std::uint16_t uwMainType, std::uint16_t uwType, CStr const& sPattern,
                              bool fMainDocument, bool fStampApplication);
    void RegisterStatusMask(std::uint16_t uwType, int iMask);
    void SetExporters(TExporterMap const& exporters);
    int GetStatusMask(std::uint16_t uwType) const;
    int GetStatusMaskAll() const { return m_nStatusMask; }
    struct SFoundKind
    {
        std::uint16_t m_uwType = 0;
        bool m_fFound = false;
    };
    SFoundKind FindKindByExtension(CStr const& sPath, CCoordSubset* pPart);
    std::uint16_t GetMainTypeOf(std::uint16_t uwType) const;
    bool IsMainDocumentPath(CFileSpec const& path) const;
    bool ResolveTypeOfPath(std::uint16_t* puwType, CFileSpec const& path);
    CCoordSubset* CreateCheckedDocument(std::uint16_t uwType, CFileSpec const& path);
    CCoordSubset* OpenTypedDocument(CFileSpec const& path);
    void RememberAttributes(CStr const& sPath, CFAttrGroup const& attributes);
    void ForgetAttributes(CStr const& sPath) override;
    CStr GetPendingAttribute(CStr const& sPath, int iAttribute) const;
    std::map<std::uint16_t, SDocumentKind> const& GetKinds() const { return m_mapKinds; }
    std::map<std::uint16_t, TCompanions> const& GetCompanions() const { return m_mapCompanions; }
    TExporterMap const& GetExporters() const { return m_mapExporters; }

    // File commands (filecommands.cpp).
    int OnNewDocument(zEvent* pEvent);
    int OnOpenDocuments(zEvent* pEvent);
    int OnSaveDocument(zEvent* pEvent);
    int OnSaveAllDocuments(zEvent* pEvent);
    int OnSaveDocumentAs(zEvent* pEvent);
    int OnPrintReport(zEvent* pEvent);
    int OnPreviewReport(zEvent* pEvent);
    int OnCloseDocument(zEvent* pEvent);
    int OnCloseAllDocuments(zEvent* pEvent);
    int OnEditDefaultDocument(zEvent* pEvent);
    // A new document of the type, not yet in a frame; null (and said) when none was made.
    CCoordSubset* CreateNewDocument(std::uint16_t uwType);
    // The frame takes the document; a document that did not load is deleted.
    CContainer* OpenNewDocumentEditor(CCoordSubset* pPart);
    CContainer* NewDocumentOfType(std::uint16_t uwType);
    // 0 nothing saved, 1 saved under its own path, 2 under a new one (the frame may have been
    // replaced), 3 through the part's linked type.
    int SaveDocumentAs(CContainer* pFrame, bool fReopen);
    // The empty path when cancelled.
    CFileSpec ChooseSaveAsPath(CCoordSubset* pPart);
    CCoordSubset* ReopenDocumentAs(CContainer* pFrame, std::uint16_t uwType, CFileSpec const& path);
    void UpdateFileMenu(bool fRestricted);
    void AddRegisteredFilters(CFileSelector* pSelector);
    // The filter of every registered kind whose extension has a file type, libraries too.
    void AddTypeFilters(CFileSelector* pSelector);
    // The registered filters, one joining them all, and all files.
    void AddDocumentFilters(CFileSelector* pSelector);
    void AddSaveAsFilters(CCoordSubset* pPart, CFileSelector* pSelector);

    // Report, export, list and import commands (reportcommands.cpp).
    int OnReportSamples(zEvent* pEvent);
    int OnExportSamples(zEvent* pEvent);
    int OnOpenReports(zEvent* pEvent);
    int OnListFiles(zEvent* pEvent);
    int OnAuditTrail(zEvent* pEvent);
    int OnImportDataFiles(zEvent* pEvent);
    // The files of each application with an exporter to that exporter, in ascending
    // application number, until one fails; the others are left out.
    void ExportSampleFiles(std::vector<CFileSpec> const& files);
    // The sources with their targets in the folder ("name.SMP") that may be written: a frame
    // showing a target must close, an existing target is replaced only when the user says
    // Yes, and Cancel leaves out the files after it too.
    std::vector<std::pair<CFileSpec, CFileSpec>> ChooseImportTargets(std::vector<CStr> const& paths,
                                                                     CFileSpec const& targetFolder);
    // Imports every sample of each source, opens the last converted one, posts the summary.
    void ImportFiles(std::vector<std::pair<CFileSpec, CFileSpec>> const& pairs);
    // The folder of the selector info of the data kind with the pattern as file name.
    static CFileSpec GetKindFolderSpec(int iKind, CStr const& sPattern);

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    virtual void BindFrameCommands();
    void OnInitMenu(TWParam wMenu);
    void OnInitMenuPopup(TWParam wPopup, bool fSystemMenu);
    // The status bar's text; an empty one is the idle text.
    void SetStatusText(CStr const& sText);
    // False when the close was refused.
    bool OnClose();
    bool OnEraseMDIClientBackground(IDeviceContext& dc);
    int OnCommTimeoutMessage(zEvent* pEvent);
    int OnShowLogCommand(zEvent* pEvent);
    int OnCloseReportsCommand(zEvent* pEvent);
    int OnFrameCommandEvent(zEvent* pEvent);
    bool IsUserAllowed() const;
    // The target to the system's opener; a failure shows the text with the target and the
    // error number. Answers that number, 0 when the opener started.
    int OpenWithSystem(CStr const& sTarget, unsigned int uFailureText);
    // The status bar along the bottom, the MDI client above it.
    void LayOutChildren();
    void CreateDocumentFrameWindow(CContainer* pFrame);
    void OpenOneDocument(CFileSpec const& path, bool fDefaultChosen);
    // Attribute 0 of the saved file (and the folder's cache) names the type's application.
    static void StampApplication(CCoordSubset& saved, CFileSpec const& path, std::int16_t iType);

    // The MDI client's erasing comes to the frame.
    class CClientHook : public CSubclassWnd
    {
    public:
        explicit CClientHook(CMainFrameBase& frame) : m_frame(frame) {}

    protected:
        TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    private:
        CMainFrameBase& m_frame;
    };

    std::uint16_t m_fForcedClose = 0;
    std::uint16_t m_nCloseMessageId = 0;
    SPicture m_imgBackground;
    SPicture m_imgCenter;
    int m_fNoBackground = 1;
    int m_fNoCenterPicture = 1;
    std::vector<CContainer*> m_vecDocFrames;
    std::vector<CReportFrameIf*> m_vecReportFrames;
    std::list<TWndHandle> m_lstWindowMenu; // handles: an entry may outlive its window
    std::vector<CFileSpec> m_vecTools;
    CWindowPlacementStore m_Placement;
    std::map<std::uint16_t, SDocumentKind> m_mapKinds;
    int m_nStatusMask = 0;
    std::map<std::uint16_t, int> m_mapStatusMasks;
    TExporterMap m_mapExporters;
    std::map<CStr, CFAttrGroup> m_mapPendingAttributes; // paths compare as the hub's do
    int m_fInSampleEvent = 0;
    std::map<std::uint16_t, TCompanions> m_mapCompanions;
    CStr m_sProductPageUrl;
    CStr m_sMakerWebSiteUrl;
    int m_nIconId;
    TFrameCommand m_pfnFrameCommand;
    CFileSpec m_DefaultSampleSpec;
    CClientHook m_ClientHook;
    zMenu* m_pBoundMenu = nullptr;
    bool m_fSaveAsBound = false;
};

// The main frame while it exists, else null.
CMainFrameBase* GetMainFrame();
