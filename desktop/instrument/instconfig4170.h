// CInstConfig4170: the configuration of one analysis module of this instrument model, as its
// initialisation reply describes it (nominal cell volume, option words, version text), with
// the questions analyses and reports ask of the hardware. Made per module by the start-up and
// shared by reference. The module's calibration data reaches it through a holder that the
// calibration data document registers.
#pragma once

#include "instconfigbase.h"

#include <cstdint>
#include <memory>

class CInstConfig4170CalData;
class CVXBaseView;
class CVXRadioField;

class CInstConfig4170 : public CInstConfigBase
{
public:
    enum : int
    {
        eConfigTemplate = 30000,
        eConfigCaptionText = 2666, // takes the unit's title
        eHighPressureText = 1480,
        eStandardPressureText = 1481,
        // The static fields of the configuration dialog.
        eVersion1Id = 501,
        eVersion2Id = 502,
        eModuleVersionId = 503,
        eApplicationId = 504,
        eSerialId = 505,
        eCellVolumeId = 506,
        eHighPressureId = 507,
        eCupButtons = 3
    };

    explicit CInstConfig4170(std::uint16_t nUnit, int iIdBase = eDefaultIdBase);
    ~CInstConfig4170() override;

    int GetNominalCellVolume() const { return m_iNominalCellVolume; }
    double GetMaxPressure() const { return m_nHighPressure ? 520.0 : 20.5; }
    bool IsLargeCellOrHighPressure() const
    {
        return m_iNominalCellVolume > 500 || m_nHighPressure != 0;
    }
    bool IsHighPressure() const { return m_nHighPressure != 0; }
    bool HasOptionBit0() const { return m_nOptionBit0 != 0; }
    bool HasOptionBit1() const { return m_nOptionBit1 != 0; }
    CStr const& GetVersion() const { return m_sVersion; }

    // Set once, by the start-up, from the initialisation reply.
    void SetNominalCellVolume(std::uint16_t nVolume) { m_iNominalCellVolume = nVolume; }
    void SetOptionBit0(bool fSet) { m_nOptionBit0 = fSet ? 1 : 0; }
    void SetOptionBit1(bool fSet) { m_nOptionBit1 = fSet ? 1 : 0; }
    void SetHighPressure(bool fSet) { m_nHighPressure = fSet ? 1 : 0; }
    void SetVersion(CStr const& sVersion) { m_sVersion = sVersion; }

    bool IsCalDataValid() const;
    // Without calibration data: 1.0, an empty label and no cups.
    double GetCellVolume(int iCup) const;
    double GetExpansionVolume(int iCup) const;
    CStr GetCupLabel(int iCup) const;
    int GetCupCount() const;

    // Three radio buttons, ids iFirstId to iFirstId + 2, bound to nCup and added to the form:
    // those below the cup count carry the cups' labels, the others are disabled, and a cup
    // index not below the count becomes 0. Null without calibration data, or when the form
    // already holds a field on iFirstId (nothing is added then).
    CVXRadioField* CreateCupSelector(std::uint16_t& nCup, CVXBaseView& form, int iFirstId) const;

    // Modal, under the main window; the listeners hear of the dialog, then of OK or Cancel.
    void ShowConfiguration() override;

private:
    friend class CInstConfig4170CalData;

    int m_iNominalCellVolume = 100;
    CStr m_sVersion;
    std::uint8_t m_nOptionBit0 = 0;
    std::uint8_t m_nOptionBit1 = 0;
    std::uint8_t m_nHighPressure = 0;
    CInstConfig4170CalData* m_pCalData = nullptr;
};

// The calibration data of one module, as its configuration sees it; the calibration data
// document implements it. Registers itself with the configuration for its lifetime and keeps
// its owner alive meanwhile.
class CInstConfig4170CalData
{
public:
    CInstConfig4170CalData(CInstConfig4170& config, std::shared_ptr<void> pOwner);
    virtual ~CInstConfig4170CalData();
    CInstConfig4170CalData(CInstConfig4170CalData const&) = delete;
    CInstConfig4170CalData& operator=(CInstConfig4170CalData const&) = delete;

    virtual bool IsValid() const = 0;
    virtual double GetCellVolume(int iCup) const = 0;
    virtual double GetExpansionVolume(int iCup) const = 0;
    virtual CStr GetCupLabel(int iCup) const = 0;
    virtual int GetCupCount() const = 0;

    CInstConfig4170& GetConfig() const { return m_Config; }

private:
    CInstConfig4170& m_Config;
    std::shared_ptr<void> m_pOwner;
};
