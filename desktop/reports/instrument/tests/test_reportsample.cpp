// A sample's reports through its document: files of before the report options, damaged
// ones, the reports it generates and the tables it lists for a destination.
#include "analcond4170.h"
#include "container.h"
#include "framehooks.h"
#include "reportdest.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "samplefiles4170test.h"
#include "samplelog.h"
#include "subsetfile.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace NKyn;

namespace
{
class ReportSample : public CSampleFiles4170Test
{
protected:
    ~ReportSample() override { InstallReportOptions4170(); }

    std::unique_ptr<CSample4170> Open(CFileSpec const& path)
    {
        CCoordSubset* p = OpenDocumentFile(path, CCoordSubset::eModeEdit, 0);
        auto* pDoc = dynamic_cast<CSample4170*>(p);
        if (!pDoc)
            delete p;
        return std::unique_ptr<CSample4170>(pDoc);
    }

    // An analysed sample of three cycles whose report-options segment holds sStored, as
    // the narrow part of before wrote it.
    CFileSpec WriteOldSample(std::wstring const& sName, std::string const& sStored)
    {
        SetReportOptionsFactories4170({});
        CFileSpec const path = Path(sName);
        {
            std::unique_ptr<CSample4170> pSample(
                dynamic_cast<CSample4170*>(CreateSample4170(path, CCoordSubset::eModeEdit)));
            EXPECT_TRUE(pSample);
            if (!pSample)
                return path;
            for (int i = 0; i < 3; ++i)
                pSample->GetCollected().PutAnalysisCycle(18.0f, 6.0f + i, 21.5f, 60u * i, 0,
                                                         static_cast<std::uint16_t>(i));
            pSample->LogEvent(SDateTime(1700000000), CStr(L"weighed"));
            pSample->SetStatus(CSampleBase::eStatusAnalysed);
            std::istringstream is(sStored);
            pSample->GetReportOptions()->Read(is);
            EXPECT_NE(pSample->Save(CFileSpec()), 0);
        }
        InstallReportOptions4170();
        return path;
    }
};

TEST_F(ReportSample, AnOldOrDamagedReportChoiceOpensAtItsDefaultsWithTheRunIntact)
{
    struct SCase
    {
        wchar_t const* m_pszFile;
        std::string m_sStored;
        bool m_fLogged;
    };
    SCase const cases[] = {
        {L"old.SMP", std::string("\x01", 1), true},
        {L"damaged.SMP", std::string("\x02\xe0\x01\x00\xff\xff\xff\x7f", 8), true},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_sStored.size(), 'x'));
        CFileSpec const path = WriteOldSample(c.m_pszFile, c.m_sStored);
        auto pSample = Open(path);
        ASSERT_TRUE(pSample);
        // Opened, and read again as when another client saved it.
        EXPECT_NE(pSample->Reload(pSample->GetRootFile()), 0);
        EXPECT_EQ(pSample->GetCollected().GetCycleCount(), 3u);
        EXPECT_EQ(pSample->GetStatus(), CSampleBase::eStatusAnalysed);
        ASSERT_TRUE(pSample->GetSampleLog());
        auto* pOptions = dynamic_cast<CReportOptions4170*>(pSample->GetReportOptions());
        ASSERT_NE(pOptions, nullptr);
        EXPECT_EQ(pOptions->GetSelectedReportCount(), 2);
        EXPECT_TRUE(pOptions->IsReportSelected(1) && pOptions->IsReportSelected(2));
        bool fLogged = false;
        for (std::wstring const& s : Messages())
            fLogged = fLogged || s.find(path.GetPath().Text()) != std::wstring::npos;
        EXPECT_EQ(fLogged, c.m_fLogged);
    }
}

