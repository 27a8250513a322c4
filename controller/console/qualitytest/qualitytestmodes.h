// CQualityTestModes: the instrument's restricted modes with the quality-test menu behind the
// quality-test access code. The menu lies above the restricted modes' library, so this is
// the class the control process makes.
#pragma once

#include "restrictedmodes.h"

class CQualityTestModes : public CRestrictedModes
{
public:
    using CRestrictedModes::CRestrictedModes;

    void EnterQltyTestMenu(CController& controller) override;
};
