// CCalData: one unit's copy of the instrument's calibration (pressure offset and scale,
// temperature offset, and per chamber insert a cell, an expansion and a reference volume,
// each with the time it was calibrated), the unit's serial and the inserts' names. It
// sends the calibration requests of the operation channel and takes reply 102, logs and
// posts every change, keeps itself in the unit's calibration data file ("cal" + serial +
// ".dat", record 1406 and the runs' results parts), answers the configuration's questions
// about volumes and inserts and adds its fields to the unit information dialog. Created by
// the unit's CCalSystem and shared with the calibration windows for the connection's life.
//
// Stored body of record 1406 (version 3): CStr serial (the unit's current one), the 108
// bytes of the record, three CStr insert names. Version 2 keeps the names as three fields of
// 16 narrow bytes; version 1 keeps none (the default names then).
//
// CCalVolumeResults: the data of one volume-calibration run. Stored body (version 2): four
// vectors of 4-byte elements (P1, P2, temperature: f32; elapsed seconds: u32) and one of
// byte flags (excluded cycles), each a u32 count and its elements; f64 cell and expansion
// volume; f64 cup mass and density (not in version 1: 0 and 2.7); f64 reference volume;
// u8 valid; ten 32-bit words: start, end, spare, purges, purge fill pressure, cycles,
// cycle fill pressure, equilibration mode, rate, time.
//
// CCalVolumeSubset keeps one such result as its own part of the calibration file: 1413 + 2i
// the volume-scale run of insert i, 1414 + 2i its volume-offset run.
#pragma once

#include "calibanalysiscond4170.h"
#include "comfe.h"
#include "coordsubset.h"
#include "datetime.h"
#include "instconfig4170.h"
#include "numvect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>

class CCupProperties;
class CInstLog;

// The name of insert i of a unit whose nominal cell volume is given, and how many inserts
// such a unit has (2 for the 1 cm³ cell, 3 otherwise).
CStr DefaultInsertName(int iNominalVolume, int iInsert);
int InsertCountForNominalVolume(int iNominalVolume);

class CCalVolumeResults : public CDataContainer
{
public:
    using TFloats = CNumVector<float>;
    using TWords = CNumVector<std::uint32_t>;
    using TBytes = CNumVector<unsigned char>;

    CCalVolumeResults();
    CCalVolumeResults(TFloats const& p1, TFloats const& p2, TFloats const& temperatures,
                      TWords const& elapsed, TBytes const& excluded, SDateTime const& start,
                      SDateTime const& end, double dCellVolume, double dExpansionVolume,
                      CCalibAnalysisCond4170 const& conditions, CCupProperties const& cup,
                      double dReferenceVolume);

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }

    bool IsValid() const { return m_bValid != 0; }
    double GetCellVolume() const { return m_dCellVolume; }
    double GetExpansionVolume() const { return m_dExpansionVolume; }
    double GetCupMass() const { return m_dCupMass; }
    double GetCupDensity() const { return m_dCupDensity; }
    double GetReferenceVolume() const { return m_dReferenceVolume; }
    double GetCupVolume() const;
    SDateTime GetStartTime() const;
    SDateTime GetEndTime() const;
    UKynNumPurges GetPurges() const;
    DKynFillPressure GetPurgeFillPressure() const;
    UKynNumCycles GetCycles() const;
    DKynFillPressure GetCycleFillPressure() const;
    short GetEquilibrationMode() const;
    DKynEquilRate GetEquilibrationRate() const;
    DKynEquilTime GetEquilibrationTime() const;
    TFloats const& GetP1() const { return m_P1; }
    TFloats const& GetP2() const { return m_P2; }
    TFloats const& GetTemperatures() const { return m_Temperatures; }
    TWords const& GetElapsed() const { return m_Elapsed; }
    TBytes const& GetExcluded() const { return m_Excluded; }

private:
    std::uint8_t m_bValid = 0;
    double m_dCellVolume = 0.0;
    double m_dExpansionVolume = 0.0;
    double m_dCupMass = 0.0;
    double m_dCupDensity = 0.0;
    double m_dReferenceVolume = 0.0;
    TFloats m_P1;
    TFloats m_P2;
    TFloats m_Temperatures;
    TWords m_Elapsed;
    TBytes m_Excluded;
    // start, end, spare, purges, purge fill, cycles, cycle fill, mode, rate, time
    std::array<std::uint32_t, 10> m_aulBlock{};
};

class CCalVolumeSubset : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eScaleType = 1413,
        eZeroType = 1414
    };

    CCalVolumeSubset(CCoordSubset* pParent, std::uint16_t uwType);

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwType); }
    void Clear() override { m_Results.Clear(); }
    std::uint32_t GetSize() override { return m_Results.GetSize() + 1; }
    std::int16_t ReadBody(std::istream& is) override { return m_Results.Read(is); }
    std::int16_t WriteBody(std::ostream& os) override { return m_Results.Write(os); }

    CCalVolumeResults& GetResults() { return m_Results; }

