// The programs the builder writes, byte for byte against the layouts written out with
// Python's struct module (tests/fixtures/script_ref.py), and the family tables.
#include "scranlscript.h"
#include "scrfamily.h"
#include "scrprogram.h"
#include "scrscriptbase.h"

#include "script_ref.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
// The catalogue is filled once, as at start-up.
class CScriptProgramTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterScriptCatalogue(); }

    static std::string Program(CScrScriptBase const& script)
    {
        return std::string(reinterpret_cast<char const*>(script.GetBuffer()), script.GetPos());
    }
    static std::string Compile(CScrAnlScript& script)
    {
        CScrScriptBase base(CScrScriptBase::eRunSize);
        script.Compile(base);
        EXPECT_FALSE(base.IsOverflow());
        return Program(base);
    }
    // The reader reaches the end without finding a damaged record.
    static void ExpectWalks(std::string const& s)
    {
        CScrProgramReader reader(reinterpret_cast<unsigned char const*>(s.data()), s.size());
        SScrStep step;
        std::size_t n = 0;
        while (reader.Next(step))
            ++n;
        EXPECT_FALSE(reader.IsDamaged());
        EXPECT_EQ(reader.Offset(), s.size());
        EXPECT_GT(n, 0u);
    }
    template <class T> static std::unique_ptr<T> Make() { return std::make_unique<T>(); }
    static std::unique_ptr<CScrAnlWaitStep> Wait(std::uint16_t uiType)
    {
        auto p = Make<CScrAnlWaitStep>();
        p->m_uiType = uiType;
        return p;
    }
    static void Add(CScrAnlScript& script, std::unique_ptr<CScrAnlStep> p)
    {
        script.InsertStep(std::move(p), script.GetCount());
    }
};
} // namespace

TEST_F(CScriptProgramTest, CompilesEachKindAsTheReferenceLaysItOut)
{
    struct SCase
    {
        char const* m_pszName;
        std::function<void(CScrAnlScript&)> m_Fill;
        std::string const& m_sExpected;
    };
    SCase const aCases[] = {
        {"empty", [](CScrAnlScript&) {}, NScriptRef::ksBuiltEmpty},
        {"set valves",
         [](CScrAnlScript& s)
         {
             auto p = Make<CScrSetValvesStep>();
             p->m_auiState = {1, 0, 2, 1};
             Add(s, std::move(p));
         },
         NScriptRef::ksBuiltSetValves},
        {"operator wait",
         [](CScrAnlScript& s)
         {
             Add(s, Make<CScrAnlCommentStep>());
             Add(s, Wait(CScrAnlWaitStep::eOperator));
             auto p = Wait(CScrAnlWaitStep::eSeconds);
             p->m_dSeconds = 2.5;
             Add(s, std::move(p));
         },
         NScriptRef::ksBuiltOperatorWait},
        {"waits",
         [](CScrAnlScript& s)
         {
             auto p = Wait(CScrAnlWaitStep::eMinutes);
             p->m_dMinutes = 0.25;
             Add(s, std::move(p));
             p = Wait(CScrAnlWaitStep::eSeconds);
             p->m_dSeconds = 2.5;
             Add(s, std::move(p));
             p = Wait(CScrAnlWaitStep::eSeconds);
             p->m_dSeconds = 2.01;
             Add(s, std::move(p));
             p = Wait(CScrAnlWaitStep::ePressure);
             p->m_uiDirection3 = CScrAnlWaitStep::eAtOrAbove;
             Add(s, std::move(p));
             p = Wait(CScrAnlWaitStep::ePressureLimited);
             p->m_Pressure4.SetValue(3.0);
             p->m_dLimit4 = 1.5;
             Add(s, std::move(p));
             p = Wait(CScrAnlWaitStep::eStable);
             p->m_Rate.SetValue(0.5);
             Add(s, std::move(p));
             p = Wait(CScrAnlWaitStep::eStableLimited);
             p->m_Rate.SetValue(0.5);
             p->m_dLimit6 = 2;
             Add(s, std::move(p));
         },
         NScriptRef::ksBuiltWaits},
        {"repeats",
         [](CScrAnlScript& s)
         {
             auto p = Make<CScrAnlRepeatStart>();
             p->m_uiType = CScrAnlRepeatStart::eUntilStable;
             p->m_uiMaxPasses = 10;
             p->m_Rate.SetValue(0.5);
             p->m_uiInterval = 5;
             p->m_uiPoints = 21;
             Add(s, std::move(p));
             Add(s, Make<CScrAnlRepeatStop>());
             p = Make<CScrAnlRepeatStart>();
             p->m_uiCount = 3;
             Add(s, std::move(p));
             Add(s, Make<CScrAnlRepeatStop>());
         },
         NScriptRef::ksBuiltUntilStable},
        {"recordings",
         [](CScrAnlScript& s)
         {
             auto p = Make<CScrAnlRecordStart>();
             p->m_Record.Select(0, true);
             p->m_Record.Select(1, true);
             p->m_dInterval = 0.5;
             Add(s, std::move(p));
             auto q = Make<CScrAnlStoreRecording>();
             q->m_Record.Select(0, true);
             Add(s, std::move(q));
             Add(s, Make<CScrAnlRecordStop>());
         },
         NScriptRef::ksBuiltRecordings},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CScrAnlScript script(0);
        c.m_Fill(script);
        std::string const s = Compile(script);
        EXPECT_EQ(s, c.m_sExpected);
        ExpectWalks(s);
    }
}

