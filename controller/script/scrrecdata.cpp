/*
 * Registers the tables with the interpreter, when there is one, from construction until
 * destruction, so its events reach them.
 */
#include "scrrecdata.h"

CScrRecData::CScrRecData(CScrProcess* pProcess, CSemaphore& semaphore, unsigned short uiBlocks,
                         char* pMemory)
    : CScrRecBlockSet(uiBlocks, semaphore, pMemory), m_pProcess(pProcess)
{
    if (m_pProcess)
        m_pProcess->Add(this);
}

CScrRecData::~CScrRecData()
{
    if (m_pProcess)
        m_pProcess->Remove(this);
}
