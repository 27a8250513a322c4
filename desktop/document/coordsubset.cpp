#include "coordsubset.h"

#include "documentlog.h"
#include "filetypes.h"
#include "hookregistry.h"
#include "subsetfile.h"
#include "typeregistry.h"

namespace
{
CCoordSubset::SHooks& Hooks()
{
    static CCoordSubset::SHooks s_Hooks;
    return s_Hooks;
}

CFileManager*& DocumentFileManager()
{
    static CFileManager* s_pManager = nullptr;
    return s_pManager;
}

NHooks::CRegistration const
    s_hookDefaultDocumentPath("CCoordSubset::SHooks::m_pfnGetDefaultDocumentPath",
                              &Hooks().m_pfnGetDefaultDocumentPath);
NHooks::CRegistration const s_hookIsMainFrame("CCoordSubset::SHooks::m_pfnIsMainFrame",
                                              &Hooks().m_pfnIsMainFrame);
NHooks::CRegistration const s_hookOpenEditor("CCoordSubset::SHooks::m_pfnOpenEditor",
                                             &Hooks().m_pfnOpenEditor);
NHooks::CRegistration const s_hookDocumentFileManager("SetDocumentFileManager",
                                                      &DocumentFileManager());

SSubsetKey FileKeyOf(CSubsetFile const& file)
{
    return SSubsetKey{0, file.GetPath().GetPath()};
}

// The type pairs (own type, code) a part also answers to; the relation runs one way.
struct SAlias
{
    std::uint16_t m_uwOwn;
    std::uint16_t m_uwCode;
};
SAlias const s_aAliases[] = {{300, 338}, {501, 341}, {625, 635}, {901, 900}, {1401, 1420}};
} // namespace

CCoordSubset::SHooks& CCoordSubset::GetHooks()
{
    return Hooks();
}

void SetDocumentFileManager(CFileManager* pManager)
{
    DocumentFileManager() = pManager;
}

CFileManager* GetDocumentFileManager()
{
    return DocumentFileManager();
}

CCoordSubset::CCoordSubset(CCoordSubset* pParent)
    : CFileVXI(pParent ? pParent->GetHub() : nullptr), m_pParent(pParent)
{
    if (m_pParent)
        m_pParent->m_setChildren.insert(this);
}

CCoordSubset::CCoordSubset(CFileManager* pHub) : CFileVXI(pHub) {}

CCoordSubset::CCoordSubset(CFileManager* pHub, CFileSpec const& path, int iMode, int iFlag,
                           EEditShare eShare)
    : CFileVXI(pHub), m_Spec(path), m_eShare(eShare)
{
    if (!pHub)
        return;
    m_pFile = pHub->OpenFor(this, path, iMode, static_cast<std::uint16_t>(iFlag));
    if (!m_pFile)
        return;
    FillAttributesFromCache(path);
    SelectOptions();
}

CCoordSubset::~CCoordSubset()
{
    if (m_pParent)
        m_pParent->m_setChildren.erase(this);
    // A child that outlives its parent must not reach back into it.
    for (CCoordSubset* pChild : m_setChildren)
        pChild->m_pParent = nullptr;
    if (CFileManager* pManager = GetFileManager())
        pManager->CloseAllFor(this);
}

CFileManager* CCoordSubset::GetFileManager() const
{
    return dynamic_cast<CFileManager*>(m_pHub);
}

void CCoordSubset::FillAttributesFromCache(CFileSpec const& path)
{
    CFileManager* pManager = GetFileManager();
    if (!path.IsComplete() || !pManager)
        return;
    if (m_pFile->GetAttribute(0).IsEmpty())
    {
        CStr const s = pManager->GetCachedAttribute(path, 0);
        if (!s.IsEmpty())
            m_pFile->SetAttribute(0, s);
    }
    if (m_pFile->GetAttribute(8).IsEmpty())
    {
        CStr s = pManager->GetCachedAttribute(path, 8);
        if (s.IsEmpty())
            s = m_pFile->GetAttribute(0);
        if (!s.IsEmpty())
            m_pFile->SetAttribute(8, s);
    }
}

