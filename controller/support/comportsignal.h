// The real-time signal that hands the serial terminal port between the console process and
// a control process: the control process's processor test sends it once before it takes the
// port and once after it gives it back; the console process toggles its use of the port.
#pragma once

// Not the board's signal 28: that is SIGWINCH here, which every terminal resize would send.
int COMPortSignal();
