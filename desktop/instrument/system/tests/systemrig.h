// What the instrument system's tests put around it: settings in a folder of their own, a
// logger whose messages the test reads and answers, a window model with its loop and fake
// clock, and a menu host with a main menu of its own.
#pragma once

#include "defaults.h"
#include "inifile.h"
#include "instinit4170.h"
#include "instinitstartup.h"
#include "instrumentmanager.h"
#include "instrumentsystem4170.h"
#include "localrig.h"
#include "startupowner.h"
#include "zmenu.h"

#include "../../../document/tests/tempdir.h"

#include <filesystem>
#include <string>

namespace NSystemTest
{
class CTestMenuHost : public CUnitMenuHost
{
public:
    CTestMenuHost()
    {
        // The main menu's own three popups (file, options, window).
        for (wchar_t const* psz : {L"File", L"Options", L"Window"})
            m_Menu.AppendPopup(psz);
        SetInstance(this);
    }
    ~CTestMenuHost() override { SetInstance(nullptr); }
    zMenu* GetMenu() override { return &m_Menu; }
    bool IsActiveChildMaximised() override { return m_fMaximised; }
    void DrawMenuBar() override { ++m_iDraws; }
    void PostCommand(unsigned int uId) override { m_aPosted.push_back(uId); }

    std::vector<std::wstring> Captions() const
    {
        std::vector<std::wstring> a;
        for (std::size_t i = 0; i < m_Menu.GetItemCount(); ++i)
            a.push_back(m_Menu.GetItem(i).m_sText);
        return a;
    }

    zMenu m_Menu;
    bool m_fMaximised = false;
    int m_iDraws = 0;
    std::vector<unsigned int> m_aPosted;
};

// Every message's text, whatever its kind; questions answered from the list (then No).
class CRecordingLogUI : public NStartupTest::CTestLogUI
{
public:
    CRecordingLogUI(NStartupTest::SLogged& logged, CFileSpec log)
        : CTestLogUI(logged, std::move(log)), m_Logged(logged)
    {
    }
    int Show(CStr const& sText, int iKind, CWnd* pWnd, bool f) override
    {
        if (iKind != eMsgLog)
            m_Logged.m_aLog.push_back(NStartupTest::Narrow(sText));
        return CTestLogUI::Show(sText, iKind, pWnd, f);
    }

private:
    NStartupTest::SLogged& m_Logged;
};

struct SSystemRig
{
    SSystemRig()
    {
        std::filesystem::create_directories(m_Dir.Path() / "data" / "Hardware");
        CDefaults::Instance().SetDataFolder(CStr(m_Dir.Folder() + L"data\\"));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        CDefaults::Instance().SetDefaultImageName(CStr(L"4175"));
        std::filesystem::copy_file(VTR_FIRMWARE_IMAGE,
                                   m_Dir.Path() / "data" / "Hardware" / "4175.BIN");
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CRecordingLogUI>(m_Logger.m_Logged, log); });
        CMsgBox::OpenLog();
    }
    ~SSystemRig()
    {
        ShutDownInstruments();
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    }

    CIniFile Ini() const { return CIniFile(CDefaults::Instance().GetApplicationIniFile()); }
    void SetUnits(int n) const { Ini().WriteInt(CIniFile::ePrivate, CStr(L"Units"), n); }
    void SetUnit(int nUnit, wchar_t const* pszKey, CStr const& sValue) const
    {
        Ini().WriteString(CStr(MakeFormat(L"Unit %d") % nUnit), CStr(pszKey), sValue);
    }
    int ReadUnitInt(int nUnit, wchar_t const* pszKey) const
    {
        int i = -1;
        Ini().ReadInt(CStr(MakeFormat(L"Unit %d") % nUnit), CStr(pszKey), i, -1);
        return i;
    }
    // "Units" 1, a demo unit of one module, started until it is up.
    bool StartDemoUnit()
    {
        SetUnits(1);
        SetUnit(1, L"Serial", CStr(L"DEM1"));
        SetUnit(1, L"DemoModules", CStr(L"1"));
        GetInstrumentManager(0)->SetStartup(&StartInstrumentUnits, 1020);
        StartInstrumentManager(0);
        return m_Loop.RunUntil(
            []
            {
                CInstrumentSystem4170* p = GetInstrumentSystem4170(0);
                return !IsRunOnceLocked() && p && !p->GetInstrument().expired();
            },
            60000);
    }
    // Messages posted and logged so far that contain the text.
    int Logged(std::string const& s) const
    {
        int n = 0;
        for (std::string const& l : m_Logger.m_Logged.m_aLog)
            n += l.find(s) != std::string::npos;
        return n;
    }

    CTempDir m_Dir;
    NStartupTest::CAnsweringLogger m_Logger{CFileSpec(CStr(m_Dir.Folder() + L"4175"))};
    SLocalLoop m_Loop;
    CTestMenuHost m_Host;
};
} // namespace NSystemTest
