// Named values: the texts as the instrument's documentation gives them, the groups and their
// ends, the fallbacks, the set-up language, old-code mapping, and the properties every
// translation must have to fit the display.
#include "namedvalues.h"
#include "sharedsetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace NNamedValues;

namespace
{
struct SEnglish
{
    std::int32_t m_iCode;
    char const* m_pszText;
};

// Every code with its English text, as documented, in ascending order.
SEnglish const s_asEnglish[] = {
    // Group 0
    {0, "No"},
    {1, "Yes"},
    {2, ""},
    // Group 1
    {100, "Temperature"},
    {101, "Pressure"},
    {102, "Volume"},
    {103, "Density"},
    {104, "Specific Gravity"},
    {105, "Temperature:"},
    {106, "Pressure:"},
    {107, "Volume:"},
    {108, "Density:"},
    {109, "Volume"},
    {110, "Temperature"},
    {111, "Pressure"},
    {112, "Copy to USB Stick"},
    {113, "Load from USB Stick"},
    {114, "Reset Pressure Cal."},
    {115, "Reset Pressure Cal.?"},
    {116, "Pressure calibration\nreset to nominal"},
    // Group 2
    {200, "V"},
    {201, "Dn"},
    {202, "SG"},
    {203, "Dv"},
    {204, "Cell"},
    {205, "Exp"},
    {206, "Avg Den"},
    {207, "Avg SG"},
    {208, "Avg Vol"},
    {209, "Cell Vol"},
    {210, "Exp Vol"},
    {211, "Std Dev"},
    // Group 3
    {300, "Which chamber?"},
    {301, "Zero Type?"},
    {302, "Calibration Type?"},
    {303, "None"},
    {304, "0.1 cm3"},
    {305, "None"},
    {306, "3.5 cm3"},
    {307, "1.0 cm3"},
    {308, "None"},
    {309, "35 cm3"},
    {310, "10 cm3"},
    {311, "None"},
    {312, "Large"},
    {313, "Small"},
    {314, "Cell volume"},
    {315, "Expansion volume"},
    // Group 4
    {400, "Equilibrate"},
    {401, "Fixed interval"},
    // Group 5
    {500, "Single Column"},
    {501, "Spreadsheet "},
    // Group 6
    {600, "DHCP"},
    {601, "Specify"},
    {602, "110"},
    {603, "150"},
    {604, "300"},
    {605, "600"},
    {606, "1200"},
    {607, "4800"},
    {608, "9600"},
    {609, "19200"},
    // Group 7
    {700, "7"},
    {701, "8"},
    {702, "1"},
    {703, "2"},
    {704, "None"},
    {705, "Odd"},
    {706, "Even"},
    {707, "Disabled"},
    {708, "Enabled"},
    // Group 8
    {800, "psig"},
    {801, "kPag"},
    {802, "cm"},
    {803, "in."},
    // Group 9
    {900, "English"},
    {901, "Deutsch"},
    {902, "Francais"},
    {903, "Espa\361ol"},
    {904, "Italiano"},
    // Group 10
    {1000, "Reload"},
    {1001, "Manual"},
    // Group 11
    {1100, ""},
    {1101, "Anls"},
    {1102, "Cal1"},
    {1103, "Cal2"},
    {1104, "Zero"},
    {1105, "Rpt"},
    // Group 12
    {1200, "Analyze"},
    {1201, "Calibrate Temp."},
    {1202, "Calibrate Pressure"},
    {1203, "Calibrate Volume"},
    {1204, "Zero Volume"},
    {1205, "Zero Pressure"},
    // Group 13
    {1300, "Initialization"},
    {1301, "Purg"},
    {1302, "Cycl"},
    {1303, "Term"},
    {1304, "Zero"},
    // Group 14
    {1400, "fill"},
    {1401, "wait"},
    {1402, "equil"},
    {1403, "equil"},
    {1404, "equil"},
    {1405, "Reports"},
    // Group 15
    {1500, "Set-up Type?"},
    {1501, "Analysis Parameters"},
    {1502, "Report Options"},
    {1503, "Calibration Data"},
    {1504, "Communications"},
    {1505, "Unit Types"},
    // Group 16
    {1600, "Analysis Method?"},
    {1601, "Cell Wall Density:"},
    {1602, "Sample volume?"},
    {1603, "Shape type?"},
    {1604, "Measure cell by?"},
    {1605, "Number of Purges:"},
    {1606, "Purge Fill Pressure:"},
    {1607, "Number of Cycles:"},
    {1608, "Cycle Fill Pressure:"},
    {1609, "P1, P2 end by?"},
    {1610, "Equilibration Rate:"},
    {1611, "Interval time:"},
    {1612, "Use Run Precision?"},
    {1613, "Percent Full-Scale:"},
    // Group 17
    {1700, "Anls Display Mode?"},
    {1701, "Request Sample ID?"},
    {1702, "Request Description?"},
    {1703, "Print Report?"},
    {1704, "Transmit Report?"},
    {1705, "E-mail Report?"},
    {1706, "Printer?"},
    {1707, "Transmission Format?"},
    {1708, "Request Insert?"},
    {1709, "Request Cup Mass?"},
    // Group 18
    {1800, "Chamber Insert?"},
    {1801, "Cell Volume:"},
    {1802, "Expansion Volume:"},
    // Group 19
    {1900, "IP Address?"},
    {1901, "IP Address:"},
    {1902, "Subnet Mask:"},
    {1903, "Gateway:"},
    {1904, "Requesting address"},
    {1905, "Assigned Address:"},
    {1906, "E-mail Address:"},
    {1907, "E-mail Server:"},
    {1908, "Baud Rate?"},
    {1909, "Data Bits?"},
    {1910, "Stop Bits?"},
    {1911, "Parity?"},
    {1912, "Xon/Xoff Protocol?"},
    // Group 20
    {2000, "Pressure Units?"},
    {2001, "Sample size units?"},
    {2002, "Language?"},
    {2003, "Date (DD/MM/YY):"},
    {2004, "Time (HH:MM:SS):"},
    // Group 21
    {2100, "Quality Test?"},
    {2101, "Analysis Test"},
    {2102, "Interconnect Test"},
    {2103, "CPU Test"},
    {2104, "Gas Flow Rate Test"},
    {2105, "Leak Check"},
    {2106, "Volume Check"},
    {2107, "Summary Report"},
    {2108, "Volume Check Data"},
    // Group 22
    {2200, "Status LED?"},
    {2201, "Power LED?"},
    {2202, "Both LEDs?"},
    {2203, "Temper. Sensor Value"},
    {2204, "Transducer Value"},
    {2205, "Fill Valve?"},
    {2206, "Expansion Valve?"},
    {2207, "Vent Valve?"},
    {2208, "Bypass Valve?"},
    // Group 23
    {2300, "Next"},
    {2301, "On/Off"},
    {2302, "Blink"},
    // Group 24
    {2400, "On"},
    {2401, "Off"},
    // Group 25
    {2500, "Blink"},
    {2501, "Stop Blink"},
    // Group 26
    {2600, "Next"},
    {2601, "Open/Close"},
    {2602, "Cycle"},
    // Group 27
    {2700, "Open"},
    {2701, "Close"},
    // Group 28
    {2800, "Cycle"},
    {2801, "Stop Cycle"},
    // Group 29
    {2900, "Keypad?"},
    {2901, "Display?"},
    {2902, "Pixel?"},
    // Group 30
    {3000, "Serial?"},
    {3001, "Ethernet?"},
    {3002, "USB?"},
    // Group 31
    {3100, "Next"},
    {3101, "Test"},
    // Group 32
    {3200, "Next"},
    {3201, "Remote Address"},
    {3202, "Test"},
    {3203, "Cycle"},
    // Group 33
    {3300, "Queuing print job"},
    {3301, "Queuing transmission"},
    {3302, "No collected data to report, or all cycles excluded."},
    {3303, "Page"},
    {3304, "DensoraXT 4175 V4.00"},
    {3305, "SpumexTwo 4175 V4.00"},
    {3306, "Serial Number:"},
    {3307, "Analysis"},
    {3308, "Density and Volume Report"},
    {3309, "Specific Gravity and Volume Report"},
    {3310, "Corrected Volume Report"},
    {3311, "Correction using Cell Dimensions"},
    {3312, "Correction by Recutting Sample"},
    {3313, "No Correction"},
    {3314, "Compressibility Test"},
    {3315, "Cell Fracture Test"},
    {3316, "Description Line 1:"},
    {3317, "Description Line 2:"},
    {3318, "Sample ID:"},
    {3319, "Started:"},
    {3320, "Sample Mass:"},
    {3321, "Completed:"},
    {3322, "Volume of Cal Std:"},
    {3323, "Cup Mass:"},
    // Group 34
    {3400, "            Volume    Deviation   Density   Deviation   Elapsed  Temperature\n"
           "   Cycle#     cm3        cm3       g/cm3      g/cm3      Time        \260C\n"
           "   ------  --------   ---------   -------   ---------  --------  -----------"},
    {3401, "            Volume    Deviation   Specific  Deviation   Elapsed  Temperature\n"
           "   Cycle#     cm3        cm3      Gravity     g/cm3      Time        \260C\n"
           "   ------  --------   ---------   -------   ---------  --------  -----------"},
    {3402, "          P1       P2      Volume   Deviation   Open    Cell Wall+   Elapsed\n"
           "Cycle#    [P]      [P]      [V]        [V]     Cell %  Closed Cell %   Time\n"
           "------  -------  -------  --------  ---------  ------  ------------  -------"},
    {3403, "             P1          P2         Volume      Deviation     Elapsed\n"
           "Cycle#       [P]         [P]         [V]           [V]          Time\n"
           "------    --------    --------     --------     ---------     --------"},
    {3404, "          P1       P2      Volume   Deviation   Open    Cell Wall +  Elapsed\n"
           "Cycle#    [P]      [P]      [V]        [V]     Cell %  Closed Cell %   Time\n"
           "------  -------  -------  --------  ---------  ------  ------------  -------"},
    {3405, "                         P1                  P2                Volume\n"
           "      Cycle#             [P]                 [P]                [V]\n"
           "      ------          --------            --------            --------"},
    {3406, "                              P1                P2             Volume\n"
           "         Cycle#               [P]               [P]             [V]\n"
           "     ---------------       --------          --------         --------"},
    {3407, "Average Volume:"},
    {3408, "Average Density:"},
    {3409, "Average Specific Gravity:"},
    {3410, "Standard Deviation:"},
    {3411, "Cell Wall Volume:"},
    {3412, "Cell Wall Volume Percentage:"},
    {3413, "Open Cell Volume:"},
    {3414, "Open Cell Percentage:"},
    {3415, "Open Cell %:"},
    {3416, "Cell Wall + Closed Cell Volume:"},
    {3417, "Cell Wall + Closed Cell Percentage:"},
    {3418, "Analysis Prior to Recutting"},
    {3419, "Repeat Analysis After Recutting"},
    {3420, "Avg. Vol. Change per Unit Increase of "},
    {3421, "% Change Compared to Geometric Volume:"},
    {3422, "(lower P1)"},
    {3423, "(higher P1)"},
    {3424, "Change in Volume Between Phases 1 and 3:"},
    {3425, "% Change in Geo. Volume Between Phases 1 and 3:"},
    {3426, "Cell Wall Volume as Percentage of Geo. Volume:"},
    // Group 35
    {3500, "Calibration Report"},
    {3501, "Calibration"},
    {3502, "Zero Cell Volume Report"},
    {3503, "Volume of Calibration Standard:"},
    {3504, "Chamber Insert:"},
    {3505, "                               Cell\n"
           "                              Volume          Deviation\n"
           "              Cycle#           cm3               cm3\n"
           "              ------         --------         ---------"},
    {3506, "                   Cell                        Expansion\n"
           "                  Volume      Deviation         Volume       Deviation\n"
           "    Cycle#         cm3           cm3              cm3           cm3\n"
           "    ------       --------     ---------        ---------     ---------"},
    {3507, "Average Cell Volume:"},
    {3508, "Average Expansion Volume:"},
    {3509, "Average Offset:"},
    {3510, "Average Scale Factor:"},
    // Group 36
    {3600, "Transmitting,\nplease wait"},
    {3601, "Sending line"},
    // Group 37
    {3700, "SYS_ERR:"},
    {3701, "HW_ERR:"},
    {3702, "USR_ERR:"},
    {3703, "MAN_ERR:"},
    {3704, "DTA_ERR:"},
    {3705, "DTA_WRN:"},
    {3706, "PRT_ERR:"},
    {3707, "TRN_ERR:"},
    {3708, "ANLSERR:"},
    {3709, "CAL1ERR:"},
    {3710, "CAL2ERR:"},
    {3711, "ZEROERR:"},
    {3712, "CAL_ERR:"},
    // Group 38
    {3800, "\nPressure overrange"},
    {3801, "\nTemp. overrange"},
    {3802, " Power Fail"},
    {3803, "Valve failure"},
    {3804, "Add unit SN "},
    {3805, " Calibration\ncould not be read"},
    // Group 39
    {3900, "[ENTER] to retry."},
    {3901, "[ENTER] to start."},
    {3902, "[ENTER] to cancel\nautomatic operation."},
    {3903, "[ESCAPE] to cancel."},
    {3904, "Insert Cal Std."},
    {3905, "Cut sample."},
    {3906, "Automatic operation\nhas been canceled"},
    {3907, "Start:"},
    {3908, "End:"},
    // Group 40
    {4000, "Out of range"},
    {4001, "Invalid Date"},
    {4002, "Invalid Time"},
    {4003, " Number of\ncycles must be >= 5"},
    {4004, " Overrange"},
    {4005, " Underrange"},
    {4006, " Scale > 20%\nfrom nominal"},
    {4007, " Temperature\ncalibration failed"},
    {4008, "Fill failure"},
    {4009, " Eq failure"},
    {4010, "completed"},
    {4011, "\nNo data to compute"},
    {4012, " Volume <\n10% of full-scale"},
    {4013, " Cal Std <\n10% of full-scale"},
    {4014, "Only 1 cycle\nstd dev not computed"},
    {4015, "\nNo data to review"},
    {4016, " Chamber\nvolumes must be > 0"},
    // Group 41
    {4100, "Printer port"},
    {4101, "Transmission port"},
    {4102, "not responding"},
    {4103, "waiting for Xon"},
    {4104, " Timeout,\nfailed to respond"},
    {4105, " Queue full\nPrint cancelled"},
    {4106, " Queue full\nTrans. cancelled"},
    {4107, " No printer\ndrivers found"},
    {4108, " Printer\ndriver not found"},
    // Group 42
    {4200, "Standard"},
    {4201, "Corr. by cell dims"},
    {4202, "Corr. by recutting"},
    {4203, "No correction"},
    {4204, "Compressibility test"},
    {4205, "Cell fracture test"},
    // Group 43
    {4300, "Calculate"},
    {4301, "Enter"},
    // Group 44
    {4400, "Cube"},
    {4401, "Cylinder"},
    {4402, "Rectangular solid"},
    {4403, "Set at run time"},
    // Group 45
    {4500, "Chord length"},
    {4501, "Cell diameter"},
    {4502, "Edge Length:"},
    {4503, "Chord Length:"},
    {4504, "Cell Diameter:"},
    {4505, "Cylinder Diameter:"},
    {4506, "Cylinder Height:"},
    {4507, "Longest Edge:"},
    {4508, "Shortest Edge:"},
    {4509, "Remaining Edge:"},
    {4510, "Number of Pieces:"},
    {4511, "Number of Skins:"},
    {4512, "Number Large Skins:"},
    {4513, "Number Small Skins:"},
    {4514, "Remaining Skins:"},
    {4515, "Geometric Volume:"},
    {4516, "Active Area:"},
    {4517, "Initial Pressure:"},
    {4518, "Pressure Increment:"},
    {4519, "Final Pressure:"},
    {4520, "Low Pressure:"},
    {4521, "Fracture Pressure:"},
    // Group 46
    {4600, " No e-mail\naddress specified"},
    {4601, " No e-mail\nserver specified"},
    {4602, " Error\nsending e-mail"},
    // Group 47
    {4700, "Reset to factory\ndefaults"},
    {4701, "  Remote Operation"},
};

struct SGiven
{
    std::int32_t m_iCode;
    char const* m_apszText[ciLanguageCount]; // null: no text of its own, English is shown
};

// The documented translations, the empty cells among them.
SGiven const s_asGiven[] = {
    {0, {"No", "Nein", "Non", "No", "No"}},
    {1, {"Yes", "Ja", "Oui", "Si", "Si"}},
    {114,
     {"Reset Pressure Cal.", "Reset Druck-Kalibr.", nullptr, "Restab. Cal de Pres.",
      "Imposta Pr. Cal."}},
    {115,
     {"Reset Pressure Cal.?", "Reset Druck-Kalibr.?", nullptr, "Restab. Cal de Pres?",
      "Imposta Pr. Cal.?"}},
    {116,
     {"Pressure calibration\nreset to nominal", "Druck-Kalibration\nReset auf nominal", nullptr,
      "Cal de presi\363n\nrestab nominal", "Press. Calibr.\nVal. nominale"}},
    {201, {"Dn", "Di", nullptr, nullptr, "'"}},
    {202, {"SG", nullptr, nullptr, nullptr, "'"}},
    {203, {"Dv", "Ab", nullptr, nullptr, "'"}},
    {204, {"Cell", "Zell", nullptr, "Celd", nullptr}},
    {205, {"Exp", nullptr, nullptr, nullptr, "Esp"}},
    {2003,
     {"Date (DD/MM/YY):", "Datum (TT/MM/JJ):", "Date (JJ/MM/AA):", "Fecha:", "Data (GG/MM/AA):"}},
    {2004,
     {"Time (HH:MM:SS):", "Uhrzeit (HH:MM:SS):", "Heure (HH:MM:SS):", "Hora:", "Ora (HH:MM:SS):"}},
    {3700, {"SYS_ERR:", "SY_FLR:", "ERR_SYS:", "ERR_SYS:", "ERR_EST:"}},
    {3701, {"HW_ERR:", "HW_FLR", "ERR_HW:", "ERR_HW:", "ERR_HW:"}},
    {3702, {"USR_ERR:", "EIN_FLR:", "ERR_UTI:", "ERR_ICU:", "ERR_OPER:"}},
    {3703, {"MAN_ERR:", "MAN_FLR:", "ERR_MAN:", "ERR_MAN:", "ERR_MAN:"}},
    {3704, {"DTA_ERR:", "DAT_FLR:", "ERR_DON:", "ERR_DTA:", "ERR_DAT:"}},
    {3705, {"DTA_WRN:", "DAT_WRN:", "ATT_DON:", "ATN_DAT:", "ERR_SCRITT:"}},
    {3706, {"PRT_ERR:", "DRU_FLR:", "ERR_IMPR:", "ERR_IMP:", "ERR_ST:"}},
    {3707, {"TRN_ERR:", "TRA_FLR:", "ERR_TRAN:", "ERR_TRN:", "ERR_TR:"}},
    {3708, {"ANLSERR:", "MESSFLR:", "ERRANLS:", "ERRANLS:", "ERR_ANAL:"}},
    {3709, {"CAL1ERR:", "KAL1FLR:", "ERRCAL1:", "ERRCAL1:", "ERR_CAL1:"}},
    {3710, {"CAL2ERR:", "KAL2FLR:", "ERRCAL2:", "ERRCAL2:", "ERR_CAL2:"}},
    {3711, {"ZEROERR:", "ZEROFLR:", "ERRZERO:", "ERRCERO:", "ERR_AZZ:"}},
    {3712, {"CAL_ERR:", "KAL_FLR:", "ERR_CAL:", "ERR_CAL:", "ERR_CAL:"}},
    {4001,
     {"Invalid Date", "\nUngueltiges Datum", "Invalide\nDate entree", "No valido\nFecha registrada",
      "Non valido\nData insertia"}},
    {4003,
     {" Number of\ncycles must be >= 5", " Minimal\n5 Messungen",
      " Nombre de\nprocs doit etre >= 5", " Numero de\nproc debe ser >= 5  ",
      " Num. di\nprove deve essere>=5"}},
};

// Rows that read the same in every language and keep only their English text.
std::int32_t const s_aiUniversal[] = {
    2,   200, 304, 306, 307, 309, 310, 600, 602, 603, 604, 605, 606,  607,  608,  609,  700,
    701, 702, 703, 800, 801, 802, 803, 900, 901, 902, 903, 904, 1100, 3001, 3002, 3304, 3305};

EValue const s_aeLanguages[] = {eEnglish, eGerman, eFrench, eSpanish, eItalian};

std::string Text(EValue eValue, EValue eLanguage)
{
    return String(eValue, eLanguage).GetStringPtr();
}

std::vector<std::string> Lines(std::string const& s)
{
    std::vector<std::string> as(1);
    for (char c : s)
        if (c == '\n')
            as.emplace_back();
        else
            as.back() += c;
    return as;
}

bool Contains(std::int32_t const* pBegin, std::int32_t const* pEnd, std::int32_t i)
{
    return std::find(pBegin, pEnd, i) != pEnd;
}

bool IsGiven(std::int32_t iCode)
{
    return std::any_of(std::begin(s_asGiven), std::end(s_asGiven),
                       [iCode](SGiven const& s) { return s.m_iCode == iCode; });
}

bool IsUniversal(std::int32_t iCode)
{
    return Contains(std::begin(s_aiUniversal), std::end(s_aiUniversal), iCode);
}

// Points the set-up language at a block of the test's own and puts the process's pointer
// back afterwards, whatever the test does.
class CSetupLanguage
{
public:
    explicit CSetupLanguage(std::int32_t iLanguage)
        : m_pSaved(SUnitSelections::Instance()->m_pSharedSetup)
    {
        m_sSetup.m_eLanguage = EValue(iLanguage);
        SUnitSelections::Instance()->m_pSharedSetup = &m_sSetup;
    }
    ~CSetupLanguage() { SUnitSelections::Instance()->m_pSharedSetup = m_pSaved; }
    CSetupLanguage(CSetupLanguage const&) = delete;
    CSetupLanguage& operator=(CSetupLanguage const&) = delete;

private:
    SSharedSetup m_sSetup;
    SSharedSetup* m_pSaved;
};

// Where a row's text starts at the table: the row of a code is its rank among the codes.
int RowOf(std::int32_t iCode)
{
    for (int i = 0; i < ciValueCount; ++i)
        if (s_asEnglish[i].m_iCode == iCode)
            return i;
    return -1;
}
} // namespace

