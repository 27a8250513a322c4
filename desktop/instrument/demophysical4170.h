// CDemoPhysical4170: the physical layer that a demo unit's start-up creates. It is the
// local link of demo mode together with the simulated instrument on its far side: the
// start-up channel (0), the initialisation, manual and operation channels (1-3) and one
// script channel per module (4 + module), made in that order and deleted in that order.
// It is also the step simulation of those script channels. Owned by the unit's start-up;
// the PC's data link over it goes first.
#pragma once

#include "commphysicallocal.h"
#include "scrcommtransportsim.h"

#include <array>
#include <memory>

class CSimulateStartupArm;
class CComInitDemo;
class CComManualDemo;
class CComOperDemo;

class CDemoPhysical4170 : public CCommPhysicalLocal, public CScrStepSim
{
public:
    enum : int
    {
        eMaxModules = 6,
        eNumPlaces = 4 + eMaxModules
    };

    // A module count outside 1 to 6 is taken as the nearest of them.
    explicit CDemoPhysical4170(int iModules);
    ~CDemoPhysical4170() override;

    int GetModules() const { return m_iModules; }
    // The endpoint of a channel 0-9, null for an empty place.
    CCommTransport* GetEndpoint(int iChannel) const;
    CSimulateStartupArm* GetStartup() const;
    CScrCommTransportSim* GetScriptChannel(int iModule) const;

    // CScrStepSim: the module's own recording steps; other steps have nothing to simulate.
    void Execute(CScrCommTransportSim* pChannel, std::uint32_t ulCode, std::uint32_t ulLength,
                 unsigned char const* pParams) override;
    bool CanStep() override { return true; }
    bool RecordPoint(CScrCommTransportSim*, std::uint16_t, std::uint16_t,
                     unsigned char const*) override
    {
        return false;
    }

private:
    int m_iModules;
    std::array<std::unique_ptr<CCommTransport>, eNumPlaces> m_apPlaces;
};
