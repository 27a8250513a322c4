// The SPC values of sample documents the test writes through the instrument's sample,
// against tests/fixtures/spcextract_ref.py, the SPC store rebuilt from them, and the tabular
// SPC report made of that store.
#include "analcond4170.h"
#include "datetime.h"
#include "reportdelivery.h"
#include "reportheader.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "runtofile.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "spcopt.h"
#include "spcreport.h"
#include "spcvariabledefs.h"
#include "subsetfile.h"
#include "xlssheetwriter.h"

#include "spcextract_ref.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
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

class SpcTabular : public SpcExtraction
{
protected:
    // The options over every reference sample, with the tabular report on the given ids.
    std::unique_ptr<NKyn::CSPCOpt> Options(std::vector<std::uint16_t> const& vIds)
    {
        auto p = SpcExtraction::Options(false);
        for (SRefSpcSample const& r : s_aRefSpcSamples)
            p->GetSampleList().m_Files.push_back(Write(r));
        auto* pTable = new CSPCTabularReport(p.get());
        pTable->m_setIds.insert(vIds.begin(), vIds.end());
        p->GetReportList().SetOwner(1);
        p->GetReportList().Add(pTable);
        m_pTable = pTable;
        return p;
    }

    static CReportTableData* Table(CReportTypeData& page)
    {
        for (auto& entry : page.GetItems())
            if (auto* p = dynamic_cast<CReportTableData*>(entry.m_pItem.get()))
                return p;
        return nullptr;
    }

    CSPCTabularReport* m_pTable = nullptr;
};

std::vector<std::uint16_t> FirstIds(std::size_t n)
{
    std::vector<std::uint16_t> v;
    for (std::uint16_t uw = 100; v.size() < n; ++uw)
        v.push_back(uw);
    return v;
}

// Four variables a page after the five sample columns, all on one page for a workbook; every
// value at full precision in time order, NaN (an empty cell) where the sample gives none.
TEST_F(SpcTabular, VariablesGoFourToAPageWithTheStoresValues)
{
    struct SCase
    {
        std::size_t m_uiIds;
        CReportDest::EReportFileType m_eFile; // to a file of that type; eFileRep: the screen
        std::vector<std::size_t> m_vColumns;
    };
    for (SCase const& c :
         {SCase{9, CReportDest::eFileRep, {4, 4, 1}}, SCase{4, CReportDest::eFileRep, {4}},
          SCase{9, CReportDest::eFileXls, {9}}, SCase{9, CReportDest::eFilePdf, {4, 4, 1}}})
    {
        SCOPED_TRACE(c.m_uiIds);
        SCOPED_TRACE(static_cast<int>(c.m_eFile));
        auto pOptions = Options(FirstIds(c.m_uiIds));
        if (c.m_eFile != CReportDest::eFileRep)
        {
            pOptions->GetReportDest().m_eDestKind = CReportDest::eDestFile;
            pOptions->GetReportDest().m_eFileType = c.m_eFile;
        }
        CReportModel model;
        pOptions->BuildReport(model);
        CSPCAllData const& store = pOptions->GetAllData();
        ASSERT_EQ(store.GetCount(), std::size(s_aRefSpcSamples));
        ASSERT_EQ(model.GetReportTypes().size(), c.m_vColumns.size());
        std::size_t uiPage = 0;
        std::uint16_t uwId = 100;
        CStr const sTitle(static_cast<unsigned int>(CSPCTabularReport::eTextEntry));
        for (auto& entry : model.GetReportTypes())
        {
            CReportTypeData& page = *entry.m_pType;
            EXPECT_EQ(page.GetName(), c.m_vColumns.size() == 1 ? sTitle
                                                               : CStr(sTitle.Text() + L" - " +
                                                                      std::to_wstring(uiPage + 1)));
            ASSERT_NE(page.GetHeader(), nullptr);
            CReportTableData* const pTable = Table(page);
            ASSERT_NE(pTable, nullptr);
            ASSERT_EQ(pTable->GetColumnCount(), 5 + c.m_vColumns[uiPage]);
            for (std::size_t uiCol = 5; uiCol < pTable->GetColumnCount(); ++uiCol, ++uwId)
            {
                STableColumnInfo* const pInfo = pTable->GetColumn(static_cast<int>(uiCol));
                NKyn::CSPCVariable const variable(uwId);
                EXPECT_EQ(pInfo->m_sHeading, variable.GetLabel(0));
                std::vector<double> const& v = pInfo->m_pColumn->GetNumbers();
                ASSERT_EQ(v.size(), store.GetCount());
                for (std::size_t i = 0; i < v.size(); ++i)
                {
                    CStr const sName = store.GetSampleFile(i, CSPCAllData::eByTime).GetName();
                    SRefSpcSample const* pRef = nullptr;
                    for (SRefSpcSample const& r : s_aRefSpcSamples)
                        if (sName == CStr(r.m_pszName))
                            pRef = &r;
                    ASSERT_NE(pRef, nullptr);
                    // The list is in standard mode: foam samples give nothing.
                    if (pRef->m_iFoam || !pRef->m_afHas[uwId - 100])
                    {
                        EXPECT_TRUE(std::isnan(v[i])) << uwId << " " << pRef->m_pszName;
                        EXPECT_TRUE(pInfo->GetCellText(i).IsEmpty());
                        continue;
                    }
                    double const dWant = variable.GetValue().GetFormatter().ToDisplayUnit(
                        pRef->m_adValue[uwId - 100]);
                    ExpectNear(v[i], dWant, uwId);
                    EXPECT_FALSE(pInfo->GetCellText(i).IsEmpty());
                }
            }
            ++uiPage;
        }
        EXPECT_EQ(uwId, 100 + c.m_uiIds);
    }
}

