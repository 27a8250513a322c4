#include "editorsupport.h"

#include "container.h"
#include "coordsubset.h"
#include "filecombos.h"
#include "msgbox.h"
#include "winmodel.h"

bool HasFormTemplate(CContainer* pFrame, int iTemplateId)
{
    CWinModel* pModel = CWinModel::Current();
    if (pFrame && pFrame->GetWnd())
        pModel = &pFrame->GetWnd()->GetModel();
    SDialogTemplate tmpl;
    return pModel && iTemplateId > 0 &&
           LoadDialogTemplate(*pModel, static_cast<unsigned int>(iTemplateId), tmpl);
}

bool HasControl(CVXBaseView& view, int iControlId)
{
    CWnd* pWnd = view.GetWnd();
    return pWnd && pWnd->GetDlgItem(iControlId);
}

bool LoadPartFromCombo(CCoordSubset& part, CFileSelectComboField& combo)
{
    CFileSpec file;
    if (!combo.GetSelectedFile(file))
        return false;
    if (part.LoadFrom(file, CCoordSubset::eModeReadOnly))
        return true;
    CMsgBox::ShowFileError(part.GetRootFileError(), file);
    combo.SetCurrentFile(part.GetTitle());
    combo.Refresh();
    return false;
}
