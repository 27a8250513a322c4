// What the application's start-up asks of statistical process control: its document
// factory, its default report documents and its menu command. So far there are no SPC
// documents: the factory and the command come with them.
#pragma once

class CFileSubsystem;

void RegisterSPCDocumentFactory();
// False without a file subsystem.
bool CreateDefaultSPCReports(CFileSubsystem* pSubsystem);
void BindSPCCommands();
