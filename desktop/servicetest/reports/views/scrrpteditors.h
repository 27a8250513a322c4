// The editors of service-test reports: an item-list report's dialog (its title, data source
// and items), the dialogs of the one- and two-dimensional statistics items with their
// variable choosers, and the limits dialog of one statistic. Each dialog edits its record in
// place, takes a snapshot when it opens and puts it back when cancelled.
#pragma once

#include "buttonfield.h"
#include "formdialog.h"
#include "scrgraphitem.h"
#include "scrhistogram.h"
#include "scrrpt.h"
#include "scrstatitems.h"
#include "scrtableitem.h"

#include <cstdint>
#include <vector>

class CScrRecTableList;
class CVXComboBoxField;
class CVXListBoxField;
struct SScrRecTable;

// Runs the item's editor for the data source (or none); true when accepted.
bool EditScrRptItem(CScrRptItem& item, CWnd* pParent, SScrRecTable const* pDesc);
// Runs the report's editor; a cancelled one leaves the report as it was.
bool EditScrRptData(CScrRptData& report, CWnd* pParent, CScrRecTableList const& list);

// Edits the condition in the family's show-if editor step; false, and nothing changed,
// when the family has none or it was cancelled.
bool EditScrCondition(CScrShowIfBase& part, CWnd* pParent);

// The show-if button (2308) of an item's editor: a click edits the item's condition; a
// condition without items leaves nothing to edit, so the button is disabled.
class CScrShowIfButton : public CVXButtonField
{
public:
    enum : int
    {
        eControlId = 2308
    };
    CScrShowIfButton(CScrShowIfBase* pPart, CMessageFormDlg& dialog)
        : CVXButtonField(eControlId), m_pPart(pPart), m_dialog(dialog)
    {
    }

    bool Attach(CVXBaseView* pView) override;
    void OnClicked() override;

private:
    CScrShowIfBase* m_pPart; // the item's; null for an item without a condition
    CMessageFormDlg& m_dialog;
};

// The limits dialog of statistic i: both levels' flags and limits bound, their messages
// edited as copies and written back on OK.
class CScrLimitsDialog : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1226,
        eFirstControl = 1637
    };
    template <std::size_t N>
    CScrLimitsDialog(CWnd* pParent, TScrLimitLevels<N>& first, TScrLimitLevels<N>& second,
                     std::size_t i, int nWidth, int nPrecision)
        : CMessageFormDlg(pParent, eTemplateId)
    {
        SLimit const a[] = {
            {&first.m_awLowerOn[i], &first.m_adLower[i], &first.m_asLowerText[i]},
            {&first.m_awUpperOn[i], &first.m_adUpper[i], &first.m_asUpperText[i]},
            {&second.m_awLowerOn[i], &second.m_adLower[i], &second.m_asLowerText[i]},
            {&second.m_awUpperOn[i], &second.m_adUpper[i], &second.m_asUpperText[i]}};
        Build(a, nWidth, nPrecision);
    }
    bool OnAccept() override;

private:
    struct SLimit
    {
        std::uint16_t* m_pOn;
        double* m_pValue;
        CStr* m_pText;
    };
    void Build(SLimit const (&a)[4], int nWidth, int nPrecision);

    CStr* m_apTexts[4] = {};
    CStr m_asCopies[4];
};

// The variable, its display unit and the drift window of a one-dimensional statistic.
class CNoviceRpt1DStatSubEditor : public CSubEditor
{
public:
    enum : int
    {
        eVariableCombo = 1570,
        eUnitCombo = 1578,
        eDriftField = 1577
    };
    CNoviceRpt1DStatSubEditor(std::uint32_t iFamily, CVXBaseView* pOwner, SScrRecTable const* pDesc,
                              CScr1DComboBoxData& choice);
    ~CNoviceRpt1DStatSubEditor() override;

    void FillVariables(SScrRecTable const* pDesc);
    // The family variable at the chosen position.
    std::uint16_t ChosenVariable() const;
    CVXComboBoxField* GetVariableCombo() const { return m_pVariables; }
    CVXComboBoxField* GetUnitCombo() const { return m_pUnits; }

private:
    int OnVariableChanged(zEvent* pEvent);
    int OnUnitChanged(zEvent* pEvent);
    void FillUnits();

    std::uint32_t m_iFamily;
    SScrRecTable const* m_pDesc;
    CScr1DComboBoxData& m_choice;
    std::vector<std::uint16_t> m_vOffered; // the family variable of each entry
    CVXComboBoxField* m_pVariables = nullptr;
    CVXComboBoxField* m_pUnits = nullptr;
};

