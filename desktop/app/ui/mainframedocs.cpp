// The main frame's dealings with the document frames it lists. No document frame can open
// yet, so there is none to ask.
#include "mainframebase.h"

bool CMainFrameBase::CloseAllDocuments(bool)
{
    CMainFrameBase* pMain = GetMainFrame();
    return !pMain || pMain->m_vecDocFrames.empty();
}

void CMainFrameBase::CreateDocumentFrameWindow(CContainer*) {}
