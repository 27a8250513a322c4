// The shell's small settings dialogs on the window model with the program's own templates
// and texts, over a settings file of their own: the option password, the signal names and
// the balance settings; the file subsystem's protected commands; and the debug command on
// the main menu.
#include "appmainwnd.h"
#include "commbalanceeditor.h"
#include "debugshowstate.h"
#include "debugstatecommand.h"
#include "defaults.h"
#include "dialogfont.h"
#include "filesubsystem.h"
#include "filesubsystemcommands.h"
#include "inifile.h"
#include "logger.h"
#include "mainframe.h"
#include "optionspassword.h"
#include "passwordhash.h"
#include "selectiveadssignaleditor.h"
#include "winlistbase.h"
#include "zmenu.h"

#include "../../../document/tests/tempdir.h"
#include "../../tests/filebytes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
class SettingsDialogs : public testing::Test
{
protected:
    SettingsDialogs() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        m_model.SetInputSource(&m_input);
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 900, 700});
        SetAppMainWnd(m_pMain);
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_dir.Folder() + L"4175.INI")));
    }
    ~SettingsDialogs() override
    {
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
        CLogger::SetInstance(m_pPreviousLogger);
    }

    CIniFile Ini() const { return CIniFile(CDefaults::Instance().GetApplicationIniFile()); }
    std::string IniBytes() const { return ReadBytes(m_dir.Path() / "4175.INI"); }
    CStr Read(CStr const& sSection, wchar_t const* pszKey) const
    {
        CStr s;
        Ini().ReadString(sSection, CStr(pszKey), s, 300, CStr(L"<none>"));
        return s;
    }
    // The dialog that is up, found by one of its controls.
    CWnd* Dialog(int iControlId) const
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(iControlId))
                return p;
        return nullptr;
    }
    CWnd* Control(int iDialogControl, int iControlId) const
    {
        CWnd* pDialog = Dialog(iDialogControl);
        return pDialog ? pDialog->GetDlgItem(iControlId) : nullptr;
    }
    // Replaces the text of an edit as a person would: all of it selected, then typed.
    void TypeOver(int iDialogControl, int iControlId, std::wstring const& sText)
    {
        m_input.Call(
            [this, iDialogControl, iControlId]
            {
                CWnd* pEdit = Control(iDialogControl, iControlId);
                ASSERT_NE(pEdit, nullptr);
                m_model.SetFocus(pEdit->GetHandle());
                pEdit->SendMessage(eEmSetSel, 0, -1);
            });
        m_input.Type(sText);
    }
    std::vector<std::wstring> PendingTexts() const
    {
        std::vector<std::wstring> texts;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            texts.push_back(m.m_sText.Text());
        return texts;
    }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CTempDir m_dir;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
};

// ---------------------------------------------------------------------------------------
// The option password

class OptionsPassword : public SettingsDialogs
{
protected:
    // Runs the dialog in the mode with the input given so far; whether it was accepted.
    bool Run(int iMode)
    {
        COptionsPassword dlg(m_pMain, iMode);
        bool const fOk = dlg.RunModal();
        EXPECT_EQ(fOk, dlg.IsAccepted());
        return dlg.IsAccepted();
    }
    bool Check(std::wstring const& sTyped)
    {
        m_input.Type(sTyped).Key(eVkReturn);
        m_input.Key(eVkEscape); // ends a dialog that refused the password
        return Run(1);
    }
    CStr Stored() const
    {
        return Read(CIniFile::GetSectionName(CIniFile::ePrivate), L"OptionPresentationPassword");
    }
    static std::wstring WrongText() { return CStr(COptionsPassword::eWrongPasswordText).Text(); }
};

TEST_F(OptionsPassword, APlainStoredValuePassesOnceAndOnlyItsHashStays)
{
    Ini().WriteString(CIniFile::ePrivate, CStr(L"OptionPresentationPassword"), CStr(L"Lab-Key7"));
    std::wstring sFieldAfterRefusal = L"?";
    bool fFocused = false;
    m_input.Type(L"lab-Key7").Key(eVkReturn);
    m_input.Call(
        [&]
        {
            CWnd* pField = Control(COptionsPassword::ePasswordId, COptionsPassword::ePasswordId);
            ASSERT_NE(pField, nullptr);
            sFieldAfterRefusal = pField->GetText();
            fFocused = m_model.GetFocus() == pField->GetHandle();
        });
    m_input.Type(L"Lab-Key7").Key(eVkReturn);
    EXPECT_TRUE(Run(1));
    EXPECT_EQ(PendingTexts(), std::vector<std::wstring>{WrongText()});
    EXPECT_EQ(sFieldAfterRefusal, L"");
    EXPECT_TRUE(fFocused);

    std::string const sBytes = IniBytes();
    EXPECT_EQ(sBytes.find("Lab-Key7"), std::string::npos);
    EXPECT_NE(sBytes.find("OptionPresentationPassword=$argon2id$"), std::string::npos) << sBytes;
    EXPECT_TRUE(NPasswordHash::IsHash(Stored()));
    EXPECT_TRUE(Check(L"Lab-Key7"));
}

