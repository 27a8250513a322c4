// CCoordSubset: the base of every document and document part. A part is a persistent
// record kept as one segment of a container file under its type code, and a client of
// the data hub (the open-file manager), so that every window on the same segment of the
// same file stays consistent: an editing part refuses a second editor (unless it edits
// only its own segment, EEditShare) and hands readers its unsaved data. A document is a top-level
// part that holds the file; its sections are child parts that use their root's file. A part owns
// its option-set copy, not its children: the derived document deletes those.
//
// Hub modes as parts use them: 1 read (a part's own segment key), 2 passive, 3 read-only
// opening, 4 edit, 8 and 9 further editing modes. Editable means 4, 8 or 9; saving to the
// own file needs 4 or 9; answering data requests needs 4 or 8.
//
// Opening documents: OpenDocumentFile picks the main document type of a file from the
// factory registry (subsetfactory.h); CreateDocumentForType makes one type.
//
// What the part base asks of the layers above (the file subsystem, the document frame,
// the main frame) goes through the hooks below, which those install at start-up.
#pragma once

#include "cstr.h"
#include "filemanager.h"
#include "filespec.h"
#include "hub.h"
#include "subsetfactory.h"
#include "subsetkey.h"
#include "subsetoptions.h"

#include <cstdint>
#include <memory>
#include <set>

class CContainer; // the document frame
class CSubsetFile;

// A file type linked with a part; the main frame reads them.
struct SLinkedType
{
    std::uint16_t m_uwFileType = 0;
    std::int32_t m_lData = 0;

    friend bool operator<(SLinkedType const& a, SLinkedType const& b)
    {
        return a.m_uwFileType != b.m_uwFileType ? a.m_uwFileType < b.m_uwFileType
                                                : a.m_lData < b.m_lData;
    }
};

class CCoordSubset : public CFileVXI
{
public:
    enum : int
    {
        eModeRead = 1,
        eModePassive = 2,
        eModeReadOnly = 3,
        eModeEdit = 4,
        eModeEditShared = 8,
        eModeEditOwn = 9
    };
    enum : unsigned int
    {
        eTextReadOnlyFile = 1398,
        eTextFolderMissing = 2646,
        eTextFileNotWritable = 2647
    };

    // A child part: uses its parent's hub and file.
    explicit CCoordSubset(CCoordSubset* pParent);
    // A top-level part without file.
    explicit CCoordSubset(CFileManager* pHub);
    // How an editing part holds its file: the whole of it, so that it refuses a second
    // editor, or only its own segment of a file that several parts keep their segments in
    // (a unit's state file), so that it lets every other part open the file for edit too,
    // whichever of them comes first.
    enum class EEditShare
    {
        eWholeFile,
        eOwnSegment
    };

    // A top-level part bound to a path: the file is opened now; ConnectAndLoad or
    // Connect follows.
    CCoordSubset(CFileManager* pHub, CFileSpec const& path, int iMode, int iFlag,
                 EEditShare eShare = EEditShare::eWholeFile);
    ~CCoordSubset() override;

    int OnRequest(SSubsetKey const& key, CBaseRequest& request) override;
    bool IsEditable() override;

    virtual int ShowOpenError();
    virtual int LoadFrom(CFileSpec const& path, int iMode);
    virtual int Save(CFileSpec const& path);
    virtual int MoveToFile(CFileSpec const& path, int iMode);
    virtual int CommitIfWritable();
    // Just before the part is read from its root file.
    virtual void OnLoad(CSubsetFile& /*rootFile*/) {}
    virtual std::int16_t Reload(CSubsetFile* pFile);
    virtual std::int16_t WriteSegment(CSubsetFile* pFile);
    virtual int CreateEditors(CContainer* /*pFrame*/) { return 0; }
    // A frame that owns the part, or null when the part is not editable.
    virtual CContainer* OpenEditor();
    virtual int CreateBasicEditor(CContainer* pFrame) { return CreateEditors(pFrame); }
    virtual int GetReportCount() { return 0; }
    virtual CStr GetReportName(int /*iIndex*/) { return CStr(); }
    virtual std::int16_t ShowReport(CContainer* /*pFrame*/, int /*iIndex*/) { return 0; }
    virtual void OnFrameNotify(CContainer* /*pFrame*/, std::uint16_t /*uwCode*/) {}
    virtual CStr const& GetTitle() { return m_sTitle; }
    virtual void SetTitle(CStr const& sText) { m_sTitle = sText; }
    virtual bool QueryOne(int /*iArgument*/) { return false; }
    // At the end of ConnectAndLoad and Connect.
    virtual void OnLoaded() {}

