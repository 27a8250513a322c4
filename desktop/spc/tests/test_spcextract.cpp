// The SPC values of sample documents the test writes through the instrument's sample,
// against tests/fixtures/spcextract_ref.py, and the SPC store rebuilt from them.
#include "analcond4170.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "spcopt.h"
#include "spcreport.h"
#include "spcvariabledefs.h"
#include "subsetfile.h"

#include "spcextract_ref.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using NKyn::CSample4170;

class SpcExtraction : public CSampleFiles4170Test
{
protected:
    CFileSpec Write(SRefSpcSample const& r, std::wstring const& sFolder = L"")
    {
        CFileSpec const path = Path(sFolder + r.m_pszName + std::wstring(L".SMP"));
        std::unique_ptr<CSample4170> p(
            dynamic_cast<CSample4170*>(CreateSample4170(path, CCoordSubset::eModeEdit)));
        EXPECT_NE(p, nullptr);
        NKyn::CSampleInfo4170& info = p->GetInfo();
        info.m_sInfoValue1 = CStr(std::wstring(L"text ") + r.m_pszName);
        info.m_Mass.m_SampleMass = DSampleMass(r.m_dMass);
        auto& material = info.m_MaterialProperties;
        material.m_Density1 = DKynDensity(r.m_adDens[0]);
        material.m_Density2 = DKynDensity(r.m_adDens[1]);
        material.m_Density3 = DKynDensity(r.m_adDens[2]);
        material.m_Density4 = DKynDensity(r.m_adDens[3]);
        material.m_eDensityType = r.m_iSelector ? NKyn::CMaterialProperties::eDensity2
                                                : NKyn::CMaterialProperties::eDensity1;
        unsigned int i = 0;
        for (double d : r.m_User)
            info.m_UserParameters.GetParameter(i++).SetValue(d);
        auto& geometry = info.m_Geometry;
        geometry.m_eComputeVolume = NKyn::CSampleGeometry::eEntered;
        geometry.m_Volume = DKynVolume(r.m_dVg);
        geometry.m_Area = DKynActiveArea(r.m_dArea);
        geometry.m_eMeasureBy = NKyn::CSampleGeometry::eMeasureLength0;
        geometry.m_MeasuredLength0 = DKynLength(r.m_dL0);
        NKyn::CAnalCond4170Data& cond = p->GetAnalysisConditions().GetData();
        cond.m_uAnalysisType = r.m_iFoam ? NKyn::eAnalFoam1 : NKyn::eAnalStandard;
        cond.m_ExpectedDensity = DKynDensity(r.m_dRhoC);
        cond.m_EquilRate = DKynEquilRate(r.m_dRate);
        cond.m_EquilTime = DKynEquilTime(r.m_dEquilTime);
        cond.m_NumPurges = UKynNumPurges(static_cast<std::uint16_t>(r.m_iPurges));
        cond.m_NumCycles = UKynNumCycles(static_cast<std::uint16_t>(r.m_iCycles));
        cond.m_PurgeFillPressure = DKynFillPressure(r.m_dPurgeP);
        cond.m_CycleFillPressure = DKynFillPressure(r.m_dCycleP);
        NKyn::CCollectedData4170& data = p->GetCollected();
        NKyn::SCellVolumes set;
        set.m_CellVolume = DKynCellVolume(r.m_dCell);
        set.m_ExpansionVolume = DKynExpansionVolume(r.m_dExp);
        data.SetCalibrationSet(0, set);
        data.SelectCalibrationSet(0, 1);
        data.SetReversedFormula(static_cast<std::uint16_t>(r.m_iReversed));
        std::vector<double> const p1(r.m_P1), p2(r.m_P2), t(r.m_T), p1b(r.m_P1b), p2b(r.m_P2b);
        std::vector<int> const e(r.m_E);
        for (std::size_t c = 0; c < p1.size(); ++c)
            data.PutAnalysisCycle(static_cast<float>(p1[c]), static_cast<float>(p2[c]),
                                  static_cast<float>(t[c]), 0, static_cast<unsigned char>(e[c]),
                                  static_cast<std::uint16_t>(c));
        for (std::size_t c = 0; c < p1b.size(); ++c)
            data.PutRepeatCycle(static_cast<float>(p1b[c]), static_cast<float>(p2b[c]), 21.0f, 0, 0,
                                static_cast<std::uint16_t>(c));
        data.SetStartTime(static_cast<TTime64>(r.m_llTime));
        p->SetStatus(CSampleBase::eStatusAnalysed);
        EXPECT_NE(p->Save(CFileSpec()), 0);
        return path;
    }

