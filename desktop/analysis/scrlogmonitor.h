// CScrLogMonitor: the unit's run log, which passes the instrument's log lines of a run into
// the sample's log. Only what a run asks of it; the service-test side owns the real one
// and installs the finder. Without a finder, or for a unit without one, runs skip it.
#pragma once

#include <memory>

class CSampleLog;
class CSampleLogItem;

class CScrLogMonitor
{
public:
    virtual ~CScrLogMonitor() = default;
    // Null drops the reference.
    virtual void SetSampleLog(std::weak_ptr<CSampleLog> pLog) = 0;
    virtual void BeginRun(CSampleLogItem const& item) = 0;

    // The run log of the unit at the index (unit number - 1), or null.
    using TFinder = CScrLogMonitor* (*)(int iUnitIndex);
    static void SetFinder(TFinder pfn);
    static CScrLogMonitor* Find(int iUnitIndex);
};
