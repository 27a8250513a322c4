// CWizardFrameBase: the unit frame of a run made of steps (select samples, analyse, review)
// that the user can switch between with the list of its header. The derived analysis and
// service-test frames make their run header (CreateHeader) and each step's content
// (CreateStepView). The frame owns its header.
//
// CWizardHeaderViewBase: the header's ground: a centred label and the list of the frame's
// steps (1441), whose choice selects the step.
#pragma once

#include "comboboxfield.h"
#include "instrumentsystemframe.h"

#include <cstdint>
#include <vector>

class CWizardHeaderViewBase;

class CWizardFrameBase : public CInstrumentSystemFrame
{
public:
    struct SStep
    {
        std::int32_t m_iId;
        CStr m_sTitle;
        std::uint8_t m_fRebuild; // the content is made again whenever the step is shown
    };

    explicit CWizardFrameBase(CInstrumentControllerBase& controller);
    ~CWizardFrameBase() override;

    void OnFrameNotify(std::uintptr_t uFirst, std::intptr_t iSecond) override;
    int GetPreferredClientHeight() override { return 0; }
    int GetPreferredClientWidth() override { return 0; }
    virtual CWizardHeaderViewBase* CreateHeader() = 0;
    virtual CVXFrameInterface* CreateStepView(std::int32_t /*iId*/) { return nullptr; }

    // False, adding nothing, when a step of that id exists.
    bool AddStep(CStr const& sTitle, std::int32_t iId, std::uint8_t fRebuild);
    void SelectStep(std::int32_t iId);
    // An index beyond the list gives the first step's title; the list must hold one.
    CStr const& GetStepTitle(std::size_t uIndex) const;
    std::vector<SStep> const& GetSteps() const { return m_aSteps; }
    std::int32_t GetCurrentStep() const { return m_iCurrentStep; }

protected:
    std::int32_t m_iCurrentStep = 0;
    std::vector<SStep> m_aSteps;
};

class CWizardHeaderViewBase : public CVXView
{
public:
    enum : int
    {
        eStepListId = 1441,
        eLabelId = -1 // addressed by nobody
    };
    enum : unsigned int
    {
        eLabelText = 2029
    };

    explicit CWizardHeaderViewBase(CWizardFrameBase* pFrame);
    ~CWizardHeaderViewBase() override;

    // Shows the step's entry in the list, without selecting the step again.
    void SelectStepEntry(std::int32_t iId);
    CWizardFrameBase* GetStepFrame() const { return m_pStepFrame; }
    CVXComboBoxTypedField<std::int32_t>* GetStepList() const { return m_pStepList; }

protected:
    int OnStepChosen(zEvent* pEvent);

    CWizardFrameBase* m_pStepFrame;
    CVXStaticField* m_pLabel = nullptr;
    CVXComboBoxTypedField<std::int32_t>* m_pStepList = nullptr;
    std::int32_t m_iSelected = -1;
    std::int32_t m_iLastSelected = -1;
};
