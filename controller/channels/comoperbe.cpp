/*
 * Answers requests for states, logs and cycle data from the modules' shared blocks, and turns
 * commands into calls on the keypad object. A command that starts an operation or a calibration
 * step resolves its module number, saves and changes the module's state with Mark, sends its key,
 * and calls Undo if the key did not go out. The reported status joins two sources: the operation
 * code in the shared block says whether the module is running, and the done flag kept here says
 * how an idle module is described.
 */
#include "comoperbe.h"

#include "keycode.h"
#include "operation.h"
#include "physicalkeypad.h"
#include "protorecords.h"
#include "scrlogmonitor.h"
#include "sharedsetup.h"
#include "tmtimer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using SAMState = CComOperTypes::SOperationAMState;

// The numbers serve twice: they go out in the equilibration reply as they are, and less one they
// index m_aEquilibration.
enum : std::uint32_t
{
    eKindP1 = 1,
    eKindP2 = 2
};
} // namespace

CComOperBE::CComOperBE(CCommDataLink* pLink, CPhysicalKeyPad* pKeyPad, SAMLink const& amLink)
    : CComOperBaseBE(pLink), m_pKeyPad(pKeyPad), m_AMLink(amLink)
{
    // The set-up pointer can be null, and then the unit is left alone.
    if (SSharedSetup* const pSetup = SUnitSelections::Instance()->m_pSharedSetup)
        pSetup->m_ePressureUnit = NNamedValues::EValue(800);
}

void CComOperBE::SetLogMonitor(int iModule, CScrLogMonitor* pMonitor)
{
    // The cast turns a negative number into a very large one, so a single comparison rejects both
    // ends of the range.
    if (static_cast<unsigned>(iModule) < SAMLink::eMaxModules)
        m_apLogMonitor[iModule] = pMonitor;
}

// Gate for the handlers that take a signed module number: they do nothing when it returns -1. With
// two modules present, 0 and 1 pass and 3 gives -1.
int CComOperBE::Module(signed char sbModule) const
{
    // Taken unsigned: -1 is 255 here and fails like any other number above 5.
    unsigned const uiModule = static_cast<unsigned char>(sbModule);
    return m_AMLink.IsPresent(uiModule) ? static_cast<int>(uiModule) : -1;
}

void CComOperBE::Wait(unsigned long ulMs)
{
    // A scale below 1 counts as 1, so a slowed time base never lengthens the wait. At scale 10, a
    // wait of 1000 ms sleeps for 100000 microseconds, a tenth of a second.
    double const dScale = std::max(TimeScale(), 1.0);
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long long>(1000.0 * ulMs / dScale)));
}

// ---- operation state ----

void CComOperBE::UpdateOperationState(unsigned uiModule)
{
    SSharedAnalysisInfo const* const pData =
        m_AMLink.Analysis(uiModule, STaskUIShared::eRunningOperation);
    SAMState state;
    // The block's state is copied first and the fields below are then set over it; in the other
    // order the copy would wipe them out.
    CopyWords(state, pData->m_sState);
    // One read serves both counts, so they agree even if the block changes meanwhile.
    std::uint32_t const ulPoints = pData->m_uiCycles;
    state.Set(SAMState::culDataPoints, ulPoints);
    state.Set(SAMState::culCurrentDataPoints, ulPoints);
    state.Set(SAMState::culRepeatDataPoints, std::uint32_t{pData->m_uiReportCycles});
    // The operation code outranks the done flag: a cancelled module still reports running until
    // its code returns to eNone.
    if (pData->m_eOperation != NOperation::eNone)
        state.Set(SAMState::culOperationStatus, std::uint32_t{SAMState::eStatusRunning});
    else
    {
        state.Set(SAMState::culOperationKind, std::uint32_t{SAMState::eKindIdle});
        // With no operation left, a flag still at eDoneStarted means that the started work has
        // ended, so finished is the default. It stays so until DoneToIdle or another command
        // changes the flag.
        std::uint32_t ulStatus = SAMState::eStatusFinished;
        if (m_aulDone[uiModule] == eDoneCancelled)
            ulStatus = SAMState::eStatusCancelled;
        else if (m_aulDone[uiModule] == eDoneIdle)
            ulStatus = SAMState::eStatusIdle;
        state.Set(SAMState::culOperationStatus, ulStatus);
    }
    m_sReply.SetModule(uiModule, state);
}

