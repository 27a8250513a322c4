#include "scrfamily.h"

#include "hookregistry.h"
#include "scranlstep.h"

#include <cwchar>

namespace
{
TRegisterServiceTestDocuments g_pfnRegisterDocuments = nullptr;
NHooks::CRegistration const s_hookRegisterDocuments("SetServiceTestDocumentsRegistration",
                                                    &g_pfnRegisterDocuments);

bool IsFamily1(std::uint32_t iFamily)
{
    return iFamily == 1;
}
} // namespace

SScrFamilyTable& GetScriptTypeTable(std::uint32_t iFamily)
{
    static SScrFamilyTable s_aTables[2] = {SScrFamilyTable{}, []
                                           {
                                               SScrFamilyTable t;
                                               t.m_iFamily = 1;
                                               return t;
                                           }()};
    return s_aTables[IsFamily1(iFamily) ? 1 : 0];
}

void SetStepCatalogue(SScrFamilyTable& table, CStr const& sName, std::uint16_t iVersion,
                      std::uint16_t nSteps, CScrAnlStep** ppPrototypes)
{
    table.m_sCatalogueName = sName;
    table.m_iCatalogueVersion = iVersion;
    table.m_nStepKinds = nSteps;
    table.m_ppStepPrototypes = ppPrototypes;
    if (g_pfnRegisterDocuments)
        g_pfnRegisterDocuments(table.m_iFamily);
}

void SetVariableTable(SScrFamilyTable& table, std::uint16_t nVariables,
                      SScrVariableDesc const* pVariables, SScrUnitChoice const* pUnitChoices)
{
    table.m_nVariables = nVariables;
    table.m_pVariables = pVariables;
    table.m_pUnitChoices = pUnitChoices;
}

void ClearScriptTypeTables()
{
    for (std::uint32_t iFamily : {0u, 1u})
    {
        SScrFamilyTable& table = GetScriptTypeTable(iFamily);
        if (table.m_ppStepPrototypes)
        {
            for (std::uint16_t i = 0; i < table.m_nStepKinds; ++i)
                delete table.m_ppStepPrototypes[i];
            delete[] table.m_ppStepPrototypes;
        }
        table.m_ppStepPrototypes = nullptr;
        table.m_nStepKinds = 0;
    }
}

CStr FormatScriptVariable(std::uint16_t uiVariable, std::uint32_t iFamily, double dValue)
{
    SScrFamilyTable const& table = GetScriptTypeTable(iFamily);
    if (uiVariable >= table.m_nVariables || !table.m_pVariables)
        return CStr();
    SScrVariableDesc const& e = table.m_pVariables[uiVariable];
    wchar_t awc[64];
    std::swprintf(awc, 64, e.m_fExponent ? L"%*.*e" : L"%*.*f", static_cast<int>(e.m_nWidth),
                  static_cast<int>(e.m_nDecimals), dValue);
    return CStr(awc);
}

CStr GetServiceTestPattern(std::uint32_t iFamily)
{
    return CStr(IsFamily1(iFamily) ? L"*.ZEZ-067" : L"*.ZEZ");
}

CStr GetAnalysisCondPattern(std::uint32_t iFamily)
{
    return CStr(IsFamily1(iFamily) ? L"*.SAC-067" : L"*.SAC");
}

CStr GetReportOptPattern(std::uint32_t iFamily)
{
    return CStr(IsFamily1(iFamily) ? L"*.SRO-067" : L"*.SRO");
}

std::uint16_t GetServiceTestDocCode(std::uint32_t iFamily)
{
    return IsFamily1(iFamily) ? 1620 : 1050;
}

std::uint16_t GetAnalysisCondCode(std::uint32_t iFamily)
{
    return IsFamily1(iFamily) ? 1621 : 1052;
}

std::uint16_t GetReportOptCode(std::uint32_t iFamily)
{
    return IsFamily1(iFamily) ? 1622 : 1053;
}

CStr GetConditionItemName(std::uint32_t iFamily, std::uint32_t i)
{
    SScrFamilyTable const& table = GetScriptTypeTable(iFamily);
    if (i >= table.m_setConditionItems.size())
        return CStr();
    auto it = table.m_setConditionItems.begin();
    std::advance(it, i);
    return *it;
}

CScrAnlStep* GetShowIfEditorStep(std::uint32_t iFamily)
{
    SScrFamilyTable const& table = GetScriptTypeTable(iFamily);
    for (std::uint16_t i = 0; table.m_ppStepPrototypes && i < table.m_nStepKinds; ++i)
        if (table.m_ppStepPrototypes[i] && table.m_ppStepPrototypes[i]->IsBlockStart())
            return table.m_ppStepPrototypes[i];
    return nullptr;
}

void SetServiceTestDocumentsRegistration(TRegisterServiceTestDocuments pfn)
{
    g_pfnRegisterDocuments = pfn;
}
