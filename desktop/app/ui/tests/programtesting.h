// What the tests of the running program share: a program folder of the test's own (with the
// settings of an installation when the test writes them), which is also the instance lock's
// folder with settings or without, the application log, and the window model with its
// scripted input.
#pragma once

#include "cstr.h"
#include "filemanager.h"
#include "instancemutex.h"
#include "logger.h"
#include "logwindows.h"
#include "mainframebase.h"
#include "programpath.h"
#include "wininput.h"

#include "../../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The default sample of a first start is made and saved; later starts read it.
template <class TSample>
CCoordSubset* MakeTestDefaultSample(CFileManager& manager, CFileSpec const& file, int iMode)
{
    bool const fNew = !file.FileExists();
    auto* p = new TSample(1401, &manager, file, iMode);
    if (fNew)
    {
        p->Connect();
        p->Save(CFileSpec());
    }
    else
        p->ConnectAndLoad();
    return p;
}

class CProgramTest : public testing::Test
{
protected:
    CProgramTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CLogger::Instance().SetLogUIFactory(&MakeLogUI);
        SetProgramFileSpec(CFileSpec(CStr(m_Dir.Folder() + L"4175")));
        SetInstanceLockFolder(CStr(m_Dir.Folder()));
        m_model.SetInputSource(&m_input);
        g_fClosing = 0;
    }
    // The derived test has let go of its application object by now.
    ~CProgramTest() override
    {
        CLogger::SetInstance(m_pPreviousLogger);
        SetProgramFileSpec(CFileSpec());
        SetInstanceLockFolder(CStr());
        SetApplicationName(CStr(L"4175"));
        GetMainFrameHooks() = {};
        g_fClosing = 0;
    }

    // The settings of an installation, with lines of the test's own in section "private",
    // and its document folders.
    void WriteSettings(std::string const& sPrivate = {})
    {
        std::ofstream(Narrow(m_Dir.Folder() + L"4175.INI"))
            << "[private]\nLockFolder=" << Narrow(m_Dir.Folder()) << "\n"
            << sPrivate;
        for (char const* psz : {"data", "param", "service/userdiag", "service/template",
                                "Libraries", "referenc", "scripts", "spc"})
            std::filesystem::create_directories(Narrow(m_Dir.Folder()) + psz);
    }
    std::string SettingsText() const
    {
        std::ifstream is(Narrow(m_Dir.Folder() + L"4175.INI"));
        return std::string{std::istreambuf_iterator<char>(is), {}};
    }
    static std::string Narrow(std::wstring const& s) { return std::string(s.begin(), s.end()); }
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> texts;
        for (SMessageBoxRequest const& r : m_model.GetMessageBoxes())
            texts.push_back(r.m_sText);
        return texts;
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
};