TEST(NamedValuesTexts, EveryCodeHasItsEnglishTextInItsRow)
{
    ASSERT_EQ(std::size(s_asEnglish), std::size_t(ciValueCount));
    for (int iRow = 0; iRow < ciValueCount; ++iRow)
    {
        SEnglish const& s = s_asEnglish[iRow];
        SCOPED_TRACE(s.m_iCode);
        EXPECT_EQ(Text(EValue(s.m_iCode), eEnglish), s.m_pszText);
        EXPECT_STREQ(a_szString[iRow][0], s.m_pszText);
    }
}

TEST(NamedValuesTexts, GivenTranslationsExactlyAndEmptyCellsShowEnglish)
{
    for (SGiven const& s : s_asGiven)
    {
        int const iRow = RowOf(s.m_iCode);
        ASSERT_GE(iRow, 0) << s.m_iCode;
        for (int iLanguage = 1; iLanguage < ciLanguageCount; ++iLanguage)
        {
            SCOPED_TRACE(testing::Message() << s.m_iCode << " language " << iLanguage);
            char const* pszCell = s.m_apszText[iLanguage];
            EXPECT_STREQ(a_szString[iRow][iLanguage], pszCell ? pszCell : "");
            EXPECT_EQ(Text(EValue(s.m_iCode), s_aeLanguages[iLanguage]),
                      pszCell ? pszCell : s.m_apszText[0]);
        }
    }
}

