// The material properties and the geometry against tests/fixtures/sampleparts_ref.py, with
// their older versions; the sample information's extension after the general body.
#include "materialproperties.h"
#include "partfiletest.h"
#include "sampleinfo4170.h"
#include "sampleparts_ref.inc"
#include "storedtest.h"

#include <gtest/gtest.h>

namespace
{
using NKyn::CMaterialProperties;
using NKyn::CSampleGeometry;
using NKyn::CSampleInfo4170;

// Gives the geometry values whose places in the image can be told apart: the eight lengths run
// from 0.5 to 7.5 in steps of 1, so two swapped fields would change the bytes. The fractions are
// exact in binary, which lets the images be compared byte for byte.
void FillOdd(CSampleGeometry& g)
{
    g.m_eComputeVolume = CSampleGeometry::eEntered;
    g.m_Volume = DKynVolume(12.5);
    g.m_Area = DKynActiveArea(3.25);
    g.m_eShape = CSampleGeometry::eBlock;
    double d = 0.5;
    // The order of this list decides the values: the cube side gets 0.5 and the third box
    // dimension 5.5. The reference image relies on it.
    for (DKynLength* p : {&g.m_CubeSide, &g.m_CylinderDiameter, &g.m_CylinderLength, &g.m_BoxDim1,
                          &g.m_BoxDim2, &g.m_BoxDim3})
    {
        *p = DKynLength(d);
        d += 1.0;
    }
    g.m_Pieces = UKynNumberOfPieces(7);
    g.m_eMeasureBy = CSampleGeometry::eMeasureLength1;
    g.m_MeasuredLength0 = DKynLength(6.5);
    g.m_MeasuredLength1 = DKynLength(7.5);
    g.m_CubeSkins = UKynNumberOfSkinsCube(6);
    g.m_CylinderSkins = UKynNumberOfSkins(2);
    g.m_BoxSkins1 = UKynNumberOfSkins(1);
    g.m_BoxSkins2 = UKynNumberOfSkins(0);
    g.m_BoxSkins3 = UKynNumberOfSkins(2);
}
} // namespace

TEST(MaterialProperties, WritesVersion3Of35Bytes)
{
    // The four densities all differ, so a wrong order in the image shows. GetDensity follows the
    // type, here the second density with 2.5.
    CMaterialProperties m;
    m.m_eDensityType = CMaterialProperties::eDensity2;
    m.m_Density1 = DKynDensity(1.25);
    m.m_Density2 = DKynDensity(2.5);
    m.m_Density3 = DKynDensity(3.75);
    m.m_Density4 = DKynDensity(0.5);
    EXPECT_EQ(Written(m), s_sMaterialV3);
    EXPECT_EQ(m.GetSize(), 35u);
    EXPECT_EQ(s_sMaterialV3.size(), 35u);
    EXPECT_EQ(m.GetDensity().GetValue(), 2.5);
}

TEST(MaterialProperties, OlderVersions)
{
    struct SCase
    {
        std::string const* m_pBytes;
        CMaterialProperties::EDensityType m_eType;
        double m_dDensity1;
        double m_dDensity2;
    };
    // Version 2 chooses the second density when the first shows as 1 and the second does
    // not; version 1 keeps the first density and the type it had.
    SCase const aCases[] = {
        {&s_sMaterialV2Type1, CMaterialProperties::eDensity2, 1.0, 2.5},
        {&s_sMaterialV2Type0, CMaterialProperties::eDensity1, 1.2, 2.5},
        {&s_sMaterialV2Same, CMaterialProperties::eDensity1, 1.0, 1.0},
        {&s_sMaterialV1, CMaterialProperties::eDensity2, 0.125, 2.5},
    };
    for (SCase const& c : aCases)
    {
        CMaterialProperties m;
        // These values show what each version leaves alone. Version 1 stores neither the type nor
        // a replacement for the first density, so its case still expects the second type and
        // 0.125. The version 2 images must overwrite both: with 1.0 and 1.0 the type goes back to
        // the first density.
        m.m_eDensityType = CMaterialProperties::eDensity2;
        m.m_Density1 = DKynDensity(0.125);
        ASSERT_TRUE(ReadFrom(m, *c.m_pBytes));
        EXPECT_EQ(m.m_eDensityType, c.m_eType) << c.m_dDensity1;
        EXPECT_EQ(m.m_Density1.GetValue(), c.m_dDensity1);
        EXPECT_EQ(m.m_Density2.GetValue(), c.m_dDensity2);
        EXPECT_EQ(m.m_Density3.GetValue(), 3.0);
        EXPECT_EQ(m.m_Density4.GetValue(), 4.0);
    }
    CMaterialProperties m;
    // Version 4 is one past the newest known and is refused; so is a version 3 image of 30 bytes
    // out of 35.
    EXPECT_FALSE(ReadFrom(m, s_sMaterialV4));
    EXPECT_FALSE(ReadFrom(m, s_sMaterialV3.substr(0, 30)));
}

