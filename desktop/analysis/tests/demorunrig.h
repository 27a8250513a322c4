// The fixture of a run on the demo unit on the fake clock: the instrument system's rig, the
// program's document registrations, a main frame and the sample of the run.
#pragma once

#include "paneframe.h"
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

namespace NDemoRun
{
// Derives from the file subsystem to reach its map of default documents, which lets a test supply
// defaults directly.
class CRunFiles : public CFileSubsystem
{
public:
    CRunFiles() : CFileSubsystem(CStr(L"4175")) {}
    // Takes ownership of p; reset deletes a default set earlier for the same type.
    void SetDefault(std::uint16_t uwType, CCoordSubset* p) { m_mapDefaults[uwType].reset(p); }
};

class AnalysisOnTheDemoUnit : public testing::Test
{
protected:
    AnalysisOnTheDemoUnit()
    {
        for (std::int16_t iType : {1401, 1402, 1403, 1404, 1405, 1419, 1420})
            m_Files.GetFileManager().AddApplicationName(iType, CStr(L"4175"));
        // The document code now holds a pointer into m_Files, which the destructor must clear
        // before that member goes.
        SetDocumentFileManager(&m_Files.GetFileManager());
        RegisterInstrumentTypes4170(CStr(L"4175"));
        RegisterDocumentTypes4170();
        UnitDefaultsSetup();
        m_Files.SetDefault(1401,
                           CreateDefaultSample4170(m_Files.GetFileManager(), Path(L"4175.SMP"),
                                                   CStr(L"4175"), CCoordSubset::eModeEdit));
        m_Files.SetDefault(1420, CreateMethod4170(Path(L"default.MTH"), 4, false));
        // The main frame's window lives in the rig's window model, so the rig has to exist first.
        m_Main.Create(m_Rig.m_Loop.m_Model, SRect{0, 0, 800, 600});
        SetAppMainWnd(m_Main.GetSafeWnd());
    }
    ~AnalysisOnTheDemoUnit() override
    {
        // The wizard works on an instrument, so it goes before the instruments are shut down.
        m_pWizard.reset();
        ShutDownInstruments();
        SetAppMainWnd(nullptr);
        SetDocumentFileManager(nullptr);
        // Display units are shared by the whole process; setting them up again keeps one test's
        // units out of the next.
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
        // An ASSERT cannot be used in a function that returns a value, so a failed cast is
        // reported here and then leaves by the early return.
        EXPECT_TRUE(pSample);
        if (!pSample)
            return path;
        pSample->GetInfo().SetSampleMass(DKynSampleMass(1.0));
        NKyn::CAnalCond4170Data& cond = pSample->GetAnalysisConditions().GetData();
        cond.m_NumPurges = UKynNumPurges(1);
        cond.m_NumCycles = UKynNumCycles(3);
        cond.m_uEquilMode = NKyn::eEquilByRate;
        // The run is given a path and not this object, so the sample has to be saved before pPart
        // deletes it.
        EXPECT_NE(pPart->Save(CFileSpec()), 0);
        return path;
    }

    // "Units" 1, a demo unit of one module, until it is up.
    bool StartDemo() { return m_Rig.StartDemoUnit(); }

    // Members are destroyed in reverse order, so the rig, declared first, outlives the files, the
    // main frame and the wizard.
    NSystemTest::SSystemRig m_Rig;
    CRunFiles m_Files;
    CMainFrameBase m_Main{0, nullptr};
    std::unique_ptr<CAnalysisWizard> m_pWizard;
};
} // namespace NDemoRun
