/*
 * Writes a report to a stream, either as a printed document through Print or as a serial
 * transmission through SendSerialTransmission, while derived reports fill in the parts. Both entry
 * points test HasData() before they ask for any part. Paging rests on m_nLine: StartPage resets
 * it, Newline advances it and CheckForPageBreak compares it with the limit, so whatever moves down
 * the page must be counted there. The free functions build the text pieces, placing them by
 * character count.
 */
#include "report.h"

#include "collecteddata.h"
#include "namedvalues.h"
#include "setupoptions.h"
#include "units.h"

#include <algorithm>
#include <sstream>

namespace
{
constexpr char ccFormFeed = '\f';
constexpr char ccEndOfTransmission = '\x1A';
// The method whose name is left out of the serial header and whose serial rows carry density
// columns.
constexpr int ciStandardMethod = 4200;

template <class T> std::string Raw(T tValue)
{
    std::ostringstream os;
    os << tValue;
    return os.str();
}

bool HasEnded(CCollectedData const* pData)
{
    return pData != nullptr && pData->m_eOperation == NOperation::eNone;
}

std::string Spaces(std::ptrdiff_t n)
{
    // Without the lower bound a negative count would become a huge std::size_t and the string
    // constructor would throw.
    return std::string(static_cast<std::size_t>(std::max<std::ptrdiff_t>(n, 0)), ' ');
}
} // namespace

std::string ReportText(std::int32_t iCode)
{
    return NNamedValues::String(NNamedValues::EValue(iCode), NNamedValues::eSetupLanguage)
        .GetStringPtr();
}

std::string Line(int iValue)
{
    return Raw(iValue) + "\r\n";
}

std::string Line(double dValue)
{
    return Raw(dValue) + "\r\n";
}

std::string Line(char const* pszText)
{
    return std::string(pszText) + "\r\n";
}

std::string Column(double dValue)
{
    return Raw(dValue) + ", ";
}

std::string TwoColumn(std::string const& sLeft, std::string const& sRight)
{
    return Pad(sLeft, 40) + sRight;
}

std::string Center(std::string const& sText)
{
    // Half the length, rounded down, is taken off 37: a text of 5 characters gets 35 spaces. From
    // 74 characters on, the text starts at the left margin.
    return Spaces(37 - static_cast<std::ptrdiff_t>(sText.size() / 2)) + sText;
}

std::string Quote(std::string sText, bool fLast)
{
    return '"' + sText + '"' + (fLast ? "\r\n" : ", ");
}

std::string SubstituteCentered(std::string sText, std::string const& sToken,
                               std::string const& sReplacement)
{
    // An empty token is found at every position, so the loop below would not end.
    if (sToken.empty())
        return sText;
    // The search starts again at the beginning, unless the replacement holds the token
    // itself, which would never end.
    bool const fRestart = sReplacement.find(sToken) == std::string::npos;
    std::size_t uiFrom = 0;
    for (std::size_t uiAt = sText.find(sToken); uiAt != std::string::npos;
         uiAt = sText.find(sToken, uiFrom))
    {
        // Blanking the token in place keeps the text's length and so its columns. A longer
        // replacement then writes over the characters beside the token, so a heading needs blanks
        // there.
        sText.replace(uiAt, sToken.size(), sToken.size(), ' ');
        // Half the difference in length is the offset: for "[P]", a text of 2 characters starts at
        // the token and one of 5 starts one place to its left. C++ division rounds towards zero,
        // so 4 characters give 0 here and the correction below makes it -1.
        std::ptrdiff_t const iShift = (static_cast<std::ptrdiff_t>(sToken.size()) -
                                       static_cast<std::ptrdiff_t>(sReplacement.size())) /
                                      2;
        // Floor division: a longer replacement starts left of the token.
        std::ptrdiff_t iStart =
            static_cast<std::ptrdiff_t>(uiAt) + iShift -
            ((sToken.size() < sReplacement.size() && (sReplacement.size() - sToken.size()) % 2 != 0)
                 ? 1
                 : 0);
        auto const uiStart = static_cast<std::size_t>(std::max<std::ptrdiff_t>(iStart, 0));
        if (uiStart + sReplacement.size() > sText.size())
            sText.resize(uiStart + sReplacement.size(), ' ');
        sText.replace(uiStart, sReplacement.size(), sReplacement);
        uiFrom = fRestart ? 0 : uiStart + sReplacement.size();
    }
    return sText;
}

