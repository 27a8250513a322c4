// The script report's editing page (template 23036): the report's script list, whose *.PY
// texts are added from files, replaced, edited in place and removed, and five rows that give
// each slot a script, an option and a title. Every text the user brings in or edits here is
// trusted for that user; a text changed elsewhere afterwards is not.
#pragma once

#include "comboboxfield.h"
#include "editor.h"
#include "formdialog.h"
#include "udrstate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CVXListBoxField;

// Told after every change of the script list: the script concerned, 0 for none.
class CUDRScriptsChangeNotify
{
public:
    virtual ~CUDRScriptsChangeNotify() = default;
    virtual void ScriptsChanged(std::uint32_t nId) = 0;
};

namespace NUDREdit
{
enum : unsigned int
{
    eColumnsHeaderText = 1380,
    eInsertText = 2432,
    eNoScriptText = 2841,
    eEmptyUtf8Text = 3050,
    eNotAsciiText = 3051,
    eBigEndianText = 3052,
    eTooLargeText = 3053,
    eAddTitleText = 3055,
    eReplaceTitleText = 3056
};
enum : int
{
    eScriptsKind = 16,
    eSelectParams = 1
};

// The chosen paths, or nothing for a cancelled dialog; by default the file selector on
// the scripts folder.
using TPathChooser = std::optional<std::vector<CStr>> (*)(CStr const& sTitle, bool fSeveral);
void SetPathChooser(TPathChooser pfn);
} // namespace NUDREdit

// Code 0-4 of ReadScriptFiles, or 5 for a cancelled dialog.
int ChooseScriptFiles(std::vector<CStr>& vNames, std::vector<CStr>& vTexts, CStr const& sTitle,
                      int nMost);
// Reads the chosen files into the list, each new text trusted; the entry to replace (not 0)
// is removed only once a new text was read. The new ids in order, 0 where the list was full.
void AddScripts(CUDRScripts& scripts, std::vector<std::uint32_t>& vIds, CStr const& sTitle,
                std::uint32_t nReplace, bool fSingle);

// One row's script choice: item 0 says "no script", then one item per script (data: its id).
class CUDRScriptsCombo : public CVXComboBoxField
{
public:
    CUDRScriptsCombo(int iControlId, std::shared_ptr<SUDRConfig> pConfig,
                     std::shared_ptr<CUDRScripts> pScripts);
    bool Attach(CVXBaseView* pView) override;
    void Refresh() override;
    // Whether the row's script id changed.
    bool OnSelChange();
    SUDRConfig& Config() const { return *m_pConfig; }

private:
    std::shared_ptr<SUDRConfig> m_pConfig;
    std::shared_ptr<CUDRScripts> m_pScripts;
};

// The script list with its add (2591), replace (2593), edit (2596) and remove (2594).
class CUDRScriptsSubEditor : public CSubEditor
{
public:
    enum : int
    {
        eList = 2597,
        eAdd = 2591,
        eReplace = 2593,
        eRemove = 2594,
        eEdit = 2596
    };

    CUDRScriptsSubEditor(CVXBaseView* pOwner, std::shared_ptr<CUDRScripts> pScripts,
                         SUDRState::TConfigs configs, CUDRScriptsChangeNotify* pNotify);
    void Refresh() override;
    // Whether the entry changed.
    bool EditScript(std::uint32_t nId);

private:
    int OnAdd(zEvent* pEvent);
    int OnReplace(zEvent* pEvent);
    int OnEdit(zEvent* pEvent);
    int OnRemove(zEvent* pEvent);
    // The list's current item as the control has it.
    int CurrentIndex();
    std::uint32_t SelectedId();
    void Changed(std::uint32_t nId);

    std::shared_ptr<CUDRScripts> m_pScripts;
    SUDRState::TConfigs m_aConfigs;
    CUDRScriptsChangeNotify* m_pNotify;
    CVXListBoxField* m_pList = nullptr; // the owner's field
};

// A copy of one script's name (2592) and text (2595); OK only with a name that is not blank.
class CUDRScriptEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1350,
        eName = 2592,
        eText = 2595,
        eMaxName = 200
    };
    CUDRScriptEditor(CWnd* pParent, CStr const& sName, CStr const& sText);
    bool OnInitDialog() override;

    CStr m_sName;
    CStr m_sText;

private:
    int OnNameChange(zEvent* pEvent);
    void UpdateOk();
};

class CUDREditor : public CVXIEditor, public CUDRScriptsChangeNotify
{
public:
    enum : int
    {
        eTemplateId = 23036,
        eCombo = 2565,
        eRowButton = 2570,
        eOption = 2580,
        eTitle = 2550,
        eMaxTitle = 200
    };

    CUDREditor(int iTemplateId, CTabPanelContainer* pHost, CDataContainer* pReport,
               std::shared_ptr<SUDRState> pState);
    void ScriptsChanged(std::uint32_t nId) override;
    CUDRScriptsSubEditor* GetScriptsEditor() const { return m_pScripts; }

private:
    int OnComboSel(zEvent* pEvent);
    void UpdateRow(int iRow);

    std::shared_ptr<SUDRState> m_pState;
    SUDRState::TConfigs m_aConfigs;
    std::array<CUDRScriptsCombo*, SUDRState::eSlots> m_apCombos{};
    CUDRScriptsSubEditor* m_pScripts = nullptr;
};