TEST_F(CScriptProgramTest, PadsRecordingRecordsAndRefusesWhatDoesNotFitStrictly)
{
    CScrScriptBase none(64), three(64);
    none.AddStartRecording(0, 1000, 0, nullptr);
    std::uint16_t const auiSignals[] = {0, 1, 0};
    three.AddStartRecording(2, 250, 3, auiSignals);
    EXPECT_EQ(Program(none), NScriptRef::ksBuiltStartNone);
    EXPECT_EQ(Program(three), NScriptRef::ksBuiltStartThree);

    // A 24-byte record needs more than 24 bytes free; a later smaller one still goes in.
    SScrWaitPressCondition const wait{19.5f, 0, 0, 1};
    CScrScriptBase tight(24), room(25);
    tight.ScriptBufferAppend(wait);
    EXPECT_TRUE(tight.IsOverflow());
    EXPECT_EQ(tight.GetPos(), 0u);
    tight.AddMark();
    EXPECT_EQ(tight.GetPos(), 8u);
    EXPECT_TRUE(tight.IsOverflow());
    room.ScriptBufferAppend(wait);
    EXPECT_FALSE(room.IsOverflow());
    EXPECT_EQ(Program(room), NScriptRef::ksBuiltPressureWait);
}

TEST_F(CScriptProgramTest, FlagsMoreTablesThanTheModuleHoldsThoughEveryRecordFits)
{
    for (int const nTables : {128, 129})
    {
        CScrAnlScript script(0);
        for (int i = 0; i < nTables; ++i)
        {
            auto p = Make<CScrAnlStoreRecording>();
            p->m_Record.SetName(CStr((MakeFormat(L"T%03d") % i).str()));
            Add(script, std::move(p));
        }
        CScrScriptBase base(CScrScriptBase::eRunSize);
        EXPECT_EQ(script.Compile(base), nTables);
        EXPECT_FALSE(base.IsOverflow());
        EXPECT_EQ(base.IsTooManyTables(), nTables > 128);
    }
}

TEST_F(CScriptProgramTest, CapsMillisecondsInsteadOfWrappingThem)
{
    struct SCase
    {
        double m_dMs;
        std::uint32_t m_ulExpected;
    } const aCases[] = {{2010.0 - 1e-9, 2009},
                        {2.01 * 1000.0, 2009},
                        {0.25 * 60000.0, 15000},
                        {5.9e9, 0xFFFFFFFFu},
                        {4294967295.0, 0xFFFFFFFFu},
                        {4294967294.5, 4294967294u},
                        {-5.0, 0},
                        {std::nan(""), 0}};
    for (SCase const& c : aCases)
        EXPECT_EQ(ScrMilliseconds(c.m_dMs), c.m_ulExpected) << c.m_dMs;
}

TEST_F(CScriptProgramTest, HandsTheProgramOverAndKeepsNone)
{
    CScrAnlScript script(0);
    CScrScriptBase base(64);
    script.Compile(base);
    std::unique_ptr<char[]> p = base.TakeBuffer();
    ASSERT_TRUE(p);
    EXPECT_EQ(base.GetBuffer(), nullptr);
    base.AddMark(); // nothing to write into
    EXPECT_TRUE(base.IsOverflow());
}

TEST_F(CScriptProgramTest, FamilyTablesAndFormats)
{
    EXPECT_EQ(FormatScriptVariable(0, 0, 12.5), L" 12.500");
    EXPECT_EQ(FormatScriptVariable(1, 0, 12.5), L"12.50");
    EXPECT_EQ(FormatScriptVariable(2, 0, 12.5), L"");
    EXPECT_EQ(FormatScriptVariable(0, 1, 12.5), L""); // family 1 has no variables
    EXPECT_EQ(FormatScriptVariable(0, 7, 12.5), L" 12.500");
    struct SCase
    {
        std::uint32_t m_iFamily;
        wchar_t const* m_pszTest;
        wchar_t const* m_pszCond;
        wchar_t const* m_pszRep;
        std::uint16_t m_uiCode;
    } const aCases[] = {{0, L"*.ZEZ", L"*.SAC", L"*.SRO", 1050},
                        {1, L"*.ZEZ-067", L"*.SAC-067", L"*.SRO-067", 1620},
                        {2, L"*.ZEZ", L"*.SAC", L"*.SRO", 1050}};
    for (SCase const& c : aCases)
    {
        EXPECT_EQ(GetServiceTestPattern(c.m_iFamily), c.m_pszTest);
        EXPECT_EQ(GetAnalysisCondPattern(c.m_iFamily), c.m_pszCond);
        EXPECT_EQ(GetReportOptPattern(c.m_iFamily), c.m_pszRep);
        EXPECT_EQ(GetServiceTestDocCode(c.m_iFamily), c.m_uiCode);
    }
    SScrFamilyTable const& table = GetScriptTypeTable(0);
    EXPECT_EQ(table.m_sCatalogueName, L"4170");
    EXPECT_EQ(table.m_nStepKinds, 8);
    for (std::uint16_t i = 0; i < table.m_nStepKinds; ++i)
        EXPECT_EQ(table.m_ppStepPrototypes[i]->GetKind(), i);
    EXPECT_EQ(table.m_pUnitChoices[0].m_pFactors[1], 6.8947332607512255);
    EXPECT_EQ(&GetScriptTypeTable(5), &table);
    EXPECT_EQ(GetShowIfEditorStep(0), nullptr);
    EXPECT_EQ(GetConditionItemName(0, 0), L"");
}
