// The manual-control view: a schematic of controls, painted through an off-screen buffer,
// one of them current (what keys, double clicks and menu commands act on). It reaches its
// controls only through the lookups the graph view supplies. Observers hear which control is
// current, so that an owner can restore it when the view is built again.
#pragma once

#include "analysiscontroller.h"
#include "mcgraph.h"
#include "vxview.h"

#include <functional>
#include <set>
#include <vector>

class CMenu;

class CManualControlViewBase : public CVXDrawView
{
public:
    CManualControlViewBase(CVXViewFrame* pFrame, SRect const& rect);
    ~CManualControlViewBase() override;

    virtual void SetActive(bool fActive);
    virtual void SetInteractive(bool fInteractive) { m_fInteractive = fInteractive; }
    virtual bool IsActive() const { return m_fActive; }
    virtual void TakeFocus();
    virtual int ControlAbove(int i) const = 0;
    virtual int ControlBelow(int i) const = 0;
    virtual int ControlLeft(int i) const = 0;
    virtual int ControlRight(int i) const = 0;
    virtual int NextTabControl(int i) const = 0;
    virtual int PrevTabControl(int i) const = 0;
    virtual CMCControl* GetViewControl(int i) const = 0;
    virtual int GetViewControlCount() const = 0;
    virtual std::vector<CMCControl*> const& GetViewTabList() const = 0;
    virtual void SetCurrent(int iOld, int iNew);
    virtual void OnMouseMove(unsigned int uFlags, SPoint pt);
    virtual void OnRButtonUp(unsigned int uFlags, SPoint pt);
    virtual void OnLButtonDown(unsigned int uFlags, SPoint pt);
    virtual void OnLButtonDblClk(unsigned int uFlags, SPoint pt);
    virtual void OnKeyUp() {}
    virtual void OnKeyDown(unsigned int uVk);

    void Draw(IDeviceContext& dc) override;
    bool EraseBackground(IDeviceContext&) override { return true; } // the paint covers it
    void Activate() override { SetInitialFocus(); }
    void FocusFirst() override { FocusFirstControl(); }
    void FocusLast() override { FocusLastControl(); }
    bool AcceptsFocus() override { return true; }
    void SetInitialFocus() override;

    int HitTestControls(SPoint pt) const;
    void ActivateCurrent();
    void ShowControlMenu(SPoint pt);
    void SetHasFocus(bool fHasFocus);
    void SelectIfSelectable(int i);
    void AddPendingRepaint(CMCControl* p);
    void FlushPendingRepaints();
    void ResetCurrent();
    int GetCurrent() const { return m_iCurrent; }
    bool IsInteractive() const { return m_fInteractive; }
    // How many flushes drew something, and the controls the last one drew.
    int FlushCount() const { return m_nFlushes; }
    std::vector<CMCControl*> const& LastFlushed() const { return m_vecLastFlushed; }

    void AttachObserver(CManualControlObserver* p) { m_setObservers.insert(p); }
    void DetachObserver(CManualControlObserver* p) { m_setObservers.erase(p); }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    void FocusFirstControl();
    void FocusLastControl();

private:
    void Unfocus();
    void FocusCurrent();
    void RedrawControl(int i);

    bool m_fActive = false;
    bool m_fInteractive = false;
    bool m_fHasFocus = false;
    int m_iCurrent = -1;
    std::vector<CMCControl*> m_vecPending;
    std::set<CManualControlObserver*> m_setObservers;
    int m_nFlushes = 0;
    std::vector<CMCControl*> m_vecLastFlushed;
};

// The view that owns a graph and answers the view's lookups from it.
class CManualControlViewGraph : public CManualControlGraph, public CManualControlViewBase
{
public:
    CManualControlViewGraph(CVXViewFrame* pFrame, SRect const& rect)
        : CManualControlViewBase(pFrame, rect)
    {
    }

    // Replaces the controls by the grid's; no control is current after.
    void Build(std::vector<std::string> const& rows, std::vector<CMCControl*> const& prototypes);

    int ControlAbove(int i) const override { return GetNeighbour(i, false); }
    int ControlLeft(int i) const override { return GetNeighbour(i, false); }
    int PrevTabControl(int i) const override { return GetNeighbour(i, false); }
    int ControlBelow(int i) const override { return GetNeighbour(i, true); }
    int ControlRight(int i) const override { return GetNeighbour(i, true); }
    int NextTabControl(int i) const override { return GetNeighbour(i, true); }
    CMCControl* GetViewControl(int i) const override { return GetControl(i); }
    int GetViewControlCount() const override { return GetControlCount(); }
    std::vector<CMCControl*> const& GetViewTabList() const override { return GetTabList(); }
    void SetInteractive(bool fInteractive) override;
};
