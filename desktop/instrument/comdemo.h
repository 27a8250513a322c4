// Channels 1-3 of demo mode's simulated instrument: the far side's endpoints of the
// initialisation, manual and operation channels for up to six modules. Owned by the demo
// physical layer, on its far data link.
//
// (Placeholder: requests are taken and not answered yet.)
#pragma once

#include "comchannels.h"

class CComInitDemo : public CComInitBaseBE
{
public:
    CComInitDemo(CCommDataLink* pLink, int iModules);
    int GetModules() const { return m_iModules; }
    void ReqInstConfig() override {}

private:
    int m_iModules;
};

class CComManualDemo : public CComManualBaseBE
{
public:
    CComManualDemo(CCommDataLink* pLink, int iModules);
    int GetModules() const { return m_iModules; }
    void ReqFullStatus() override {}
    void ReqOpenValve(CFixedEnum32<EValve> const&, unsigned char const&) override {}
    void ReqCloseValve(CFixedEnum32<EValve> const&, unsigned char const&) override {}
    void ReqCloseAllValves(unsigned char const&) override {}
    void ReqSetBusyLED(CFixedEnum32<ELEDState> const&, unsigned char const&) override {}
    void ReqQueryResponse(CFixedEnum32<bool> const&, unsigned char const&) override {}

private:
    int m_iModules;
};

class CComOperDemo : public CComOperBaseBE
{
public:
    CComOperDemo(CCommDataLink* pLink, int iModules);
    int GetModules() const { return m_iModules; }
    void ReqOperState() override {}
    void ReqLogData(unsigned short const&, unsigned char const&) override {}
    void ReqCalibration(signed char const&) override {}
    void ReqZeroVolumeReportData(signed char const&, signed char const&) override {}
    void ReqScaleVolumeReportData(signed char const&, signed char const&) override {}
    void SendCalibration(SCalibration const&, signed char const&) override {}
    void CalibrateTemperatureOffset(float const&, signed char const&) override {}
    void ZeroPressureGauge(signed char const&) override {}
    void CalibratePressureScale(float const&, signed char const&) override {}
    void ResetPressureCalibration(signed char const&) override {}
    void CalibrateVolumeOffset(SStartAnalysis const&, signed char const&,
                               signed char const&) override
    {
    }
    void CalibrateVolumeScale(SStartAnalysis const&, float const&, signed char const&,
                              signed char const&) override
    {
    }
    void Continue(signed char const&) override {}
    void Cancel(signed char const&) override {}
    void DoneToIdle(signed char const&) override {}
    void StartAnalysis(SStartAnalysis const&, signed char const&) override {}
    void ReqAnalysisData(signed char const&) override {}
    void ReqRepeatData(signed char const&) override {}
    void ReqP1EquilData(std::uint32_t const&, signed char const&) override {}
    void ReqP2EquilData(std::uint32_t const&, signed char const&) override {}

private:
    int m_iModules;
};
