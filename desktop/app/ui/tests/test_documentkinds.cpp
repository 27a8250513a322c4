// The main frame's registry of document kinds in the running program: which type a path
// opens as, with and without the user's full rights at start-up, the choice between main
// types, the attributes of documents without a file, and the default sample kept in step
// when its file is saved.
#include "mainframetesting.h"

#include "fileselector.h"
#include "newsampletypechoice.h"

namespace
{
struct SResolveCase
{
    wchar_t const* m_pszPath;
    std::uint16_t m_uwType;
};

void ExpectResolved(CMainFrameBase& frame, SResolveCase const& c)
{
    SCOPED_TRACE(testing::Message() << c.m_pszPath);
    bool fOk = c.m_uwType == 0;
    EXPECT_EQ(frame.ResolveDocumentType(CFileSpec(CStr(c.m_pszPath)), false, &fOk), c.m_uwType);
    EXPECT_EQ(fOk, c.m_uwType != 0);
    std::uint16_t uwType = 1;
    EXPECT_EQ(frame.ResolveTypeOfPath(&uwType, CFileSpec(CStr(c.m_pszPath))), c.m_uwType != 0);
    EXPECT_EQ(uwType, c.m_uwType);
}

// An observer besides the frame, counting what the samples tell.
class CSavedCounter : public CSampleEvtNotify
{
public:
    void OnSampleSaved(CFileSpec const& path, CSubsetFile*) override { m_vecPaths.push_back(path); }
    std::vector<CFileSpec> m_vecPaths;
};

class DocumentKindsTest : public MainFrameTest
{
protected:
    // The type choice that is up, found by its first place.
    CWnd* Choice() const
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h);
                p && p->IsWindowVisible() && p->GetDlgItem(CNewSampleTypeChoice::eFirstPlaceholder))
                return p;
        return nullptr;
    }
    // The texts of the shown buttons, in place order.
    std::vector<std::wstring> ChoiceButtons() const
    {
        std::vector<std::wstring> texts;
        CWnd* pDialog = Choice();
        for (int i = 0; pDialog && i < CNewSampleTypeChoice::eMaxCandidates; ++i)
            if (CWnd* p = pDialog->GetDlgItem(CNewSampleTypeChoice::eFirstPlaceholder + i);
                p && p->IsWindowVisible())
                texts.push_back(p->GetText());
        return texts;
    }
};

TEST_F(DocumentKindsTest, WithTheUsersFullRightsEveryKindResolvesByItsExtensionAlone)
{
    SResolveCase const aCases[] = {
        {L"/data/SAMPLE.smp", 1401}, {L"/data/SAMPLE.SMP", 1401}, {L"/data/a.ANC", 1403},
        {L"/data/a.anc", 1403},      {L"/data/a.Mth", 1420},      {L"/data/a.CUP", 1419},
        {L"/spc/chart.SPC", 596},
    };
    m_input.Call(
        [&]
        {
            for (SResolveCase const& c : aCases)
                ExpectResolved(Frame(), c);
            EXPECT_EQ(Choice(), nullptr);
            bool fOk = false;
            EXPECT_EQ(Frame().SelectNewDocumentType(&fOk), 1401);
            EXPECT_TRUE(fOk);
        });
    EXPECT_EQ(Run(), 0);
}

// Every kind's own filter, in type order, a kind of an unknown extension none.
TEST_F(DocumentKindsTest, TheTypeFiltersAreThoseOfTheRegisteredKinds)
{
    std::vector<std::wstring> patterns;
    m_input.Call(
        [&]
        {
            Frame().RegisterDocumentKind(1050, 1050, CStr(L"*.ZEZ"), false, false);
            Frame().RegisterDocumentKind(1060, 1060, CStr(L"*.QQQ"), false, false);
            SFileSelectParams params;
            CFileSelector selector(params, CStr(), nullptr, 0, CStr(), nullptr);
            selector.GetFilters().Clear();
            Frame().AddTypeFilters(&selector);
            for (std::uint32_t i = 0; i < selector.GetFilters().GetCount(); ++i)
                patterns.push_back(selector.GetFilters().GetPattern(i).Text());
        });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(patterns, (std::vector<std::wstring>{L"*.SPC", L"*.ZEZ", L"*.SMP", L"*.ANC", L"*.RPO",
                                                   L"*.CUP", L"*.MTH"}));
}

