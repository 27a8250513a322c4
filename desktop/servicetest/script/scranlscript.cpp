#include "scranlscript.h"

#include "scrfamily.h"
#include "scrscriptbase.h"
#include "storedform.h"

CScrAnlScript::CScrAnlScript(std::uint32_t iFamily) : m_iFamily(iFamily), m_Tables(iFamily) {}

CScrAnlScript::~CScrAnlScript() = default;

void CScrAnlScript::Clear()
{
    for (auto& p : m_vSteps)
        p->ReleaseTables(m_Tables);
    m_vSteps.clear();
    m_Tables.RemoveAll();
}

std::uint32_t CScrAnlScript::GetSize()
{
    SScrFamilyTable const& table = GetScriptTypeTable(m_iFamily);
    std::uint32_t ulSize = static_cast<std::uint32_t>(table.m_sCatalogueName.GetStoredSize()) + 5;
    for (auto& p : m_vSteps)
        ulSize += p->GetSize() + 2;
    return ulSize;
}

std::int16_t CScrAnlScript::ReadBody(std::istream& is)
{
    SScrFamilyTable const& table = GetScriptTypeTable(m_iFamily);
    CStr sName;
    if (m_ubVersion == 1)
    {
        if (!NStored::CanHold(is, 1, 32))
            return 0;
        sName.ReadAscii(is, 32);
    }
    else
        sName.Read(is);
    std::uint16_t uiVersion = 0, nSteps = 0;
    if (!is || !NStored::ReadU16(is, uiVersion) || !NStored::ReadU16(is, nSteps))
        return 0;
    if (sName.Text() != table.m_sCatalogueName.Text() || uiVersion > table.m_iCatalogueVersion)
        return 0;
    // Each step at least its kind and version byte.
    if (!NStored::CanHold(is, nSteps, 3))
        return 0;
    Clear();
    std::vector<std::unique_ptr<CScrAnlStep>> vRead;
    vRead.reserve(nSteps);
    for (std::uint16_t i = 0; i < nSteps; ++i)
    {
        std::uint16_t uiKind = 0;
        if (!NStored::ReadU16(is, uiKind) || uiKind >= table.m_nStepKinds ||
            !table.m_ppStepPrototypes[uiKind])
            return 0;
        std::unique_ptr<CScrAnlStep> p = table.m_ppStepPrototypes[uiKind]->Clone();
        if (!p->Read(is))
            return 0;
        vRead.push_back(std::move(p));
    }
    for (auto& p : vRead)
    {
        p->RegisterTables(m_Tables);
        m_vSteps.push_back(std::move(p));
    }
    return 1;
}

std::int16_t CScrAnlScript::WriteBody(std::ostream& os)
{
    SScrFamilyTable const& table = GetScriptTypeTable(m_iFamily);
    table.m_sCatalogueName.Write(os);
    NStored::WriteU16(os, table.m_iCatalogueVersion);
    NStored::WriteU16(os, GetCount());
    for (auto& p : m_vSteps)
    {
        if (!os.good())
            return 0;
        NStored::WriteU16(os, p->GetKind());
        if (!p->Write(os))
            return 0;
    }
    return os.good() ? 1 : 0;
}

void CScrAnlScript::InsertStep(std::unique_ptr<CScrAnlStep> pStep, std::uint16_t uiPosition)
{
    if (!pStep || uiPosition > m_vSteps.size())
        return;
    pStep->RegisterTables(m_Tables);
    m_vSteps.insert(m_vSteps.begin() + uiPosition, std::move(pStep));
}

void CScrAnlScript::DeleteStep(std::uint16_t i)
{
    if (i >= m_vSteps.size())
        return;
    m_vSteps[i]->ReleaseTables(m_Tables);
    m_vSteps.erase(m_vSteps.begin() + i);
}

void CScrAnlScript::SwapSteps(std::uint16_t i, std::uint16_t j)
{
    if (i < m_vSteps.size() && j < m_vSteps.size())
        std::swap(m_vSteps[i], m_vSteps[j]);
}

std::uint16_t CScrAnlScript::Compile(CScrScriptBase& script)
{
    script.AddMark();
    std::uint16_t uiText = 0;
    for (std::size_t i = 0; i < m_vSteps.size(); ++i)
    {
        script.AddStepNumber(static_cast<std::uint16_t>(i));
        m_vSteps[i]->Compile(script, uiText, m_Tables);
        uiText = static_cast<std::uint16_t>(uiText + m_vSteps[i]->CountsText());
    }
    if (m_Tables.GetFullCount() > CScrScriptBase::eMaxTables)
        script.SetTooManyTables();
    return m_Tables.GetCount();
}

CStr CScrAnlScript::GetStepLine(std::uint16_t i) const
{
    CScrAnlStep const* const p = GetStep(i);
    return CStr((MakeFormat(L"%d. %s") % (i + 1) % (p ? p->GetSummaryText() : CStr())).str());
}

CStr CScrAnlScript::GetOperatorText(std::uint16_t n) const
{
    unsigned uiSeen = 0;
    for (auto const& p : m_vSteps)
    {
        uiSeen += p->CountsText();
        if (n < uiSeen)
            return p->GetOperatorText();
    }
    return CStr();
}

std::vector<CScrAnlStep*> CScrAnlScript::GetStepArray() const
{
    std::vector<CScrAnlStep*> v;
    for (auto const& p : m_vSteps)
        v.push_back(p.get());
    return v;
}
