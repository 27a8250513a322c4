// STaskUIScreenData and STaskUIShared: what one module slot's control process and the
// console process share. The control process writes the screen record through its virtual
// console; the console process copies it to the LCD while that module is shown, and writes
// back only the remote flag, the module number in the top line and, once, line 0. Neither
// side locks it: a line read half-written is redrawn at the next poll.
//
// Made by main in shared memory, one per module slot, before the other processes start,
// and destroyed by main alone, which removes the block's semaphores with it. The screen
// record is read by two processes built alike, so its layout is fixed here.
#pragma once

#include "csemaphore.h"
#include "eventgroup.h"
#include "scrlogmonitor.h"
#include "scrsystemarm.h"
#include "sharedanalysisinfo.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct STaskUIScreenData
{
    static constexpr int ciLineCount = 3;
    static constexpr int ciLineWidth = 20;

    // Layout (both builds, little-endian):
    //   offset  size  field
    //        0    21  top line, terminated
    //       21    60  lines 0 to 2, 20 characters each, blank-filled, not terminated
    //       81     1  cursor visible (0 or 1)
    //       84     4  cursor position: line * 256 + column
    //       88     1  remote flag (set by the console process)
    //   size 92
    // A zero first byte tells the console process that no control process has claimed the
    // record yet.
    char m_aszTopLine[ciLineWidth + 1];
    char m_aachLines[ciLineCount][ciLineWidth];
    std::uint8_t m_ubCursorVisible;
    std::uint32_t m_ulCursorPosition;
    std::uint8_t m_ubRemote;

    STaskUIScreenData() { Clear(); }

    // Unclaimed, lines blank, no cursor, not remote.
    void Clear()
    {
        std::memset(this, 0, sizeof(*this));
        std::memset(m_aachLines, ' ', sizeof(m_aachLines));
    }
};

static_assert(offsetof(STaskUIScreenData, m_aachLines) == 21);
static_assert(offsetof(STaskUIScreenData, m_ubCursorVisible) == 81);
static_assert(offsetof(STaskUIScreenData, m_ulCursorPosition) == 84);
static_assert(offsetof(STaskUIScreenData, m_ubRemote) == 88);
static_assert(sizeof(STaskUIScreenData) == 92);

struct STaskUIShared
{
    enum EAnalysisRecord
    {
        eRunningOperation = 0,
        eLastOffsetCalibration = 1,
        eLastScaleCalibration = 2,
        eAnalysisRecords = 3
    };

    STaskUIShared()
        : m_ControllerLog(m_TaskSemaphore, m_achControllerLog, CScrLogMonitor::eControllerLogSize),
          m_EventGroup(m_TaskSemaphore), m_ScrSystem(m_EventGroup, 1)
    {
    }
    STaskUIShared(STaskUIShared const&) = delete;
    STaskUIShared& operator=(STaskUIShared const&) = delete;

    SSharedAnalysisInfo m_asAnalysis[eAnalysisRecords];
    // Guards the controller log ring and the event flags; the script system has its own.
    CSemaphore m_TaskSemaphore;
    STaskUIScreenData m_sScreenData;
    CScrLogMonitor m_ControllerLog;
    char m_achControllerLog[CScrLogMonitor::eControllerLogSize];
    CEventGroup m_EventGroup; // its handler is the control process's own
    CScrSystemArm m_ScrSystem;
};