// The sort puts the rows in file or time order and swaps the numbering headings; the second
// numbering column is hidden. A sample without a time reads 2293 as its date.
TEST_F(SpcTabular, TheSortOrdersTheRowsAndSwapsTheHeadings)
{
    for (std::uint16_t uwSort : {NSPC::eSortFileName, NSPC::eSortTime})
    {
        auto pOptions = Options(FirstIds(1));
        m_pTable->m_uwSort = uwSort;
        CReportModel model;
        pOptions->BuildReport(model);
        ASSERT_EQ(model.GetReportTypes().size(), 1u);
        CReportTableData* const pTable = Table(*model.GetReportTypes().front().m_pType);
        ASSERT_NE(pTable, nullptr);
        bool const fByFile = uwSort == NSPC::eSortFileName;
        EXPECT_EQ(
            pTable->GetColumn(0)->m_sHeading,
            CStr(fByFile ? CSPCTabularReport::eTextFileOrder : CSPCTabularReport::eTextTimeOrder));
        EXPECT_EQ(
            pTable->GetColumn(1)->m_sHeading,
            CStr(fByFile ? CSPCTabularReport::eTextTimeOrder : CSPCTabularReport::eTextFileOrder));
        EXPECT_FALSE(pTable->GetColumn(1)->IsShown());
        std::vector<CStr> const& vFiles = pTable->GetColumn(2)->m_pColumn->GetStrings();
        std::vector<CStr> const& vDates = pTable->GetColumn(4)->m_pColumn->GetStrings();
        ASSERT_EQ(vFiles.size(), std::size(s_aRefSpcSamples));
        // Equal times (none) go in the reverse of their file order.
        EXPECT_EQ(vFiles[0], CStr(fByFile ? L"S00.SMP" : L"S19.SMP"));
        CSPCAllData const& store = pOptions->GetAllData();
        int const iOrder = fByFile ? CSPCAllData::eByFile : CSPCAllData::eByTime;
        for (std::size_t i = 0; i < vFiles.size(); ++i)
        {
            EXPECT_EQ(vFiles[i], store.GetSampleFile(i, iOrder).GetFileName());
            // The foam samples give a standard list no time.
            TTime64 const t = store.GetSampleTime(i, iOrder);
            EXPECT_EQ(vDates[i],
                      t > 0 ? SDateTime(t).GetDateText()
                            : CStr(static_cast<unsigned int>(CSPCTabularReport::eTextNoTime)));
            EXPECT_EQ(pTable->GetColumn(1)->m_pColumn->GetStrings()[i],
                      CStr(std::to_wstring(store.ConvertIndex(i, iOrder, 1 - iOrder) + 1)));
        }
    }
}