TEST(NamedValuesTexts, UniversalRowsHaveOnlyTheirEnglishText)
{
    for (std::int32_t iCode : s_aiUniversal)
    {
        int const iRow = RowOf(iCode);
        ASSERT_GE(iRow, 0) << iCode;
        for (int iLanguage = 1; iLanguage < ciLanguageCount; ++iLanguage)
        {
            EXPECT_STREQ(a_szString[iRow][iLanguage], "") << iCode << " " << iLanguage;
            EXPECT_EQ(Text(EValue(iCode), s_aeLanguages[iLanguage]), s_asEnglish[iRow].m_pszText)
                << iCode;
        }
    }
}

// Every other row has a text of its own in every language, that fits where it is shown and
// keeps the shape of the English text that the console and reports rely on.
TEST(NamedValuesTexts, WrittenTranslationsArePresentAndFit)
{
    for (int iRow = 0; iRow < ciValueCount; ++iRow)
    {
        std::int32_t const iCode = s_asEnglish[iRow].m_iCode;
        if (IsGiven(iCode) || IsUniversal(iCode))
            continue;
        std::string const sEnglish = s_asEnglish[iRow].m_pszText;
        std::vector<std::string> const asEnglish = Lines(sEnglish);
        std::size_t uiLimit = 20; // one display line; longer only where English is (reports)
        for (std::string const& s : asEnglish)
            uiLimit = std::max(uiLimit, s.size());
        // An error text follows its label ("USR_ERR:") on the first line.
        bool const fAfterLabel = iCode / 100 == 38 || iCode / 100 == 40 || iCode / 100 == 46 ||
                                 (iCode >= 4104 && iCode <= 4108);
        for (int iLanguage = 1; iLanguage < ciLanguageCount; ++iLanguage)
        {
            SCOPED_TRACE(testing::Message() << iCode << " language " << iLanguage);
            std::string const s = a_szString[iRow][iLanguage];
            ASSERT_FALSE(s.empty());
            std::vector<std::string> const as = Lines(s);
            for (std::string const& sLine : as)
                EXPECT_LE(sLine.size(), uiLimit) << sLine;
            if (fAfterLabel)
            {
                EXPECT_LE(as[0].size(), std::max<std::size_t>(12, asEnglish[0].size())) << as[0];
            }
            // 4002 goes on two lines like its sibling 4001; the French 4700 is one line.
            if (iCode == 4002 || (iCode == 4700 && iLanguage == 2))
                continue;
            EXPECT_EQ(as.size(), asEnglish.size()) << s;
            EXPECT_EQ(s[0] == ' ', sEnglish[0] == ' ') << s;
            EXPECT_EQ(s[0] == '\n', sEnglish[0] == '\n') << s;
            EXPECT_EQ(s.back() == ' ', sEnglish.back() == ' ') << s;
        }
    }
    // A message from this text shows on the first line alone.
    EXPECT_EQ(Text(EValue(4700), eFrench).find('\n'), std::string::npos);
}

