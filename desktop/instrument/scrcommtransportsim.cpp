/*
 * Plays the module's end of a script channel: requests arriving in MessageRecieved load, steer and
 * end a program, and a one-shot timer walks through it step by step. TimeExpired drives the run:
 * it passes the step at m_uiStep to RunStep, then either arms the timer again or calls EndProgram.
 * Steps may change the status header and the recorder, and SendStatus packs both into one message.
 * Status messages and block copies handed to the link stay in this object's buffers until
 * MessageSent or MessageReset gives them back, so they must not be altered or freed before that.
 */
#include "scrcommtransportsim.h"

#include "comwire.h"
#include "scrprogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CScrCommTransportSim::CScrCommTransportSim(CCommDataLink* pLink, int iModule, CScrStepSim* pStepSim)
    : CScrCommTransportBase(pLink, iModule), m_Recorder(eNumBlocks), m_pStepSim(pStepSim)
{
    m_StepTimer.SetHandler(this);
}

CScrCommTransportSim::~CScrCommTransportSim()
{
    // The timer calls back into this object, so it has to stop before the members go.
    m_StepTimer.Stop();
    // What still waits in the queue points into this channel's buffers.
    FlushSendQueue();
}

char* CScrCommTransportSim::GetMemory(unsigned char ubID, unsigned long ulSize)
{
    switch (ubID)
    {
    case eReqLogData:
        return ulSize == sizeof m_aubLogRequest ? reinterpret_cast<char*>(m_aubLogRequest)
                                                : nullptr;
    case eReqTableBlock:
        return ulSize == sizeof m_aubBlockRequest ? reinterpret_cast<char*>(m_aubBlockRequest)
                                                  : nullptr;
    case eRunProgram:
        if (ulSize > eMaxProgram)
            return nullptr;
        // The bytes arrive in m_Incoming and not in m_Program, so a program already running goes
        // on undisturbed until the new one is complete. A transfer broken off costs only this
        // buffer.
        m_Incoming.assign(ulSize, 0);
        return reinterpret_cast<char*>(m_Incoming.data());
    default:
        return nullptr;
    }
}

void CScrCommTransportSim::DiscardMemory(unsigned char ubID, char*, unsigned long)
{
    if (ubID == eRunProgram)
        m_Incoming.clear();
}

void CScrCommTransportSim::MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize)
{
    switch (ubID)
    {
    case eReqStatus:
        SendStatus();
        break;
    case eReqTableBlock:
    {
        if (p != reinterpret_cast<char*>(m_aubBlockRequest))
            break;
        char* pCopy = nullptr;
        unsigned short const uiSize = m_Recorder.CopyBlock(LoadU16(m_aubBlockRequest),
                                                           LoadU16(m_aubBlockRequest + 2), &pCopy);
        // With a full queue the request stays unanswered. The copy is not in m_Blocks yet and no
        // MessageSent would come to release it, so it is freed here. A null copy, by contrast, is
        // answered with a reply of length 0.
        if (IsSendQueueFull())
        {
            delete[] pCopy;
            break;
        }
        if (pCopy)
            m_Blocks.emplace_back(pCopy);
        SendMessage(eTableBlock, pCopy, pCopy ? uiSize : 0);
        break;
    }
    case eRunProgram:
        // An empty program comes without a buffer, and is a program all the same.
        if (ulSize > 0 && (!p || p != reinterpret_cast<char*>(m_Incoming.data())))
            break;
        m_Program.swap(m_Incoming);
        m_Program.resize(ulSize);
        m_Incoming.clear();
        m_fProgram = true;
        m_uiStep = 0;
        m_uiEnd = m_Program.size();
        m_uiRepeatStart = m_uiEnd;
        // A count of 0 keeps a repeat end that has no repeat begin before it from jumping
        // anywhere.
        m_uiRepeatCount = 0;
        m_fCancelled = false;
        m_aubStatus[4] = eRunning;
        SendStatus();
        m_Recorder.Start();
        m_StepTimer.Start(eFirstStepMs);
        break;
    case eContinue:
        // The next step runs at once instead of at the timer's expiry. While the script is
        // suspended this only arms the timer again.
        TimeExpired();
        break;
    case eSuspend:
        m_aubStatus[5] = 1;
        SendStatus();
        break;
    case eResume:
        m_aubStatus[5] = 0;
        SendStatus();
        break;
    case eCancel:
        m_fCancelled = true;
        // Standing at the end makes the timer's next expiry call EndProgram, where m_fCancelled
        // keeps the run state at cancelled instead of finished. If the script is suspended, that
        // waits for the resume.
        m_uiStep = m_uiEnd;
        m_aubStatus[4] = eCancelled;
        SendStatus();
        break;
    case eDone:
        std::memset(m_aubStatus, 0, sizeof m_aubStatus);
        SendStatus();
        m_Recorder.Reset();
        m_StepTimer.Stop();
        break;
    default: // log data, continue with a value and skip have nothing to do here
        break;
    }
}

