/*
 * Ties one slot's interpreter, control, log ring, recorded data and recording task together and
 * speaks both ends of the script command format. The static writers put out the key byte, a
 * sub-command byte and then any payload, either straight to a descriptor or through a queue.
 * ReadPipeCommand starts after the key byte, takes the sub-command and hands it to the control or
 * the interpreter. Lengths and floats are copied in the host's byte order, so both ends must share
 * it.
 */
#include "scrsystemarm.h"

#include "keypipequeue.h"
#include "pipeio.h"

#include <cstring>
#include <memory>

CScrSystemArm::CScrSystemArm(CEventGroup& events, unsigned short uiId)
    : m_Process(uiId), m_Control(&m_Process, events), m_pEvents(&events),
      m_Log(m_Semaphore, m_achLog, CScrLogMonitor::eScriptLogSize),
      m_RecData(&m_Process, m_Semaphore, eRecordBlocks, m_achRecordMemory),
      m_RecTask(&m_Process, &m_RecData)
{
    // Members are built in declaration order, so the log, recorded data and recording task do not
    // exist yet when m_Control is made; their addresses can be handed over only here.
    m_Control.SetLog(&m_Log);
    m_Control.SetRecData(&m_RecData);
    m_Control.SetRecTask(&m_RecTask);
    m_Process.SetControl(&m_Control);
}

CScrSystemArm::~CScrSystemArm()
{
    // The members die after this body in reverse order, the recording task, recorded data and log
    // before the control. Without these resets the control would hold pointers to destroyed
    // objects.
    m_Process.SetControl(nullptr);
    m_Control.SetLog(nullptr);
    m_Control.SetRecData(nullptr);
    m_Control.SetRecTask(nullptr);
}

namespace
{
// Not owned, so the gate must outlive its use. It sits outside the object because that is shared
// between processes, and an address set in one means nothing in another.
CScrSystemArm::IRunGate const* g_pRunGate = nullptr;
}

void CScrSystemArm::SetRunGate(IRunGate const* pGate)
{
    g_pRunGate = pGate;
}

void CScrSystemArm::ReadPipeCommand(int iFd)
{
    std::uint8_t ubSub = 0;
    if (!NPipeIO::ReadWithin(iFd, &ubSub, 1, ePayloadWaitMs))
        return;
    switch (ubSub)
    {
    case eExecute:
    {
        std::uint32_t ulLength = 0;
        if (!NPipeIO::ReadWithin(iFd, &ulLength, sizeof(ulLength), ePayloadWaitMs))
            return;
        if (ulLength > eMaxProgramLength)
        {
            // Not a program anyone sent on purpose: drain what is there and keep the old.
            NPipeIO::Drain(iFd, ePayloadWaitMs);
            return;
        }
        // An empty program still gets one byte. Until SetScript accepts it the buffer belongs to
        // this function, so each early return below frees it.
        auto pProgram = std::make_unique<unsigned char[]>(ulLength ? ulLength : 1);
        if (!NPipeIO::ReadWithin(iFd, pProgram.get(), ulLength, ePayloadWaitMs))
            return;
        // A program that may not run now, or that arrives while another is loaded, is
        // dropped; the one loaded stays.
        if (g_pRunGate && !g_pRunGate->MayRunScript())
            return;
        if (!m_Process.SetScript(pProgram.get(), ulLength, true))
            return;
        // The interpreter owns the buffer now; the release comes before the run so that this
        // function cannot free a loaded program.
        static_cast<void>(pProgram.release());
        m_Process.StartScript();
        return;
    }
    case eContinue:
        m_Control.OnContinueExternal();
        return;
    case eContinueData:
    {
        float f = 0;
        if (!NPipeIO::ReadWithin(iFd, &f, sizeof(f), ePayloadWaitMs))
            return;
        m_Control.OnContinueExternalData(f);
        return;
    }
    case eSkip:
        m_Control.OnSkip();
        return;
    case eSuspend:
        m_Control.OnSuspend();
        return;
    case eResume:
        m_Control.OnResume();
        return;
    case eCancel:
        m_Control.OnCancel();
        return;
    case eDone:
        m_Process.DoneScript();
        return;
    default:
        return;
    }
}

bool CScrSystemArm::PipeCommandExecute(int iFd, char chKey, char const* pProgram,
                                       unsigned int uiLength)
{
    char const achHeader[2] = {chKey, static_cast<char>(eExecute)};
    std::uint32_t const ulLength = uiLength;
    // The chain stops at the first write that fails, so false can also mean that part of the
    // command has gone out.
    return NPipeIO::WriteAll(iFd, achHeader, sizeof(achHeader)) &&
           NPipeIO::WriteAll(iFd, &ulLength, sizeof(ulLength)) &&
           NPipeIO::WriteAll(iFd, pProgram, uiLength);
}

bool CScrSystemArm::PipeCommandContinueData(int iFd, char chKey, float fValue)
{
    char const achHeader[2] = {chKey, static_cast<char>(eContinueData)};
    return NPipeIO::WriteAll(iFd, achHeader, sizeof(achHeader)) &&
           NPipeIO::WriteAll(iFd, &fValue, sizeof(fValue));
}

bool CScrSystemArm::PipeHeader(int iFd, char chKey, char chSub)
{
    char const achHeader[2] = {chKey, chSub};
    return NPipeIO::WriteAll(iFd, achHeader, sizeof(achHeader));
}

bool CScrSystemArm::PipeCommandExecute(CKeyPipeQueue& queue, char chKey, char const* pProgram,
                                       unsigned int uiLength)
{
    char const achHeader[2] = {chKey, static_cast<char>(eExecute)};
    std::uint32_t const ulLength = uiLength;
    // All three parts go in one Push. For key 149 and the program 1, 2, 3 the bytes are 149, 0, 3,
    // 0, 0, 0, 1, 2, 3.
    return queue.Push(
        {{achHeader, sizeof(achHeader)}, {&ulLength, sizeof(ulLength)}, {pProgram, uiLength}});
}

bool CScrSystemArm::PipeCommandContinueData(CKeyPipeQueue& queue, char chKey, float fValue)
{
    char const achHeader[2] = {chKey, static_cast<char>(eContinueData)};
    return queue.Push({{achHeader, sizeof(achHeader)}, {&fValue, sizeof(fValue)}});
}

bool CScrSystemArm::PipeHeader(CKeyPipeQueue& queue, char chKey, char chSub)
{
    char const achHeader[2] = {chKey, chSub};
    return queue.Push(achHeader, sizeof(achHeader));
}
