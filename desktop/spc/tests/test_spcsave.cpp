// Saving SPC options through the window model: whether the store goes into the file, the
// question of form 1260 and the two settings it writes, and the file reopened as it was.
#include "appmainwnd.h"
#include "defaults.h"
#include "filemanager.h"
#include "inifile.h"
#include "logger.h"
#include "resources.h"
#include "spcopt.h"
#include "tempdir.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>

namespace
{
// Fixture that sets up what saving needs: a window model with scripted input, a main window, a
// file manager and a settings file in a temporary folder. The logger, main window, file manager
// and defaults are reached through global access points, so the constructor installs the fixture's
// own and the destructor takes them out again before the members behind them are destroyed.
class SpcSave : public testing::Test
{
protected:
    // SetInstance hands back the logger it replaces, which the destructor then reinstates.
    SpcSave() : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        m_model.SetResourceSource(source);
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 800, 600};
        CWnd* pMain = m_model.CreateWindow(main);
        // The handle is kept so that a test can tell the main window from a dialog that has become
        // active.
        m_hMain = pMain->GetHandle();
        SetAppMainWnd(pMain);
        m_Manager.AddApplicationName(CSPCReportOpt::eType, CStr(L"4175"));
        SetDocumentFileManager(&m_Manager);
        CDefaults::Instance().SetApplicationIniFile(Path(L"4175.INI"));
    }
    ~SpcSave() override
    {
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        SetDocumentFileManager(nullptr);
        SetAppMainWnd(nullptr);
        CLogger::SetInstance(m_pOldLogger);
    }

    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    CIniFile Ini() const { return CIniFile(Path(L"4175.INI")); }
    // ReadInt is given -1 as its default, so -1 means the key is absent; a stored -1 would look
    // the same.
    std::optional<int> Setting(wchar_t const* pszKey) const
    {
        int i = -1;
        Ini().ReadInt(CIniFile::ePublic, CStr(pszKey), i, -1);
        return i == -1 ? std::nullopt : std::optional<int>(i);
    }
    std::unique_ptr<NKyn::CSPCOpt> Open(int iMode)
    {
        return std::make_unique<NKyn::CSPCOpt>(&m_Manager, Path(L"t.SPC"), iMode, nullptr);
    }
    // Options with two records, the second's time before the first's.
    std::unique_ptr<NKyn::CSPCOpt> WithRecords(std::uint16_t uwRecalc)
    {
        // The record of b goes in first with time 2000000, then that of a with 1000000, so neither
        // the file order nor the time order matches the order of insertion.
        auto p = Open(CCoordSubset::eModeEdit);
        p->m_uwRecalc = uwRecalc;
        for (auto [pszFile, tTime] :
             {std::pair{L"/d/b.SMP", TTime64(2000000)}, std::pair{L"/d/a.SMP", TTime64(1000000)}})
        {
            auto pRecord = std::make_shared<CSPCData>(CFileSpec(pszFile));
            pRecord->SetTime(tTime);
            pRecord->SetValue(101, static_cast<double>(tTime));
            p->GetAllData().InsertByFile(pRecord);
        }
        // The time order is made in one step, once both records are in.
        p->GetAllData().SortByTime();
        return p;
    }
    std::size_t StoredRecords()
    {
        // Opened anew from the file, so the count tells what was saved and not what the earlier
        // object held.
        auto p = Open(CCoordSubset::eModeReadOnly);
        EXPECT_NE(p->IsLoaded(), 0);
        return p->GetAllData().GetCount();
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pOldLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    CFileManager m_Manager;
    TWndHandle m_hMain = 0;
};

