/*
 * Runs the operator's set-up menu and keeps its values in two text files. Edit lets the operator
 * pick one of five groups and passes it to the console; the group's own methods decide which
 * option follows and how it is edited, with options, titles and choice values known by numeric
 * codes. Analysis, report and calibration values belong to SSetupOptions, while serial, mail, unit
 * and language values live in a shared block that Bind must attach before they can be edited,
 * saved or loaded. Both files hold bare values in a fixed order, so the writing and reading
 * functions must change together, with the version number telling the reader which layout it has.
 */
#include "setupoptions.h"

#include "consoletexts.h"
#include "controllerconsole.h"
#include "directory.h"
#include "filereplace.h"
#include "ioserial.h"
#include "keycode.h"
#include "sharedsetup.h"
#include "timer.h"
#include "versionheader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <type_traits>
#include <unistd.h>

namespace
{
using NNamedValues::EValue;
namespace NOld = NCompatibilityNamedValues;

// The cast does no range check, so callers that index a table with a code test it first.
constexpr NNamedValues::EValue Code(std::int32_t i)
{
    return static_cast<NNamedValues::EValue>(i);
}

// Starts at iValue and may move between iFirst and iLast, both included. The three codes must come
// from one run of consecutive codes.
TChoice Choice(std::int32_t iValue, std::int32_t iFirst, std::int32_t iLast)
{
    return TChoice(Code(iValue), Code(iFirst), Code(iLast));
}

// Starts at code 0, the same value ReadOptionsFile gives to a yes/no option that an older file
// lacks.
TChoice NoYes()
{
    return Choice(0, 0, 1);
}

// The inserts of each nominal cell: larger, smaller.
void InsertVolumes(int iNominal, double& dLarge, double& dSmall)
{
    // A nominal 10 gives 3.5 and 1.0. ResetNominalVolumes stores the pair as the cell volumes of
    // cups 1 and 2, after the bare cell in slot 0.
    switch (iNominal)
    {
    case 1:
        dLarge = 0.1;
        dSmall = 0.1;
        return;
    case 10:
        dLarge = 3.5;
        dSmall = 1.0;
        return;
    case 100:
        dLarge = 35.0;
        dSmall = 10.0;
        return;
    case 2000:
        dLarge = 1330.0;
        dSmall = 670.0;
        return;
    // A size without listed inserts gets its full volume for both, so 50 gives 50 and 50 and no
    // cup is left at zero, which would count as not set.
    default:
        dLarge = iNominal;
        dSmall = iNominal;
        return;
    }
}

// Enter and Done both store the edited value. The edit functions still return the key itself,
// because Edit treats Done and Enter differently.
bool Accepted(int iKey)
{
    return iKey == eKeyEnter || iKey == eKeyDone;
}

std::string Label(EValue eCode)
{
    return CControllerConsole::Text(eCode);
}

// Numbers, dates and times are typed with the keypad's digits, not as free text.
template <class T> int EditNumber(CControllerConsole& console, EValue eCode, TFormattedValue<T>& t)
{
    // The mode belongs to the console, so it has to be set before SubEdit starts, and it is not
    // put back afterwards.
    console.m_fTextEntry = false;
    return console.SubEdit(Label(eCode), &t, false);
}

// The console gets the choice itself and works on it directly. A caller that must keep the old
// value on Escape passes a local copy, as EditSharedChoice does.
int EditChoice(CControllerConsole& console, EValue eCode, TChoice& choice)
{
    return console.Edit(Label(eCode), &choice, false, false);
}

// A choice kept as a bare code in the shared block.
int EditSharedChoice(CControllerConsole& console, EValue eCode, EValue& eField, int iFirst,
                     int iLast)
{
    // The console edits a local copy, and the shared field changes only on Enter or Done. A bare
    // code carries no limits of its own, so the caller supplies the first and last code.
    TChoice choice(eField, Code(iFirst), Code(iLast));
    int const iKey = EditChoice(console, eCode, choice);
    if (Accepted(iKey))
        eField = choice.GetValue();
    return iKey;
}

std::string TrimmedText(std::string s)
{
    // For an empty or all-blank string the search gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased. Only trailing blanks go: "ab  " becomes "ab".
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// What an address or a mail address may not hold: it goes into the system's configuration
// files and the mailer's arguments as one word.
constexpr std::string_view csvAddressRefused = " \t\"";

// Edits one network text through a copy and hands the trimmed result to the setter given as a
// member pointer. A null old text is shown as empty. The pointer passed to the setter is valid
// only during the call.
int EditAddress(CControllerConsole& console, EValue eCode, char const* pszOld,
                void (CNetworkInterface::*pfnSet)(char const*), CNetworkInterface& net)
{
    SZIPAddress address(pszOld ? pszOld : "");
    int const iKey = console.Edit(Label(eCode), &address, false, csvAddressRefused);
    if (Accepted(iKey))
        (net.*pfnSet)(TrimmedText(address.GetValue()).c_str());
    return iKey;
}

// Turns the stored cup into an index for the per-cup volumes. The cup number can come straight
// from the options file, so a value that is no cup falls back to the slot for no insert instead of
// indexing outside the arrays.
int ChamberInsert(SCalibrationDataSetup const& group)
{
    return SCalibrationDataSetup::IsCup(group.m_eSampleCup) ? group.m_eSampleCup : eNoInsert;
}
} // namespace

// ---- Analysis parameters

SAnalysisParametersSetup::SAnalysisParametersSetup()
    : m_tAnalysisMethod(Choice(4200, 4200, 4205)), m_tCellWallDensity(1.56),
      m_tSampleVolumeBy(Choice(4300, 4300, 4301)), m_tShapeType(Choice(4400, 4400, 4403)),
      m_tMeasureCellBy(Choice(4500, 4500, 4501)), m_tPurgeCount(10), m_tPurgeFillPressure(19.5),
      m_tCycleCount(10), m_tCycleFillPressure(19.5), m_tEquilibrationMode(Choice(400, 400, 401)),
      m_tEquilibrationRate(0.005), m_tIntervalTime(60), m_tUseRunPrecision(NoYes()),
      m_tRunPrecision(0.05), m_fSpumexMethods(g_fIsSpumex)
{
}

// Without the foam methods the group begins at 1605, which leaves out the method and its four
// sample details, 1600 to 1604.
EValue SAnalysisParametersSetup::GetFirstOption() const
{
    return Code(m_fSpumexMethods ? 1600 : 1605);
}

// The precision value, 1613, is reachable only while run precision is in use. Changing option
// 1612, or lowering the cycle count, therefore moves the end of the group.
EValue SAnalysisParametersSetup::GetLastOption() const
{
    return Code(m_tUseRunPrecision.GetValue() == NNamedValues::eYes ? 1613 : 1612);
}

// The foam details only for a foam method; the equilibration rate only when the pressures
// end by equilibration, the interval only for the fixed interval.
void SAnalysisParametersSetup::IncrementOption(TOption& option)
{
    // With method 4200, 1600 is followed by 1605; with 4201 it is followed by 1601. Mode 401 goes
    // from 1609 to 1611, while mode 400 goes to 1610 and then to 1612, so just one of the rate and
    // the interval is offered. After the option's maximum the walk starts again at its minimum.
    std::int32_t const c = option.GetValue();
    std::int32_t i = c + 1;
    if (m_tAnalysisMethod.GetValue() == 4200 && c < 1605)
        i = 1605;
    else if (c == 1609 && m_tEquilibrationMode.GetValue() == 401)
        i = 1611;
    else if (c == 1610)
        i = 1612;
    else if (c >= option.GetMaximum())
        i = option.GetMinimum();
    option.SetValue(Code(i));
}

int SAnalysisParametersSetup::EditOption(TOption& option, CControllerConsole& console)
{
    EValue const eCode = option.GetValue();
    // Returns the key that ended the edit, so the console can tell leaving from going on. A code
    // outside the group gives eKeyNone and changes nothing.
    switch (static_cast<std::int32_t>(eCode))
    {
    case 1600:
        return EditChoice(console, eCode, m_tAnalysisMethod);
    case 1601:
        return EditNumber(console, eCode, m_tCellWallDensity);
    case 1602:
        return EditChoice(console, eCode, m_tSampleVolumeBy);
    case 1603:
        return EditChoice(console, eCode, m_tShapeType);
    case 1604:
        return EditChoice(console, eCode, m_tMeasureCellBy);
    case 1605:
        return EditNumber(console, eCode, m_tPurgeCount);
    case 1606:
        return EditNumber(console, eCode, m_tPurgeFillPressure);
    case 1607:
    {
        // The check below runs whichever key ended the edit: a count of 4 switches run precision
        // off, while 5 leaves that choice as it was.
        int const iKey = EditNumber(console, eCode, m_tCycleCount);
        // Run precision needs at least five cycles.
        if (m_tCycleCount.GetValue() <= 4)
            m_tUseRunPrecision.SetValue(NNamedValues::eNo);
        return iKey;
    }
    case 1608:
        return EditNumber(console, eCode, m_tCycleFillPressure);
    case 1609:
        return EditChoice(console, eCode, m_tEquilibrationMode);
    case 1610:
        return EditNumber(console, eCode, m_tEquilibrationRate);
    case 1611:
        return EditNumber(console, eCode, m_tIntervalTime);
    case 1612:
        // The cycle count goes along because run precision depends on it, by the same rule that
        // option 1607 applies.
        return console.EditRunPrecision(Label(eCode), &m_tUseRunPrecision,
                                        m_tCycleCount.GetValue());
    case 1613:
        return EditNumber(console, eCode, m_tRunPrecision);
    default:
        return eKeyNone;
    }
}

EValue SAnalysisParametersSetup::Title() const
{
    return Code(1501);
}

// ---- Report options

SReportOptionsSetup::SReportOptionsSetup()
    : m_tDisplayMode(Choice(102, 102, 104)), m_tRequestSampleID(NoYes()),
      m_tRequestDescription(NoYes()), m_tPrintReport(NoYes()), m_tTransmitReport(NoYes()),
      m_tEMailReport(NoYes()), m_tTransmissionFormat(Choice(500, 500, 501)),
      m_tRequestInsert(NoYes()), m_tRequestCupMass(NoYes())
{
}

EValue SReportOptionsSetup::GetFirstOption() const
{
    return Code(1700);
}

EValue SReportOptionsSetup::GetLastOption() const
{
    return Code(1709);
}

int SReportOptionsSetup::EditOption(TOption& option, CControllerConsole& console)
{
    EValue const eCode = option.GetValue();
    // The position in the table is the code minus 1700, so 1707 finds the transmission format at
    // index 7. A new option must be inserted at the place of its code, and the range test below
    // has to grow with it.
    TChoice* const apChoices[] = {&m_tDisplayMode,   &m_tRequestSampleID,    &m_tRequestDescription,
                                  &m_tPrintReport,   &m_tTransmitReport,     &m_tEMailReport,
                                  nullptr,           &m_tTransmissionFormat, &m_tRequestInsert,
                                  &m_tRequestCupMass};
    // The printer driver is not a choice and has a null slot in the table, so it must be dealt
    // with before the table is used.
    if (eCode == 1706)
        return console.EditPrinterDriver(Label(eCode));
    // Has to come before the lookup, since the table has entries only for 1700 to 1709.
    if (eCode < 1700 || eCode > 1709)
        return eKeyNone;
    return EditChoice(console, eCode, *apChoices[eCode - 1700]);
}

EValue SReportOptionsSetup::Title() const
{
    return Code(1502);
}

// ---- Calibration data

SCalibrationDataSetup::SCalibrationDataSetup()
    : m_eSampleCup(eNoInsert), m_fReversedPlumbing(false), m_iNominalCellVolume(10)
{
}

EValue SCalibrationDataSetup::GetFirstOption() const
{
    // The question whether an insert is asked for belongs to the report options, so it is read
    // from the global instance. Without it the group starts at the cell volume, 1801, and the cup
    // can't be chosen here.
    bool const fAskInsert =
        SSetupOptions::Instance()->m_ReportOptions.m_tRequestInsert.GetValue() ==
        NNamedValues::eYes;
    return Code(fAskInsert ? 1800 : 1801);
}

EValue SCalibrationDataSetup::GetLastOption() const
{
    return Code(1802);
}

int SCalibrationDataSetup::EditOption(TOption& option, CControllerConsole& console)
{
    EValue const eCode = option.GetValue();
    // Options 1801 and 1802 edit the volumes of the cup that is selected now, so a cup picked
    // under 1800 decides which pair the operator sees next.
    auto const nCup = static_cast<std::size_t>(ChamberInsert(*this));
    switch (static_cast<std::int32_t>(eCode))
    {
    case 1800:
        return console.EditSampleCup(Label(eCode), &m_eSampleCup, m_iNominalCellVolume);
    case 1801:
        return EditNumber(console, eCode, m_atCellVolume[nCup]);
    case 1802:
        return EditNumber(console, eCode, m_atExpansionVolume[nCup]);
    default:
        return eKeyNone;
    }
}

EValue SCalibrationDataSetup::Title() const
{
    return Code(1503);
}

// The new volume is stored before HasLargeCell is asked. The type switch that follows is a static
// call, so its effect is not confined to this object.
void SCalibrationDataSetup::SetNominalCellVolume(int iVolume)
{
    m_iNominalCellVolume = iVolume;
    SSetupOptions::SetCellDependentTypes(HasLargeCell() ? eLargeCell : eNormalCell);
}

// Compares exactly, without tolerance: for a nominal 10 an expansion volume of 5.0 is nominal and
// 5.01 is not. A number that is no cup gives false.
bool SCalibrationDataSetup::ExpansionVolumeIsNominal(ESampleCup eCup) const
{
    return IsCup(eCup) && m_atExpansionVolume[static_cast<std::size_t>(eCup)].GetValue() ==
                              m_iNominalCellVolume * 0.5;
}

// A number that is no cup gives 0.0, the same value that marks a volume not yet set, so callers
// can't tell the two apart.
double SCalibrationDataSetup::GetCellVolume(int iCup) const
{
    return IsCup(iCup) ? m_atCellVolume[static_cast<std::size_t>(iCup)].GetValue() : 0.0;
}

double SCalibrationDataSetup::GetExpansionVolume(int iCup) const
{
    return IsCup(iCup) ? m_atExpansionVolume[static_cast<std::size_t>(iCup)].GetValue() : 0.0;
}

// With fForce the stored volumes are replaced; without it only those that are zero are filled, so
// measured values survive. A forced reset to 10 gives cell volumes 10, 3.5 and 1.0 and expansion
// volumes of 5.
void SCalibrationDataSetup::ResetNominalVolumes(int iNominalVolume, bool fForce)
{
    // Comes first, so the cell-dependent types are switched to the new size before volumes are
    // stored in them.
    SetNominalCellVolume(iNominalVolume);
    double const dNominal = iNominalVolume;
    double adInserts[2] = {};
    InsertVolumes(iNominalVolume, adInserts[0], adInserts[1]);
    auto const fnSet = [fForce](DCellVolume& t, double d)
    {
        // Zero stands for a volume that was not set; a value from an earlier calibration is kept
        // unless forced.
        if (fForce || t.GetValue() == 0.0)
            t.SetValue(DCm3Volume(d).GetValue());
    };
    fnSet(m_atCellVolume[0], dNominal);
    fnSet(m_atCellVolume[1], adInserts[0]);
    fnSet(m_atCellVolume[2], adInserts[1]);

    double const dExpansion = dNominal * 0.5;
    for (std::size_t i = 0; i < eSampleCups; ++i)
    {
        // Read after the cell volumes were filled above, so the calibration copies below receive
        // the new value where one was set.
        double const dCell = m_atCellVolume[i].GetValue();
        if (fForce)
        {
            m_atCal1CellVolume[i].SetValue(dCell);
            m_atCal1ExpansionVolume[i].SetValue(m_atExpansionVolume[i].GetValue());
            m_atCal2CellVolume[i].SetValue(dCell);
            m_atExpansionVolume[i].SetValue(dExpansion);
            m_atCal2ExpansionVolume[i].SetValue(dExpansion);
            continue;
        }
        if (m_atCal1CellVolume[i].GetValue() == 0.0)
            m_atCal1CellVolume[i].SetValue(dCell);
        if (m_atCal1ExpansionVolume[i].GetValue() == 0.0)
            m_atCal1ExpansionVolume[i].SetValue(m_atExpansionVolume[i].GetValue());
        if (m_atCal2CellVolume[i].GetValue() == 0.0)
            m_atCal2CellVolume[i].SetValue(dCell);
        if (m_atExpansionVolume[i].GetValue() == 0.0)
            m_atExpansionVolume[i].SetValue(dExpansion);
        // Runs after the expansion volume was filled, so where both were zero they both end at
        // half the nominal volume, 5 for a nominal 10.
        if (m_atCal2ExpansionVolume[i].GetValue() == 0.0)
            m_atCal2ExpansionVolume[i].SetValue(m_atExpansionVolume[i].GetValue());
    }
}

// ---- Communications

EValue SCommunicationsOptionsSetup::GetFirstOption() const
{
    return Code(1900);
}

EValue SCommunicationsOptionsSetup::GetLastOption() const
{
    return Code(1912);
}

// Static address, mask and gateway only without DHCP; the request and the assigned address
// only with it; mail and serial options once the network has an address.
void SCommunicationsOptionsSetup::IncrementOption(TOption& option)
{
    // Works out the plain successor first, from 1912 back to 1900, and then moves it past the
    // options that don't apply. Without a network interface nothing is skipped.
    std::int32_t i =
        option.GetValue() >= GetLastOption() ? GetFirstOption() : option.GetValue() + 1;
    CNetworkInterface const* const pNet = m_pNetworkInterface;
    if (pNet && !pNet->UsingDHCP())
    {
        // With a static address 1903 is followed by 1906, so the DHCP request and the assigned
        // address are passed over.
        if (i == 1904 || i == 1905)
            i = 1906;
    }
    else if (pNet)
    {
        // With DHCP 1900 leads to 1905 when an address is there, then on to 1906. Without one it
        // leads to the request, 1904, and from there back to 1900, so the mail and serial options
        // stay out of reach until an address arrives.
        if (i == 1901)
            i = pNet->HaveDHCPAddress() ? 1905 : 1904;
        else if (i == 1905 && !pNet->HaveDHCPAddress())
            i = 1900;
    }
    option.SetValue(Code(i));
}

int SCommunicationsOptionsSetup::EditOption(TOption& option, CControllerConsole& console)
{
    // Both pointers come from Bind. Checking them here lets the cases below, and
    // RequestDHCPAddress, use them without further tests.
    CNetworkInterface* const pNet = m_pNetworkInterface;
    SSharedSetup* const pShared = m_pSharedSetup;
    EValue const eCode = option.GetValue();
    if (!pNet || !pShared)
        return eKeyEscape; // an unbound instance has nothing to edit
    switch (static_cast<std::int32_t>(eCode))
    {
    case 1900:
    {
        // Read again before the mode is asked for, so the choice starts from the present
        // configuration and not from an earlier reading.
        pNet->ReadConfiguration();
        TChoice mode = Choice(pNet->UsingDHCP() ? 600 : 601, 600, 601);
        int const iKey = EditChoice(console, eCode, mode);
        // Code 600 means DHCP and 601 a static address. The new mode is only noted here; the
        // network is restarted later, by Edit or by RequestDHCPAddress.
        if (Accepted(iKey))
            pNet->UseDHCP(mode.GetValue() == 600);
        return iKey;
    }
    case 1901:
        return EditAddress(console, eCode, pNet->GetIPAddress(), &CNetworkInterface::SetIPAddress,
                           *pNet);
    case 1902:
        return EditAddress(console, eCode, pNet->GetSubnetMask(), &CNetworkInterface::SetSubnetMask,
                           *pNet);
    case 1903:
        return EditAddress(console, eCode, pNet->GetGateway(), &CNetworkInterface::SetGateway,
                           *pNet);
    case 1904:
        return RequestDHCPAddress(console);
    case 1905:
        // Passes the address as plain text with no field behind it, since an assigned address is
        // only shown.
        return console.Edit(Label(eCode), TrimmedText(pNet->GetIPAddress()));
    case 1906:
    {
        SZEMailAddress address(pShared->m_szEMailAddress);
        int const iKey = console.Edit(Label(eCode), &address, false, csvAddressRefused);
        if (Accepted(iKey))
        {
            std::string const sText = TrimmedText(address.GetValue());
            // Leaves room for the terminating zero: a longer address is cut at one byte less than
            // the field.
            std::size_t const n = std::min(sText.size(), sizeof(pShared->m_szEMailAddress) - 1);
            std::memcpy(pShared->m_szEMailAddress, sText.data(), n);
            // Clears the rest of the field, which both terminates the text and removes the tail of
            // a longer old address. With five characters copied, bytes from index 5 on become
            // zero.
            std::memset(pShared->m_szEMailAddress + n, 0, sizeof(pShared->m_szEMailAddress) - n);
        }
        return iKey;
    }
    case 1907:
        return EditAddress(console, eCode, pNet->GetEMailServer(),
                           &CNetworkInterface::SetEMailServer, *pNet);
    case 1908:
        // The limits here and in the four serial options below must agree with the code ranges
        // that Apply translates; a code outside those leaves the port's setting as it was.
        return EditSharedChoice(console, eCode, pShared->m_eBaudRate, 602, 609);
    case 1909:
        return EditSharedChoice(console, eCode, pShared->m_eDataBits, 700, 701);
    case 1910:
        return EditSharedChoice(console, eCode, pShared->m_eStopBits, 702, 703);
    case 1911:
        return EditSharedChoice(console, eCode, pShared->m_eParity, 704, 706);
    case 1912:
        return EditSharedChoice(console, eCode, pShared->m_eXonXoff, 707, 708);
    default:
        return eKeyNone;
    }
}

// Switches to DHCP and then waits, with no time limit, until an address arrives or the operator
// presses Escape. Requires a bound network interface, which EditOption has checked. Escape ends
// the wait but does not take back the switch to DHCP.
int SCommunicationsOptionsSetup::RequestDHCPAddress(CControllerConsole& console)
{
    CNetworkInterface& net = *m_pNetworkInterface;
    net.UseDHCP(true);
    // Shown before the restart, because the display is not written again until the wait is over.
    console.SetLines(Label(Code(1904)), Label(Code(3903)));
    net.RestartIfChanged();
    for (;;)
    {
        // Looks about once a second and sleeps first, which gives the restarted network time
        // before the first look.
        CTimer::SleepFor(1.0);
        net.ReadConfiguration();
        // Tested before the key, so an address that arrives together with an Escape still counts
        // as success.
        if (net.HaveDHCPAddress())
            return eKeyEnter;
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEscape)
            return eKeyEscape;
        // Other keys have no meaning during the wait and only sound the beeper.
        if (eKey != eKeyNone)
            console.Beep(1);
    }
}

