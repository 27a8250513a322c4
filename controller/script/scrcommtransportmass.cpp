#include "scrcommtransportmass.h"

#include "keypipequeue.h"
#include "scrsystemarm.h"

#include <algorithm>

CScrCommTransportMass::CScrCommTransportMass(CCommDataLink* pLink, unsigned short uiChannel,
                                             CScrSystemArm& rSystem, char chKey,
                                             CKeyPipeQueue* pKeyPipe)
    : CScrCommTransportBase(pLink, uiChannel - 4), m_uiChannel(uiChannel), m_rSystem(rSystem),
      m_chKey(chKey), m_pKeyPipe(pKeyPipe)
{
    m_aubStatus[19] = 1;
}

CScrCommTransportMass::~CScrCommTransportMass() = default;

char* CScrCommTransportMass::GetMemory(unsigned char ubID, unsigned long ulSize)
{
    // A fixed request larger than its record is not one this side knows: no buffer, so
    // its bytes go nowhere and MessageRecieved ignores it.
    switch (ubID)
    {
    case eReqLogData:
        return ulSize <= sizeof(m_aubLogRequest) ? reinterpret_cast<char*>(m_aubLogRequest)
                                                 : nullptr;
    case eReqTableBlock:
        return ulSize <= sizeof(m_aubBlockRequest) ? reinterpret_cast<char*>(m_aubBlockRequest)
                                                   : nullptr;
    case eContinueValue:
        return ulSize <= sizeof(m_aubValue) ? reinterpret_cast<char*>(m_aubValue) : nullptr;
    case eRunProgram:
        return ulSize <= eMaxProgram ? new char[ulSize] : nullptr;
    default:
        return nullptr;
    }
}

void CScrCommTransportMass::MessageRecieved(unsigned char ubID, char* pData, unsigned long ulSize)
{
    auto const* pub = reinterpret_cast<unsigned char const*>(pData);
    CScrControl& control = m_rSystem.GetControl();
    switch (ubID)
    {
    case eReqStatus:
        UploadStatus();
        break;
    case eReqLogData:
    {
        SReqLogData sRequest;
        CWireReader r(pub, ulSize);
        if (sRequest.Decode(r))
            OnReqLogData(sRequest);
        break;
    }
    case eReqTableBlock:
    {
        SReqTableBlock sRequest;
        CWireReader r(pub, ulSize);
        if (sRequest.Decode(r))
            OnReqTableBlock(sRequest);
        break;
    }
    case eRunProgram:
    {
        if (ulSize > eMaxProgram || (ulSize != 0 && !pData))
            break;
        if (m_pKeyPipe)
            CScrSystemArm::PipeCommandExecute(*m_pKeyPipe, m_chKey, pData,
                                              static_cast<unsigned int>(ulSize));
        delete[] pData;
        break;
    }
    case eContinue:
        control.OnContinueExternal();
        WriteCommand(CScrSystemArm::eContinue);
        break;
    case eContinueValue:
    {
        float f = 0;
        CWireReader r(pub, ulSize);
        if (!r.F32(f))
            break;
        control.OnContinueExternalData(f);
        if (m_pKeyPipe)
            CScrSystemArm::PipeCommandContinueData(*m_pKeyPipe, m_chKey, f);
        break;
    }
    case eSkip:
        control.OnSkip();
        WriteCommand(CScrSystemArm::eSkip);
        break;
    case eSuspend:
        control.OnSuspend();
        WriteCommand(CScrSystemArm::eSuspend);
        break;
    case eResume:
        control.OnResume();
        WriteCommand(CScrSystemArm::eResume);
        break;
    // These act on the interpreter, which only the control process touches.
    case eCancel:
        WriteCommand(CScrSystemArm::eCancel);
        break;
    case eDone:
        WriteCommand(CScrSystemArm::eDone);
        break;
    default:
        break;
    }
}

void CScrCommTransportMass::MessageSent(unsigned char ubID, char const* pData, unsigned long)
{
    switch (ubID)
    {
    case eStatus:
        if (m_uiPending > 0)
            --m_uiPending;
        break;
    case eLogData:
    case eTableBlock:
        delete[] pData;
        break;
    default:
        break;
    }
}

