// The sample parts that are documents of their own files as start-up registers them: the
// factories of the analysis conditions (1403) and the cups (1419).
#pragma once

void RegisterSamplePartFactories4170();