EValue SCommunicationsOptionsSetup::Title() const
{
    return Code(1504);
}

// ---- Units and language

SUnitOptionsSetup::SUnitOptionsSetup()
    : m_tDate(CDate("01/01/00"), SValueFormat{8, 0, '/'}),
      m_tTime(CTime("00:00:00"), SValueFormat{8, 0, ':'}), m_fSpumexMethods(g_fIsSpumex)
{
}

EValue SUnitOptionsSetup::GetFirstOption() const
{
    return Code(2000);
}

EValue SUnitOptionsSetup::GetLastOption() const
{
    return Code(2004);
}

// The sample-size unit matters only to the foam methods.
void SUnitOptionsSetup::IncrementOption(TOption& option)
{
    // Steps from 2004 back to 2000. The skip below is applied to the result, so without foam
    // methods 2000 is followed by 2002.
    std::int32_t i =
        option.GetValue() >= GetLastOption() ? GetFirstOption() : option.GetValue() + 1;
    if (i == 2001 && !m_fSpumexMethods)
        i = 2002;
    option.SetValue(Code(i));
}

int SUnitOptionsSetup::EditOption(TOption& option, CControllerConsole& console)
{
    SSharedSetup* const p = m_pSharedSetup;
    EValue const eCode = option.GetValue();
    switch (static_cast<std::int32_t>(eCode))
    {
    case 2000:
        // Without a shared block there is nothing to edit, and the group is left as if the
        // operator had pressed Escape. The date and time options don't need the block.
        return p ? EditSharedChoice(console, eCode, p->m_ePressureUnit, 800, 801) : eKeyEscape;
    case 2001:
        return p ? EditSharedChoice(console, eCode, p->m_eSampleSizeUnit, 802, 803) : eKeyEscape;
    case 2002:
        return p ? EditSharedChoice(console, eCode, p->m_eLanguage, 900, 904) : eKeyEscape;
    case 2003:
    {
        // The field is loaded with today's date just before editing, so the operator corrects a
        // current value and not the one left from the last visit.
        CDate today;
        today.SetToNow();
        m_tDate.SetValue(today);
        int const iKey = EditNumber(console, eCode, m_tDate);
        // The cursor stays at the field's start only when nothing was typed.
        if (Accepted(iKey) && console.m_nCursor != 1)
            m_tDate.GetValue().SetSystemTime();
        return iKey;
    }
    case 2004:
    {
        CTime now;
        now.SetToNow();
        m_tTime.SetValue(now);
        int const iKey = EditNumber(console, eCode, m_tTime);
        // Without the cursor test, looking at the time and pressing Enter would set the clock
        // back: a field opened at 12:00:00 and accepted 20 seconds later would lose those 20
        // seconds.
        if (Accepted(iKey) && console.m_nCursor != 1)
            m_tTime.GetValue().SetSystemTime();
        return iKey;
    }
    default:
        return eKeyNone;
    }
}