void CComOperBE::ReqOperState()
{
    std::uint32_t const ulCount = m_AMLink.NumberOfAMs();
    m_sReply.Set(SOperationState::culModuleCount, ulCount);
    for (std::uint32_t ui = 0; ui < eMaxModules; ++ui)
    {
        // Entries past the module count are blanked, so a record from an earlier reply cannot
        // linger there.
        if (ui >= ulCount)
        {
            m_sReply.SetModule(ui, SAMState{});
            continue;
        }
        UpdateOperationState(ui);
        // The log numbers are not in the shared block, so the record just stored is taken out
        // again, completed and put back. A module without a log ring reports 0 for both.
        SAMState state = m_sReply.GetModule(ui);
        CScrLogMonitor const* const pMonitor = m_apLogMonitor[ui];
        state.Set(SAMState::culOldestLog,
                  pMonitor ? std::uint32_t{pMonitor->GetOldestLogNumber()} : 0u);
        state.Set(SAMState::culNextLog,
                  pMonitor ? std::uint32_t{pMonitor->GetNextLogNumber()} : 0u);
        m_sReply.SetModule(ui, state);
    }
    RcvOperState(m_sReply);
}

// ---- logs and calibration ----

void CComOperBE::ReqLogData(unsigned short const& uiRecord, unsigned char const& ubModule)
{
    if (!m_AMLink.IsPresent(ubModule) || !m_apLogMonitor[ubModule])
        return;
    char* pData = nullptr;
    // CopyData hands over a buffer that this method must free, which it does only after the reply
    // has used it. If the pointer stays null, the delete does nothing.
    unsigned short const uiSize = m_apLogMonitor[ubModule]->CopyData(uiRecord, &pData);
    RcvLogData(uiSize, pData);
    delete[] pData;
    if (m_pKeyPad)
        m_pKeyPad->ClearMessageQueue(ubModule);
}

void CComOperBE::SendCalibrationReply(unsigned uiModule)
{
    RcvCalibration(MakeCalibrationRecord(m_AMLink.Status(uiModule)->m_sCalibration));
}

void CComOperBE::ReqCalibration(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        SendCalibrationReply(static_cast<unsigned>(iModule));
}

void CComOperBE::SendCalibration(SCalibration const& calibration, signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule < 0)
        return;
    SCalibrationData const data = MakeCalibrationData(calibration);
    // A record the module would refuse never reaches the replies; the key still goes, so
    // that the module's control process reports the refusal in its log.
    if (data.IsAcceptable())
    {
        SAMStatus* const pStatus = m_AMLink.Status(static_cast<unsigned>(iModule));
        // The record is replaced under the block's semaphore, so a process that also takes it sees
        // the old calibration or the new one, never a mixture.
        pStatus->m_Semaphore.Obtain();
        pStatus->m_sCalibration = data;
        pStatus->m_Semaphore.Release();
    }
    if (m_pKeyPad)
        m_pKeyPad->SetAMCalibration(iModule, data);
}

// Shared body of the two calibrations that wait. The reply goes out whether or not the key was
// sent and whether or not the calibration time moved, so the requester gets an answer in each
// case.
void CComOperBE::CalibrateAndWait(unsigned uiModule, float fValue, bool fTemperature)
{
    SCalibrationData const& calibration = m_AMLink.Status(uiModule)->m_sCalibration;
    // This must stay a reference into the shared block: a copy would never show the new time.
    std::int32_t const& lTime =
        fTemperature ? calibration.m_lTemperatureOffsetTime : calibration.m_lPressureScaleTime;
    // Taken before the key goes out; read later, it might already be the new time, and the change
    // would be missed.
    std::int32_t const lBefore = lTime;
    // Without an operation code, Mark changes only the done flag, so the module is not shown as
    // running for this.
    SMark const mark = Mark(uiModule, nullptr);
    int const iModule = static_cast<int>(uiModule);
    bool const fSent =
        m_pKeyPad && (fTemperature ? m_pKeyPad->CalibrateTemperatureOffset(iModule, fValue)
                                   : m_pKeyPad->CalibratePressureScale(iModule, fValue));
    if (fSent)
    {
        // A time that has moved after the first 1000 ms ends the wait; otherwise one more 1000 ms
        // follows, and the reply then carries whatever the block holds.
        Wait(1000);
        // The time is read again from the block, which the control process writes meanwhile.
        if (*static_cast<std::int32_t const volatile*>(&lTime) == lBefore)
            Wait(1000);
    }
    else
        Undo(mark); // nothing to wait for: the module never got the command
    SendCalibrationReply(uiModule);
}

void CComOperBE::CalibrateTemperatureOffset(float const& fValue, signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        CalibrateAndWait(static_cast<unsigned>(iModule), fValue, true);
}

void CComOperBE::CalibratePressureScale(float const& fValue, signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        CalibrateAndWait(static_cast<unsigned>(iModule), fValue, false);
}

void CComOperBE::ResetPressureCalibration(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule < 0)
        return;
    // Unlike the two calibrations above, this one does not wait, so the reply can still show the
    // values from before the reset.
    SMark const mark = Mark(static_cast<unsigned>(iModule), nullptr);
    if (!m_pKeyPad || !m_pKeyPad->ResetPressureCalibration(iModule))
        Undo(mark);
    SendCalibrationReply(static_cast<unsigned>(iModule));
}