// Only printable ISO 8859-1 that the display shows: ASCII, the line feed and the few accented
// letters in use. A UTF-8 sequence or a Windows-1252 byte would show as rubbish.
TEST(NamedValuesTexts, TextsAreLatin1TheDisplayShows)
{
    std::string const sAllowed = "\260\264\337\340\344\350\351\361\363\371\374";
    for (int iRow = 0; iRow < ciValueCount; ++iRow)
        for (int iLanguage = 0; iLanguage < ciLanguageCount; ++iLanguage)
        {
            ASSERT_NE(a_szString[iRow][iLanguage], nullptr);
            for (char const* p = a_szString[iRow][iLanguage]; *p; ++p)
            {
                unsigned char const c = static_cast<unsigned char>(*p);
                bool const fOk = c == '\n' || (c >= 0x20 && c < 0x7F) ||
                                 sAllowed.find(char(c)) != std::string::npos;
                EXPECT_TRUE(fOk) << s_asEnglish[iRow].m_iCode << " language " << iLanguage
                                 << " byte " << int(c);
            }
        }
}

TEST(NamedValuesMap, BuiltFromTheGroupEnds)
{
    CNamedValuesEnumerator const cMap;
    ASSERT_EQ(cMap.Rows().size(), std::size_t(ciValueCount));
    unsigned int uiRow = 0;
    for (auto const& [eCode, uiMapped] : cMap.Rows())
    {
        EXPECT_EQ(eCode, s_asEnglish[uiRow].m_iCode);
        EXPECT_EQ(uiMapped, uiRow);
        ++uiRow;
    }
    EXPECT_EQ(cMap.Rows().rbegin()->first, 4701);
    EXPECT_EQ(cMap.Rows().rbegin()->second, 356u);
    EXPECT_EQ(cMap.Rows().count(EValue(4702)), 0u);
}

