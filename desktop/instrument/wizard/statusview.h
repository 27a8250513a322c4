// CStatusView: the pane at the bottom of a unit's frames that shows the unit's live state.
// The frame owns it and places it with its own height; the analysis builds the real one.
#pragma once

#include "vxview.h"

class CStatusView : public CVXView
{
public:
    using CVXView::CVXView;

    // The height the pane wants at the bottom of its frame.
    virtual int GetPreferredHeight() const = 0;
};
