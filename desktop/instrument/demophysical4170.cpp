/*
 * Builds the simulated far side of the local link and keeps its endpoints in one array of places:
 * four fixed ones, then a script channel for each module. The constructor makes every endpoint on
 * the same far link, and each script channel is also given this object, whose Execute carries out
 * its recording steps. The getters hand out raw pointers while the array keeps ownership, so those
 * pointers end with this object.
 */
#include "demophysical4170.h"

#include "comdemo.h"
#include "comwire.h"
#include "scrprogram.h"
#include "simulatestartuparm.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

CDemoPhysical4170::CDemoPhysical4170(int iModules)
    : m_iModules(std::clamp(iModules, 1, static_cast<int>(eMaxModules)))
{
    CCommDataLink* const pLink = &GetFarLink();
    m_apPlaces[0] = std::make_unique<CSimulateStartupArm>(pLink);
    m_apPlaces[1] = std::make_unique<CComInitDemo>(pLink, m_iModules);
    m_apPlaces[2] = std::make_unique<CComManualDemo>(pLink, m_iModules);
    m_apPlaces[3] = std::make_unique<CComOperDemo>(pLink, m_iModules);
    // With 2 modules places 4 and 5 are filled, and 6 to 9 stay null.
    for (int i = 0; i < m_iModules; ++i)
        m_apPlaces[4 + static_cast<std::size_t>(i)] =
            std::make_unique<CScrCommTransportSim>(pLink, i, this);
    // The script channels draw their recorded values from the C library's generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CDemoPhysical4170::~CDemoPhysical4170()
{
    // Replies still queued or on their way go back to the simulated endpoints.
    GetFarLink().Stop();
    // An array destroys its elements from the last to the first, so this loop is what makes the
    // start-up endpoint go first.
    for (std::unique_ptr<CCommTransport>& pPlace : m_apPlaces)
        pPlace.reset();
}

CCommTransport* CDemoPhysical4170::GetEndpoint(int iChannel) const
{
    return iChannel >= 0 && iChannel < eNumPlaces
               ? m_apPlaces[static_cast<std::size_t>(iChannel)].get()
               : nullptr;
}

CSimulateStartupArm* CDemoPhysical4170::GetStartup() const
{
    return static_cast<CSimulateStartupArm*>(m_apPlaces[0].get());
}

CScrCommTransportSim* CDemoPhysical4170::GetScriptChannel(int iModule) const
{
    // The bound is the module count, not the array size: it keeps the cast to places that the
    // constructor filled with script channels.
    return iModule >= 0 && iModule < m_iModules
               ? static_cast<CScrCommTransportSim*>(
                     m_apPlaces[4 + static_cast<std::size_t>(iModule)].get())
               : nullptr;
}

void CDemoPhysical4170::Execute(CScrCommTransportSim* pChannel, std::uint32_t ulCode,
                                std::uint32_t ulLength, unsigned char const* pParams)
{
    // One reader serves the whole step, so the order of the U16 calls is the layout of the
    // parameters.
    CWireReader r(pParams, ulLength);
    std::uint16_t ui1 = 0, ui2 = 0;
    switch (ulCode)
    {
    case NScrStep::eModRecordTables:
        if (r.U16(ui1))
            pChannel->RecSetNumTables(ui1);
        break;
    case NScrStep::eModRecordSetupTable:
        if (r.U16(ui1) && r.U16(ui2))
            pChannel->RecSetupTable(ui1, ui2);
        break;
    case NScrStep::eModRecordNow:
        if (!r.U16(ui1) || !r.U16(ui2))
            break;
        pChannel->RecStorePoint(ui1,
                                [&r, ui2](CScrRecPoint& point, std::uint16_t uiValues)
                                {
                                    // Entries past the table's width or past the step's bytes are
                                    // not used.
                                    std::uint16_t uiEntry = 0;
                                    // The read stands last in the condition, so no bytes are used
                                    // up once a limit is reached. An entry above 1 is skipped but
                                    // still takes its column: entries 1, 7, 0 set column 0 to 1.0
                                    // and column 2 to 0.0, and leave column 1 alone.
                                    for (std::uint16_t ui = 0;
                                         ui < ui2 && ui < uiValues && r.U16(uiEntry); ++ui)
                                        if (uiEntry <= 1)
                                            point.Set(ui, static_cast<float>(uiEntry));
                                });
        break;
    default:
        break;
    }
}
