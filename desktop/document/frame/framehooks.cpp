/*
 * Holds one pointer for each interface that the layers above install, and supplies the function
 * that opens a part in a frame of its own. The setters store a plain pointer and take no
 * ownership, so the installer keeps the object alive until it installs null or another one; until
 * something is installed the getters return null. InstallDocumentFrameHook links the two sides by
 * putting OpenDocumentFrame into the part class's hooks.
 */
#include "framehooks.h"

#include "container.h"
#include "coordsubset.h"
#include "hookregistry.h"

namespace
{
CFrameMainWindow* g_pFrameMain = nullptr;
CFrameSamples* g_pFrameSamples = nullptr;
CFrameUserReports* g_pFrameUserReports = nullptr;
CFrameSignIn* g_pFrameSignIn = nullptr;
NHooks::CRegistration const s_hookFrameMain("SetFrameMainWindow", &g_pFrameMain);
NHooks::CRegistration const s_hookFrameSamples("SetFrameSamples", &g_pFrameSamples);
NHooks::CRegistration const s_hookFrameUserReports("SetFrameUserReports", &g_pFrameUserReports);
NHooks::CRegistration const s_hookFrameSignIn("SetFrameSignIn", &g_pFrameSignIn);

CContainer* OpenDocumentFrame(CCoordSubset* pPart)
{
    // Until the frame stands, the part stays the caller's.
    auto* pFrame = new CContainer(pPart, false);
    // Create sets this when the failed frame has already been destroyed on the way; deleting it
    // again below would free it twice.
    bool fGone = false;
    if (pFrame->Create(SRect{}, &fGone))
    {
        // From here the frame frees the part; on the failure path the caller still holds it.
        pFrame->SetOwnsSubset(true);
        // The new frame is the one the user works in now.
        if (CWnd* pWnd = pFrame->GetWnd())
            pWnd->ShowWindow(true);
        pFrame->Activate();
        return pFrame;
    }
    if (!fGone)
        delete pFrame;
    return nullptr;
}
} // namespace

void SetFrameMainWindow(CFrameMainWindow* pMain)
{
    g_pFrameMain = pMain;
}
CFrameMainWindow* GetFrameMainWindow()
{
    return g_pFrameMain;
}
void SetFrameSamples(CFrameSamples* pSamples)
{
    g_pFrameSamples = pSamples;
}
CFrameSamples* GetFrameSamples()
{
    return g_pFrameSamples;
}
void SetFrameUserReports(CFrameUserReports* pReports)
{
    g_pFrameUserReports = pReports;
}
CFrameUserReports* GetFrameUserReports()
{
    return g_pFrameUserReports;
}
void SetFrameSignIn(CFrameSignIn* pSignIn)
{
    g_pFrameSignIn = pSignIn;
}
CFrameSignIn* GetFrameSignIn()
{
    return g_pFrameSignIn;
}

void InstallDocumentFrameHook()
{
    CCoordSubset::GetHooks().m_pfnOpenEditor = &OpenDocumentFrame;
}
