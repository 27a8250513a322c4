#include "editorsupport.h"

#include "container.h"
#include "coordsubset.h"
#include "documentlog.h"
#include "editor.h"
#include "filecombos.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "subsetfile.h"

bool HasControl(CVXBaseView& view, int iControlId)
{
    CWnd* pWnd = view.GetWnd();
    return pWnd && pWnd->GetDlgItem(iControlId);
}

CFileSelectComboField* NewPartFileCombo(int iControlId, int iLibraryGroup, CStr const& sPattern,
                                        CStr* pCurrentFile, CStr const& sCreator)
{
    auto* p = new CFileSelectComboField(
        iControlId,
        g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfoForKind(iLibraryGroup) : nullptr,
        pCurrentFile, sPattern, true, sCreator);
    p->SetCountsForModified(false);
    return p;
}

bool LoadPartFromCombo(CCoordSubset& part, CFileSelectComboField& combo)
{
    CFileSpec file;
    if (!combo.GetSelectedFile(file))
        return false;
    if (part.LoadFrom(file, CCoordSubset::eModeReadOnly))
        return true;
    // The document store shows the chosen file's errors with their codes, all but a file
    // that is no container at all (a damaged or foreign one), which it refuses silently.
    if (CFileManager* pManager = part.GetFileManager();
        pManager && pManager->GetLastError() == CSubsetFile::eErrNotContainer)
        ShowDocumentFileError(CSubsetFile::eErrNotContainer, file.GetPath());
    combo.SetCurrentFile(part.GetTitle());
    combo.Refresh();
    return false;
}

void RefreshAfterLoad(CVXBaseView& view)
{
    auto* pEditor = dynamic_cast<Editor*>(&view);
    auto* pFrame = pEditor ? dynamic_cast<CContainer*>(pEditor->GetHost()) : nullptr;
    if (pFrame)
        pFrame->RefreshAll();
    else
        view.RefreshFields();
    view.SetModified(true);
    if (pFrame)
        pFrame->SetModified(true);
}
