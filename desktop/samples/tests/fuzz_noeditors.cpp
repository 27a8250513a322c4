// The fuzz build has no windows: the two parts that open editors of their own open none
// there (the desktop program links the real ones, analcondeditor.cpp and cupeditor.cpp).
#include "analcond4170.h"
#include "cupproperties.h"

int NKyn::CAnalysisCond4170::CreateEditors(CContainer*)
{
    return 0;
}

int CCupProperties::CreateEditors(CContainer*)
{
    return 0;
}