EValue SUnitOptionsSetup::Title() const
{
    return Code(1505);
}

// ---- The set-up options

SSetupOptions* SSetupOptions::Instance()
{
    // Created on the first call, so code that runs before any set-up is loaded gets an unbound
    // object with default values.
    if (!ms_pInstance)
        ms_pInstance = new SSetupOptions();
    return ms_pInstance;
}

SSetupOptions::SSetupOptions() : m_tSetupType(Choice(1501, 1501, 1505))
{
    // Constructing an object has an effect outside it: the static type switch is set for the
    // normal cell, even when the object is a temporary one as in SetDefaults.
    m_CalibrationData.SetNominalCellVolume(10);
    SetCellDependentTypes(eNormalCell);
}

// The groups keep their own pointers, so binding must go through here to keep them in step. Null
// detaches them. The network interface is part of the shared block, so the block must outlive the
// binding.
void SSetupOptions::Bind(SSharedSetup* pSharedSetup)
{
    m_pSharedSetup = pSharedSetup;
    m_CommunicationsOptions.m_pNetworkInterface =
        pSharedSetup ? &pSharedSetup->m_NetworkInterface : nullptr;
    m_CommunicationsOptions.m_pSharedSetup = pSharedSetup;
    m_UnitOptions.m_pSharedSetup = pSharedSetup;
}

