// SSetupOptions: the settings that govern one analysis module (analysis parameters, report
// switches, the chamber inserts' calibration volumes, and the unit and language choices),
// one instance per control process through Instance(). What every module slot shares (the
// network record, the report mail address, the serial port, the units and the language)
// stays in the shared set-up block, to which the instance and three of its groups point;
// the control process binds them when it starts, before anything asks for them.
//
// Each group is a CEditor, so that the console's set-up menu walks it option by option;
// an option is addressed by the named-value code of its console label. The option editors
// are the console's value editors.
#pragma once

#include "datetime.h"
#include "editor.h"
#include "units.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

class CIOSerial;
class CNetworkInterface;
class CSysRoot;
struct SSharedSetup;

// The chamber insert in use; stored as an int.
enum ESampleCup : std::int32_t
{
    eNoInsert = 0,
    eLargeInsert = 1,
    eSmallInsert = 2,
    eSampleCups = 3
};

using TChoice = TFormattedValue<NNamedValues::EValue>;

struct SAnalysisParametersSetup : public CEditor
{
    SAnalysisParametersSetup();
    SAnalysisParametersSetup(SAnalysisParametersSetup const&) = default;
    SAnalysisParametersSetup& operator=(SAnalysisParametersSetup const&) = default;
    virtual ~SAnalysisParametersSetup() = default;

    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    void IncrementOption(TOption& option) override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    NNamedValues::EValue Title() const override;

    TChoice m_tAnalysisMethod;               // 1600
    DResinDensity m_tCellWallDensity;        // 1601
    TChoice m_tSampleVolumeBy;               // 1602
    TChoice m_tShapeType;                    // 1603
    TChoice m_tMeasureCellBy;                // 1604
    IPurgeCount m_tPurgeCount;               // 1605
    DPressure m_tPurgeFillPressure;          // 1606
    ICycleCount m_tCycleCount;               // 1607
    DPressure m_tCycleFillPressure;          // 1608
    TChoice m_tEquilibrationMode;            // 1609
    DEquilibrationRate m_tEquilibrationRate; // 1610
    IIntervalSeconds m_tIntervalTime;        // 1611
    TChoice m_tUseRunPrecision;              // 1612
    DRunPrecisionTolerance m_tRunPrecision;  // 1613
    bool m_fSpumexMethods;                   // the foam methods are offered
};

struct SReportOptionsSetup : public CEditor
{
    SReportOptionsSetup();

    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    NNamedValues::EValue Title() const override;

    TChoice m_tDisplayMode;        // 1700
    TChoice m_tRequestSampleID;    // 1701
    TChoice m_tRequestDescription; // 1702
    TChoice m_tPrintReport;        // 1703
    TChoice m_tTransmitReport;     // 1704
    TChoice m_tEMailReport;        // 1705
    TChoice m_tTransmissionFormat; // 1707 (1706, the printer, is the print spooler's)
    TChoice m_tRequestInsert;      // 1708
    TChoice m_tRequestCupMass;     // 1709
};

struct SCalibrationDataSetup : public CEditor
{
    template <class D> using TPerCup = std::array<D, eSampleCups>;

    SCalibrationDataSetup();
    SCalibrationDataSetup(SCalibrationDataSetup const&) = default;
    SCalibrationDataSetup& operator=(SCalibrationDataSetup const&) = default;
    virtual ~SCalibrationDataSetup() = default;

    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    NNamedValues::EValue Title() const override;

    int GetNominalCellVolume() const { return m_iNominalCellVolume; }
    // Switches the volume and mass types to the large cell above 500 cm3.
    void SetNominalCellVolume(int iVolume);
    bool HasLargeCell() const { return m_iNominalCellVolume > 500; }
    bool DefaultReversedPlumbing() const
    {
        return m_iNominalCellVolume < 10 || m_iNominalCellVolume > 350;
    }
    // Exactly half the nominal cell volume; false for a cup outside 0-2.
    bool ExpansionVolumeIsNominal(ESampleCup eCup) const;
    void ResetNominalVolumes(int iNominalVolume, bool fForce);

    // The volumes of a cup; 0 for a cup outside 0-2 (a damaged data file may name one).
    double GetCellVolume(int iCup) const;
    double GetExpansionVolume(int iCup) const;
    static bool IsCup(int iCup) { return iCup >= 0 && iCup < eSampleCups; }

