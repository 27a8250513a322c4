// The analysis wizard on a unit of its own with real sample files: its transitions and the
// buttons of each state in the three modes, the unit's busy flag, its part in the unit's
// state file read back, and the problems that keep chosen samples from running.
#include "analcond4170.h"
#include "analysisstate.h"
#include "analysiswizard.h"
#include "caldata.h"
#include "calibpressureoffsetwizard.h"
#include "calibvolumeoffsetwizard.h"
#include "calibvolumescalewizard.h"
#include "collecteddatabase.h"
#include "containerreadback.h"
#include "defaults.h"
#include "documentlog.h"
#include "instinitstartup.h"
#include "instrument.h"
#include "instrumentquantities.h"
#include "optionkeys.h"
#include "reportdest.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "samplesdata4170.h"
#include "subsetfile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using NKyn::CSample4170;

// Builds unit 2 in the test's own folder, with an ini file, a Hardware directory and a state file,
// and replaces the wizard's user-facing hooks by recorders. Tests make wizards on this one unit
// with Make and samples with MakeSample, drive them by Start, ChangeState, OnEvent, Forward and
// Stop, and then check state, buttons, written bytes or shown texts. The wizards of a test share
// the unit, its configuration with the busy flag, and its state file, so one wizard's leftovers
// can reach the next. The defaults and hooks lie outside the fixture, which is why the destructor
// puts them back.
class AnalysisWizardTest : public CSampleFiles4170Test
{
protected:
    AnalysisWizardTest()
    {
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder()));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        // The stream is a temporary, so it is closed and the file complete on disk before the next
        // statement runs.
        std::ofstream(m_Dir.Path() / "4175.INI") << "[Unit 2]\nSerial=S200\n";
        std::filesystem::create_directories(m_Dir.Path() / "Hardware");
        m_pConfig = std::make_shared<CInstConfig4170>(2, 0);
        // Commits a state file that has no wizard's part in it yet, so the first wizard of each
        // test starts without stored state.
        CSubsetFile(nullptr, m_pConfig->GetHardwareDir(), SSubsetKey{}, 2).Commit();
        CInstrument::SManualRecord manual;
        CInstrument::SOperRecord oper;
        m_pUnit = std::make_shared<CInstrument>(nullptr, nullptr, nullptr, nullptr, m_pConfig,
                                                nullptr, manual, oper);
        CAnalysisWizard::SHooks& hooks = CAnalysisWizard::GetHooks();
        // GetHooks returns a reference to the shared hooks, so the copy must be taken before the
        // next lines overwrite them; the destructor assigns it back.
        m_oldHooks = hooks;
        // The lambdas capture nothing, so what they read or fill has to be static: s_asShown
        // collects each problem text and s_fConfirm is the user's answer.
        hooks.m_pfnShowProblems = [](CStr const& s) { s_asShown.push_back(s.Text()); };
        hooks.m_pfnConfirmUser = [] { return s_fConfirm; };
        hooks.m_pfnCurrentUserText = [] { return CStr(L"LAB\\ann"); };
        // The list is static and outlives a test; without this a count of shown texts would
        // include those of an earlier test.
        s_asShown.clear();
    }
    ~AnalysisWizardTest() override
    {
        CAnalysisWizard::GetHooks() = m_oldHooks;
        // Done here rather than in the sign-in test, so that the option is cleared even when an
        // ASSERT leaves that test early.
        ClearOptionKey(8);
        m_pUnit.reset();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }

    std::unique_ptr<CAnalysisWizard> Make(int nMode)
    {
        // The result is null for a mode other than 0, 1 or 2, so a test that uses an unusual mode
        // must check it before use.
        return CAnalysisWizard::Create(m_pUnit, m_pConfig, nullptr, nMode);
    }
    // A new sample of status 8 whose fill pressures are the value.
    CFileSpec MakeSample(std::wstring const& sName, double dFill = 19.5, int iMethod = 0)
    {
        CFileSpec const path = Path(sName);
        // The unique_ptr owns the new sample only within this function: the object is gone before
        // the caller opens the returned path through SetSampleFile.
        std::unique_ptr<CCoordSubset> pPart(CreateSample4170(path, CCoordSubset::eModeEdit));
        auto* pSample = dynamic_cast<CSample4170*>(pPart.get());
        EXPECT_TRUE(pSample);
        NKyn::CAnalCond4170Data& cond = pSample->GetAnalysisConditions().GetData();
        cond.m_PurgeFillPressure = DKynFillPressure(dFill);
        cond.m_CycleFillPressure = DKynFillPressure(dFill);
        // The number goes straight into the analysis type; the tests here use 0 and 1, and 1 is
        // the one the problems test pairs with option bit 1.
        cond.m_uAnalysisType = static_cast<NKyn::EAnalType>(iMethod);
        EXPECT_NE(pPart->Save(CFileSpec()), 0);
        return path;
    }

    static inline std::vector<std::wstring> s_asShown;
    static inline bool s_fConfirm = true;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    CAnalysisWizard::SHooks m_oldHooks;
};

