// The description of one analysis gas: its name and mnemonic, physical constants,
// vapour-pressure description, compressibility data and a few switches and texts.
// SAdsorptiveData is the data, owned by its GasDescription, which adds the defaults and
// the stored form. StoichiometryItem pairs a gas with a factor (the metal records keep
// twelve); CAdsorptiveDataSubset is the document part that carries a gas's data.
//
// Stored form of GasDescription (little-endian, written as version 7):
//   u8 0xE0, u8 version, name, mnemonic (CStr stored form), f64 MFC gas constant,
//   f64 hard-sphere diameter; from 2: f64 manifold pressure; 3 to 6 only: 2 bytes skipped;
//   from 4: f64 active-gas concentration; from 5: the compressibility container (its own
//   version byte first); from 6: texts 3508, 3507; from 7: i16 switch 3505, f64 cross-
//   sectional area, f64 molecular weight, f64 thermal conductivity, text 3492, i16 vapour-
//   pressure relation, f64 parameters A, B, C, f64 temperatures 3496, 3497.
// The oldest form has no marker: 41 bytes of narrow name and 4 of mnemonic.
#pragma once

#include "coordsubset.h"
#include "gascompressibility.h"
#include "globalformatters.h"
#include "instrumentquantities.h"
#include "massspeclist.h"
#include "psatvst.h"

#include <cstdint>
#include <memory>

// clang-format off
class DManifoldPress : public TKynQuantity<double, g_fmtManifoldPress> { public: using TKynQuantity::TKynQuantity; };
class DAdsorbateCSArea : public TKynQuantity<double, g_fmtAdsorbateCSArea> { public: using TKynQuantity::TKynQuantity; };
class DAdsorbateMolWeight : public TKynQuantity<double, g_fmtAdsorbateMolWeight> { public: using TKynQuantity::TKynQuantity; };
class DMFCGasConstant : public TKynQuantity<double, g_fmtMFCGasConstant> { public: using TKynQuantity::TKynQuantity; };
class DVaporParamA : public TKynQuantity<double, g_fmtVaporParamA> { public: using TKynQuantity::TKynQuantity; };
class DVaporParamB : public TKynQuantity<double, g_fmtVaporParamB> { public: using TKynQuantity::TKynQuantity; };
class DVaporParamC : public TKynQuantity<double, g_fmtVaporParamC> { public: using TKynQuantity::TKynQuantity; };
class DKelvin2 : public TKynQuantity<double, g_fmtKelvin> { public: using TKynQuantity::TKynQuantity; };
class DVaporTemperature : public TKynQuantity<double, g_fmtVaporTemperature> { public: using TKynQuantity::TKynQuantity; };
class DThermalConductivity : public TKynQuantity<double, g_fmtThermalConductivity> { public: using TKynQuantity::TKynQuantity; };
class DActiveGasPctConc : public TKynQuantity<double, g_fmtActiveGasPctConc> { public: using TKynQuantity::TKynQuantity; };
// clang-format on

struct SAdsorptiveData;

// The document part that carries a gas's data; no document of this program holds one.
class CAdsorptiveDataSubset : public CCoordSubset
{
public:
    enum ECompressibilityCorrection : std::uint16_t
    {
        eNoCorrection = 0,
        eNonIdealityCorrection = 1
    };
    enum EVaporPressureRelation : std::uint16_t
    {
        eRelation0 = 0,
        eRelation1 = 1
    };

    // No document holds the part, so it has no type id of its own.
    enum : std::int16_t
    {
        eType = 0
    };

    explicit CAdsorptiveDataSubset(CCoordSubset* pParent);
    ~CAdsorptiveDataSubset() override;

    std::int16_t GetSubsetId() override { return eType; }
    void Clear() override;
    std::uint32_t GetSize() override { return 1; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::unique_ptr<SAdsorptiveData> m_pData;
};

struct SAdsorptiveData
{
    enum EDosingMode : std::uint16_t
    {
        eDosing0 = 0,
        eDosing1 = 1,
        eDosing2 = 2,
        eDosing3 = 3,
        eDosing4 = 4
    };

    SAdsorptiveData() { SetDefaults(); }

    // Every field but the name and the mass-spectrometer list.
    void SetDefaults();

    CStr m_sName;
    CStr m_sMnemonic;
    EDosingMode m_eDosingMode = eDosing0;
    DManifoldPress m_ManifoldPressure;
    std::int16_t m_fSwitch3483 = 0;
    double m_dNonIdealityFactor = 6.2e-05;
    double m_dDensityConversionFactor = 0.0015468;
    double m_dHardSphereDiameter = 3.86;
    DAdsorbateCSArea m_CrossSectionalArea;
    DAdsorbateMolWeight m_MolecularWeight;
    DMFCGasConstant m_MFCGasConstant;
    CPsatVsTDC m_PsatVsT;
    CStr m_sText3492;
    CAdsorptiveDataSubset::ECompressibilityCorrection m_eCompressibilityCorrection =
        CAdsorptiveDataSubset::eNoCorrection;
    CAdsorptiveDataSubset::EVaporPressureRelation m_eVaporPressureRelation =
        CAdsorptiveDataSubset::eRelation0;
    DVaporParamA m_VaporParamA;
    DVaporParamB m_VaporParamB;
    DVaporParamC m_VaporParamC;
    DKelvin2 m_Temperature3496;
    DKelvin2 m_Temperature3497;
    CMassSpecList m_MassSpecList;
    CNumVector<double> m_vMassSpecValues;
    CCompressibilityDataContainer m_Compressibility;
    std::int16_t m_fSwitch3499 = 0;
    std::int16_t m_fSwitch3500 = 0;
    std::int16_t m_fSwitch3501 = 0;
    DVaporTemperature m_VaporTemperature;
    DThermalConductivity m_ThermalConductivity;
    std::int16_t m_fSwitch3505 = 0;
    DActiveGasPctConc m_ActiveGasConcentration;
    CStr m_sText3507;
    CStr m_sText3508;
};

class GasDescription : public CBaseDataContainer
{
public:
    enum : unsigned int
    {
        eDefaultNameText = 3358
    };
    enum : std::uint8_t
    {
        eMarker = 0xE0,
        eVersion = 7,
        eOldNameBytes = 41,
        eOldMnemonicBytes = 4
    };

    GasDescription();
    GasDescription(CStr const& sName, CStr const& sMnemonic);
    GasDescription(GasDescription const& other);
    GasDescription& operator=(GasDescription const& other);
    ~GasDescription() override;

    // The shared gas whose name and mnemonic new and cleared descriptions take.
    static GasDescription const& DefaultGas();

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    virtual DActiveGasPctConc GetActiveGasConcentration() const;

    CStr const& GetMnemonic() const { return m_pData->m_sMnemonic; }
    SAdsorptiveData& GetData() { return *m_pData; }
    SAdsorptiveData const& GetData() const { return *m_pData; }

private:
    std::unique_ptr<SAdsorptiveData> m_pData;
};

class StoichiometryItem : public CBaseDataContainer
{
public:
    enum : std::uint16_t
    {
        eItemCount = 12
    };

    void Clear() override;
    std::uint32_t GetSize() override { return m_Gas.GetSize() + 8; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    static StoichiometryItem const& DefaultStoichiometryItem();

    GasDescription m_Gas;
    double m_dFactor = 1.0;
};

// The list's item at the index below 12, else the shared default item.
StoichiometryItem const& GetStoichiometryItem(StoichiometryItem const* pList,
                                              std::uint16_t uwIndex);
inline std::uint16_t GetStoichiometryItemCount()
{
    return StoichiometryItem::eItemCount;
}
