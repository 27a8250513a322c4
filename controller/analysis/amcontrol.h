// CAMControl: the control process's proxy of its analysis module. It never touches the
// serial chain: commands go into the slot's command pipe (a 32-bit code, then the payload,
// in two writes) for the chain process to execute, and the module's state is read from the
// slot's status block, which the chain process refreshes. The proxy also keeps the module's
// calibration, in memory and in the module's calibration file.
//
// Calibration file (one per module, named by its serial number, in the calibration folder
// of the model and the unit number), 92 bytes, little-endian:
//   offset  size  field
//        0     4  chamber volume (i32, cm3)
//        4     4  option bits (u32, '0' plus the flags)
//        8    84  SCalibrationData
// It is written whole to a temporary file, flushed and renamed over the old one, so that a
// power failure leaves one or the other. A file of any other length is not this format and
// is not read.
//
// Two modules can both report the serial number "0000" (the only number that repeats on the
// chain). The first keeps the file "0000", so that existing files are still found; a later
// one gets "0000_<unit>" and a notice saying so. The per-unit links of the calibration
// folder tell which unit took a file first.
//
// Owned by the control process for its whole life; one thread; the status block is not
// owned. Every status access holds the block's semaphore for that access only, except the
// serial-number query fields, which the console process reads without it.
#pragma once

#include "amcommand.h"
#include "amcontrolbase.h"
#include "directory.h"

#include <cstdint>
#include <string>

class CAMControl : public CAMControlBase
{
public:
    enum ESpecialOption : std::uint32_t
    {
        eTemperatureControl = 1,
        eReversedPlumbing = 2,
        eReversedPlumbingSet = 4,
        eHighPressure = 8
    };

    struct SValveOp
    {
        std::uint32_t m_ulValve; // 0 fill, 1 expansion, 2 vent, 3 bypass
        std::uint32_t m_ulState; // 0 closed, 1 open
    };

    enum : int
    {
        eFileSize = 92,
        // Waits of 10 ms: without a refresh of the status this long, the module counts as
        // not answering; no valve move and no operation takes longer than these.
        eStaleWaits = 1000,
        eValveWaits = 3000,
        eOperationWaits = 180000
    };

    static constexpr float cfTemperatureScale = 0.0003759f;
    static constexpr std::int32_t clDefaultPressureOffset = 635813;
    static constexpr std::int32_t clDefaultTemperatureOffset = 1427188;
    static constexpr std::int32_t clMinimumZeroCounts = 2000;

    CAMControl(int iIndex, int iCommandPipe, SAMStatus& status, CSysRoot const& root = CSysRoot());

    bool IsPresent() const override;
    int GetUnitNumber() const override { return m_iIndex + 1; }
    bool ReadCalibrationFile(std::string const& sName) override;
    bool LoadAMCalibration() override;
    std::string GetSerialNumber(bool fFromModule) const override;
    void SetSerialNumber(std::string const& sText) override;
    int GetChamberVolume() const override { return m_iChamberVolume; }
    void SetChamberVolume(int iVolume) override;
    bool IsTemperatureControl() const override { return GetSpecialOption(eTemperatureControl); }
    void SetTemperatureControl(bool fOn) override;
    int IsReversePlumbed() const override;
    void SetReversePlumbed(bool fOn) override;
    bool IsHighPressure() const override { return GetSpecialOption(eHighPressure); }
    void SetHighPressure(bool fOn) override;
    ELEDState GetPowerLEDState() const override;
    void SetPowerLEDState(ELEDState eState) override;
    ELEDState GetBusyLEDState() const override;
    void SetBusyLEDState(ELEDState eState) override;
    float GetPressure(bool fUnused) const override;
    float GetTemperature() const override;
    bool OpenValve(EValve eValve, bool fWait) override;
    bool CloseValve(EValve eValve, bool fWait) override;
    bool SetValves(EValveState eFill, EValveState eExpansion, EValveState eVent,
                   EValveState eBypass, bool fWait) override;
    EValveState GetValveState(EValve eValve) const override;
    bool IsOpen(EValve eValve) const override { return GetValveState(eValve) == eValveOpen; }
    bool IsClosed(EValve eValve) const override { return GetValveState(eValve) == eValveClosed; }
    bool DoOperation(SOperation const& sOperation, bool fWait) override;
    void AveragePressures(bool fOn) override;
    bool IsIdle() const override;
    bool IsActive() const override;
    bool IsOperationFinished() const override;
    void CancelOperation() override;
    SAMStatus* GetStatus() const override { return m_pStatus; }
    void SetSerialNumberQuery(std::string const& sText) override;
    void UnsetSerialNumberQuery() override;
    bool ZeroPressureGauge(bool fSend) override;
    void SetVolumeCalibration(int iInsert, float fCell, float fExpansion) override;
    bool CalibrateTemperature(float fTemperature) override;
    bool CalibratePressure(float fPressure) override;
    bool SetCalibrationData(SCalibrationData const& sData) override;
    float GetPressureScale() const override { return m_sCalibration.m_fPressureScale; }
    int GetPressureOffset() const override { return m_sCalibration.m_lPressureOffset; }
    float GetCellVolume(int iInsert) const override;
    float GetExpansionVolume(int iInsert) const override;
    void ResetPressureCalibration() override;
    void ResetTemperatureCalibration() override;
    bool IsOperationQueued() const override;
    int GetPressureOffsetTime() const override { return m_sCalibration.m_lPressureOffsetTime; }
    // The calibration file's name (see the header on "0000"); the options file and the data
    // folder go by the same name.
    std::string GetStorageName() const override;
    std::string GetStorageNotice() const override { return m_sNotice; }
    // Watches the status block's refresh count between calls; silent for longer than the
    // stale waits allow means not answering.
    bool IsAnswering() const override;
    bool WaitForNewReading() override;