// Copies each transition into an array of from, event and to. Arrays and vectors compare element
// by element, so the order of the rows counts too, and a mismatch prints the numbers.
std::vector<std::array<int, 3>> Rows(std::vector<SWizardTransition> const& v)
{
    std::vector<std::array<int, 3>> a;
    for (SWizardTransition const& t : v)
        a.push_back({t.m_nFrom, t.m_nEvent, t.m_nTo});
    return a;
}

// The index is the button number, and 1 means set. For example {{0, 1, 0, 1}, {1, 0, 1, 1}} shows
// buttons 1 and 3, of which only 3 can be pressed.
struct SButtons
{
    int m_aVisible[4];
    int m_aEnabled[4];
};

void ExpectButtons(CAnalysisWizard const& w, SButtons const& b)
{
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.IsButtonVisible(i), b.m_aVisible[i] != 0);
        EXPECT_EQ(w.IsButtonEnabled(i), b.m_aEnabled[i] != 0);
    }
}
} // namespace

TEST_F(AnalysisWizardTest, EachModeHasItsTransitions)
{
    // Rows are from, event, to: {1, 1, 2} leads from state 1 to state 2 on event 1. GetTransitions
    // must give these three first and the mode's own rows after them, so mode 0 has seven in all.
    std::vector<SWizardTransition> const aCommon = {{0, 0, 1}, {1, 3, 0}, {1, 1, 2}};
    struct
    {
        int m_nMode;
        // Only mode 0 has a state 3 to go to after state 2. Modes 1 and 2 return to state 1 on
        // events 1 and 2, and mode 2 can also enter state 2 again on event 0.
        std::vector<SWizardTransition> m_aRest;
    } const aCases[] = {
        {0, {{2, 2, 3}, {2, 1, 3}, {3, 1, 1}, {3, 3, 0}}},
        {1, {{2, 1, 1}, {2, 2, 1}}},
        {2, {{2, 0, 2}, {2, 1, 1}, {2, 2, 1}}},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_nMode);
        std::unique_ptr<CAnalysisWizard> pWizard = Make(c.m_nMode);
        ASSERT_TRUE(pWizard);
        std::vector<SWizardTransition> aExpected = aCommon;
        aExpected.insert(aExpected.end(), c.m_aRest.begin(), c.m_aRest.end());
        EXPECT_EQ(Rows(pWizard->GetTransitions()), Rows(aExpected));
        EXPECT_EQ(pWizard->GetSubsetId(), 1410 + c.m_nMode);
        EXPECT_FALSE(pWizard->IsActive());
    }
    EXPECT_FALSE(Make(3));
    // An empty weak pointer stands for a unit that is gone; Create then gives no wizard even for a
    // valid mode.
    EXPECT_FALSE(CAnalysisWizard::Create(std::weak_ptr<CInstrument>(), m_pConfig, nullptr, 0));
}

