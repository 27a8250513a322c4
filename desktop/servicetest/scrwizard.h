// The wizards of a unit's service-test windows: CServiceTestWizard runs a service test
// (state 1 the choice of the document, state 2 the run), CServiceTestDegasWizard a test of
// the unit's degasser and CUserDiagWizard a user diagnostic made from a template. Each is a
// part of the unit's state file (its own segment), written after every change, so that a
// run still going on in the module is taken up after a restart; between Start and End it
// holds the unit busy and one count of the resume lock. Its controller owns it.
//
// CServiceTestSamplesData: the one document a run works on, with the unit's script family
// and the stop flag of a scheduled run.
#pragma once

#include "analysissamplesdata.h"
#include "coordsubset.h"
#include "wizzardstate.h"

#include <cstdint>
#include <functional>
#include <memory>

class CInstConfigBase;
class CReportDest;
class CScrCommTransport;
class CScrSample;
class CServiceTestAnalysisState;
class CUnitScriptLog;
class CWizardHeader;

class CServiceTestSamplesData : public CAnalysisSamplesData
{
public:
    enum : std::uint32_t
    {
        eSelectMask = 8
    };

    CServiceTestSamplesData(std::uint32_t iFamily, std::uint16_t uwSubset);

    // The stop flag cleared, then the base's reset.
    void Reset();
    void SetStopFlag(bool f) { m_fStop = f; }
    bool GetStopFlag() const { return m_fStop; }
    void SetOneValue(std::uint8_t ub) override { m_fStop = ub != 0; }
    bool ChooseSampleFiles(std::uint32_t f, bool fSeveral) override;
    void OpenSample(std::uint32_t i, CFileSpec const& path, int iMode, bool fOnlyExisting,
                    std::uint16_t uwDocType) override;

    // Nothing when slot i holds a document or the file is empty; a file that does not open
    // (or, checked, one whose path is not complete) leaves the slot empty after its message.
    void AssignSample(std::uint32_t i, CFileSpec const& file, int iMode, bool fCheck);
    // The operator's choice of a document of the family for slot i; false when cancelled or
    // refused.
    bool ChooseSample(std::uint32_t i);
    CScrSample* GetScrSample(std::uint32_t i) const;

    std::uint32_t GetFamily() const { return m_iFamily; }
    std::uint16_t GetSubset() const { return m_uwSubset; }

private:
    std::uint32_t m_iFamily;
    std::uint16_t m_uwSubset;
    bool m_fStop = false;
};

class CServiceTestWizard : public CWizzardHandler, public CCoordSubset
{
public:
    enum : std::int16_t
    {
        eNoState = 0,
        eSelectState = 1,
        eRunState = 2,
        eEndedState = -1
    };
    enum : std::int16_t
    {
        eEventRepeat = 0,
        eEventForward = 1,
        eEventOther = 2,
        eEventClose = 3
    };
    enum : int
    {
        eServiceTest = 0,
        eDegasTest = 1,
        eUserDiag = 2,
        eSchedDiag = 3
    };
    enum : std::uint16_t
    {
        eServiceTestSubset = 1055,
        eDegasSubset = 1049,
        eUserDiagSubset = 1058,
        eSchedDiagSubset = 1059
    };
    enum : std::uint8_t
    {
        eVersion = 3
    };
    enum : unsigned int
    {
        eRepeatText = 2025,
        eForwardText = 2030,
        eCloseText = 2028,
        eCancelText = 2027,
        eResultFolderKind = 4
    };

    // fCreateNow: the samples list is made and the record read at once (the derived wizards
    // always do). The unit's log monitor gives the run its log and step lines; may be null.
    CServiceTestWizard(int iKind, CScrCommTransport* pChannel, CUnitScriptLog* pLogMonitor,
                       std::shared_ptr<CInstConfigBase> pUnit, bool fCreateNow);
    ~CServiceTestWizard() override;

    // CWizzardHandler
    void OnButton1() override;
    void OnButton3() override;
    void Start() override;
    void Stop() override;
    void OnButton(int iButton) override;
    CWizzardState* CreateState(std::int16_t nId) override;
    CVXFrameInterface* CreateView(CWizzardView* pView) override;
    void OnStateChanged() override { Refresh(); }

    // CCoordSubset
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return eVersion; }
    std::int16_t GetSubsetId() override;

    void CreateSamplesList();
    // Takes up a run read from the record: true when it goes on.
    bool Reattach();
    // Writes the record unless the wizard is still reading it.
    void Refresh();
    void SetupButtons(std::int16_t nState);
    bool IsRunState() const { return m_nStateId == eRunState; }
    bool HasState() const { return m_nStateId != eNoState && m_nStateId != eEndedState; }
    bool IsActive() const { return HasState(); }
    void SetPromptPanel(CWizardHeader* pPanel);
    CWizardHeader* GetPromptPanel() const { return m_pPromptPanel; }

    int GetKind() const { return m_iKind; }
    std::uint16_t& GetRunningNumber() { return m_wRunningNumber; }
    std::shared_ptr<CServiceTestSamplesData> const& GetSamples() const { return m_pSamples; }
    std::shared_ptr<CReportDest> const& GetReportDest() const { return m_pReportDest; }
    CScrCommTransport* GetChannel() const { return m_pChannel; }
    std::shared_ptr<CInstConfigBase> const& GetUnit() const { return m_pUnit; }
    bool IsLoading() const { return m_fLoading; }
    // The run state while state 2 is current, else null.
    CServiceTestAnalysisState* GetRunState() const;

protected:
    // The run of the document in slot 0; fnStartNext: what its end starts (a scheduled run).
    CWizzardState* CreateRunState(std::function<void()> fnStartNext);

private:
    void HoldResumeLock(bool fHold);

    std::shared_ptr<CReportDest> m_pReportDest;
    bool m_fLoading = true;
    std::shared_ptr<CServiceTestSamplesData> m_pSamples;
    CScrCommTransport* m_pChannel;
    CUnitScriptLog* m_pLogMonitor;
    int m_iKind;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::uint16_t m_wRunningNumber = 0;
    CWizardHeader* m_pPromptPanel = nullptr;
    bool m_fLocked = false; // holds a count of the resume lock
};

class CServiceTestDegasWizard : public CServiceTestWizard
{
public:
    CServiceTestDegasWizard(CScrCommTransport* pChannel, CUnitScriptLog* pLogMonitor,
                            std::shared_ptr<CInstConfigBase> pUnit)
        : CServiceTestWizard(eDegasTest, pChannel, pLogMonitor, std::move(pUnit), true)
    {
    }
};

class CUserDiagWizard : public CServiceTestWizard
{
public:
    CUserDiagWizard(CScrCommTransport* pChannel, CUnitScriptLog* pLogMonitor,
                    std::shared_ptr<CInstConfigBase> pUnit)
        : CServiceTestWizard(eUserDiag, pChannel, pLogMonitor, std::move(pUnit), true)
    {
    }
};