TEST(NamedValuesMap, SubscriptAddsAnUnknownCodeWithRowZero)
{
    CNamedValuesEnumerator cMap;
    EXPECT_EQ(cMap[EValue(3324)], 0u);
    EXPECT_EQ(cMap.Rows().size(), std::size_t(ciValueCount + 1));
    EXPECT_EQ(int(cMap[EValue(3323)]), RowOf(3323));
    EXPECT_EQ(cMap.Rows().size(), std::size_t(ciValueCount + 1));
}

struct SLookup
{
    std::int32_t m_iCode;
    std::int32_t m_iLanguage;
    char const* m_pszExpected;
};

// Codes just past a group's end (and just before its start) are no named values: they read
// as code 0 in the language asked for. Languages outside 900-904 other than 2 are English.
TEST(NamedValuesLookup, EdgeCases)
{
    SLookup const asCases[] = {
        {114, 902, "Reset Pressure Cal."}, // French cell empty
        {202, 904, "'"},
        {202, 901, "SG"},
        {2, 900, ""},
        {2, 903, ""},
        {1100, 901, ""},
        {1100, 904, ""},
        {1, 3, "Yes"},
        {1, 0, "Yes"},
        {1, 905, "Yes"},
        {1, 899, "Yes"},
        {1, -1, "Yes"},
        {117, 900, "No"},
        {117, 901, "Nein"},
        {3, 902, "Non"},
        {99, 900, "No"},
        {212, 901, "Nein"},
        {1614, 900, "No"},
        {4702, 900, "No"},
        {4703, 903, "No"},
        {-1, 900, "No"},
        {4800, 900, "No"},
        {4701, 900, "  Remote Operation"},
        {4200, 900, "Standard"},
    };
    for (SLookup const& s : asCases)
        EXPECT_EQ(Text(EValue(s.m_iCode), EValue(s.m_iLanguage)), s.m_pszExpected)
            << s.m_iCode << " in " << s.m_iLanguage;
    EXPECT_EQ(cNamedValuesEnumerator.Rows().count(EValue(117)), 1u);
}