TEST_F(AnalysisWizardTest, StatesSetTheirButtonsAndTheRunEndsWhereTheModeSays)
{
    for (int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        std::unique_ptr<CAnalysisWizard> pWizard = Make(nMode);
        pWizard->Start();
        EXPECT_EQ(pWizard->GetStateId(), 1);
        EXPECT_TRUE(pWizard->IsActive());
        EXPECT_TRUE(m_pConfig->IsBusy());
        // No sample yet: forward is shown but disabled.
        ExpectButtons(*pWizard, {{0, 1, 0, 1}, {1, 0, 1, 1}});
        EXPECT_EQ(pWizard->GetButtonText(1).Text(), CStr(2030u).Text());
        EXPECT_EQ(pWizard->GetButtonText(3).Text(), CStr(2028u).Text());

        // This set has no sample file in it. State 2 is therefore entered by ChangeState directly
        // and not by way of Forward and its checks.
        pWizard->SetSamples(std::make_shared<CSamplesData4170>());
        pWizard->ChangeState(pWizard->CreateState(2), 2, false);
        // Button 3 stays visible but is disabled in state 2, while button 2 takes the place of
        // button 1. Button 0 reports enabled although it is hidden, so visibility and enabling are
        // checked apart.
        ExpectButtons(*pWizard, {{0, 0, 1, 1}, {1, 0, 1, 0}});
        EXPECT_EQ(pWizard->GetButtonText(2).Text(), CStr(2027u).Text());
        pWizard->OnEvent(CAnalysisWizard::eEventOther);
        EXPECT_EQ(pWizard->GetStateId(), nMode == 0 ? 3 : 1);
        if (nMode == 0)
        {
            ExpectButtons(*pWizard, {{0, 1, 0, 1}, {0, 1, 0, 1}});
            EXPECT_EQ(pWizard->GetButtonText(1).Text(), CStr(2026u).Text());
        }
        // The close comes from state 3 in mode 0 and from state 1 in the others. It leaves the id
        // at -1, whereas the wizard made anew in the restart test reports 0; both count as not
        // active.
        pWizard->OnEvent(CAnalysisWizard::eEventClose);
        EXPECT_EQ(pWizard->GetStateId(), -1);
        EXPECT_FALSE(pWizard->IsActive());
        EXPECT_FALSE(m_pConfig->IsBusy());
    }
}

// Closing the program asks while the resume lock is held: a run holds it, an open window that
// waits for its samples or shows a finished run does not.
TEST_F(AnalysisWizardTest, OnlyARunHoldsTheResumeLock)
{
    for (int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        // Drops a lock left over from an earlier mode or test, so that the first check speaks of
        // this wizard alone.
        DiscardRunOnceLock();
        std::unique_ptr<CAnalysisWizard> pWizard = Make(nMode);
        pWizard->Start();
        EXPECT_FALSE(IsRunOnceLocked());
        pWizard->SetSamples(std::make_shared<CSamplesData4170>());
        pWizard->ChangeState(pWizard->CreateState(2), 2, true);
        EXPECT_TRUE(IsRunOnceLocked());
        pWizard->OnEvent(CAnalysisWizard::eEventOther);
        EXPECT_EQ(pWizard->GetStateId(), nMode == 0 ? 3 : 1);
        EXPECT_FALSE(IsRunOnceLocked());
        // A run stopped where it stands lets go of it as well.
        pWizard->ChangeState(pWizard->CreateState(2), 2, true);
        // In mode 0 the wizard came here from state 3, for which the table has no row to state 2:
        // ChangeState does not need a transition, and the lock is taken all the same.
        EXPECT_TRUE(IsRunOnceLocked());
        pWizard->Stop();
        EXPECT_FALSE(IsRunOnceLocked());
    }
}

TEST_F(AnalysisWizardTest, EveryModeReadsBackWhatItWrote)
{
    for (int nMode : {0, 1, 2})
    {
        SCOPED_TRACE(nMode);
        std::unique_ptr<CAnalysisWizard> pWizard = Make(nMode);
        // These getters return references, so the assignments change the wizard itself. The value
        // 2 is looked for again after the reading.
        pWizard->GetInsert() = 2;
        pWizard->GetPauseSequence() = 1;
        pWizard->GetReportDest()->m_fReportActive = 1;
        pWizard->GetSamples()->SetSampleFile(0, MakeSample(L"a.SMP"));
        // Only mode 2 gets a sequence, here of two sample sets; the other modes must read back an
        // empty one.
        if (nMode == 2)
            for (wchar_t const* psz : {L"b.SMP", L"c.SMP"})
            {
                auto p = std::make_shared<CSamplesData4170>();
                p->SetSampleFile(0, MakeSample(psz));
                pWizard->GetSequence()->push_back(p);
            }
        std::ostringstream os;
        ASSERT_NE(pWizard->Write(os), 0);
        // GetSize has to agree with the bytes Write really produces, for whatever samples and
        // sequence the wizard holds.
        EXPECT_EQ(pWizard->GetSize(), os.str().size());

        std::unique_ptr<CAnalysisWizard> pOther = Make(nMode);
        std::istringstream is(os.str());
        ASSERT_NE(pOther->Read(is), 0);
        // Writing the read wizard again compares the whole part at once: a written field that Read
        // lost or took in the wrong order shows up as different bytes.
        std::ostringstream again;
        pOther->Write(again);
        EXPECT_EQ(again.str(), os.str());
        EXPECT_EQ(pOther->GetInsert(), 2);
        EXPECT_EQ(pOther->GetSequence()->size(), nMode == 2 ? 2u : 0u);
    }
}

