// A module's script channel on the instrument link, the desktop's side (channel 4 + module
// index). It sends service-test programs and the commands that steer them, keeps the last
// status the module reported, tells state and data observers what changed, and hands
// requested log records and table blocks to the one sink that asked for them. The unit
// holds it shared; observers and the script record are not owned and leave before it.
//
// Requests: 0 status (no payload), 1 log data {u32 first log number}, 2 table block
// {u16 table, u16 block}, 3 the program, 4 continue, 5 continue with {f32 value}, 6 skip,
// 7 suspend, 8 resume, 9 cancel, 10 done. The module answers on its own whenever its status
// changes; log and block requests are answered in turn.
//
// Status (reply 11), little-endian, 28 bytes then 8 per table:
//   0  u32 steps executed          4  u8 run state               5  u8 suspended
//   6  u16 current step            8  u16 highest step           10 u16 continue-wait counter
//   12 u8 continue wait            13 u8 wait kind               14 u16 wait parameter
//   16 u16 value-wait counter      18 u8 value wait              20 u16 value-wait parameter
//   22 u16 oldest log number       24 u16 next log number        26 u16 tables n
//   28 + 8i  u16 first block held, u16 last block, u16 points in the last block, 2 unused
// Log data (reply 12): records back to back, each u16 length, u16 log number, and the rest
// of its 16-byte header and values. Table block (reply 13): one record block copy.
#pragma once

#include "comstartup.h"
#include "cstr.h"
#include "debugshowstate.h"
#include "scrdata.h"

#include <cstdint>
#include <list>
#include <memory>

class CScrCommTransport;
class CScrScriptRecord;

// Observer of the script's progress. All operations default to doing nothing.
class CScrStateNotify
{
public:
    explicit CScrStateNotify(CScrCommTransport* pEndpoint) : m_pEndpoint(pEndpoint) {}
    virtual ~CScrStateNotify();
    CScrStateNotify(CScrStateNotify const&) = delete;
    CScrStateNotify& operator=(CScrStateNotify const&) = delete;

    // Starts observing; a second call does nothing.
    void Attach();
    bool IsAttached() const { return m_fAttached; }

    virtual void OnRunState(std::uint8_t) {}
    virtual void OnSuspended(bool) {}
    virtual void OnStepCount(std::uint32_t) {}
    virtual void OnStep(std::uint16_t /*uiCurrent*/, std::uint16_t /*uiHighest*/) {}
    virtual void OnScriptState(int) {}
    virtual void OnContinueWait(bool, std::uint8_t /*ubKind*/, std::uint16_t /*uiParam*/) {}
    virtual void OnValueWait(bool, std::uint16_t /*uiParam*/) {}
    virtual void OnStatusDone() {}
    virtual void OnScriptInfo(CStr const& /*sText*/, int /*iNumber*/) {}

protected:
    CScrCommTransport* m_pEndpoint;

private:
    bool m_fAttached = false;
};

// Observer of the log and the recorded tables, and the sink of log and block requests.
// All operations default to doing nothing.
class CScrDataNotify
{
public:
    explicit CScrDataNotify(CScrCommTransport* pEndpoint) : m_pEndpoint(pEndpoint) {}
    // Also withdraws the observer as the sink of a request still pending.
    virtual ~CScrDataNotify();
    CScrDataNotify(CScrDataNotify const&) = delete;
    CScrDataNotify& operator=(CScrDataNotify const&) = delete;

    void Attach();
    void Detach();
    bool IsAttached() const { return m_fAttached; }

    virtual void OnLogRange(std::uint16_t /*uiOldest*/, std::uint16_t /*uiNext*/) {}
    virtual void OnTableRange(std::uint16_t /*uiTable*/, std::uint16_t /*uiFirst*/,
                              std::uint16_t /*uiLast*/, std::uint16_t /*uiPoints*/)
    {
    }
    // The record is the endpoint's, valid during the call; its length, at least 16, lies
    // within the reply.
    virtual void OnLogRecord(char const*) {}
    virtual void OnLogDone() {}
    virtual void OnLogRecordNumber(std::uint16_t) {}
    virtual void OnTableBlock(std::unique_ptr<CScrRecBlock>) {}
    // A link reset dropped the request: no reply will come for it.
    virtual void OnLogGivenUp() {}
    virtual void OnTableBlockGivenUp(std::uint16_t /*uiTable*/, std::uint16_t /*uiBlock*/) {}

protected:
    CScrCommTransport* m_pEndpoint;

private:
    bool m_fAttached = false;
};

class CScrCommTransport : public CScrCommTransportBase, public CDebugShowStateItem
{
public:
    enum : std::uint32_t
    {
        eMaxObservers = 20,
        eLogHeaderSize = 16,
        eMaxLogReply = 0xFFFF,
        eMaxStatusReply = eStatusSize + 8 * 0xFFFFu
    };
    struct STableRange
    {
        std::uint16_t m_uiFirst = 0;
        std::uint16_t m_uiLast = 0;
        std::uint16_t m_uiPoints = 0;
        bool operator==(STableRange const&) const = default;
    };