// ---- operations ----

CComOperBE::SMark CComOperBE::Mark(unsigned uiModule, NOperation::EOperation const* peOperation)
{
    SSharedAnalysisInfo* const pData =
        m_AMLink.Analysis(uiModule, STaskUIShared::eRunningOperation);
    // The old values are saved before anything is changed. The initializers are matched to the
    // members of SMark by position, so a change of order there needs the same change here.
    SMark const mark{
        uiModule,          m_aulDone[uiModule],    peOperation != nullptr, pData->m_eOperation,
        pData->m_uiCycles, pData->m_uiReportCycles};
    m_aulDone[uiModule] = eDoneStarted;
    // Any code but idle reports the module as running until its analyzer takes over.
    if (peOperation)
        pData->m_eOperation = *peOperation;
    return mark;
}

void CComOperBE::Undo(SMark const& mark)
{
    if (mark.m_uiModule >= SAMLink::eMaxModules)
        return;
    m_aulDone[mark.m_uiModule] = mark.m_ulDone;
    // The code and the counts go back only if Mark replaced the code. For a mark of the flag
    // alone, restoring them could overwrite counts that a running operation has advanced since.
    if (!mark.m_fOperation)
        return;
    SSharedAnalysisInfo* const pData =
        m_AMLink.Analysis(mark.m_uiModule, STaskUIShared::eRunningOperation);
    pData->m_eOperation = mark.m_eOperation;
    // Mark itself leaves the counts alone; they are restored for StartAnalysis, which clears them
    // after marking.
    pData->m_uiCycles = mark.m_uiCycles;
    pData->m_uiReportCycles = mark.m_uiReportCycles;
}

void CComOperBE::ZeroPressureGauge(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule < 0)
        return;
    NOperation::EOperation const eOperation = NOperation::eOffsetCalibration;
    SMark const mark = Mark(static_cast<unsigned>(iModule), &eOperation);
    // Zero, then Enter twice through the module's zero menu.
    bool const fSent = m_pKeyPad && m_pKeyPad->PressKey(iModule, eKeyZero) &&
                       m_pKeyPad->PressKey(iModule, eKeyEnter) &&
                       m_pKeyPad->PressKey(iModule, eKeyEnter);
    // The chain of keys stops at the first one that fails, and a failure at any of the three takes
    // the mark back.
    if (!fSent)
        Undo(mark);
}

void CComOperBE::CalibrateVolumeOffset(SStartAnalysis const& start, signed char const& sbModule,
                                       signed char const& sbArg)
{
    int const iModule = Module(sbModule);
    if (iModule < 0)
        return;
    NOperation::EOperation const eOperation = NOperation::eOffsetCalibration;
    SMark const mark = Mark(static_cast<unsigned>(iModule), &eOperation);
    if (!m_pKeyPad || !m_pKeyPad->StartFrontEndZeroVolume(iModule, start, sbArg))
        Undo(mark);
}

void CComOperBE::CalibrateVolumeScale(SStartAnalysis const& start, float const& fValue,
                                      signed char const& sbModule, signed char const& sbArg)
{
    int const iModule = Module(sbModule);
    if (iModule < 0)
        return;
    NOperation::EOperation const eOperation = NOperation::eScaleCalibration;
    SMark const mark = Mark(static_cast<unsigned>(iModule), &eOperation);
    if (!m_pKeyPad || !m_pKeyPad->StartFrontEndVolumeScale(iModule, start, fValue, sbArg))
        Undo(mark);
}

void CComOperBE::Continue(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    // No mark is needed, since this only answers an operation that is already under way.
    if (iModule >= 0 && m_pKeyPad)
        m_pKeyPad->PressKey(iModule, eKeyEnter);
}

void CComOperBE::Cancel(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule < 0)
        return;
    if (m_pKeyPad)
    {
        m_pKeyPad->PressKey(iModule, eKeyEscape);
        m_pKeyPad->PressKey(iModule, eKeyEnter);
    }
    // The flag shows in the status only once the operation code is eNone. It replaces
    // eDoneStarted, so that the end is reported as cancelled and not as finished.
    m_aulDone[iModule] = eDoneCancelled;
}

void CComOperBE::DoneToIdle(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    // This acknowledges the end of an operation: a finished or cancelled module reports idle from
    // the next state on.
    if (iModule >= 0)
        m_aulDone[iModule] = eDoneIdle;
}

