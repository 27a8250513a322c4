// CAnalysisFrame: the frame of an analysis window. Its steps are the wizard (0), the unit's
// manual-control schematic (1) and the unit's log (2); the status view of the unit stays
// below them. The controller opens it; the frame goes with its window.
#pragma once

#include "wizardframebase.h"

#include <memory>

class CAnalysisController;
class CAnalysisWizard;
class CInstConfigBase;
class CInstrument;

class CAnalysisFrame : public CWizardFrameBase
{
public:
    enum : std::int32_t
    {
        eWizardStep = 0,
        eManualStep = 1,
        eLogStep = 2
    };
    enum : unsigned int
    {
        eWizardStepText = 2171,
        eManualStepText = 2173,
        eLogStepText = 2172
    };
    enum : int
    {
        eMinLines = 42,
        eMinChars = 130
    };

    CAnalysisFrame(CAnalysisController& controller, std::shared_ptr<CInstConfigBase> pConfig,
                   std::weak_ptr<CInstrument> pInstrument);
    ~CAnalysisFrame() override;

    virtual int GetMinHeight();
    virtual int GetMinWidth();
    int GetPreferredClientHeight() override { return GetMinHeight(); }
    int GetPreferredClientWidth() override { return GetMinWidth(); }
    CWizardHeaderViewBase* CreateHeader() override;
    CVXFrameInterface* CreateStepView(std::int32_t iId) override;

    CAnalysisController& GetAnalysisController() const { return m_AnalysisController; }
    // The controller's wizard goes before the frame: the frame leaves its header alone then.
    void ForgetWizard() { m_pWizard = nullptr; }

private:
    CAnalysisController& m_AnalysisController;
    CAnalysisWizard* m_pWizard = nullptr; // the controller's, which hears of the header
    std::shared_ptr<CInstConfigBase> m_pConfig;
    std::weak_ptr<CInstrument> m_pInstrument;
};
