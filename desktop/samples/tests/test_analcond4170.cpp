// The analysis conditions: their stored form of every version against
// tests/fixtures/sampleparts_ref.py, the defaults, and an ".ANC" document saved and reopened.
#include "analcond4170.h"
#include "partfiletest.h"
#include "sampleparts_ref.inc"
#include "storedtest.h"

#include <gtest/gtest.h>

namespace
{
using NKyn::CAnalCond4170Data;
using NKyn::CAnalysisCond4170;

// The values of the fixture's ODD conditions.
void FillOdd(CAnalCond4170Data& d)
{
    // The numbers differ from the defaults that the first test lists, and the purge and cycle
    // pressures (18.25 and 17.5) differ from each other, so a field that is skipped or swapped
    // shows up in the bytes. The two texts are left to the caller.
    d.m_NumPurges = UKynNumPurges(7);
    d.m_PurgeFillPressure = DKynFillPressure(18.25);
    d.m_NumCycles = UKynNumCycles(12);
    d.m_CycleFillPressure = DKynFillPressure(17.5);
    d.m_uEquilMode = NKyn::eEquilByTime;
    d.m_EquilRate = DKynEquilRate(0.0125);
    d.m_EquilTime = DKynEquilTime(45.0);
    d.m_uUseRunPrecision = 1;
    d.m_RunPrecision = DKynRunPrecPercentFullScale(0.5);
    d.m_uCollectP1Traces = 1;
    d.m_P1TraceCycles = UKynEquilDataCycles(3);
    d.m_P1TracePoints = UKynEquilDataPoints(250);
    d.m_uCollectP2Traces = 1;
    d.m_P2TraceCycles = UKynEquilDataCycles(4);
    d.m_P2TracePoints = UKynEquilDataPoints(400);
    d.m_uAnalysisType = NKyn::eAnalFoam4;
    d.m_ExpectedDensity = DKynDensity(0.75);
    // Five distinct pressures, so that a wrong order of the array shows too.
    double const adFoam[] = {21.0, 22.5, 23.25, 24.0, 25.5};
    for (int i = 0; i < 5; ++i)
        d.m_FoamFillPressure[i] = DKynFillPressure(adFoam[i]);
}

// A conditions part without a file: its record alone.
class CLooseConditions : public CAnalysisCond4170
{
public:
    CLooseConditions() : CAnalysisCond4170(nullptr, CFileSpec(), 0) {}
};
} // namespace

TEST(AnalysisConditions, DefaultsAreTheFormattersAndTheTexts)
{
    // The doubles are compared exactly, without a tolerance: a default must be the same double as
    // the literal here.
    CAnalCond4170Data const d;
    EXPECT_EQ(d.m_sName, CStr(CAnalCond4170Data::eTextDefaultName));
    EXPECT_EQ(d.m_sSecondText, CStr(CAnalCond4170Data::eTextDefaultSecond));
    EXPECT_EQ(d.m_NumPurges.GetValue(), 10);
    EXPECT_EQ(d.m_PurgeFillPressure.GetValue(), 19.5);
    EXPECT_EQ(d.m_NumCycles.GetValue(), 10);
    EXPECT_EQ(d.m_EquilRate.GetValue(), 0.005);
    EXPECT_EQ(d.m_EquilTime.GetValue(), 10.0);
    EXPECT_EQ(d.m_RunPrecision.GetValue(), 0.05);
    EXPECT_EQ(d.m_P1TraceCycles.GetValue(), 5);
    EXPECT_EQ(d.m_P2TracePoints.GetValue(), 500);
    EXPECT_EQ(d.m_ExpectedDensity.GetValue(), 1.0);
    for (DKynFillPressure const& p : d.m_FoamFillPressure)
        EXPECT_EQ(p.GetValue(), 19.5);
    EXPECT_EQ(d.m_uEquilMode, NKyn::eEquilByRate);
    EXPECT_EQ(d.m_uAnalysisType, NKyn::eAnalStandard);
}

TEST(AnalysisConditions, WritesVersion4And110BytesAfterTheTexts)
{
    CLooseConditions part;
    part.GetData().m_sName = CStr(L"Conditions");
    part.GetData().m_sSecondText = CStr(L"Second line");
    EXPECT_EQ(Written(part), s_sConditionsDefault);
    EXPECT_EQ(part.GetSize(), s_sConditionsDefault.size());

    // Both passes use the same part, so the empty texts of the second must fully replace those of
    // the first. The test on the first letter of psz picks the second text and the expected image.
    for (wchar_t const* psz : {L"N\u00e4me", L""})
    {
        CAnalCond4170Data& d = part.GetData();
        FillOdd(d);
        d.m_sName = CStr(psz);
        d.m_sSecondText = CStr(*psz ? L"Zw\u00f6lf" : L"");
        std::string const& expected = *psz ? s_sConditionsV4 : s_sConditionsV4Empty;
        EXPECT_EQ(Written(part), expected);
        EXPECT_EQ(part.GetSize(), expected.size());
        // Without the two texts 111 bytes remain: the leading version byte and the 110 bytes of
        // the test's name. The number is the same for long and empty texts.
        EXPECT_EQ(expected.size() - d.m_sName.GetStoredSize() - d.m_sSecondText.GetStoredSize(),
                  111u);
    }
}

