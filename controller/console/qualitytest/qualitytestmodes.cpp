/*
 * Opens the process's one quality-test menu on the controller's console and ignores its result.
 */
#include "qualitytestmodes.h"

#include "controller.h"
#include "qualitytestmenu.h"

void CQualityTestModes::EnterQltyTestMenu(CController& controller)
{
    SQualityTestMenu::Instance(&controller.GetAnalyzer(), controller.GetConsolePid())
        ->Edit(&controller.GetConsole());
}