TEST_F(AnalysisWizardTest, TheRunStateCarriesItsRecordAfterTheId)
{
    std::unique_ptr<CAnalysisWizard> pWizard = Make(0);
    // The pointer is used again further down to compare the records, so pWizard has to stay alive
    // and in state 2 until then.
    auto* pState = static_cast<CAnalysisState*>(pWizard->CreateState(2));
    pState->SetRecord({1, 0, 2, 0, 3, 0, 5});
    pWizard->ChangeState(pState, 2, false);
    std::ostringstream os;
    pWizard->Write(os);
    std::string const s = os.str();
    EXPECT_EQ(pWizard->GetSize(), s.size());
    ASSERT_GE(s.size(), 9u);
    // The last nine bytes are the state id 2 in two bytes, low byte first, and then the seven
    // record bytes 1, 0, 2, 0, 3, 0, 5. The length is passed because the text contains zero bytes;
    // without it the string would end after the first byte.
    EXPECT_EQ(s.substr(s.size() - 9), std::string("\x02\x00\x01\x00\x02\x00\x03\x00\x05", 9));

    std::unique_ptr<CAnalysisWizard> pOther = Make(0);
    std::istringstream is(s);
    ASSERT_NE(pOther->Read(is), 0);
    EXPECT_EQ(pOther->GetStateId(), 2);
    auto* pRead = dynamic_cast<CAnalysisState*>(pOther->GetState());
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->GetRecord(), pState->GetRecord());
    // A record cut short is no run.
    std::unique_ptr<CAnalysisWizard> pCut = Make(0);
    // Three bytes less leaves the id and four of the seven record bytes. Read must then report 0
    // and leave the wizard inactive rather than in a half-filled state 2.
    std::istringstream isCut(s.substr(0, s.size() - 3));
    EXPECT_EQ(pCut->Read(isCut), 0);
    EXPECT_FALSE(pCut->IsActive());
}

TEST_F(AnalysisWizardTest, AfterARestartOnlyARunIsTakenUpAndARunNobodyFollowsEndsIdle)
{
    struct
    {
        std::int16_t m_nState;
    } const aCases[] = {{1}, {2}, {3}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_nState);
        {
            // The inner block destroys the wizard without Stop, as when the program ends in that
            // state; the one made after it takes the place of the restarted program.
            std::unique_ptr<CAnalysisWizard> pWizard = Make(0);
            pWizard->Start();
            pWizard->SetSamples(std::make_shared<CSamplesData4170>());
            // Start has already brought the wizard to state 1, so only states 2 and 3 have to be
            // entered by hand.
            if (c.m_nState != 1)
                pWizard->ChangeState(pWizard->CreateState(c.m_nState), c.m_nState, true);
            EXPECT_EQ(pWizard->GetStateId(), c.m_nState);
        }
        // The flag sits in the configuration, which outlives the block, unlike in a real restart.
        // Cleared here, it would be set below only if the new wizard had set it.
        m_pConfig->ClearBusy();
        std::unique_ptr<CAnalysisWizard> pRestarted = Make(0);
        EXPECT_EQ(pRestarted->GetStateId(), 0);
        EXPECT_FALSE(pRestarted->IsActive());
        EXPECT_FALSE(m_pConfig->IsBusy());
        pRestarted->Stop();
    }
}

