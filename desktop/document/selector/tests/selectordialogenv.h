// What the file selector dialog's tests share: the selector test environment with a window
// model on the program's templates, a main window, a log whose questions the test answers,
// a file subsystem (not set up: no records of its own) whose open-file manager the
// selectors list through, destination dialogs that answer as the test says, and real
// container files with their attribute cache in the temporary data folder.
#pragma once

#include "selectortestenv.h"

#include "appmainwnd.h"
#include "filemanager.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "listctrlfield.h"
#include "msgbox.h"
#include "programpath.h"
#include "reportdest.h"
#include "reportdesthooks.h"
#include "subsetfile.h"
#include "winlists.h"
#include "winmodel.h"

#include "../../../app/tests/answeringlogui.h"
#include "../../tests/containertest.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The destination dialogs and sub-editors as the tests answer them: every call counted
// with its arguments; the dialogs apply the test's edit to the record and then give the
// test's answer (OK unless it says otherwise).
struct SDestinationCalls
{
    int m_iReportEditors = 0;
    int m_iExportEditors = 0;
    int m_iReportDialogs = 0;
    int m_iExportDialogs = 0;
    bool m_fWithCheck = false;
    bool m_fNameFixed = false;
    unsigned int m_uiContentText = 0;
    CStr m_sFileShown; // the record's path as the dialog got it
    std::function<void(CReportDest&)> m_fnEdit;
    bool m_fAccept = true;

    static SDestinationCalls& Get()
    {
        static SDestinationCalls s_calls;
        return s_calls;
    }
    static bool Answer(CReportDest& dest)
    {
        SDestinationCalls& calls = Get();
        calls.m_sFileShown = dest.GetFileSpec().GetPath();
        if (calls.m_fnEdit)
            calls.m_fnEdit(dest);
        return calls.m_fAccept;
    }
    static SReportDestHooks Hooks()
    {
        SReportDestHooks hooks;
        hooks.m_pfnCreateSubEditor = [](CReportDest&, CVXBaseView*) -> CSubEditor*
        { return ++Get().m_iReportEditors, nullptr; };
        hooks.m_pfnCreateExportSubEditor = [](CReportDest&, CVXBaseView*) -> CSubEditor*
        { return ++Get().m_iExportEditors, nullptr; };
        hooks.m_pfnRunReportDestDlg = [](CWnd*, CReportDest& dest, bool fWithCheck, bool fFixed)
        {
            SDestinationCalls& calls = Get();
            ++calls.m_iReportDialogs;
            calls.m_fWithCheck = fWithCheck;
            calls.m_fNameFixed = fFixed;
            return Answer(dest);
        };
        hooks.m_pfnRunExportDestDlg = [](CWnd*, CReportDest& dest, bool fFixed, unsigned int uiText)
        {
            SDestinationCalls& calls = Get();
            ++calls.m_iExportDialogs;
            calls.m_fNameFixed = fFixed;
            calls.m_uiContentText = uiText;
            return Answer(dest);
        };
        return hooks;
    }
};

class SelectorDialogTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        SelectorTest::SetUp();
        m_OldProgram = GetProgramFileSpec();
        SetProgramFileSpec(CFileSpec(CStr(Folder() + L"4175")));
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CAnsweringLogUI>(m_Shown, m_Answers, log); });
        CMsgBox::OpenLog();
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_sText = L"Main";
        main.m_rect = SRect{0, 0, 1000, 700};
        m_pMain = m_model.CreateWindow(main);
        SetAppMainWnd(m_pMain);
        SDestinationCalls::Get() = SDestinationCalls{};
        m_OldDestinationHooks = SetReportDestHooks(SDestinationCalls::Hooks());
        m_pFiles = std::make_unique<CFileSubsystem>(CStr(L"4175"));
        m_pManager = &m_pFiles->GetFileManager();
        MakeFolder("data/samples");
    }
    void TearDown() override
    {
        m_pManager = nullptr;
        m_pFiles.reset();
        SetReportDestHooks(m_OldDestinationHooks);
        SDestinationCalls::Get() = SDestinationCalls{};
        SetAppMainWnd(nullptr);
        CFileManager::SetShellLibraryHooks(nullptr, nullptr);
        SelectorTest::TearDown();
        SetProgramFileSpec(m_OldProgram);
    }

    std::wstring Samples() const { return DataFolder() + L"samples/"; }

    // A container file with its attributes (no status text: no attribute 3), written at
    // the given time; the folder's cache learns of it on the next listing.
    void MakeDocument(std::wstring const& sFolder, std::wstring const& sName,
                      std::wstring const& sApplication, std::wstring const& sDescription,
                      std::wstring const& sStatus, std::int64_t tSeconds = 1700000000)
    {
        CFileSpec path(CStr(sFolder + sName));
        {
            CSubsetFile file(nullptr, path, SSubsetKey{}, 2);
            ASSERT_TRUE(file.IsValid()) << path.GetNativePath();
            file.SetAttribute(0, CStr(sApplication));
            file.SetAttribute(4, CStr(sDescription));
            file.SetAttribute(9, CStr(L"note " + sDescription));
            if (!sStatus.empty())
                file.SetAttribute(3, CStr(sStatus));
            CBlobPart part(1401, "sample data");
            ASSERT_EQ(file.WriteSubset(&part), 1);
            file.Commit();
        }
        std::filesystem::last_write_time(std::filesystem::path(path.GetNativePath()),
                                         std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                             std::chrono::seconds(tSeconds))));
    }

    // The list's rows: each row's texts by column.
    std::vector<std::vector<std::wstring>> Rows(CFileSelector const& selector) const
    {
        std::vector<std::vector<std::wstring>> rows;
        CWnd* pList = selector.GetListField() ? selector.GetListField()->GetSafeWnd() : nullptr;
        if (CListViewState const* pState = pList ? ListViewStateOf(*pList) : nullptr)
            for (SListViewRow const& row : pState->m_rows)
                rows.push_back(row.m_texts);
        return rows;
    }
    std::vector<std::wstring> Names(CFileSelector const& selector) const
    {
        std::vector<std::wstring> names;
        for (auto const& row : Rows(selector))
            names.push_back(row.empty() ? std::wstring() : row.front());
        return names;
    }
    std::vector<int> Selected(CFileSelector const& selector) const
    {
        std::vector<int> rows;
        CWnd* pList = selector.GetListField() ? selector.GetListField()->GetSafeWnd() : nullptr;
        if (CListViewState const* pState = pList ? ListViewStateOf(*pList) : nullptr)
            for (std::size_t ui = 0; ui < pState->m_rows.size(); ++ui)
                if (pState->m_rows[ui].m_uState & eLvisSelected)
                    rows.push_back(static_cast<int>(ui));
        return rows;
    }
    // As the user's click with Ctrl: the row joins the selection.
    void SelectRow(CFileSelector const& selector, int iRow, bool fSelect = true)
    {
        CWnd* pList = selector.GetListField()->GetSafeWnd();
        SLvItem item;
        item.m_uState = fSelect ? eLvisSelected : 0u;
        item.m_uStateMask = eLvisSelected;
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(iRow),
                           reinterpret_cast<TLParam>(&item));
    }
    CWnd* Control(CFileSelector& selector, int iId)
    {
        return selector.GetWnd() ? selector.GetWnd()->GetDlgItem(iId) : nullptr;
    }
    // Types a text into an edit of the dialog and leaves it (Tab), as the user would.
    void TypeInto(int iId, std::wstring const& sText)
    {
        m_input.Call(
            [this, iId]
            {
                CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
                if (CWnd* pEdit = pDialog ? pDialog->GetDlgItem(iId) : nullptr)
                {
                    m_model.SetFocus(pEdit->GetHandle());
                    pEdit->SendMessage(eEmSetSel, 0, -1);
                }
            });
        m_input.Type(sText).Tab();
    }

    std::vector<std::wstring> ShownOfKind(int iKind) const
    {
        std::vector<std::wstring> out;
        for (SShown const& s : m_Shown)
            if (s.m_iKind == iKind)
                out.push_back(s.m_sText);
        return out;
    }
    static std::wstring Text(unsigned int uiId) { return CStr(uiId).Text(); }
    static std::wstring Format(unsigned int uiId, std::wstring const& sArg)
    {
        return CStr(FormatFromStringId(uiId) % sArg).Text();
    }

    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    std::unique_ptr<CFileSubsystem> m_pFiles;
    CFileManager* m_pManager = nullptr;
    SReportDestHooks m_OldDestinationHooks;
    std::vector<SShown> m_Shown;
    std::deque<int> m_Answers;
    CFileSpec m_OldProgram;
};
