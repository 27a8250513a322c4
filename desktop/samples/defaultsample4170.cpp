#include "defaultsample4170.h"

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
    return CSample4170::CreateEditors(pFrame);
}

int CDefaultSample4170::CreateBasicEditor(CContainer* pFrame)
{
    return CSample4170::CreateBasicEditor(pFrame);
}
} // namespace NKyn
