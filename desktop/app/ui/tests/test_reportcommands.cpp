// The file menu's report, export, list, import and audit-trail commands in the running
// program on the window model. The samples are a fake whose import operation reports as
// many samples as the test says; reports reach the kept delivery.
#include "formdialog.h"
#include "mainframetesting.h"

#include "audittrail.h"
#include "container.h"
#include "fileselector.h"
#include "framehooks.h"
#include "msgbox.h"
#include "reportcommands.h"
#include "reportdelivery.h"
#include "reporttable.h"
#include "subsetfactory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
class CImportDocument : public CTextDocument
{
public:
    using CTextDocument::CTextDocument;
    int CreateBasicEditor(CContainer*) override { return 1; }
};

template <std::uint16_t uwType> CCoordSubset* MakeImportDocument(CFileSpec const& path, int iMode)
{
    auto* p = new CImportDocument(uwType, GetDocumentFileManager(), path, iMode);
    p->Connect();
    return p;
}

class CImportSamples : public CFrameSamples
{
public:
    bool IsSample(CCoordSubset& part) override
    {
        std::int16_t const i = part.GetSubsetId();
        return i == 1401 || i == 300 || i == 907;
    }
    int GetStatus(CCoordSubset&) override { return m_iStatus; }
    CStr GetSampleTitle(CCoordSubset& part) override { return part.GetTitle(); }
    bool IsReportAvailable(CCoordSubset&) override { return true; }
    bool LogEvent(CCoordSubset&, CStr const&, std::time_t) override { return true; }
    CStr GetOwnFolder(CCoordSubset&) override { return CStr(); }
    void ReportSampleFile(CFileSpec const& path, CReportDest&, bool) override
    {
        m_vecReported.push_back(path.GetPath().Text());
    }
    std::uint16_t ImportSample(CCoordSubset&, CStr& sError, CFileSpec const&,
                               std::uint16_t uwIndex) override
    {
        m_vecIndexes.push_back(uwIndex);
        sError = m_sError;
        return m_uwCount;
    }

    int m_iStatus = 8;
    std::uint16_t m_uwCount = 0;
    CStr m_sError;
    std::vector<std::wstring> m_vecReported;
    std::vector<std::uint16_t> m_vecIndexes;
};

class ReportCommandsTest : public MainFrameTest
{
protected:
    ReportCommandsTest()
    {
        static bool const s_fRegistered = []
        {
            RegisterSubsetClass(1401, &MakeImportDocument<1401>, 1);
            RegisterSubsetClass(300, &MakeImportDocument<300>, 1);
            RegisterSubsetClass(907, &MakeImportDocument<907>, 1);
            return true;
        }();
        (void)s_fRegistered;
        SetFrameSamples(&m_samples);
        InstallDocumentFrameHook();
        GetKeptReportDelivery().m_Deliveries.clear();
    }
    ~ReportCommandsTest() override
    {
        m_pApp.reset();
        SetFrameSamples(nullptr);
        SetReportLogDialogRunner(nullptr);
        CCoordSubset::GetHooks().m_pfnOpenEditor = nullptr;
        GetKeptReportDelivery().m_Deliveries.clear();
    }

    std::wstring Data() const { return m_Dir.Folder() + L"data/"; }
    CFileSpec DataFile(std::wstring const& sName) const { return CFileSpec(CStr(Data() + sName)); }
    void WriteFile(std::wstring const& sName, std::string const& sBytes) const
    {
        std::ofstream(Narrow(Data() + sName), std::ios::binary) << sBytes;
    }
    std::string ReadFile(std::wstring const& sName) const
    {
        std::ifstream is(Narrow(Data() + sName), std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(is), {}};
    }
    bool Exists(std::wstring const& sName) const
    {
        return std::filesystem::exists(Narrow(Data() + sName));
    }
    CFileSelector* Selector() const
    {
        CWnd* pWnd = m_model.FromHandle(m_model.GetActiveWindow());
        for (CWndHook* p : pWnd ? pWnd->GetHooks() : std::vector<CWndHook*>{})
            if (auto* pSelector = dynamic_cast<CFileSelector*>(p))
                return pSelector;
        return nullptr;
    }
    // The user's answers to the questions, in turn; none left: Cancel.
    void Answer(std::vector<int> answers)
    {
        m_model.SetResponder(
            [this, answers, i = std::size_t{0}](SMessageBoxRequest const& r) mutable
            {
                m_vecAsked.push_back(r.m_sText);
                return i < answers.size() ? answers[i++] : int(eIdCancel);
            });
    }

    CImportSamples m_samples;
    std::vector<std::wstring> m_vecAsked;
};

