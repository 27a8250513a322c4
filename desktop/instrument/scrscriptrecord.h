// CScrScriptRecord: the record a unit keeps of its service-test runs, as its script channel
// sees it: the channel marks where a run starts and where it ends. The unit's script log
// document implements it and outlives the channel's use of it.
#pragma once

#include "datetime.h"

class CScrScriptRecord
{
public:
    virtual ~CScrScriptRecord() = default;

    // A script program has been handed to the link at tStart.
    virtual void StartRun(TTime64 tStart) = 0;
    // The desktop has told the module that the run is over.
    virtual void EndRun() = 0;
};