TEST_F(OptionsPassword, AnEmptyNewPasswordLetsOnlyAnEmptyEntryPass)
{
    m_input.Key(eVkReturn);
    EXPECT_TRUE(Run(0));
    EXPECT_TRUE(NPasswordHash::IsHash(Stored()));
    EXPECT_FALSE(Check(L"x"));
    EXPECT_TRUE(Check(L""));
    EXPECT_EQ(PendingTexts(), std::vector<std::wstring>{WrongText()});
}

// A settings file that cannot be written keeps the old password, and the dialog says so
// instead of reporting the new one as set.
TEST_F(OptionsPassword, ANewPasswordThatCannotBeStoredIsNotReportedAsSet)
{
    CDefaults::Instance().SetApplicationIniFile(
        CFileSpec(CStr(m_dir.Folder() + L"missing/4175.INI")));
    m_input.Type(L"new").Key(eVkReturn);
    m_input.Key(eVkEscape);
    EXPECT_FALSE(Run(0));
    EXPECT_EQ(PendingTexts(),
              std::vector<std::wstring>{CStr(COptionsPassword::eNotStoredText).Text()});
}

TEST_F(OptionsPassword, WithNothingStoredOnlyAnEmptyEntryPassesAndCancelRefuses)
{
    EXPECT_FALSE(Check(L"a"));
    EXPECT_TRUE(Check(L""));
    m_input.Type(L"new").Key(eVkEscape);
    EXPECT_FALSE(Run(0));
    EXPECT_EQ(Stored().Text(), L"<none>");
    EXPECT_EQ(PendingTexts(), std::vector<std::wstring>{WrongText()});
}

TEST_F(OptionsPassword, ACancelledPasswordLeavesTheModesAndTheSettingsFile)
{
    WriteBytes(m_dir.Path() / "4175.INI",
               "[private]\nRestrictUser=1\nOptionPresentationPassword=secret\n");
    zMenu menu;
    m_model.SetMenu(m_pMain->GetHandle(), &menu);
    InstallFileSubsystemHooks();
    {
        CFileSubsystem subsystem(CStr(L"4175"));
        subsystem.SetUp();
        subsystem.BindMenuCommands();
        std::string const sBefore = IniBytes();
        m_input.Key(eVkEscape);
        menu.FireEvent(m_pMain, eEventCommand, CFileSubsystem::eBasicCommand);
        EXPECT_EQ(subsystem.m_fRestricted, 1);
        EXPECT_EQ(subsystem.m_fUserType1, 0);
        EXPECT_EQ(IniBytes(), sBefore);
        // The right password lets the command through.
        m_input.Type(L"secret").Key(eVkReturn);
        menu.FireEvent(m_pMain, eEventCommand, CFileSubsystem::eBasicCommand);
        EXPECT_EQ(subsystem.m_fRestricted, 0);
    }
    RemoveFileSubsystemHooks();
    m_model.SetMenu(m_pMain->GetHandle(), nullptr);
}

// The settings editors' menu commands show each editor once: closed, it does not come back.
TEST_F(SettingsDialogs, EachSettingsEditorsCommandShowsItOnce)
{
    struct SCase
    {
        unsigned int m_uCommand;
        int m_iControl; // one of the editor's own
    };
    SCase const aCases[] = {
        {CFileSubsystem::eBalanceCommand, CCommBalanceEditor::ePortId},
        {CFileSubsystem::eSignalCommand, CSelectiveAdsSignalEditor::eFirstFieldId}};
    zMenu menu;
    m_model.SetMenu(m_pMain->GetHandle(), &menu);
    InstallFileSubsystemHooks();
    int iShown = 0;
    int iControl = 0;
    m_model.AddMessageHook(
        [&](SMessageRecord const& r)
        {
            CWnd* p = m_model.FromHandle(r.m_msg.m_hWnd);
            if (r.m_msg.m_uMsg == eWmInitDialog && p && p->GetDlgItem(iControl))
                ++iShown;
        });
    {
        CFileSubsystem subsystem(CStr(L"4175"));
        subsystem.SetUp();
        subsystem.BindMenuCommands();
        for (SCase const& c : aCases)
        {
            SCOPED_TRACE(c.m_uCommand);
            iShown = 0;
            iControl = c.m_iControl;
            m_input.Key(eVkEscape);
            menu.FireEvent(m_pMain, eEventCommand, c.m_uCommand);
            EXPECT_EQ(iShown, 1);
        }
    }
    m_model.ClearMessageHooks();
    RemoveFileSubsystemHooks();
    m_model.SetMenu(m_pMain->GetHandle(), nullptr);
}

