#include "defaultsample4170.h"

#include "basicsampleeditor.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"

namespace NKyn
{
std::int16_t CDefaultSample4170::Reload(CSubsetFile* pFile)
{
    return ReloadSettings(pFile);
}

std::int16_t CDefaultSample4170::WriteSegment(CSubsetFile* pFile)
{
    return WriteSettings(pFile);
}

int CDefaultSample4170::CreateEditors(CContainer* pFrame)
{
    return CreatePartEditors(
        pFrame, GetInfo().CreateDefaultSampleEditor(pFrame, this, &GetSampleIdControl()));
}

int CDefaultSample4170::CreateBasicEditor(CContainer* pFrame)
{
    if (!pFrame || !FormTemplateExists(pFrame, CBasicSampleEditor::eDefaultSampleTemplate))
        return 0;
    new CBasicDefaultMethodEditor(pFrame, *this);
    return 1;
}
} // namespace NKyn
