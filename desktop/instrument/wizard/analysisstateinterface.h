// CAnalysisStateInterface: how the run header's confirmations act on the state that follows
// a run (an analysis or a service-test state implements it). The header keeps it while the
// state runs and never owns it.
#pragma once

class CAnalysisStateInterface
{
public:
    virtual ~CAnalysisStateInterface() = default;

    // Confirmation kind 0.
    virtual void CancelRun() {}
    // Kinds 1, 2 and 3.
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual void Skip() {}
    // The prompt value a unit's check box starts with for the kind; in a run of one selected
    // unit, whether that unit is acted on.
    virtual bool GetUnitMark(int iKind, int iUnit) = 0;
    // Whether confirmations of kind 0, of kinds 1 and 2, and of kind 3 let the user check the
    // units acted on.
    virtual bool AsksUnitsToCancel() { return true; }
    virtual bool AsksUnitsToSuspendOrResume() { return true; }
    virtual bool AsksUnitsToSkip() { return true; }
};
