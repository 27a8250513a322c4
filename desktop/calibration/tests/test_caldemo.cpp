// The three calibration wizards on the demo unit, through their runs to the end.
#include "caldemorig.h"

using namespace NCalDemo;
using S = CComOperTypes::SCalibration;

TEST_F(CalibrationOnTheDemoUnit, TheThreeWizardsComplete)
{
    ASSERT_TRUE(StartDemo());
    std::shared_ptr<CInstConfig4170> const pConfig = GetInstrumentSystem4170(0)->GetConfig4170();
    CCalData& data = *System().GetCalData();

    auto* pPressure = Open<CCalibPressureOffsetWizard>(0, 4034);
    ASSERT_TRUE(pPressure);
    pPressure->OnButton(0);
    ASSERT_TRUE(RunToStep(*pPressure, 0));
    // The end of the pressure run is read from the log: the loop keeps turning until message 30098
    // is entered or the limit passes.
    EXPECT_TRUE(m_Rig.m_Loop.RunUntil(
        [&] { return m_Rig.Logged(NStartupTest::Narrow(CStr(30098u))) > 0; }, 60000));

    auto* pOffset = Open<CCalibVolumeOffsetWizard>(1, 4037);
    ASSERT_TRUE(pOffset);
    pOffset->OnButton(0);
    ASSERT_TRUE(RunToStep(*pOffset, 3));
    // Read before the button is pressed, because the press takes the wizard back to step 0. The
    // value kept here is the one the system's own calibration must hold afterwards.
    float const fCell = pOffset->GetCalibration().Get(S::cfCellVolume, S::CupBase(0));
    pOffset->OnButton(0);
    EXPECT_EQ(pOffset->GetStep(), 0);
    EXPECT_EQ(data.GetCalibration().Get(S::cfCellVolume, S::CupBase(0)), fCell);
    // Starts empty, so a P1 vector with entries after loading shows that the run was stored for
    // insert 0.
    CCalVolumeResults zero;
    LoadZeroResults(data, 0, zero);
    EXPECT_GT(zero.GetP1().Size(), 0u);

    CCalibVolumeScaleWizard* pScale = ScaleToResults();
    ASSERT_TRUE(pScale);
    // A copy by value, not a reference, so that nothing the button press does to the wizard's
    // calibration can alter the expected figure.
    S const copy = pScale->GetCalibration();
    pScale->OnButton(0);
    EXPECT_EQ(pScale->GetStep(), 0);
    EXPECT_EQ(data.GetCalibration().Get(S::cfExpansionVolume, S::CupBase(0)),
              copy.Get(S::cfExpansionVolume, S::CupBase(0)));
    CCalVolumeResults scale;
    LoadScaleResults(data, 0, scale);
    EXPECT_GT(scale.GetP1().Size(), 0u);
    m_Rig.m_Loop.RunFor(100);
    EXPECT_FALSE(pConfig->IsBusy());
    EXPECT_FALSE(IsRunOnceLocked());
}