TEST(NamedValuesLookup, EveryGroupEndsWhereItsTableSays)
{
    for (int iGroup = 0; iGroup < ciGroupCount; ++iGroup)
    {
        std::int32_t const iEnd = sNamedValueGroups[iGroup];
        SCOPED_TRACE(iEnd);
        EXPECT_EQ(Text(EValue(iEnd), eGerman), "Nein");
        EXPECT_EQ(Text(EValue(iEnd - 1), eEnglish), s_asEnglish[RowOf(iEnd - 1)].m_pszText);
        EXPECT_GE(RowOf(iEnd - 1), 0);
        EXPECT_LT(RowOf(iEnd), 0);
        EXPECT_GE(RowOf(iGroup * 100), 0);
    }
}

TEST(NamedValuesLookup, SetupLanguageIsReadAtEveryLookup)
{
    struct SCase
    {
        std::int32_t m_iSlot;
        char const* m_pszNo;
    } const asCases[] = {
        {901, "Nein"}, {902, "Non"}, {903, "No"}, {904, "No"}, {900, "No"}, {2, "No"}, {0, "No"},
    };
    for (SCase const& s : asCases)
    {
        CSetupLanguage const cLanguage(s.m_iSlot);
        EXPECT_EQ(Text(eNo, eSetupLanguage), s.m_pszNo) << s.m_iSlot;
    }
    {
        CSetupLanguage const cLanguage(901);
        EXPECT_EQ(Text(EValue(4001), eSetupLanguage), "\nUngueltiges Datum");
        EXPECT_EQ(Text(EValue(202), eSetupLanguage), "SG");
        EXPECT_EQ(Text(eYes, eEnglish), "Yes"); // an explicit language ignores the set-up
    }
    {
        CSetupLanguage const cLanguage(902);
        EXPECT_EQ(Text(eYes, eSetupLanguage), "Oui");
    }
    SSharedSetup* const pSaved = SUnitSelections::Instance()->m_pSharedSetup;
    SUnitSelections::Instance()->m_pSharedSetup = nullptr;
    EXPECT_EQ(Text(eNo, eSetupLanguage), "No"); // before main attaches the block
    SUnitSelections::Instance()->m_pSharedSetup = pSaved;
}

