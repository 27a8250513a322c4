// CLiveGraphBase: what the run header needs of the live graph of a run: which unit it shows
// and printing it. The graph views of the analysis derive from it; the header never owns one.
#pragma once

#include "vxview.h"

class CLiveGraphBase : public CVXDrawView
{
public:
    using CVXDrawView::CVXDrawView;

    // The graph shows that unit's data from now on.
    virtual void SetUnit(int iUnit) { m_nUnit = iUnit; }
    virtual void Print() = 0;

    int GetUnit() const { return m_nUnit; }

protected:
    int m_nUnit = 0;
};