void CComOperBE::StartAnalysis(SStartAnalysis const& start, signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule < 0)
        return;
    NOperation::EOperation const eOperation = NOperation::eAnalysis;
    SMark const mark = Mark(static_cast<unsigned>(iModule), &eOperation);
    SSharedAnalysisInfo* const pData =
        m_AMLink.Analysis(static_cast<unsigned>(iModule), STaskUIShared::eRunningOperation);
    // The counts are cleared after Mark has saved them, so that Undo can bring them back. Left as
    // they were, the next state would show a running analysis with the points of the previous one.
    pData->m_uiCycles = 0;
    pData->m_uiReportCycles = 0;
    if (!m_pKeyPad || !m_pKeyPad->StartFrontEndAnalysis(iModule, start))
        Undo(mark);
}

// ---- data ----

void CComOperBE::SendVectorReply(unsigned char ubID, unsigned uiModule,
                                 STaskUIShared::EAnalysisRecord eRecord, bool fRepeat)
{
    SSharedAnalysisInfo const* const pData = m_AMLink.Analysis(uiModule, eRecord);
    // The count is read once and held within the arrays, whatever the block holds.
    std::uint32_t const n = std::min<std::uint32_t>(
        fRepeat ? pData->m_uiReportCycles : pData->m_uiCycles, SSharedCollectedData::eMaxCycles);
    // The cycles are copied into vectors of exactly n entries, so a count of 0 sends five empty
    // vectors.
    TFloats vP1(n), vP2(n), vTemperature(n);
    TWords vSeconds(n);
    TBytes vExcluded(n);
    for (std::uint32_t ui = 0; ui < n; ++ui)
    {
        vP1[ui] = pData->m_afP1[ui];
        vP2[ui] = pData->m_afP2[ui];
        vTemperature[ui] = pData->m_afTemperature[ui];
        vSeconds[ui] = pData->m_aulSeconds[ui];
        vExcluded[ui] = pData->m_aubExcluded[ui];
    }
    // The id selects only which reply is sent; the vectors are the same for all four. The default
    // branch serves eRcvRepeatData.
    switch (ubID)
    {
    case eRcvZeroVolumeReportData:
        RcvZeroVolumeReportData(vP1, vP2, vTemperature, vSeconds, vExcluded);
        break;
    case eRcvScaleVolumeReportData:
        RcvScaleVolumeReportData(vP1, vP2, vTemperature, vSeconds, vExcluded);
        break;
    case eRcvAnalysisData:
        RcvAnalysisData(vP1, vP2, vTemperature, vSeconds, vExcluded);
        break;
    default:
        RcvRepeatData(vP1, vP2, vTemperature, vSeconds, vExcluded);
        break;
    }
}

// The second argument has no effect on the answer, here or in the scale report below.
void CComOperBE::ReqZeroVolumeReportData(signed char const& sbModule, signed char const&)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        SendVectorReply(eRcvZeroVolumeReportData, static_cast<unsigned>(iModule),
                        STaskUIShared::eLastOffsetCalibration, false);
}

void CComOperBE::ReqScaleVolumeReportData(signed char const& sbModule, signed char const&)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        SendVectorReply(eRcvScaleVolumeReportData, static_cast<unsigned>(iModule),
                        STaskUIShared::eLastScaleCalibration, false);
}

void CComOperBE::ReqAnalysisData(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        SendVectorReply(eRcvAnalysisData, static_cast<unsigned>(iModule),
                        STaskUIShared::eRunningOperation, false);
}

// Reads the same arrays as ReqAnalysisData, also from the first entry, but stops at the report
// count. With 12 cycles and 5 report cycles, that request sends 12 entries and this one the first
// 5.
void CComOperBE::ReqRepeatData(signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        SendVectorReply(eRcvRepeatData, static_cast<unsigned>(iModule),
                        STaskUIShared::eRunningOperation, true);
}

void CComOperBE::SendEquilibration(std::uint32_t ulCycle, unsigned uiModule, std::uint32_t ulKind)
{
    // A cycle the records cannot hold is a request for nothing.
    if (ulCycle >= SSharedCollectedData::eMaxCycles)
        return;
    SSharedAnalysisInfo const* const pData =
        m_AMLink.Analysis(uiModule, STaskUIShared::eRunningOperation);
    // The kind must be 1 or 2, as its two callers pass it: kind 1 reads element 0 and kind 2
    // element 1, while a kind of 0 would wrap round to a huge index.
    RcvEquilData(ulCycle, pData->m_aulSeconds[ulCycle], ulKind,
                 pData->m_aEquilibration[ulKind - 1].GetEquilibrationPoints(ulCycle));
}

void CComOperBE::ReqP1EquilData(std::uint32_t const& ulCycle, signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        SendEquilibration(ulCycle, static_cast<unsigned>(iModule), eKindP1);
}

void CComOperBE::ReqP2EquilData(std::uint32_t const& ulCycle, signed char const& sbModule)
{
    int const iModule = Module(sbModule);
    if (iModule >= 0)
        SendEquilibration(ulCycle, static_cast<unsigned>(iModule), eKindP2);
}