TEST(AnalysisConditions, ReadsEveryVersionAndWritesItAsVersion4)
{
    // Holds pointers to the reference images: the bytes to read and what a write must then give.
    // For version 4 both are the same image, a plain round trip.
    struct SCase
    {
        std::string const* m_pBytes;
        std::string const* m_pAs4;
    };
    // Version 1 keeps the default P1 settings (0, 5, 500) and takes the second of its two P2
    // point counts; version 2 the second of its two P1 point counts too; version 3 keeps
    // a name of 40 narrow letters.
    SCase const aCases[] = {
        {&s_sConditionsV4, &s_sConditionsV4},
        {&s_sConditionsV3, &s_sConditionsV3As4},
        {&s_sConditionsV2, &s_sConditionsV2As4},
        {&s_sConditionsV1, &s_sConditionsV1As4},
    };
    for (SCase const& c : aCases)
    {
        // A new part for each case, so a setting that an old version lacks shows its default and
        // not a value from the case before.
        CLooseConditions part;
        // The first byte is the version; the cast prints it as a number instead of a character.
        ASSERT_TRUE(ReadFrom(part, *c.m_pBytes)) << int((*c.m_pBytes)[0]);
        EXPECT_EQ(Written(part), *c.m_pAs4) << int((*c.m_pBytes)[0]);
    }
}

TEST(AnalysisConditions, RefusedVersionsAndShortBodiesLeaveTheDefaults)
{
    // Versions 0 and 5 lie just outside the accepted 1 to 4. The other two have a known version
    // but end early: one lacks only its last byte, the other stops after 90.
    std::string const aBad[] = {s_sConditionsV0, s_sConditionsV5,
                                s_sConditionsV4.substr(0, s_sConditionsV4.size() - 1),
                                s_sConditionsV1.substr(0, 90)};
    std::string const sDefault = []
    {
        CLooseConditions fresh;
        return Written(fresh);
    }();
    for (std::string const& bytes : aBad)
    {
        CLooseConditions part;
        // Filled first, so that the comparison below proves a reset: a failed read must put back
        // the defaults, not merely leave the record as it was.
        FillOdd(part.GetData());
        EXPECT_FALSE(ReadFrom(part, bytes));
        // The comparison starts at the second byte, which leaves the version byte out of it.
        EXPECT_EQ(Written(part).substr(1), sDefault.substr(1));
    }
}

TEST(AnalysisConditions, StoredValuesOutsideTheLimitsAreKept)
{
    CLooseConditions part;
    FillOdd(part.GetData());
    // Zero cycles and a pressure of 900 must come back unchanged: neither writing nor reading may
    // clamp a value or refuse the record because of it.
    part.GetData().m_NumCycles = UKynNumCycles(0);
    part.GetData().m_CycleFillPressure = DKynFillPressure(900.0);
    std::string const sBytes = Written(part);
    CLooseConditions read;
    ASSERT_TRUE(ReadFrom(read, sBytes));
    EXPECT_EQ(read.GetData().m_NumCycles.GetValue(), 0);
    EXPECT_EQ(read.GetData().m_CycleFillPressure.GetValue(), 900.0);
}

class AnalysisConditionsFile : public CPartFileTest
{
};

TEST_F(AnalysisConditionsFile, SavedAndReopenedWithItsValuesAndAttributes)
{
    {
        auto p = Create<CAnalysisCond4170>(CAnalysisCond4170::eType, L"cond.ANC");
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->IsLoaded());
        FillOdd(p->GetData());
        // The title is the record's first text: the bytes compared below hold it as the name, and
        // attribute 4 repeats it.
        p->SetTitle(CStr(L"N\u00e4me"));
        p->GetData().m_sSecondText = CStr(L"Zw\u00f6lf");
        ASSERT_EQ(p->Save(CFileSpec()), 1);
    }
    auto p = Open<CAnalysisCond4170>(L"cond.ANC", 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSubsetId(), CAnalysisCond4170::eType);
    EXPECT_EQ(p->GetTitle().Text(), L"N\u00e4me");
    EXPECT_EQ(Written(*p), s_sConditionsV4);
    // The first attribute is the application name that the fixture gave its file manager for this
    // type.
    EXPECT_EQ(Attributes(*p),
              (std::vector<std::wstring>{L"4175", L"V01.00", L"AnlCond", L"N\u00e4me"}));
}

TEST_F(AnalysisConditionsFile, APartOfADocumentLeavesTheFileAttributesAlone)
{
    {
        auto p = Create<CAnalysisCond4170>(CAnalysisCond4170::eType, L"host.ANC");
        ASSERT_NE(p, nullptr);
        // Marks the file beforehand, so that a child writing its own type name here would be
        // noticed.
        p->GetRootFile()->SetAttribute(2, CStr(L"Host"));
        // Having a parent is what makes this one a part of a document; it is written as a segment
        // into the parent's file.
        CAnalysisCond4170 child(p.get());
        child.SetTitle(CStr(L"child"));
        ASSERT_EQ(child.WriteSegment(p->GetRootFile()), 1);
        EXPECT_EQ(p->GetRootFile()->GetAttribute(2).Text(), L"Host");
        // A document of its own puts its title in this attribute, as the test above shows; the
        // child's title must not arrive here.
        EXPECT_TRUE(p->GetRootFile()->GetAttribute(4).IsEmpty());
    }
}