std::string FillInUnits(std::string const& sHeading)
{
    return SubstituteCentered(SubstituteCentered(sHeading, "[P]", DPressure().GetUnit()), "[V]",
                              DGlobalVolume().GetUnit());
}

std::string StartTime(CCollectedData const* pData)
{
    std::string s = ReportText(3319) + ' ';
    if (pData != nullptr)
        s += pData->m_tStartDate.GetValueString() + "  " +
             pData->m_tStartTime.GetValueString(true, true);
    return s;
}

std::string EndTime(CCollectedData const* pData)
{
    std::string s = ReportText(3321) + ' ';
    if (HasEnded(pData))
        s += pData->m_tEndDate.GetValueString() + "  " +
             pData->m_tEndTime.GetValueString(true, true);
    return s;
}

std::string EndingTemperature(CCollectedData const* pData)
{
    std::string s = ReportText(105) + ' ';
    if (HasEnded(pData))
        s += DTemperature(pData->m_dEndTemperature).GetValueString(true, 0);
    return s;
}

std::string CupMass(CCollectedData const* pData)
{
    // Needs a data set, unlike the three functions above, which write their label even for null.
    DMass const& tCupMass = pData->m_Parameters.m_tCupMass;
    if (tCupMass.GetValue() == 0)
        return std::string();
    return ReportText(3323) + ' ' + tCupMass.GetValueString(true, 0);
}

std::string CReport::Version() const
{
    return ReportText(3304);
}

void CReport::PrintBody(std::ostream& os)
{
    PrintDataTable(os);
    os << Newline(2);
    PrintStatistics(os);
}

void CReport::PrintDataTable(std::ostream& os)
{
    PrintColumnHeading(os);
    PrintTabularData(os);
}

void CReport::PrintTitleBlock(std::ostream& os)
{
    os << Center(Version()) << Newline(1);
    os << Center(ReportText(3306) + ' ' + SerialNumber()) << Newline(1);
    os << Center(Title());
    std::string const sSubtitle = Subtitle();
    if (!sSubtitle.empty())
        os << Newline(1) << Center(sSubtitle);
}

void CReport::Print(std::ostream& os, bool fHTML)
{
    // Set before any output, since StartPage and CheckForPageBreak read it.
    m_fHTML = fHTML;
    if (HasData())
    {
        m_nPage = 0;
        StartPage(os);
        PrintAnalysisInformation(os);
        os << Newline(3);
        PrintBody(os);
    }
    else
        os << ReportText(3302) << Newline(1);
    if (!m_fHTML)
        os << ccFormFeed;
}

void CReport::StartPage(std::ostream& os)
{
    ++m_nPage;
    m_nLine = 1;
    if (!m_fHTML)
    {
        os << Newline(4);
        PrintPageNumber(os);
        os << Newline(3);
    }
    PrintTitleBlock(os);
    os << Newline(3);
}

void CReport::PrintPageNumber(std::ostream& os)
{
    std::string const s = ReportText(3303) + ' ' + std::to_string(m_nPage);
    os << Spaces(76 - static_cast<std::ptrdiff_t>(s.size())) << s;
}

void CReport::PrintColumnHeading(std::ostream& os)
{
    std::string const sHeading = FillInUnits(ColumnHeading());
    os << sHeading;
    // The heading may hold line feeds of its own, which bypass Newline; uncounted, they would let
    // the page run past its limit.
    m_nLine += static_cast<std::int32_t>(std::count(sHeading.begin(), sHeading.end(), '\n'));
    os << Newline(1);
}

void CReport::CheckForPageBreak(std::ostream& os, int iRemaining)
{
    if (m_fHTML || m_nLine <= 56 || iRemaining <= 3)
        return;
    os << ccFormFeed;
    // The same sequence as at the start of Print. StartPage also resets m_nLine, without which the
    // next row would break again.
    StartPage(os);
    PrintAnalysisInformation(os);
    os << Newline(3);
    PrintColumnHeading(os);
}

std::string CReport::Newline(int n)
{
    // The count changes when the text is made, not when it is written, so each result must go to
    // the stream exactly once.
    m_nLine += n;
    return std::string(static_cast<std::size_t>(std::max(n, 0)), '\n');
}