void SSetupOptions::SetDefaults()
{
    // The pointer is saved first because the assignment below overwrites this object, its groups'
    // pointers included, with a newly made one that was never bound. Bind then restores the
    // connections.
    SSharedSetup* const pShared = m_pSharedSetup;
    if (pShared)
        pShared->SetDefaults();
    *this = SSetupOptions();
    Bind(pShared);
}

// Uses serial device 0. The other overload takes the port from its caller.
void SSetupOptions::Apply() const
{
    Apply(CIOSerial::GetDevice(0));
}

void SSetupOptions::Apply(CIOSerial& port) const
{
    // With no shared block or a closed port there is nothing to set, and this is not reported as
    // an error.
    SSharedSetup const* const p = m_pSharedSetup;
    if (!p || !port.IsOpen())
        return;
    // The order follows the codes: 602 is 110 baud, 608 is 9600 and 609 is 19200. A new rate needs
    // its place here, in the test below and in the limits of option 1908.
    static constexpr unsigned s_auiBaud[] = {110, 150, 300, 600, 1200, 4800, 9600, 19200};
    // The codes may come from a file, so each is tested before use; an unknown one leaves that
    // setting of the port alone.
    if (p->m_eBaudRate >= 602 && p->m_eBaudRate <= 609)
        port.SetBaud(s_auiBaud[p->m_eBaudRate - 602]);
    if (p->m_eDataBits == 700 || p->m_eDataBits == 701)
        port.SetDataBits(p->m_eDataBits == 700 ? 7 : 8);
    if (p->m_eStopBits == 702 || p->m_eStopBits == 703)
        port.SetStopBits(p->m_eStopBits == 702 ? 1 : 2);
    // Subtracting 704 gives 0 to 2, which relies on EParity listing its values in the same order
    // as the codes 704 to 706.
    if (p->m_eParity >= 704 && p->m_eParity <= 706)
        port.SetParity(static_cast<CIOSerial::EParity>(p->m_eParity - 704));
    if (p->m_eXonXoff == 707 || p->m_eXonXoff == 708)
        port.SetFlowControl(p->m_eXonXoff == 708);
}

