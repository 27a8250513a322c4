// SAMLink: the channel servers' view of the six module slots, taken from the console
// process's per-slot data: each slot's status block and its three shared analysis records
// (current operation, last offset calibration, last scale calibration). The blocks live in
// shared memory for the life of the program; the link only points at them.
//
// Module numbers come off the wire: every query takes them unsigned and answers "no" for
// anything outside 0-5, so that neither -1 nor 200 reaches a slot.
#pragma once

#include "amstatus.h"
#include "taskuishared.h"

#include <cstdint>

struct SAMLink
{
    enum : unsigned
    {
        eMaxModules = 6
    };

    SAMLink() = default;
    // Any slot record with m_pStatus and m_pShared (the console process's STaskUIData).
    template <class TSlot> SAMLink(TSlot const* psSlots, unsigned short uiCount)
    {
        for (unsigned ui = 0; psSlots && ui < uiCount && ui < eMaxModules; ++ui)
            SetModule(ui, psSlots[ui].m_pStatus, psSlots[ui].m_pShared);
    }

    void SetModule(unsigned uiModule, SAMStatus* pStatus, STaskUIShared* pShared)
    {
        if (uiModule < eMaxModules)
        {
            m_apStatus[uiModule] = pStatus;
            m_apShared[uiModule] = pShared;
        }
    }

    // False above 5, for a slot without its blocks, or while the module is unknown or absent.
    bool IsPresent(unsigned uiModule) const
    {
        return uiModule < eMaxModules && m_apStatus[uiModule] && m_apShared[uiModule] &&
               m_apStatus[uiModule]->m_ePresence == SAMStatus::ePresent;
    }
    // The chain process has settled every module up to the first absent one.
    bool IsInitDone() const;
    // Consecutive present modules from module 0.
    std::uint32_t NumberOfAMs() const;

    // Null for a module number outside 0-5 or a slot without its blocks.
    SAMStatus* Status(unsigned uiModule) const
    {
        return uiModule < eMaxModules ? m_apStatus[uiModule] : nullptr;
    }
    STaskUIShared* Shared(unsigned uiModule) const
    {
        return uiModule < eMaxModules ? m_apShared[uiModule] : nullptr;
    }
    SSharedAnalysisInfo* Analysis(unsigned uiModule, STaskUIShared::EAnalysisRecord eRecord) const
    {
        STaskUIShared* const p = Shared(uiModule);
        return p ? &p->m_asAnalysis[eRecord] : nullptr;
    }

private:
    SAMStatus* m_apStatus[eMaxModules] = {};
    STaskUIShared* m_apShared[eMaxModules] = {};
};
