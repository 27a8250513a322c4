// The two views that make a wizard visible in its unit window:
//
// CWizzardView shows the current state's content. It is not a window of its own: it stands
// for the content view the state made, which it places in the frame's content rectangle, and
// asks the wizard for new content when its refresh flag is set or it has none. The wizard
// owns it; the content view it holds goes with it.
//
// CWizzardButtonView is the bar of the wizard's four buttons (500-503 for buttons 0-3),
// whose visible and enabled flags and captions it reads from the wizard. A click on a button
// is the wizard's OnButton. The bar belongs to its frame; it tells the wizard when it goes.
#pragma once

#include "viewframe.h"
#include "vxview.h"

class CInstrumentSystemFrame;
class CVXButtonField;
class CWizzardHandler;

class CWizzardView : public CVXFrameInterface
{
public:
    CWizzardView(CInstrumentSystemFrame* pFrame, CWizzardHandler* pWizard);
    ~CWizzardView() override;

    CWnd* GetWnd() override { return GetContentWnd(); }
    bool AcceptsFocus() override;
    void Activate() override;

    void Refresh();
    // The old content leaves the frame and its window goes; the new one (null: none) takes
    // place 1 of the frame and the content rectangle.
    void SetContent(CVXFrameInterface* pContent);
    // Whether the next Refresh makes new content.
    bool WillRebuild() const { return m_fRefresh || !m_pContent; }
    void SetRefresh(bool fRefresh) { m_fRefresh = fRefresh; }
    bool GetRefresh() const { return m_fRefresh; }
    CVXFrameInterface* GetContent() const { return m_pContent; }
    // Null once the content's window is gone.
    CWnd* GetContentWnd() const;
    void ForgetWizard() { m_pWizard = nullptr; }

private:
    // Null once the frame's window is gone: the view may outlive its frame.
    CInstrumentSystemFrame* LiveFrame() const;

    CInstrumentSystemFrame* m_pSystemFrame;
    CWinModel* m_pModel;
    TWndHandle m_hFrame;
    CWizzardHandler* m_pWizard;
    CVXFrameInterface* m_pContent = nullptr;
    TWndHandle m_hContent = 0;
    bool m_fRefresh = true;
};

class CWizzardButtonView : public CVXView
{
public:
    enum : int
    {
        eFirstButtonId = 500
    };

    CWizzardButtonView(CInstrumentSystemFrame* pFrame, CWizzardHandler* pWizard);
    ~CWizzardButtonView() override;

    void UpdateButtonEnable(int iButton);
    void UpdateButtonVisible(int iButton);
    void UpdateButtonText(int iButton);
    // The first active button of 1, 0, 2, 3 becomes the one Enter presses; with none active
    // the default stays.
    void ChooseDefaultButton();
    // Null unless the button is visible and enabled.
    CVXButtonField* GetActiveButton(int iButton);
    CVXButtonField* GetButton(int iButton) const;
    CVXButtonField* GetDefaultButton() const { return m_pDefault; }
    CInstrumentSystemFrame* GetSystemFrame() const { return m_pSystemFrame; }
    CWizzardHandler* GetWizard() const { return m_pWizard; }
    void ForgetWizard() { m_pWizard = nullptr; }

private:
    int OnClick(zEvent* pEvent);
    bool IsActive(int iButton) const;
    void SetDefault(CVXButtonField* pButton);

    CInstrumentSystemFrame* m_pSystemFrame;
    CWizzardHandler* m_pWizard;
    CVXButtonField* m_apButtons[4] = {};
    CVXButtonField* m_pDefault = nullptr;
};