std::vector<std::wstring> CellsOf(CReportModel const& model, int iColumn)
{
    std::vector<std::wstring> cells;
    for (auto const& type : model.GetReportTypes())
        for (auto const& entry : type.m_pType->GetItems())
            if (auto* pTable = dynamic_cast<CReportTableData*>(entry.m_pItem.get()))
                if (STableColumnInfo* pInfo = pTable->GetColumn(iColumn))
                    for (std::size_t ui = 0; ui < pInfo->GetEntryCount(); ++ui)
                        cells.push_back(pInfo->GetCellText(ui).Text());
    return cells;
}
} // namespace

// A source of three samples gives S-0, S-1 and S-2, each from the unsuffixed target.
TEST_F(ReportCommandsTest, ASourceOfThreeSamplesGivesThreeNumberedSamples)
{
    m_samples.m_uwCount = 3;
    m_input.Call(
        [&]
        {
            WriteFile(L"S.dat", "foreign");
            CStr sReport;
            bool fChanged = false;
            std::vector<std::wstring> targets;
            for (std::uint16_t uw = 0; uw < 3; ++uw)
            {
                CFileSpec target = DataFile(L"S.SMP");
                std::uint16_t uwType = 99;
                EXPECT_EQ(ImportDataFile(DataFile(L"S.dat"), uw, target, sReport, fChanged, uwType),
                          3);
                EXPECT_EQ(uwType, 0); // type 300 is no converted format
                targets.push_back(target.GetFileName().Text());
            }
            EXPECT_EQ(targets, (std::vector<std::wstring>{L"S-0.SMP", L"S-1.SMP", L"S-2.SMP"}));
            for (std::wstring const& s : targets)
                EXPECT_TRUE(Exists(s)) << Narrow(s);
            EXPECT_FALSE(Exists(L"S.SMP"));
            EXPECT_FALSE(fChanged);
            std::wstring const sText = sReport.Text();
            EXPECT_EQ(std::count(sText.begin(), sText.end(), L'\n'), 3);
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(ReportCommandsTest, ImportsThatWriteNothingSayWhy)
{
    struct SCase
    {
        wchar_t const* m_pszSource;
        std::uint16_t m_uwIndex;
        std::uint16_t m_uwCount;
        wchar_t const* m_pszError;
        std::uint16_t m_uwResult;
        std::uint16_t m_uwType;
        bool m_fChanged;
        wchar_t const* m_pszReported;
    };
    SCase const cases[] = {
        // The target is there already: never written over.
        {L"old.dat", 0, 1, L"", 0, 0, false, L"could not be imported"},
        {L"far.dat", 10001, 1, L"", 0, 0, false, L"could not be imported"},
        // The format read nothing and said nothing.
        {L"none.dat", 0, 0, L"", 0, 0, false, L""},
        {L"bad.dat", 0, 1, L"bad header", 1, 0, true, L"bad header"},
        {L"conv.SAA", 0, 1, L"", 1, 907, false, L""},
    };
    m_input.Call(
        [&]
        {
            WriteFile(L"old.SMP", "kept");
            for (SCase const& c : cases)
            {
                m_samples.m_uwCount = c.m_uwCount;
                m_samples.m_sError = CStr(c.m_pszError);
                CFileSpec const source = DataFile(c.m_pszSource);
                CFileSpec target = DataFile(source.GetName().Text() + L".SMP");
                CStr sReport;
                bool fChanged = false;
                std::uint16_t uwType = 99;
                EXPECT_EQ(ImportDataFile(source, c.m_uwIndex, target, sReport, fChanged, uwType),
                          c.m_uwResult)
                    << Narrow(c.m_pszSource);
                EXPECT_EQ(uwType, c.m_uwType) << Narrow(c.m_pszSource);
                EXPECT_EQ(fChanged, c.m_fChanged) << Narrow(c.m_pszSource);
                std::wstring const sReported = c.m_pszReported;
                if (sReported.empty())
                    EXPECT_EQ(sReport.Text().find(L"could not"), std::wstring::npos);
                else
                    EXPECT_NE(sReport.Text().find(sReported), std::wstring::npos)
                        << Narrow(c.m_pszSource);
            }
            EXPECT_EQ(ReadFile(L"old.SMP"), "kept");
            EXPECT_FALSE(Exists(L"far.SMP"));
            EXPECT_FALSE(Exists(L"none.SMP"));
            EXPECT_TRUE(Exists(L"conv.SMP"));
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(ReportCommandsTest, ExistingTargetsAnsweredNoOrCancelAreLeftAlone)
{
    struct SCase
    {
        std::vector<int> m_vecAnswers;
        std::vector<std::wstring> m_vecKept; // the targets' names
        std::size_t m_uiQuestions;
    };
    SCase const cases[] = {
        {{eIdNo, eIdNo}, {L"C.SMP"}, 2},
        // Cancel ends the choice: C, which needs no question, is left out too.
        {{eIdNo, eIdCancel}, {}, 2},
        {{eIdCancel}, {}, 1},
        {{eIdYes, eIdNo}, {L"A.SMP", L"C.SMP"}, 2},
    };
    m_input.Call(
        [&]
        {
            for (SCase const& c : cases)
            {
                WriteFile(L"A.SMP", "old A");
                WriteFile(L"B.SMP", "old B");
                Answer(c.m_vecAnswers);
                m_vecAsked.clear();
                auto const pairs = Frame().ChooseImportTargets(
                    {CStr(Data() + L"A.dat"), CStr(Data() + L"B.dat"), CStr(Data() + L"C.dat")},
                    DataFile(L"*.SMP"));
                std::vector<std::wstring> kept;
                for (auto const& pair : pairs)
                    kept.push_back(pair.second.GetFileName().Text());
                EXPECT_EQ(kept, c.m_vecKept);
                EXPECT_EQ(m_vecAsked.size(), c.m_uiQuestions);
                // Only a Yes removes the old sample.
                bool const fYes = c.m_vecAnswers.front() == eIdYes;
                EXPECT_EQ(Exists(L"A.SMP"), !fYes);
                EXPECT_EQ(ReadFile(L"B.SMP"), "old B");
            }
            ASSERT_FALSE(m_vecAsked.empty());
            EXPECT_NE(m_vecAsked.front().find(Data() + L"A.SMP"), std::wstring::npos);
        });
    EXPECT_EQ(Run(), 0);
}

// A sample chosen as the source of its own import is never deleted to make room for itself.
TEST_F(ReportCommandsTest, ASampleIsNotImportedOverItself)
{
    Answer({eIdYes});
    m_input.Call(
        [&]
        {
            WriteFile(L"A.SMP", "sample");
            auto const pairs =
                Frame().ChooseImportTargets({CStr(Data() + L"A.SMP")}, DataFile(L"*.SMP"));
            EXPECT_TRUE(pairs.empty());
            EXPECT_TRUE(m_vecAsked.empty());
            EXPECT_EQ(ReadFile(L"A.SMP"), "sample");
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(ReportCommandsTest, AnUnreadableReportFileSays1568WithItsPath)
{
    m_input.Call(
        [&]
        {
            WriteFile(L"bad.REP", "no report here");
            EXPECT_FALSE(OpenReportFile(CStr(Data() + L"bad.REP")));
            EXPECT_FALSE(OpenReportFile(CStr()));

            CReportModel model;
            model.AddReportType(CStr(L"Summary"));
            std::ofstream os(Narrow(Data() + L"good.REP"), std::ios::binary);
            ASSERT_TRUE(model.WriteReportFile(os));
            os.close();
            EXPECT_TRUE(OpenReportFile(CStr(Data() + L"good.REP")));
        });
    EXPECT_EQ(Run(), 0);
    std::vector<std::wstring> const boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], L"No report could be made for " + Data() + L"bad.REP.");
    auto const& deliveries = GetKeptReportDelivery().m_Deliveries;
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_TRUE(deliveries[0].m_bOpened);
    EXPECT_EQ(deliveries[0].m_sPath, CStr(Data() + L"good.REP"));
}

TEST_F(ReportCommandsTest, OnlyFilesOfAnApplicationWithAnExporterAreExported)
{
    std::vector<std::pair<int, std::vector<std::wstring>>> calls;
    bool fFirstSucceeds = true;
    auto const exporter = [&](int iApplication)
    {
        return [&, iApplication](std::vector<CFileSpec> const& files, CReportDest& destination,
                                 CExportOptions&)
        {
            std::vector<std::wstring> names;
            for (CFileSpec const& f : files)
                names.push_back(f.GetFileName().Text());
            calls.emplace_back(iApplication, names);
            EXPECT_EQ(destination.m_eDestKind, CReportDest::eDestScreen);
            return iApplication != 6 || fFirstSucceeds;
        };
    };
    m_input.Call(
        [&]
        {
            CFileManager& manager = g_pFileSubsystem->GetFileManager();
            manager.AddApplicationName(6, CStr(L"Alpha"));
            manager.AddApplicationName(9, CStr(L"Other"));
            manager.AddApplicationName(11, CStr(L"Third"));
            std::pair<wchar_t const*, wchar_t const*> const files[] = {{L"a.SMP", L"Other"},
                                                                       {L"b.SMP", L"Alpha"},
                                                                       {L"c.SMP", L"Third"},
                                                                       {L"d.SMP", L"Alpha"},
                                                                       {L"e.SMP", L""}};
            std::vector<CFileSpec> chosen;
            for (auto const& [pszName, pszApp] : files)
            {
                WriteFile(pszName, "x");
                chosen.push_back(DataFile(pszName));
                if (*pszApp)
                    manager.SetCachedAttribute(chosen.back(), 0, CStr(pszApp));
            }
            EXPECT_EQ(GetApplicationNumber(chosen[0]), 9);
            EXPECT_EQ(GetApplicationNumber(chosen[4]), 0);

            // Application 11 has no exporter; 9 comes after 6.
            Frame().SetExporters({{6, exporter(6)}, {9, exporter(9)}});
            Frame().ExportSampleFiles(chosen);
            EXPECT_EQ(calls, (std::vector<std::pair<int, std::vector<std::wstring>>>{
                                 {6, {L"b.SMP", L"d.SMP"}}, {9, {L"a.SMP"}}}));
            // The first that fails stops the rest.
            calls.clear();
            fFirstSucceeds = false;
            Frame().ExportSampleFiles(chosen);
            EXPECT_EQ(calls, (std::vector<std::pair<int, std::vector<std::wstring>>>{
                                 {6, {L"b.SMP", L"d.SMP"}}}));
        });
    EXPECT_EQ(Run(), 0);
}

// An active sample whose status shares no bit with its type's mask does not set the start:
// the sample folder does, the reports' pattern there "*.RPT". The selector takes a sample's
// name either way.
TEST_F(ReportCommandsTest, ReportSamplesStartsAtTheSampleOnlyWhenItsStatusIsReportable)
{
    for (int iStatus : {8, 1})
    {
        m_samples.m_iStatus = iStatus;
        CStr sPattern;
        CStr sSamplePath;
        m_input.Call([&] { SendCommand(CMainFrameBase::eNewCommand); });
        m_input.Call(
            [&]
            {
                CContainer* pActive = Frame().GetActiveDocumentFrame(0, false);
                ASSERT_NE(pActive, nullptr);
                CFileSpec spec = pActive->GetSubset()->GetFileSpec();
                spec.SetFileName(CStr(L"*.RPT"));
                sSamplePath = spec.GetPath();
                SendCommand(CMainFrameBase::eReportSamplesCommand);
            });
        m_input.Call(
            [&]
            {
                CFileSelector* p = Selector();
                ASSERT_NE(p, nullptr);
                sPattern = p->GetParams().m_sReportPattern;
                EXPECT_EQ(p->GetParams().m_lMode, 5);
                EXPECT_TRUE(p->GetFilters().Matches(DataFile(L"other.SMP")));
            });
        m_input.Click(eIdCancel);
        EXPECT_EQ(Run(), 0);
        if (iStatus == 8)
            EXPECT_EQ(sPattern, CStr(Data() + L"*.RPT"));
        else
            EXPECT_EQ(sPattern, sSamplePath);
        EXPECT_TRUE(m_samples.m_vecReported.empty());
        m_pApp = std::make_unique<CFrameTestApp>();
    }
}

// The audit trail of the log the program wrote: the dialog's start, the program folder's
// "audit-trail.*", and a message of three lines as three rows.
TEST_F(ReportCommandsTest, TheAuditTrailReportsTheLogFromTheChosenDay)
{
    static TTime64 s_tStart = 0;
    static CReportDest s_Dest;
    SetReportLogDialogRunner(
        [](CWnd*, unsigned int uTemplate, CReportDest& destination, CStr const& sCaption,
           TTime64& tStart)
        {
            EXPECT_EQ(uTemplate, 1267u);
            EXPECT_EQ(sCaption, CStr(L"Audit Trail"));
            s_Dest = destination;
            tStart = s_tStart;
            return true;
        });
    s_tStart = SDateTime().GetTime() - 86400;
    m_input.Call(
        [&]
        {
            CMsgBox().Log(CStr(L"first line\r\nsecond line\nthird line"));
            SendCommand(CMainFrameBase::eAuditCommand);
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(s_Dest.GetFileSpec().GetPath(), CStr(m_Dir.Folder() + L"audit-trail.*"));
    auto const& deliveries = GetKeptReportDelivery().m_Deliveries;
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries[0].m_bOpened);
    EXPECT_EQ(deliveries[0].m_NameSpec.GetPath(), CStr(m_Dir.Folder() + L"audit-trail.*"));
    std::vector<std::wstring> const texts = CellsOf(*deliveries[0].m_pModel, 2);
    auto const it = std::find(texts.begin(), texts.end(), L" first line");
    ASSERT_NE(it, texts.end());
    ASSERT_GE(texts.end() - it, 3);
    EXPECT_EQ(*(it + 1), L"second line");
    EXPECT_EQ(*(it + 2), L"third line");
    std::vector<std::wstring> const dates = CellsOf(*deliveries[0].m_pModel, 0);
    std::size_t const uiRow = static_cast<std::size_t>(it - texts.begin());
    EXPECT_FALSE(dates[uiRow].empty());
    EXPECT_TRUE(dates[uiRow + 1].empty());
    EXPECT_TRUE(dates[uiRow + 2].empty());
}
