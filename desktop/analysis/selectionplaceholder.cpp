// The selection state until its views come: it forwards the buttons to the wizard.
#include "analysiswizard.h"

namespace
{
class CPlainSelectState : public CWizzardState
{
public:
    explicit CPlainSelectState(CAnalysisWizard& wizard) : CWizzardState(&wizard), m_Wizard(wizard)
    {
    }
    void OnButton1() override { m_Wizard.Forward(); }
    void OnButton3() override { m_Wizard.OnEvent(CAnalysisWizard::eEventClose); }

private:
    CAnalysisWizard& m_Wizard;
};
} // namespace

CWizzardState* NewSelectSamplesState(CAnalysisWizard& wizard,
                                     std::shared_ptr<CSamplesData4170> const&,
                                     std::shared_ptr<CInstConfigBase> const&, int)
{
    return new CPlainSelectState(wizard);
}