std::string CReport::EndingCondition() const
{
    CCollectedData const* pData = Data();
    if (pData == nullptr)
        return std::string();
    if (pData->m_tEquilibrationMode.GetValue() == 400)
        return ReportText(1610) + ' ' + pData->m_tEquilibrationRate.GetValueString(true, 0);
    return ReportText(1611) + ' ' + pData->m_tIntervalTime.GetValueString(true, 0);
}

bool CReport::IsSingleColumn()
{
    // Any value other than 501 gives single column.
    return SSetupOptions::Instance()->m_ReportOptions.m_tTransmissionFormat.GetValue() != 501;
}

void CReport::SendSerialTransmission(std::ostream& os)
{
    if (HasData())
    {
        SendCommonSerialHeader(os);
        SendSerialHeader(os);
        SendSerialData(os);
    }
    else
        os << ReportText(3302) << "\r\n";
    // Sent on both paths, so a receiver sees the end even when there is no data.
    os << ccEndOfTransmission;
}

void CReport::SendCommonSerialHeader(std::ostream& os)
{
    CCollectedData const* pData = Data();
    if (pData == nullptr)
        return;
    int const iType = pData->m_eAnalysisType;
    // Such a data set gets no common header. With CZeroCellVolumeReport, whose own serial methods
    // are empty, an offset calibration with data is sent as the end character alone.
    if (iType == 0 || iType == CCollectedData::eOffsetCalibration)
        return;
    std::string sType;
    if (iType == CCollectedData::eAnalysis)
        sType = ReportText(3307);
    else if (iType == CCollectedData::eSlopeCalibration)
        sType = ReportText(3501);
    bool const fSingle = IsSingleColumn();
    os << Quote(NNamedValues::VersionString(NNamedValues::eSetupLanguage).GetStringPtr(), true);
    os << SerialNumber() << "\r\n";
    os << Quote(sType, true);
    // This line is absent for the standard method, so the header's length varies.
    if (pData->AnalysisMethod() != ciStandardMethod)
        os << Quote(ReportText(pData->AnalysisMethod()), true);
    os << Quote(pData->m_tStartDate.GetValueString(), fSingle)
       << Quote(pData->m_tStartTime.GetValueString(true, true), true);
    bool const fEnded = HasEnded(pData);
    // A run still going sends empty quotes, which hold the places of date and time.
    os << Quote(fEnded ? pData->m_tEndDate.GetValueString() : std::string(), fSingle)
       << Quote(fEnded ? pData->m_tEndTime.GetValueString(true, true) : std::string(), true);
    os << Line(pData->m_dEndTemperature);
}

void CReport::SendSerialDataTable(std::ostream& os, CCollectedData const* pData)
{
    if (pData == nullptr)
        return;
    int const n = pData->m_nCycles;
    auto const Seconds = [pData](int i) { return Raw(pData->ElapsedTime(i) / 1000u); };
    // The table carries no cycle count; CSpumexMethodBReport writes one just before it. Single
    // column sends five blocks of n lines, the other format one row per cycle.
    if (IsSingleColumn())
    {
        for (int i = 0; i < n; ++i)
            os << Line(pData->P1(i));
        for (int i = 0; i < n; ++i)
            os << Line(pData->P2(i));
        for (int i = 0; i < n; ++i)
            os << Line(pData->IsExcluded(i) ? 0 : 1);
        for (int i = 0; i < n; ++i)
            os << Seconds(i) << "\r\n";
        for (int i = 0; i < n; ++i)
            os << Line(pData->Temperature(i));
        return;
    }
    double const dAverageVolume = pData->VolumeDistribution().Ave();
    double const dAverageDensity = pData->DensityDistribution().Ave();
    // A row has ten fields with the two density values and eight without; the temperature closes
    // it in both cases.
    bool const fDensity = pData->AnalysisMethod() == ciStandardMethod;
    os << "\r\n\r\n\r\n";
    for (int i = 0; i < n; ++i)
    {
        double const dVolume = pData->Volume(i);
        os << Raw(i + 1) << ", " << Column(pData->P1(i)) << Column(pData->P2(i))
           << Raw(pData->IsExcluded(i) ? 0 : 1) << ", " << Seconds(i) << ", " << Column(dVolume)
           << Column(dVolume - dAverageVolume);
        if (fDensity)
        {
            double const dDensity = pData->Density(i);
            os << Column(dDensity) << Column(dDensity - dAverageDensity);
        }
        os << Line(pData->Temperature(i));
    }
}
