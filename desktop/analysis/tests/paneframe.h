// A view frame for pages made on their own, without a frame's own set-up.
#pragma once

#include "viewframe.h"

class CPaneFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
};
