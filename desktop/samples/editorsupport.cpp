#include "editorsupport.h"

#include "container.h"
#include "coordsubset.h"
#include "editor.h"
#include "filecombos.h"
#include "filesubsystem.h"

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
    // The document store has shown the chosen file's error already, with its own code; the
    // part's file has none to add.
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