TEST_F(SpcSave, TheSettingsAndTheQuestionDecideWhetherTheStoreIsSaved)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint16_t m_uwRecalc;
        std::optional<int> m_Ask, m_Write; // the settings before; none: absent
        bool m_fCheck, m_fConfirm;         // the answer, when asked
        bool m_fAsked;
        std::size_t m_uiStored;
        std::optional<int> m_AskAfter, m_WriteAfter;
    };
    // With both settings absent the question is asked and its answer is written to both: declining
    // leaves AskAboutSPCWrite at 1 and WriteSPCRecalc at 0, confirming with the box checked leaves
    // 0 and 1. A nonzero m_uwRecalc comes before the settings: nothing is asked, stored or
    // written.
    SCase const aCases[] = {
        {"recalculated: never kept, never asked", 1, {}, {}, false, false, false, 0, {}, {}},
        {"not asked, not written", 0, 0, 0, false, false, false, 0, 0, 0},
        {"not asked, written", 0, 0, 1, false, false, false, 2, 0, 1},
        {"asked and declined", 0, {}, {}, false, false, true, 0, 1, 0},
        {"asked, confirmed, asked again", 0, 1, 0, false, true, true, 2, 1, 1},
        {"checked and confirmed", 0, {}, {}, true, true, true, 2, 0, 1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Each case starts without files, or the settings and records of the case before would
        // decide its result.
        Path(L"4175.INI").RemoveFile();
        Path(L"t.SPC").RemoveFile();
        if (c.m_Ask)
            Ini().WriteInt(CIniFile::ePublic, CStr(L"AskAboutSPCWrite"), *c.m_Ask);
        if (c.m_Write)
            Ini().WriteInt(CIniFile::ePublic, CStr(L"WriteSPCRecalc"), *c.m_Write);
        bool fShown = false;
        // Queued ahead of the clicks, so it runs while the question is taking input, when a window
        // other than the main one should be active.
        m_input.Call([&] { fShown = m_model.GetActiveWindow() != m_hMain; });
        if (c.m_fCheck)
            m_input.Click(CSPCReportOpt::eSaveCheckId);
        // Button 1 confirms and button 2 declines.
        m_input.Click(c.m_fConfirm ? 1 : 2);
        auto p = WithRecords(c.m_uwRecalc);
        // Saving must succeed even when the store is declined; the options file is then written
        // without the records.
        ASSERT_NE(p->Save(CFileSpec()), 0);
        // The script is used up exactly when the question was asked, since nothing else here takes
        // input.
        EXPECT_EQ(m_input.Remaining() == 0, c.m_fAsked);
        EXPECT_EQ(fShown, c.m_fAsked);
        // Left in the queue, they would be taken as answers to the next case's question.
        while (m_input.Remaining() != 0) // the answers of a question never asked
        {
            SInputEvent ignored;
            m_input.NextInput(ignored);
        }
        p.reset();
        EXPECT_EQ(StoredRecords(), c.m_uiStored);
        EXPECT_EQ(Setting(L"AskAboutSPCWrite"), c.m_AskAfter);
        EXPECT_EQ(Setting(L"WriteSPCRecalc"), c.m_WriteAfter);
    }
    // After the box was checked the next save asks nothing and keeps the store.
    Path(L"t.SPC").RemoveFile();
    // The last case left 0 and 1 in the settings file, which is deliberately not removed here, and
    // no input is queued for a question.
    auto p = WithRecords(0);
    ASSERT_NE(p->Save(CFileSpec()), 0);
    p.reset();
    EXPECT_EQ(StoredRecords(), 2u);
}

TEST_F(SpcSave, ReopenedOptionsHoldTheRecordsInBothOrders)
{
    // WriteSPCRecalc stays absent, yet both records are expected in the file below.
    Ini().WriteInt(CIniFile::ePublic, CStr(L"AskAboutSPCWrite"), 0);
    {
        auto p = WithRecords(0);
        p->GetSampleList().m_Files = {CFileSpec(L"/d/b.SMP"), CFileSpec(L"/d/a.SMP")};
        p->GetSPCVarList().m_uwMode = NKyn::eSPCFoam;
        p->GetVarList().AddVariable(NKyn::CSPCVariable(101));
        ASSERT_NE(p->Save(CFileSpec()), 0);
    }
    auto p = Open(CCoordSubset::eModeReadOnly);
    CSPCAllData const& store = p->GetAllData();
    ASSERT_EQ(store.GetCount(), 2u);
    // By file, a comes before b by name; by time, a comes first because 1000000 is less than
    // 2000000.
    EXPECT_EQ(store.GetSampleFile(0, CSPCAllData::eByFile).GetName(), CStr(L"a"));
    EXPECT_EQ(store.GetSampleFile(0, CSPCAllData::eByTime).GetName(), CStr(L"a"));
    EXPECT_EQ(store.GetSampleFile(1, CSPCAllData::eByTime).GetName(), CStr(L"b"));
    EXPECT_EQ(store.GetFirstTime(), 1000000);
    EXPECT_EQ(store.GetLastTime(), 2000000);
    EXPECT_EQ(p->GetSampleList().m_Files.size(), 2u);
    EXPECT_TRUE(p->GetSPCVarList().IsFoamMode());
    // 101 was the one id added before saving; 0 is expected ahead of it.
    EXPECT_EQ(p->GetVarList().GetIds(), (std::vector<std::uint16_t>{0, 101}));
    EXPECT_EQ(p->m_uwRecalc, 0);

    // A record of a newer version than the options' own is refused.
    std::ostringstream os;
    ASSERT_NE(p->Write(os), 0);
    std::string s = os.str();
    // The version is in the first byte of the stream. After the refusal the store must be empty,
    // although p held two records before the read.
    s[0] = 5;
    std::istringstream is(s);
    EXPECT_EQ(p->Read(is), 0);
    EXPECT_EQ(p->GetAllData().GetCount(), 0u);
}
} // namespace
