// The values of the SPC variables of one sample document: the sample is opened once and
// every requested variable is computed from that one load.
#include "analcond4170.h"
#include "calcdensora.h"
#include "collecteddata4170.h"
#include "cupproperties.h"
#include "numspread.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "spcopt.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace
{
using TVector = CNumVector<double>;

// Below this a geometric volume gives no percentage.
constexpr double s_dVolumeGuard = 1e-9;

struct SStats
{
    double m_dMean = 0;
    double m_dSD = 0;
    double m_dCV = 0;
};

// Over every cycle, excluded ones too, with the deviations the summary report shows.
SStats Statistics(TVector const& v)
{
    SNumSpread const s =
        NumSpread(std::span<double const>(v.Size() != 0 ? &v[0] : nullptr, v.Size()));
    return SStats{s.m_dMean, s.m_dStdDev, s.m_dCoefVar};
}

double PercentOf(double dPart, double dVg)
{
    return dVg < s_dVolumeGuard ? 0.0 : dPart / dVg * 100;
}

class CSampleValues
{
public:
    explicit CSampleValues(NKyn::CSample4170& sample) : m_Sample(sample)
    {
        NKyn::CSampleInfo4170& info = sample.GetInfo();
        NKyn::CMaterialProperties const& material = info.m_MaterialProperties;
        NKyn::CCollectedData4170 const& data = sample.GetCollected();
        m_dD1 = material.m_Density1.GetValue();
        m_dD2 = material.m_Density2.GetValue();
        m_dD3 = material.m_Density3.GetValue();
        m_dD4 = material.m_Density4.GetValue();
        m_Calc.SetCellVolume(data.GetCellVolume().GetValue());
        m_Calc.SetExpansionVolume(data.GetExpansionVolume().GetValue());
        m_Calc.SetReversedExpansion(data.GetReversedFormula() != 0);
        m_Calc.SetSampleMass(info.GetMass().GetValue());
        m_Calc.SetVolumeOffset(info.m_pCup->GetVolume());
        m_Calc.SetBulkDensity(material.m_eDensityType != 0 ? m_dD2 : m_dD1);
        m_Calc.SetSolidsDensity(m_dD4);
        m_Calc.SetLiquidDensity(m_dD3);
        m_Geometry.m_dPi = std::numbers::pi;
        sample.ComputeCutSurface(m_Geometry);
        m_dVg = m_Geometry.m_dVolume;
        m_dRhoC = m_Geometry.m_dExpectedDensity;
        m_dX = m_dRhoC > 0 ? m_Geometry.m_dSampleMass / m_dRhoC : 0.0;
        auto const& first = data.GetAnalysisSet();
        auto const& second = data.GetRepeatSet();
        m_P1 = TVector(first.m_P1);
        m_P2 = TVector(first.m_P2);
        m_T = TVector(first.m_Temperature);
        m_Excluded = first.m_Exclusion;
        m_V = m_Calc.Volume(m_P1, m_P2);
        m_V2 = m_Calc.Volume(TVector(second.m_P1), TVector(second.m_P2));
    }

    // Nothing for the ids without a value here.
    std::optional<double> Get(std::uint16_t uwId)
    {
        NKyn::CSampleInfo4170& info = m_Sample.GetInfo();
        NKyn::CAnalCond4170Data const& cond = m_Sample.GetAnalysisConditions().GetData();
        NKyn::CCollectedData4170 const& data = m_Sample.GetCollected();
        double const dVg = m_dVg;
        double const x = m_dX;
        switch (uwId)
        {
        case 100:
            return info.GetMass().GetValue();
        case 101:
            return m_dD4;
        case 102:
            return m_dD3;
        case 103:
            return m_dD1;
        case 104:
            return m_dD2;
        case 105:
        case 106:
        case 107:
            return info.m_UserParameters.GetParameter(uwId - 105u).GetValue();
        case 108:
            return cond.m_EquilRate.GetValue();
        case 109:
            return cond.m_EquilTime.GetValue();
        case 110:
            return static_cast<double>(cond.m_NumPurges.GetValue());
        case 111:
            return static_cast<double>(cond.m_NumCycles.GetValue());
        case 112:
            return cond.m_PurgeFillPressure.GetValue();
        case 113:
            return cond.m_CycleFillPressure.GetValue();
        case 114:
            return data.GetCellVolume().GetValue();
        case 115:
            return data.GetExpansionVolume().GetValue();
        case 137:
            return m_dRhoC;
        case 141:
            return PercentOf(dVg - x - m_Geometry.m_dCutCellVolume, dVg);
        case 142:
        case 155:
        case 160:
            return x;
        case 143:
        case 156:
        case 161:
        case 170:
            return MassVolumePercent(m_Geometry);
        case 144:
            return dVg < s_dVolumeGuard
                       ? 100.0
                       : 100 - PercentOf(dVg - x - m_Geometry.m_dCutCellVolume, dVg);
        case 151:
            return dVg - (2 * x - dVg);
        case 152:
            return PercentOf(dVg - (2 * x - dVg), dVg);
        case 153:
            return 2 * x - dVg;
        case 154:
            return PercentOf(2 * x - dVg, dVg);
        case 162:
            return PercentOf(dVg - x, dVg);
        case 163:
            return (dVg < s_dVolumeGuard ? 100.0 : 100 - PercentOf(dVg - x, dVg)) +
                   MassVolumePercent(m_Geometry);
        case 164:
            return EvaluateCompressibility(m_V, m_P1, m_Excluded);
        case 165:
            return PercentOf(EvaluateCompressibility(m_V, m_P1, m_Excluded), dVg);
        case 166:
            return EvaluateCompressibility(m_V, m_P2, m_Excluded);
        case 167:
            return PercentOf(EvaluateCompressibility(m_V, m_P2, m_Excluded), dVg);
        case 168:
        case 169:
            // Fewer than three cycles have no third volume: no value rather than a made-up one.
            if (m_V.Size() < 3)
                return std::nullopt;
            return uwId == 168 ? m_V[2] - m_V[0] : PercentOf(m_V[2] - m_V[0], dVg);
        default:
            return Statistic(uwId);
        }
    }

private:
    std::optional<double> Statistic(std::uint16_t uwId)
    {
        struct SSeries
        {
            std::uint16_t m_uwFirst;
            int m_iSeries;
        };
        // The ids of a mean; SD and CV follow it.
        static SSeries const s_aSeries[] = {{116, 0}, {138, 0}, {145, 0}, {157, 0},
                                            {119, 1}, {122, 2}, {125, 3}, {128, 4},
                                            {131, 5}, {134, 6}, {148, 7}};
        for (SSeries const& series : s_aSeries)
        {
            if (uwId < series.m_uwFirst || uwId > series.m_uwFirst + 2)
                continue;
            if (series.m_iSeries == 4 && !m_Calc.CanCalculateTotalSolidsConc())
                return std::nullopt;
            SStats const s = Statistics(Series(series.m_iSeries));
            int const iWhich = uwId - series.m_uwFirst;
            return iWhich == 0 ? s.m_dMean : iWhich == 1 ? s.m_dSD : s.m_dCV;
        }
        return std::nullopt;
    }

    TVector Series(int iSeries) const
    {
        switch (iSeries)
        {
        case 0:
            return m_V;
        case 1:
            return m_Calc.Density(m_P1, m_P2);
        case 2:
            return m_Calc.SpecificGravity(m_P1, m_P2, m_T);
        case 3:
            return m_Calc.TotalPoreVolume(m_P1, m_P2);
        case 4:
            return m_Calc.TotalSolidsConcentration(m_P1, m_P2);
        case 5:
            return m_Calc.PercentPorosity(m_P1, m_P2);
        case 6:
            return m_T;
        default:
            return m_V2;
        }
    }

    NKyn::CSample4170& m_Sample;
    CCalcDensora m_Calc;
    SFoamGeometry m_Geometry;
    double m_dD1 = 0;
    double m_dD2 = 0;
    double m_dD3 = 0;
    double m_dD4 = 0;
    double m_dVg = 0;
    double m_dRhoC = 0;
    double m_dX = 0;
    TVector m_P1;
    TVector m_P2;
    TVector m_T;
    CNumVector<unsigned char> m_Excluded;
    TVector m_V;
    TVector m_V2;
};
} // namespace

