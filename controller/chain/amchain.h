// CAMChain: the ASCII protocol of the analysis modules on the serial chain. A command is
// the module's address digit, the command text and ";"; a query's reply is read up to ";"
// and must echo the command's letters. Set commands are not acknowledged. The chain
// process alone uses it, one request at a time.
#pragma once

#include "amtypes.h"
#include "calibrationdata.h"
#include "msc1211.h"

#include <string>

class CAMChain
{
public:
    // The longest frame read from the chain, ";" included.
    static constexpr unsigned cuiMaxFrame = 256;

    CAMChain(CMSC1211& boot, int iDevices);

    int GetNumDevices() const { return m_iDevices; }
    void SetNumDevices(int iDevices) { m_iDevices = iDevices; }
    bool NoReply() const { return m_fNoReply; }
    std::string const& GetModel() const { return m_sModel; }

    void SendCommand(int iAddress, char const* pszText) const;
    // The reply's text after the command letters, at most uiLength characters.
    bool SendGet(int iAddress, char const* pszCommand, char* pszValue, unsigned int uiLength) const;
    // True when the module runs the firmware this controller expects.
    bool Query(int iAddress);

    void SetSerialNumber(int iAddress, char const* pszSerial) const;
    void SetConfiguration(int iAddress, SConfiguration const& s) const;
    void SetValves(int iAddress, EValveState eFill, EValveState eExpansion, EValveState eVent,
                   EValveState eBypass) const;
    void SetLEDs(int iAddress, SLEDs const& s) const;
    void DoOperation(int iAddress, SOperation const& s) const;
    void CancelOperation(int iAddress) const;
    void AveragePressures(int iAddress, bool fOn) const;
    void SetVolumeCalibration(int iAddress, int iInsert, float fCell, long lCellTime,
                              float fExpansion, long lExpansionTime) const;
    void ZeroPressureGauge(int iAddress, long lOffset) const;
    void CalibratePressure(int iAddress, float fScale) const;
    void CalibrateTemperature(int iAddress, long lOffset) const;
    void SetCalibrationData(int iAddress, SCalibrationData const& s) const;

    bool GetSerialNumber(int iAddress, char* pszSerial, unsigned int uiLength) const;
    bool GetConfiguration(int iAddress, SConfiguration& s) const;
    bool GetStatus(int iAddress, char& chStatus) const;
    bool GetValves(int iAddress, EValveState& eFill, EValveState& eExpansion, EValveState& eVent,
                   EValveState& eBypass) const;
    bool GetLEDs(int iAddress, SLEDs& s) const;
    bool GetPressure(int iAddress, long& lCounts) const;
    bool GetTemperature(int iAddress, long& lCounts) const;
    bool GetCalibrationData(int iAddress, SCalibrationData& s) const;

    bool AppMode(int iAddress) const;
    bool FlashMode(int iAddress);
    bool Program(int iAddress);
    void ResetChain() const;
    void DWNChain(int n) const;
    bool DeviceReplies(int iAddress, char const* pszText) const;

    // The model and firmware version this controller works with.
    static constexpr char const* cszModel = "4170";
    static constexpr char const* cszExpectedReply = "0QRY4170,1.1";

private:
    bool GetNumber(int iAddress, char const* pszCommand, long& lValue) const;

    CMSC1211& m_rBoot;
    int m_iDevices;
    bool m_fNoReply = false;
    std::string m_sModel;
};