    int GetPressureScaleTime() const { return m_sCalibration.m_lPressureScaleTime; }
    int GetTemperatureOffset() const { return m_sCalibration.m_lTemperatureOffset; }
    int GetTemperatureOffsetTime() const { return m_sCalibration.m_lTemperatureOffsetTime; }
    int GetCellVolumeTime(int iInsert) const;
    int GetExpansionVolumeTime(int iInsert) const;
    std::uint32_t GetSpecialBits() const { return m_ulOptionBits & ~std::uint32_t('0'); }
    bool GetSpecialOption(ESpecialOption eOption) const;
    // The option bits with the option's bits set or cleared; stores nothing.
    std::uint32_t SetSpecialBits(ESpecialOption eOption, bool fOn) const;
    float GetNominalPressureScale() const { return IsHighPressure() ? 3.2e-5f : 2.56e-6f; }
    bool IsValveState(EValve eValve, EValveState eState) const;
    bool ActuateValve(SValveOp const& sOp, bool fWait);
    SCalibrationData const& GetCalibrationData() const { return m_sCalibration; }
    static bool IsCalibrationGood(SCalibrationData const& s);

    // The file the calibration lives in, and what the proxy has to say about its name
    // (empty unless a shared "0000" made it take one of its own).
    std::string GetCalibrationFilePath() const;
    std::string const& GetCalibrationNotice() const { return m_sNotice; }
    // The last wait ended because the module's status stopped being refreshed, or took
    // longer than any real move.
    bool HasStoppedAnswering() const { return m_fNotAnswering; }

    bool WriteCalibrationFile();

    // The 92-byte file image of these values, and the reverse (false unless exactly 92).
    static std::string EncodeFile(std::int32_t iChamberVolume, std::uint32_t ulOptionBits,
                                  SCalibrationData const& s);
    static bool DecodeFile(std::string const& sBytes, std::int32_t& iChamberVolume,
                           std::uint32_t& ulOptionBits, SCalibrationData& s);

protected:
    // One step of every wait for the module: 10 ms of the controller's time.
    virtual void Wait() const;
    // How many steps without a refresh make a module silent (a test shortens it).
    void SetStaleWaits(int iWaits) { m_iStaleWaits = iWaits; }

    void Write(Command::ECommand eCommand) const;
    void Write(Command::ECommand eCommand, char const* pPayload, unsigned int uiSize) const;
    void WriteInt(Command::ECommand eCommand, std::int32_t l) const;
    void WriteUInt(Command::ECommand eCommand, std::uint32_t ul) const;
    void WriteFloat(Command::ECommand eCommand, float f) const;

private:
    template <class F> bool WaitFor(F fnDone, int iMaxWaits);
    std::int32_t RawPressure() const;
    std::int32_t RawTemperature() const;
    std::string CalibrationFileName();
    void SetOptionBits(std::uint32_t ulBits);

    int m_iIndex;
    int m_iCommandPipe;
    SAMStatus* m_pStatus;
    SCalibrationData m_sCalibration;
    std::string m_sSerialNumber;
    std::int32_t m_iChamberVolume = 10;
    std::uint32_t m_ulOptionBits = '0';

    CSysRoot m_Root;
    CCalibrationDirectory m_Directory;
    std::string m_sFileName; // the file name in use; empty until a serial number is known
    std::string m_sNotice;
    bool m_fNotAnswering = false;
    int m_iStaleWaits = eStaleWaits;
    mutable std::uint8_t m_ubLastRefresh = 0;
    mutable std::uint32_t m_ulLastRefreshMs = 0;
    mutable bool m_fRefreshSeen = false;
    std::uint8_t m_ubLastReading = 0;
    bool m_fReadingSeen = false;
};
