/*
 * Lets a method be read from a file that holds only a sample segment, by switching the segment
 * type for the read and back afterwards, and creates the method's editors.
 */
#include "method4170.h"

#include "basicsampleeditor.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"
#include "subsetfile.h"

namespace NKyn
{
void CMethod4170::OnLoad(CSubsetFile& rootFile)
{
    CSample4170::OnLoad(rootFile);
    // The switch happens only when the file lacks the method's own segment and has the sample's;
    // with both or neither the type stays.
    std::set<std::int16_t> const ids = rootFile.GetSegmentIds();
    if (ids.count(static_cast<std::int16_t>(eType)) == 0 &&
        ids.count(static_cast<std::int16_t>(CSample4170::eType)) != 0)
        m_uwReadType = CSample4170::eType;
}

void CMethod4170::OnLoaded()
{
    m_uwReadType = eType;
    CSample4170::OnLoaded();
}

std::int16_t CMethod4170::Reload(CSubsetFile* pFile)
{
    if (pFile)
        OnLoad(*pFile);
    std::int16_t const iRead = ReloadSettings(pFile);
    // Set back whatever the read returned, so the next one starts from the method's own type.
    m_uwReadType = eType;
    return iRead;
}

std::int16_t CMethod4170::WriteSegment(CSubsetFile* pFile)
{
    return WriteSettings(pFile);
}

int CMethod4170::CreateEditors(CContainer* pFrame)
{
    return CreatePartEditors(pFrame,
                             GetInfo().CreateMethodEditor(pFrame, this, &GetSampleIdControl()));
}

int CMethod4170::CreateBasicEditor(CContainer* pFrame)
{
    if (!pFrame || !FormTemplateExists(pFrame, CBasicSampleEditor::eMethodTemplate))
        return 0;
    new CBasicMethodEditor(pFrame, *this);
    return 1;
}
} // namespace NKyn
