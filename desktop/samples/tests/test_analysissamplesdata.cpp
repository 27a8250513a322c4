// The samples of a run on real sample files of this instrument: which files a slot takes,
// the refusals and their texts, the single-slot rule, the stored slot paths, and a sample
// that an editor window already shows taken over instead of opened a second time.
#include "analysissamplesdata.h"
#include "appmainwnd.h"
#include "container.h"
#include "dialogfont.h"
#include "mainframebase.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "samplesdata4170.h"
#include "subsetfile.h"

#include "../../document/selector/tests/selectorchoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace
{
using NKyn::CSample4170;

// Gives the test the stored paths directly, as a damaged or foreign record would hold them.
class CTwoSlots : public CAnalysisSamplesData
{
public:
    CTwoSlots() : CAnalysisSamplesData(1401, 2, 5, 8) {}
    // Bypasses the checks of SetSampleFile: nothing is opened and the slot holds no document. This
    // is how a path without a folder can get into a record that Write then stores.
    void SetStoredPath(std::uint32_t i, CFileSpec const& path) { m_Paths[i] = path; }
};

class AnalysisSamplesDataTest : public CSampleFiles4170Test
{
protected:
    // A saved sample whose attribute 3 is the text (none when null).
    CFileSpec MakeSample(std::wstring const& sName, wchar_t const* pszStatus = nullptr)
    {
        CFileSpec const path = Path(sName);
        // The document closes when this pointer goes at the return, so a slot that takes the path
        // afterwards opens the file itself. Save with an empty CFileSpec writes under the
        // document's own path.
        std::unique_ptr<CCoordSubset> pSample(CreateSample4170(path, CCoordSubset::eModeEdit));
        EXPECT_TRUE(pSample && pSample->Save(CFileSpec()) != 0);
        // The attribute is set on the file after the document's save, so it is followed by a
        // Commit of its own. A null status becomes an empty text, which the slots accept like a
        // missing one.
        pSample->GetRootFile()->SetAttribute(3, CStr(pszStatus ? pszStatus : L""));
        pSample->GetRootFile()->Commit();
        return path;
    }
    std::wstring LastMessage() const
    {
        std::vector<std::wstring> const v = Messages();
        return v.empty() ? std::wstring() : v.back();
    }
    static std::wstring Text(unsigned int uiId, std::wstring const& sArgument)
    {
        return CStr(FormatFromStringId(uiId) % sArgument).Text();
    }
};
} // namespace

TEST_F(AnalysisSamplesDataTest, AFileIsTakenOnlyWithAStatusTheSelectableMaskAllows)
{
    // Bit 8 decides: 9 is 8 + 1 and is taken, while 1, 2 and 4 lack the bit and are refused. 0x8
    // and 010 carry C's hexadecimal and octal prefixes and both mean 8. A file with no status
    // counts as selectable.
    struct
    {
        wchar_t const* m_pszStatus;
        bool m_fTaken;
    } const aCases[] = {
        {nullptr, true}, {L"8", true},  {L"0x8", true}, {L"010", true},
        {L"1", false},   {L"2", false}, {L"4", false},  {L"9", true},
    };
    int n = 0;
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszStatus ? c.m_pszStatus : L"none");
        CFileSpec const path = MakeSample(L"s" + std::to_wstring(n++) + L".SMP", c.m_pszStatus);
        CSamplesData4170 data;
        EXPECT_EQ(data.SetSampleFile(0, path), c.m_fTaken);
        EXPECT_EQ(data.GetSample(0) != nullptr, c.m_fTaken);
        EXPECT_EQ(data.GetFileSpec(0) == path, c.m_fTaken);
        EXPECT_EQ(data.IsAssigned(0), c.m_fTaken);
        if (!c.m_fTaken)
        {
            EXPECT_EQ(LastMessage(), Text(1518, path.GetPath().Text()));
        }
    }
}

