// The controller program's main process: builds the shared blocks, pipes and semaphores,
// starts the console, chain and control processes, and when any of them ends stops the
// others and removes every shared resource it made. It is the only process that removes
// them.
//
// Usage: vtr_app [--settings FILE]. Without a settings file the board's own devices and
// paths are used; on a PC the file names the stand-ins. Ends with 0 after a stop or the end
// of a child, 2 for bad arguments or settings, and 1 when start-up failed (on a PC run that
// includes a desktop link port that cannot be opened).
#pragma once

int ControllerMain(int iArgc, char** ppszArgv);
