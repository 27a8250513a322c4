#include "unitselection.h"

#include "inifile.h"
#include "units.h"

namespace
{
constexpr int s_iUnitTextBuffer = 160;
} // namespace

bool ReadUnitSelection(void* pContext, SQuantityKindEntry const& entry, std::int16_t nUnit,
                       SUnitDef const* pUnits, CQuantityKind const& kind)
{
    if (entry.m_sName.IsEmpty())
        return false;
    CIniFile const ini(*static_cast<CStr const*>(pContext));
    CStr sValue;
    ini.ReadString(CIniFile::ePrivate, entry.m_sName, sValue, s_iUnitTextBuffer,
                   kind.GetUnitText(nUnit, false));
    for (SUnitDef const* pRow = pUnits; pRow && pRow->m_nUnit != eUnitTableEnd; ++pRow)
        if (kind.GetUnitText(pRow->m_nUnit, false) == sValue)
        {
            kind.SelectUnit(pRow->m_nUnit);
            break;
        }
    return true;
}

bool WriteUnitSelection(void* pContext, SQuantityKindEntry const& entry, std::int16_t nUnit,
                        SUnitDef const*, CQuantityKind const& kind)
{
    if (entry.m_sName.IsEmpty())
        return false;
    CIniFile const ini(*static_cast<CStr const*>(pContext));
    ini.WriteString(CIniFile::ePrivate, entry.m_sName, kind.GetUnitText(nUnit, false));
    return false;
}

int LoadUnitSelections(CStr const& sIniFile)
{
    UnitDefaultsSetup();
    CStr sFile(sIniFile);
    return ForEachActiveUnit(&sFile, &ReadUnitSelection);
}

void SaveUnitSelections(CStr const& sIniFile)
{
    CStr sFile(sIniFile);
    ForEachActiveUnit(&sFile, &WriteUnitSelection);
}