TEST_F(ReportSample, TheChosenReportsComeOutEachWithItsHeader)
{
    CFileSpec const path = WriteOldSample(L"run.SMP", std::string("\x01", 1));
    auto pSample = Open(path);
    ASSERT_TRUE(pSample);
    auto* pOptions = dynamic_cast<CReportOptions4170*>(pSample->GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    pOptions->SetReportSelected(11, true); // the options report, without a generator yet
    CReportModel model;
    pSample->GenerateReports(model, false);
    auto const& types = model.GetReportTypes();
    ASSERT_EQ(types.size(), 3u);
    CStr const asNames[] = {CStr(23850u), CStr(23747u), CStr(23150u)};
    std::size_t i = 0;
    for (auto const& entry : types)
    {
        EXPECT_TRUE(entry.m_pType->GetName() == asNames[i]) << i;
        EXPECT_NE(entry.m_pType->GetHeader(), nullptr);
        ++i;
    }
    // The summary's table follows its header.
    EXPECT_GE(types.front().m_pType->GetItems().size(), 2u);

    // A foam analysis makes its one foam report, whatever the sample's list chose.
    pSample->GetAnalysisConditions().GetData().m_uAnalysisType = static_cast<EAnalType>(1);
    CReportModel foam;
    pSample->GenerateReports(foam, false);
    ASSERT_EQ(foam.GetReportTypes().size(), 1u);
    EXPECT_TRUE(foam.GetReportTypes().front().m_pType->GetName() == CStr(23760u));

    // Without a run nothing comes out.
    pSample->GetCollected().Clear();
    CReportModel empty;
    pSample->GenerateReports(empty, false);
    EXPECT_TRUE(empty.GetReportTypes().empty());
}

TEST_F(ReportSample, TheOptionsDescribeTheirMembersAndEntries)
{
    CReportOptions4170 part(nullptr);
    NMeta::STypeValue const node = NMeta::Describe(part);
    // Description, header text and its flag, logo flag, file, height and width, the list,
    // the overlays.
    ASSERT_EQ(node.m_Children.size(), 9u);
    // The standard list's thirteen entries and, inside the combined report, its twelve.
    std::vector<std::size_t> lists;
    std::function<void(NMeta::STypeValue const&)> walk = [&](NMeta::STypeValue const& n)
    {
        if (n.m_Children.size() == 13 || n.m_Children.size() == 12)
            lists.push_back(n.m_Children.size());
        for (NMeta::STypeValue const& c : n.m_Children)
            walk(c);
        for (NMeta::STypeValue const& c : n.m_SecondChildren)
            walk(c);
    };
    walk(node);
    EXPECT_NE(std::find(lists.begin(), lists.end(), 13u), lists.end());
    EXPECT_NE(std::find(lists.begin(), lists.end(), 12u), lists.end());
}

TEST_F(ReportSample, TheDestinationsContentChoosesTheSamplesTables)
{
    CFileSpec const path = WriteOldSample(L"dest.SMP", std::string("\x01", 1));
    auto pSample = Open(path);
    ASSERT_TRUE(pSample);
    std::size_t anItems[3] = {};
    std::size_t anHeadings[3] = {};
    for (std::uint16_t m = 0; m < 3; ++m)
    {
        CReportDest destination;
        destination.m_eContent = m;
        CReportModel model;
        CReportTypeData* pType = model.AddReportType(CStr(L"export"));
        pSample->ReportForDestination(pType, &model, destination);
        anItems[m] = pType->GetItems().size();
        for (auto const& entry : pType->GetItems())
            if (auto* pText = dynamic_cast<CReportTextData*>(entry.m_pItem.get()))
                if (pText->GetText() == CStr(1821u))
                    ++anHeadings[m];
    }
    // Everything with its headings; then without headings, conditions or log: the traces
    // (1) or the cycle tables (2) beside the information and the cup.
    EXPECT_EQ(anHeadings[0], 1u);
    EXPECT_EQ(anHeadings[1], 0u);
    EXPECT_EQ(anHeadings[2], 0u);
    EXPECT_GT(anItems[0], anItems[1]);
    EXPECT_GT(anItems[0], anItems[2]);
    EXPECT_NE(anItems[1], anItems[2]);
}

// A summary flag changed and saved while users sign in: one log entry, naming the flag.
TEST_F(ReportSample, AChangedReportChoiceIsLoggedOnSave)
{
    CFrameSamples* const pPrevious = GetFrameSamples();
    SetFrameSamples(&GetFrameSamples4170());
    CFileSpec const path = WriteOldSample(L"logged.SMP", std::string("\x01", 1));
    auto pSample = Open(path);
    ASSERT_TRUE(pSample);
    NMeta::STypeValue baseline = NMeta::Describe(*pSample);
    std::size_t const uiBefore = pSample->GetSampleLog()->GetItemCount();
    auto* pOptions = dynamic_cast<CReportOptions4170*>(pSample->GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    static_cast<CSummaryReportData*>(pOptions->GetReportList().GetItem(1))->m_anCoefVar[0] = 1;
    EXPECT_TRUE(LogChangesOnSave(&baseline, *pSample));
    EXPECT_TRUE(LogChangesOnSave(&baseline, *pSample));
    std::vector<CSampleLogItem> const& items = pSample->GetSampleLog()->GetItems();
    ASSERT_EQ(items.size(), uiBefore + 1);
    std::wstring const sEntry = items.back().m_sText.Text();
    EXPECT_NE(sEntry.find(CStr(3437u).Text()), std::wstring::npos) << sEntry;
    EXPECT_NE(sEntry.find(CStr(24107u).Text()), std::wstring::npos) << sEntry;
    SetFrameSamples(pPrevious);
}
} // namespace
