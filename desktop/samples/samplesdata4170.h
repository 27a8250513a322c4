// CSamplesData4170: the samples of a run of this instrument: one slot of sample documents
// (type 1401); a run clears the ready flag for analysed or running samples, and only samples
// not yet analysed may be chosen.
#pragma once

#include "analysissamplesdata.h"

class CSamplesData4170 : public CAnalysisSamplesData
{
public:
    enum : std::uint32_t
    {
        eDocType = 1401,
        eSlots = 1,
        eRunMask = 5,
        eSelectMask = 8
    };

    CSamplesData4170() : CAnalysisSamplesData(eDocType, eSlots, eRunMask, eSelectMask) {}
};
