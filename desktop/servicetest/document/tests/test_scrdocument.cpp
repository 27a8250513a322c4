// Service-test documents in real container files: the parts' stored forms against
// tests/fixtures/scrdocument_ref.py, their separate segments across saves and failed saves,
// what a run's save writes, loading parts from another file and the names of new documents.
#include "containertest.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "samplelog.h"
#include "scranalysiscond.h"
#include "scranlstep.h"
#include "scrreportopt.h"
#include "scrrun.h"
#include "scrsample.h"
#include "scrsampleinfo.h"
#include "scrstatitems.h"
#include "tempdir.h"

#include "scrdocument_ref.inc"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace
{
// A record of given bytes, version byte included, written as they are.
class CRawRecord : public CFileVXI
{
public:
    CRawRecord(std::int16_t iId, std::string sBytes) : m_iId(iId), m_sBytes(std::move(sBytes)) {}
    std::int16_t GetSubsetId() override { return m_iId; }
    void Clear() override { m_sBytes.clear(); }
    std::uint32_t GetSize() override { return static_cast<std::uint32_t>(m_sBytes.size()); }
    std::int16_t Read(std::istream& is) override
    {
        m_sBytes.assign(std::istreambuf_iterator<char>(is), {});
        return 1;
    }
    std::int16_t Write(std::ostream& os) override
    {
        os.write(m_sBytes.data(), static_cast<std::streamsize>(m_sBytes.size()));
        return os ? 1 : 0;
    }
    std::int16_t ReadBody(std::istream&) override { return 0; }
    std::int16_t WriteBody(std::ostream&) override { return 0; }

    std::int16_t m_iId;
    std::string m_sBytes;
};

std::string U16(std::uint16_t uw)
{
    return std::string{static_cast<char>(uw & 0xFF), static_cast<char>(uw >> 8)};
}

class CScrDocumentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterScriptCatalogue(); }

    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    std::unique_ptr<CSubsetFile> File(std::wstring const& s, int iMode)
    {
        CFileSpec const path = Path(s);
        SSubsetKey key;
        key.m_sPath = path.GetPath();
        return std::make_unique<CSubsetFile>(&m_Raw, path, key, iMode);
    }
    // A file of the given records.
    void Put(std::wstring const& s, std::map<std::int16_t, std::string> const& records)
    {
        auto file = File(s, 2);
        for (auto const& [iId, sBytes] : records)
        {
            CRawRecord r(iId, sBytes);
            ASSERT_EQ(file->WriteSubset(&r), 1);
        }
        file->Commit();
    }
    // Every segment's bytes: records as stored, sequential segments through a reader.
    std::map<std::int16_t, std::string> Segments(std::wstring const& s)
    {
        auto file = File(s, 1);
        file->SetRecordIdLimit(3000);
        std::map<std::int16_t, std::string> m;
        CTestClient client(nullptr);
        for (std::int16_t const iId : file->GetSegmentIds())
        {
            if (iId < 3000)
            {
                CRawRecord r(iId, {});
                m[iId] = file->ReadSubset(&r, false) ? r.m_sBytes : "<failed>";
                continue;
            }
            auto pReader = file->OpenReader(&client, iId, false);
            std::string sData(pReader->GetDataLength(), '\0');
            pReader->Read(sData.data(), static_cast<std::uint32_t>(sData.size()));
            m[iId] = sData;
        }
        return m;
    }
    static std::set<std::int16_t> SeparateIds(std::map<std::int16_t, std::string> const& m)
    {
        std::set<std::int16_t> s;
        for (auto const& [iId, sBytes] : m)
            if (iId >= 3100)
                s.insert(iId);
        return s;
    }
    std::unique_ptr<CScrSample> Open(std::wstring const& s, int iMode = 4)
    {
        return std::make_unique<CScrSample>(0, &m_Manager, Path(s), iMode, false);
    }

    CTempDir m_Dir;
    CTestFileManager m_Raw;
    CFileManager m_Manager{CStr(L"4175"), true};
};
} // namespace