    void ConnectAndLoad();
    void Connect();
    std::int16_t IsLoaded() const { return m_fLoaded; }
    CCoordSubset* GetRoot();
    CCoordSubset* GetParent() const { return m_pParent; }
    CSubsetFile* GetRootFile();
    SSubsetKey GetRootKey();
    SSubsetKey const& GetKey() const { return m_Key; }
    CFileSpec const& GetFileSpec();
    int GetOpenMode();
    int GetRootFileError();
    CStr GetCreatorName();
    bool IsType(std::uint16_t uwCode);
    CCoordSubset* FindChild(std::uint16_t uwCode);
    bool IsDefaultDocument();
    bool MatchesLinkedType(CFileSpec const& path);
    std::set<SLinkedType>& GetLinkedTypes() { return m_setLinkedTypes; }
    CSubsetOptions const& GetOptionSet();
    std::uint16_t Load();
    std::set<CCoordSubset*> const& GetChildren() const { return m_setChildren; }
    bool IsInEditor() const { return m_fInEditor; }
    void SetInEditor(bool fInEditor) { m_fInEditor = fInEditor; }
    CFileManager* GetFileManager() const;

    // The hooks of the layers above; null entries answer false or null.
    struct SHooks
    {
        // The path of the file subsystem's default document of a type; false when there
        // is no file subsystem or no such document.
        bool (*m_pfnGetDefaultDocumentPath)(std::uint16_t uwType, CFileSpec& path) = nullptr;
        // Whether the application's main window is the main frame.
        bool (*m_pfnIsMainFrame)() = nullptr;
        // Makes a document frame that owns the part and creates its window.
        CContainer* (*m_pfnOpenEditor)(CCoordSubset* pPart) = nullptr;
    };
    // Each owner fills in its own entries.
    static SHooks& GetHooks();

protected:
    std::int16_t m_fLoaded = 0;
    CCoordSubset* m_pParent = nullptr;
    CSubsetFile* m_pFile = nullptr;
    SSubsetKey m_Key;
    bool m_fInEditor = false;
    CStr m_sTitle;
    CFileSpec m_Spec;
    std::set<CCoordSubset*> m_setChildren;
    std::set<SLinkedType> m_setLinkedTypes;
    std::unique_ptr<CSubsetOptions> m_pOptions;

private:
    EEditShare m_eShare = EEditShare::eWholeFile;

    void FillAttributesFromCache(CFileSpec const& path);
    void SelectOptions();
    // The part's and its children's segment keys follow the root to another file, so
    // that the old file's readers no longer reach them.
    void Rekey();
    void Bind(bool fReopen, bool fRead);
};

// ConnectAndLoad when the root file holds the part's segment, else Connect: a file that does
// not have the part yet (a new file, a sample file without a sample-ID control, a unit's
// state file before the part's first use) is no read error; the part starts cleared and
// its first save adds it. True when the segment was there and read.
bool ConnectAndLoadIfStored(CCoordSubset& part);

// The hub the document factories make their documents with: the file subsystem's open-file
// manager, installed at start-up (tests install their own).
void SetDocumentFileManager(CFileManager* pManager);
CFileManager* GetDocumentFileManager();

CCoordSubset* OpenDocumentFile(CFileSpec const& path, int iMode, std::int16_t iReportErrors);
CCoordSubset* CreateDocumentForType(std::uint16_t uwType, CFileSpec const& path, int iMode,
                                    std::int16_t iReportErrors);
// Paths compare as the hub compares them, case-sensitively: a path differing only in
// case names another file.
bool SubsetKeyDiffers(SSubsetKey const& a, SSubsetKey const& b);

namespace NMeta
{
struct STypeValue;
// The description tree of a document part by the registration of its exact run-time type:
// the empty node for a null part and for a type without a registration of its own, so
// that nothing is ever recorded as changed for it.
STypeValue Describe(CCoordSubset const* pPart);
} // namespace NMeta
