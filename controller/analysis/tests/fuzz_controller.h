// One trial of the controller's file readers on outside bytes, chosen by the input's first
// byte:
//   0  a data file, loaded from disk, written at the current version and read back
//   1  a module's options file, read and written again
//   2  the "common" settings file, read and written again
//   3  a calibration file image, decoded and, when whole, encoded back to the same bytes
//   4  a discovery datagram
//   5  Intel HEX records, one a line, as the module's boot loader checks them
//   6  a module chain frame and a calibration's fields, as a module reads them
// and, by the trials of the folders they exercise (they register themselves, fuzztrials.h):
//   7  messages to the link's endpoints: the servers of channels 1-3 over module slots,
//      the start-up channel with a download under way, a module's script channel
//      (controller/channels/tests/fuzz_controllerlink.cpp)
//   8  a module's replies on the chain, as the chain process reads them
//      (controller/chain/tests/fuzz_chainreplies.cpp)
//   9  a slot's script system: sub-commands of its key pipe, and a program that its
//      interpreter runs (controller/script/tests/fuzz_scriptengine.cpp)
//  10  the desktop link's TCP frame reader, on a stream in pieces
//      (controller/link/tests/fuzz_tcpframes.cpp)
// Used by the fuzz target and by the corpus replays of the ordinary tests.
#pragma once

#include "fuzztrials.h"

using TControllerFuzzTrials = TFuzzTrials<struct SControllerFuzz, 11>;

inline int VtrFuzzController(std::uint8_t const* pData, std::size_t uiSize)
{
    return TControllerFuzzTrials::Run(pData, uiSize);
}