TEST_F(CScrDocumentTest, OldInlineRecordsComeBackAsVersion3WithTheirOwnSegments)
{
    using namespace NScrDocumentRef;
    Put(L"old.ZEZ", {{1052, ksCondV1}, {1053, ksROptsV1}, {1051, ksInfo15}});
    {
        auto doc = Open(L"old.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        EXPECT_EQ(doc->GetConditions().GetTitle(), L"Leak test");
        EXPECT_EQ(doc->GetConditions().GetScript().GetCount(), 8u);
        EXPECT_EQ(doc->GetReportOptions().GetList().GetCount(), 2u);
        EXPECT_EQ(doc->CountEnabledReports(), 1u);
        EXPECT_EQ(doc->GetInfo().m_wSkippable, 0u);
        EXPECT_EQ(doc->GetInfo().m_wNumber, 60u);
        doc->GetInfo().m_wSkippable = 1;
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
    }
    auto const m = Segments(L"old.ZEZ");
    std::set<std::int16_t> const ids = SeparateIds(m);
    ASSERT_EQ(ids.size(), 2u);
    std::int16_t const iScript = *ids.begin();
    std::int16_t const iList = *ids.rbegin();
    EXPECT_LE(iList, 3409);
    EXPECT_EQ(m.at(1052), ksCondV3Head + U16(static_cast<std::uint16_t>(iScript)));
    EXPECT_EQ(m.at(1053), ksROptsV3Head + U16(static_cast<std::uint16_t>(iList)));
    EXPECT_EQ(m.at(iScript), ksScript);
    EXPECT_EQ(m.at(iList), ksList);
    // Version 19 of the information: the common body and five more bytes.
    std::string const& sInfo = m.at(1051);
    ASSERT_GT(sInfo.size(), 5u);
    EXPECT_EQ(sInfo[0], 19);
    EXPECT_EQ(sInfo.substr(sInfo.size() - 5), std::string("\x01\x01\x00\x3c\x00", 5));
    auto again = Open(L"old.ZEZ");
    ASSERT_TRUE(again->IsOpened());
    EXPECT_EQ(again->GetConditions().GetTitle(), L"Leak test");
    EXPECT_EQ(again->GetConditions().GetSegmentId(), iScript);
    EXPECT_EQ(again->GetConditions().GetScript().GetCount(), 8u);
    EXPECT_EQ(again->GetReportOptions().GetList().GetCount(), 2u);
    EXPECT_EQ(again->GetInfo().m_wSkippable, 1u);
}

TEST_F(CScrDocumentTest, AListWithAKindNoReaderKnowsReadsEmpty)
{
    CScrRptList list(0);
    std::istringstream is(NScrDocumentRef::ksListKind9);
    EXPECT_NE(list.Read(is), 0);
    EXPECT_EQ(list.GetCount(), 0u);
    std::istringstream good(NScrDocumentRef::ksList);
    ASSERT_NE(list.Read(good), 0);
    CScrRptList copies(0);
    copies.InsertCopies(list, 0);
    copies.InsertCopies(list, 1);
    ASSERT_EQ(copies.GetCount(), 4u);
    EXPECT_EQ(copies.GetReport(0)->GetTitle(), L"Run log");
    EXPECT_EQ(copies.GetReport(1)->GetTitle(), L"Run log");
    EXPECT_EQ(copies.GetReport(2)->GetTitle(), L"Second log");
    EXPECT_EQ(copies.GetReport(3)->GetTitle(), L"Second log");
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(CScrDocumentTest, SavesKeepOneSegmentOfEachAndAFailedSaveKeepsTheOldOne)
{
    {
        auto doc = Open(L"twice.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        doc->GetConditions().SetTitle(CStr(L"first"));
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
        doc->GetConditions().SetTitle(CStr(L"second"));
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
        EXPECT_EQ(SeparateIds(Segments(L"twice.ZEZ")).size(), 2u);

        // Another writer holds the file's one sequential writer: the script cannot be
        // written anew.
        auto pWriter = doc->GetRootFile()->OpenWriter(doc.get(), 1200);
        ASSERT_TRUE(pWriter->IsOk());
        doc->GetConditions().SetTitle(CStr(L"third"));
        EXPECT_EQ(doc->Save(CFileSpec()), 0);
    }
    auto const m = Segments(L"twice.ZEZ");
    auto again = Open(L"twice.ZEZ");
    ASSERT_TRUE(again->IsOpened());
    EXPECT_EQ(again->GetConditions().GetTitle(), L"second");
    EXPECT_NE(again->GetConditions().GetSegmentId(), 0u);
    EXPECT_EQ(m.count(static_cast<std::int16_t>(again->GetConditions().GetSegmentId())), 1u);
}

TEST_F(CScrDocumentTest, ARunsSaveWritesOnlyTheCollectedDataAndTheLog)
{
    {
        auto doc = Open(L"run.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
    }
    auto const before = Segments(L"run.ZEZ");
    {
        auto doc = Open(L"run.ZEZ", 5);
        ASSERT_TRUE(doc->IsOpened());
        doc->GetConditions().SetTitle(CStr(L"not saved"));
        ASSERT_TRUE(doc->GetSampleLog()->AddItem(SDateTime(), CStr(L"step 1")));
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
    }
    auto const after = Segments(L"run.ZEZ");
    std::set<std::int16_t> changed;
    for (auto const& [iId, sBytes] : after)
        if (!before.count(iId) || before.at(iId) != sBytes)
            changed.insert(iId);
    EXPECT_EQ(SeparateIds(after), SeparateIds(before));
    for (std::int16_t const iId : changed)
        EXPECT_TRUE(iId == CSampleLog::eLogType || iId == 1054 || iId <= 100) << iId;
    EXPECT_EQ(changed.count(CSampleLog::eLogType), 1u);
}

TEST_F(CScrDocumentTest, LoadsPartsFromAnotherFileOnlyBeforeARun)
{
    {
        auto source = Open(L"source.ZEZ");
        source->GetConditions().SetTitle(CStr(L"from the source"));
        ASSERT_EQ(source->Save(CFileSpec()), 1);
    }
    struct
    {
        std::uint16_t m_uStatus;
        bool m_fLoads;
    } const aCases[] = {{CSampleBase::eStatusNotAnalysed, true},
                        {CSampleBase::eStatusAnalysed, false}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uStatus);
        auto doc = Open(L"target.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
        std::uint16_t const uwOwn = doc->GetConditions().GetSegmentId();
        doc->SetStatus(c.m_uStatus);
        EXPECT_EQ(doc->LoadPartsFrom(Path(L"source.ZEZ")), c.m_fLoads);
        EXPECT_EQ(doc->GetConditions().GetTitle() == L"from the source", c.m_fLoads);
        EXPECT_EQ(doc->GetConditions().GetSegmentId(), uwOwn);
    }
}

// A file without the part (report options loaded from stand-alone conditions, and the other
// way round) is refused and the part keeps its title and content.
TEST_F(CScrDocumentTest, AFailedLoadFromAnotherFileKeepsThePartAsItWas)
{
    for (wchar_t const* psz : {L"other.SAC", L"other.SRO"})
    {
        std::unique_ptr<CScrSegmentedPart> pPart;
        if (std::wstring(psz).ends_with(L"SAC"))
            pPart = std::make_unique<CScrAnalysisCond>(0, &m_Manager, Path(psz), 4);
        else
            pPart = std::make_unique<CScrReportOpt>(0, &m_Manager, Path(psz), 4);
        ASSERT_EQ(pPart->Save(CFileSpec()), 1);
    }
    auto doc = Open(L"kept.ZEZ");
    ASSERT_TRUE(doc->IsOpened());
    doc->GetConditions().SetTitle(CStr(L"kept"));
    doc->GetConditions().GetScript().InsertStep(std::make_unique<CScrAnlWaitStep>(), 0);
    doc->GetReportOptions().SetTitle(CStr(L"kept"));
    doc->GetReportOptions().GetList().Insert(doc->GetReportOptions().GetList().CreateReport(0), 0);
    EXPECT_EQ(doc->GetConditions().LoadFrom(Path(L"other.SRO"), 3), 0);
    EXPECT_EQ(doc->GetReportOptions().LoadFrom(Path(L"other.SAC"), 3), 0);
    EXPECT_EQ(doc->GetConditions().GetTitle(), L"kept");
    EXPECT_EQ(doc->GetConditions().GetScript().GetCount(), 1u);
    EXPECT_EQ(doc->GetReportOptions().GetTitle(), L"kept");
    EXPECT_EQ(doc->GetReportOptions().GetList().GetCount(), 1u);
}

TEST_F(CScrDocumentTest, NamesANewDocumentFromSafeTextAndTheFirstFreeNumber)
{
    auto doc = Open(L"named.ZEZ");
    ASSERT_TRUE(doc->IsOpened());
    doc->GetInfo().m_sShortText = L"a/";
    CStr const sFolder(m_Dir.Folder());
    for (int i : {5, 6, 7, 59999})
        std::ofstream(
            ToAnsi(m_Dir.Folder() + L"a_..__" + std::to_wstring(100000 + i).substr(1) + L".ZEZ"));
    struct
    {
        std::uint16_t m_uwFrom;
        bool m_fNamed;
        std::uint16_t m_uwUsed;
    } const aCases[] = {{5, true, 8}, {3, true, 3}, {59999, false, 59999}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uwFrom);
        CFileSpec path;
        std::uint16_t uw = c.m_uwFrom;
        EXPECT_EQ(BuildServiceTestFileName(*doc, path, uw, CStr(L"..\\/SN"), sFolder), c.m_fNamed);
        EXPECT_EQ(uw, c.m_uwUsed);
        if (c.m_fNamed)
            EXPECT_EQ(path.GetPath(),
                      CStr(m_Dir.Folder() + L"a_..__" +
                           std::to_wstring(100000 + c.m_uwUsed).substr(1) + L".ZEZ"));
    }
}

TEST_F(CScrDocumentTest, StandAloneFilesCarryTheirKindAndTitleAndReadBack)
{
    struct
    {
        std::wstring m_sName;
        wchar_t const* m_pszKind;
        std::int16_t m_iSegment;
    } const aCases[] = {{L"leak.SAC", L"AnlCond", 1052}, {L"leak.SRO", L"ROpts", 1053}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_iSegment);
        std::unique_ptr<CScrSegmentedPart> pPart;
        if (c.m_iSegment == 1052)
            pPart = std::make_unique<CScrAnalysisCond>(0, &m_Manager, Path(c.m_sName), 4);
        else
            pPart = std::make_unique<CScrReportOpt>(0, &m_Manager, Path(c.m_sName), 4);
        pPart->SetTitle(CStr(L"Leak"));
        ASSERT_EQ(pPart->Save(CFileSpec()), 1);
        pPart.reset();
        auto file = File(c.m_sName, 1);
        EXPECT_EQ(file->GetAttribute(2), c.m_pszKind);
        EXPECT_EQ(file->GetAttribute(4), L"Leak");
        EXPECT_EQ(file->GetAttribute(0), L"4175");
        file.reset();
        CScrAnalysisCond again(0, &m_Manager, Path(c.m_sName), 3);
        if (c.m_iSegment == 1052)
            EXPECT_EQ(again.GetTitle(), L"Leak");
    }
}

TEST_F(CScrDocumentTest, ADocumentARunHoldsIsNotOpenedForAnotherRun)
{
    {
        auto editor = Open(L"held.ZEZ");
        ASSERT_TRUE(editor->IsOpened());
        ASSERT_EQ(editor->Save(CFileSpec()), 1);
    }
    auto run = Open(L"held.ZEZ", 5);
    ASSERT_TRUE(run->IsOpened());
    auto second = Open(L"held.ZEZ", 5);
    EXPECT_FALSE(second->IsOpened());
    EXPECT_TRUE(second->HasOpenError());
    EXPECT_EQ(second->GetOpenResult().GetCode(), CSampleBase::eOpenRefusedRun);
}

TEST_F(CScrDocumentTest, SavedAsAnotherFileTheDocumentKeepsThatFilesSegments)
{
    using namespace NScrDocumentRef;
    Put(L"first.ZEZ", {{1052, ksCondV1}, {1053, ksROptsV1}});
    {
        auto doc = Open(L"first.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
        // The report list takes its new segment before the script's old one is free.
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
        ASSERT_EQ(doc->Save(Path(L"second.ZEZ")), 1);
        doc->GetConditions().SetTitle(CStr(L"in place"));
        ASSERT_EQ(doc->Save(CFileSpec()), 1);
    }
    auto again = Open(L"second.ZEZ");
    ASSERT_TRUE(again->IsOpened());
    EXPECT_EQ(again->GetConditions().GetTitle(), L"in place");
    EXPECT_EQ(again->GetConditions().GetScript().GetCount(), 8u);
    EXPECT_EQ(again->GetReportOptions().GetList().GetCount(), 2u);
    EXPECT_EQ(SeparateIds(Segments(L"second.ZEZ")).size(), 2u);
}

namespace
{
using TRows = std::vector<std::pair<std::wstring, std::wstring>>;

// Each parameter table of the report type by title, with its rows.
std::vector<std::pair<std::wstring, TRows>> TablesOf(CReportTypeData const& type)
{
    std::vector<std::pair<std::wstring, TRows>> v;
    for (CReportTypeData::SItemEntry const& e : type.GetItems())
    {
        auto const* pTable = dynamic_cast<CReportTableData const*>(e.m_pItem.get());
        if (!pTable)
            continue;
        TRows rows;
        auto const& columns = pTable->GetColumns();
        if (columns.size() == 2 && columns.front().m_pInfo->m_pColumn &&
            columns.back().m_pInfo->m_pColumn)
        {
            auto const& labels = columns.front().m_pInfo->m_pColumn->GetStrings();
            auto const& values = columns.back().m_pInfo->m_pColumn->GetStrings();
            for (std::size_t i = 0; i < labels.size() && i < values.size(); ++i)
                rows.emplace_back(labels[i].Text(), values[i].Text());
        }
        v.emplace_back(pTable->GetTitle().Text(), rows);
    }
    return v;
}

std::wstring Text(unsigned int uiId)
{
    return CStr(uiId).Text();
}
} // namespace

TEST_F(CScrDocumentTest, AnEmptyOrAllDisabledReportListAddsNoReport)
{
    for (bool const fReports : {false, true})
    {
        SCOPED_TRACE(fReports);
        auto doc = Open(fReports ? L"disabled.ZEZ" : L"empty.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        CScrRptList& list = doc->GetReportOptions().GetList();
        if (fReports)
        {
            list.Insert(list.CreateReport(eScrRptLog), 0);
            list.Insert(list.CreateReport(eScrRptData), 1);
            for (std::uint16_t i = 0; i < list.GetCount(); ++i)
                list.GetReport(i)->SetEnabled(0);
        }
        CReportModel model;
        EXPECT_EQ(doc->GenerateReports(model), nullptr);
        EXPECT_TRUE(model.GetReportTypes().empty());
    }
}

// A run of 100 records of both signals in the recording "Continuous"; its report judges the
// mean of signal 0 against an upper limit, and a second report names a data source the run
// lacks.
TEST_F(CScrDocumentTest, TheSummaryPageListsEachFlaggedResultOrOneRowWhenAllPass)
{
    struct SCase
    {
        double m_dUpper;
        bool m_fAbsentSource;
        std::vector<std::pair<std::wstring, TRows>> m_expected;
    };
    std::wstring const sPassed = Text(CScrSample::eTextAllPassed);
    SCase const aCases[] = {
        {1e9, false, {{Text(CScrSample::eTextSummaryTable), {{L"", sPassed}}}}},
        {-1e9,
         true,
         {{L"Run", {{L"Mean:", Text(CScrSample::eTextOutside1)}}},
          {L"Absent", {{L"Overnight:", Text(CScrSample::eTextNotEvaluated)}}}}},
    };
    SScrRunSeries const& s = ScrRunSeries();
    std::vector<std::uint32_t> const vTimes(s.m_vTimes.begin(), s.m_vTimes.begin() + 100);
    std::vector<double> const vTemp(s.m_vTemp.begin(), s.m_vTemp.begin() + 100);
    std::vector<double> const vPressure(s.m_vPressure.begin(), s.m_vPressure.begin() + 100);
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_dUpper);
        auto doc = Open(c.m_fAbsentSource ? L"fails.ZEZ" : L"passes.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        auto pStart = std::make_unique<CScrAnlRecordStart>();
        pStart->m_Record.SetName(CStr(L"Continuous"));
        pStart->m_Record.Select(0, true);
        pStart->m_Record.Select(1, true);
        doc->GetConditions().GetScript().InsertStep(std::move(pStart), 0);
        MergeScrRun(doc->GetCollected(), 0, vTimes, {vTemp, vPressure});

        CScrRptList& list = doc->GetReportOptions().GetList();
        auto pRun = std::make_unique<CScrRptData>(0);
        pRun->m_sTitle = L"Run";
        pRun->m_sDataSource = L"Continuous";
        auto pMean = std::make_unique<CScrRpt1DStat>(0);
        pMean->m_sTitle = L"Mean";
        pMean->m_awShow[e1DMean] = 1;
        pMean->m_first.m_awUpperOn[e1DMean] = 1;
        pMean->m_first.m_adUpper[e1DMean] = c.m_dUpper;
        pRun->m_vItems.push_back(std::move(pMean));
        list.Insert(std::move(pRun), 0);
        if (c.m_fAbsentSource)
        {
            auto pAbsent = std::make_unique<CScrRptData>(0);
            pAbsent->m_sTitle = L"Absent";
            pAbsent->m_sDataSource = L"Overnight";
            pAbsent->m_vItems.push_back(std::make_unique<CScrRpt1DStat>(0));
            list.Insert(std::move(pAbsent), 1);
        }

        CReportModel model;
        EXPECT_NE(doc->GenerateReports(model), nullptr);
        std::vector<CReportTypeData*> types;
        for (auto const& e : model.GetReportTypes())
            types.push_back(e.m_pType.get());
        ASSERT_EQ(types.size(), c.m_fAbsentSource ? 3u : 2u);
        EXPECT_EQ(types[0]->GetName(), Text(CScrSample::eTextSummaryTitle));
        EXPECT_EQ(types[1]->GetName(), L"Run - 1");
        if (c.m_fAbsentSource)
            EXPECT_EQ(types[2]->GetName(), L"Absent - 2");
        EXPECT_NE(types[0]->GetHeader(), nullptr);
        EXPECT_EQ(TablesOf(*types[0]), c.m_expected);
    }
}

// The parameter report: the header and the settings of the information, the conditions,
// the report options and the log; the collected data's only for a document that has run.
TEST_F(CScrDocumentTest, TheParameterReportDescribesTheCollectedDataOnlyAfterARun)
{
    std::wstring const sCollected = Text(CScrCollectedData::eTextReportTitle);
    for (std::uint16_t const uStatus : {8, 32, 64, 1})
    {
        SCOPED_TRACE(uStatus);
        auto doc = Open(L"settings.ZEZ");
        ASSERT_TRUE(doc->IsOpened());
        doc->GetConditions().SetTitle(CStr(L"Leak test"));
        CScrRptList& list = doc->GetReportOptions().GetList();
        auto pRun = std::make_unique<CScrRptData>(0);
        pRun->m_sTitle = L"Run";
        pRun->m_sDataSource = L"Continuous";
        pRun->m_vItems.push_back(std::make_unique<CScrRpt1DStat>(0));
        list.Insert(std::move(pRun), 0);
        doc->SetStatus(uStatus);
        CReportModel model;
        doc->BuildParameterReport(model);
        ASSERT_EQ(model.GetReportTypes().size(), 1u);
        CReportTypeData const& type = *model.GetReportTypes().front().m_pType;
        EXPECT_EQ(type.GetName(), Text(CScrSample::eTextParameterReport) + L"  :  settings.ZEZ");
        EXPECT_NE(type.GetHeader(), nullptr);
        std::vector<std::wstring> titles;
        std::map<std::wstring, TRows> rows;
        for (auto const& [sTitle, vRows] : TablesOf(type))
        {
            titles.push_back(sTitle);
            rows[sTitle] = vRows;
        }
        std::vector<std::wstring> expected = {Text(CScrSampleInfo::eTextSettingsTitle),
                                              Text(CScrAnalysisCond::eTextSettingsTitle),
                                              L"",
                                              Text(CScrReportOpt::eTextSettingsTitle),
                                              L"",
                                              Text(2109)};
        if (uStatus == 1)
            expected.push_back(sCollected);
        expected.push_back(Text(CSampleLog::GetLogTableTitleId()));
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(rows[Text(CScrAnalysisCond::eTextSettingsTitle)],
                  (TRows{{Text(CScrAnalysisCond::eTextTitleRow), L"Leak test"}}));
        EXPECT_EQ(rows[L""], (TRows{{Text(2096), L"Run"},
                                    {Text(eTextDataSourceRow), L"Continuous"},
                                    {Text(eTextEnabledRow), Text(1480)}}));
    }
}
