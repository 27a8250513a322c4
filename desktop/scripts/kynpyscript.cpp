#include "pyconvert.h"

#include "kynpyscript.h"

#include "collecteddata4170.h"
#include "cupproperties.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "sampleinfo4170.h"

namespace bp = boost::python;

namespace NKyn
{
namespace
{
bp::list ToList(std::vector<double> const& v)
{
    bp::list list;
    for (double d : v)
        list.append(d);
    return list;
}

bp::list ToLists(std::vector<std::vector<double>> const& v)
{
    bp::list list;
    for (std::vector<double> const& inner : v)
        list.append(ToList(inner));
    return list;
}

template <class T> std::vector<double> ToDoubles(T const& values)
{
    std::vector<double> v;
    for (std::uint32_t i = 0; i < values.Size(); ++i)
        v.push_back(static_cast<double>(values[i]));
    return v;
}
} // namespace

CPyScript::CPyScript(std::shared_ptr<CUDRSubReport> pResults, CStr const& sTitlePrefix,
                     CStr const& sScriptText, TSamples samples)
    : CUDRScript(std::move(pResults), sTitlePrefix, sScriptText), m_lstSamples(std::move(samples))
{
}

CStr CPyScript::GetDataType()
{
    return CStr(eDataTypeText);
}

bool CPyScript::FillParameters(bp::dict& params)
{
    bp::list full;
    bp::list infos;
    bp::list materials;
    for (std::shared_ptr<SData const> const& p : m_lstSamples)
    {
        SData const& s = *p;
        bp::dict cup;
        cup["mass"] = s.m_dCupMass;
        cup["density"] = s.m_dCupDensity;
        bp::dict material;
        char const* const apszDensities[] = {"envelope density", "bulk density", "liquid density",
                                             "solids density"};
        for (std::size_t i = 0; i < 4; ++i)
            material[apszDensities[i]] = s.m_adDensities[i];
        bp::dict data;
        data["fill"] = s.m_fExpansionFilled ? "expansion" : "cell";
        data["nominal volume"] = s.m_dNominalVolume;
        data["cell volume"] = s.m_dCellVolume;
        data["expansion volume"] = s.m_dExpansionVolume;
        data["time"] = ToList(s.m_vTime);
        data["p1"] = ToList(s.m_vP1);
        data["p2"] = ToList(s.m_vP2);
        data["temperature"] = ToList(s.m_vTemperature);
        data["p1 equil"] = ToLists(s.m_vP1Equil);
        data["p2 equil"] = ToLists(s.m_vP2Equil);
        bp::dict sample;
        sample["sample description"] = TextToPy(s.m_sDescription);
        sample["sample mass"] = s.m_dSampleMass;
        sample["cup"] = cup;
        sample["material"] = material;
        sample["data"] = data;
        full.append(sample);
        bp::dict info;
        info["sample description"] = sample["sample description"];
        info["sample mass"] = s.m_dSampleMass;
        info["cup mass"] = s.m_dCupMass;
        info["cup density"] = s.m_dCupDensity;
        info["fill"] = data["fill"];
        info["nominal volume"] = s.m_dNominalVolume;
        info["cell volume"] = s.m_dCellVolume;
        info["expansion volume"] = s.m_dExpansionVolume;
        infos.append(info);
        materials.append(material.copy());
    }
    params["Pycnometry"] = full;
    params["SampleInfo"] = infos;
    params["MaterialProperties"] = materials;
    return true;
}

std::shared_ptr<CPyScript::SData const> BuildSData(CSample4170& sample)
{
    auto p = std::make_shared<CPyScript::SData>();
    CSampleInfo4170& info = sample.GetInfo();
    p->m_sDescription = info.GetTitle();
    p->m_dSampleMass = info.GetMass().GetValue();
    p->m_dCupMass = info.GetCup().GetMass().GetValue();
    p->m_dCupDensity = info.GetCup().GetDensity().GetValue();
    CMaterialProperties const& material = info.m_MaterialProperties;
    p->m_adDensities = {material.m_Density1.GetValue(), material.m_Density2.GetValue(),
                        material.m_Density3.GetValue(), material.m_Density4.GetValue()};
    AddCollectedData(sample.GetCollected(), *p);
    return p;
}

CPyScript::TSamples BuildSamples(CSample4170& sample)
{
    CPyScript::TSamples samples{BuildSData(sample)};
    auto const* pOptions = dynamic_cast<CReportOptions4170 const*>(sample.GetReportOptions());
    if (!pOptions)
        return samples;
    OverlayList const& overlays = pOptions->m_OverlayList;
    for (std::uint16_t i = 0; i < overlays.GetCount(); ++i)
    {
        // A missing one is left out quietly: the file layer would say it cannot be used.
        CFileSpec const path(overlays.m_asFile[i]);
        if (!path.FileExists())
            continue;
        std::unique_ptr<CCoordSubset> const pDoc(
            OpenDocumentFile(path, CCoordSubset::eModeReadOnly, 0));
        auto* pOverlay = dynamic_cast<CSample4170*>(pDoc.get());
        if (pOverlay && pOverlay->GetSubsetId() == CSample4170::eType && pOverlay->IsLoaded())
            samples.push_back(BuildSData(*pOverlay));
    }
    return samples;
}

void AddCollectedData(CCollectedData4170& collected, CPyScript::SData& data)
{
    data.m_dNominalVolume = collected.GetNominalCellVolume();
    data.m_dCellVolume = collected.GetCellVolume().GetValue();
    data.m_dExpansionVolume = collected.GetExpansionVolume().GetValue();
    CCollectedData4170::SCycleSet const& cycles = collected.GetAnalysisSet();
    data.m_vTime = ToDoubles(cycles.m_Elapsed);
    data.m_vP1 = ToDoubles(cycles.m_P1);
    data.m_vP2 = ToDoubles(cycles.m_P2);
    data.m_vTemperature = ToDoubles(cycles.m_Temperature);
    if (!collected.HasTraceSegment())
        return;
    auto const read = [&collected](std::uint16_t uwKind, std::vector<std::vector<double>>& out)
    {
        std::shared_ptr<CReadSegment> const pReader = collected.OpenTraceSegment();
        if (!pReader)
            return;
        for (;;)
        {
            SEquilibrationTrace const trace = collected.ReadTraceRecord(*pReader, uwKind);
            if (!trace.m_fFound)
                break;
            out.push_back(ToDoubles(trace.m_Readings));
        }
    };
    if (collected.HasTraceKinds())
    {
        read(CCollectedData4170::eKindP1, data.m_vP1Equil);
        read(CCollectedData4170::eKindP2, data.m_vP2Equil);
    }
    else
    {
        read(0, data.m_vP2Equil);
    }
}

SCreateKynScript::SCreateKynScript(std::shared_ptr<SUDRState> pState, CPyScript::TSamples samples)
    : m_pState(std::move(pState)), m_lstSamples(std::move(samples))
{
}

std::shared_ptr<CUDRScript> SCreateKynScript::Create(int iSlot,
                                                     std::shared_ptr<CUDRSubReport> const& pResults,
                                                     CUDRScripts const& scripts)
{
    SUDRConfig const& config = *m_pState->GetConfigs()[static_cast<std::size_t>(iSlot)];
    CStr const sTitle = config.m_sTitle == CStr(SUDRConfigBase::eDefaultTitleText)
                            ? CStr(MakeFormat(CStr(eNumberedTitleText)) % (iSlot + 1))
                            : config.m_sTitle + CStr(L" : ");
    return std::make_shared<CPyScript>(pResults, sTitle, scripts.GetText(config.m_nScriptId),
                                       m_lstSamples);
}
} // namespace NKyn