TEST(NamedValuesVersion, FoamEditionHasItsOwnLabel)
{
    bool const fSaved = g_fIsSpumex;
    g_fIsSpumex = false;
    EXPECT_EQ(VersionString(eSetupLanguage).GetStringPtr(), std::string("DensoraXT 4175 V4.00"));
    EXPECT_EQ(VersionString(eGerman).GetStringPtr(), std::string("DensoraXT 4175 V4.00"));
    g_fIsSpumex = true;
    EXPECT_EQ(VersionString(eSetupLanguage).GetStringPtr(), std::string("SpumexTwo 4175 V4.00"));
    EXPECT_EQ(VersionString(eItalian).GetStringPtr(), std::string("SpumexTwo 4175 V4.00"));
    g_fIsSpumex = fSaved;
}

TEST(NamedValuesMapping, PlainCodes)
{
    struct SCase
    {
        std::int32_t m_iOld;
        EValue m_eNewFirst;
        NCompatibilityNamedValues::EValue m_eOldFirst;
        std::int32_t m_iExpected;
    } const asCases[] = {
        {42, EValue(602), NCompatibilityNamedValues::eBaudRateFirst, 604},
        {40, EValue(602), NCompatibilityNamedValues::eBaudRateFirst, 602},
        {47, EValue(602), NCompatibilityNamedValues::eBaudRateFirst, 609},
        {6, EValue(102), NCompatibilityNamedValues::eAnlsDisplayModeFirst, 103},
        {35, EValue(400), NCompatibilityNamedValues::eP1P2EndFirst, 401},
        {65, eEnglish, NCompatibilityNamedValues::eLanguageFirst, 904},
        {69, EValue(1101), NCompatibilityNamedValues::eOperationFirst, 1101},
        {73, EValue(1101), NCompatibilityNamedValues::eOperationFirst, 1105},
        {254, EValue(4200), NCompatibilityNamedValues::eSpumexMethodFirst, 4205},
        {256, EValue(4300), NCompatibilityNamedValues::eSampleVolumeFirst, 4301},
        {259, EValue(4400), NCompatibilityNamedValues::eShapeFirst, 4402},
        {262, EValue(4500), NCompatibilityNamedValues::eMeasureCellByFirst, 4501},
        // The plain form does not know the range; the callers check it.
        {30, EValue(400), NCompatibilityNamedValues::eP1P2EndFirst, 396},
    };
    for (SCase const& s : asCases)
    {
        EValue e = EValue(s.m_iOld);
        MapNamedValue(e, s.m_eNewFirst, s.m_eOldFirst);
        EXPECT_EQ(e, s.m_iExpected) << s.m_iOld;
    }
}

