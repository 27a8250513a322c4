// The cup: its stored forms against tests/fixtures/sampleparts_ref.py, mass and volume with
// option flag 27 on and off, and a ".CUP" document saved and reopened.
#include "cupproperties.h"
#include "optionkeys.h"
#include "partfiletest.h"
#include "sampleparts_ref.inc"
#include "storedtest.h"

#include <gtest/gtest.h>

namespace
{
// A cup without a file.
std::unique_ptr<CCupProperties> LooseCup(double dMass, double dDensity)
{
    auto p = std::make_unique<CCupProperties>(nullptr, CFileSpec(), 0);
    p->SetMass(DKynSampleMass(dMass));
    p->SetDensity(DKynDensity(dDensity));
    return p;
}

// Holds option flag 27 on or off for one scope. The destructor clears the flag rather than
// restoring an earlier state, so these guards must not be nested.
class CCupFlag
{
public:
    explicit CCupFlag(bool fOn)
    {
        if (fOn)
            SetOptionKey(eOptionCupProperties);
        else
            ClearOptionKey(eOptionCupProperties);
    }
    ~CCupFlag() { ClearOptionKey(eOptionCupProperties); }
};
} // namespace

TEST(CupProperties, Defaults)
{
    auto p = LooseCup(0.0, 2.7);
    p->Clear();
    EXPECT_EQ(p->GetTitle(), CStr(CCupProperties::eTextDefaultName));
    EXPECT_EQ(p->GetStoredMass().GetValue(), 0.0);
    EXPECT_EQ(p->GetDensity().GetValue(), 2.7);
    EXPECT_EQ(p->GetSubsetId(), 1419);
}

TEST(CupProperties, WritesVersion2)
{
    auto p = LooseCup(5.4, 2.7);
    p->SetTitle(CStr(L"Aluminium cup"));
    // Compared byte by byte with the reference, so a change in the order, width or coding of a
    // stored field fails here.
    EXPECT_EQ(Written(*p), s_sCupV2);
    // GetSize() has to agree with the number of bytes really written.
    EXPECT_EQ(p->GetSize(), s_sCupV2.size());
}

TEST(CupProperties, ReadsBothVersionsAsStored)
{
    struct SCase
    {
        std::string const* m_pBytes;
        wchar_t const* m_pszName;
        double m_dMass;
        double m_dDensity;
        // What writing the cup again must give. Writing uses version 2 whatever was read, so
        // version 2 input returns unchanged and version 1 input comes back converted.
        std::string const* m_pAs2;
    };
    SCase const aCases[] = {
        {&s_sCupV2, L"Aluminium cup", 5.4, 2.7, &s_sCupV2},
        // Outside the limits, not clamped.
        {&s_sCupV2Odd, L"\u00c4 cup", 30000.0, -1.0, &s_sCupV2Odd},
        // Forty narrow letters and the zero.
        {&s_sCupV1, L"A cup with a name that has forty letters", 1.25, 8.0, &s_sCupV1As2},
    };
    for (SCase const& c : aCases)
    {
        // Starts from zeros, which no case expects, so the values checked below can only come from
        // the bytes.
        auto p = LooseCup(0.0, 0.0);
        ASSERT_TRUE(ReadFrom(*p, *c.m_pBytes)) << c.m_pszName;
        EXPECT_EQ(p->GetTitle().Text(), c.m_pszName);
        // Compared exactly, with no tolerance: reading must neither clamp nor round, even for a
        // mass of 30000 or a density of -1.
        EXPECT_EQ(p->GetStoredMass().GetValue(), c.m_dMass);
        EXPECT_EQ(p->GetDensity().GetValue(), c.m_dDensity);
        EXPECT_EQ(Written(*p), *c.m_pAs2);
    }
}

