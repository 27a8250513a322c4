#include "spcservices.h"

void RegisterSPCDocumentFactory() {}

bool CreateDefaultSPCReports(CFileSubsystem* pSubsystem)
{
    return pSubsystem != nullptr;
}

void BindSPCCommands() {}
