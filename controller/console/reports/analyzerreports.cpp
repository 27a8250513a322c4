/*
 * Turns an analyzer's current data set into an HTML file, a print job, a serial transmission or a
 * mail. SendReport() and SendData() choose the report class by analysis type and method;
 * PrintHTMLReport() puts the printed form into a file, and Print() and Transmit() share Queue(),
 * which writes into a spooler. PrintHTMLReport() remembers the file of each analyzer in
 * m_mHTMLPath, and SendEMailReport() mails that file as it stands on disk, so the HTML report has
 * to be written before it can be mailed. Queue() and SendEMailReport() show their failures on the
 * console, while PrintHTMLReport() gives up silently.
 */
#include "analyzerreports.h"

#include "analysisreport.h"
#include "analyzer.h"
#include "analyzerconsole.h"
#include "calibrationcalculator.h"
#include "calibrationreports.h"
#include "cmdrunner.h"
#include "directory.h"
#include "filereplace.h"
#include "keycode.h"
#include "messagequeue.h"
#include "networkinterface.h"
#include "setupoptions.h"
#include "sharedsetup.h"
#include "spooler.h"
#include "spumexopencellreports.h"
#include "spumexpressurereports.h"
#include "tmtimer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <tuple>

namespace
{
constexpr int ciStandardAnalysis = 4200;

// Read anew for each report, so a changed setting takes effect with the next one. The value goes
// to CAnalysisReport as its kind, where anything but 102, 103 and 104 ends up as 103.
NNamedValues::EValue DisplayMode()
{
    return SSetupOptions::Instance()->m_ReportOptions.m_tDisplayMode.GetValue();
}

std::string MailRecipient()
{
    SSharedSetup const* pShared = SSetupOptions::Instance()->GetSharedSetup();
    if (pShared == nullptr)
        return std::string();
    char const* psz = pShared->m_szEMailAddress;
    // The length is limited to the size of the field, so an address that fills it without a
    // closing zero is not read past its end.
    return std::string(psz, strnlen(psz, sizeof pShared->m_szEMailAddress));
}

bool HasMailServer()
{
    CNetworkInterface const* pNet =
        SSetupOptions::Instance()->m_CommunicationsOptions.m_pNetworkInterface;
    return pNet != nullptr && pNet->GetEMailServer()[0] != '\0';
}

// Control characters would start a header line of their own.
std::string HeaderText(std::string s)
{
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative,
    // count as less than 32 and be blanked, which would spoil UTF-8 letters.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    return s;
}

void ReportFailure(CAnalyzerConsole& console, NNamedValues::EValue eKind,
                   NNamedValues::EValue eText, bool fBeep)
{
    CError const error(eKind, eText, std::string(), fBeep);
    // Queued before the console call, so the entry is already there while the message waits on the
    // display.
    CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueOutput].push_back(error);
    console.SetMessageAndWait(error);
}

// The run's start as one ordered value; the year counts from 2000.
std::tuple<int, int, int, int, int, int> Start(CCollectedData const& data)
{
    // Tuples compare from the first element on, so the order must run from year down to second:
    // (24, 12, 31, 23, 59, 59) lies before (25, 1, 1, 0, 0, 0).
    return {data.m_tStartDate.GetYear(),   data.m_tStartDate.GetMonth(),
            data.m_tStartDate.GetDay(),    data.m_tStartTime.GetHour(),
            data.m_tStartTime.GetMinute(), data.m_tStartTime.GetSecond()};
}

// The analysis before recutting of the repeat's own sample, begun no later than the repeat.
// After a restart the analyzer holds the two runs begun last, whatever they were: the older
// may be another sample's analysis whose repeat never ran.
bool IsFirstPartOf(CCollectedData const& first, CCollectedData const& repeat)
{
    // All four conditions must hold. The last one uses <=, so two runs begun within the same
    // second still count as a pair.
    return first.m_eAnalysisType == CCollectedData::eAnalysis &&
           first.AnalysisMethod() == NAnalysisMethod::eCorrByRecutting &&
           TrimSpaces(first.m_Parameters.m_tSampleID.GetValue()) ==
               TrimSpaces(repeat.m_Parameters.m_tSampleID.GetValue()) &&
           Start(first) <= Start(repeat);
}

