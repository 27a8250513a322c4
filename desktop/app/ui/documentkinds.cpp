// The main frame's registry of document kinds: type codes with their patterns, the types
// that belong to each main document, reportable sample statuses, export functions, the
// attributes of documents that have no file yet, and the choice of a type for a path.
#include "coordsubset.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "filetypes.h"
#include "mainframebase.h"
#include "newsampletypechoice.h"
#include "subsetfile.h"
#include "zmenu.h"

#include <algorithm>

namespace
{
bool LessNoCase(CStr const& a, CStr const& b)
{
    return a.CompareNoCase(b) < 0;
}

// Service-test documents have commands of their own.
bool IsServiceTestMainType(std::uint16_t uw)
{
    return uw == 1050 || uw == 1620;
}

bool PartHasType(CCoordSubset* pPart, std::uint16_t uwType)
{
    return pPart->IsType(uwType) || pPart->FindChild(uwType) != nullptr;
}
} // namespace

void CMainFrameBase::RegisterDocumentKind(std::uint16_t uwMainType, std::uint16_t uwType,
                                          CStr const& sPattern, bool fMainDocument,
                                          bool fStampApplication)
{
    m_mapKinds[uwType] = SDocumentKind{fMainDocument, fStampApplication, sPattern};
    if (m_mapKinds.size() == 1)
        if (zMenu* pMenu = GetMainMenu())
        {
            m_pBoundMenu = pMenu;
            pMenu->AddCommandHandler(this, &CMainFrameBase::OnNewDocument, eNewCommand);
            pMenu->AddCommandHandler(this, &CMainFrameBase::OnFrameCommandEvent, eFrameCommand);
            pMenu->AddCommandHandler(this, &CMainFrameBase::OnOpenDocuments, eOpenCommand);
            pMenu->AddCommandHandler(this, &CMainFrameBase::OnAuditTrail, eAuditCommand);
            pMenu->AddCommandHandler(this, &CMainFrameBase::OnListFiles, eListCommand);
            if (!IsUserAllowed())
                pMenu->EnableMenuItem(eFrameCommand, false);
        }
    if (IsServiceTestMainType(uwMainType))
        return;
    auto it = m_mapCompanions.find(uwMainType);
    if (it == m_mapCompanions.end())
        it = m_mapCompanions.emplace(uwMainType, TCompanions(&LessNoCase)).first;
    it->second.emplace(sPattern, uwType); // an existing pattern keeps its type
}

void CMainFrameBase::RegisterStatusMask(std::uint16_t uwType, int iMask)
{
    if (m_mapStatusMasks.empty())
        if (zMenu* pMenu = GetMainMenu())
        {
            m_pBoundMenu = pMenu;
            pMenu->AddCommandHandler(this, &CMainFrameBase::OnReportSamples, eReportSamplesCommand);
        }
    m_nStatusMask |= iMask;
    m_mapStatusMasks[uwType] = iMask;
}

void CMainFrameBase::SetExporters(TExporterMap const& exporters)
{
    m_mapExporters = exporters;
    if (zMenu* pMenu = GetMainMenu())
    {
        m_pBoundMenu = pMenu;
        pMenu->AddCommandHandler(this, &CMainFrameBase::OnExportSamples, eExportCommand);
    }
}

int CMainFrameBase::GetStatusMask(std::uint16_t uwType) const
{
    auto const it = m_mapStatusMasks.find(uwType);
    return it != m_mapStatusMasks.end() ? it->second : 0;
}

CMainFrameBase::SFoundKind CMainFrameBase::FindKindByExtension(CStr const& sPath,
                                                               CCoordSubset* pPart)
{
    CFileSpec const path(sPath);
    for (auto const& [uwType, kind] : m_mapKinds)
    {
        if (!CFileSpec(kind.m_sPattern).IsSameExtension(path))
            continue;
        if (!pPart || PartHasType(pPart, uwType))
            return SFoundKind{uwType, true};
    }
    return {};
}

std::uint16_t CMainFrameBase::GetMainTypeOf(std::uint16_t uwType) const
{
    for (auto const& [uwMain, patterns] : m_mapCompanions)
        for (auto const& [sPattern, uw] : patterns)
            if (uw == uwType)
                return uwMain;
    return uwType;
}

bool CMainFrameBase::IsMainDocumentPath(CFileSpec const& path) const
{
    return std::any_of(m_mapKinds.begin(), m_mapKinds.end(),
                       [&](auto const& entry)
                       {
                           return entry.second.m_fMainDocument &&
                                  CFileSpec(entry.second.m_sPattern).IsSameExtension(path);
                       });
}

