#include "spcvariabledefs.h"

#include "globalformatters.h"
#include "instrumentquantities.h"
#include "sampleuserparams.h"
#include "units.h"

#include <vector>

namespace
{
CQuantity const s_qtyNeutral;

TFormatter<double> Make(CQuantity const& quantity, double dMinimum, double dMaximum,
                        double dDefault, int iWidth, int iPrecision)
{
    return MakeFixedFormatter(quantity, dMinimum, dMaximum, dDefault, iWidth, iPrecision);
}
} // namespace

TFormatter<double> const g_fmtSPCUserParameter = Make(s_qtyNeutral, 0, 10, 0, 10, 3);
TFormatter<double> const g_fmtSPCFoamPercent = Make(CQuantity(&Percent), 0, 10, 0, 6, 2);

namespace
{
struct SDefRow
{
    std::uint16_t m_uId;
    std::uint16_t m_uKind;
    TFormatter<double> const* m_pFormatter;
    unsigned int m_uiHeadingText;
    unsigned int m_uiListText;
    unsigned int m_uiNameText;
    unsigned int m_uiAxisText;
};

// The texts of 153-156 and 160-162 are not in id order, and 171-179 have no axis text of
// their own.
constexpr SDefRow s_aDefRows[] = {
    {100, eSPCVarAnyMode, &g_fmtKynSampleMass, 23500, 23400, 23500, 23600},
    {101, eSPCVarAnyMode, &g_fmtKynDensity, 23501, 23401, 23501, 23601},
    {102, eSPCVarAnyMode, &g_fmtKynDensity, 23502, 23402, 23502, 23602},
    {103, eSPCVarStandard, &g_fmtKynDensity, 23503, 23403, 23503, 23603},
    {104, eSPCVarAnyMode, &g_fmtKynDensity, 23504, 23404, 23504, 23604},
    {105, eSPCVarAnyMode, &g_fmtSPCUserParameter, 23505, 23405, 23505, 23605},
    {106, eSPCVarAnyMode, &g_fmtSPCUserParameter, 23506, 23406, 23506, 23606},
    {107, eSPCVarAnyMode, &g_fmtSPCUserParameter, 23507, 23407, 23507, 23607},
    {108, eSPCVarAnyMode, &g_fmtKynEquilRate, 23508, 23408, 23508, 23608},
    {109, eSPCVarAnyMode, &g_fmtKynEquilTime, 23509, 23409, 23509, 23609},
    {110, eSPCVarAnyMode, &g_CountFormatter, 23510, 23410, 23510, 23610},
    {111, eSPCVarAnyMode, &g_CountFormatter, 23511, 23411, 23511, 23611},
    {112, eSPCVarAnyMode, &g_fmtKynFillPressure, 23512, 23412, 23512, 23612},
    {113, eSPCVarAnyMode, &g_fmtKynFillPressure, 23513, 23413, 23513, 23613},
    {114, eSPCVarAnyMode, &g_fmtKynVolume, 23514, 23414, 23514, 23614},
    {115, eSPCVarAnyMode, &g_fmtKynVolume, 23515, 23415, 23515, 23615},
    {116, eSPCVarAnyMode, &g_fmtKynVolume, 23516, 23416, 23516, 23616},
    {117, eSPCVarAnyMode, &g_fmtKynVolume, 23517, 23417, 23517, 23617},
    {118, eSPCVarAnyMode, &g_fmtKynVolume, 23518, 23418, 23518, 23618},
    {119, eSPCVarAnyMode, &g_fmtKynDensity, 23519, 23419, 23519, 23619},
    {120, eSPCVarAnyMode, &g_fmtKynDensity, 23520, 23420, 23520, 23620},
    {121, eSPCVarAnyMode, &g_fmtKynDensity, 23521, 23421, 23521, 23621},
    {122, eSPCVarAnyMode, &g_fmtKynSpecificGravity, 23522, 23422, 23522, 23622},
    {123, eSPCVarAnyMode, &g_fmtKynSpecificGravity, 23523, 23423, 23523, 23623},
    {124, eSPCVarAnyMode, &g_fmtKynSpecificGravity, 23524, 23424, 23524, 23624},
    {125, eSPCVarAnyMode, &g_fmtKynPoreVolume, 23525, 23425, 23525, 23625},
    {126, eSPCVarAnyMode, &g_fmtKynPoreVolume, 23526, 23426, 23526, 23626},
    {127, eSPCVarAnyMode, &g_fmtKynPoreVolume, 23527, 23427, 23527, 23627},
    {128, eSPCVarAnyMode, &g_fmtKynConcentration, 23528, 23428, 23528, 23628},
    {129, eSPCVarAnyMode, &g_fmtKynConcentration, 23529, 23429, 23529, 23629},
    {130, eSPCVarAnyMode, &g_fmtKynConcentration, 23530, 23430, 23530, 23630},
    {131, eSPCVarStandard, &g_fmtKynPercentPorosity, 23531, 23431, 23531, 23631},
    {132, eSPCVarStandard, &g_fmtKynPercentPorosity, 23532, 23432, 23532, 23632},
    {133, eSPCVarStandard, &g_fmtKynPercentPorosity, 23533, 23433, 23533, 23633},
    {134, eSPCVarAnyMode, &g_fmtKynTemperature, 23534, 23434, 23534, 23634},
    {135, eSPCVarAnyMode, &g_fmtKynTemperature, 23535, 23435, 23535, 23635},
    {136, eSPCVarAnyMode, &g_fmtKynTemperature, 23536, 23436, 23536, 23636},
    {137, eSPCVarFoam, &g_fmtKynDensity, 23537, 23437, 23537, 23637},
    {138, eSPCVarFoam, &g_fmtKynVolume, 23538, 23438, 23538, 23638},
    {139, eSPCVarFoam, &g_fmtKynVolume, 23539, 23439, 23539, 23639},
    {140, eSPCVarFoam, &g_fmtKynVolume, 23540, 23440, 23540, 23640},
    {141, eSPCVarFoam, &g_fmtSPCFoamPercent, 23541, 23441, 23541, 23641},
    {142, eSPCVarFoam, &g_fmtKynVolume, 23542, 23442, 23542, 23642},
    {143, eSPCVarFoam, &g_fmtSPCFoamPercent, 23543, 23443, 23543, 23643},
    {144, eSPCVarFoam, &g_fmtSPCFoamPercent, 23544, 23444, 23544, 23644},
    {145, eSPCVarFoam, &g_fmtKynVolume, 23545, 23445, 23545, 23645},
    {146, eSPCVarFoam, &g_fmtKynVolume, 23546, 23446, 23546, 23646},
    {147, eSPCVarFoam, &g_fmtKynVolume, 23547, 23447, 23547, 23647},
    {148, eSPCVarFoam, &g_fmtKynVolume, 23548, 23448, 23548, 23648},
    {149, eSPCVarFoam, &g_fmtKynVolume, 23549, 23449, 23549, 23649},
    {150, eSPCVarFoam, &g_fmtKynVolume, 23550, 23450, 23550, 23650},
    {151, eSPCVarFoam, &g_fmtKynVolume, 23551, 23451, 23551, 23651},
    {152, eSPCVarFoam, &g_fmtSPCFoamPercent, 23552, 23452, 23552, 23652},
    {153, eSPCVarFoam, &g_fmtKynVolume, 23555, 23455, 23555, 23655},
    {154, eSPCVarFoam, &g_fmtSPCFoamPercent, 23556, 23456, 23556, 23656},
    {155, eSPCVarFoam, &g_fmtKynVolume, 23553, 23453, 23553, 23653},
    {156, eSPCVarFoam, &g_fmtSPCFoamPercent, 23554, 23454, 23554, 23654},
    {157, eSPCVarFoam, &g_fmtKynVolume, 23557, 23457, 23557, 23657},
    {158, eSPCVarFoam, &g_fmtKynVolume, 23558, 23458, 23558, 23658},
    {159, eSPCVarFoam, &g_fmtKynVolume, 23559, 23459, 23559, 23659},
    {160, eSPCVarFoam, &g_fmtKynVolume, 23561, 23461, 23561, 23661},
    {161, eSPCVarFoam, &g_fmtSPCFoamPercent, 23562, 23462, 23562, 23662},
    {162, eSPCVarFoam, &g_fmtSPCFoamPercent, 23560, 23460, 23560, 23660},
    {163, eSPCVarFoam, &g_fmtSPCFoamPercent, 23563, 23463, 23563, 23663},
    {164, eSPCVarFoam, &g_fmtKynVolume, 23564, 23464, 23564, 23664},
    {165, eSPCVarFoam, &g_fmtSPCFoamPercent, 23565, 23465, 23565, 23665},
    {166, eSPCVarFoam, &g_fmtKynVolume, 23566, 23466, 23566, 23666},
    {167, eSPCVarFoam, &g_fmtSPCFoamPercent, 23567, 23467, 23567, 23667},
    {168, eSPCVarFoam, &g_fmtKynVolume, 23568, 23468, 23568, 23668},
    {169, eSPCVarFoam, &g_fmtSPCFoamPercent, 23569, 23469, 23569, 23669},
    {170, eSPCVarFoam, &g_fmtSPCFoamPercent, 23570, 23470, 23570, 23670},
    {171, eSPCVarAnyMode, &g_fmtKynVolume, 23571, 23471, 23571, 23571},
    {172, eSPCVarAnyMode, &g_fmtKynVolume, 23572, 23472, 23572, 23572},
    {173, eSPCVarAnyMode, &g_fmtKynVolume, 23573, 23473, 23573, 23573},
    {174, eSPCVarAnyMode, &g_fmtKynDensity, 23574, 23474, 23574, 23574},
    {175, eSPCVarAnyMode, &g_fmtKynDensity, 23575, 23475, 23575, 23575},
    {176, eSPCVarAnyMode, &g_fmtKynDensity, 23576, 23476, 23576, 23576},
    {177, eSPCVarAnyMode, &g_fmtKynSpecificGravity, 23577, 23477, 23577, 23577},
    {178, eSPCVarAnyMode, &g_fmtKynSpecificGravity, 23578, 23478, 23578, 23578},
    {179, eSPCVarAnyMode, &g_fmtKynSpecificGravity, 23579, 23479, 23579, 23579},
};

// Find indexes the rows by id.
constexpr bool RowsAreTheIdsInOrder()
{
    for (std::size_t i = 0; i < std::size(s_aDefRows); ++i)
        if (s_aDefRows[i].m_uId != NSPCVariableDefs::eFirstId + i)
            return false;
    return std::size(s_aDefRows) == NSPCVariableDefs::eLastId - NSPCVariableDefs::eFirstId + 1u;
}
static_assert(RowsAreTheIdsInOrder());

// Built on first use rather than by this file's start-up code: the values copy the defaults
// of formatters that other files build, whose start-up may come later.
std::vector<SSPCVariableDef> const& Defs()
{
    static std::vector<SSPCVariableDef> const s_aDefs = []
    {
        std::vector<SSPCVariableDef> a;
        a.reserve(std::size(s_aDefRows));
        for (SDefRow const& r : s_aDefRows)
            a.push_back({r.m_uId, r.m_uKind, TFormattedNumeric<double>(*r.m_pFormatter),
                         r.m_uiHeadingText, r.m_uiListText, r.m_uiNameText, r.m_uiAxisText});
        return a;
    }();
    return s_aDefs;
}
} // namespace

