// The fixture of the live graph's tests: a main frame, a pane frame for the views, the
// display units and graph defaults of the test's own, and unit 0's sample of a run built
// from tests/fixtures/livegraph_ref.py.
#pragma once

#include "analcond4170.h"
#include "analysisstate.h"
#include "analysisstateview.h"
#include "appmainwnd.h"
#include "collecteddata4170.h"
#include "cupproperties.h"
#include "defaults.h"
#include "dialogfont.h"
#include "inifile.h"
#include "instrumentquantities.h"
#include "livegraph_ref.inc"
#include "mainframebase.h"
#include "optionkeys.h"
#include "paneframe.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "samplesdata4170.h"
#include "units.h"
#include "viewframe.h"
#include "wininput.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

using NKyn::CSample4170;
namespace R = NLiveGraphRef;
// Taken from the P1 table alone; the P2 and temperature tables are read with the same index and
// must be at least as long.
constexpr std::size_t s_uCycles = std::size(R::s_afP1);

// A run state with an empty header binding, so that views can be shown on the samples without a
// wizard or its header.
class CCommon : public CKynStateCommon
{
public:
    using CKynStateCommon::CKynStateCommon;
    void BindHeader() override {}
};

// Process-wide settings such as the grids, option keys, display units and ini file are changed in
// the constructor or by the tests, and the destructor puts them back. Tests call MakeSample to
// fill slot 0 and MakeGraph to show it.
class LiveGraphTest : public CSampleFiles4170Test
{
protected:
    LiveGraphTest()
    {
        UnitDefaultsSetup();
        CDefaults& defaults = CDefaults::Instance();
        defaults.SetDataFolder(CStr(m_Dir.Folder()));
        defaults.SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before a graph can read it. Unit 3 is also MakeGraph's default unit.
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 3]\nLiveGraphYScale=0\n";
        // The old grid flags must be copied before SetGrids overwrites them, or the destructor
        // would have nothing to restore.
        m_abOldHorz = std::to_array(defaults.m_abGridHorz);
        m_abOldVert = std::to_array(defaults.m_abGridVert);
        SetGrids({true, true, false, false}, {false, true, false, false});
        defaults.m_eMinorGridStyle = CDefaults::eGridStyleDotted;
        m_model.SetInputSource(&m_input);
        m_pMain = std::make_unique<CMainFrameBase>(0, nullptr);
        m_pMain->Create(m_model, SRect{0, 0, 1000, 700});
        SetAppMainWnd(m_pMain->GetSafeWnd());
        m_pFrame = new CPaneFrame;
        m_pFrame->CreateFrame(SRect{0, 0, 900, 500});
        m_pSamples = std::make_shared<CSamplesData4170>();
        m_pCommon = std::make_unique<CCommon>(nullptr, m_pSamples);
    }
    ~LiveGraphTest() override
    {
        // A test may have closed the frame already, so the window is destroyed only if it still
        // exists. This comes first because the views on the frame point to m_pCommon, which is
        // released next.
        if (m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        m_pCommon.reset();
        m_pSamples.reset();
        m_pMain.reset();
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CDefaults& defaults = CDefaults::Instance();
        std::copy(m_abOldHorz.begin(), m_abOldHorz.end(), defaults.m_abGridHorz);
        std::copy(m_abOldVert.begin(), m_abOldVert.end(), defaults.m_abGridVert);
        defaults.m_eMinorGridStyle = CDefaults::eGridStyleSolid;
        // Key 27 is set by MakeSample. Key 28 is cleared as well, so a test may set it without
        // cleaning up.
        ClearOptionKey(27);
        ClearOptionKey(28);
        UnitDefaultsSetup();
        defaults.SetDataFolder(CStr());
        defaults.SetApplicationIniFile(CFileSpec());
    }
    static void SetGrids(std::array<bool, 4> const& horz, std::array<bool, 4> const& vert)
    {
        std::copy(horz.begin(), horz.end(), CDefaults::Instance().m_abGridHorz);
        std::copy(vert.begin(), vert.end(), CDefaults::Instance().m_abGridVert);
    }

    // The fixture's sample with its first n cycles (and as many repeat cycles when asked).
    std::shared_ptr<CSample4170> MakeSample(int iMethod, std::size_t n, bool fRepeat = false)
    {
        SetOptionKey(27); // the cup's mass counts: the offset volume is 0.5
        std::unique_ptr<CCoordSubset> pPart(
            CreateSample4170(Path(L"run.SMP"), CCoordSubset::eModeEdit));
        // release hands the object over, which leaves the shared pointer as its only owner.
        std::shared_ptr<CSample4170> pSample(dynamic_cast<CSample4170*>(pPart.release()));
        EXPECT_TRUE(pSample);
        pSample->GetAnalysisConditions().GetData().m_uAnalysisType =
            static_cast<NKyn::EAnalType>(iMethod);
        NKyn::CSampleInfo4170& info = pSample->GetInfo();
        // The masses, densities and volumes come from the same reference as the expected results,
        // so they must not be changed here alone. The 3.9 below is the one density written out by
        // hand.
        info.m_Mass.m_SampleMass = DSampleMass(R::s_dMass);
        info.GetCup().SetMass(DKynSampleMass(R::s_dCupMass));
        info.GetCup().SetDensity(DKynDensity(R::s_dCupDensity));
        info.m_MaterialProperties.m_Density1 = DKynDensity(R::s_dEnvelope);
        info.m_MaterialProperties.m_Density2 = DKynDensity(3.9);
        info.m_MaterialProperties.m_Density3 = DKynDensity(R::s_dLiquid);
        info.m_MaterialProperties.m_Density4 = DKynDensity(R::s_dSolids);
        NKyn::CCollectedData4170& data = pSample->GetCollected();
        NKyn::SCellVolumes set;
        set.m_CellVolume = DKynCellVolume(R::s_dCell);
        set.m_ExpansionVolume = DKynExpansionVolume(R::s_dExpansion);
        data.SetCalibrationSet(0, set);
        data.SelectCalibrationSet(0, 1);
        // n must not exceed s_uCycles, since the tables are indexed without a check.
        for (std::size_t i = 0; i < n; ++i)
        {
            auto const uw = static_cast<std::uint16_t>(i);
            // Cycles are 60 apart in time: index 0 gets 0, index 1 gets 60 and index 2 gets 120.
            data.PutAnalysisCycle(R::s_afP1[i], R::s_afP2[i], R::s_afT[i], 60u * uw, 0, uw);
            // The repeat cycle receives the same numbers as the analysis cycle, so both sets give
            // the same volumes.
            if (fRepeat)
                data.PutRepeatCycle(R::s_afP1[i], R::s_afP2[i], R::s_afT[i], 60u * uw, 0, uw);
        }
        // The caller and the slot share one object, so what a test changes in the returned sample
        // is also what the graph reads.
        m_pSamples->SetSample(0, pSample);
        return pSample;
    }
    CAnalysisGraphView* MakeGraph(int iUnit = 3)
    {
        auto* pGraph = new CAnalysisGraphView(m_pFrame, m_pCommon.get(), SRect{0, 0, 500, 320});
        // The unit picks the ini section. Unit 3 has a stored scale of 0, while the fixture's file
        // holds no section for other units.
        pGraph->SetUnit(iUnit);
        return pGraph;
    }
    static std::vector<double> const& Numbers(CRSGraphCurveData const& curve, int iSlot)
    {
        // Returns a reference into the curve's own column, so it must not be kept after the curve
        // is rebuilt. Slot 0 holds x and slot 1 holds y.
        return curve.GetSlot(iSlot).m_pColumn->GetNumbers();
    }
    static CRSGraphAxisData const& Axis(CLiveGraphBase& graph, std::uint32_t nId)
    {
        // The axis must exist; the result of FindAxis is dereferenced without a check.
        return *graph.GetGraph().FindAxis(nId);
    }
    int StoredYAxis() const
    {
        // Reads the file afresh, so it shows what was really stored and not what a graph holds in
        // memory. A result of -1 means that no value was read.
        int i = -1;
        CIniFile(CDefaults::Instance().GetApplicationIniFile())
            .ReadInt(CStr(L"Unit 3"), CStr(L"LiveGraphYScale"), i, -1);
        return i;
    }

    // Declared ahead of the frames, so the window model is destroyed after them.
    CWinModel m_model;
    CScriptedInput m_input;
    std::unique_ptr<CMainFrameBase> m_pMain;
    CPaneFrame* m_pFrame = nullptr;
    std::shared_ptr<CSamplesData4170> m_pSamples;
    std::unique_ptr<CCommon> m_pCommon;
    std::array<bool, 4> m_abOldHorz{};
    std::array<bool, 4> m_abOldVert{};
};