namespace NKyn
{
std::shared_ptr<CSPCData> CSPCOpt::ExtractSampleData(CFileSpec const& file,
                                                     TSPCVariables const& variables)
{
    auto pRecord = std::make_shared<CSPCData>(file);
    if (!file.FolderExists() || !file.FileExists())
        return pRecord;
    std::unique_ptr<CCoordSubset> pDocument(
        CreateSampleForSpc(GetFileManager(), file, eModeReadOnly));
    auto* pSample = dynamic_cast<CSample4170*>(pDocument.get());
    if (!pSample || pSample->IsLoaded() == 0 ||
        pSample->GetStatus() == CSampleBase::eStatusNotAnalysed)
        return pRecord;
    bool const fFoamList = GetSPCVarList().IsFoamMode();
    if (fFoamList == pSample->IsStandardAnalysis())
        return pRecord;
    CSampleValues values(*pSample);
    pRecord->SetText(pSample->GetInfo().GetTitle());
    pRecord->SetTime(pSample->GetCollected().GetStartTime().GetTime());
    for (auto const& pVariable : variables)
    {
        std::uint16_t const uwId = pVariable ? pVariable->GetId() : 0;
        if (uwId < 100 || uwId > 170)
            continue;
        if (std::optional<double> const value = values.Get(uwId))
            pRecord->SetValue(uwId, *value);
    }
    return pRecord;
}
} // namespace NKyn