    std::unique_ptr<NKyn::CSPCOpt> Options(bool fFoam)
    {
        auto p = std::make_unique<NKyn::CSPCOpt>(&Manager(), Path(L"t.SPC"),
                                                 CCoordSubset::eModeEdit, nullptr);
        p->GetSPCVarList().m_uwMode = fFoam ? NKyn::eSPCFoam : NKyn::eSPCStandard;
        for (std::uint16_t uw = NSPCVariableDefs::eFirstId; uw <= NSPCVariableDefs::eLastId; ++uw)
            p->GetVarList().AddVariable(NKyn::CSPCVariable(uw));
        return p;
    }
};

void ExpectNear(double dGot, double dWant, std::uint16_t uwId)
{
    double const dScale = std::max(std::fabs(dWant), 1.0);
    EXPECT_LE(std::fabs(dGot - dWant), 1e-12 * dScale)
        << "id " << uwId << ": " << dGot << " != " << dWant;
}

TEST_F(SpcExtraction, EveryVariableEqualsTheFormulas)
{
    for (SRefSpcSample const& r : s_aRefSpcSamples)
    {
        SCOPED_TRACE(r.m_pszName);
        CFileSpec const file = Write(r);
        auto pOptions = Options(r.m_iFoam != 0);
        auto const pRecord =
            pOptions->ExtractSampleData(file, pOptions->GetVarList().GetVariables());
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->GetTime(), r.m_llTime);
        EXPECT_EQ(pRecord->GetText(), CStr(std::wstring(L"text ") + r.m_pszName));
        for (std::uint16_t uw = 100; uw <= 179; ++uw)
        {
            auto const [fHas, dValue] = pRecord->GetValue(uw);
            ASSERT_EQ(fHas, r.m_afHas[uw - 100]) << "id " << uw;
            if (fHas)
                ExpectNear(dValue, r.m_adValue[uw - 100], uw);
        }
    }
}

TEST_F(SpcExtraction, TwentyEqualVolumesHaveNoSpread)
{
    SRefSpcSample const& r = s_aRefSpcSamples[8];
    CFileSpec const file = Write(r);
    auto pOptions = Options(false);
    auto const pRecord = pOptions->ExtractSampleData(file, pOptions->GetVarList().GetVariables());
    EXPECT_EQ(pRecord->GetValue(117), std::make_pair(true, 0.0));
    EXPECT_EQ(pRecord->GetValue(118), std::make_pair(true, 0.0));
}

