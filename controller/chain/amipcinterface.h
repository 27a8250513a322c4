// CAMIPCInterface: the chain process's server for one present module. It executes the
// commands its slot's control process writes into the command pipe, and keeps the slot's
// status block up to date by polling the module.
#pragma once

#include "amchain.h"
#include "amstatus.h"

#include <sys/select.h>

class CAMIPCInterface
{
public:
    // Queries the module and fills the status block; releases the block's semaphore once
    // either way, balancing main's hold from before the first fill.
    CAMIPCInterface(int iAddress, int iPipe, SAMStatus& status, CAMChain& chain);

    bool IsPresent() const { return m_pStatus->m_ePresence == SAMStatus::ePresent; }
    int MaxFD(int iFd) const { return iFd > m_iPipe ? iFd : m_iPipe; }
    void InitFDSet(fd_set* pRead, fd_set* pWrite, fd_set* pExcept) const;
    // Serves at most one command when the pipe is readable.
    void CheckFDActivity(fd_set* pRead, fd_set* pWrite, fd_set* pExcept);
    void UpdateSHM();
    void UpdateCalibrationSHM();
    int GetPipe() const { return m_iPipe; }

    // A command's payload comes right behind its code; one that does not arrive whole in
    // this time is dropped rather than sent to the module in part.
    static constexpr int ciPayloadWaitMs = 200;

private:
    void WaitAfterCommand() const;
    void WaitForFlash() const;
    bool ReadPayload(void* p, unsigned n) const;
    void Handle(std::uint32_t ulCode);

    int m_iAddress;
    int m_iPipe;
    SAMStatus* m_pStatus;
    CAMChain* m_pChain;
};