TEST_F(AnalysisWizardTest, ProblemsOfTheChosenSampleAreItsLines)
{
    // A problem is one line: two spaces, the text of the id and a line end. The empty expectation
    // below therefore means that the sample may run.
    auto line = [](unsigned int uiId) { return L"  " + CStr(uiId).Text() + L"\r\n"; };
    std::wstring const sPressure =
        L"  " +
        CStr(FormatFromStringId(30202) % DKynLowFillPressure(19.85).GetTextWithUnit(0)).Text() +
        L"\r\n";
    // The pressure limit is inclusive: 19.85 passes and 19.9 is refused, unless the unit has high
    // pressure. Method 1 is refused only while option bit 1 is set, at a pressure that is itself
    // allowed.
    struct
    {
        double m_dFill;
        int m_iMethod;
        bool m_fHighPressure;
        bool m_fOptionBit1;
        std::wstring m_sExpected;
    } const aCases[] = {
        {19.85, 0, false, false, L""}, {19.9, 0, false, false, sPressure},
        {19.9, 0, true, false, L""},   {19.5, 1, false, true, line(30201)},
        {19.5, 1, false, false, L""},
    };
    std::unique_ptr<CAnalysisWizard> pWizard = Make(0);
    int n = 0;
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(n);
        // Both settings are written in every round, so none carries over from the row before. The
        // wizard was made earlier, so GetSampleProblems has to look at the configuration at the
        // time of the call.
        m_pConfig->SetHighPressure(c.m_fHighPressure);
        m_pConfig->SetOptionBit1(c.m_fOptionBit1);
        CSamplesData4170 samples;
        // The counter gives every case its own file, p0.SMP to p4.SMP, and is raised only after
        // the trace has taken it, so a failure names the number of the file.
        ASSERT_TRUE(samples.SetSampleFile(
            0, MakeSample(L"p" + std::to_wstring(n++) + L".SMP", c.m_dFill, c.m_iMethod)));
        EXPECT_EQ(pWizard->GetSampleProblems(&samples).Text(), c.m_sExpected);
    }
    // No sample set and a set without a sample give the same single line.
    EXPECT_EQ(pWizard->GetSampleProblems(nullptr).Text(), line(2632));
    CSamplesData4170 none;
    EXPECT_EQ(pWizard->GetSampleProblems(&none).Text(), line(2632));
    // An analysed sample cannot be chosen at all; one analysed since is refused.
    CSamplesData4170 later;
    ASSERT_TRUE(later.SetSampleFile(0, MakeSample(L"later.SMP")));
    later.GetSample(0)->SetStatus(1);
    EXPECT_EQ(pWizard->GetSampleProblems(&later).Text(), line(30200));
}

TEST_F(AnalysisWizardTest, AnEmptySequenceDoesNotStartAndSaysWhy)
{
    std::unique_ptr<CAnalysisWizard> pWizard = Make(2);
    pWizard->Start();
    EXPECT_FALSE(pWizard->Forward());
    EXPECT_EQ(pWizard->GetStateId(), 1);
    // Forward refuses without showing anything; the text appears only through ValidateSamples,
    // once. That text lacks the two leading spaces that the lines of GetSampleProblems have.
    EXPECT_TRUE(s_asShown.empty());
    EXPECT_FALSE(pWizard->ValidateSamples());
    ASSERT_EQ(s_asShown.size(), 1u);
    EXPECT_EQ(s_asShown[0], CStr(2632u).Text() + L"\r\n");
    pWizard->Stop();
}

TEST_F(AnalysisWizardTest, WithSignInTheUserConfirmsAndIsStampedIntoTheSample)
{
    SetOptionKey(8);
    for (bool fConfirm : {false, true})
    {
        SCOPED_TRACE(fConfirm);
        s_fConfirm = fConfirm;
        std::unique_ptr<CAnalysisWizard> pWizard = Make(0);
        pWizard->Start();
        // Each round has its own file, so a user stamped in one cannot be found in the other.
        CFileSpec const path = MakeSample(fConfirm ? L"yes.SMP" : L"no.SMP");
        ASSERT_TRUE(pWizard->GetSamples()->SetSampleFile(0, path));
        // A refused confirmation keeps the wizard in state 1 with no user in the sample; a given
        // one leads to state 2 with the hook's user text stored.
        EXPECT_EQ(pWizard->Forward(), fConfirm);
        EXPECT_EQ(pWizard->GetStateId(), fConfirm ? 2 : 1);
        // Leaving the selection let go of the sample: what was saved is in its file.
        pWizard->GetSamples()->RefreshAll(CAnalysisSamplesData::eModeReadOnly);
        auto const pSample =
            std::dynamic_pointer_cast<CSample4170>(pWizard->GetSamples()->GetSample(0));
        ASSERT_TRUE(pSample);
        ASSERT_TRUE(pSample->GetCollectedData());
        EXPECT_EQ(pSample->GetCollectedData()->GetUser().Text(),
                  std::wstring(fConfirm ? L"LAB\\ann" : L""));
        pWizard->ChangeState(nullptr, 0, false);
        pWizard->Stop();
    }
    s_fConfirm = true;
}

