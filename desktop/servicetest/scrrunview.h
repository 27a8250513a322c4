// CServiceTestAnalysisStateView: the wizard's view while a service test or diagnostic runs
// (form 1272): a chooser of the document's enabled report collections (2251) and up to two
// live panes of the chosen one, one above the other with a splitter between them whose place
// ("BodyPos", section "private") the settings keep. Each pane is the collection's report view:
// it lists its entries (items, sub-reports or the log) in 2253 or 2255 and shows the chosen
// one; a collection of two or more entries has a second pane.
//
// CScrResultBody: the two panes, which it closes with the view.
//
// The wizard's view owns the view's window; the run state and the document outlive it.
#pragma once

#include "cstr.h"
#include "formview.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScrRpt;
class CScrRptView;
class CScrSample;
class CServiceTestAnalysisState;
class CVXComboBoxField;

// The split as the settings give it: a text that is no finite number reads as 0.5; the
// result lies in 0.1 .. 0.9.
double ParseBodyPos(CStr const& sText);
double ClampBodyPos(double d);

class CScrResultBody
{
public:
    CScrResultBody() = default;
    ~CScrResultBody();
    CScrResultBody(CScrResultBody const&) = delete;
    CScrResultBody& operator=(CScrResultBody const&) = delete;

    void Close();
    std::unique_ptr<CScrRptView>& Pane(int i) { return m_apPanes[i & 1]; }

private:
    std::unique_ptr<CScrRptView> m_apPanes[2];
};

class CServiceTestAnalysisStateView : public CVXFormView
{
public:
    enum : int
    {
        eTemplateId = 1272,
        eReportComboId = 2251,
        eFirstComboId = 2253,
        eFirstLabelId = 2254,
        eSecondComboId = 2255,
        eSecondLabelId = 2256,
        eFirstFrameId = 2257,
        eSecondFrameId = 2258,
        eTop = 35,
        eMargin = 15
    };

    CServiceTestAnalysisStateView(CServiceTestAnalysisState* pState, CVXViewFrame* pFrame,
                                  CScrSample* pDocument);
    ~CServiceTestAnalysisStateView() override;

    void OnSizeHook(unsigned int uType, int iWidth, int iHeight) override;
    void OnMouseMoveHook(unsigned int uFlags, int x, int y) override;
    void OnLButtonDownHook(unsigned int uFlags, int x, int y) override;
    void OnLButtonUpHook(unsigned int uFlags, int x, int y) override;

    // Collection i of the chooser: both panes made anew.
    void ChooseCollection(std::size_t i);
    void ChoosePart(int iPane, int iPart);
    void Layout();
    void ClosePanes() { m_Body.Close(); }

    std::vector<std::uint16_t> const& GetCollections() const { return m_aCollections; }
    double GetSplit() const { return m_dSplit; }
    int GetPartCount() const { return m_nParts; }
    CScrResultBody& GetBody() { return m_Body; }
    void ForgetState() { m_pState = nullptr; }

private:
    int OnReportChosen(zEvent* pEvent);
    int OnFirstPartChosen(zEvent* pEvent);
    int OnSecondPartChosen(zEvent* pEvent);
    CScrRpt* CurrentCollection() const;
    std::unique_ptr<CScrRptView> MakePane();
    // The pane's entries into its combo, and the chosen one shown; the number of entries.
    int FillPane(int iPane);
    SRect PaneRect(int iPane) const;
    // The pane's rectangle in the frame's client area: its views are the frame's windows.
    SRect FramePaneRect(int iPane);
    bool InSplitter(int y) const;

    CServiceTestAnalysisState* m_pState;
    CScrSample* m_pDocument;
    CScrResultBody m_Body;
    std::vector<std::uint16_t> m_aCollections;
    std::size_t m_uChosen = 0;
    CVXComboBoxField* m_pReports = nullptr; // the view's
    CVXComboBoxField* m_pFirst = nullptr;
    CVXComboBoxField* m_pSecond = nullptr;
    int m_aiParts[2] = {0, 1};
    int m_nParts = 0;
    double m_dSplit = 0.5;
    int m_iLayoutHeight = 0;
    bool m_fOverSplitter = false;
    bool m_fDragging = false;
    int m_iWidth = 0;
    int m_iHeight = 0;
};