namespace
{
// The four words of an enumerated option, with the accessors the mapping uses.
class CChoice
{
public:
    CChoice(std::int32_t iValue, std::int32_t iMinimum, std::int32_t iMaximum)
        : m_eValue(EValue(iValue)), m_eMinimum(EValue(iMinimum)), m_eMaximum(EValue(iMaximum))
    {
    }
    EValue GetValue() const { return m_eValue; }
    void SetValue(EValue eValue) { m_eValue = eValue; }
    EValue GetMinimum() const { return m_eMinimum; }
    EValue GetMaximum() const { return m_eMaximum; }

private:
    EValue m_eValue, m_eMinimum, m_eMaximum;
};
} // namespace

TEST(NamedValuesMapping, OptionsFallBackToTheirMinimum)
{
    struct SCase
    {
        std::int32_t m_iOld, m_iMinimum, m_iMaximum;
        NCompatibilityNamedValues::EValue m_eOldFirst;
        std::int32_t m_iExpected;
    } const asCases[] = {
        {263, 4500, 4501, NCompatibilityNamedValues::eMeasureCellByFirst, 4500}, // 4502: out
        {262, 4500, 4501, NCompatibilityNamedValues::eMeasureCellByFirst, 4501},
        {261, 4500, 4501, NCompatibilityNamedValues::eMeasureCellByFirst, 4500},
        {63, 900, 904, NCompatibilityNamedValues::eLanguageFirst, 902},
        {60, 900, 904, NCompatibilityNamedValues::eLanguageFirst, 900}, // 899: below
        {66, 900, 904, NCompatibilityNamedValues::eLanguageFirst, 900}, // 905: above
        {47, 602, 609, NCompatibilityNamedValues::eBaudRateFirst, 609},
        {58, 800, 801, NCompatibilityNamedValues::ePressureUnitFirst, 801},
        {60, 802, 803, NCompatibilityNamedValues::eLengthUnitFirst, 803},
    };
    for (SCase const& s : asCases)
    {
        CChoice cOption(s.m_iOld, s.m_iMinimum, s.m_iMaximum);
        MapNamedValue(cOption, s.m_eOldFirst);
        EXPECT_EQ(cOption.GetValue(), s.m_iExpected) << s.m_iOld;
        EXPECT_EQ(cOption.GetMinimum(), s.m_iMinimum);
        EXPECT_EQ(cOption.GetMaximum(), s.m_iMaximum);
    }
}
