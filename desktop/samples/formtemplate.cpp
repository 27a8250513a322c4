#include "formtemplate.h"

#include "container.h"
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
