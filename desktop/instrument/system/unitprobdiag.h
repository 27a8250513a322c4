// The unit's problem-diagnostic texts as the instrument system sees them: a part bound to the
// unit's problem-diagnostic file, and the package dialog that edits them and gathers the files
// support asks for. The service tests implement both and install the factory; until then a
// unit has none and its command does nothing.
#pragma once

#include <memory>

class CInstConfigBase;
class CInstrumentSystemBase;

class CUnitProblemDiagnostics
{
public:
    virtual ~CUnitProblemDiagnostics() = default;
    // From and to the part's own file; false when that failed.
    virtual bool ReloadFromFile() = 0;
    virtual bool SaveToFile() = 0;
    // The package dialog for the unit; true when confirmed.
    virtual bool Edit(CInstrumentSystemBase& system) = 0;
};

// The unit's part bound to its problem-diagnostic file (read when it exists, else saved there).
using TProblemDiagnosticsFactory =
    std::unique_ptr<CUnitProblemDiagnostics> (*)(std::shared_ptr<CInstConfigBase> const& pConfig);
void SetProblemDiagnosticsFactory(TProblemDiagnosticsFactory pfn);
TProblemDiagnosticsFactory GetProblemDiagnosticsFactory();
