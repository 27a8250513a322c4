// The protocol records of channels 1-3 as the controller fills them from its shared blocks,
// and the calibration record taken back into a module's own calibration form. Pure
// functions over values copied out of the blocks, so that they are tested without
// processes.
#pragma once

#include "amstatus.h"
#include "calibrationdata.h"
#include "comchannels.h"

// One module of the configuration reply: serial number's first word, version "1.1", cell
// volume and the option bits 0, 1 and 3 of the module's option character.
CComInitTypes::SInstModule MakeInstModule(SAMStatus const& status);

// One module of the full status. A busy-LED character other than '0', '1', '2' leaves the
// value that ulPreviousBusyLED gives.
CComManualTypes::SHardwareModule MakeHardwareModule(SAMStatus const& status,
                                                    std::uint32_t ulPreviousBusyLED);

// The calibration reply: offsets as floats, the first four fields of each cup entry.
CComOperTypes::SCalibration MakeCalibrationRecord(SCalibrationData const& data);

// The calibration request in the module's form: float offsets truncated toward zero (a value
// beyond the 32-bit range is held at its end, one that is not a number gives 0), each cup's
// carried word into the reserved words.
SCalibrationData MakeCalibrationData(CComOperTypes::SCalibration const& record);

// A copy of an operation-state image word by word: the image lies in shared memory and its
// writer stores one word at a time, so no word is ever copied half written.
void CopyWords(CComOperTypes::SOperationAMState& to, CComOperTypes::SOperationAMState const& from);