// Moves choices read from an options file older than version 5 from their former code ranges to
// the present ones. It must run after the fields were read, and only for such files, since present
// codes are already right.
void SSetupOptions::MapNamedOptions()
{
    SAnalysisParametersSetup& a = m_AnalysisParameters;
    NNamedValues::MapNamedValue(a.m_tAnalysisMethod, NOld::eSpumexMethodFirst);
    NNamedValues::MapNamedValue(a.m_tSampleVolumeBy, NOld::eSampleVolumeFirst);
    NNamedValues::MapNamedValue(a.m_tShapeType, NOld::eShapeFirst);
    NNamedValues::MapNamedValue(a.m_tMeasureCellBy, NOld::eMeasureCellByFirst);
    NNamedValues::MapNamedValue(a.m_tEquilibrationMode, NOld::eP1P2EndFirst);
    NNamedValues::MapNamedValue(m_ReportOptions.m_tDisplayMode, NOld::eAnlsDisplayModeFirst);
    NNamedValues::MapNamedValue(m_ReportOptions.m_tTransmissionFormat,
                                NOld::eTransmissionFormatFirst);
}

void SSetupOptions::MapNamedCommonOptions()
{
    // Does for the shared block what MapNamedOptions does for the groups. These fields are bare
    // codes without limits, so the start of the present range is given along with the start of the
    // old one.
    SSharedSetup* const p = m_pSharedSetup;
    if (!p)
        return;
    NNamedValues::MapNamedValue(p->m_eBaudRate, Code(602), NOld::eBaudRateFirst);
    NNamedValues::MapNamedValue(p->m_eDataBits, Code(700), NOld::eDataBitsFirst);
    NNamedValues::MapNamedValue(p->m_eStopBits, Code(702), NOld::eStopBitsFirst);
    NNamedValues::MapNamedValue(p->m_eParity, Code(704), NOld::eParityFirst);
    NNamedValues::MapNamedValue(p->m_eXonXoff, Code(707), NOld::eXonXoffFirst);
    NNamedValues::MapNamedValue(p->m_ePressureUnit, Code(800), NOld::ePressureUnitFirst);
    NNamedValues::MapNamedValue(p->m_eSampleSizeUnit, Code(802), NOld::eLengthUnitFirst);
    NNamedValues::MapNamedValue(p->m_eLanguage, Code(900), NOld::eLanguageFirst);
}

// Rules out the 1 cell and sizes from 1000 up: 10 and 100 are supported, 2000 is not.
bool SSetupOptions::IsSpumexSupported(int iChamberVolume)
{
    return iChamberVolume != 1 && iChamberVolume < 1000;
}

void SSetupOptions::SetPressureDependentTypes(bool fHighPressure)
{
    SwitchPressureDependentTypes(fHighPressure);
}

void SSetupOptions::SetCellDependentTypes(ECellType eCellType)
{
    SwitchCellDependentTypes(eCellType);
}

// Returns 1 when the operator finishes with Done and 0 on Escape, in the menu or inside a group.
// On Escape this object goes back to the copy taken here, before the foam flags are set, so those
// are restored too.
int SSetupOptions::Edit(CControllerConsole& console, int iChamberVolume)
{
    SSetupOptions const saved(*this);
    // Both the program-wide flag and the chamber size must allow the foam methods. The two groups
    // that hide options by this flag get the same answer.
    bool const fSpumex = g_fIsSpumex && IsSpumexSupported(iChamberVolume);
    m_AnalysisParameters.m_fSpumexMethods = fSpumex;
    m_UnitOptions.m_fSpumexMethods = fSpumex;
    m_tSetupType.SetValue(Code(1501));
    auto const fnShow = [&]
    { console.SetLines(std::string(), Label(Code(1500)), Label(m_tSetupType.GetValue())); };
    fnShow();
    for (bool fEditing = true; fEditing;)
    {
        EKeyCode const eKey = console.GetKey();
        switch (eKey)
        {
        case eKeyDone:
            fEditing = false;
            break;
        case eKeyEscape:
            *this = saved;
            return 0;
        case eKeyEnter:
        {
            // Escape and Done inside a group end the whole menu, not just the group. Any other
            // result returns to the menu at the same title.
            int const iResult = EditSetupType(m_tSetupType.GetValue(), console);
            if (iResult == eKeyEscape)
            {
                *this = saved;
                return 0;
            }
            if (iResult == eKeyDone)
            {
                fEditing = false;
                break;
            }
            fnShow();
            CTimer::SleepFor(0.2);
            break;
        }
        case eKeyChange:
            // Steps through the five titles and returns from 1505 to 1501.
            m_tSetupType.SetValue(
                Code(m_tSetupType.GetValue() >= 1505 ? 1501 : m_tSetupType.GetValue() + 1));
            fnShow();
            CTimer::SleepFor(0.2);
            break;
        case eKeyNone:
            // With no key waiting, the pause keeps the loop from running at full speed.
            CTimer::SleepFor(0.2);
            break;
        default:
            console.Beep(1);
            CTimer::SleepFor(0.2);
            break;
        }
    }
    // Reached only after Done. Address and mode changes collected during the session take effect
    // here in one restart.
    if (m_pSharedSetup)
        m_pSharedSetup->m_NetworkInterface.RestartIfChanged();
    return 1;
}

int SSetupOptions::EditSetupType(NNamedValues::EValue eGroup, CControllerConsole& console)
{
    // The order must match the title codes, as 1501 picks the first entry and 1505 the last. The
    // range test below keeps the index within the table.
    CEditor* const apGroups[] = {&m_AnalysisParameters, &m_ReportOptions, &m_CalibrationData,
                                 &m_CommunicationsOptions, &m_UnitOptions};
    if (eGroup < 1501 || eGroup > 1505)
        return eKeyNone;
    return console.EditOptionGroup(*apGroups[eGroup - 1501]);
}