TEST_F(DocumentKindsTest, WithTheSampleKindAloneOtherExtensionsResolveToNothing)
{
    InstrumentRecord().m_fUserAllowed = false;
    SResolveCase const aCases[] = {
        {L"/data/SAMPLE.smp", 1401},
        {L"/data/a.ANC", 0},
        {L"/data/a.XYZ", 0},
        {L"/data/a", 0},
        // Service-test kinds have no companions.
        {L"/service/t.SVT", 0},
    };
    m_input.Call(
        [&]
        {
            Frame().RegisterDocumentKind(1050, 1050, CStr(L"*.SVT"), false, false);
            Frame().RegisterDocumentKind(1620, 1620, CStr(L"*.SVT"), false, false);
            EXPECT_EQ(Frame().GetKinds().count(1050), 1u);
            EXPECT_EQ(Frame().GetCompanions().size(), 1u);
            for (SResolveCase const& c : aCases)
                ExpectResolved(Frame(), c);
            EXPECT_EQ(Choice(), nullptr);
            EXPECT_EQ(Frame().GetMainTypeOf(1050), 1050);
            // Nothing is opened for a path of no type.
            EXPECT_EQ(Frame().OpenTypedDocument(CFileSpec(CStr(L"/data/a.ANC"))), nullptr);
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(DocumentKindsTest, APatternRegisteredAgainKeepsItsFirstType)
{
    m_input.Call(
        [&]
        {
            CMainFrameBase& frame = Frame();
            std::size_t const uiCompanions = frame.GetCompanions().at(1401).size();
            frame.RegisterDocumentKind(1401, 1420, CStr(L"*.MTH"), false, true);
            frame.RegisterDocumentKind(1401, 1499, CStr(L"*.mth"), false, false);
            CMainFrameBase::TCompanions const& companions = frame.GetCompanions().at(1401);
            EXPECT_EQ(companions.size(), uiCompanions);
            EXPECT_EQ(companions.at(CStr(L"*.MTH")), 1420);
            // The kind itself is there, but the path goes to the first type.
            EXPECT_EQ(frame.GetKinds().at(1499).m_sPattern, CStr(L"*.mth"));
            ExpectResolved(frame, {L"/data/a.MTH", 1420});
            CMainFrameBase::SFoundKind const found =
                frame.FindKindByExtension(CStr(L"/data/a.mth"), nullptr);
            EXPECT_TRUE(found.m_fFound);
            EXPECT_EQ(found.m_uwType, 1420);
            EXPECT_FALSE(frame.FindKindByExtension(CStr(L"/data/a.XYZ"), nullptr).m_fFound);

            EXPECT_EQ(frame.GetMainTypeOf(1403), 1401);
            EXPECT_EQ(frame.GetMainTypeOf(596), 596);
            EXPECT_EQ(frame.GetMainTypeOf(7), 7);
            EXPECT_TRUE(frame.IsMainDocumentPath(CFileSpec(CStr(L"/data/x.smp"))));
            EXPECT_FALSE(frame.IsMainDocumentPath(CFileSpec(CStr(L"/data/x.ANC"))));
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(DocumentKindsTest, StatusMasksAddUpAndEachTypeKeepsItsLast)
{
    m_input.Call(
        [&]
        {
            CMainFrameBase& frame = Frame();
            EXPECT_EQ(frame.GetStatusMask(1401), 7);
            EXPECT_EQ(frame.GetStatusMask(596), 0);
            frame.RegisterStatusMask(596, 8);
            frame.RegisterStatusMask(1401, 1);
            EXPECT_EQ(frame.GetStatusMask(1401), 1);
            EXPECT_EQ(frame.GetStatusMask(596), 8);
            EXPECT_EQ(frame.GetStatusMaskAll(), 15);
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(DocumentKindsTest, TheChoiceOffersAtMostFiveMainTypesAndShrinksToItsCandidates)
{
    struct SShown
    {
        std::wstring m_sCaption;
        std::vector<std::wstring> m_vecButtons;
        SRect m_rect;
        int m_iClientHeight = 0;
    };
    SShown two;
    SShown five;
    auto const look = [this](SShown& shown)
    {
        return [this, &shown]
        {
            ASSERT_NE(Choice(), nullptr);
            shown = {Choice()->GetText(), ChoiceButtons(), Choice()->GetRect(),
                     Choice()->GetClientRect().Height()};
        };
    };
    std::uint16_t uwChosen = 0;
    bool fOk = false;
    m_input
        .Call(
            [&]
            {
                Frame().RegisterDocumentKind(300, 300, CStr(L"*.SMP"), true, true);
                uwChosen =
                    Frame().ResolveDocumentType(CFileSpec(CStr(L"/data/new.smp")), true, &fOk);
            })
        .Call(look(two))
        .Click(CNewSampleTypeChoice::eFirstPlaceholder + 1)
        .Call(
            [&]
            {
                EXPECT_EQ(uwChosen, 1401);
                EXPECT_TRUE(fOk);
                // Six main types now take the pattern; the template has five places.
                for (std::uint16_t uw : {501, 625, 901, 1402})
                    Frame().RegisterDocumentKind(uw, uw, CStr(L"*.SMP"), true, true);
                uwChosen =
                    Frame().ResolveDocumentType(CFileSpec(CStr(L"/data/new.SMP")), false, &fOk);
            })
        .Call(look(five))
        .Click(CNewSampleTypeChoice::eFirstPlaceholder + 4)
        .Call(
            [&]
            {
                EXPECT_EQ(uwChosen, 1401);
                EXPECT_TRUE(fOk);
            });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(two.m_sCaption, CStr(2928).Text());
    EXPECT_NE(five.m_sCaption, CStr(2928).Text());
    EXPECT_EQ(two.m_vecButtons, (std::vector<std::wstring>{CStr(3104).Text(), CStr(3108).Text()}));
    EXPECT_EQ(five.m_vecButtons,
              (std::vector<std::wstring>{CStr(3104).Text(), CStr(3105).Text(), CStr(3106).Text(),
                                         CStr(3107).Text(), CStr(3108).Text()}));
    SRect const& rcTwo = two.m_rect;
    SRect const& rcFive = five.m_rect;
    int const iClientTwo = two.m_iClientHeight;
    int const iClientFive = five.m_iClientHeight;
    EXPECT_EQ(iClientTwo, 4 + 2 * ((iClientFive - 4) / 5));
    EXPECT_EQ(rcTwo.Height() - iClientTwo, rcFive.Height() - iClientFive);
    EXPECT_EQ(rcTwo.m_left, rcFive.m_left);
    EXPECT_EQ(rcTwo.m_top, rcFive.m_top);
    EXPECT_EQ(rcTwo.Width(), rcFive.Width());
}

TEST_F(DocumentKindsTest, AnExtensionOfNoMainTypeLeavesOnlyTheCancelOfAnEmptyChoice)
{
    std::uint16_t uwType = 1;
    bool fOk = true;
    m_input
        .Call(
            [&]
            { uwType = Frame().ResolveDocumentType(CFileSpec(CStr(L"/data/a.XYZ")), false, &fOk); })
        .Call(
            [&]
            {
                ASSERT_NE(Choice(), nullptr);
                EXPECT_TRUE(ChoiceButtons().empty());
            })
        .Key(eVkEscape)
        .Call(
            [&]
            {
                EXPECT_EQ(Choice(), nullptr);
                EXPECT_EQ(uwType, 0);
                EXPECT_FALSE(fOk);
            });
    EXPECT_EQ(Run(), 0);
}

TEST_F(DocumentKindsTest, OnlyDocumentsWithoutAFileKeepAttributesInMemory)
{
    m_input.Call(
        [&]
        {
            CMainFrameBase& frame = Frame();
            CStr const sExisting = g_pFileSubsystem->GetTypeData(1401)->GetFileSpec().GetPath();
            CStr const sNew(m_Dir.Folder() + L"data/new.SMP");
            CFAttrGroup first;
            first.SetAttribute(0, CStr(L"4175"));
            CFAttrGroup second;
            second.SetAttribute(0, CStr(L"other"));

            frame.RememberAttributes(sExisting, first);
            EXPECT_EQ(frame.GetPendingAttribute(sExisting, 0), CStr());
            EXPECT_EQ(frame.GetPendingAttribute(sNew, 0), CStr());

            frame.RememberAttributes(sNew, first);
            frame.RememberAttributes(sNew, second);
            EXPECT_EQ(frame.GetPendingAttribute(sNew, 0), CStr(L"4175"));
            EXPECT_EQ(frame.GetPendingAttribute(sNew, 3), CStr());
            // The folder's attribute cache has no file to read and asks the frame.
            EXPECT_EQ(g_pFileSubsystem->GetFileManager().GetCachedAttribute(CFileSpec(sNew), 0),
                      CStr(L"4175"));
            // A name without its folder names no file yet either.
            frame.RememberAttributes(CStr(L"loose.SMP"), second);
            EXPECT_EQ(frame.GetPendingAttribute(CStr(L"loose.SMP"), 0), CStr(L"other"));

            frame.ForgetAttributes(sNew);
            frame.ForgetAttributes(sNew);
            EXPECT_EQ(frame.GetPendingAttribute(sNew, 0), CStr());
            frame.RememberAttributes(sNew, second);
            EXPECT_EQ(frame.GetPendingAttribute(sNew, 0), CStr(L"other"));
        });
    EXPECT_EQ(Run(), 0);
}

TEST_F(DocumentKindsTest, ASavedDefaultSampleIsSavedAgainOnceAndItsOwnNoticeIgnored)
{
    m_input.Call(
        [&]
        {
            auto* pSample = dynamic_cast<CTellingSample*>(g_pFileSubsystem->GetTypeData(1401));
            ASSERT_NE(pSample, nullptr);
            CFileSpec const path = pSample->GetFileSpec();
            EXPECT_EQ(path.GetPath(), CStr(m_Dir.Folder() + L"4175.SMP"));
            CSavedCounter counter;
            int const iSaves = pSample->m_iSaves;

            CSampleEvtNotify::NotifySaved(CFileSpec(CStr(m_Dir.Folder() + L"data/a.SMP")), nullptr);
            EXPECT_EQ(pSample->m_iSaves, iSaves);

            CSampleEvtNotify::NotifySaved(path, nullptr);
            EXPECT_EQ(pSample->m_iSaves, iSaves + 1);
            // The second notice is the default sample's own save.
            EXPECT_EQ(counter.m_vecPaths.size(), 3u);
            EXPECT_TRUE(path.FileExists());
        });
    EXPECT_EQ(Run(), 0);
}
} // namespace
