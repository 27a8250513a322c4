// CReport: the base of the controller's reports. One object writes one printed report (paged
// for the printer, unpaged for the HTML file) or one serial transmission of a data set, then
// goes away. The base owns the page model (page header, title block, page breaks that repeat
// the headings, form feeds), the lines that begin every transmission and the per-cycle
// serial table; the free functions below are the fixed-column text helpers of all reports.
//
// Every fixed text is a named value in the set-up's language at the moment it is written;
// values carry the formats and units the set-up selects.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

class CCollectedData;

// The named value of a code in the set-up's language.
std::string ReportText(std::int32_t iCode);

// A value as a stream writes it by default, then CR LF; the empty text gives an empty line.
std::string Line(int iValue);
std::string Line(double dValue);
std::string Line(char const* pszText);
// A value in the stream's default notation, then ", ".
std::string Column(double dValue);
// The left text padded to 40 characters, then the right text.
std::string TwoColumn(std::string const& sLeft, std::string const& sRight);
// Centred on column 37.
std::string Center(std::string const& sText);
// In double quotes, then CR LF when last, else ", ". Inner quotes stay as they are: the
// entries that fill these texts refuse '"'.
std::string Quote(std::string sText, bool fLast);
// Each occurrence of the token blanked and the replacement written centred over it.
std::string SubstituteCentered(std::string sText, std::string const& sToken,
                               std::string const& sReplacement);
// "[P]" and "[V]" replaced by the current pressure and volume unit texts.
std::string FillInUnits(std::string const& sHeading);
std::string StartTime(CCollectedData const* pData);
std::string EndTime(CCollectedData const* pData);
std::string EndingTemperature(CCollectedData const* pData);
// Empty when the data set's cup mass is 0.
std::string CupMass(CCollectedData const* pData);

class CReport
{
public:
    CReport() = default;
    CReport(CReport const&) = delete;
    CReport& operator=(CReport const&) = delete;
    virtual ~CReport() = default;

    virtual CCollectedData const* Data() const = 0;
    virtual bool HasData() const = 0;
    virtual std::string Version() const;
    virtual std::string Title() const = 0;
    virtual std::string Subtitle() const { return std::string(); }
    virtual std::string SerialNumber() const = 0;
    virtual std::string ColumnHeading() const = 0;
    virtual void PrintAnalysisInformation(std::ostream& os) = 0;
    virtual void PrintBody(std::ostream& os);
    virtual void PrintDataTable(std::ostream& os);
    virtual void PrintTabularData(std::ostream& os) = 0;
    virtual void PrintStatistics(std::ostream& os) = 0;
    virtual void PrintTitleBlock(std::ostream& os);
    virtual void SendSerialHeader(std::ostream& os) = 0;
    virtual void SendSerialData(std::ostream& os) = 0;

    // The whole printed report; unpaged (no page header, page break or form feed) for HTML.
    void Print(std::ostream& os, bool fHTML);
    void StartPage(std::ostream& os);
    void PrintPageNumber(std::ostream& os);
    void PrintColumnHeading(std::ostream& os);
    // After each row, with the number of rows still to come.
    void CheckForPageBreak(std::ostream& os, int iRemaining);
    // n line feeds, counted on the page.
    std::string Newline(int n);
    std::string EndingCondition() const;

    void SendSerialTransmission(std::ostream& os);
    void SendCommonSerialHeader(std::ostream& os);
    void SendSerialDataTable(std::ostream& os, CCollectedData const* pData);

protected:
    // The set-up's transmission format is "Single Column" (else "Spreadsheet ").
    static bool IsSingleColumn();

    std::int32_t m_nPage = 0;
    std::int32_t m_nLine = 1;
    bool m_fHTML = false;
};
