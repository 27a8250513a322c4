// CInstrument: the desktop's model of one unit (one analysis module of the connected
// instrument). It keeps the last manual-channel record (64 bytes) and operation-channel
// record (88 bytes) of its module, compares each new one with it and tells its sinks only
// what changed; it sends the unit's own manual requests (valves, busy lamp, the answer to the
// instrument's query) and keeps the prompt the analysis states show. Made and held by the
// instrument system; it keeps alive the channel endpoints, the script channel, the
// configuration and the system's context object it was given, and hands them out.
//
// CManualSnk (valves, pressure, temperature) and COperationSnk (progress of an analysis or
// calibration) are the views' and wizards' side: each binds once to a unit, is replayed the
// whole current state, and leaves the unit's list in its destructor. The unit never owns
// them; a sink may leave while it is being told something, and nobody else is skipped.
#pragma once

#include "comfe.h"
#include "cstr.h"
#include "instconfig4170.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScrCommTransport;
// What the owning instrument system shares among its units; opaque here.
class CInstSystemContext;

class CInstrument;

class CManualSnk
{
public:
    CManualSnk() = default;
    virtual ~CManualSnk();
    CManualSnk(CManualSnk const&) = delete;
    CManualSnk& operator=(CManualSnk const&) = delete;

    virtual void OnTemperature(float) {}
    virtual void OnValve(int, bool) {}
    virtual void OnPressure(float) {}
    virtual void OnUpdateDone() {}

    // Binds the sink once; a live unit then replays its whole state to it.
    void SetInstrument(std::weak_ptr<CInstrument> pUnit);
    void Refresh();
    std::shared_ptr<CInstrument> GetInstrument() const { return m_pUnit.lock(); }

private:
    std::weak_ptr<CInstrument> m_pUnit;
    bool m_fBound = false;
};

class COperationSnk : public CComOperFENotify
{
public:
    COperationSnk() = default;
    ~COperationSnk() override;

    virtual void OnPrompt(CStr const&, CStr const&, std::uint8_t) {}
    // Status, operation, stage, step.
    virtual void OnOperationStatus(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    virtual void OnWaitState(std::uint32_t) {}
    virtual void OnDataCountChanged() {}
    // Seconds, shown.
    virtual void OnElapsedTime(std::uint32_t, bool) {}
    // Current purge or cycle, number to run, shown.
    virtual void OnCycleCount(std::uint32_t, std::uint32_t, bool) {}
    // The two values, the status word.
    virtual void OnEquilibration(double, double, std::uint32_t) {}
    // The two readings, shown.
    virtual void OnReadings(double, double, bool) {}
    // Oldest kept and next log entry of the unit's script log.
    virtual void OnLogNumbers(std::uint16_t, std::uint16_t) {}
    virtual void OnUpdateDone() {}

    void SetInstrument(std::weak_ptr<CInstrument> pUnit);
    void Refresh();
    std::shared_ptr<CInstrument> GetInstrument() const { return m_pUnit.lock(); }

private:
    std::weak_ptr<CInstrument> m_pUnit;
    bool m_fBound = false;
};

class CInstrument : public CInstConfigData
{
public:
    using SManualRecord = CComManualTypes::SHardwareModule;
    using SOperRecord = CComOperTypes::SOperationAMState;
    enum : unsigned int
    {
        eQueryText = 30137
    };
    enum : std::uint32_t
    {
        eLEDOff = 0,
        eLEDBusy = 1,
        eLEDOperating = 2
    };

    CInstrument(std::shared_ptr<CComInitFE> pInitFE, std::shared_ptr<CComManualFE> pManualFE,
                std::shared_ptr<CComOperFE> pOperFE, std::shared_ptr<CScrCommTransport> pScriptFE,
                std::shared_ptr<CInstConfig4170> pConfig,
                std::shared_ptr<CInstSystemContext> pContext, SManualRecord const& manual,
                SOperRecord const& oper);
    ~CInstrument() override;

    void OnHardwareState(SManualRecord const& record);
    void OnOperationState(SOperRecord const& record);

    void SetPrompt(CStr const& sFirst, CStr const& sSecond, std::uint8_t ubValue);
    void ClearPrompt();

    bool OpenValve(int iValve);
    bool CloseValve(int iValve);
    void UpdateBusyLED();

    std::weak_ptr<CComInitFE> GetInitFE() const { return m_pInitFE; }
    std::weak_ptr<CComManualFE> GetManualFE() const { return m_pManualFE; }
    std::weak_ptr<CComOperFE> GetOperFE() const { return m_pOperFE; }
    std::weak_ptr<CScrCommTransport> GetScriptFE() const { return m_pScriptFE; }
    std::shared_ptr<CInstConfig4170> const& GetConfig() const { return m_pConfig; }
    std::shared_ptr<CInstSystemContext> const& GetSystemContext() const { return m_pContext; }

    std::uint8_t GetModule() const { return m_ubModule; }
    std::uint32_t GetOperationStatus() const;
    std::uint32_t GetAnalysisDataCount() const;
    std::uint32_t GetRepeatDataCount() const;
    // Cycles whose equilibration points the unit can give so far.
    std::uint32_t GetEquilibrationCycleCount() const;
    double GetPressure() const;
    double GetTemperature() const;
    bool IsQueryAnswered() const { return m_fQueryAnswered; }
    SManualRecord const& GetManualRecord() const { return m_Manual; }
    SOperRecord const& GetOperRecord() const { return m_Oper; }

    // CInstConfigData
    void OnBusyChanged(bool) override { UpdateBusyLED(); }
    void OnOperatingChanged(bool) override { UpdateBusyLED(); }

private:
    friend class CManualSnk;
    friend class COperationSnk;

    // A sink list with the positions of the notifications running over it, which a removal
    // moves back so that nobody is skipped or told twice.
    template <class TSink> struct SSinkList
    {
        std::vector<TSink*> m_apSinks;
        std::vector<std::size_t*> m_apPositions;
        TSink* m_pReplayed = nullptr;

        void Remove(TSink* pSink);
        template <class F> void ForEach(F fn);
    };

    void AddManualSink(CManualSnk* pSink);
    void RemoveManualSink(CManualSnk* pSink);
    void ReplayManual(CManualSnk* pSink);
    void AddOperationSink(COperationSnk* pSink);
    void RemoveOperationSink(COperationSnk* pSink);
    void ReplayOperation(COperationSnk* pSink);
    void AnswerQuery();

    // One group of the operation record told to one sink.
    void TellStatus(COperationSnk* p) const;
    void TellWait(COperationSnk* p) const;
    void TellTime(COperationSnk* p) const;
    void TellCycles(COperationSnk* p) const;
    void TellEquilibration(COperationSnk* p) const;
    void TellReadings(COperationSnk* p) const;
    void TellLogNumbers(COperationSnk* p) const;
    void TellPrompt(COperationSnk* p) const;

    std::shared_ptr<CComInitFE> m_pInitFE;
    std::shared_ptr<CComManualFE> m_pManualFE;
    std::shared_ptr<CComOperFE> m_pOperFE;
    std::shared_ptr<CScrCommTransport> m_pScriptFE;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstSystemContext> m_pContext;
    SManualRecord m_Manual;
    SOperRecord m_Oper;
    SSinkList<CManualSnk> m_ManualSinks;
    SSinkList<COperationSnk> m_OperSinks;
    std::uint8_t m_ubModule;
    CStr m_sPromptFirst;
    CStr m_sPromptSecond;
    std::uint8_t m_ubPromptValue = 0;
    bool m_fPromptChanged = false;
    bool m_fQueryAnswered = false;
};
