// The editing of a document's report list: the check list of its reports (a check enables
// or disables its report), the buttons that add, delete and move reports, and the dialog
// that only chooses which reports are enabled. The owner view owns the sub-editor and the
// fields; the list belongs to the report options.
#pragma once

#include "baseview.h"
#include "formdialog.h"
#include "listboxfield.h"

#include <cstdint>

class CScrRpt;
class CScrRptList;
class CScrRecTableList;

// Runs a report's editor over the recordings it may draw on; true when accepted, and a
// cancelled one leaves the report as it was. The program installs it, where the report
// editors are; without one, reports are added as they are made and none is edited.
using TScrRptEditor = bool (*)(CScrRpt& report, CWnd* pParent, CScrRecTableList const& tables);
void SetScrRptEditor(TScrRptEditor pfn);

class CScrRptListField : public CVXCheckListBoxField
{
public:
    CScrRptListField(int iControlId, CScrRptList& list, bool fEmptyRow);
    // Refills the box from the list, keeping the selection (the first row without one).
    void Fill();
    // The selected report's position, or -1 on the empty row or without a selection.
    int GetSelectedReport();

private:
    int OnCheck(zEvent* pEvent);

    CScrRptList& m_List;
    bool m_fEmptyRow;
};

class CScrRptListSubEdit : public CSubEditor
{
public:
    enum : int
    {
        eAddData = 1514,
        eAddLog = 1515,
        eAddSummary = 1664,
        eEdit = 1516,
        eDelete = 1517,
        eDeleteAll = 1520,
        eList = 1521,
        eMoveUp = 1524,
        eMoveDown = 1525
    };
    enum : unsigned int
    {
        eTextDeleteAllQuestion = 2388
    };
    // pTables: the recordings of the document's script, none for stand-alone options.
    CScrRptListSubEdit(CVXBaseView* pOwner, CScrRptList& list,
                       CScrRecTableList const* pTables = nullptr);
    ~CScrRptListSubEdit() override;

    CScrRptListField* GetField() const { return m_pField; }
    void UpdateButtons();
    int Move(int iBy);
    // Copies of another list's reports, in their order, at the selection.
    void InsertCopies(CScrRptList const& other);
    // The list as it stands now, after a load replaced it.
    void Refresh() override;

private:
    int Add(std::uint16_t uwKind);
    int OnAddData(zEvent*) { return Add(1); }
    int OnAddLog(zEvent*) { return Add(0); }
    int OnAddSummary(zEvent*) { return Add(2); }
    int OnEdit(zEvent* pEvent);
    int OnDelete(zEvent* pEvent);
    int OnDeleteAll(zEvent* pEvent);
    int OnMoveUp(zEvent*) { return Move(-1); }
    int OnMoveDown(zEvent*) { return Move(1); }
    int OnSelChange(zEvent* pEvent);
    void Changed(int iSelect);

    // The report's editor, when it has one and one is installed; true when accepted.
    bool RunEditor(CScrRpt& report) const;

    CScrRptList& m_List;
    CScrRecTableList const* m_pTables;
    CScrRptListField* m_pField = nullptr; // owned by the view
};

// Chooses the enabled reports of the list in dialog 1254 (list 2233); Cancel puts every
// flag back. True after OK.
bool EditReportSelection(CWnd* pParent, CScrRptList& list);