// ---------------------------------------------------------------------------------------
// The signal names

struct SSignalCase
{
    char const* m_pszName;
    wchar_t const* m_pszSeparator; // null: no key
    std::map<std::wstring, std::wstring> m_stored;
    std::wstring m_sTyped;                        // into the Trigger field; empty: nothing typed
    std::map<std::wstring, std::wstring> m_shown; // key: the field's text while it is up
    std::map<std::wstring, std::wstring> m_written;
};

class SignalEditorCases : public SettingsDialogs, public testing::WithParamInterface<SSignalCase>
{
};

TEST_P(SignalEditorCases, ShowTagsAndWriteThemBackWithTheirSuffixes)
{
    SSignalCase const& c = GetParam();
    CStr const sSection(L"Selective Adsorption");
    if (c.m_pszSeparator)
        Ini().WriteString(sSection, CStr(L"SuffixSeparator"), CStr(c.m_pszSeparator));
    for (auto const& [sKey, sValue] : c.m_stored)
        Ini().WriteString(sSection, CStr(sKey), CStr(sValue));
    std::map<std::wstring, std::wstring> shown;
    std::vector<std::wstring> labels;
    m_input.Call(
        [&]
        {
            for (int i = 0; i < CSelectiveAdsSignalEditor::eSignalCount; ++i)
            {
                CWnd* pLabel = Control(600, 700 + i);
                CWnd* pField = Control(600, 600 + i);
                ASSERT_TRUE(pLabel && pField) << i;
                labels.push_back(pLabel->GetText());
                shown[pLabel->GetText()] = pField->GetText();
            }
        });
    if (!c.m_sTyped.empty())
        TypeOver(600, 600, c.m_sTyped);
    m_input.Key(eVkReturn);
    CSelectiveAdsSignalEditor const editor;
    EXPECT_TRUE(editor.IsAccepted());
    ASSERT_EQ(labels.size(), 16u);
    EXPECT_EQ(labels.front(), L"Trigger");
    EXPECT_EQ(labels[8], L"TemperatureIn");
    EXPECT_EQ(labels.back(), L"Valve5");
    for (auto const& [sKey, sText] : c.m_shown)
        EXPECT_EQ(shown[sKey], sText) << sKey;
    for (auto const& [sKey, sValue] : c.m_written)
        EXPECT_EQ(Read(sSection, sKey.c_str()).Text(), sValue) << sKey;
}

INSTANTIATE_TEST_SUITE_P(
    Separators, SignalEditorCases,
    testing::Values(
        SSignalCase{
            "ATagWithItsSuffixShowsTheTagAlone",
            L".",
            {{L"Gas1", L"FIC07.SP"}},
            L"",
            {{L"Gas1", L"FIC07"}, {L"Trigger", L"GC01"}, {L"Valve5", L"HB BLOW"}},
            {{L"Gas1", L"FIC07.SP"}, {L"Trigger", L"GC01.INJ"}, {L"Valve5", L"HB BLOW.STATE"}}},
        SSignalCase{"WithoutASeparatorNoSuffixIsWritten",
                    nullptr,
                    {{L"Gas1", L"FIC07.SP"}},
                    L"",
                    {{L"Gas1", L"FIC07.SP"}, {L"Pressure", L"PIC01"}},
                    {{L"Gas1", L"FIC07.SP"}, {L"Pressure", L"PIC01"}, {L"Trigger", L"GC01"}}},
        SSignalCase{"ATypedSeparatorIsStoredAsTyped",
                    L".",
                    {},
                    L"GC02.INJ",
                    {{L"Trigger", L"GC01"}},
                    {{L"Trigger", L"GC02.INJ"}, {L"Gas6", L"FIC06.PV"}}},
        SSignalCase{"ATypedSuffixReplacesTheOldOne",
                    L"::",
                    {{L"Trigger", L"GC05::AUX"}},
                    L"GC09::B",
                    {{L"Trigger", L"GC05"}},
                    {{L"Trigger", L"GC09::B"}}}),
    [](testing::TestParamInfo<SSignalCase> const& info) { return info.param.m_pszName; });