void CCoordSubset::SelectOptions()
{
    CFileManager* pManager = GetFileManager();
    CStr const sOrigin = m_pFile->GetAttribute(8);
    CStr const sApplication = m_pFile->GetAttribute(0);
    auto const take = [this](CSubsetOptions const* p)
    { m_pOptions = p ? std::make_unique<CSubsetOptions>(*p) : nullptr; };
    if (pManager->IsPlatformApplication(0) && !sOrigin.IsEmpty())
    {
        if (HasSubsetOptions(sOrigin))
            take(FindSubsetOptions(sOrigin));
        return;
    }
    if (!sApplication.IsEmpty())
    {
        if (!HasSubsetOptions(sApplication))
            return;
        CStr sName = sApplication;
        if (!pManager->IsKnownApplication(sName))
            sName = pManager->GetApplicationName(0);
        take(FindSubsetOptions(sName));
        return;
    }
    take(GetCurrentSubsetOptions());
}

void CCoordSubset::Bind(bool fReopen, bool fRead)
{
    if (CSubsetFile* pRoot = GetRootFile(); pRoot && m_pHub)
    {
        m_fLoaded = 1;
        if (fReopen)
            pRoot->Reopen();
        m_Key = m_pHub->Connect(this, GetSubsetId(), pRoot->GetPath().GetPath(), eModeRead);
        OnLoad(*pRoot);
        if (fRead && pRoot->ReadSubset(this, true) == 0)
            Clear();
    }
    m_setLinkedTypes.clear();
    OnLoaded();
}

void CCoordSubset::ConnectAndLoad()
{
    Bind(true, true);
}

void CCoordSubset::Connect()
{
    Bind(false, false);
}

void CCoordSubset::Rekey()
{
    CSubsetFile* pRoot = GetRootFile();
    if (m_fLoaded && m_pHub && pRoot)
    {
        m_pHub->Disconnect(this, m_Key);
        m_Key = m_pHub->Connect(this, GetSubsetId(), pRoot->GetPath().GetPath(), eModeRead);
    }
    for (CCoordSubset* pChild : m_setChildren)
        pChild->Rekey();
}

CCoordSubset* CCoordSubset::GetRoot()
{
    CCoordSubset* p = this;
    while (p->m_pParent)
        p = p->m_pParent;
    return p;
}

CSubsetFile* CCoordSubset::GetRootFile()
{
    return GetRoot()->m_pFile;
}

SSubsetKey CCoordSubset::GetRootKey()
{
    CSubsetFile* pRoot = GetRootFile();
    return pRoot ? FileKeyOf(*pRoot) : GetEmptySubsetKey();
}

CFileSpec const& CCoordSubset::GetFileSpec()
{
    CSubsetFile* pRoot = GetRootFile();
    return pRoot ? pRoot->GetPath() : m_Spec;
}

int CCoordSubset::GetOpenMode()
{
    CSubsetFile* pRoot = GetRootFile();
    if (!pRoot || !m_pHub)
        return 0;
    return m_pHub->GetMode(GetRoot(), FileKeyOf(*pRoot));
}

int CCoordSubset::GetRootFileError()
{
    CSubsetFile* pRoot = GetRootFile();
    return pRoot ? pRoot->GetLastError() : 0;
}

CStr CCoordSubset::GetCreatorName()
{
    CSubsetFile* pRoot = GetRootFile();
    if (!pRoot)
        return CStr();
    CStr const& s = pRoot->GetAttribute(0);
    return s.IsEmpty() ? pRoot->GetAttribute(8) : s;
}

bool CCoordSubset::IsType(std::uint16_t uwCode)
{
    auto const uwOwn = static_cast<std::uint16_t>(GetSubsetId());
    if (uwOwn == uwCode)
        return true;
    for (SAlias const& a : s_aAliases)
        if (a.m_uwOwn == uwOwn && a.m_uwCode == uwCode)
            return true;
    return false;
}

