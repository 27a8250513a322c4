// What the unit windows' tests put around them: settings in a folder of their own, a fresh
// application log whose messages wait unshown, a window model with the program's resources,
// a main window with its MDI client, and a menu host whose main menu holds unit 1's popup.
#pragma once

#include "appmainwnd.h"
#include "defaults.h"
#include "dialogfont.h"
#include "inifile.h"
#include "instconfig4170.h"
#include "instrumentmanager.h"
#include "instrumentsystembase.h"
#include "logger.h"
#include "resources.h"
#include "winmodel.h"
#include "zmenu.h"

#include "../../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace NUnitWindowTest
{
// Registers itself as the menu host for as long as it lives and keeps posted command ids in
// m_aPosted, in posting order, instead of sending them on. A test therefore checks a command by
// reading the list.
class CTestMenuHost : public CUnitMenuHost
{
public:
    CTestMenuHost()
    {
        CMenu& unit = m_Menu.AppendPopup(L"Unit 1");
        // The items all have the same text, so a test can tell them apart only by id.
        for (unsigned int uId : {4000u, 4001u, 4002u, 4004u, 4020u})
            unit.AppendItem(uId, L"item");
        SetInstance(this);
    }
    // Leaves no host registered rather than putting an earlier one back, so use one host at a
    // time.
    ~CTestMenuHost() override { SetInstance(nullptr); }
    zMenu* GetMenu() override { return &m_Menu; }
    bool IsActiveChildMaximised() override { return false; }
    void DrawMenuBar() override {}
    void PostCommand(unsigned int uId) override { m_aPosted.push_back(uId); }

    zMenu m_Menu;
    std::vector<unsigned int> m_aPosted;
};

class CUnitWindowTest : public testing::Test
{
protected:
    static constexpr int s_iClientId = 0xFF00;

    // The logger is swapped in the initialiser list, before the model and the menu host are built,
    // so whatever those log lands in the fresh logger.
    CUnitWindowTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        std::filesystem::create_directories(m_Dir.Path() / "data" / "Hardware");
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder() + L"data\\"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        m_model.SetResourceSource(source);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 1000, 800};
        m_pMain = m_model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = s_iClientId;
        client.m_rect = SRect{0, 0, 1000, 800};
        client.m_hParent = m_pMain->GetHandle();
        m_model.CreateWindow(client);
        SetAppMainWnd(m_pMain);
    }
    ~CUnitWindowTest() override
    {
        // The client goes first, while the main window, the settings and the test's logger are
        // still in place for the windows inside it.
        if (CWnd* pClient = m_model.GetMdiClient(m_pMain->GetHandle()))
            m_model.DestroyWindow(pClient->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        // CDefaults is shared by the whole process, so neither setting may go on pointing into
        // this test's folder.
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        // Put back last, so that messages from the steps above still reach the test's logger.
        CLogger::SetInstance(m_pPreviousLogger);
    }

    // Unit 1 with its serial, as the start-up makes it.
    static std::shared_ptr<CInstConfig4170> MakeConfig()
    {
        auto pConfig = std::make_shared<CInstConfig4170>(1);
        pConfig->SetSerialAndReload(CStr(L"SN7"), CStr(), CStr(L"Unit %d"));
        return pConfig;
    }
    // Each call makes a configuration of its own, so two systems never share one.
    std::unique_ptr<CInstrumentSystemBase> MakeSystem()
    {
        auto p = std::make_unique<CInstrumentSystemBase>(nullptr);
        p->SetConfig(MakeConfig(), 0);
        return p;
    }

    // Opens the file anew on each call and so sees what has been written up to then.
    CStr ReadPlacement(wchar_t const* pszKey) const
    {
        CStr s;
        CIniFile(CDefaults::Instance().GetApplicationIniFile())
            .ReadString(CStr(L"Unit 1"), CStr(pszKey), s, 512, CStr());
        return s;
    }
    std::vector<std::wstring> PendingMessages() const
    {
        std::vector<std::wstring> texts;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            texts.push_back(m.m_sText.Text());
        return texts;
    }
    // The condition never holds, so the model itself decides when the run ends.
    void RunLoop()
    {
        m_model.RunUntil([] { return false; });
    }

    // Declared first and so destroyed last: the folder outlives the model and the menu host.
    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    // Created by m_model; the fixture only keeps the pointer and never deletes it.
    CWnd* m_pMain = nullptr;
    CTestMenuHost m_Host;
};
} // namespace NUnitWindowTest