TEST_F(SettingsDialogs, SignalEditorCancelledWritesNothing)
{
    TypeOver(600, 603, L"XYZ");
    m_input.Key(eVkEscape);
    CSelectiveAdsSignalEditor const editor;
    EXPECT_FALSE(editor.IsAccepted());
    EXPECT_EQ(editor.GetSignals()[3].m_sKey.Text(), L"Gas3");
    EXPECT_EQ(IniBytes(), "");
}

// ---------------------------------------------------------------------------------------
// The balance settings

TEST_F(SettingsDialogs, BalanceEditorKeepsAPortOutsideItsListSelected)
{
    Ini().WriteInt(CIniFile::ePrivate, CStr(L"Balances"), 5);
    Ini().WriteString(CIniFile::ePrivate, CStr(L"BalancePort"), CStr(L"COM22"));
    std::vector<std::wstring> ports;
    std::wstring sShown;
    bool fBalanceChecked = false;
    m_input.Call(
        [&]
        {
            CWnd* pCombo = Control(102, 102);
            ASSERT_NE(pCombo, nullptr);
            auto const n = static_cast<int>(pCombo->SendMessage(eCbGetCount));
            for (int i = 0; i < n; ++i)
            {
                std::wstring s(64, L'\0');
                pCombo->SendMessage(eCbGetLbText, static_cast<TWParam>(i),
                                    reinterpret_cast<TLParam>(s.data()));
                ports.push_back(s.c_str());
            }
            auto const iSel = static_cast<int>(pCombo->SendMessage(eCbGetCurSel));
            if (iSel >= 0 && iSel < n)
                sShown = ports[static_cast<std::size_t>(iSel)];
            fBalanceChecked = Control(102, 101)->SendMessage(eBmGetCheck) == eBstChecked;
        });
    m_input.Key(eVkReturn);
    CCommBalanceEditor const editor;
    EXPECT_TRUE(editor.IsAccepted());
    ASSERT_EQ(ports.size(), 20u);
    EXPECT_EQ(ports.front(), L"COM1");
    EXPECT_EQ(ports[18], L"COM19");
    EXPECT_EQ(ports.back(), L"COM22");
    EXPECT_EQ(sShown, L"COM22");
    EXPECT_TRUE(fBalanceChecked);
    CStr const sPrivate = CIniFile::GetSectionName(CIniFile::ePrivate);
    EXPECT_EQ(Read(sPrivate, L"Balances").Text(), L"1");
    EXPECT_EQ(Read(sPrivate, L"BalancePort").Text(), L"COM22");
    EXPECT_EQ(Read(sPrivate, L"BalanceParam").Text(), L"9600,n,7,2");
}

TEST_F(SettingsDialogs, BalanceEditorWritesTheChoicesAndRefusesEmptyParameters)
{
    bool fOkWhileEmpty = true;
    m_input.Click(CCommBalanceEditor::eBalanceId);
    m_input.Call([&] { Control(102, 102)->SendMessage(eCbSetCurSel, 2); });
    TypeOver(102, CCommBalanceEditor::eParamId, L"");
    m_input.Key(eVkBack);
    m_input.Call([&] { fOkWhileEmpty = Control(102, 1)->IsEnabled(); });
    m_input.Key(eVkReturn); // refused while the parameters are empty
    m_input.Type(L"19200,e,8,1").Key(eVkReturn);
    CCommBalanceEditor const editor;
    EXPECT_TRUE(editor.IsAccepted());
    EXPECT_FALSE(fOkWhileEmpty);
    CStr const sPrivate = CIniFile::GetSectionName(CIniFile::ePrivate);
    EXPECT_EQ(Read(sPrivate, L"Balances").Text(), L"1");
    EXPECT_EQ(Read(sPrivate, L"BalancePort").Text(), L"COM3");
    EXPECT_EQ(Read(sPrivate, L"BalanceParam").Text(), L"19200,e,8,1");
}

// ---------------------------------------------------------------------------------------
// The debug command

TEST_F(SettingsDialogs, TheDebugCommandOnTheMainMenuWritesTheDump)
{
    struct CItem : CDebugShowStateItem
    {
        CStr m_sName{L"channel 1"};
        CStr const* GetDebugName() const override { return &m_sName; }
        void ShowState(std::ostream&) const override {}
    };
    zMenu menu;
    m_model.SetMenu(m_pMain->GetHandle(), &menu);
    InstallDebugStateCommand();
    CreateDebugStateTable(1262);
    {
        CItem item;
        testing::internal::CaptureStderr();
        menu.FireEvent(m_pMain, eEventCommand, 1262);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "CDebugShowState::OnShowStatus\nchannel 1\n");
    }
    DeleteDebugStateTable();
    SetDebugCommandBinder(nullptr);
    m_model.SetMenu(m_pMain->GetHandle(), nullptr);
}
} // namespace
