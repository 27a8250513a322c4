// CScrSystemArm: the script system of one module slot as its control process sees it. The
// virtual console hands it the module pipe when the script command code arrives there, and
// the script system reads the command that follows the code and keeps it.
//
// Owned by the module's shared block; only the pipe-reading side is needed by the console.
#pragma once

class CScrSystemArm
{
public:
    virtual ~CScrSystemArm() = default;
    // Reads the rest of one script command from the pipe (the code byte is already read).
    virtual void ReadPipeCommand(int iPipe) = 0;
};
