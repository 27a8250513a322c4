#include "sampleparts4170.h"

#include "analcond4170.h"
#include "cupproperties.h"
#include "subsetfactory.h"

void RegisterSamplePartFactories4170()
{
    // A file holding both opens as its conditions: they rank above a cup.
    RegisterSubsetClass(NKyn::CAnalysisCond4170::eType, &CreateAnalysisConditions4170, 2);
    RegisterSubsetClass(CCupProperties::eType, &CreateCupProperties, 1);
}
