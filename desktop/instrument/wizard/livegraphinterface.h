// CLiveGraphInterface: what the run header needs of the live graph of a run: which unit it
// shows and printing it. The analysis's live graph view (CLiveGraphBase) implements it; the
// header never owns one.
#pragma once

class CLiveGraphInterface
{
public:
    virtual ~CLiveGraphInterface() = default;

    // The graph shows that unit's data from now on.
    virtual void SetUnit(int iUnit) = 0;
    virtual void Print() = 0;
};