// ---- The options files ----

namespace
{
// The newest layout, and the number written when a caller passes version 0. Raise it when a field
// is added or moved, and keep the older branches in the reading functions.
constexpr int ciOptionsVersion = 8;

std::string Heading(EValue eTitle, SSharedSetup const* pShared)
{
    // The heading is written in the operator's language, with 900 used when there is no shared
    // block. Since its text varies, the reading side skips headings and relies on position alone.
    EValue const eLanguage = pShared ? pShared->m_eLanguage : Code(900);
    return MakeSectionHeading(NNamedValues::String(eTitle, eLanguage).GetStringPtr());
}

template <class F> void WriteChoice(std::ostream& os, F const& choice)
{
    os << static_cast<std::int32_t>(choice.GetValue()) << '\n';
}

template <class F> void WriteNumber(std::ostream& os, F const& value)
{
    os << value.GetValue() << '\n';
}

template <class D> void WriteVector(std::ostream& os, SCalibrationDataSetup::TPerCup<D> const& at)
{
    // Three volumes of 10, 3.5 and 1 become "3 [ 10 3.5 1 ]". ReadVector uses the count and both
    // brackets to notice a damaged line.
    os << at.size() << " [ ";
    for (D const& t : at)
        os << t.GetValue() << ' ';
    os << "]\n";
}

// Formatted extraction; a value whose text is missing or not a number leaves the option
// as it was and fails the stream.
template <class F> void ReadNumber(std::istream& is, F& value)
{
    // Read into a local because a failed numeric conversion stores 0 in its target, which would
    // overwrite the option. The type is stripped of const and reference so that it can be read
    // into.
    std::remove_cvref_t<decltype(value.GetValue())> t{};
    if (is >> t)
        value.SetValue(t);
}

template <class F> void ReadChoice(std::istream& is, F& choice)
{
    std::int32_t i = 0;
    if (is >> i)
        choice.SetValue(EValue(i));
}

void ReadCode(std::istream& is, EValue& eCode)
{
    // The local keeps the shared field unchanged on failure. Once the stream has failed, later
    // reads do nothing, which lets callers test it once at the end.
    std::int32_t i = 0;
    if (is >> i)
        eCode = EValue(i);
}

// The count, "[", the entries and "]". A count the three cups cannot hold fails the stream;
// entries a shorter vector does not give become 0.
template <class D> void ReadVector(std::istream& is, SCalibrationDataSetup::TPerCup<D>& at)
{
    int iCount = 0;
    if (!(is >> iCount))
        return;
    if (iCount < 0 || iCount > static_cast<int>(at.size()))
    {
        is.setstate(std::ios::failbit);
        return;
    }
    char c = 0;
    // Reading a char this way skips blanks, so the spacing around the brackets doesn't matter.
    if (!(is >> c) || c != '[')
    {
        is.setstate(std::ios::failbit);
        return;
    }
    // Entries are gathered here and stored only after the closing bracket was seen, so a damaged
    // line leaves the volumes as they were. "2 [ 10 3.5 ]" gives 10, 3.5 and 0.
    std::array<double, eSampleCups> ad{};
    for (int i = 0; i < iCount; ++i)
        if (!(is >> ad[static_cast<std::size_t>(i)]))
            return;
    if (!(is >> c) || c != ']')
    {
        is.setstate(std::ios::failbit);
        return;
    }
    for (std::size_t i = 0; i < at.size(); ++i)
        at[i].SetValue(ad[i]);
}

// Keeps a damaged file for inspection under a name not yet taken; the next save then
// writes a fresh one.
void MoveAside(CSetupDirectory const& dir, std::string const& sName)
{
    std::string sBase = sName;
    sBase.append(".damaged");
    std::string const sTarget = dir.MakeUniqueFilePath(sBase);
    std::string const sSource = dir.PathTo(sName);
    // An empty path means that the directory gave no usable name; the file then stays where it is.
    if (!sTarget.empty() && !sSource.empty())
        ::rename(sSource.c_str(), sTarget.c_str());
}

// Every control process reads and writes the common settings file: one at a time, through
// a lock file of its own, since the file itself is replaced by each save.
class CCommonSettingsLock
{
public:
    // Load takes the shared form, so several processes may read at once, and Save the exclusive
    // one. The constructor waits until the lock is free. If the lock file can't be opened, m_fd
    // stays -1 and the caller goes on without a lock.
    CCommonSettingsLock(CSetupDirectory const& dir, bool fExclusive)
    {
        std::string sLockName = ".";
        sLockName.append(s_szCommonSettingsFileName);
        sLockName.append(".lock");
        std::string const sPath = dir.PathTo(sLockName);
        // The lock belongs to the open file, so a started program that inherited the descriptor
        // would keep it held; O_CLOEXEC closes it there.
        if (!sPath.empty())
            m_fd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // A signal can interrupt the wait, in which case it is taken up again. Any other error
        // ends the loop.
        if (m_fd >= 0)
            while (::flock(m_fd, fExclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR)
            {
            }
    }
    ~CCommonSettingsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    // A copy would close the same descriptor twice and give up the lock while the other object
    // still counts on it.
    CCommonSettingsLock(CCommonSettingsLock const&) = delete;
    CCommonSettingsLock& operator=(CCommonSettingsLock const&) = delete;

private:
    int m_fd = -1;
};

void AddProblem(std::string* psProblem, std::string const& sPath, std::string_view svWhat)
{
    // The caller may pass null when it doesn't want the text. Otherwise problems are collected one
    // to a line, so a load can report both files.
    if (!psProblem)
        return;
    if (!psProblem->empty())
        psProblem->append("\n");
    psProblem->append(sPath);
    psProblem->append(": ");
    psProblem->append(svWhat);
}
} // namespace

std::string SSetupOptions::OptionsFileText(int iVersion) const
{
    SSharedSetup const* const pShared = m_pSharedSetup;
    std::ostringstream os;
    // Version 0 asks for the current number, 8. The fields that follow must stay in the order in
    // which ReadOptionsFile takes them.
    os << MakeVersionString(cszSetupVersion, iVersion == 0 ? ciOptionsVersion : iVersion) << '\n';

    SAnalysisParametersSetup const& a = m_AnalysisParameters;
    os << Heading(Code(1501), pShared);
    WriteChoice(os, a.m_tAnalysisMethod);
    WriteNumber(os, a.m_tCellWallDensity);
    WriteChoice(os, a.m_tSampleVolumeBy);
    WriteChoice(os, a.m_tShapeType);
    WriteChoice(os, a.m_tMeasureCellBy);
    WriteNumber(os, a.m_tPurgeCount);
    WriteNumber(os, a.m_tPurgeFillPressure);
    WriteNumber(os, a.m_tCycleCount);
    WriteNumber(os, a.m_tCycleFillPressure);
    WriteChoice(os, a.m_tEquilibrationMode);
    WriteNumber(os, a.m_tEquilibrationRate);
    WriteNumber(os, a.m_tIntervalTime);
    WriteChoice(os, a.m_tUseRunPrecision);
    WriteNumber(os, a.m_tRunPrecision);
    os << '\n';

    SReportOptionsSetup const& r = m_ReportOptions;
    os << Heading(Code(1502), pShared);
    WriteChoice(os, r.m_tDisplayMode);
    WriteChoice(os, r.m_tRequestSampleID);
    WriteChoice(os, r.m_tRequestDescription);
    WriteChoice(os, r.m_tPrintReport);
    WriteChoice(os, r.m_tTransmitReport);
    WriteChoice(os, r.m_tEMailReport);
    WriteChoice(os, r.m_tTransmissionFormat);
    WriteChoice(os, r.m_tRequestInsert);
    WriteChoice(os, r.m_tRequestCupMass);
    os << '\n';

    SCalibrationDataSetup const& c = m_CalibrationData;
    os << Heading(Code(1503), pShared);
    os << c.m_iNominalCellVolume << '\n' << c.m_eSampleCup << '\n';
    WriteVector(os, c.m_atCellVolume);
    WriteVector(os, c.m_atExpansionVolume);
    WriteVector(os, c.m_atReferenceVolume);
    WriteVector(os, c.m_atCal1CellVolume);
    WriteVector(os, c.m_atCal1ExpansionVolume);
    WriteVector(os, c.m_atCal2CellVolume);
    WriteVector(os, c.m_atCal2ExpansionVolume);
    // Written as 1 or 0 because the reader extracts a bool, which accepts just these two.
    os << (c.m_fReversedPlumbing ? 1 : 0) << '\n' << '\n';
    return os.str();
}

// Gives an empty text without a shared block, so callers must test for the block before they write
// the result to a file.
std::string SSetupOptions::CommonSettingsFileText(int iVersion) const
{
    SSharedSetup const* const p = m_pSharedSetup;
    if (!p)
        return std::string();
    std::ostringstream os;
    os << MakeVersionString(cszSetupVersion, iVersion == 0 ? ciOptionsVersion : iVersion) << '\n';
    os << Heading(Code(1504), p);
    // The field keeps its terminating zero; a block without one is cut at its size.
    std::size_t const uiLength = ::strnlen(p->m_szEMailAddress, sizeof(p->m_szEMailAddress) - 1);
    // The quotes let an empty address still take up its line, and they mark its end for the
    // reader. Editing refuses a quote inside an address, which keeps that mark unambiguous.
    os << '"' << std::string_view(p->m_szEMailAddress, uiLength) << '"' << '\n';
    os << p->m_eBaudRate << '\n'
       << p->m_eDataBits << '\n'
       << p->m_eStopBits << '\n'
       << p->m_eParity << '\n'
       << p->m_eXonXoff << '\n'
       << '\n';
    os << Heading(Code(1505), p);
    os << p->m_ePressureUnit << '\n' << p->m_eSampleSizeUnit << '\n' << p->m_eLanguage << '\n';
    return os.str();
}

bool SSetupOptions::Save(std::string const& sModel, std::string const& sSerialNumber,
                         int iVersion) const
{
    return Save(sModel, sSerialNumber, iVersion, CSysRoot());
}

// Writes the options file of this instrument and then the settings common to the control
// processes. Returns true only when both were written; a failure of one does not stop the other.
bool SSetupOptions::Save(std::string const& sModel, std::string const& sSerialNumber, int iVersion,
                         CSysRoot const& root) const
{
    CSetupDirectory const dir(sModel, sSerialNumber, root);
    // A file that cannot be written is told once, with why.
    auto const fnReplace =
        [&](char const* pszWhat, std::string const& sName, std::string const& sText)
    {
        std::string const sPath = dir.PathTo(sName);
        if (sPath.empty())
        {
            // PathTo gave no path, so the name is put together by hand for the message only, and
            // no file is written.
            std::string const sFile = dir.GetPath() + "/" + sName;
            NSysRootReport::CannotWrite(root, pszWhat, sFile, root.Refusal(sFile));
            return false;
        }
        if (!sPath.empty() && NFileReplace::Replace(sPath, sText))
            return true;
        // errno is passed on directly after Replace failed, before some other call can change it.
        NSysRootReport::CannotWrite(root, pszWhat, sPath, errno);
        return false;
    };
    bool fOk = false;
    // Without a file name fOk stays false, but the common settings below are still saved.
    if (!dir.GetFileName().empty())
        fOk = fnReplace("options file", dir.GetFileName(), OptionsFileText(iVersion));
    if (m_pSharedSetup)
    {
        // Held until the end of this block, so that no other process reads or writes while the
        // file is being replaced.
        CCommonSettingsLock const lock(dir, true);
        // The call stands before the && on purpose: with fOk in front, a failed options file would
        // keep the common settings from being written.
        fOk = fnReplace("common settings file", s_szCommonSettingsFileName,
                        CommonSettingsFileText(iVersion)) &&
              fOk;
    }
    else
        fOk = false;
    // Done even when writing failed, so the port follows the settings held in memory.
    Apply();
    return fOk;
}

bool SSetupOptions::Load(std::string const& sModel, std::string const& sSerialNumber)
{
    return Load(sModel, sSerialNumber, CSysRoot(), nullptr);
}

// Fills the fields as it reads, so a failure part way leaves the earlier ones already changed and
// the later ones as they were. Returns false for a missing or negative version or a failed stream.
bool SSetupOptions::ReadOptionsFile(std::istream& is)
{
    int iVersion = ReadVersion(is, cszSetupVersion);
    if (is.fail() || iVersion < 0)
        return false;
    // A file with a higher number is read by the layout of version 8.
    iVersion = std::min(iVersion, ciOptionsVersion);

    SAnalysisParametersSetup& a = m_AnalysisParameters;
    SkipSectionHeading(is);
    ReadChoice(is, a.m_tAnalysisMethod);
    ReadNumber(is, a.m_tCellWallDensity);
    ReadChoice(is, a.m_tSampleVolumeBy);
    ReadChoice(is, a.m_tShapeType);
    ReadChoice(is, a.m_tMeasureCellBy);
    ReadNumber(is, a.m_tPurgeCount);
    ReadNumber(is, a.m_tPurgeFillPressure);
    ReadNumber(is, a.m_tCycleCount);
    ReadNumber(is, a.m_tCycleFillPressure);
    ReadChoice(is, a.m_tEquilibrationMode);
    ReadNumber(is, a.m_tEquilibrationRate);
    ReadNumber(is, a.m_tIntervalTime);
    ReadChoice(is, a.m_tUseRunPrecision);
    ReadNumber(is, a.m_tRunPrecision);
    // Version 3 has one more number at the end of this group. It is read and dropped so that the
    // next section starts at the right place.
    if (iVersion == 3)
    {
        int iIgnored = 0;
        is >> iIgnored;
    }

    SReportOptionsSetup& r = m_ReportOptions;
    SkipSectionHeading(is);
    ReadChoice(is, r.m_tDisplayMode);
    ReadChoice(is, r.m_tRequestSampleID);
    ReadChoice(is, r.m_tRequestDescription);
    ReadChoice(is, r.m_tPrintReport);
    ReadChoice(is, r.m_tTransmitReport);
    ReadChoice(is, r.m_tEMailReport);
    ReadChoice(is, r.m_tTransmissionFormat);
    ReadChoice(is, r.m_tRequestInsert);
    // Stored since version 8. Older files lack the line, and reading one there would take a value
    // from the next section.
    if (iVersion > 7)
        ReadChoice(is, r.m_tRequestCupMass);
    else
        r.m_tRequestCupMass.SetValue(Code(0));

    SCalibrationDataSetup& c = m_CalibrationData;
    SkipSectionHeading(is);
    std::int32_t iNominal = c.m_iNominalCellVolume;
    if (is >> iNominal)
    {
        std::int32_t iCup = c.m_eSampleCup;
        if (is >> iCup)
            c.m_eSampleCup = iCup;
    }
    ReadVector(is, c.m_atCellVolume);
    ReadVector(is, c.m_atExpansionVolume);
    ReadVector(is, c.m_atReferenceVolume);
    c.SetNominalCellVolume(iNominal);

    if (iVersion == 0)
    {
        // A version 0 file ends after the three vectors above, so the plumbing takes its default
        // and no calibration vectors are read.
        c.m_fReversedPlumbing = c.DefaultReversedPlumbing();
        MapNamedOptions();
    }
    else if (iVersion <= 6)
    {
        ReadVector(is, c.m_atCal1CellVolume);
        ReadVector(is, c.m_atCal1ExpansionVolume);
        // Up to version 6 only one calibration pair was stored, and it serves as both the first
        // and the second.
        c.m_atCal2CellVolume = c.m_atCal1CellVolume;
        c.m_atCal2ExpansionVolume = c.m_atCal1ExpansionVolume;
        // The plumbing flag is in the file from version 6 on; versions 1 to 5 get the default.
        if (iVersion == 6)
        {
            bool f = c.m_fReversedPlumbing;
            if (is >> f)
                c.m_fReversedPlumbing = f;
        }
        else
            c.m_fReversedPlumbing = c.DefaultReversedPlumbing();
        if (iVersion <= 4)
            MapNamedOptions();
    }
    else
    {
        // Versions 7 and 8 store both calibrations separately, followed by the plumbing flag.
        ReadVector(is, c.m_atCal1CellVolume);
        ReadVector(is, c.m_atCal1ExpansionVolume);
        ReadVector(is, c.m_atCal2CellVolume);
        ReadVector(is, c.m_atCal2ExpansionVolume);
        bool f = c.m_fReversedPlumbing;
        if (is >> f)
            c.m_fReversedPlumbing = f;
    }
    // One test is enough, as a failure anywhere above stays set in the stream.
    return !is.fail();
}

bool SSetupOptions::ReadCommonSettingsFile(std::istream& is)
{
    SSharedSetup* const p = m_pSharedSetup;
    // With no block to fill there is nothing to read, which counts as success.
    if (!p)
        return true;
    int const iVersion = ReadVersion(is, cszSetupVersion);
    if (is.fail() || iVersion < 0)
        return false;
    SkipSectionHeading(is);
    // Version 1 and older have no address line, so the codes follow the heading directly.
    if (iVersion > 1)
    {
        char c = 0;
        if (is >> c && c == '"')
        {
            std::string sAddress;
            std::getline(is, sAddress, '"');
            // When the quote is found, reading stops before the end of the file is met, so eof
            // here means it was missing.
            if (is.eof()) // no closing quote
                is.setstate(std::ios::failbit);
            else
            {
                // Cut to one less than the field, so that the clearing below leaves at least one
                // terminating zero.
                sAddress.resize(std::min(sAddress.size(), sizeof(p->m_szEMailAddress) - 1));
                std::memset(p->m_szEMailAddress, 0, sizeof(p->m_szEMailAddress));
                std::memcpy(p->m_szEMailAddress, sAddress.data(), sAddress.size());
            }
        }
    }
    ReadCode(is, p->m_eBaudRate);
    ReadCode(is, p->m_eDataBits);
    ReadCode(is, p->m_eStopBits);
    ReadCode(is, p->m_eParity);
    ReadCode(is, p->m_eXonXoff);
    SkipSectionHeading(is);
    ReadCode(is, p->m_ePressureUnit);
    ReadCode(is, p->m_eSampleSizeUnit);
    ReadCode(is, p->m_eLanguage);
    // Done after the last code was read, since the mapping works on the stored fields.
    if (iVersion < 5)
        MapNamedCommonOptions();
    return !is.fail();
}

bool SSetupOptions::Load(std::string const& sModel, std::string const& sSerialNumber,
                         CSysRoot const& root, std::string* psProblem)
{
    CSetupDirectory const dir(sModel, sSerialNumber, root);
    bool fOk = true;
    std::string const& sName = dir.GetFileName();
    // A missing file is not an error: a new instrument starts with the defaults. SetDefaults also
    // resets the shared block, which is why the common settings have to be loaded afterwards.
    if (sName.empty() || !dir.FileExists(sName))
        SetDefaults();
    else
    {
        std::ifstream is(dir.PathTo(sName), std::ios::binary);
        if (!is.is_open())
        {
            // A file that can't be opened is reported but left in place, since its content was not
            // found to be damaged.
            fOk = false;
            AddProblem(psProblem, dir.PathTo(sName), "options file cannot be read");
        }
        else if (!ReadOptionsFile(is))
        {
            fOk = false;
            AddProblem(psProblem, dir.PathTo(sName), "damaged options file, moved aside");
            is.close();
            MoveAside(dir, sName);
        }
    }

    if (m_pSharedSetup)
    {
        // The lock is taken before the test for the file, so the test and the reading see the same
        // state with regard to a concurrent save.
        CCommonSettingsLock const lock(dir, false);
        if (!dir.CommonSettingsFileExists())
            m_pSharedSetup->SetDefaults();
        else
        {
            std::ifstream is(dir.CommonSettingsFilePath(), std::ios::binary);
            if (!is.is_open())
            {
                fOk = false;
                AddProblem(psProblem, dir.CommonSettingsFilePath(),
                           "common settings file cannot be read");
            }
            else if (!ReadCommonSettingsFile(is))
            {
                fOk = false;
                AddProblem(psProblem, dir.CommonSettingsFilePath(),
                           "damaged common settings file, moved aside");
                is.close();
                MoveAside(dir, s_szCommonSettingsFileName);
            }
        }
    }

    // Without the foam methods the menu hides the method and the sample-size unit, so a value left
    // in a file could not be changed by the operator. Both are set to their first code here,
    // whatever was loaded.
    if (!g_fIsSpumex)
    {
        m_AnalysisParameters.m_tAnalysisMethod.SetValue(Code(4200));
        if (m_pSharedSetup)
            m_pSharedSetup->m_eSampleSizeUnit = Code(802);
    }
    // Runs even after a failed load, so the port matches the values now held.
    Apply();
    return fOk;
}
