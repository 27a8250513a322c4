#include "analysissamplesdata.h"

#include "samplebase.h"

CAnalysisSamplesData::CAnalysisSamplesData(std::uint16_t uwDocType, std::uint32_t ulSlots,
                                           std::uint32_t ulRunMask, std::uint32_t ulSelectMask)
    : m_ulRunMask(ulRunMask), m_ulSelectMask(ulSelectMask), m_ulSlots(ulSlots), m_Paths(ulSlots),
      m_Samples(ulSlots), m_PromptValues(ulSlots), m_RunStates(ulSlots), m_Assigned(ulSlots),
      m_Values1(ulSlots), m_Values2(ulSlots), m_uwDocType(uwDocType), m_fSingle(ulSlots == 1)
{
}

CAnalysisSamplesData::~CAnalysisSamplesData() = default;
void CAnalysisSamplesData::Clear() {}
std::uint32_t CAnalysisSamplesData::GetSize()
{
    return 4;
}
std::int16_t CAnalysisSamplesData::ReadBody(std::istream&)
{
    return 0;
}
std::int16_t CAnalysisSamplesData::WriteBody(std::ostream&)
{
    return 0;
}
bool CAnalysisSamplesData::CloseOpenWindows()
{
    return true;
}
void CAnalysisSamplesData::OpenSample(std::uint32_t, CFileSpec const&, int, bool, std::uint16_t) {}
bool CAnalysisSamplesData::ChooseSampleFiles(std::uint32_t, bool)
{
    return false;
}
bool CAnalysisSamplesData::CanAssignFile(std::uint32_t, CFileSpec const&)
{
    return true;
}
bool CAnalysisSamplesData::IsValidSlot(std::uint32_t i) const
{
    return i < m_ulSlots && (!m_fSingle || i == m_ulSelected);
}
CFileSpec CAnalysisSamplesData::GetFileSpec(std::uint32_t i) const
{
    return IsValidSlot(i) ? m_Paths[i] : CFileSpec();
}
std::shared_ptr<CSampleBase> CAnalysisSamplesData::GetSample(std::uint32_t i) const
{
    return IsValidSlot(i) ? m_Samples[i] : nullptr;
}
CContainer* CAnalysisSamplesData::FindOpenWindow(std::uint32_t) const
{
    return nullptr;
}
std::uint16_t CAnalysisSamplesData::GetUnitState(std::uint32_t i) const
{
    return IsValidSlot(i) ? m_RunStates[i] : 0;
}
void CAnalysisSamplesData::SetUnitState(std::uint32_t i, std::uint16_t uw)
{
    if (IsValidSlot(i))
        m_RunStates[i] = uw;
}
bool CAnalysisSamplesData::HasUnitValue(std::uint32_t i) const
{
    return IsValidSlot(i) && m_PromptValues[i] != 0;
}
void CAnalysisSamplesData::SetUnitValue(std::uint32_t i, std::uint16_t uw)
{
    if (IsValidSlot(i))
        m_PromptValues[i] = uw;
}
std::uint16_t* CAnalysisSamplesData::GetUnitValueRef(std::uint32_t i)
{
    static std::uint16_t s_uwZero = 0;
    return IsValidSlot(i) ? &m_PromptValues[i] : &s_uwZero;
}
bool CAnalysisSamplesData::SetSampleFile(std::uint32_t, CFileSpec const&)
{
    return false;
}
void CAnalysisSamplesData::SetSample(std::uint32_t, std::shared_ptr<CSampleBase>) {}
void CAnalysisSamplesData::OpenSlot(std::uint32_t, int, bool, std::uint16_t) {}
void CAnalysisSamplesData::ReleaseSample(std::uint32_t) {}
void CAnalysisSamplesData::OpenInEditor(std::uint32_t) {}
bool CAnalysisSamplesData::IsAssigned(std::uint32_t i) const
{
    return IsValidSlot(i) && m_Assigned[i];
}
void CAnalysisSamplesData::ClearAssigned(std::uint32_t i)
{
    if (IsValidSlot(i))
        m_Assigned[i] = false;
}
std::uint16_t CAnalysisSamplesData::RefreshAll(int)
{
    return m_uwReady;
}
void CAnalysisSamplesData::ReleaseAll() {}
bool CAnalysisSamplesData::CanCloseWindowOf(CFileSpec const&)
{
    return true;
}
std::uint32_t CAnalysisSamplesData::CountOpenSamples() const
{
    return 0;
}
void CAnalysisSamplesData::SetSecondTextOfAll(CStr const&) {}
std::uint32_t CAnalysisSamplesData::ReadCachedStatus(CFileSpec const&)
{
    return 8;
}
