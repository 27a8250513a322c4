// The main frame's dealings with the document frames it lists.
#include "container.h"
#include "coordsubset.h"
#include "mainframebase.h"

bool CMainFrameBase::CloseAllDocuments(bool)
{
    CMainFrameBase* pMain = GetMainFrame();
    if (!pMain)
        return true;
    // A frame that agrees leaves the list only when its posted close arrives; the walk goes
    // over the list as it was, so that every frame is asked once.
    std::vector<CContainer*> const frames = pMain->m_vecDocFrames;
    bool fAll = true;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    {
        if ((*it)->Close(false))
            continue;
        (*it)->Activate();
        fAll = false;
    }
    return fAll;
}

void CMainFrameBase::CreateDocumentFrameWindow(CContainer* pFrame)
{
    if (pFrame)
        pFrame->Create(SRect{});
}

CContainer* CMainFrameBase::FindOpenDocument(CFileSpec const& path)
{
    for (CContainer* p : m_vecDocFrames)
        if (CCoordSubset* pPart = p->GetSubset(); pPart && pPart->GetFileSpec() == path)
            return p;
    return nullptr;
}

CContainer* CMainFrameBase::GetActiveDocumentFrame(std::uint16_t uwType, bool fExact)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || m_vecDocFrames.empty())
        return nullptr;
    TWndHandle const hActive = pWnd->GetModel().GetMdiActive(pWnd->GetHandle());
    for (CContainer* p : m_vecDocFrames)
    {
        CContainer* pFound = p->FindFrameOf(hActive);
        if (!pFound)
            continue;
        if (!fExact)
            pFound = pFound->GetDocumentFrame();
        CCoordSubset* pPart = pFound->GetSubset();
        if (uwType != 0 && (!pPart || pPart->GetSubsetId() != static_cast<std::int16_t>(uwType)))
            return nullptr;
        return pFound;
    }
    return nullptr;
}
