// CAnalyzerReports: the report output of a module's analyzer. It picks the report of the
// current data set, keeps the data set's HTML report in the module's web folder (a new file
// for each run, rewritten after each cycle and at the end; calibrations in their two fixed
// files), queues printed reports and serial transmissions on the spoolers, and mails the
// HTML report through the mailer command.
//
// The HTML text is escaped (&, <, >) inside its <pre> block: sample IDs and descriptions
// come from the keypad and the desktop program. The mail goes to the mailer's standard
// input through the command runner, with the recipient as its one argument, and counts as
// sent only when the mailer succeeds; control characters of the header texts become blanks.
//
// Owned by the control process, which hands it to its analyzer; used on that one thread.
#pragma once

#include "pcsettings.h"
#include "report.h"
#include "reportdispatch.h"
#include "sysroot.h"

#include <iosfwd>
#include <map>
#include <memory>
#include <string>

class CAnalyzerReports : public CReportDispatch
{
public:
    explicit CAnalyzerReports(CPcSettings const& settings = CPcSettings::Instance(),
                              CSysRoot root = CSysRoot());

    void PrintHTMLReport(CAnalyzer const& analyzer, bool fNewFile) override;
    void Print(CAnalyzer& analyzer, CAnalyzerConsole& console) override;
    void Transmit(CAnalyzer& analyzer, CAnalyzerConsole& console) override;
    void SendEMailReport(CAnalyzer& analyzer, CAnalyzerConsole& console) override;

    // The printed report of the current data set (unpaged for HTML), and its transmission.
    void SendReport(CAnalyzer const& analyzer, std::ostream& os, bool fHTML) const;
    void SendData(CAnalyzer const& analyzer, std::ostream& os) const;
    // Mails the file; false when the recipient is missing or unusable, the file cannot be
    // read, or the mailer did not succeed.
    bool SendMail(std::string const& sSerialNumber, std::string const& sSampleID,
                  std::string const& sFilePath) const;
    // The HTML file of the analyzer's current data set; empty before the first one.
    std::string HTMLFilePath(CAnalyzer const& analyzer) const;

    std::string const& GetSender() const { return m_sEMailSender; }

private:
    template <class TSpooler>
    void Queue(CAnalyzer& analyzer, CAnalyzerConsole& console, bool fTransmission);
    std::string ModuleSerialNumber(CAnalyzer const& analyzer) const;

    CPcSettings const* m_pSettings;
    CSysRoot m_Root;
    // The program's one sender of mailed reports, s_szEMailSender: the model, "@" and the
    // mail domain. Formed once here, from the settings this object is given, so that each
    // object (a test's as well) keeps the domain of its own settings.
    std::string m_sEMailSender;
    // The HTML file each analyzer's current run writes, so a rewrite never lands in
    // another run's file.
    std::map<CAnalyzer const*, std::string> m_mHTMLPath;
};

// The text escaped for an HTML <pre> block: &, < and > as entities, nothing else changed.
std::string EscapeHTML(std::string const& sText);
// A mail recipient the mailer takes as one address: not empty, no blank or control
// character, not beginning with '-'.
bool IsUsableRecipient(std::string const& sAddress);
