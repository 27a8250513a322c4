// The step-list editor of an analysis script: the buttons, the detail line and the step
// list by which a script is composed inside the analysis-conditions editor. It keeps start
// and stop steps paired and the script's recording tables in step while steps are inserted,
// edited, deleted, copied and moved. CScrAnlSelStep is its dialog that chooses the kind of a
// new step. The owner view owns the sub-editor, its list control and their fields.
#pragma once

#include "baseview.h"
#include "fancylist.h"
#include "formdialog.h"
#include "scranlstep.h"

#include <cstdint>
#include <vector>

class CScrAnlScript;
class CScrAnlScriptSubedit;
class CScrAnlStep;
class CVXButtonField;
class CVXListBoxField;

class CScrStepsListCtrl : public CVXFancyListCtrl
{
public:
    CScrStepsListCtrl(CVXBaseView* pOwner, CScrAnlScriptSubedit& editor);
    void MoveEntry(unsigned int uKey, int iIndex) override;

private:
    CScrAnlScriptSubedit& m_Editor;
};

class CScrAnlScriptSubedit : public CSubEditor
{
public:
    enum : int
    {
        eInsert = 1502,
        eEdit = 1503,
        eDelete = 1504,
        eClear = 1505,
        eDetail = 1507,
        eList = 1506,
        eCopy = 1511,
        eImport = 1518,
        eMoveUp = 1528,
        eMoveDown = 1530
    };
    enum : unsigned int
    {
        eTextEdit = 30265,
        eTextView = 30266,
        eTextClearQuestion = 2387,
        eTextImportTitle = 2082,
        eTextImportInsideBlock = 2562,
        eTextImportIncompatible = 2563
    };
    static constexpr TColorRef s_crBlock = 0xFF0000;

    CScrAnlScriptSubedit(CVXBaseView* pOwner, CScrAnlScript& script, bool fEditable);

    // The lines as the list shows them: one a step, then the empty last one.
    std::vector<CStr> GetLines() const;
    int GetSelection() const;
    void Select(int iLine);
    void UpdateButtons();
    void FillLines();
    // The lines of the script as it stands now, after a load replaced it.
    void Refresh() override;

    int OnInsert(zEvent* pEvent = nullptr);
    int OnEdit(zEvent* pEvent = nullptr);
    int OnDelete(zEvent* pEvent = nullptr);
    int OnClear(zEvent* pEvent = nullptr);
    int OnCopy(zEvent* pEvent = nullptr);
    // The steps of another script (a document's or stand-alone conditions') inserted from
    // the selected line, outside every block, when each step's recording fits this script's.
    int OnImport(zEvent* pEvent = nullptr);
    int OnMoveUp(zEvent* = nullptr) { return Move(-1); }
    int OnMoveDown(zEvent* = nullptr) { return Move(1); }
    int Move(int iBy);

private:
    int OnSelChange(zEvent* pEvent);
    int OnActivate(zEvent* pEvent);
    CScrAnlStep* SelectedStep() const;
    CScrAnlStep::SEditContext Context(bool fNewStep, std::uint16_t uiPosition) const;
    void Changed(int iSelect);
    void EnableButton(int iId, bool fEnable);

    CScrAnlScript& m_Script;
    bool m_fEditable;
    CScrStepsListCtrl* m_pList = nullptr; // owned by the view
    std::vector<CVXButtonField*> m_buttons;
};

// The kinds a new step may have at a position, by description; OK without a choice gives
// kind 0.
class CScrAnlSelStep : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1123,
        eList = 1510
    };
    CScrAnlSelStep(CWnd* pParent, std::uint32_t iFamily, std::vector<std::uint16_t> kinds);
    bool OnAccept() override;
    std::uint16_t GetChosenKind() const { return m_uiChosen; }

private:
    int OnDoubleClick(zEvent* pEvent);

    std::vector<std::uint16_t> m_kinds;
    CVXListBoxField* m_pList = nullptr;
    std::uint16_t m_uiChosen = 0;
};