TEST_F(AnalysisSamplesDataTest, TheRefusalsLeaveTheSlotsAsTheyWere)
{
    CFileSpec const a = MakeSample(L"a.SMP");
    CFileSpec const b = MakeSample(L"b.SMP");
    CFileSpec const c = MakeSample(L"c.SMP");
    CTwoSlots data;

    // Three files for two slots: nothing is assigned.
    EXPECT_FALSE(data.AssignChosenFiles(0, {a, b, c}, CFileSpec()));
    // The number in the text is the count of slots, 2, not the three files chosen. Even a and b,
    // which would fit, are not taken when the choice as a whole is too large.
    EXPECT_EQ(LastMessage(), CStr(FormatFromStringId(2605) % 2u).Text());
    EXPECT_EQ(data.CountOpenSamples(), 0u);
    // Two files fit; the same path is refused for the other slot.
    EXPECT_TRUE(data.AssignChosenFiles(0, {a, b}, CFileSpec()));
    EXPECT_EQ(data.GetFileSpec(1), b);
    // A duplicate is refused with slot 1 untouched, so b stays there. A file that cannot be
    // opened, further down, costs the slot its former content instead.
    EXPECT_FALSE(data.SetSampleFile(1, a));
    EXPECT_EQ(LastMessage(), Text(2604, a.GetFileName().Text()));
    EXPECT_EQ(data.GetFileSpec(1), b);
    // Opening a slot that holds a document leaves the document.
    CSampleBase* const pHeld = data.GetSample(0).get();
    data.OpenSample(0, c, CAnalysisSamplesData::eModeEdit, false, 0);
    EXPECT_EQ(data.GetSample(0).get(), pHeld);
    EXPECT_EQ(data.GetFileSpec(0), a);
    // A slot may take its own file again.
    EXPECT_TRUE(data.SetSampleFile(0, a));
    // A file that cannot be opened empties the slot it was meant for.
    CFileSpec const lost = Path(L"gone/x.SMP");
    EXPECT_FALSE(data.SetSampleFile(1, lost));
    EXPECT_EQ(LastMessage(), Text(2646, lost.GetPath().Text()));
    EXPECT_TRUE(data.GetFileSpec(1).IsEmpty());
    EXPECT_EQ(data.GetSample(1), nullptr);
    EXPECT_EQ(data.GetFileSpec(0), a);
}

TEST_F(AnalysisSamplesDataTest, WithOneSlotAnyOtherSlotIsNeutral)
{
    CSamplesData4170 data;
    ASSERT_TRUE(data.SetSampleFile(0, MakeSample(L"one.SMP")));
    EXPECT_FALSE(data.SetSampleFile(1, MakeSample(L"two.SMP")));
    // Writes to a slot beyond the count are dropped without an error. GetUnitValueRef must still
    // return something that can be written to; the 7 put there is gone at the next call, which
    // gives 0 again.
    data.SetUnitState(1, 5);
    data.SetUnitValue(1, 1);
    *data.GetUnitValueRef(1) = 7;
    EXPECT_TRUE(data.GetFileSpec(1).IsEmpty());
    EXPECT_EQ(data.GetSample(1), nullptr);
    EXPECT_EQ(data.GetUnitState(1), 0);
    EXPECT_FALSE(data.HasUnitValue(1));
    EXPECT_EQ(*data.GetUnitValueRef(1), 0);
    EXPECT_EQ(data.GetSelectedSlot(), 0u);
    EXPECT_NE(data.GetSample(0), nullptr);
}

TEST_F(AnalysisSamplesDataTest, TheReadyFlagFollowsTheStatusesOfTheSlots)
{
    CSamplesData4170 data;
    EXPECT_EQ(data.IsReady(), 0);
    ASSERT_TRUE(data.SetSampleFile(0, MakeSample(L"r.SMP")));
    EXPECT_EQ(data.IsReady(), 1);
    // ReleaseAll lets the document go but keeps the path, and that path is what RefreshAll opens
    // again. SetSample with null below drops the path as well, so the flag falls back to 0.
    data.ReleaseAll();
    EXPECT_EQ(data.GetSample(0), nullptr);
    // A run reopens the slot from its path.
    EXPECT_EQ(data.RefreshAll(CAnalysisSamplesData::eModeRun), 1);
    ASSERT_NE(data.GetSample(0), nullptr);
    data.SetSample(0, nullptr);
    EXPECT_EQ(data.IsReady(), 0);
    EXPECT_TRUE(data.GetFileSpec(0).IsEmpty());
}

