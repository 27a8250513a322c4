// CReportDispatch: what the analyzer hands on to report output: the HTML report file of the
// current data set (a new file at the start of a run, rewritten after each cycle and at
// the end) and the printed, transmitted and e-mailed reports. The report classes and their
// spoolers come later; until then the analyzer's owner may give it nothing, and these
// calls do nothing.
//
// The analyzer's owner owns the dispatch object; the analyzer only points at it.
#pragma once

class CAnalyzer;
class CAnalyzerConsole;

class CReportDispatch
{
public:
    virtual void PrintHTMLReport(CAnalyzer const& analyzer, bool fNewFile) = 0;
    virtual void Print(CAnalyzer& analyzer, CAnalyzerConsole& console) = 0;
    virtual void Transmit(CAnalyzer& analyzer, CAnalyzerConsole& console) = 0;
    virtual void SendEMailReport(CAnalyzer& analyzer, CAnalyzerConsole& console) = 0;
    virtual ~CReportDispatch() = default;
};
