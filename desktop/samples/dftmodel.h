// DFT models: a precomputed kernel (one row per pressure, one column per width) made for
// one gas, bath temperature, model type and geometry. CDFTModelSpec names one model (what
// a user's choice is kept as); CDFTModelList holds the models that can be chosen, filled
// from the model files of one folder; CDFTModel is a model loaded from its file.
//
// Selection block (body of CDFTModelSpec, version 2; little-endian): u16 family, u16 type,
// u16 geometry, f64 bath temperature, then gas, identifier, third and fourth text: stored
// CStr texts, or in version 1 (and 0) fixed narrow fields of 4, 40, 40 and 128 bytes.
//
// Model file: u8 version of the selection block, the block, f64 rho min, u32 n and n f64
// pressures, u32 m and m f64 widths, the kernel (u32 rows, u32 columns, the values row
// after row). The kernel must be n x m.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "nummatrix.h"
#include "numvect.h"

#include <filesystem>
#include <memory>
#include <vector>

class CDFTModelSpecEdit;
class CIniFile;
class CModelSpecChangeNotify;
class CVXBaseView;

class CDFTModelSpecBase
{
public:
    enum EFamily : std::uint32_t
    {
        eFamily0 = 0,
        eFamily1 = 1
    };
    enum EModelType : std::uint32_t
    {
        eModelDFT = 0,
        eModelOther = 1
    };
    enum EGeometry : std::uint32_t
    {
        eGeometrySlit = 0,
        eGeometryOther = 1
    };

    CDFTModelSpecBase() = default;
    virtual ~CDFTModelSpecBase() = default;

    // Keeps the model file.
    void Clear();
    // Everything but the kind.
    void Assign(CDFTModelSpecBase const& other);
    bool IsSameKind(CDFTModelSpecBase const& other) const;
    // The same kind and the identifiers equal, letter case ignored.
    bool IsSameModel(CDFTModelSpecBase const& other) const;
    bool IsGas(CStr const& sGas) const;
    // Strictly within 2 of the bath temperature.
    bool IsNearTemperature(double dTemperature) const;
    void Set(std::uint32_t uFamily, std::uint32_t uType, std::uint32_t uGeometry,
             double dTemperature, CStr const& sGas, CStr const& sIdentifier);
    // The selection block in the given version; true when the stream is still good.
    bool Read(std::istream& is, std::uint8_t ubVersion);
    void WriteBlock(std::ostream& os) const;
    std::uint32_t GetBlockSize() const;

    EFamily m_eFamily = eFamily0;
    EModelType m_eModelType = eModelDFT;
    EGeometry m_eGeometry = eGeometrySlit;
    CStr m_sGas;
    CStr m_sIdentifier;
    CStr m_sTypeText;
    CStr m_sInfo;
    double m_dBathTemperature = 0.0;
    std::int32_t m_nKind = 0;
    CStr m_sModelFile;
    bool m_bValid = false;
};

class CDFTModelSpec : public CDataContainer, public CDFTModelSpecBase
{
public:
    CDFTModelSpec() = default;
    explicit CDFTModelSpec(CDFTModelSpecBase const& other) { Assign(other); }
    CDFTModelSpec(CDFTModelSpec const& other);
    CDFTModelSpec& operator=(CDFTModelSpec const& other);
    ~CDFTModelSpec() override;

    using CDataContainer::Read;
    using CDFTModelSpecBase::Read;

    void Clear() override { CDFTModelSpecBase::Clear(); }
    std::uint8_t GetVersion() override { return 2; }
    std::uint32_t GetSize() override { return 1 + GetBlockSize(); }
    // Only the selectors, the temperature and the texts: kind, file and valid flag stay.
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // The editor is the owner view's; it tells this selection when it goes.
    CDFTModelSpecEdit* CreateEditor(CVXBaseView* pOwner, int iTypeId, int iGeometryId, int iThirdId,
                                    int iModelId, CModelSpecChangeNotify* pNotify, bool fShowType,
                                    bool fRestricted);

    CDFTModelSpecEdit* m_pEditor = nullptr;
};

class CDFTModelList
{
public:
    static CDFTModelList& Instance();

    int Find(CDFTModelSpecBase const& spec) const;
    int GetCount() const { return static_cast<int>(m_aEntries.size()); }
    CDFTModelSpec const& GetAt(int i) const { return *m_aEntries[static_cast<std::size_t>(i)]; }
    void Add(CDFTModelSpec const& spec);
    void RemoveAll() { m_aEntries.clear(); }
    // The models of the folder's files, in file-name order: each entry the selection block
    // of one file that loads as a valid model, with its path, valid flag set and kind 0.
    // The list is replaced; the number of models found.
    int FillFromFolder(std::filesystem::path const& folder);

private:
    std::vector<std::unique_ptr<CDFTModelSpec>> m_aEntries;
};

// Fills the program's model list from the folder that "DFTModelFolder" (section "private"
// of the settings) names; a relative folder, and the default "DFT", lie in the data folder.
// The number of models found.
int LoadDFTModelList(CIniFile const& ini, CStr const& sDataFolder);

class CDFTModelBase
{
public:
    virtual ~CDFTModelBase() = default;
    virtual bool IsReserved() const = 0;
    virtual std::uint32_t GetFamily() const = 0;
    virtual std::uint32_t GetGeometry(int iIgnored) const = 0;
    virtual bool IsValid() const = 0;

    CNumVector<double> m_adPressures;
    CNumVector<double> m_adWidths;
    CNumVector<double> m_adWork;
    CNumMatrix m_Kernel;
};

class CDFTModel : public CDFTModelBase
{
public:
    explicit CDFTModel(std::filesystem::path const& modelFile);

    bool IsReserved() const override { return false; }
    std::uint32_t GetFamily() const override { return m_Selection.m_eFamily; }
    std::uint32_t GetGeometry(int /*iIgnored*/) const override { return m_Selection.m_eGeometry; }
    bool IsValid() const override { return !m_bInvalid; }

    CDFTModelSpecBase m_Selection;
    bool m_bInvalid = true;
    double m_dRhoMin = 0.0;
};

// Told by the model editor that the edited selection changed.
class CModelSpecChangeNotify
{
public:
    virtual ~CModelSpecChangeNotify() = default;
    virtual void OnModelSpecChanged(int iArgument) = 0;
};
