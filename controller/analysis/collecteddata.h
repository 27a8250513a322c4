// CCollectedData: the data set of one run of one analysis module: who and what was measured
// (model, serial number, chamber size, the analysis parameters, copies of the set-up's purge
// and equilibration options), the raw cycles (from CCollectedCycles), start and end of the
// run, and what follows from them: each cycle's sample volume, density and specific gravity
// and their statistics over the included cycles, the run-precision test, and the foam
// calculator.
//
// Nothing computed is stored: every result is computed from the raw cycles on demand, and
// every computation first takes the cell and expansion volumes of the data set's chamber
// insert from the process's set-up options, so results follow the module's current
// calibration.
//
// Made by the module's analyzer for each run and used by its control process's one thread.
// Each data set is kept in a text file of its module's data folder, rewritten after each
// cycle. A run remembers its own file, so its later saves never land in another run's file;
// the order in which runs began is kept beside the files (see collecteddata.cpp), not
// taken from modification times, which move with the clock.
#pragma once

#include "analysisparameters.h"
#include "calcdensora.h"
#include "calcspumex.h"
#include "collectedcycles.h"
#include "datetime.h"
#include "directory.h"
#include "numdist.h"
#include "tmtimer.h"
#include "units.h"

#include <istream>
#include <memory>
#include <optional>
#include <string>

class CCollectedData : public CCollectedCycles
{
public:
    enum EAnalysisType : std::int32_t
    {
        eAnalysis = 1,          // operations 1101 and 1105
        eOffsetCalibration = 2, // 1102, zero volume
        eSlopeCalibration = 3   // 1103, volume scale
    };

    CCollectedData(std::string sModel, std::string sSerialNumber, int iChamberVolume,
                   EAnalysisType eType);

    // The parameters and, from the set-up, the volumes of their chamber insert.
    void SetAnalysisParameters(SAnalysisParameters const& p);
    // The run begins: the set-up's run-precision choice, start time, operation.
    void SetBeginningOfAnalysis(NOperation::EOperation eOperation);
    // A cycle, or the end of the pending dummy run; the end time follows either way.
    void AddDataPoint(double dP1, double dP2, double dTemperature, CTimeInterval elapsed);
    // With five cycles or more: only the last five stay included, and they pass when all lie
    // within the set-up's tolerance of the last one.
    void UpdateRunPrecision();

    int AnalysisMethod() const { return m_Parameters.m_tAnalysisMethod.GetValue(); }

    // i = -1 is the last cycle; 0 out of range.
    double Volume(int i) const;
    double Density(int i) const;
    double SpecificGravity(int i) const;
    // Over the included cycles.
    CNumDistribution VolumeDistribution() const;
    CNumDistribution DensityDistribution() const;
    CNumDistribution SpecificGravityDistribution() const;

    void UpdateCalibrationVolumes() const;
    CCalcDensora const& GetCalculator() const { return m_Calculator; }

    // For the foam methods 4201 to 4205; null for any other method.
    std::unique_ptr<CCalcSpumex> GetSpumexCalculator() const;

    // Older files' named-value codes moved to the current ones.
    void MapNamedParameters();
    // The data file at that path, replaced whole (version 0 is the current 3). False when
    // a text holds a '"', which the file cannot carry, or when it cannot be written.
    bool SaveDataFile(std::string const& sPath, int iVersion) const;
    // In the data folder: a new run gets a file of its own (older runs beyond the five
    // newest are deleted), later saves go to the run's file.
    bool SaveDataFile(bool fNewFile, int iVersion) const;
    // False when the file cannot be opened, or is damaged (what was read stays).
    bool LoadDataFile(std::string const& sPath);
    // The index-th most recently begun run of the data folder, 0 the newest.
    bool LoadDataFile(int iIndex);
    // The file this data set was last saved to or loaded from; empty before.
    std::string const& GetDataFilePath() const { return m_sDataFilePath; }
    // The root of the file tree for the data folder (the settings' root unless given).
    void SetRoot(CSysRoot root) { m_Root = std::move(root); }
    // The data folder's name when it is not the serial number: a second module that reports
    // the shared serial number "0000" keeps its runs in a folder of its own.
    void SetFolderName(std::string sName) { m_sFolderName = std::move(sName); }
    std::string const& FolderName() const
    {
        return m_sFolderName.empty() ? m_sSerialNumber : m_sFolderName;
    }
    // The file's text at that version.
    std::string FormatDataFile(int iVersion) const;

    std::string m_sModel;
    std::string m_sSerialNumber;
    int m_nChamberVolume;
    EAnalysisType m_eAnalysisType;
    IPurgeCount m_tPurgeCount;
    TChoice m_tEquilibrationMode; // 400 equilibrate, 401 fixed interval
    DEquilibrationRate m_tEquilibrationRate;
    IIntervalSeconds m_tIntervalTime;
    SAnalysisParameters m_Parameters;
    bool m_fUseRunPrecision = false;
    double m_dRunPrecisionTolerance = 0; // percent of the cell volume
    bool m_fRunPrecisionReached = false;
    CTime m_tStartTime;
    CDate m_tStartDate;
    CTime m_tEndTime;
    CDate m_tEndDate;
    double m_dEndTemperature = 0; // degrees C

private:
    void SetEndToNow();
    int Insert() const { return m_Parameters.m_eSampleCup; }
    CDataDirectory DataDirectory() const;
    bool ReadDataFile(std::istream& in, std::size_t uiSize);

    mutable CCalcDensora m_Calculator;
    mutable std::string m_sDataFilePath;
    std::optional<CSysRoot> m_Root;
    std::string m_sFolderName;
};
