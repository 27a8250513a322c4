// The script channels of demo mode's simulated instrument, one per module (channel 4 +
// module): CScrCommTransportSim takes a service-test program, runs one step a second (the
// first half a second after the program came), keeps the recorded tables filled with
// generated values and reports its status as a controller does. Steps it does not run
// itself go to the step simulation (CScrStepSim), which the demo physical layer is. Owned
// by the demo physical layer, on its far data link.
//
// Status (message 11): 28 bytes, all 0 but u8 run state at 4 (0 idle, 1 running, 3 done,
// 4 cancelled), u8 suspended at 5, u16 current step number at 6, u16 largest step number
// at 8, u16 tables n at 26; then per table u16 first block held, u16 last block, u16 points
// in the last block, 2 bytes 0. One status is in flight at a time; a change meanwhile sends
// one more when it has gone. A step whose header or parameters run past the program ends
// it; a record-now step sets at most as many values as its table holds.
#pragma once

#include "comstartup.h"
#include "scrdata.h"
#include "tm1shot.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class CScrCommTransportSim;

class CScrStepSim
{
public:
    virtual ~CScrStepSim() = default;
    // A step the channel does not run itself; pParams holds ulLength bytes.
    virtual void Execute(CScrCommTransportSim* pChannel, std::uint32_t ulCode,
                         std::uint32_t ulLength, unsigned char const* pParams) = 0;
    // Steps run only while this answers true.
    virtual bool CanStep() = 0;
    // True when it has recorded the point of a record-now step itself.
    virtual bool RecordPoint(CScrCommTransportSim* pChannel, std::uint16_t uiTable,
                             std::uint16_t uiCount, unsigned char const* pParams) = 0;
};

class CScrCommTransportSim : public CScrCommTransportBase, public CTimeOneShotEvH
{
public:
    enum : std::uint32_t
    {
        eNumBlocks = 256,
        eFirstStepMs = 500,
        eStepMs = 1000
    };
    enum ERunState : std::uint8_t
    {
        eIdle = 0,
        eRunning = 1,
        eFinished = 3,
        eCancelled = 4
    };

    CScrCommTransportSim(CCommDataLink* pLink, int iModule, CScrStepSim* pStepSim);
    ~CScrCommTransportSim() override;

    // CCommTransport
    char* GetMemory(unsigned char ubID, unsigned long ulSize) override;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ulSize) override;
    void DiscardMemory(unsigned char ubID, char* p, unsigned long ulSize) override;
    void MessageSent(unsigned char ubID, char const* p, unsigned long ulSize) override;
    void MessageReset(unsigned char ubID, char const* p, unsigned long ulSize) override;

    // The step timer, and request 4.
    void TimeExpired() override;

    // Recorder operations of the steps; each is followed by one status.
    void RecSetNumTables(std::uint16_t uiTables);
    void RecSetupTable(std::uint16_t uiTable, std::uint16_t uiValues);
    // Fills the table's next point (with at most the table's values per point) and stores
    // it; the point's time stamp is the recorder's unless fill sets another after storing.
    void RecStorePoint(std::uint16_t uiTable,
                       std::function<void(CScrRecPoint& point, std::uint16_t uiValues)> const& fill,
                       bool fTimeOne = false);

    CScrRecBlockSet& GetRecorder() { return m_Recorder; }
    unsigned char const* GetStatusHeader() const { return m_aubStatus; }
    bool HasProgram() const { return m_fProgram; }

private:
    void SendStatus();
    void BeginRecorderOp() { ++m_uiNesting; }
    void EndRecorderOp();
    void RunStep(std::uint32_t ulCode, std::uint32_t ulLength, unsigned char const* pParams);
    void EndProgram();
    void ReleaseBlock(char const* p);

    CScrRecBlockSet m_Recorder;
    unsigned char m_aubStatus[eStatusSize] = {};
    std::uint16_t m_uiNesting = 0;
    bool m_fStatusInFlight = false;
    bool m_fStatusAgain = false;
    std::vector<unsigned char> m_StatusMessage;
    // The program: its bytes, whether there is one (an empty one is a program too).
    std::vector<unsigned char> m_Program;
    bool m_fProgram = false;
    std::vector<unsigned char> m_Incoming;
    std::size_t m_uiStep = 0;
    std::size_t m_uiEnd = 0;
    std::uint16_t m_uiRepeatCount = 0;
    std::size_t m_uiRepeatStart = 0;
    bool m_fCancelled = false;
    CTimeOneShot m_StepTimer;
    CScrStepSim* m_pStepSim;
    int m_iMinValue = 0;
    int m_iMaxValue = 10;
    unsigned char m_aubLogRequest[4] = {};
    unsigned char m_aubBlockRequest[SReqTableBlock::eSize] = {};
    std::list<std::unique_ptr<char[]>> m_Blocks;
};
