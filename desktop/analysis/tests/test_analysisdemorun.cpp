// A run of a sample document on the demo unit, on the fake clock: the live graph follows the
// run and the review shows the same.
#include "rungraphcheck.h"
#include "systemrig.h"

#include "analcond4170.h"
#include "analysisstate.h"
#include "analysisstateview.h"
#include "analysiswizard.h"
#include "appmainwnd.h"
#include "defaultsample4170.h"
#include "filesubsystem.h"
#include "instinit4170.h"
#include "instrument.h"
#include "instrumentquantities.h"
#include "instrumentsystem4170.h"
#include "mainframebase.h"
#include "method4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "samplesdata4170.h"
#include "units.h"
#include "viewframe.h"

#include <gtest/gtest.h>

using NKyn::CSample4170;

namespace
{
class CPaneFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
};

class CRunFiles : public CFileSubsystem
{
public:
    CRunFiles() : CFileSubsystem(CStr(L"4175")) {}
    void SetDefault(std::uint16_t uwType, CCoordSubset* p) { m_mapDefaults[uwType].reset(p); }
};

class AnalysisOnTheDemoUnit : public testing::Test
{
protected:
    AnalysisOnTheDemoUnit()
    {
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            m_Files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&m_Files.GetFileManager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        UnitDefaultsSetup();
        m_Files.SetDefault(1401,
                           CreateDefaultSample4170(m_Files.GetFileManager(), Path(L"4175.SMP"),
                                                   CStr(L"4175"), CCoordSubset::eModeEdit));
        m_Files.SetDefault(1420, CreateMethod4170(Path(L"default.MTH"), 4, false));
        m_Main.Create(m_Rig.m_Loop.m_Model, SRect{0, 0, 800, 600});
        SetAppMainWnd(m_Main.GetSafeWnd());
    }
    ~AnalysisOnTheDemoUnit() override
    {
        m_pWizard.reset();
        ShutDownInstruments();
        SetAppMainWnd(nullptr);
        SetDocumentFileManager(nullptr);
        UnitDefaultsSetup();
    }

    CFileSpec Path(std::wstring const& s) const
    {
        return CFileSpec(CStr(m_Rig.m_Dir.Folder() + L"data\\" + s));
    }

    // A sample of mass 1, three cycles ending by equilibration rate.
    CFileSpec MakeSample()
    {
        CFileSpec const path = Path(L"run.SMP");
        std::unique_ptr<CCoordSubset> pPart(CreateSample4170(path, CCoordSubset::eModeEdit));
        auto* pSample = dynamic_cast<CSample4170*>(pPart.get());
        EXPECT_TRUE(pSample);
        if (!pSample)
            return path;
        pSample->GetInfo().SetSampleMass(DKynSampleMass(1.0));
        NKyn::CAnalCond4170Data& cond = pSample->GetAnalysisConditions().GetData();
        cond.m_NumPurges = UKynNumPurges(1);
        cond.m_NumCycles = UKynNumCycles(3);
        cond.m_uEquilMode = NKyn::eEquilByRate;
        EXPECT_NE(pPart->Save(CFileSpec()), 0);
        return path;
    }

    NSystemTest::SSystemRig m_Rig;
    CRunFiles m_Files;
    CMainFrameBase m_Main{0, nullptr};
    std::unique_ptr<CAnalysisWizard> m_pWizard;
};
} // namespace

TEST_F(AnalysisOnTheDemoUnit, TheLiveGraphFollowsTheRunAndTheReview)
{
    m_Rig.SetUnits(1);
    m_Rig.SetUnit(1, L"Serial", CStr(L"DEM1"));
    m_Rig.SetUnit(1, L"DemoModules", CStr(L"1"));
    GetInstrumentManager(0)->SetStartup(&StartInstrumentUnits, 1020);
    StartInstrumentManager(0);
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil(
        []
        {
            CInstrumentSystem4170* p = GetInstrumentSystem4170(0);
            return !IsRunOnceLocked() && p && !p->GetInstrument().expired();
        },
        60000));
    CInstrumentSystem4170* pSystem = GetInstrumentSystem4170(0);
    std::shared_ptr<CInstrument> const pUnit = pSystem->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    std::shared_ptr<CInstConfig4170> const pConfig = pSystem->GetConfig4170();

    CFileSpec const path = MakeSample();
    m_pWizard = CAnalysisWizard::Create(pUnit, pConfig, pSystem->GetInstLog(), 0);
    ASSERT_TRUE(m_pWizard);
    m_pWizard->Start();
    ASSERT_TRUE(m_pWizard->GetSamples()->SetSampleFile(0, path));
    ASSERT_TRUE(m_pWizard->Forward());
    ASSERT_EQ(m_pWizard->GetStateId(), 2);
    auto* pFrame = new CPaneFrame;
    ASSERT_TRUE(pFrame->CreateFrame(SRect{0, 0, 700, 500}));
    auto const showPage = [&]
    {
        auto* pCommon = dynamic_cast<CKynStateCommon*>(m_pWizard->GetState());
        auto* pPage = pCommon ? new CAnalysisStateView(pFrame, pCommon) : nullptr;
        if (pPage && pPage->GetGraph())
            pPage->GetGraph()->SetUnit(1);
        return pPage;
    };
    CAnalysisStateView* pPage = showPage();
    ASSERT_TRUE(pPage && pPage->GetGraph());
    auto const runSample = [&]
    { return dynamic_cast<CSample4170*>(m_pWizard->GetSamples()->GetSample(0).get()); };
    SGraphCheck check;
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil(
        [&]
        {
            if (m_pWizard->GetStateId() == 2 && runSample() && pPage->GetGraph())
                check.Check(*pPage->GetGraph(), *runSample());
            return m_pWizard->GetStateId() == 3;
        },
        600000))
        << "status " << pUnit->GetOperationStatus();
    // The demo gives the last cycle and the run's end in one step: the page still shows it.
    check.Check(*pPage->GetGraph(), *runSample());
    EXPECT_EQ(check.m_Seen, (std::set<std::uint32_t>{1, 2, 3}));
    EXPECT_GT(check.m_nChecks, 0);
    EXPECT_EQ(check.m_nMismatches, 0) << check.m_sFirstMismatch;
    m_Rig.m_Loop.m_Model.DestroyWindow(pPage->GetSafeHwnd());
    pPage = showPage();
    ASSERT_TRUE(pPage && pPage->GetGraph() && runSample());
    SGraphCheck review;
    review.Check(*pPage->GetGraph(), *runSample());
    EXPECT_EQ(review.m_nChecks, 1);
    EXPECT_EQ(review.m_nMismatches, 0) << review.m_sFirstMismatch;
    EXPECT_EQ(review.m_ulMostCycles, 3u);
    m_pWizard->OnButton(3);
    m_Rig.m_Loop.m_Model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    m_Rig.m_Loop.RunFor(100); // the busy light's request goes out
    EXPECT_FALSE(m_pWizard->IsActive());
    EXPECT_FALSE(pConfig->IsBusy());
}