// A sample of the other mode, a missing file and one that is not analysed keep their file and
// get neither values nor a time.
TEST_F(SpcExtraction, SamplesThatGiveNoValuesKeepTheirFile)
{
    CFileSpec const foam = Write(s_aRefSpcSamples[1]);
    CFileSpec const missing = Path(L"none.SMP");
    CFileSpec const notAnalysed = Write(s_aRefSpcSamples[0]);
    {
        std::unique_ptr<CCoordSubset> p(OpenDocumentFile(notAnalysed, CCoordSubset::eModeEdit, 0));
        auto* pSample = dynamic_cast<CSample4170*>(p.get());
        ASSERT_NE(pSample, nullptr);
        pSample->SetStatus(CSampleBase::eStatusNotAnalysed);
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
    }
    auto pOptions = Options(false);
    for (CFileSpec const& file : {foam, missing, notAnalysed})
    {
        auto const pRecord =
            pOptions->ExtractSampleData(file, pOptions->GetVarList().GetVariables());
        EXPECT_EQ(pRecord->GetFileSpec().GetPath(), file.GetPath());
        EXPECT_EQ(pRecord->GetValueCount(), 0u);
        EXPECT_EQ(pRecord->GetTime(), 0);
    }
}
// The store in both orders, its accessors at and past the ends, and the sample lists that
// resolve to nothing.
TEST_F(SpcExtraction, StoreKeepsFileAndTimeOrders)
{
    SRefSpcSample b = s_aRefSpcSamples[4];
    b.m_pszName = L"B";
    SRefSpcSample a = b;
    a.m_pszName = L"A";
    SRefSpcSample c = s_aRefSpcSamples[6];
    c.m_pszName = L"C";
    c.m_llTime = 63072000;
    auto pOptions = Options(false);
    ASSERT_NE(pOptions->IsLoaded(), 0);
    pOptions->GetSampleList().m_Files = {Write(b), Write(a), Write(c), Path(L"gone.SMP")};
    CSPCAllData& store = pOptions->GetAllData();
    ASSERT_TRUE(store.Rebuild());

    struct SRow
    {
        std::size_t m_uiIndex;
        int m_iOrder;
        wchar_t const* m_pszText;
    };
    SRow const aRows[] = {
        {0, CSPCAllData::eByFile, L"text A"}, {1, CSPCAllData::eByFile, L"text B"},
        {2, CSPCAllData::eByFile, L"text C"}, {0, CSPCAllData::eByTime, L"text C"},
        {1, CSPCAllData::eByTime, L"text B"}, {2, CSPCAllData::eByTime, L"text A"},
        {3, CSPCAllData::eByTime, L""},       {99, CSPCAllData::eByFile, L""},
    };
    ASSERT_EQ(store.GetCount(), 3u);
    for (SRow const& row : aRows)
        EXPECT_EQ(store.GetSampleText(row.m_uiIndex, row.m_iOrder), CStr(row.m_pszText))
            << row.m_uiIndex << " " << row.m_iOrder;
    EXPECT_EQ(store.GetRecord(3, 0), store.GetRecord(99, 1));
    EXPECT_EQ(store.ConvertIndex(0, CSPCAllData::eByTime, CSPCAllData::eByFile), 2u);
    EXPECT_EQ(store.ConvertIndex(99, CSPCAllData::eByFile, CSPCAllData::eByFile), 99u);
    EXPECT_EQ(store.GetAxisValue(0, NSPC::eSortYear), 1972.0);
    EXPECT_EQ(store.GetFirstTime(), 63072000);
    NKyn::CSPCVariable const mass(100);
    EXPECT_EQ(store.CountValues(&mass), 3u);
    EXPECT_EQ(store.GetNumericValue(1, &mass, CSPCAllData::eByFile).GetValue(), b.m_dMass);

    CSPCSampleList whole(6);
    whole.m_uwWholeFolder = 1;
    whole.m_Files = {Path(L"nowhere/x.SMP")};
    EXPECT_TRUE(whole.ResolveFiles().empty());
}

TEST_F(SpcExtraction, FolderListingLeavesOutUnanalysedAndOtherInstrumentsSamples)
{
    Manager().SetAttributeFilters(
        {SFileAttribute(0, L"4175", 6), SFileAttribute(0, L"OtherApp", 3)});
    ASSERT_TRUE(Path(L"f/").CreateFolder());
    SRefSpcSample r = s_aRefSpcSamples[0];
    r.m_pszName = L"kept";
    Write(r, L"f/");
    r.m_pszName = L"notanalysed";
    CFileSpec const notAnalysed = Write(r, L"f/");
    r.m_pszName = L"other";
    CFileSpec const other = Write(r, L"f/");
    {
        std::unique_ptr<CCoordSubset> p(OpenDocumentFile(notAnalysed, CCoordSubset::eModeEdit, 0));
        auto* pSample = dynamic_cast<CSample4170*>(p.get());
        ASSERT_NE(pSample, nullptr);
        pSample->SetStatus(CSampleBase::eStatusNotAnalysed);
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
    }
    // Another instrument's program wrote this one.
    ASSERT_TRUE(Manager().SetCachedAttribute(other, 0, CStr(L"OtherApp")));
    std::vector<CFileSpec> const files = CSPCSampleList::ListFolderSamples(Path(L"f/"), 6);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].GetFileName(), CStr(L"kept.SMP"));
}
} // namespace
