// What the tests of the instrument log view share: a unit with a folder and settings of its
// own, its log with the log file, its settings file, a main frame and an open-file manager,
// and a frame that holds the view.
#pragma once

#include "appmainwnd.h"
#include "coordsubset.h"
#include "dialogfont.h"
#include "filemanager.h"
#include "instlog.h"
#include "instlogview.h"
#include "instunitif.h"
#include "logger.h"
#include "mainframe.h"
#include "subsetfile.h"
#include "viewframe.h"

#include "../../../document/tests/tempdir.h"

#include <map>
#include <memory>
#include <string>

// Keeps its settings in memory, so a test can prepare or inspect them through m_settings without a
// file.
class CViewTestUnit : public CInstUnitIf
{
public:
    explicit CViewTestUnit(CStr sFolder) : m_sFolder(std::move(sFolder)) {}
    CStr GetSerial() const override { return CStr(L"V300"); }
    std::uint16_t GetUnit() const override { return 3; }
    // A missing key gives the default. A key stored as empty also gives the default, unless
    // fKeepEmpty asks for the empty value itself. The INI file argument is ignored.
    void ReadSetting(CStr const& sKey, CStr& sOut, CStr const& sDefault, CIniFile const*,
                     bool fKeepEmpty) const override
    {
        auto const it = m_settings.find(sKey.Text());
        sOut = it == m_settings.end() ? sDefault : CStr(it->second);
        if (sOut.IsEmpty() && !fKeepEmpty)
            sOut = sDefault;
    }
    void WriteSetting(CStr const& sKey, CStr const& sValue) const override
    {
        m_settings[sKey.Text()] = sValue.Text();
    }
    // The name is appended without a separator, so the folder must end with one: "/tmp/a/" gives
    // "/tmp/a/V300.sst".
    CFileSpec GetHardwareDir() const override { return CFileSpec(m_sFolder + L"V300.sst"); }
    CStr GetHardwareFolder() const override { return m_sFolder; }

    CStr m_sFolder;
    // Mutable because the interface declares WriteSetting const.
    mutable std::map<std::wstring, std::wstring> m_settings;
};

class CLogViewFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
};

// Sets up the program-wide objects the view relies on and takes them down again in the destructor.
// As these are shared, two scenes must not be alive at once.
class CInstLogViewScene
{
public:
    explicit CInstLogViewScene(CWinModel& model, SRect const& rcMain = SRect{0, 0, 900, 700})
        : m_model(model), m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>())),
          m_pUnit(std::make_shared<CViewTestUnit>(CStr(m_Dir.Folder())))
    {
        m_pMain = CreateMainFrame(model, rcMain);
        SetAppMainWnd(m_pMain);
        SetDocumentFileManager(&m_Manager);
        // The unit's settings file exists before its views open it, as the unit makes it.
        CSubsetFile(nullptr, m_pUnit->GetHardwareDir(), SSubsetKey{}, 2).Commit();
        // The view factory is installed before the log is created, and removed only after the log
        // has been released.
        InstallInstLogViewFactory();
        m_pLog = CreateInstLog(m_pUnit);
    }
    ~CInstLogViewScene()
    {
        // The frame goes first, while the log, the file manager and the main window that its view
        // may use are still there.
        CloseFrame();
        m_pLog.reset();
        CInstLogConfig::SetViewFactoryMaker(nullptr);
        SetDocumentFileManager(nullptr);
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CLogger::SetInstance(m_pPreviousLogger);
    }
    CInstLogViewScene(CInstLogViewScene const&) = delete;
    CInstLogViewScene& operator=(CInstLogViewScene const&) = delete;

    // The log's view in a new frame of that size.
    CInstLogView* OpenView(SRect const& rcFrame = SRect{10, 10, 760, 460})
    {
        // One frame at a time: a view from an earlier call must not be used after this.
        CloseFrame();
        m_pFrame = new CLogViewFrame;
        if (!m_pFrame->CreateFrame(rcFrame))
            return nullptr;
        m_pFrame->GetWnd()->ShowWindow(true);
        SRect const rc = m_pFrame->GetWnd()->GetClientRect();
        // The view fills the client area. Null when the log makes a view of another type, which is
        // then not added to the frame.
        auto* pView = dynamic_cast<CInstLogView*>(
            m_pLog->CreateView(m_pFrame, rc.m_left, rc.m_top, rc.m_right, rc.m_bottom, 0));
        if (pView)
            m_pFrame->AddView(pView);
        return pView;
    }
    void CloseFrame()
    {
        if (m_pFrame && m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        // Cleared so that a second call, such as the destructor's, finds no frame to close.
        m_pFrame = nullptr;
    }

    // Declared before m_pUnit, whose initialiser reads the folder, and so also destroyed after the
    // unit and the log.
    CTempDir m_Dir;
    CWinModel& m_model;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    CFileManager m_Manager;
    std::shared_ptr<CViewTestUnit> m_pUnit;
    std::shared_ptr<CInstLog> m_pLog;
    CWnd* m_pMain = nullptr;
    CLogViewFrame* m_pFrame = nullptr;
};