// The x and y choice of a two-dimensional statistic: x a time or a variable, y a variable,
// each with its unit.
class CNoviceRpt2DStatSubEditor : public CSubEditor
{
public:
    enum : int
    {
        eXCombo = 1571,
        eYCombo = 1580,
        eXUnitCombo = 1579,
        eYUnitCombo = 1581,
        eRangeCheck = 1572,
        eXMin = 1574,
        eXMax = 1575,
        eFixedXChoices = 2
    };
    CNoviceRpt2DStatSubEditor(std::uint32_t iFamily, CVXBaseView* pOwner, SScrRecTable const* pDesc,
                              CScr2DComboBoxData& choice);
    ~CNoviceRpt2DStatSubEditor() override;

    std::uint16_t GetXChoice() const { return m_uiXChoice; }
    std::uint16_t GetYChoice() const { return m_uiYChoice; }
    std::vector<std::uint16_t> const& GetVariables() const { return m_vVariables; }
    CVXComboBoxField* GetXCombo() const { return m_pX; }
    CVXComboBoxField* GetYCombo() const { return m_pY; }
    CVXComboBoxField* GetXUnitCombo() const { return m_pXUnit; }
    // The x and y variables as an accepted editor stores them.
    void StoreVariables();
    // Offers the variables of another data source (or the family's) and chooses again.
    void SetSource(SScrRecTable const* pDesc);

private:
    void FillCombos();
    void FillUnits(CVXComboBoxField* pCombo, std::uint16_t uiVariable);
    int OnXChanged(zEvent* pEvent);
    int OnYChanged(zEvent* pEvent);
    int OnUnitChanged(zEvent* pEvent);

    std::uint32_t m_iFamily;
    std::uint16_t m_uiXChoice = 0;
    std::uint16_t m_uiYChoice = 0;
    SScrRecTable const* m_pDesc;
    CScr2DComboBoxData& m_choice;
    std::vector<std::uint16_t> m_vVariables;
    CVXComboBoxField* m_pX = nullptr;
    CVXComboBoxField* m_pY = nullptr;
    CVXComboBoxField* m_pXUnit = nullptr;
    CVXComboBoxField* m_pYUnit = nullptr;
};

// What the item editors share: the data source's name, the title, the show-if button, a
// statistics item's row of check box, decimals, label and limits button per statistic, and
// the snapshot of the item that Cancel puts back.
class CScrStatEditorBase : public CMessageFormDlg
{
public:
    enum : int
    {
        eSourceName = 1550,
        eTitle = 1551,
        eShowIfButton = 2308,
        eFirstCheck = 1820,
        eFirstDecimals = 1840,
        eFirstLabel = 1860,
        eFirstLimits = 1880
    };
    ~CScrStatEditorBase() override;
    bool OnCancelQuery() override;
    void OnDestroyHook() override { DropSnapshot(); }
    bool OnAccept() override;

protected:
    CScrStatEditorBase(CWnd* pParent, int iTemplateId, CScrRptItem& item, CStr* pTitle,
                       SScrRecTable const* pDesc);
    // The row of statistic i; without decimals and label only the check box.
    void AddRow(std::size_t i, std::uint16_t* pShow, CStr* pDecimals, CStr* pLabel);
    int OnLimits(zEvent* pEvent);
    virtual void EditLimits(std::size_t) {}
    // The record selection of tables and graphs (controls 2000-2014).
    void AddSelection(SScrRecordSelection& sel);

private:
    void DropSnapshot();

    CScrRptItem& m_item;
    bool m_fSnapshot = false;
    std::vector<CStr*> m_vDecimals;
    // The record counts, edited as the number fields' own type.
    SScrRecordSelection* m_pSelection = nullptr;
    unsigned long m_aulCounts[2] = {};
};

class CScrRpt1DStatEditor : public CScrStatEditorBase
{
public:
    enum : int
    {
        eTemplateId = 1134
    };
    CScrRpt1DStatEditor(CWnd* pParent, CScrRpt1DStat& item, SScrRecTable const* pDesc);
    ~CScrRpt1DStatEditor() override;
    CNoviceRpt1DStatSubEditor& GetChooser() { return *m_pChooser; }

private:
    void EditLimits(std::size_t i) override;

    CScrRpt1DStat& m_item;
    CNoviceRpt1DStatSubEditor* m_pChooser;
};

