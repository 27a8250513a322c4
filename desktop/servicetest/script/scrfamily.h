// The two script families and their static tables: the recordable variables with their
// formats and unit choices, the condition items of the show-if rules and the step
// catalogue new steps are cloned from, and the file patterns and codes of the service-test
// documents. Family 1 selects the "-067" family, every other index family 0. The tables
// live from first use to the end of the program; family 0 is filled once at start-up.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <set>

class CScrAnlStep;

struct SScrVariableDesc
{
    std::uint16_t m_idLabel = 0;
    std::uint16_t m_idUnit = 0;
    std::uint16_t m_nWidth = 0;
    std::uint16_t m_nDecimals = 0;
    std::uint32_t m_fExponent = 0;
};

// A value shown in choice c is the stored value times factor c; without factors the one
// factor is 1, without unit ids the variable's own unit is shown.
struct SScrUnitChoice
{
    std::uint16_t m_nChoices = 0;
    std::uint16_t const* m_pUnitIds = nullptr;
    double const* m_pFactors = nullptr;
};

struct SScrFamilyTable
{
    std::uint32_t m_iFamily = 0;
    std::uint16_t m_nVariables = 0;
    SScrVariableDesc const* m_pVariables = nullptr;
    SScrUnitChoice const* m_pUnitChoices = nullptr;
    std::set<CStr> m_setConditionItems;
    CStr m_sCatalogueName;
    std::uint16_t m_iCatalogueVersion = 0;
    std::uint16_t m_nStepKinds = 0;
    CScrAnlStep** m_ppStepPrototypes = nullptr; // owned, m_nStepKinds of them
};

enum : std::uint16_t
{
    eScrNoVariable = 0xFFFF,
    eScrSampleInfoCode = 1051,
    eScrCollectedDataCode = 1054
};

SScrFamilyTable& GetScriptTypeTable(std::uint32_t iFamily);
// Takes the prototypes over (an array made with new[], each made with new).
void SetStepCatalogue(SScrFamilyTable& table, CStr const& sName, std::uint16_t iVersion,
                      std::uint16_t nSteps, CScrAnlStep** ppPrototypes);
void SetVariableTable(SScrFamilyTable& table, std::uint16_t nVariables,
                      SScrVariableDesc const* pVariables, SScrUnitChoice const* pUnitChoices);
void ClearScriptTypeTables();
CStr FormatScriptVariable(std::uint16_t uiVariable, std::uint32_t iFamily, double dValue);

CStr GetServiceTestPattern(std::uint32_t iFamily);
CStr GetAnalysisCondPattern(std::uint32_t iFamily);
CStr GetReportOptPattern(std::uint32_t iFamily);
std::uint16_t GetServiceTestDocCode(std::uint32_t iFamily);
std::uint16_t GetAnalysisCondCode(std::uint32_t iFamily);
std::uint16_t GetReportOptCode(std::uint32_t iFamily);

CStr GetConditionItemName(std::uint32_t iFamily, std::uint32_t i);
CScrAnlStep* GetShowIfEditorStep(std::uint32_t iFamily);

inline void SetVariableRef(std::uint16_t& uiRef, std::uint16_t uiIndex)
{
    uiRef = uiIndex;
}
inline void ClearVariableRef(std::uint16_t& uiRef)
{
    uiRef = eScrNoVariable;
}

// The service-test documents register their types when a family's catalogue arrives;
// installed by the document library (none: nothing is registered).
using TRegisterServiceTestDocuments = void (*)(std::uint32_t iFamily);
void SetServiceTestDocumentsRegistration(TRegisterServiceTestDocuments pfn);
