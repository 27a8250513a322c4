#include "namedvalues.h"

#include "sharedsetup.h"

bool g_fIsSpumex = false;

namespace NNamedValues
{
std::int32_t const sNamedValueGroups[ciGroupCount] = {
    3,    117,  212,  316,  402,  502,  610,  709,  804,  905,  1002, 1106, 1206, 1305, 1406, 1506,
    1614, 1710, 1803, 1913, 2005, 2109, 2209, 2303, 2402, 2502, 2603, 2702, 2802, 2903, 3003, 3102,
    3204, 3324, 3427, 3511, 3602, 3713, 3806, 3909, 4017, 4109, 4206, 4302, 4404, 4522, 4603, 4702};

CNamedValuesEnumerator::CNamedValuesEnumerator()
{
    std::int32_t iCode = 0;
    unsigned int uiRow = 0;
    int iGroup = 0;
    while (iGroup < ciGroupCount)
    {
        m_Rows[EValue(iCode)] = uiRow;
        ++iCode;
        ++uiRow;
        if (iCode == sNamedValueGroups[iGroup])
        {
            iCode = iCode / 100 * 100 + 100;
            ++iGroup;
        }
    }
}

// Built before main; the tables it reads are constant-initialised, so the order of start-up
// among the sources does not matter.
CNamedValuesEnumerator cNamedValuesEnumerator;

CStr String(EValue eValue, EValue eLanguage)
{
    if (eLanguage == eSetupLanguage)
    {
        // Before main has attached the shared block there is no selection: English.
        SSharedSetup const* pSetup = SUnitSelections::Instance()->m_pSharedSetup;
        eLanguage = pSetup ? pSetup->m_eLanguage : eEnglish;
    }
    int iColumn = eLanguage - eEnglish;
    if (iColumn < 0 || iColumn >= ciLanguageCount)
        iColumn = 0;
    unsigned int uiRow = cNamedValuesEnumerator[eValue];
    if (uiRow >= unsigned(ciValueCount)) // the subscript hands out a writable row
        uiRow = 0;
    char const* psz = a_szString[uiRow][iColumn];
    if (*psz == '\0')
        psz = a_szString[uiRow][0];
    return CStr(psz);
}

CStr VersionString(EValue eLanguage)
{
    return String(g_fIsSpumex ? eSpumexVersionLabel : eVersionLabel, eLanguage);
}

void MapNamedValue(EValue& eValue, EValue eNewFirst, NCompatibilityNamedValues::EValue eOldFirst)
{
    // A damaged file can hold any number here: the shift wraps instead of overflowing, and the
    // readers of the value check its range.
    std::uint32_t const ulShifted =
        std::uint32_t(eNewFirst) + std::uint32_t(eValue) - std::uint32_t(eOldFirst);
    eValue = EValue(static_cast<std::int32_t>(ulShifted));
}
} // namespace NNamedValues