CCoordSubset* CCoordSubset::FindChild(std::uint16_t uwCode)
{
    for (CCoordSubset* pChild : m_setChildren)
    {
        if (static_cast<std::uint16_t>(pChild->GetSubsetId()) == uwCode)
            return pChild;
        if (CCoordSubset* p = pChild->FindChild(uwCode))
            return p;
    }
    return nullptr;
}

bool CCoordSubset::IsDefaultDocument()
{
    CFileSpec path;
    auto const pfn = Hooks().m_pfnGetDefaultDocumentPath;
    return pfn && pfn(static_cast<std::uint16_t>(GetSubsetId()), path) && path == GetFileSpec();
}

bool CCoordSubset::MatchesLinkedType(CFileSpec const& path)
{
    auto const pfn = Hooks().m_pfnIsMainFrame;
    if (!pfn || !pfn())
        return false;
    CFileTypeData const types;
    for (SLinkedType const& linked : m_setLinkedTypes)
    {
        CFileSpec const pattern(types.FindByType(linked.m_uwFileType).m_sPattern);
        if (!pattern.GetExtension().IsEmpty() && pattern.IsSameExtension(path))
            return true;
    }
    return false;
}

CSubsetOptions const& CCoordSubset::GetOptionSet()
{
    static CSubsetOptions const s_Empty;
    CCoordSubset* pRoot = GetRoot();
    return pRoot->m_pOptions ? *pRoot->m_pOptions : s_Empty;
}

std::uint16_t CCoordSubset::Load()
{
    CSubsetFile* pRoot = GetRootFile();
    return pRoot ? static_cast<std::uint16_t>(pRoot->ReadSubset(this, false)) : 0;
}

bool CCoordSubset::IsEditable()
{
    int const iMode = GetOpenMode();
    return iMode == eModeEdit || iMode == eModeEditShared || iMode == eModeEditOwn;
}

int CCoordSubset::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    if (!m_fLoaded)
        return CBaseRequest::eNotConcerned;
    SSubsetKey const rootKey = GetRootKey();
    if (!rootKey.IsEmpty() && key == rootKey)
    {
        // Somebody opens the whole file.
        if (request.m_lKind != CBaseRequest::eKindConnect)
            return CBaseRequest::eNotConcerned;
        if (request.m_lMode == eModeReadOnly)
            return CBaseRequest::eAccept;
        if (request.m_lMode == eModeEdit)
            return GetOpenMode() == eModeEdit && m_eShare == EEditShare::eWholeFile
                       ? CBaseRequest::eRefuse
                       : CBaseRequest::eAccept;
        return CBaseRequest::eNotConcerned;
    }
    int const iMode = GetOpenMode();
    if (!m_Key.IsEmpty() && key == m_Key && request.m_lKind == CBaseRequest::eKindData &&
        (iMode == eModeEdit || iMode == eModeEditShared))
    {
        auto* pData = dynamic_cast<CDataRequest*>(&request);
        if (request.m_lPayload != CBaseRequest::ePayloadStream || !pData)
            return CBaseRequest::eRefuse;
        // Readers get the editor's unsaved data.
        return Write(pData->GetStream()) ? CBaseRequest::eAccept : CBaseRequest::eRefuse;
    }
    return CBaseRequest::eNotConcerned;
}

int CCoordSubset::ShowOpenError()
{
    if (m_fLoaded)
        return 0;
    CFileManager* pManager = GetFileManager();
    int iCode = pManager ? pManager->GetLastError() : 0;
    if (iCode == 0)
        iCode = GetRootFileError();
    ShowDocumentFileError(iCode, GetFileSpec().GetPath());
    return 1;
}

