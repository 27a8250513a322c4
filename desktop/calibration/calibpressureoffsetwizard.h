// CCalibPressureOffsetWizard: zeroes the unit's pressure gauge. After an instruction page
// (step 1) the instrument zeroes its transducer (step 2); when it has finished the wizard
// acknowledges and has the unit's calibration read the new record. Stored part 1407,
// version 1: the step as u16.
#pragma once

#include "calibwizard.h"

class CCalibPressureOffsetWizard : public CCalibWizardBase
{
public:
    enum : std::uint16_t
    {
        eSubsetId = 1407,
        eInstructionStep = 1,
        eZeroingStep = 2
    };
    enum : unsigned int
    {
        eInstructionText = 30096,
        eZeroingText = 30097,
        eCancelledText = 30099
    };

    CCalibPressureOffsetWizard(std::shared_ptr<CCalData> pCalData,
                               std::shared_ptr<CInstConfigBase> pConfig,
                               std::shared_ptr<CInstLog> pInstLog,
                               std::weak_ptr<CInstrument> pInstrument);

    // CCalibWizardBase
    void OnButton0() override;
    void Start() override;
    CVXFrameInterface* CreateStepView(CVXViewFrame* pFrame) override;
    bool Resume() override;
    void OnOperationStatus(std::uint32_t ulStatus, std::uint32_t ulOperation, std::uint32_t ulPhase,
                           std::uint32_t ulStep) override;

    // CCoordSubset
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSubsetId); }
    std::uint32_t GetSize() override { return 3; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 1; }

protected:
    bool IsRunStep(std::uint16_t wStep) const override { return wStep == eZeroingStep; }
    bool IsInstrumentRunning() const override { return m_wStep == eZeroingStep; }
    unsigned int GetCancelText() const override { return eCancelledText; }
};