TEST_F(AnalysisSamplesDataTest, TheSlotPathsAreStoredAndAPathWithoutFolderIsDropped)
{
    CFileSpec const a = MakeSample(L"kept.SMP");
    std::string sImage;
    {
        CTwoSlots data;
        ASSERT_TRUE(data.SetSampleFile(0, a));
        // Set directly because SetSampleFile would try to open the file. Write stores the path as
        // it is; it is Read that drops it and shows message 3147.
        data.SetStoredPath(1, CFileSpec(CStr(L"nofolder.SMP")));
        std::ostringstream os;
        ASSERT_NE(data.Write(os), 0);
        sImage = os.str();
        EXPECT_EQ(sImage.size(), data.GetSize());
        ASSERT_GE(sImage.size(), 4u);
        // The length 4 is given because the expected text ends in a zero byte; built from the
        // pointer alone the string would stop after three bytes.
        EXPECT_EQ(sImage.substr(0, 4), std::string("\x01\x01\x01\x00", 4));
    }
    CTwoSlots read;
    std::istringstream is(sImage);
    ASSERT_NE(read.Read(is), 0);
    EXPECT_EQ(read.GetFileSpec(0), a);
    EXPECT_TRUE(read.GetFileSpec(1).IsEmpty());
    // Ready although no document is open: Read restores the paths, and slot 0 has one. The dropped
    // path of slot 1 does not hold the flag back.
    EXPECT_EQ(read.IsReady(), 1);
    EXPECT_EQ(LastMessage(), Text(3147, L"nofolder.SMP"));
    EXPECT_EQ(read.GetSample(0), nullptr);

    // Another inner byte fails and leaves a cleared record.
    std::string sBad = sImage;
    sBad[1] = 2;
    std::istringstream bad(sBad);
    // The same object is read into again, so the empty path and the 0 afterwards show that a
    // failed Read also wipes what the earlier one had stored.
    EXPECT_EQ(read.Read(bad), 0);
    EXPECT_TRUE(read.GetFileSpec(0).IsEmpty());
    EXPECT_EQ(read.IsReady(), 0);
}

TEST_F(AnalysisSamplesDataTest, TheTemporaryMethodPathHoldsNoFileAndGoesWithThePart)
{
    CFileSpec method;
    {
        CSamplesData4170 data;
        // GetMethodFile hands out a name without creating the file, and HasMethodFile tells
        // whether the file is there now. The path is kept outside the block so that its removal
        // can be checked after the data object is gone.
        method = data.GetMethodFile();
        EXPECT_TRUE(method.IsComplete());
        EXPECT_TRUE(method.HasExtensionOf(CStr(L"*.MTH")));
        EXPECT_FALSE(method.FileExists());
        EXPECT_FALSE(data.HasMethodFile());
        std::unique_ptr<CCoordSubset> pMethod(CreateMethod4170(method, 4, false));
        ASSERT_TRUE(pMethod && pMethod->Save(CFileSpec()) != 0);
        pMethod.reset();
        EXPECT_TRUE(data.HasMethodFile());
    }
    EXPECT_FALSE(method.FileExists());
}

namespace
{
class AnalysisSamplesWindowTest : public AnalysisSamplesDataTest
{
protected:
    AnalysisSamplesWindowTest()
    {
        m_model.SetInputSource(&m_input);
        m_pMain = std::make_unique<CMainFrameBase>(220, nullptr);
        EXPECT_TRUE(m_pMain->Create(m_model, SRect{0, 0, 900, 600}));
        SetAppMainWnd(m_pMain->GetSafeWnd());
    }
    ~AnalysisSamplesWindowTest() override
    {
        // The document frames go with the client window, which is destroyed first. The
        // application's main window is then cleared before the frame object goes, so the global
        // setting does not refer to a deleted window, and the fonts are released last.
        if (CWnd* pClient = m_pMain->GetMdiClient())
            m_model.DestroyWindow(pClient->GetHandle());
        SetAppMainWnd(nullptr);
        m_pMain.reset();
        ReleaseFonts();
    }
    CContainer* Show(CFileSpec const& path)
    {
        auto* pFrame = new CContainer(OpenDocumentFile(path, CCoordSubset::eModeEdit, 0), true);
        EXPECT_TRUE(pFrame->Create());
        return pFrame;
    }