// An empty block reply comes back with a null pointer, which matches nothing here because only
// non-null copies enter the list.
void CScrCommTransportSim::ReleaseBlock(char const* p)
{
    m_Blocks.remove_if([p](std::unique_ptr<char[]> const& pBlock) { return pBlock.get() == p; });
}

void CScrCommTransportSim::MessageSent(unsigned char ubID, char const* p, unsigned long)
{
    if (ubID == eTableBlock)
        ReleaseBlock(p);
    else if (ubID == eStatus)
    {
        m_StatusMessage.clear();
        m_fStatusInFlight = false;
    }
    // Also a status that found the queue full goes out once there is room.
    if (m_fStatusAgain && !m_fStatusInFlight)
        SendStatus();
}

void CScrCommTransportSim::MessageReset(unsigned char ubID, char const* p, unsigned long)
{
    if (ubID == eTableBlock)
        ReleaseBlock(p);
    else if (ubID == eStatus)
    {
        // A link reset takes the status back: the next change must be able to go out.
        m_StatusMessage.clear();
        m_fStatusInFlight = false;
    }
}

// The link reads straight from m_StatusMessage, so refilling it during a transmission would change
// or move the bytes being sent. Changes in the meantime only set m_fStatusAgain: five of them lead
// to one further status, which carries the values current when it is built.
void CScrCommTransportSim::SendStatus()
{
    if (m_fStatusInFlight || IsSendQueueFull())
    {
        m_fStatusAgain = true;
        return;
    }
    m_fStatusAgain = false;
    m_fStatusInFlight = true;
    std::uint16_t const uiTables = m_Recorder.GetNumTables();
    // Two tables give 28 + 8 * 2 = 44 bytes. The table count is stored low byte first: 300 tables
    // put 44 at offset 26 and 1 at offset 27.
    m_StatusMessage.assign(eStatusSize + 8u * uiTables, 0);
    unsigned char* const p = m_StatusMessage.data();
    std::memcpy(p, m_aubStatus, eStatusSize);
    p[26] = static_cast<unsigned char>(uiTables & 0xFF);
    p[27] = static_cast<unsigned char>(uiTables >> 8);
    CWireWriter w(p + eStatusSize);
    for (std::uint16_t ui = 0; ui < uiTables; ++ui)
    {
        w.U16(m_Recorder.GetMinBlockNum(ui));
        w.U16(m_Recorder.GetMaxBlockNum(ui));
        w.U16(m_Recorder.GetNumPoints(ui));
        w.U16(0);
    }
    SendMessage(eStatus, reinterpret_cast<char const*>(p), m_StatusMessage.size());
}

// Only the outermost operation sends. A fill callback that calls RecSetupTable takes the nesting
// from 1 to 2 and back to 1, and the single status follows when the outer operation brings it to
// 0.
void CScrCommTransportSim::EndRecorderOp()
{
    if (m_uiNesting > 0 && --m_uiNesting == 0)
        SendStatus();
}

void CScrCommTransportSim::RecSetNumTables(std::uint16_t uiTables)
{
    BeginRecorderOp();
    m_Recorder.SetNumTables(uiTables);
    EndRecorderOp();
}

void CScrCommTransportSim::RecSetupTable(std::uint16_t uiTable, std::uint16_t uiValues)
{
    BeginRecorderOp();
    m_Recorder.SetupTable(uiTable, uiValues);
    EndRecorderOp();
}

void CScrCommTransportSim::RecStorePoint(
    std::uint16_t uiTable,
    std::function<void(CScrRecPoint& point, std::uint16_t uiValues)> const& fill, bool fTimeOne)
{
    BeginRecorderOp();
    // A table that does not exist holds no values: nothing may be written then.
    std::uint16_t const uiValues =
        uiTable < m_Recorder.GetNumTables() ? m_Recorder.GetTable(uiTable).m_uiValues : 0;
    CScrRecPoint point = m_Recorder.GetNextPoint(uiTable);
    fill(point, uiValues);
    m_Recorder.StoreNextPoint(uiTable);
    // The recorder stamps the point as it stores it.
    if (fTimeOne && uiValues > 0)
        point.SetTime(1);
    EndRecorderOp();
}

