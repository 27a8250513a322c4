// CVXListCtrlField: a field over a report-style list view. It selects whole rows (one at a
// time unless made multi-select), fires Click (1) for clicks, Double click (5) and Selection
// change (3) when a row becomes selected, and sorts by the column whose header is clicked,
// through the comparer the form gives: ascending on a new column, the other way round on
// the same one, with the header's sort mark on the sorted column. Lists of fewer than three
// rows, and lists without a comparer, do not sort. Owners may set the first sort column and
// direction (SetSortColumn). All of it only while the notifications flag is on.
#pragma once

#include "vxfield.h"
#include "winlistbase.h"
#include "winsubclass.h"

class CVXListCtrlField : public CSubclassWnd, public CVXField
{
public:
    CVXListCtrlField(int iControlId, bool fMultiSelect, TLvCompare pfnCompare);

    // After the control's own handling of a released key.
    virtual void OnKeyUpHook(unsigned int uKey, unsigned int uRepeat, unsigned int uFlags);

    bool Attach(CVXBaseView* pView) override;
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }

    // A left-aligned column as wide as iChars letters "H" of the control's font.
    int InsertColumnChars(int iColumn, CStr const& sHeading, int iChars);
    // -1: every selected row loses its selection; else that row only.
    void ClearSelection(int iIndex);

    int GetSortColumn() const { return m_iSortColumn; }
    bool IsSortAscending() const { return m_fSortAscending; }
    void SetSortColumn(int iColumn, bool fAscending)
    {
        m_iSortColumn = iColumn;
        m_fSortAscending = fAscending;
    }
    void SetComparer(TLvCompare pfnCompare) { m_pfnCompare = pfnCompare; }
    bool GetNotifications() const { return m_fNotifications; }
    void SetNotifications(bool fOn) { m_fNotifications = fOn; }

    // Whether the header draws its own sort arrows; old ones needed bitmaps of ours.
    static bool HasModernCommonControls();

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    // The header click on a column: marks and sorts as the class describes.
    void OnColumnClick(CWnd& wnd, int iColumn);
    // The header item's sort mark: none, or the one for the direction.
    void MarkColumn(CWnd& wnd, int iColumn, bool fMark);

    int m_iSortColumn = -1;
    bool m_fSortAscending = false;
    TLvCompare m_pfnCompare;
    bool m_fMultiSelect;
    bool m_fNotifications = false;
};