namespace NSPCVariableDefs
{
std::span<SSPCVariableDef const> GetAll()
{
    return Defs();
}

SSPCVariableDef const* Find(std::uint16_t uId)
{
    if (uId < eFirstId || uId > eLastId)
        return nullptr;
    return &Defs()[uId - eFirstId];
}

TFormattedNumeric<double> GetValue(std::uint16_t uId)
{
    if (SSPCVariableDef const* pDef = Find(uId))
        return pDef->m_Value;
    TFormattedNumeric<double> value(g_fmtAxisValue);
    value.SetValue(0.0);
    return value;
}

CStr GetLabel(std::uint16_t uId, int iForm)
{
    if (uId == eNoneId)
        return CStr(eNoneText);
    SSPCVariableDef const* pDef = Find(uId);
    if (!pDef)
        return CStr();
    if (uId >= 105 && uId <= 107)
        return GetOpenSampleUserParameterName(uId - 105u);
    unsigned int uiText = pDef->m_uiHeadingText;
    switch (iForm)
    {
    case eSPCLabelList:
        uiText = pDef->m_uiListText;
        break;
    case eSPCLabelName:
        uiText = pDef->m_uiNameText;
        break;
    case eSPCLabelAxis:
        uiText = pDef->m_uiAxisText;
        break;
    default:
        break;
    }
    return CStr(FormatFromStringId(uiText) % pDef->m_Value.GetUnitLabel().Text());
}

bool IsKnownId(std::uint16_t uId)
{
    return uId == eNoneId || Find(uId) != nullptr;
}
} // namespace NSPCVariableDefs
