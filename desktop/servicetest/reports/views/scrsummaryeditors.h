// The editors of summary reports: the summary's dialog (its title, the lists of variables and
// of sub-reports with their commands), a variable's dialog and a sub-report's. Each edits its
// object in place and puts back the state it opened with when cancelled. The summary's
// dialog refuses to close while two variables share a name or a formula cannot be
// evaluated, and warns of other duplicates.
#pragma once

#include "formdialog.h"
#include "listboxfield.h"
#include "scrsummary.h"

#include <cstdint>
#include <vector>

class CScrRecTableList;
class CScrRptSummaryEdit;
class CVXComboBoxField;
class CNoviceRpt1DStatSubEditor;
class CNoviceRpt2DStatSubEditor;

// A list of the summary's dialog; the Up and Down keys move its selected object.
class CScrSummaryListBox : public CVXListBoxField
{
public:
    CScrSummaryListBox(int iControlId, CScrRptSummaryEdit& editor)
        : CVXListBoxField(iControlId), m_editor(editor)
    {
    }
    // True when the key was taken.
    bool OnMoveKey(unsigned int uKey);

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    CScrRptSummaryEdit& m_editor;
};

class CScrRptSummaryEdit : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1300,
        eTitle = 1551,
        eVarList = 2274,
        eSubList = 2275
    };
    // The buttons of a list; index 0 the variables', 1 the sub-reports'.
    enum ECommand : int
    {
        eAdd,
        eEdit,
        eCopy,
        eDelete,
        eDeleteAll,
        eMoveUp,
        eMoveDown,
        eCommands
    };
    static int ButtonId(int iList, ECommand e);

    CScrRptSummaryEdit(CWnd* pParent, CScrRptSummary& summary, CScrRecTableList const* pList);
    ~CScrRptSummaryEdit() override;

    bool BindFields() override;
    bool OnAccept() override;
    bool OnCancelQuery() override;
    void OnDestroyHook() override { DropSnapshot(); }

    CScrSummaryListBox* GetList(int iList) const { return m_apLists[iList]; }
    void RefreshLists();
    void UpdateButtons();
    // The duplicates of mode 0 (variable names), 1 (variable labels), 2 (sub-report titles)
    // or 3 (sub-report names), one shown name a line.
    CStr ListDuplicates(int iMode) const;
    void Run(int iList, ECommand e);
    // The last refusal or warning shown.
    CStr const& GetMessage() const { return m_sMessage; }

private:
    int OnButton(zEvent* pEvent);
    int OnDblClick(zEvent* pEvent);
    int OnSelection(zEvent* pEvent);
    std::size_t Count(int iList) const;
    void Select(int iList, int i);
    void DropSnapshot();

    CScrRptSummary& m_summary;
    CScrRecTableList const* m_pList;
    CScrSummaryListBox* m_apLists[2] = {};
    bool m_fSnapshot = false;
    CStr m_sMessage;
};

class CScrRptSummaryVarEdit : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1301,
        eSourceCombo = 1550,
        eName = 2289,
        eShowValue = 2290,
        eLabel = 2291,
        eDecimals = 1840,
        e1DRadio = 2293,
        e2DRadio = 2294,
        e1DStatCombo = 2295,
        e2DStatCombo = 2296
    };
    CScrRptSummaryVarEdit(CWnd* pParent, CScrRptSummaryVar& var, CScrRecTableList const* pList);
    ~CScrRptSummaryVarEdit() override;

    bool BindFields() override;
    bool OnAccept() override;
    bool OnCancelQuery() override;

private:
    int OnDataSourceChanged(zEvent* pEvent);
    int OnModeChanged(zEvent* pEvent);
    void EnableModes();

    CScrRptSummaryVar& m_var;
    CScrRecTableList const* m_pList;
    bool m_fSnapshot = false;
    CVXComboBoxField* m_pSources = nullptr;
    CNoviceRpt1DStatSubEditor* m_p1D = nullptr;
    CNoviceRpt2DStatSubEditor* m_p2D = nullptr;
    std::vector<CVXField*> m_v1DFields, m_v2DFields;
};

class CScrSummarySubRptEdit : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1302,
        eTitle = 2307,
        eShowIfButton = 2308,
        eFormula = 2309,
        eUnit = 2310,
        eName = 2312,
        eDecimals = 1840,
        eFirstLimit = 2313
    };
    CScrSummarySubRptEdit(CWnd* pParent, CScrSummarySubRpt& sub);
    ~CScrSummarySubRptEdit() override;

    bool OnAccept() override;
    bool OnCancelQuery() override;

private:
    CScrSummarySubRpt& m_sub;
    bool m_fSnapshot = false;
};

// Runs the summary's editor; a cancelled one leaves the summary as it was.
bool EditScrRptSummary(CScrRptSummary& summary, CWnd* pParent, CScrRecTableList const* pList);
bool EditScrRptSummaryVar(CScrRptSummaryVar& var, CWnd* pParent, CScrRecTableList const* pList);
bool EditScrSummarySubRpt(CScrSummarySubRpt& sub, CWnd* pParent);