private:
    std::uint16_t m_uwType;
    CCalVolumeResults m_Results;
};

class CCalData : public CCoordSubset,
                 public CComOperFENotify,
                 public CInstConfig4170CalData,
                 public CInstConfigData
{
public:
    using SCalibration = CComOperTypes::SCalibration;

    enum : std::uint16_t
    {
        eType = 1406,
        eInserts = 3,
        eV2NameBytes = 16
    };
    enum : unsigned int
    {
        eDesktopNewerText = 2705,
        eInstrumentNewerText = 2706,
        eSaveFailedText = 30085,
        eUnreadableText = 30086,
        eOtherUnitText = 30087,
        eSavedText = 30092,
        eTempOffsetText = 30094,
        eTempOffsetRefusedText = 30131,
        ePressureOffsetText = 30098,
        ePressureScaleText = 30101,
        ePressureScaleRefusedText = 30130,
        eZeroVolumeText = 30106,
        eVolumeChangeText = 30116,
        eNeverCalibratedText = 30119,
        eCubicCmText = 10200,
        eVolumeUnitsText = 30005,
        eSummaryPressureText = 30220,
        eSummaryTemperatureText = 30221,
        eSummaryLineText = 30151,
        eSummaryScaleText = 30152,
        eSummaryNeverText = 30153
    };
    enum : int
    {
        eTempOffsetDateId = 508,
        ePressureOffsetDateId = 509,
        ePressureScaleDateId = 510,
        eInsertBaseId = 523
    };
    static constexpr TWireField<float> cfReferenceVolume{16};

    CCalData(SCalibration const& instrument, std::weak_ptr<CComOperFE> pOperFE,
             std::shared_ptr<CInstConfig4170> pConfig, std::shared_ptr<CInstLog> pInstLog);
    ~CCalData() override;

    // CCoordSubset
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eType); }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 3; }

    // CComOperFENotify: reply 102.
    void RcvCalibration(SCalibration const& calibration) override;

    // CInstConfig4170CalData
    bool IsValid() const override;
    double GetCellVolume(int iInsert) const override;
    double GetExpansionVolume(int iInsert) const override;
    CStr GetCupLabel(int iInsert) const override;
    int GetCupCount() const override;

    // CInstConfigData: the unit information dialog.
    void OnConfigDialog(CVXFormDialog* pDialog) override;
    void OnConfigDialogOK() override;
    void OnConfigDialogCancel() override;

    void Load(CFileSpec const& file);
    void SaveToFile(CFileSpec const& file);
    void MergeInstrumentCalibration(SCalibration const& instrument);

    void RequestCalibration();
    void ResetPressureCalibration();
    void CalibratePressureScale(double dPressure);
    void CalibrateTemperatureOffset(double dTemperature);
    void TakeZeroVolumeCalibration(int iInsert, SCalibration const& calibration);
    void TakeScaleCalibration(int iInsert, SCalibration const& calibration);
    void SetCellVolumes(int iInsert, double dCell, double dExpansion, double dReference);
    void StoreScaleResults(int iInsert, CCalVolumeResults const& results);
    void StoreZeroResults(int iInsert, CCalVolumeResults const& results);
    // False when that volume was never calibrated (time below 1).
    bool GetCellVolume(int iInsert, double& dVolume, int& iTime) const;
    bool GetExpansionVolume(int iInsert, double& dVolume, int& iTime) const;
    void WriteSummary(std::wostream& os) const;

    SCalibration const& GetCalibration() const { return m_Calibration; }
    CStr const& GetSerial() const { return m_sSerial; }
    CStr const& GetInsertName(int iInsert) const;
    std::shared_ptr<CInstConfig4170> const& GetConfig4170() const { return m_pConfig; }

private:
    void SendCalibration();
    // A log entry of the calibration category and a posted message, with the same text.
    void Announce(CStr const& sText);
    void SaveOwn();
    void StoreResults(std::uint16_t uwType, int iInsert, CCalVolumeResults const& results);

    std::weak_ptr<CComOperFE> m_wpOperFE;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstLog> m_pInstLog;
    bool m_bTempOffsetPending = false;
    bool m_bCalibrationRequested = false;
    bool m_bPressureScalePending = false;
    bool m_bZeroPending = false;
    int m_nZeroInsert = 0;
    bool m_bScalePending = false;
    int m_nScaleInsert = 0;
    double m_dTemperature = 0.0;
    double m_dPressure = 0.0;
    CStr m_sSerial;
    SCalibration m_Calibration;
    std::array<CStr, eInserts> m_asInsertName;
};

// The results part of the insert, read from the record's file; a default record for an
// insert of 3 or more, or when the file holds none.
void LoadScaleResults(CCalData& data, int iInsert, CCalVolumeResults& results);
void LoadZeroResults(CCalData& data, int iInsert, CCalVolumeResults& results);