// The report of an analysis of a foam method; none for any other method. Method B reports
// the analysis before recutting with its repeat when the current run is that repeat.
std::unique_ptr<CReport> MakeSpumexReport(CAnalyzer const& analyzer)
{
    // Both callers have ruled out a null data set before they come here. They also test the
    // result, since a method not listed below yields no report.
    CCollectedData const* pData = analyzer.GetCurrentData();
    switch (pData->AnalysisMethod())
    {
    case NAnalysisMethod::eCorrByCellDims:
        return std::make_unique<CSpumexMethodAReport>(pData);
    case NAnalysisMethod::eCorrByRecutting:
    {
        CCollectedData const* pPrevious = analyzer.GetPreviousData();
        if (pPrevious != nullptr && IsFirstPartOf(*pPrevious, *pData))
            return std::make_unique<CSpumexMethodBReport>(pPrevious, pData);
        // Without a matching earlier run the current one is reported alone, as the first part with
        // no repeat. This also covers a previous run that belongs to another sample.
        return std::make_unique<CSpumexMethodBReport>(pData, nullptr);
    }
    case NAnalysisMethod::eNoCorrection:
        return std::make_unique<CSpumexMethodCReport>(pData);
    case NAnalysisMethod::eCompressibilityTest:
        return std::make_unique<CSpumexMethodDReport>(pData);
    case NAnalysisMethod::eCellFractureTest:
        return std::make_unique<CSpumexMethodEReport>(pData);
    default:
        return nullptr;
    }
}

// The calibration calculator of a calibration run, from the run's own parameters.
CCalibrationCalculator MakeCalculator(CCollectedData const& data)
{
    return CCalibrationCalculator(data.m_nChamberVolume,
                                  data.m_Parameters.m_tCalStdVolume.GetValue(),
                                  data.m_Parameters.GetCupVolume(), &data);
}
} // namespace

// Each source character is looked at once, so the ampersand of an inserted entity is not escaped
// again. The three characters a<b become six.
std::string EscapeHTML(std::string const& sText)
{
    std::string s;
    s.reserve(sText.size());
    for (char c : sText)
    {
        if (c == '&')
            s += "&amp;";
        else if (c == '<')
            s += "&lt;";
        else if (c == '>')
            s += "&gt;";
        else
            s += c;
    }
    return s;
}

bool IsUsableRecipient(std::string const& sAddress)
{
    // The empty test has to come first, as front() must not be called on an empty string. A
    // leading '-' could make the mailer read the address as an option.
    if (sAddress.empty() || sAddress.front() == '-')
        return false;
    return std::none_of(sAddress.begin(), sAddress.end(),
                        [](char c)
                        {
                            auto const uc = static_cast<unsigned char>(c);
                            return uc <= 32 || uc == 127;
                        });
}

// Only the address of the settings is kept, so they must outlive this object.
CAnalyzerReports::CAnalyzerReports(CPcSettings const& settings, CSysRoot root)
    : m_pSettings(&settings), m_Root(std::move(root)),
      m_sEMailSender(std::string(NConstants::szModel) + "@" + settings.MailDomain())
{
}

std::string CAnalyzerReports::ModuleSerialNumber(CAnalyzer const& analyzer) const
{
    CCollectedData const* pData = analyzer.GetCurrentData();
    return pData != nullptr ? pData->m_sSerialNumber : analyzer.GetStorageName();
}

void CAnalyzerReports::SendReport(CAnalyzer const& analyzer, std::ostream& os, bool fHTML) const
{
    CCollectedData const* pData = analyzer.GetCurrentData();
    // No data set is handled like a standard analysis: CAnalysisReport gets the null pointer, and
    // its HasData() answers false. The null test stands first in both conditions and guards the
    // access after it.
    if (pData == nullptr || pData->m_eAnalysisType == CCollectedData::eAnalysis)
    {
        if (pData == nullptr || pData->AnalysisMethod() == ciStandardAnalysis)
            CAnalysisReport(pData, DisplayMode()).Print(os, fHTML);
        else if (std::unique_ptr<CReport> const pReport = MakeSpumexReport(analyzer))
            pReport->Print(os, fHTML);
        // Any other method: nothing.
        return;
    }
    // From here on pData is not null, since that case has returned above. The calculator is a
    // local that the reports below reach by pointer; each report is a temporary used within one
    // statement, so it does not outlive it.
    CCalibrationCalculator calculator = MakeCalculator(*pData);
    if (pData->m_eAnalysisType == CCollectedData::eOffsetCalibration)
    {
        CZeroCellVolumeReport(&calculator).Print(os, fHTML);
        return;
    }
    // The analyzer's offset statistics are handed in and the calculator's own computation is
    // switched off; both must be set before the report uses the calculator.
    calculator.m_OffsetStatistics = analyzer.GetOffsetStatistics();
    calculator.m_fComputeOffsets = false;
    CCalibrationReport(analyzer.GetPreviousData(), &calculator).Print(os, fHTML);
}

