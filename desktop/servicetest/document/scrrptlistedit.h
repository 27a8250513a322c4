// The editing of a document's report list: the check list of its reports (a check enables
// or disables its report), the buttons that add, delete and move reports, and the dialog
// that only chooses which reports are enabled. The owner view owns the sub-editor and the
// fields; the list belongs to the report options.
#pragma once

#include "baseview.h"
#include "formdialog.h"
#include "listboxfield.h"

#include <cstdint>

class CScrRptList;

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
    CScrRptListSubEdit(CVXBaseView* pOwner, CScrRptList& list);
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
    int OnDelete(zEvent* pEvent);
    int OnDeleteAll(zEvent* pEvent);
    int OnMoveUp(zEvent*) { return Move(-1); }
    int OnMoveDown(zEvent*) { return Move(1); }
    int OnSelChange(zEvent* pEvent);
    void Changed(int iSelect);

    CScrRptList& m_List;
    CScrRptListField* m_pField = nullptr; // owned by the view
};

// Chooses the enabled reports of the list in dialog 1254 (list 2233); Cancel puts every
// flag back. True after OK.
bool EditReportSelection(CWnd* pParent, CScrRptList& list);