// A report without pages gets an error page of its own; the header names the first and the
// last analysis.
TEST_F(SpcTabular, AReportWithoutPagesGetsAnErrorPageAndTheHeaderTheTimes)
{
    auto pOptions = Options({});
    CReportModel model;
    pOptions->BuildReport(model);
    ASSERT_EQ(model.GetReportTypes().size(), 1u);
    CReportTypeData& page = *model.GetReportTypes().front().m_pType;
    EXPECT_EQ(page.GetName(),
              CStr(CStr(static_cast<unsigned int>(CSPCTabularReport::eTextEntry)).Text() + L" : " +
                   CStr(static_cast<unsigned int>(CSPCReportOpt::eTextErrorPage)).Text()));
    CReportTableData* const pError = Table(page);
    ASSERT_NE(pError, nullptr);
    EXPECT_EQ(pError->GetColumn(0)->m_pColumn->GetStrings(),
              std::vector<CStr>{CStr(static_cast<unsigned int>(CSPCReportOpt::eTextNoReport))});
    auto* const pHeader = dynamic_cast<CReportHeaderData*>(page.GetHeader());
    ASSERT_NE(pHeader, nullptr);
    CSPCAllData const& store = pOptions->GetAllData();
    struct SCase
    {
        int m_nColumn;
        TTime64 m_tTime;
    };
    for (SCase const& c : {SCase{CReportHeaderData::eParamColumn + 1, store.GetFirstTime()},
                           SCase{CReportHeaderData::eParamColumn + 3, store.GetLastTime()}})
    {
        ASSERT_NE(pHeader->GetColumn(c.m_nColumn), nullptr);
        std::vector<CStr> const& v = pHeader->GetColumn(c.m_nColumn)->GetStrings();
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.front(), c.m_tTime == 0
                                 ? CStr(static_cast<unsigned int>(CSPCReportOpt::eTextNoTime))
                                 : SDateTime(c.m_tTime).GetDateTimeText());
    }
    // The foam samples, without a time, come first.
    EXPECT_EQ(store.GetFirstTime(), 0);
    EXPECT_GT(store.GetLastTime(), 0);
}

TEST_F(SpcTabular, NoSamplesShowNoReport)
{
    auto pOptions = SpcExtraction::Options(false);
    pOptions->GetSampleList().m_Files = {Path(L"gone/none.SMP")};
    CReportModel model;
    pOptions->BuildReport(model);
    EXPECT_TRUE(model.GetReportTypes().empty());
    EXPECT_EQ(Messages(),
              std::vector<std::wstring>{
                  CStr(static_cast<unsigned int>(CSPCReportOpt::eTextNoSamples)).Text()});
}