int CCoordSubset::LoadFrom(CFileSpec const& path, int iMode)
{
    if (!m_fLoaded)
        return 0;
    CSubsetFile* pRoot = GetRootFile();
    if (path.IsEmpty() || (pRoot && path == pRoot->GetPath()))
        return Reload(pRoot) != 0 ? 1 : 0;
    CFileManager* pManager = GetFileManager();
    CSubsetFile* pOther = pManager ? pManager->OpenFile(this, path, iMode, 0, 1) : nullptr;
    if (!pOther)
        return 0;
    CStr const sApplication = pRoot ? pRoot->GetAttribute(0) : CStr();
    CStr const sOrigin = pRoot ? pRoot->GetAttribute(8) : CStr();
    std::int16_t const iRead = Reload(pOther);
    if (pRoot)
    {
        if (!sApplication.IsEmpty())
            pRoot->SetAttribute(0, sApplication);
        if (!sOrigin.IsEmpty())
            pRoot->SetAttribute(8, sOrigin);
    }
    pManager->CloseFileFor(this, pOther);
    return iRead != 0 ? 1 : 0;
}

int CCoordSubset::Save(CFileSpec const& path)
{
    if (!m_fLoaded)
        return 0;
    CSubsetFile* pRoot = GetRootFile();
    if (path.IsEmpty() || (pRoot && path == pRoot->GetPath()))
    {
        int const iMode = GetOpenMode();
        if (iMode != eModeEdit && iMode != eModeEditOwn)
            return 0;
        CommitIfWritable();
        return WriteSegment(pRoot) != 0 ? 1 : 0;
    }
    CFileManager* pManager = GetFileManager();
    CSubsetFile* pTarget = pManager ? pManager->OpenFor(this, path, eModeEdit, 1) : nullptr;
    if (!pTarget)
        return 0;
    if (pRoot)
        pTarget->SetAttribute(8, pRoot->GetAttribute(8));
    CCoordSubset* const pParent = m_pParent;
    m_pParent = nullptr; // the write goes to the target
    pTarget->RemoveAllSegments();
    std::int16_t const iWritten = WriteSegment(pTarget);
    m_pParent = pParent;
    // The removal above took the attribute segment too; it goes back with the attributes.
    if (iWritten != 0)
        pTarget->Commit();
    if (m_pParent || IsDefaultDocument())
    {
        pManager->CloseFileFor(this, pTarget); // the target keeps a copy
        return iWritten != 0 ? 1 : 0;
    }
    int const iMode = pRoot ? GetOpenMode() : int(eModeEdit);
    if (pRoot)
        pManager->CloseFileFor(this, pRoot);
    m_pFile = pTarget;
    if (iMode != eModeEditShared)
        pManager->SetMode(this, FileKeyOf(*pTarget), iMode);
    m_Spec = path;
    Rekey();
    return iWritten != 0 ? 1 : 0;
}

int CCoordSubset::MoveToFile(CFileSpec const& path, int iMode)
{
    if (!m_fLoaded)
        return 0;
    CFileManager* pManager = GetFileManager();
    CSubsetFile* pNew = pManager ? pManager->OpenFor(this, path, iMode, 1) : nullptr;
    if (!pNew)
        return 0;
    if (m_pFile && m_pFile != pNew)
        pManager->CloseFileFor(this, m_pFile);
    m_pFile = pNew;
    m_Spec = path;
    Rekey();
    return 1;
}

int CCoordSubset::CommitIfWritable()
{
    if (!m_fLoaded)
        return 0;
    CSubsetFile* pRoot = GetRootFile();
    if (GetRoot()->GetOpenMode() == eModeEdit && pRoot && !pRoot->IsReadOnly())
        return pRoot->FlushAndRewind() ? 1 : 0;
    return 0;
}

std::int16_t CCoordSubset::Reload(CSubsetFile* pFile)
{
    if (!m_fLoaded || !pFile)
        return 0;
    std::int16_t const iRead = pFile->ReadSubset(this, true);
    if (iRead == 0)
        Clear();
    return iRead;
}

std::int16_t CCoordSubset::WriteSegment(CSubsetFile* pFile)
{
    if (!m_fLoaded || !pFile)
        return 0;
    return pFile->WriteSubset(this);
}

CContainer* CCoordSubset::OpenEditor()
{
    auto const pfn = Hooks().m_pfnOpenEditor;
    if (!IsEditable() || !pfn)
        return nullptr;
    return pfn(this);
}