    CScrCommTransport(CCommDataLink* pLink, int iModule);
    ~CScrCommTransport() override;

    // Each request answers false when the link's send queue refused it; then nothing was
    // sent and nothing changed.
    // The module sends its status only on a change: one that took up a run goes on asking.
    bool ReqStatus();
    // The reply goes to the sink; a second request before it replaces the sink.
    bool ReqLogData(std::uint32_t ulFirst, CScrDataNotify* pSink);
    bool ReqTableBlock(std::uint16_t uiTable, std::uint16_t uiBlock, CScrDataNotify* pSink);
    // Takes the program over, also when it is refused. A program larger than the module
    // takes is refused.
    bool ExecuteScript(std::unique_ptr<char[]> pProgram, unsigned long ulSize, int iState);
    bool Continue() { return SendCommand(eContinue); }
    bool ContinueData(float fValue);
    bool Skip() { return SendCommand(eSkip); }
    bool Suspend() { return SendCommand(eSuspend); }
    bool Resume() { return SendCommand(eResume); }
    bool Cancel() { return SendCommand(eCancel); }
    bool DoneScript();

    void SetScriptInfo(CStr const& sText, int iNumber);
    void SetScriptState(int iState);
    void ClearScriptNumber() { m_iScriptNumber = 0; }
    CStr const& GetScriptText() const { return m_sScriptText; }
    int GetScriptNumber() const { return m_iScriptNumber; }
    int GetScriptState() const { return m_iScriptState; }

    std::uint8_t GetRunState() const { return m_aubStatus[4]; }
    std::uint16_t GetStep() const { return LoadU16(m_aubStatus + 6); }
    bool IsStatusReceived() const { return m_fStatusReceived; }
    STableRange const& GetTableRange(std::uint16_t uiTable) const { return m_aRanges[uiTable]; }

    // The record is not owned; null detaches it.
    void SetScriptRecord(CScrScriptRecord* pRecord) { m_pScriptRecord = pRecord; }
    CScrScriptRecord* GetScriptRecord() const { return m_pScriptRecord; }

    // A full list ignores the observer. After a first status the observer is brought up to
    // date at once.
    void AddStateNotify(CScrStateNotify* pNotify);
    void RemoveStateNotify(CScrStateNotify* pNotify);
    void AddDataNotify(CScrDataNotify* pNotify);
    void RemoveDataNotify(CScrDataNotify* pNotify);
    // A sink that goes away before its reply.
    void ForgetSink(CScrDataNotify* pSink);

    // CCommTransport
    void ResetChannel() override;
    char* GetMemory(unsigned char ubID, unsigned long ulSize) override;
    void MessageRecieved(unsigned char ubID, char* pData, unsigned long ulSize) override;
    void MessageSent(unsigned char ubID, char const* pData, unsigned long ulSize) override;
    void MessageReset(unsigned char ubID, char const* pData, unsigned long ulSize) override;
    void DiscardMemory(unsigned char ubID, char* pData, unsigned long ulSize) override;

    // CDebugShowStateItem
    CStr const* GetDebugName() const override { return &m_sDebugName; }
    void ShowState(std::ostream&) const override {}

private:
    bool SendCommand(unsigned char ubID);
    void DecodeStatus(unsigned char const* pub, unsigned long ulSize);
    void DecodeLog(unsigned char const* pub, unsigned long ulSize);
    void DecodeBlock(std::unique_ptr<char[]> pData, unsigned long ulSize);
    void ReleaseProgram(char const* p);
    template <typename TFn> void EachState(TFn const& fn);
    template <typename TFn> void EachData(TFn const& fn);

    unsigned char m_aubStatus[eStatusSize] = {};
    bool m_fStatusReceived = false;
    STableRange m_aRanges[eMaxTables];
    unsigned char m_aubLogRequest[4] = {};
    unsigned char m_aubBlockRequest[SReqTableBlock::eSize] = {};
    unsigned char m_aubValue[4] = {};
    CStr m_sScriptText;
    int m_iScriptNumber = 0;
    int m_iScriptState = -1;
    CScrStateNotify* m_apState[eMaxObservers] = {};
    CScrDataNotify* m_apData[eMaxObservers] = {};
    CScrDataNotify* m_pLogSink = nullptr;
    // The sink whose reply is being walked: it may go away between two records.
    CScrDataNotify* m_pLogDelivering = nullptr;
    CScrDataNotify* m_pBlockSink = nullptr;
    CScrScriptRecord* m_pScriptRecord = nullptr;
    CStr m_sDebugName;
    // Programs handed to the link, each kept until it comes back sent or dropped.
    std::list<std::unique_ptr<char[]>> m_Programs;
};