    CWinModel m_model;
    CScriptedInput m_input;
    std::unique_ptr<CMainFrameBase> m_pMain;
};
} // namespace

// Browse opens on the samples' folder, not the program's, offers their type alone and lists
// a saved sample there, which is then taken.
TEST_F(AnalysisSamplesWindowTest, BrowseListsTheSavedSamplesOfTheSampleFolderAndTakesOne)
{
    std::filesystem::create_directories(m_Dir.Path() / "data");
    m_Files.SetSampleFolder(CStr(m_Dir.Folder() + L"data/"));
    CFileSpec const saved = MakeSample(L"data/saved.SMP", L"8");
    CSamplesData4170 data;
    std::wstring sFolder;
    std::vector<std::wstring> patterns;
    std::vector<std::wstring> listed;
    // ChooseSampleFiles runs the selector and returns when it has closed, so what is to happen
    // inside is queued beforehand: first the look at its folder, filters and list, then the click
    // on OK. The results are copied out for the comparisons after the selector is gone.
    m_input.Call(
        [&]
        {
            CFileSelector* p = ActiveSelector(m_model);
            ASSERT_NE(p, nullptr);
            sFolder = p->GetFolderText().Text();
            for (std::size_t ui = 0; ui < p->GetFilters().GetCount(); ++ui)
                patterns.push_back(
                    p->GetFilters().GetPattern(static_cast<std::uint32_t>(ui)).Text());
            listed = ListAndSelect(*p, {L"saved.SMP"});
        });
    m_input.Click(CFileSelector::eOkId);
    EXPECT_TRUE(data.ChooseSampleFiles(0, false));
    EXPECT_EQ(sFolder, m_Dir.Folder() + L"data/");
    EXPECT_EQ(patterns, std::vector<std::wstring>{L"*.SMP"});
    EXPECT_EQ(listed, std::vector<std::wstring>{L"saved.SMP"});
    EXPECT_EQ(data.GetFileSpec(0).GetPath().Text(), saved.GetPath().Text());
    EXPECT_NE(data.GetSample(0), nullptr);
}

TEST_F(AnalysisSamplesWindowTest, AnOpenNotAnalysedDocumentIsTakenOverFromItsWindow)
{
    CFileSpec const path = MakeSample(L"shown.SMP");
    CContainer* pFrame = Show(path);
    CCoordSubset* pShown = pFrame->GetSubset();
    ASSERT_NE(pShown, nullptr);
    {
        CSamplesData4170 data;
        ASSERT_TRUE(data.SetSampleFile(0, path));
        EXPECT_EQ(data.GetSample(0).get(), pShown);
        EXPECT_EQ(data.FindOpenWindow(0), pFrame);
        // Released, the document stays the window's.
        data.ReleaseSample(0);
        EXPECT_EQ(pFrame->GetSubset(), pShown);
        ASSERT_TRUE(data.SetSampleFile(0, path));
        EXPECT_EQ(data.GetSample(0).get(), pShown);
    }
    // The part went before the window: the window owns its document again.
    EXPECT_EQ(pFrame->GetSubset(), pShown);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    EXPECT_TRUE(m_pMain->GetDocumentFrames().empty());
}

TEST_F(AnalysisSamplesWindowTest, ASlotWhoseWindowClosesKeepsItsDocument)
{
    CFileSpec const path = MakeSample(L"closing.SMP");
    CContainer* pFrame = Show(path);
    CSamplesData4170 data;
    ASSERT_TRUE(data.SetSampleFile(0, path));
    CSampleBase* const pSample = data.GetSample(0).get();
    // Opposite order to the test before: the window goes first and the slot must be left holding
    // the document. The raw pointer is then used for GetFileSpec, which needs the document to be
    // still alive.
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    EXPECT_EQ(data.GetSample(0).get(), pSample);
    EXPECT_EQ(data.FindOpenWindow(0), nullptr);
    EXPECT_EQ(pSample->GetFileSpec(), path);
}