// Show Reports delivers the model under the first sample's folder and "SPC" at the options'
// destination.
TEST_F(SpcTabular, ShowReportsDeliversUnderTheFirstSamplesFolder)
{
    auto pOptions = Options(FirstIds(2));
    GetKeptReportDelivery().m_Deliveries.clear();
    pOptions->ShowReports();
    ASSERT_EQ(GetKeptReportDelivery().m_Deliveries.size(), 1u);
    CKeptReportDelivery::SDelivery const& d = GetKeptReportDelivery().m_Deliveries.front();
    EXPECT_EQ(d.m_NameSpec.GetName(), CStr(L"SPC"));
    EXPECT_EQ(d.m_NameSpec.GetFolder(), pOptions->GetSampleList().m_Files.front().GetFolder());
    EXPECT_EQ(d.m_pModel->GetReportTypes().size(), 1u);
    GetKeptReportDelivery().m_Deliveries.clear();
}
// The workbook's one sheet read back by python3-xlrd: every variable's column, each value
// the model's double exactly, a sample without a value an empty cell.
TEST_F(SpcTabular, AWorkbookReadsBackWithItsValuesAndEmptyCells)
{
    auto pOptions = Options(FirstIds(9));
    pOptions->GetReportDest().m_eDestKind = CReportDest::eDestFile;
    pOptions->GetReportDest().m_eFileType = CReportDest::eFileXls;
    CReportModel model;
    pOptions->BuildReport(model);
    ASSERT_EQ(model.GetReportTypes().size(), 1u);
    CReportTypeData& page = *model.GetReportTypes().front().m_pType;
    std::string const sBook = std::filesystem::path(Path(L"spc.xls").GetPath().Text()).string();
    {
        CXlsSheetWriter sheet(Path(L"spc.xls").GetPath());
        int iRows = 0;
        int iCols = 0;
        page.PutIntoSheet(sheet, iRows, iCols);
        ASSERT_TRUE(sheet.Save());
    }
    std::string const sScript = std::filesystem::path(Path(L"dump.py").GetPath().Text()).string();
    std::ofstream(sScript) << "import sys, xlrd\n"
                              "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                              "for r in range(s.nrows):\n"
                              "    for c in range(s.ncols):\n"
                              "        x = s.cell(r, c)\n"
                              "        if x.ctype == xlrd.XL_CELL_NUMBER:\n"
                              "            print(r, c, 'N', repr(x.value))\n"
                              "        elif x.ctype == xlrd.XL_CELL_TEXT and x.value:\n"
                              "            print(r, c, 'S', x.value.encode().hex())\n";
    std::string const sOut = sBook + ".cells";
    ASSERT_EQ(RunToFile({VTR_PYTHON_EXE, sScript, sBook}, sOut), 0);
    std::map<std::pair<int, int>, std::string> cells;
    std::ifstream is(sOut);
    for (std::string sLine; std::getline(is, sLine);)
    {
        std::istringstream line(sLine);
        int r = 0, c = 0;
        std::string sKind, sValue;
        line >> r >> c >> sKind >> sValue;
        cells[{r, c}] = sKind + sValue;
    }
    CReportTableData* const pTable = Table(page);
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetColumnCount(), 14u);
    // The row of the first variable's heading, and its column.
    auto hex = [](CStr const& s)
    {
        std::string sUtf8;
        for (wchar_t wc : s.Text())
        {
            auto const u = static_cast<std::uint32_t>(wc);
            if (u < 0x80)
                sUtf8 += static_cast<char>(u);
            else if (u < 0x800)
            {
                sUtf8 += static_cast<char>(0xC0 | (u >> 6));
                sUtf8 += static_cast<char>(0x80 | (u & 0x3F));
            }
            else
            {
                sUtf8 += static_cast<char>(0xE0 | (u >> 12));
                sUtf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                sUtf8 += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        std::string sHex = "S";
        char ac[3];
        for (unsigned char uc : sUtf8)
        {
            std::snprintf(ac, sizeof ac, "%02x", uc);
            sHex += ac;
        }
        return sHex;
    };
    std::string const sFirst = hex(pTable->GetColumn(5)->m_sHeading);
    auto const it =
        std::find_if(cells.begin(), cells.end(), [&](auto const& e) { return e.second == sFirst; });
    ASSERT_NE(it, cells.end()) << sFirst;
    auto const [iHeadRow, iFirstCol] = it->first;
    std::size_t uiEmpty = 0;
    for (int iVar = 0; iVar < 9; ++iVar)
    {
        STableColumnInfo* const pInfo = pTable->GetColumn(5 + iVar);
        // An empty heading leaves its cell empty.
        EXPECT_EQ(cells[std::make_pair(iHeadRow, iFirstCol + iVar)],
                  pInfo->m_sHeading.IsEmpty() ? std::string() : hex(pInfo->m_sHeading));
        std::vector<double> const& v = pInfo->m_pColumn->GetNumbers();
        for (std::size_t i = 0; i < v.size(); ++i)
        {
            auto const cell = cells.find({iHeadRow + 1 + static_cast<int>(i), iFirstCol + iVar});
            if (std::isnan(v[i]))
            {
                EXPECT_EQ(cell, cells.end()) << iVar << " " << i;
                ++uiEmpty;
                continue;
            }
            ASSERT_NE(cell, cells.end()) << iVar << " " << i;
            ASSERT_EQ(cell->second[0], 'N') << cell->second;
            EXPECT_EQ(std::strtod(cell->second.c_str() + 1, nullptr), v[i]) << iVar << " " << i;
        }
    }
    // The foam samples give a standard list nothing.
    EXPECT_GT(uiEmpty, 0u);
}
} // namespace
