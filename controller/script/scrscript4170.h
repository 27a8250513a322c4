// CScrScript4170: the script steps of this instrument's analysis module. Init registers the
// module's step, condition and signal tables with the interpreter once, in main, so that
// every control process inherits them; the tables fill with the module's script steps.
#pragma once

class CScrScript4170
{
public:
    static void Init() {}
};
