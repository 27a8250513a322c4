// The calibration windows on the demo unit on the fake clock: the instrument system's rig
// with the calibration subsystem, a main window with its MDI client for the frames, and
// the unit's windows opened from its menu with short runs.
#pragma once

#include "calrig.h"
#include "systemrig.h"

#include "analcond4170.h"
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
    bool StartDemo()
    {
        m_Rig.SetUnits(1);
        m_Rig.SetUnit(1, L"Serial", CStr(L"DEM1"));
        m_Rig.SetUnit(1, L"DemoModules", CStr(L"1"));
        GetInstrumentManager(0)->SetStartup(&StartInstrumentUnits, 1020);
        StartInstrumentManager(0);
        return m_Rig.m_Loop.RunUntil(
            []
            {
                CInstrumentSystem4170* p = GetInstrumentSystem4170(0);
                return !IsRunOnceLocked() && p && !p->GetInstrument().expired();
            },
            60000);
    }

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
        {
            NKyn::CAnalysisCond4170 conditions(nullptr);
            conditions.GetData().m_NumPurges = UKynNumPurges(1);
            conditions.GetData().m_NumCycles = UKynNumCycles(3);
            pWizard->GetConditions().ImportFromAnalysisConditions(conditions);
        }
        return pWizard;
    }

    // Runs the fake clock until the wizard is in the step.
    bool RunToStep(CCalibWizardBase const& wizard, std::uint16_t wStep)
    {
        return m_Rig.m_Loop.RunUntil([&] { return wizard.GetStep() == wStep; }, 600000);
    }

    NSystemTest::SSystemRig m_Rig;
    CFileManager m_Manager;
    CWnd* m_pMain = nullptr;
};
} // namespace NCalDemo