    std::int32_t m_eSampleCup; // ESampleCup
    TPerCup<DCellVolume> m_atCellVolume;
    TPerCup<DExpansionVolume> m_atExpansionVolume;
    TPerCup<DCalibrationVolume> m_atReferenceVolume;
    TPerCup<DCellVolume> m_atCal1CellVolume; // before the latest "Cal1"
    TPerCup<DExpansionVolume> m_atCal1ExpansionVolume;
    TPerCup<DCellVolume> m_atCal2CellVolume; // before the latest "Cal2"
    TPerCup<DExpansionVolume> m_atCal2ExpansionVolume;
    bool m_fReversedPlumbing;
    std::int32_t m_iNominalCellVolume; // cm3
};

struct SCommunicationsOptionsSetup : public CEditor
{
    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    void IncrementOption(TOption& option) override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    NNamedValues::EValue Title() const override;

    // Switches to DHCP, restarts the network and waits for an address: 13 once there is
    // one, 27 when the operator gives up.
    int RequestDHCPAddress(CControllerConsole& console);

    CNetworkInterface* m_pNetworkInterface = nullptr; // head of the shared block
    SSharedSetup* m_pSharedSetup = nullptr;           // serial settings, mail address
};

struct SUnitOptionsSetup : public CEditor
{
    SUnitOptionsSetup();

    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    void IncrementOption(TOption& option) override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    NNamedValues::EValue Title() const override;

    TFormattedValue<CDate> m_tDate;
    TFormattedValue<CTime> m_tTime;
    SSharedSetup* m_pSharedSetup = nullptr;
    bool m_fSpumexMethods;
};

struct SSetupOptions
{
    // The process's instance, made with the defaults on first use and never destroyed.
    static SSetupOptions* Instance();

    SSetupOptions();
    SSetupOptions(SSetupOptions const&) = default;
    // Member-wise, the shared-block binding included.
    SSetupOptions& operator=(SSetupOptions const&) = default;

    // Points the instance and its communications and unit groups at the shared block.
    void Bind(SSharedSetup* pSharedSetup);
    SSharedSetup* GetSharedSetup() const { return m_pSharedSetup; }

    // The shared block's defaults, then a fresh instance's values, bound as before.
    void SetDefaults();
    // Puts the serial-port settings of the shared block into effect on serial device 0, or
    // on the given port; each setting only when its code is a known one and only when it
    // changes the port, never discarding what is waiting to be read or sent.
    void Apply() const;
    void Apply(CIOSerial& port) const;
    // Choices stored under the older numbering of named values, moved to the current codes.
    void MapNamedOptions();
    void MapNamedCommonOptions();

    static bool IsSpumexSupported(int iChamberVolume);
    static void SetPressureDependentTypes(bool fHighPressure);
    static void SetCellDependentTypes(ECellType eCellType);

    // The console's set-up menu: 1 when it ended with Done (the network restarted when its
    // configuration changed), 0 when cancelled with Escape, the instance then as it was
    // (what lies in the shared block stays as changed).
    int Edit(CControllerConsole& console, int iChamberVolume);
    int EditSetupType(NNamedValues::EValue eGroup, CControllerConsole& console);
    // The options files of the model's set-up folder: the module's, named after its serial
    // number, and "common", the shared block's part. Save writes both at version 8 (a
    // version other than 0 goes into the header lines as given), each through a temporary
    // file renamed into place; false when either could not be written. Load reads both,
    // at any version up to 8, and falls back to the defaults for a missing file; a file
    // that does not read at its version's layout is moved aside under a new name
    // ("<name>.damaged"), keeps what was read up to the fault, and makes Load return false
    // with the reason. "common" is locked while it is read or written.
    bool Save(std::string const& sModel, std::string const& sSerialNumber, int iVersion) const;
    bool Save(std::string const& sModel, std::string const& sSerialNumber, int iVersion,
              CSysRoot const& root) const;
    bool Load(std::string const& sModel, std::string const& sSerialNumber);
    bool Load(std::string const& sModel, std::string const& sSerialNumber, CSysRoot const& root,
              std::string* psProblem);
    // The texts Save writes.
    std::string OptionsFileText(int iVersion) const;
    std::string CommonSettingsFileText(int iVersion) const;
    // The readers of the two files; false when the stream failed before the layout's end.
    bool ReadOptionsFile(std::istream& is);
    bool ReadCommonSettingsFile(std::istream& is);

    SAnalysisParametersSetup m_AnalysisParameters;
    SReportOptionsSetup m_ReportOptions;
    SCalibrationDataSetup m_CalibrationData;
    SCommunicationsOptionsSetup m_CommunicationsOptions;
    SUnitOptionsSetup m_UnitOptions;
    SSharedSetup* m_pSharedSetup = nullptr;
    TChoice m_tSetupType; // 1501-1505, the set-up menu's cursor

    static inline SSetupOptions* ms_pInstance = nullptr;
};