class CScrRpt2DStatEditor : public CScrStatEditorBase
{
public:
    enum : int
    {
        eTemplateId = 1135
    };
    CScrRpt2DStatEditor(CWnd* pParent, CScrRpt2DStat& item, SScrRecTable const* pDesc);
    ~CScrRpt2DStatEditor() override;
    CNoviceRpt2DStatSubEditor& GetChooser() { return *m_pChooser; }

private:
    void EditLimits(std::size_t k) override;

    CScrRpt2DStat& m_item;
    CNoviceRpt2DStatSubEditor* m_pChooser;
};

// A table: the record selection and eight columns (1800 + c), each none, a time or a
// variable.
class CScrReportOptionsTableEditor : public CScrStatEditorBase
{
public:
    enum : int
    {
        eTemplateId = 1126,
        eFirstColumn = 1800
    };
    CScrReportOptionsTableEditor(CWnd* pParent, CScrRptTable& item, SScrRecTable const* pDesc);
    bool OnAccept() override;

private:
    CScrRptTable& m_item;
    std::vector<std::uint16_t> m_vVariables;
    std::array<CVXComboBoxField*, CScrRptTable::eColumns> m_apColumns{};
};

// A graph: the record selection, lines and points, and per slot (0 x, 1-6 the curves) its
// quantity (1760 + s), scale (1720 + s automatic, 1730 + s to 1750 + s) and axis kind
// (1770 + 3s logarithmic, 1771 + 3s linear).
class CScrRptGraphEditor : public CScrStatEditorBase
{
public:
    enum : int
    {
        eTemplateId = 1127,
        ePoints = 1667,
        eLines = 1710,
        eFirstCombo = 1760,
        eFirstAuto = 1720,
        eFirstMin = 1730,
        eFirstMax = 1750,
        eFirstAxisKind = 1770
    };
    CScrRptGraphEditor(CWnd* pParent, CScrRptGraph& item, SScrRecTable const* pDesc);
    bool OnAccept() override;

private:
    CScrRptGraph& m_item;
    std::vector<std::uint16_t> m_vVariables;
    std::array<CVXComboBoxField*, CScrRptGraph::eSlots> m_apSlots{};
};

// A histogram: the scale (1770 logarithmic, 1771 linear), bins (2020), edges (2021, 2022) and
// the variable of each slot (1760 + s).
class CScrRptHistogramEditor : public CScrStatEditorBase
{
public:
    enum : int
    {
        eTemplateId = 1210,
        eBins = 2020,
        eMin = 2021,
        eMax = 2022,
        eFirstCombo = 1760
    };
    CScrRptHistogramEditor(CWnd* pParent, CScrRptHistogram& item, SScrRecTable const* pDesc);
    bool OnAccept() override;

private:
    CScrRptHistogram& m_item;
    std::vector<std::uint16_t> m_vVariables;
    std::array<CVXComboBoxField*, CScrRptHistogram::eSlots> m_apSlots{};
};

// The item-list report's dialog. The list shows every item's title and one empty entry
// after them, so that an item can be inserted at the end.
class CScrRptDataEdit : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1125,
        eSourceCombo = 1550,
        eTitle = 1551,
        eItemList = 1560,
        eInsertTable = 1552,
        eInsertGraph = 1553,
        eInsert1D = 1554,
        eInsert2D = 1555,
        eInsertHistogram = 1558,
        eEditButton = 1556,
        eDeleteButton = 1557,
        eUpButton = 1526,
        eDownButton = 1527
    };
    CScrRptDataEdit(CWnd* pParent, CScrRptData& report, CScrRecTableList const& list);
    ~CScrRptDataEdit() override;

    bool BindFields() override;
    CVXListBoxField* GetList() const { return m_pList; }

private:
    int OnInsert(zEvent* pEvent);
    int OnEdit(zEvent* pEvent);
    int OnDelete(zEvent* pEvent);
    int OnUp(zEvent* pEvent);
    int OnDown(zEvent* pEvent);
    int OnSelection(zEvent* pEvent);
    int OnSourceChanged(zEvent* pEvent);
    int Selection() const;
    void FillList(int iSelect);
    void UpdateButtons();
    SScrRecTable const* Source() const;

    CScrRptData& m_report;
    CScrRecTableList const& m_list;
    CVXListBoxField* m_pList = nullptr;
    CVXComboBoxField* m_pSources = nullptr;
};