std::uint16_t CMainFrameBase::ResolveDocumentType(CFileSpec const& path, bool fWithCaption,
                                                  bool* pfOk)
{
    bool fDummy = false;
    bool& fOk = pfOk ? *pfOk : fDummy;
    fOk = false;
    std::vector<std::uint16_t> candidates;
    for (auto const& [uwMain, patterns] : m_mapCompanions)
    {
        if (uwMain == 907)
            continue;
        for (auto const& [sPattern, uw] : patterns)
            if (path.HasExtensionOf(sPattern))
            {
                candidates.push_back(uwMain);
                break;
            }
    }
    std::uint16_t uwMain = 0;
    if (m_mapCompanions.size() == 1)
        uwMain = m_mapCompanions.begin()->first;
    else if (candidates.size() == 1)
        uwMain = candidates.front();
    else
    {
        std::sort(candidates.begin(), candidates.end());
        // The dialog has room for five.
        if (candidates.size() > CNewSampleTypeChoice::eMaxCandidates)
            candidates.resize(CNewSampleTypeChoice::eMaxCandidates);
        CNewSampleTypeChoice dlg(fWithCaption, &candidates);
        uwMain = dlg.RunModal() ? dlg.GetChosenType() : 0;
    }
    if (uwMain == 0)
        return 0;
    TCompanions const& patterns = m_mapCompanions[uwMain];
    auto const it = patterns.find(CStr(L"*") + path.GetExtension());
    if (it == patterns.end() || it->second == 0)
        return 0;
    std::uint16_t const uwType = it->second;
    if (CFileManager* pManager = GetDocumentFileManager())
    {
        pManager->ReopenFileForId(uwMain);
        SelectSubsetOptions(pManager->GetApplicationName(static_cast<std::int16_t>(uwType)));
    }
    fOk = true;
    return uwType;
}

std::uint16_t CMainFrameBase::SelectNewDocumentType(bool* pfOk)
{
    return ResolveDocumentType(CFileSpec(CStr(L"*.SMP")), false, pfOk);
}

std::uint16_t CMainFrameBase::SelectDefaultDocumentType(bool* pfOk)
{
    return ResolveDocumentType(CFileSpec(CStr(L"*.SMP")), true, pfOk);
}

bool CMainFrameBase::ResolveTypeOfPath(std::uint16_t* puwType, CFileSpec const& path)
{
    bool fOk = false;
    std::uint16_t const uw = ResolveDocumentType(path, false, &fOk);
    if (puwType)
        *puwType = uw;
    return fOk;
}

CCoordSubset* CMainFrameBase::CreateCheckedDocument(std::uint16_t uwType, CFileSpec const& path)
{
    CCoordSubset* pPart = CreateDocumentForType(uwType, path, 4, 1);
    if (!pPart)
        return nullptr;
    if (!pPart->IsLoaded())
    {
        delete pPart;
        return nullptr;
    }
    if (CSubsetFile* pRoot = pPart->GetRootFile())
        RememberAttributes(pPart->GetFileSpec().GetPath(), pRoot->GetAttributes());
    return pPart;
}

CCoordSubset* CMainFrameBase::OpenTypedDocument(CFileSpec const& path)
{
    std::uint16_t uwType = 0;
    return ResolveTypeOfPath(&uwType, path) ? CreateCheckedDocument(uwType, path) : nullptr;
}

void CMainFrameBase::RememberAttributes(CStr const& sPath, CFAttrGroup const& attributes)
{
    CFileSpec const path(sPath);
    if (path.IsComplete() && path.FileExists())
        return;
    m_mapPendingAttributes.emplace(sPath, attributes);
}

void CMainFrameBase::ForgetAttributes(CStr const& sPath)
{
    m_mapPendingAttributes.erase(sPath);
}

CStr CMainFrameBase::GetPendingAttribute(CStr const& sPath, int iAttribute) const
{
    auto const it = m_mapPendingAttributes.find(sPath);
    return it != m_mapPendingAttributes.end()
               ? it->second.GetText(static_cast<std::int16_t>(iAttribute))
               : CStr();
}

void CMainFrameBase::OnSampleSaved(CFileSpec const& path, CSubsetFile*)
{
    if (m_fInSampleEvent || !g_pFileSubsystem)
        return;
    // A main type without a default document of its own gets the common one: it is saved once.
    std::vector<CCoordSubset*> saved;
    for (auto const& [uwMain, patterns] : m_mapCompanions)
    {
        CCoordSubset* pDefault = g_pFileSubsystem->GetTypeData(uwMain);
        if (!pDefault || pDefault->GetFileSpec() != path ||
            std::find(saved.begin(), saved.end(), pDefault) != saved.end())
            continue;
        saved.push_back(pDefault);
        // Its own save tells the observers again; that one is not for us.
        m_fInSampleEvent = 1;
        pDefault->Save(CFileSpec());
        m_fInSampleEvent = 0;
    }
}