// The unit's state file holds the parts of other wizards (the calibrations', another mode's):
// a wizard whose part is not there yet starts cleared, with no file error.
TEST_F(AnalysisWizardTest, AStateFileWithoutItsPartIsNoError)
{
    static int s_nErrors = 0;
    // A static is initialised once per process, so the count is set to zero again for a repeated
    // run of the test. It is static so that the lambda can count without a capture.
    s_nErrors = 0;
    SetFileErrorShower([](int, CStr const&) { ++s_nErrors; });
    std::unique_ptr<CAnalysisWizard> pQuickStart = Make(1);
    std::unique_ptr<CAnalysisWizard> pNormal = Make(0);
    // The shower is replaced only while the two wizards are made, and is taken out before the
    // first check.
    SetFileErrorShower(nullptr);
    EXPECT_EQ(s_nErrors, 0);
    EXPECT_FALSE(pNormal->IsActive());
}

// Every wizard of the unit keeps its own part of the unit's state file, whichever kind is made
// first: the file then holds the same parts, byte for byte.
TEST_F(AnalysisWizardTest, TheUnitsWizardsShareItsStateFileWhicheverComesFirst)
{
    std::string const sNative = m_pConfig->GetHardwareDir().GetNativePath();
    auto const makeAll = [&](bool fAnalysisFirst)
    {
        // Each order starts from a new file with no wizard's part; otherwise the second pass would
        // find the parts of the first and prove nothing about the order.
        std::filesystem::remove(sNative);
        CSubsetFile(nullptr, m_pConfig->GetHardwareDir(), SSubsetKey{}, 2).Commit();
        std::vector<std::unique_ptr<CAnalysisWizard>> apAnalysis;
        std::vector<std::shared_ptr<CCalibWizardBase>> apCalibration;
        auto const pCalData = std::make_shared<CCalData>(
            CComOperTypes::SCalibration(), std::weak_ptr<CComOperFE>(), m_pConfig, nullptr);
        auto const makeAnalysis = [&]
        {
            for (int nMode : {0, 1, 2})
                apAnalysis.push_back(Make(nMode));
        };
        auto const makeCalibration = [&]
        {
            apCalibration.push_back(std::make_shared<CCalibPressureOffsetWizard>(
                pCalData, m_pConfig, nullptr, m_pUnit));
            apCalibration.push_back(
                std::make_shared<CCalibVolumeOffsetWizard>(pCalData, m_pConfig, nullptr, m_pUnit));
            apCalibration.push_back(
                std::make_shared<CCalibVolumeScaleWizard>(pCalData, m_pConfig, nullptr, m_pUnit));
        };
        if (fAnalysisFirst)
            makeAnalysis();
        makeCalibration();
        if (!fAnalysisFirst)
            makeAnalysis();
        // Checked while all six wizards are alive, so making a later one must not have spoilt an
        // earlier one's part.
        for (auto const& p : apAnalysis)
            EXPECT_NE(p->IsLoaded(), 0) << p->GetSubsetId();
        for (auto const& p : apCalibration)
            EXPECT_NE(p->IsLoaded(), 0) << p->GetSubsetId();
        // The wizards have to be gone before the file is read, so that the segments are what all
        // six left behind.
        apAnalysis.clear();
        apCalibration.clear();
        SReadBack back = ReadBack(sNative);
        EXPECT_EQ(back.m_iExit, 0);
        return back.m_Segments;
    };
    std::map<int, std::string> const analysisFirst = makeAll(true);
    // 1410 to 1412 are the analysis modes 0 to 2, by the id checked in the transitions test. Each
    // of the six ids must be present before the two orders are compared, since two empty files
    // would be equal as well.
    for (int iType : {1407, 1408, 1409, 1410, 1411, 1412})
        EXPECT_EQ(analysisFirst.count(iType), 1u) << iType;
    // The maps compare both the ids and the bytes of each part; the first result is a copy, so
    // removing the file for the second pass does not touch it.
    EXPECT_EQ(makeAll(false), analysisFirst);
}