bool ConnectAndLoadIfStored(CCoordSubset& part)
{
    CSubsetFile* pRoot = part.GetRootFile();
    if (pRoot && pRoot->GetSegmentIds().count(part.GetSubsetId()) != 0)
    {
        part.ConnectAndLoad();
        return part.IsLoaded() != 0;
    }
    part.Connect();
    return false;
}

CCoordSubset* CreateDocumentForType(std::uint16_t uwType, CFileSpec const& path, int iMode,
                                    std::int16_t iReportErrors)
{
    TSubsetFactoryRegistry const& registry = GetSubsetFactoryRegistry();
    auto const it = registry.find(uwType);
    if (it == registry.end() || !it->second.m_pfnFactory)
        return nullptr;
    CStr sApplication;
    if (CFileManager* pManager = GetDocumentFileManager())
    {
        pManager->ReopenFileForId(uwType);
        sApplication = pManager->GetApplicationName(static_cast<std::int16_t>(uwType));
        SelectSubsetOptions(sApplication);
    }
    CCoordSubset* pPart = it->second.m_pfnFactory(path, iMode);
    if (!pPart)
        return nullptr;
    if (!path.IsComplete())
        if (CSubsetFile* pRoot = pPart->GetRootFile())
            pRoot->SetAttribute(8, sApplication);
    if (!pPart->IsLoaded())
    {
        if (!path.FolderExists())
            ShowDocumentMessage(
                CStr(FormatFromStringId(CCoordSubset::eTextFolderMissing) % path.GetPath().Text()));
        else if (!path.IsWritable())
            ShowDocumentMessage(CStr(FormatFromStringId(CCoordSubset::eTextFileNotWritable) %
                                     path.GetPath().Text()));
        else if (iReportErrors)
            pPart->ShowOpenError();
    }
    return pPart;
}

CCoordSubset* OpenDocumentFile(CFileSpec const& path, int iMode, std::int16_t iReportErrors)
{
    CFileManager* pManager = GetDocumentFileManager();
    if (!pManager)
        return nullptr;
    CSubsetFile* pFile =
        pManager->OpenFile(nullptr, path, CFileManager::eModeRead, 1, CFileManager::eKindWritable);
    if (!pFile && pManager->GetLastError() == CFileManager::eErrNotWritable)
    {
        PostDocumentMessageOnce(
            CStr(FormatFromStringId(CCoordSubset::eTextReadOnlyFile) % path.GetPath().Text()));
        // A file that cannot be written is still read: reports and exports need no more.
        pFile = pManager->OpenFile(nullptr, path, CFileManager::eModeRead, 1,
                                   CFileManager::eKindReadOnly);
    }
    if (!pFile)
        return nullptr;
    if (!pFile->IsValid())
    {
        pManager->CloseFileFor(nullptr, pFile);
        return nullptr;
    }
    std::set<std::int16_t> const ids = pFile->GetSegmentIds();
    pManager->CloseFileFor(nullptr, pFile);

    int iMethod = -1;
    int iDocument = -1;
    int iBest = -1;
    int iBestLevel = 0;
    for (auto const& [uwType, entry] : GetSubsetFactoryRegistry())
    {
        if (ids.count(static_cast<std::int16_t>(uwType)) == 0)
            continue;
        if (entry.m_iLevel == 4)
            iMethod = uwType;
        else if (entry.m_iLevel == 3)
            iDocument = uwType;
        else if (entry.m_iLevel >= iBestLevel)
        {
            iBest = uwType;
            iBestLevel = entry.m_iLevel;
        }
    }
    int const iType = iMethod >= 0 ? iMethod : iDocument >= 0 ? iDocument : iBest;
    if (iType < 0)
        return nullptr;
    return CreateDocumentForType(static_cast<std::uint16_t>(iType), path, iMode, iReportErrors);
}

bool SubsetKeyDiffers(SSubsetKey const& a, SSubsetKey const& b)
{
    return a != b;
}

NMeta::STypeValue NMeta::Describe(CCoordSubset const* pPart)
{
    if (!pPart)
        return STypeValue();
    return DescribeObject(dynamic_cast<void const*>(pPart), typeid(*pPart));
}