void CScrCommTransportMass::MessageReset(unsigned char ubID, char const* pData,
                                         unsigned long ulSize)
{
    MessageSent(ubID, pData, ulSize);
}

void CScrCommTransportMass::DiscardMemory(unsigned char ubID, char* pData, unsigned long)
{
    if (ubID == eRunProgram)
        delete[] pData;
}

void CScrCommTransportMass::UploadStatus()
{
    // The transport would drop the message without a word, and the pending count would
    // never come down again.
    if (IsSendQueueFull())
        return;
    if (m_uiPending++ > 0)
    {
        // The buffer still belongs to the queued message: the same bytes go once more.
        SendMessage(eStatus, reinterpret_cast<char const*>(m_aubStatus), m_ulStatusSize);
        return;
    }
    CScrProcess& process = m_rSystem.GetProcess();
    CScrControl& control = m_rSystem.GetControl();
    CScrLogMonitor& log = m_rSystem.GetLog();
    CScrRecData& data = m_rSystem.GetRecData();
    process.ClearChanged();
    control.ClearChanged();
    log.ClearChanged();
    data.ClearChanged();

    CWireWriter w(m_aubStatus);
    w.U32(process.GetStepsExecuted());
    w.U8(static_cast<std::uint8_t>(process.GetState()));
    w.U8(control.IsSuspended() ? 1 : 0);
    w.U16(process.GetCurrentStep());
    w.U16(process.GetHighestStep());
    w.U16(control.GetExternalWaitCounter());
    w.U8(control.IsExternalWait() ? 1 : 0);
    w.U8(control.GetExternalWaitKind());
    w.U16(control.GetExternalWaitCode());
    w.U16(control.GetDataWaitCounter());
    w.U8(control.IsDataWait() ? 1 : 0);
    w.U8(1);
    w.U16(control.GetDataWaitCode());
    w.U16(log.GetOldestLogNumber());
    w.U16(log.GetNextLogNumber());
    unsigned short const uiTables =
        std::min<unsigned short>(data.GetNumTables(), static_cast<unsigned short>(eMaxTables));
    w.U16(uiTables);
    for (unsigned short k = 0; k < uiTables; ++k)
    {
        w.U16(data.GetMinBlockNum(k));
        w.U16(data.GetMaxBlockNum(k));
        w.U16(data.GetNumPoints(k));
        w.U16(0);
    }
    m_ulStatusSize = eStatusSize + 8ul * uiTables;
    SendMessage(eStatus, reinterpret_cast<char const*>(m_aubStatus), m_ulStatusSize);
}

void CScrCommTransportMass::CheckStatus()
{
    if (m_uiPending > 0)
        return;
    if (m_rSystem.GetProcess().IsChanged() || m_rSystem.GetControl().IsChanged() ||
        m_rSystem.GetLog().IsChanged() || m_rSystem.GetRecData().IsChanged())
        UploadStatus();
}

void CScrCommTransportMass::OnReqLogData(SReqLogData const& sRequest)
{
    char* pCopy = nullptr;
    unsigned short const uiSize = m_rSystem.GetLog().CopyData(sRequest.m_uiFirst, &pCopy);
    SendCopy(eLogData, pCopy, uiSize);
}

void CScrCommTransportMass::OnReqTableBlock(SReqTableBlock const& sRequest)
{
    char* pCopy = nullptr;
    unsigned short const uiSize =
        m_rSystem.GetRecData().CopyBlock(sRequest.m_uiTable, sRequest.m_uiBlock, &pCopy);
    SendCopy(eTableBlock, pCopy, uiSize);
}

void CScrCommTransportMass::SendCopy(unsigned char ubID, char* pCopy, unsigned long ulSize)
{
    if (IsSendQueueFull())
    {
        delete[] pCopy;
        return;
    }
    SendMessage(ubID, pCopy, ulSize);
}

void CScrCommTransportMass::WriteCommand(std::uint8_t ubSub)
{
    // A refused command (a control process that is gone or not reading) is lost.
    if (m_pKeyPipe)
        CScrSystemArm::PipeHeader(*m_pKeyPipe, m_chKey, static_cast<char>(ubSub));
}