void CScrCommTransportSim::TimeExpired()
{
    // A step held back is not lost: m_uiStep stays where it is, and the same step is tried again
    // after eStepMs.
    if (m_aubStatus[5] != 0 || (m_pStepSim && !m_pStepSim->CanStep()))
    {
        m_StepTimer.Start(eStepMs);
        return;
    }
    if (!m_fProgram)
        return;
    if (m_uiStep < m_uiEnd)
    {
        CScrProgramReader reader(m_Program.data(), m_uiEnd);
        reader.Seek(m_uiStep);
        SScrStep step;
        if (reader.Next(step))
        {
            // The position moves on before the step runs because RunStep relies on it: a repeat
            // begin saves it as the start of the loop body, and a repeat end overwrites it to jump
            // back.
            m_uiStep = reader.Offset();
            RunStep(step.m_ulCode, step.m_ulLength, step.m_pParams);
        }
        else
            m_uiStep = m_uiEnd; // a step cut off by the program's end is not run
    }
    if (m_fProgram && m_uiStep >= m_uiEnd)
        EndProgram();
    else if (m_fProgram)
        m_StepTimer.Start(eStepMs);
}

void CScrCommTransportSim::RunStep(std::uint32_t ulCode, std::uint32_t ulLength,
                                   unsigned char const* pParams)
{
    CWireReader r(pParams, ulLength);
    std::uint16_t ui1 = 0, ui2 = 0;
    switch (ulCode)
    {
    case NScrStep::eStepNumber:
    case NScrStep::eStepNumberQuiet:
        if (r.U16(ui1))
        {
            m_aubStatus[6] = static_cast<unsigned char>(ui1 & 0xFF);
            m_aubStatus[7] = static_cast<unsigned char>(ui1 >> 8);
            // Starting from 0, steps numbered 5, 9 and 7 leave the current number at 7 and the
            // highest at 9. Nothing is sent here; the numbers travel with the next status.
            if (ui1 > LoadU16(m_aubStatus + 8))
            {
                m_aubStatus[8] = m_aubStatus[6];
                m_aubStatus[9] = m_aubStatus[7];
            }
        }
        break;
    case NScrStep::eRepeatBegin:
        if (r.U16(ui1))
        {
            m_uiRepeatCount = ui1;
            m_uiRepeatStart = m_uiStep;
        }
        break;
    case NScrStep::eRepeatEnd:
        // The count is the number of passes. With 3, the end jumps back at 3 and at 2 and falls
        // through at 1, so the body runs three times; 0 and 1 both run it once.
        if (m_uiRepeatCount > 1)
        {
            --m_uiRepeatCount;
            m_uiStep = m_uiRepeatStart;
        }
        break;
    case NScrStep::eDoIf:
    case NScrStep::eEndIf:
        break;
    case NScrStep::eRecordTables:
        if (r.U16(ui1))
            RecSetNumTables(ui1);
        break;
    case NScrStep::eRecordSetupTable:
        if (r.U16(ui1) && r.U16(ui2))
            RecSetupTable(ui1, ui2);
        break;
    case NScrStep::eRecordNow:
        if (!r.U16(ui1) || !r.U16(ui2))
            break;
        if (m_pStepSim && m_pStepSim->RecordPoint(this, ui1, ui2, pParams))
            break;
        RecStorePoint(
            ui1,
            [this, ui2](CScrRecPoint& point, std::uint16_t uiValues)
            {
                std::uint16_t const uiCount = std::min(ui2, uiValues);
                for (std::uint16_t ui = 0; ui < uiCount; ++ui)
                {
                    // The remainder keeps 15 bits however large RAND_MAX is. With limits 0 and 10,
                    // 16384 gives 10 * 16384 / 32768 = 5 and 32767 gives 9, so the upper limit
                    // itself is not drawn.
                    int const r15 = std::rand() % 32768;
                    int const iValue = (m_iMaxValue - m_iMinValue) * r15 / 32768 + m_iMinValue;
                    point.Set(ui, static_cast<float>(iValue));
                }
            },
            true);
        break;
    default:
        // Asking for a status before the step is handed over reports a step number set just
        // before, even if Execute changes nothing.
        SendStatus();
        if (m_pStepSim)
            m_pStepSim->Execute(this, ulCode, ulLength, pParams);
        break;
    }
}

// TimeExpired does not arm the timer after this call, so no step runs until another program
// arrives.
void CScrCommTransportSim::EndProgram()
{
    m_Program.clear();
    m_fProgram = false;
    m_uiStep = m_uiEnd = 0;
    m_aubStatus[4] = m_fCancelled ? eCancelled : eFinished;
    SendStatus();
    m_Recorder.Done();
}
