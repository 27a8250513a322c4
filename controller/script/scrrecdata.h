// CScrRecData: the recorded data tables of a slot's script system, tied to its interpreter:
// every script start clears the tables and restarts their time base, its end closes the
// blocks being filled, and its reset drops the tables. Lives in the slot's shared task block
// with the block memory it is built over.
#pragma once

#include "scrdata.h"
#include "scrprocess.h"

class CScrRecData : public CScrRecBlockSet, private CScrProcessMon
{
public:
    CScrRecData(CScrProcess* pProcess, CSemaphore& semaphore, unsigned short uiBlocks,
                char* pMemory);
    ~CScrRecData() override;

private:
    void OnStart(CScrProcess*) override { Start(); }
    void OnDone(CScrProcess*) override { Done(); }
    void OnReset(CScrProcess*) override { Reset(); }

    CScrProcess* m_pProcess;
};