TEST(CupProperties, RefusedVersionsAndShortBodiesLeaveTheDefaults)
{
    // Four inputs that must fail: version 3, a first byte of 0 in an otherwise good version 2
    // body, a version 2 body cut to 20 bytes and a version 1 body cut to 45.
    for (std::string const& bytes : {s_sCupV3, std::string(1, '\0') + s_sCupV2.substr(1),
                                     s_sCupV2.substr(0, 20), s_sCupV1.substr(0, 45)})
    {
        // The 9.0 differs from both defaults, so the checks show that a failed read resets the cup
        // instead of leaving old or half-read values.
        auto p = LooseCup(9.0, 9.0);
        EXPECT_FALSE(ReadFrom(*p, bytes));
        EXPECT_EQ(p->GetTitle(), CStr(CCupProperties::eTextDefaultName));
        EXPECT_EQ(p->GetStoredMass().GetValue(), 0.0);
        EXPECT_EQ(p->GetDensity().GetValue(), 2.7);
    }
}

TEST(CupProperties, MassAndVolumeCountOnlyWithFlag27)
{
    struct SCase
    {
        bool m_fFlag;
        double m_dMass;
        double m_dDensity;
        // Volume is mass over density: 5.4 / 2.7 = 2.0 and 3.0 / 1.5 = 2.0. A density of 0 or -1
        // is replaced by 2.7 and so gives 2.0 as well. With the flag off both results are 0.
        double m_dExpectedMass;
        double m_dExpectedVolume;
    };
    SCase const aCases[] = {
        {true, 5.4, 2.7, 5.4, 2.0},  {true, 5.4, 0.0, 5.4, 2.0}, // density 0 counts as 2.7
        {true, 5.4, -1.0, 5.4, 2.0}, {true, 3.0, 1.5, 3.0, 2.0},
        {false, 5.4, 2.7, 0.0, 0.0}, {false, 5.4, 0.0, 0.0, 0.0},
    };
    for (SCase const& c : aCases)
    {
        // Lives for one pass of the loop, so the flag is off again before the next case sets its
        // own.
        CCupFlag const flag(c.m_fFlag);
        auto p = LooseCup(c.m_dMass, c.m_dDensity);
        EXPECT_EQ(p->GetMass().GetValue(), c.m_dExpectedMass) << c.m_fFlag << c.m_dDensity;
        // The volume is a quotient and may differ in the last bits, hence the tolerant comparison;
        // the mass above is handed through and must be equal.
        EXPECT_DOUBLE_EQ(p->GetVolume(), c.m_dExpectedVolume) << c.m_fFlag << c.m_dDensity;
        // What is stored does not follow the flag.
        EXPECT_EQ(p->GetStoredMass().GetValue(), c.m_dMass);
    }
}

class CupFile : public CPartFileTest
{
};

TEST_F(CupFile, SavedAndReopenedWithItsValuesAndAttributes)
{
    {
        // The inner scope destroys this document before the file is opened again, so the second
        // part of the test reads what is on disk and not a live object.
        auto p = Create<CCupProperties>(CCupProperties::eType, L"cup.CUP");
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->IsLoaded());
        p->SetTitle(CStr(L"Aluminium cup"));
        p->SetMass(DKynSampleMass(5.4));
        p->SetDensity(DKynDensity(2.7));
        // An empty file spec saves under the path the document was created with.
        ASSERT_EQ(p->Save(CFileSpec()), 1);
    }
    auto p = Open<CCupProperties>(L"cup.CUP", 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Written(*p), s_sCupV2);
    // Order matters here: type name at index 2, title last. The next test relies on index 2.
    EXPECT_EQ(Attributes(*p),
              (std::vector<std::wstring>{L"4175", L"V01.00", L"CupProp", L"Aluminium cup"}));
}

TEST_F(CupFile, AChildCupSavedAsItsOwnFileBecomesACupDocument)
{
    auto host = Create<CCupProperties>(CCupProperties::eType, L"host.CUP");
    ASSERT_NE(host, nullptr);
    // The child hangs on the host and has no file of its own. It is declared after the host and so
    // destroyed before it.
    CCupProperties child(host.get());
    child.SetTitle(CStr(L"Steel"));
    child.SetMass(DKynSampleMass(1.0));
    // Saving under a path of its own must write a complete document, one that opens without the
    // host.
    ASSERT_EQ(child.Save(Path(L"steel.CUP")), 1);
    auto p = Open<CCupProperties>(L"steel.CUP", 3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTitle().Text(), L"Steel");
    EXPECT_EQ(Attributes(*p)[2], L"CupProp");
}
