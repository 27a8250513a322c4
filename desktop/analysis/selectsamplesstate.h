// CSelectSamplesState: the step of an analysis window in which the operator chooses the
// sample or samples of the next run. While it is current the unit counts as operating; it
// shows the selection view of the wizard's mode and lets the wizard go on only when the view
// agrees.
//
// CSelectSamplesStateView: what the three selection views share: whether the wizard may
// leave now, writing what they edit into the samples, and the wizard's forward button.
//
// The wizard owns the state; the wizard's view owns the selection view's window. Each of the
// two forgets the other when it goes first.
#pragma once

#include "formview.h"
#include "wizzardstate.h"

#include <memory>

class CAnalysisSamplesData;
class CAnalysisWizard;
class CInstConfigBase;
class CSamplesData4170;
class CSelectSamplesStateView;

class CSelectSamplesState : public CWizzardState
{
public:
    enum : int
    {
        eModeNormal = 0,
        eModeQuickStart = 1,
        eModeSequence = 2
    };
    enum : int
    {
        eForwardButton = 1,
        eCloseEvent = 3,
        eDestinationsId = 1460
    };

    CSelectSamplesState(CAnalysisWizard* pWizard, std::shared_ptr<CSamplesData4170> pSamples,
                        std::shared_ptr<CInstConfigBase> pUnit, int iMode);
    ~CSelectSamplesState() override;

    void OnButton1() override { GoForward(); }
    void OnButton3() override;
    void Start() override;
    void Stop() override;
    CVXFrameInterface* CreateView(CWizzardView* pView) override;

    // False when the view or the wizard keeps the selection.
    bool GoForward();

    CAnalysisWizard* GetWizard() const { return m_pWizard; }
    std::shared_ptr<CSamplesData4170> const& GetSamples() const { return m_pSamples; }
    std::shared_ptr<CInstConfigBase> const& GetUnit() const { return m_pUnit; }
    int GetMode() const { return m_nMode; }
    CSelectSamplesStateView* GetView() const { return m_pView; }
    void SetView(CSelectSamplesStateView* pView) { m_pView = pView; }
    // The wizard's record is written again.
    void SaveWizard();

private:
    CAnalysisWizard* m_pWizard;
    std::shared_ptr<CSamplesData4170> m_pSamples;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    int m_nMode;
    CSelectSamplesStateView* m_pView = nullptr;
};

class CSelectSamplesStateView : public CVXFormView
{
public:
    enum : int
    {
        eFirstInsertId = 1000,
        eInsertButtons = 3
    };

    CSelectSamplesStateView(CSelectSamplesState* pState, CVXViewFrame* pFrame, int iTemplateId);
    ~CSelectSamplesStateView() override;

    virtual bool CanLeave() = 0;
    virtual void Apply() = 0;

    CSelectSamplesState* GetState() const { return m_pState; }
    void ForgetState() { m_pState = nullptr; }
    // The wizard's forward button.
    void EnableForward(bool fEnable);
    // Buttons of the insert group for inserts the unit does not have are not shown at all.
    void HideUnusedInserts(int iInsertCount);
    int OnEditDestinations(zEvent* pEvent);

protected:
    CSelectSamplesState* m_pState;
};
