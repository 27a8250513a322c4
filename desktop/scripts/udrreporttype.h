// CUserDefReportType: the part of a script report that does not depend on the instrument.
// It owns the report's state and runs the scripts of the five slots one after another on
// the interpreter thread, each only when its text is trusted, gathering their error texts
// into one dialog after all ran.
#pragma once

#include "udrstate.h"

#include <memory>

class CReport;
class CUDRScript;

class CUserDefReportType
{
public:
    enum : unsigned int
    {
        eUntrustedText = 1780 // a slot's error item: the script that was not run
    };

    // Makes the script jobs of one run.
    class SCreateScript
    {
    public:
        virtual ~SCreateScript() = default;
        virtual std::shared_ptr<CUDRScript> Create(int iSlot,
                                                   std::shared_ptr<CUDRSubReport> const& pResults,
                                                   CUDRScripts const& scripts) = 0;
        virtual void BeginRun() {}
    };
    // Where the gathered error texts go; by default the error dialog under the main window.
    using TErrorSink = void (*)(CStr const& sErrors);

    explicit CUserDefReportType(std::shared_ptr<SUDRState> pState);
    virtual ~CUserDefReportType() = default;

    // False when the interpreter is not usable (text 1770 in the report, results kept).
    bool RunScripts(CReport& report, bool fInteractiveOnly, SCreateScript& factory);
    std::shared_ptr<SUDRState> const& GetState() const { return m_pState; }

    static void SetErrorSink(TErrorSink pfnSink);

protected:
    std::shared_ptr<SUDRState> m_pState;
};