TEST(SampleGeometry, WritesAndReadsVersion1Of99Bytes)
{
    CSampleGeometry g;
    // The untouched object is compared first, which fixes the default values as well as the
    // layout.
    EXPECT_EQ(Written(g), s_sGeometryDefault);
    FillOdd(g);
    EXPECT_EQ(Written(g), s_sGeometryOdd);
    EXPECT_EQ(g.GetSize(), 99u);
    EXPECT_EQ(s_sGeometryOdd.size(), 99u);

    CSampleGeometry read;
    ASSERT_TRUE(ReadFrom(read, s_sGeometryOdd));
    // Writing the object again and comparing the bytes checks all stored fields at once, with no
    // list of them here to keep up to date.
    EXPECT_EQ(Written(read), s_sGeometryOdd);
    EXPECT_FALSE(ReadFrom(read, s_sGeometryV2));
    EXPECT_FALSE(ReadFrom(read, s_sGeometryOdd.substr(0, 98)));
    // The object held the odd values before the two failed reads. That it now writes the default
    // image shows that a failure clears it and keeps nothing half read.
    EXPECT_EQ(Written(read), s_sGeometryDefault);
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class SampleInfo4170 : public CPartFileTest
{
};

TEST_F(SampleInfo4170, TheExtensionFollowsTheGeneralBody)
{
    auto host = Create<CCupProperties>(CCupProperties::eType, L"host.smp");
    ASSERT_NE(host, nullptr);
    CSampleInfo4170 info(host.get());
    EXPECT_EQ(info.GetSubsetId(), 1402);
    CUserParameterList& list = info.m_UserParameters;
    list.GetDefault().SetName(CStr(L"Default"));
    list.GetDefault().SetValue(1.5);
    list.GetDefault().SetHiddenFlag(0);
    // The names cover one with a colon, a plain one that is also hidden, and an empty one, so all
    // three must pass through the image unchanged.
    wchar_t const* apszNames[] = {L"Ash:", L"Moisture", L""};
    double const adValues[] = {1.0, -2.0, 999.0};
    for (unsigned int i = 0; i < 3; ++i)
    {
        list.GetParameter(i).SetName(CStr(apszNames[i]));
        list.GetParameter(i).SetValue(adValues[i]);
        list.GetParameter(i).SetHiddenFlag(i == 1 ? 1 : 0);
    }
    info.GetCup().SetTitle(CStr(L"Aluminium cup"));
    info.GetCup().SetMass(DKynSampleMass(5.4));
    info.GetCup().SetDensity(DKynDensity(2.7));
    FillOdd(info.m_Geometry);

    std::string const sBytes = Written(info);
    EXPECT_EQ(info.GetSize(), sBytes.size());
    // The qualified call skips the override and gives the size of the general body alone. The
    // bytes from there on are the extension, compared with the reference without depending on the
    // general part.
    std::size_t const uiBase = info.CSampleInformationBase::GetSize();
    EXPECT_EQ(sBytes.substr(uiBase), s_sInfoExtension);

    CSampleInfo4170 read(host.get());
    ASSERT_TRUE(ReadFrom(read, sBytes));
    EXPECT_EQ(Written(read), sBytes);

    // Extension version 1 has no cup: the cup is cleared and the rest read on.
    std::string const sV1 = sBytes.substr(0, uiBase) + s_sInfoExtensionV1;
    // The mass is set to 9.0 so that the clearing can be seen: after a version 1 image it must be
    // 0.0 and the title the default one, while the geometry and the parameters that follow are
    // still read.
    read.GetCup().SetMass(DKynSampleMass(9.0));
    ASSERT_TRUE(ReadFrom(read, sV1));
    EXPECT_EQ(read.GetCup().GetStoredMass().GetValue(), 0.0);
    EXPECT_EQ(read.GetCup().GetTitle(), CStr(CCupProperties::eTextDefaultName));
    EXPECT_EQ(Written(read.m_Geometry), s_sGeometryOdd);
    EXPECT_EQ(read.m_UserParameters.GetParameter(0).GetName().Text(), L"Ash:");

    // A nested record that fails fails the whole.
    EXPECT_FALSE(ReadFrom(read, sBytes.substr(0, sBytes.size() - 1)));
}

TEST_F(SampleInfo4170, TheCupIsAlsoWrittenAsItsOwnSegment)
{
    auto host = Create<CCupProperties>(CCupProperties::eType, L"host.smp");
    ASSERT_NE(host, nullptr);
    {
        // The part lives in its own scope, so the values found further down can come only from
        // what WriteSegment stored, not from this object.
        CSampleInfo4170 info(host.get());
        info.GetCup().SetTitle(CStr(L"Steel"));
        info.SetSampleMass(DKynSampleMass(30000.0)); // above the limits: kept
        EXPECT_EQ(info.GetMass().GetValue(), 30000.0);
        ASSERT_EQ(info.WriteSegment(host->GetRootFile()), 1);
    }
    // No read is called: constructing the part on the host loads the cup and the mass.
    CSampleInfo4170 again(host.get());
    EXPECT_EQ(again.GetCup().GetTitle().Text(), L"Steel");
    EXPECT_EQ(again.GetMass().GetValue(), 30000.0);
    // A cup built directly on the host finds the title too, which shows that it was stored under
    // its own segment and not just inside the information part.
    CCupProperties alone(host.get());
    EXPECT_EQ(alone.GetTitle().Text(), L"Steel");
}

TEST_F(SampleInfo4170, EveryShortenedRecordFailsCleanly)
{
    auto host = Create<CCupProperties>(CCupProperties::eType, L"host.smp");
    ASSERT_NE(host, nullptr);
    CSampleInfo4170 info(host.get());
    std::string const sInfo = Written(info);
    // These records have no document and are read from strings alone.
    NKyn::CAnalysisCond4170 conditions(nullptr, CFileSpec(), 0);
    CCupProperties cup(nullptr, CFileSpec(), 0);
    CUserParameterList list;
    CMaterialProperties material;
    CSampleGeometry geometry;
    struct SCase
    {
        // One object takes all the cuts of its image, so each read starts from whatever the failed
        // one before it left behind.
        CBaseDataContainer* m_pRecord;
        std::string const* m_pBytes;
    };
    SCase const aCases[] = {
        {&info, &sInfo},
        {&conditions, &s_sConditionsV4},
        {&conditions, &s_sConditionsV1},
        {&cup, &s_sCupV1},
        {&list, &s_sListOdd},
        {&material, &s_sMaterialV3},
        {&geometry, &s_sGeometryOdd},
    };
    for (SCase const& c : aCases)
    {
        // The cuts start at zero bytes, so an empty stream must fail as well, and they go up to
        // one byte short of the full image.
        for (std::size_t ui = 0; ui < c.m_pBytes->size(); ++ui)
            EXPECT_FALSE(ReadFrom(*c.m_pRecord, c.m_pBytes->substr(0, ui))) << ui;
        // The full image is read into the same object after all those failures, so a failed read
        // must leave the record usable.
        EXPECT_TRUE(ReadFrom(*c.m_pRecord, *c.m_pBytes));
    }
}
