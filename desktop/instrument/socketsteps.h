// The socket steps that the application log names (CMsgBox::LogSocketError).
#pragma once

enum ESocketStep : int
{
    eStepBind = 1,
    eStepCloseSocket = 2,
    eStepConnect = 3,
    eStepIoctl = 4,
    eStepRecv = 6,
    eStepSend = 7,
    eStepSendTo = 8,
    eStepSetSockOpt = 10,
    eStepSocket = 11,
    eStepSelect = 13
};
