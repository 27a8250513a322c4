// The calibration windows on the demo unit on the fake clock: the instrument system's rig
// with the calibration subsystem, a main window with its MDI client for the frames, and
// the unit's windows opened from its menu with short runs.
#pragma once

#include "calrig.h"
#include "systemrig.h"

#include "appmainwnd.h"
#include "calibpressureoffsetwizard.h"
#include "calibvolumeoffsetwizard.h"
#include "calibvolumescalewizard.h"
#include "calsystem.h"
#include "instinit4170.h"
#include "instrument.h"
#include "instrumentsystem4170.h"
#include "units.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace NCalDemo
{
class CalibrationOnTheDemoUnit : public testing::Test
{
protected:
    CalibrationOnTheDemoUnit()
    {
        SetDocumentFileManager(&m_Manager);
        InstallCalSystem();
        UnitDefaultsSetup();
        CWinModel& model = m_Rig.m_Loop.m_Model;
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 1000, 760};
        m_pMain = model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = 0xFF00;
        client.m_rect = main.m_rect;
        client.m_hParent = m_pMain->GetHandle();
        model.CreateWindow(client);
        SetAppMainWnd(m_pMain);
    }
    ~CalibrationOnTheDemoUnit() override
    {
        ShutDownInstruments();
        SetCalSystemFactory(nullptr);
        SetAppMainWnd(nullptr);
        SetDocumentFileManager(nullptr);
        UnitDefaultsSetup();
    }

    // "Units" 1, a demo unit of one module, until it is up.
    bool StartDemo() { return m_Rig.StartDemoUnit(); }

    CCalSystem& System() const
    {
        return dynamic_cast<CCalSystem&>(*GetInstrumentSystem4170(0)->GetCalSystem());
    }

    // The window of the command opened from the unit menu, on its first step with short
    // runs: one purge, three cycles.
    template <class TWizard> TWizard* Open(std::size_t uiWindow, unsigned int uiCommand)
    {
        CCalibWindowBase& window = *System().GetWindows()[uiWindow];
        m_Rig.m_Host.m_Menu.FireEvent(nullptr, eEventCommand, uiCommand);
        auto* pWizard = dynamic_cast<TWizard*>(window.GetCalibWizard());
        if (!pWizard || !window.GetFrame() || pWizard->GetStep() != 1)
            return nullptr;
        if constexpr (!std::is_same_v<TWizard, CCalibPressureOffsetWizard>)
            NCalTest::SetShortRuns(pWizard->GetConditions());
        return pWizard;
    }

    // Runs the fake clock until the wizard is in the step.
    bool RunToStep(CCalibWizardBase const& wizard, std::uint16_t wStep)
    {
        return m_Rig.m_Loop.RunUntil([&] { return wizard.GetStep() == wStep; }, 600000);
    }

    // A volume-scale calibration with a standard of 5 cm3, run to its results page.
    CCalibVolumeScaleWizard* ScaleToResults()
    {
        auto* pScale = Open<CCalibVolumeScaleWizard>(2, 4038);
        if (!pScale)
            return nullptr;
        pScale->GetPageStandardVolume().SetValue(5.0);
        pScale->OnButton(0);
        if (!RunToStep(*pScale, 3))
            return nullptr;
        pScale->OnButton(0);
        return RunToStep(*pScale, 5) ? pScale : nullptr;
    }

    NSystemTest::SSystemRig m_Rig;
    CFileManager m_Manager;
    CWnd* m_pMain = nullptr;
};
} // namespace NCalDemo
