// A sample's reports through its document: files of before the report options, damaged
// ones, the reports it generates and the tables it lists for a destination.
#include "analcond4170.h"
#include "container.h"
#include "framehooks.h"
#include "optionkeys.h"
#include "reportdest.h"
#include "reportheader.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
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

// The header of a sample's report: the shown identification fields, the file, the grid's
// pairs in their order (the operator and the signed-in user only while users sign in), the
// run's instrument only for a sample that ran, and the comments as the note.
TEST_F(ReportSample, TheHeaderHoldsTheSamplesFieldsTheRunsFactsAndTheComments)
{
    InstallReportOptions4170();
    struct SCase
    {
        char const* m_pszName;
        bool m_fSignIn;
        std::uint16_t m_uStatus;
        wchar_t const* m_pszComments;
        std::vector<unsigned int> m_labels;
        bool m_fSerial;
        std::uint16_t m_uMethod; // 1 to 5 the foam methods
    };
    std::vector<unsigned int> const plain = {23125, 23120, 23122, 23121, 23123,
                                             23127, 23124, 23130, 23126, 23129};
    std::vector<unsigned int> const signedIn = {23125, 23120, 3657,  23122, 3659,  23121,
                                                23123, 23127, 23124, 23130, 23126, 23129};
    std::vector<unsigned int> foam = plain;
    foam.insert(foam.end(), {23132, 23133});
    std::vector<unsigned int> cutFoam = foam;
    cutFoam.insert(cutFoam.end(), {23134, 23135, 23137}); // a cube from its dimensions
    SCase const cases[] = {
        {"analysed", false, CSampleBase::eStatusAnalysed, L"dried overnight", plain, true, 0},
        {"signed in", true, CSampleBase::eStatusAnalysed, L"", signedIn, true, 0},
        {"not analysed", false, CSampleBase::eStatusNotAnalysed, L"", plain, false, 0},
        {"foam method 2", false, CSampleBase::eStatusAnalysed, L"", foam, true, 2},
        {"foam method 1", false, CSampleBase::eStatusAnalysed, L"", cutFoam, true, 1},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        if (c.m_fSignIn)
            SetOptionKey(eOptionSignIn);
        std::unique_ptr<CSample4170> pSample(dynamic_cast<CSample4170*>(
            CreateSample4170(Path(L"head.SMP"), CCoordSubset::eModeEdit)));
        ASSERT_TRUE(pSample);
        CSampleInfo4170& info = pSample->GetInfo();
        info.m_sInfoValue1 = CStr(L"first");
        info.m_sInfoValue2 = CStr(L"second");
        info.m_sInfoValue3 = CStr(L"third");
        info.m_sInfoValue4 = CStr(L"fourth");
        info.m_fHideInfo2 = 1;
        info.m_fHideInfo3 = 0;
        info.m_fHideInfo4 = 1;
        info.m_sComments = CStr(c.m_pszComments);
        pSample->GetCollected().SetSerial(CStr(L"1001"));
        pSample->GetCollected().SetUnit(2);
        pSample->GetCollected().SetAnalysisType(c.m_uMethod);
        pSample->SetStatus(c.m_uStatus);
        auto* pOptions = dynamic_cast<CReportOptions4170*>(pSample->GetReportOptions());
        ASSERT_NE(pOptions, nullptr);
        CReportHeaderData header;
        CSampleReportHeader(*pSample, *pOptions).Fill(header);
        ClearOptionKey(eOptionSignIn);

        std::vector<CStr> const& rows =
            header.GetColumn(CReportHeaderData::eFileColumn + 1)->GetStrings();
        ASSERT_EQ(rows.size(), 3u); // fields 1 and 3, then the file
        EXPECT_TRUE(rows[0] == CStr(L"first"));
        EXPECT_TRUE(rows[1] == CStr(L"third"));
        std::vector<std::wstring> labels;
        for (std::size_t i = 0;; ++i)
        {
            std::vector<CStr> const& column =
                header.GetColumn(CReportHeaderData::eParamColumn + 2 * static_cast<int>(i % 2))
                    ->GetStrings();
            if (i / 2 >= column.size())
                break;
            labels.push_back(column[i / 2].Text());
        }
        std::vector<std::wstring> expected;
        for (unsigned int uId : c.m_labels)
            expected.push_back(CStr(uId).Text());
        EXPECT_EQ(labels, expected);
        std::vector<CStr> const& top =
            header.GetColumn(CReportHeaderData::eTopColumn + 1)->GetStrings();
        bool const fSerial = !top.empty() && top[0].Find(CStr(L"1001")) >= 0;
        EXPECT_EQ(fSerial, c.m_fSerial);
        CStr const sNote = header.m_pNoteText->GetText();
        if (*c.m_pszComments)
            EXPECT_TRUE(sNote == CStr(1829u) + CStr(L" ") + CStr(c.m_pszComments));
        else
            EXPECT_TRUE(sNote.IsEmpty());
    }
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
