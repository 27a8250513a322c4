// The manual-control pane of one unit: the schematic of its gas path in the layout its
// plumbing asks for, showing what the unit's manual channel reports. A valve worked with the
// mouse, a key or its menu only asks the unit; its picture changes when the unit reports it.
#pragma once

#include "instrument.h"
#include "manualcontrolview.h"
#include "unitselectionchangenotify.h"

#include <memory>

class CInstConfig4170;

class CMCCtrlValve41 : public CMCCtrlValve
{
public:
    enum : unsigned int
    {
        eFirstNameText = 30161 // fill, expansion, vent, bypass
    };

    CMCCtrlValve41(std::weak_ptr<CInstrument> pInstrument, int iValve, bool fVertical, char cKey);

    // A unit that is gone is not asked.
    void Open() override;
    void Close() override;
    void Draw(IDeviceContext& dc) override;
    CMCControl* Clone(SPoint pt, char cSuffix) const override;

    int GetValve() const { return m_iValve; }

private:
    std::weak_ptr<CInstrument> m_pInstrument;
    int m_iValve;
};

class CManualControlView4170 : public CManualControlViewGraph,
                               public CManualSnk,
                               public CInstConfigNotify,
                               public CUnitSelectionChangeNotify
{
public:
    enum : unsigned int
    {
        eMaxPressureText = 30160 // takes the formatted maximum pressure
    };

    CManualControlView4170(CVXViewFrame* pFrame, SRect const& rect,
                           std::shared_ptr<CInstConfig4170> pConfig,
                           std::weak_ptr<CInstrument> pUnit);
    ~CManualControlView4170() override;

    // CManualSnk
    void OnTemperature(float f) override;
    void OnValve(int iValve, bool fOpen) override;
    void OnPressure(float f) override;
    void OnUpdateDone() override { FlushPendingRepaints(); }
    // CInstConfigNotify: the unit state is the manual-control switch.
    void OnUnitStateChanged(int nState) override;
    // CUnitSelectionChangeNotify
    void UnitSelectionChanged(int iKind, std::int16_t nUnit) override;

    EManualLayout GetLayout() const { return m_eLayout; }
    // The placed clone of a valve (0-3) or readout, or null.
    CMCCtrlValve41* GetValveControl(int iValve) const;
    CMCCtrlBorderText* GetPressureControl() const;
    CMCCtrlBorderText* GetTemperatureControl() const;
    CMCCtrlText* GetMaxPressureControl() const;
    CMCCtrlText* GetCellVolumeControl() const;

    static int GetManualControlWindowWidth();
    static int GetManualControlWindowHeight();

private:
    void UpdateMaxPressureText();
    void UpdateCellVolumeText();

    SSchematicPrototypes m_Protos;
    std::shared_ptr<CInstConfig4170> m_pConfig4170;
    EManualLayout m_eLayout;
};