void CAnalyzerReports::SendData(CAnalyzer const& analyzer, std::ostream& os) const
{
    CCollectedData const* pData = analyzer.GetCurrentData();
    if (pData == nullptr || pData->m_eAnalysisType == CCollectedData::eAnalysis)
    {
        // The same choice as in SendReport(), so that an analysis is printed and transmitted by
        // the same report class. A new method belongs in MakeSpumexReport(), which serves both.
        if (pData == nullptr || pData->AnalysisMethod() == ciStandardAnalysis)
            CAnalysisReport(pData, DisplayMode()).SendSerialTransmission(os);
        else if (std::unique_ptr<CReport> const pReport = MakeSpumexReport(analyzer))
            pReport->SendSerialTransmission(os);
        return;
    }
    // Every calibration run is sent as the calibration report, which a zero-volume run
    // leaves without data.
    CCalibrationCalculator calculator = MakeCalculator(*pData);
    calculator.m_OffsetStatistics = analyzer.GetOffsetStatistics();
    calculator.m_fComputeOffsets = false;
    CCalibrationReport(analyzer.GetPreviousData(), &calculator).SendSerialTransmission(os);
}

std::string CAnalyzerReports::HTMLFilePath(CAnalyzer const& analyzer) const
{
    // Looked up with find(), because operator[] would add an empty entry and is not available in a
    // const method.
    auto const it = m_mHTMLPath.find(&analyzer);
    return it != m_mHTMLPath.end() ? it->second : std::string();
}

void CAnalyzerReports::PrintHTMLReport(CAnalyzer const& analyzer, bool fNewFile)
{
    CCollectedData const* pData = analyzer.GetCurrentData();
    CHTMLDirectory directory(NConstants::szModel, analyzer.GetStorageName(), m_Root);
    // True for a missing data set as well, so wherever fRun is false pData may be used without a
    // test.
    bool const fRun = pData == nullptr || pData->m_eAnalysisType == CCollectedData::eAnalysis;
    std::string sPath;
    if (!fRun && pData->m_eAnalysisType == CCollectedData::eOffsetCalibration)
        sPath = directory.OffsetCalibrationFilePath();
    else if (!fRun)
        sPath = directory.SlopeCalibrationFilePath();
    else if (fNewFile)
        sPath = directory.MakeUniqueFilePath(pData ? pData->m_Parameters.m_tSampleID.GetValue()
                                                   : std::string());
    else
    {
        // The run's own file; the newest file only after a restart.
        sPath = HTMLFilePath(analyzer);
        if (sPath.empty())
            sPath = directory.RecentFilePath(0);
    }
    if (sPath.empty())
        return;
    std::ostringstream report;
    SendReport(analyzer, report, true);
    // Only the report text is escaped; the pre tags are added afterwards and stay markup. If the
    // replacement fails, the remembered path stays as it was and no older file is removed.
    if (!NFileReplace::Replace(sPath, "<pre>\n" + EscapeHTML(report.str()) + "</pre>\n"))
        return;
    if (!fRun)
        return;
    // Calibrations have returned by now, so the map holds run files only. A path found through
    // RecentFilePath() is entered too, and later rewrites then go to that same file.
    m_mHTMLPath[&analyzer] = sPath;
    if (!fNewFile)
        return;
    // The five newest stay, and never at the cost of the file just written (its time may
    // lie behind the others' when the clock was set back).
    std::vector<SDirectoryEntry> vFiles = directory.GetDataFileListing();
    // Without a slash find_last_of() gives npos, and npos + 1 is 0, so the whole path is taken as
    // the name.
    std::string const sName = sPath.substr(sPath.find_last_of('/') + 1);
    vFiles.erase(std::remove_if(vFiles.begin(), vFiles.end(),
                                [&sName](SDirectoryEntry const& e) { return e.m_sName == sName; }),
                 vFiles.end());
    std::stable_sort(vFiles.begin(), vFiles.end(),
                     [](SDirectoryEntry const& a, SDirectoryEntry const& b) { return b < a; });
    // The new file is no longer in the list, so four others may stay beside it. With seven files
    // in all, six are listed, and those at index 4 and 5 are deleted. The swapped comparison above
    // sorts in descending order, which puts the oldest last.
    for (std::size_t i = 4; i < vFiles.size(); ++i)
        std::remove(directory.PathTo(vFiles[i].m_sName).c_str());
}

