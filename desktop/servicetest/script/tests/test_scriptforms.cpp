// Stored forms of the steps and the script element against tests/fixtures/script_ref.py,
// with their older versions, and the script's table list and texts.
#include "scranlscript.h"
#include "scrfamily.h"
#include "scrscriptbase.h"

#include "script_ref.inc"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
class CScriptFormsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterScriptCatalogue(); }

    static bool ReadFrom(CDataContainer& record, std::string const& s)
    {
        std::istringstream is(s);
        return record.Read(is) != 0;
    }
    static std::string Written(CDataContainer& record)
    {
        std::ostringstream os;
        EXPECT_NE(record.Write(os), 0);
        EXPECT_EQ(os.str().size(), record.GetSize());
        return os.str();
    }
    template <class T> static std::unique_ptr<T> Make() { return std::make_unique<T>(); }
};
} // namespace

TEST_F(CScriptFormsTest, ReadsEveryKindAndWritesItBackUnchanged)
{
    CScrAnlScript script(0);
    ASSERT_TRUE(ReadFrom(script, NScriptRef::ksFormScript));
    ASSERT_EQ(script.GetCount(), 8);
    std::uint16_t const auiKinds[] = {0, 1, 3, 2, 4, 5, 6, 7};
    for (std::uint16_t i = 0; i < 8; ++i)
        EXPECT_EQ(script.GetStep(i)->GetKind(), auiKinds[i]);
    auto const& wait = dynamic_cast<CScrAnlWaitStep const&>(*script.GetStep(7));
    EXPECT_EQ(wait.m_sMessage, L"Open the lid");
    EXPECT_EQ(wait.m_Pressure4.GetValue(), 3.0);
    EXPECT_EQ(Written(script), NScriptRef::ksFormScript);
    EXPECT_EQ(script.GetTableList().GetCount(), 2);
}

TEST_F(CScriptFormsTest, ReadsOlderVersionsIntoTheCurrentForm)
{
    CScrAnlScript script(0);
    ASSERT_TRUE(ReadFrom(script, NScriptRef::ksFormScriptOld));
    ASSERT_EQ(script.GetCount(), 8);
    auto& repeat = dynamic_cast<CScrAnlRepeatStart&>(*script.GetStep(4));
    EXPECT_EQ(repeat.m_uiInterval, 1); // version 1 had neither
    EXPECT_EQ(repeat.m_uiPoints, 11);
    repeat.m_uiInterval = 5;
    repeat.m_uiPoints = 21;
    EXPECT_EQ(Written(script), NScriptRef::ksFormScript);
}

TEST_F(CScriptFormsTest, AScriptItCannotReadIsLeftEmpty)
{
    struct SCase
    {
        char const* m_pszName;
        std::string const& m_sBytes;
    } const aCases[] = {{"newer catalogue", NScriptRef::ksFormScriptCatalogue2},
                        {"unknown kind", NScriptRef::ksFormScriptKind8},
                        {"other model", NScriptRef::ksFormScriptOtherModel},
                        {"record start version 2", NScriptRef::ksFormScriptRecordStart2},
                        {"store recording version 1", NScriptRef::ksFormScriptStore1},
                        {"cut short", NScriptRef::ksFormScript.substr(0, 60)}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CScrAnlScript script(0);
        ASSERT_TRUE(ReadFrom(script, NScriptRef::ksFormScript));
        EXPECT_FALSE(ReadFrom(script, c.m_sBytes));
        EXPECT_EQ(script.GetCount(), 0);
        EXPECT_EQ(script.GetTableList().GetCount(), 0);
    }
}

TEST_F(CScriptFormsTest, KeepsOneTableperRecordingNameWhileAStepUsesIt)
{
    CScrAnlScript script(0);
    auto const store = []
    {
        auto p = Make<CScrAnlStoreRecording>();
        p->m_Record.Select(0, true);
        return p;
    };
    script.InsertStep(store(), 0);
    script.InsertStep(store(), 1);
    auto start = Make<CScrAnlRecordStart>();
    start->m_Record.Select(1, true);
    script.InsertStep(std::move(start), 0);
    CScrRecTableList& tables = script.GetTableList();
    ASSERT_EQ(tables.GetCount(), 2);
    EXPECT_EQ(tables.IndexOf(CStr(L"Continuous")), 0);
    EXPECT_EQ(tables.IndexOf(CStr(L"Store")), 1);
    EXPECT_EQ(FindVariableIndex(*tables.Find(CStr(L"Continuous")), 1), 0);
    EXPECT_EQ(FindVariableIndex(*tables.Find(CStr(L"Continuous")), 0), 1);

    // Same name, other signals: not compatible; same signals: shares the table.
    auto other = Make<CScrAnlStoreRecording>();
    EXPECT_FALSE(other->IsTableCompatible(tables));
    EXPECT_TRUE(store()->IsTableCompatible(tables));

    script.DeleteStep(1);
    EXPECT_NE(tables.Find(CStr(L"Store")), nullptr);
    script.DeleteStep(1);
    EXPECT_EQ(tables.Find(CStr(L"Store")), nullptr);
    EXPECT_EQ(tables.GetCount(), 1);
}

TEST_F(CScriptFormsTest, PlaceRulesOperatorTextsAndStepLines)
{
    CScrAnlScript script(0);
    script.InsertStep(Make<CScrAnlCommentStep>(), 0);
    script.InsertStep(Make<CScrSetValvesStep>(), 1);
    auto wait = Make<CScrAnlWaitStep>();
    wait->m_uiType = CScrAnlWaitStep::eOperator;
    wait->m_sMessage = L"Close the lid";
    script.InsertStep(std::move(wait), 2);
    script.InsertStep(Make<CScrAnlCommentStep>(), 9); // beyond the count: nothing
    EXPECT_EQ(script.GetCount(), 3);
    EXPECT_EQ(script.GetOperatorText(1), L"Close the lid");
    EXPECT_EQ(script.GetOperatorText(2), L"");
    EXPECT_EQ(script.GetStepLine(0), L"1. REM ");

    script.InsertStep(Make<CScrAnlRecordStart>(), 3);
    std::vector<CScrAnlStep*> const v = script.GetStepArray();
    CScrAnlRecordStart const probe;
    EXPECT_TRUE(probe.ValidateList(4, v.data(), 3));
    EXPECT_FALSE(probe.ValidateList(4, v.data(), 4));
    EXPECT_FALSE(CScrAnlRecordStop().ValidateList(4, v.data(), 0));
    EXPECT_FALSE(CScrAnlRecordStop().IsEditable());
}
