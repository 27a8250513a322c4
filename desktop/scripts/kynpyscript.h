// The instrument's script job: every sample of the report (the current one first, then its
// overlays) reaches the script as three dictionaries, built on the interpreter thread from
// plain values taken from the sample documents on the main thread.
#pragma once

#include "udrreporttype.h"
#include "udrscript.h"

#include <array>
#include <vector>

namespace NKyn
{
class CSample4170;

class CPyScript : public CUDRScript
{
public:
    enum : unsigned int
    {
        eDataTypeText = 1781 // "Pycnometry"
    };
    // One sample's values, in the units of their stored quantities.
    struct SData
    {
        CStr m_sDescription;
        double m_dSampleMass = 0;
        double m_dCupMass = 0; // 0 while the cup-mass option is off
        double m_dCupDensity = 0;
        // envelope, bulk, liquid, solids
        std::array<double, 4> m_adDensities{};
        bool m_fExpansionFilled = false;
        double m_dNominalVolume = 0;
        double m_dCellVolume = 0;
        double m_dExpansionVolume = 0;
        std::vector<double> m_vTime;
        std::vector<double> m_vP1;
        std::vector<double> m_vP2;
        std::vector<double> m_vTemperature;
        std::vector<std::vector<double>> m_vP1Equil;
        std::vector<std::vector<double>> m_vP2Equil;
    };
    using TSamples = std::vector<std::shared_ptr<SData const>>;

    CPyScript(std::shared_ptr<CUDRSubReport> pResults, CStr const& sTitlePrefix,
              CStr const& sScriptText, TSamples samples);

    CStr GetDataType() override;
    bool FillParameters(boost::python::dict& params) override;
    TSamples const& GetSamples() const { return m_lstSamples; }

private:
    TSamples m_lstSamples;
};

class CCollectedData4170;

// The values of one sample document.
std::shared_ptr<CPyScript::SData const> BuildSData(CSample4170& sample);
// Those of the sample, then of each overlay of its report options that opens as a sample;
// a file that does not is left out.
CPyScript::TSamples BuildSamples(CSample4170& sample);
// Those of its collected data: volumes, cycles and the equilibration traces (P1 and P2 apart
// when the traces record their kind; every trace as P2 when they do not).
void AddCollectedData(CCollectedData4170& collected, CPyScript::SData& data);

// The job factory of the instrument's script report: one run's jobs over the same samples.
class SCreateKynScript : public CUserDefReportType::SCreateScript
{
public:
    enum : unsigned int
    {
        eNumberedTitleText = 3063
    };
    SCreateKynScript(std::shared_ptr<SUDRState> pState, CPyScript::TSamples samples);
    std::shared_ptr<CUDRScript> Create(int iSlot, std::shared_ptr<CUDRSubReport> const& pResults,
                                       CUDRScripts const& scripts) override;

private:
    std::shared_ptr<SUDRState> m_pState;
    CPyScript::TSamples m_lstSamples;
};
} // namespace NKyn