// The common course of Print() and Transmit(): the report is written into the spooler first, then
// the operator has a short time to cancel, and only then is the job handed over by Spool(). The
// flag has to fit TSpooler, since it selects the message texts and whether SendData() or
// SendReport() fills the stream.
template <class TSpooler>
void CAnalyzerReports::Queue(CAnalyzer& analyzer, CAnalyzerConsole& console, bool fTransmission)
{
    TSpooler spooler(*m_pSettings);
    if (!spooler)
    {
        // Reported, and queued all the same: the spooler keeps the job for the port.
        console.SetMessageAndWait(CMessage(NNamedValues::EValue(fTransmission ? 4101 : 4100),
                                           NNamedValues::EValue(4102)));
        CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueOutput].push_back(
            CError(spooler.GetErrorKind(), NNamedValues::EValue(4104), std::string(), false));
    }
    console.SetMessage(
        CMessage(NNamedValues::EValue(fTransmission ? 3301 : 3300), NNamedValues::EValue(3903)),
        false);
    if (fTransmission)
        SendData(analyzer, spooler.OutputStream());
    else
        SendReport(analyzer, spooler.OutputStream(), false);
    // Ten waits of 0.2 make 2.0 in all, during which this thread is held. Escape drops the job and
    // returns before Spool(); any other key only beeps, and the waiting goes on.
    for (int i = 0; i < 10; ++i)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEscape)
        {
            spooler.Cancel();
            return;
        }
        if (eKey != eKeyNone)
            console.Beep(1);
        CTimer::SleepFor(0.2);
    }
    ESpoolResult const eResult = spooler.Spool();
    if (eResult != ESpoolResult::eSpooled)
        ReportFailure(console, spooler.GetErrorKind(), spooler.ErrorText(eResult), true);
}

void CAnalyzerReports::Print(CAnalyzer& analyzer, CAnalyzerConsole& console)
{
    Queue<CPrinter>(analyzer, console, false);
}

void CAnalyzerReports::Transmit(CAnalyzer& analyzer, CAnalyzerConsole& console)
{
    Queue<CSerialTransmit>(analyzer, console, true);
}

void CAnalyzerReports::SendEMailReport(CAnalyzer& analyzer, CAnalyzerConsole& console)
{
    NNamedValues::EValue const eKind = NNamedValues::EValue(3707);
    // A missing recipient and a missing server are tested here so that each gets its own message.
    // Text 4602 covers whatever makes SendMail() return false, such as an unusable address or a
    // file that cannot be opened.
    if (MailRecipient().empty())
    {
        ReportFailure(console, eKind, NNamedValues::EValue(4600), true);
        return;
    }
    if (!HasMailServer())
    {
        ReportFailure(console, eKind, NNamedValues::EValue(4601), true);
        return;
    }
    std::string sPath = HTMLFilePath(analyzer);
    // Nothing is remembered after a restart, so the newest file in the folder is taken, as in
    // PrintHTMLReport(). If there is none either, the path stays empty and SendMail() refuses it.
    if (sPath.empty())
        sPath = CHTMLDirectory(NConstants::szModel, analyzer.GetStorageName(), m_Root)
                    .RecentFilePath(0);
    CCollectedData const* pData = analyzer.GetCurrentData();
    std::string const sSampleID =
        pData != nullptr ? pData->m_Parameters.m_tSampleID.GetValue() : std::string();
    if (!SendMail(ModuleSerialNumber(analyzer), sSampleID, sPath))
        ReportFailure(console, eKind, NNamedValues::EValue(4602), true);
}

bool CAnalyzerReports::SendMail(std::string const& sSerialNumber, std::string const& sSampleID,
                                std::string const& sFilePath) const
{
    // Fetched and checked here again, because this method is public and can be called without the
    // tests of SendEMailReport().
    std::string const sRecipient = MailRecipient();
    if (!IsUsableRecipient(sRecipient) || sFilePath.empty())
        return false;
    std::ifstream file(sFilePath, std::ios::binary);
    if (!file)
        return false;
    // Each header line after the first brings its line break in front, so the serial number and
    // the sample ID both stay on the subject line. An empty sample ID leaves out its label too.
    std::string sMessage = "From: " + m_sEMailSender + "\nContent-type: text/html" +
                           "\nSubject: " + NConstants::szModel +
                           " SN: " + HeaderText(sSerialNumber);
    if (!sSampleID.empty())
        sMessage += " ID: " + HeaderText(sSampleID);
    // The empty line ends the header.
    sMessage += "\n\n";
    sMessage.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    sMessage += "\n\n";
    SCommandOptions options;
    options.m_sInput = std::move(sMessage);
    // The recipient is passed only as the command's argument; the message itself has no line
    // naming it.
    return CCommandRunner(*m_pSettings).Run(ECommand::Sendmail, {sRecipient}, options).Succeeded();
}
