#include "dftmodel.h"

#include "dftmodelheader.h"
#include "dftmodelspecedit.h"
#include "gascompressibility.h"
#include "inifile.h"
#include "materialdescriptions.h"
#include "storedform.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <ostream>

void CDFTModelSpecBase::Clear()
{
    m_eFamily = eFamily0;
    m_eModelType = eModelDFT;
    m_eGeometry = eGeometrySlit;
    m_dBathTemperature = 0.0;
    m_nKind = 0;
    m_bValid = false;
    for (CStr* ps : {&m_sGas, &m_sIdentifier, &m_sTypeText, &m_sInfo})
        ps->Clear();
}

void CDFTModelSpecBase::Assign(CDFTModelSpecBase const& other)
{
    m_eFamily = other.m_eFamily;
    m_eModelType = other.m_eModelType;
    m_eGeometry = other.m_eGeometry;
    m_dBathTemperature = other.m_dBathTemperature;
    m_sGas = other.m_sGas;
    m_sIdentifier = other.m_sIdentifier;
    m_sTypeText = other.m_sTypeText;
    m_sInfo = other.m_sInfo;
    m_bValid = other.m_bValid;
    m_sModelFile = other.m_sModelFile;
}

bool CDFTModelSpecBase::IsSameKind(CDFTModelSpecBase const& other) const
{
    return m_eFamily == other.m_eFamily && m_eModelType == other.m_eModelType &&
           m_eGeometry == other.m_eGeometry;
}

bool CDFTModelSpecBase::IsSameModel(CDFTModelSpecBase const& other) const
{
    return IsSameKind(other) && m_sIdentifier.CompareNoCase(other.m_sIdentifier) == 0;
}

bool CDFTModelSpecBase::IsGas(CStr const& sGas) const
{
    return m_sGas.CompareNoCase(sGas) == 0;
}

bool CDFTModelSpecBase::IsNearTemperature(double dTemperature) const
{
    return dTemperature > m_dBathTemperature - 2.0 && dTemperature < m_dBathTemperature + 2.0;
}

void CDFTModelSpecBase::Set(std::uint32_t uFamily, std::uint32_t uType, std::uint32_t uGeometry,
                            double dTemperature, CStr const& sGas, CStr const& sIdentifier)
{
    m_eFamily = static_cast<EFamily>(uFamily);
    m_eModelType = static_cast<EModelType>(uType);
    m_eGeometry = static_cast<EGeometry>(uGeometry);
    m_dBathTemperature = dTemperature;
    m_sGas = sGas;
    m_sIdentifier = sIdentifier;
    m_sTypeText.Clear();
    m_sInfo.Clear();
}

bool CDFTModelSpecBase::Read(std::istream& is, std::uint8_t ubVersion)
{
    // The block is the model files' header: one reader for both.
    SDFTModelHeader header;
    bool const fRead = header.Read(is, ubVersion);
    m_eFamily = static_cast<EFamily>(header.m_iId1);
    m_eModelType = static_cast<EModelType>(header.m_iId2);
    m_eGeometry = static_cast<EGeometry>(header.m_iId3);
    m_dBathTemperature = header.m_dValue;
    m_sGas = header.m_sCode;
    m_sIdentifier = header.m_sName;
    m_sTypeText = header.m_sText3;
    m_sInfo = header.m_sText4;
    return fRead && is.good();
}

void CDFTModelSpecBase::WriteBlock(std::ostream& os) const
{
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_eFamily));
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_eModelType));
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_eGeometry));
    NMaterialStored::WriteF64(os, m_dBathTemperature);
    for (CStr const* ps : {&m_sGas, &m_sIdentifier, &m_sTypeText, &m_sInfo})
        ps->Write(os);
}

std::uint32_t CDFTModelSpecBase::GetBlockSize() const
{
    std::uint32_t ulSize = 14;
    for (CStr const* ps : {&m_sGas, &m_sIdentifier, &m_sTypeText, &m_sInfo})
        ulSize += static_cast<std::uint32_t>(ps->GetStoredSize());
    return ulSize;
}

// ---------------------------------------------------------------------------------------

CDFTModelSpec::CDFTModelSpec(CDFTModelSpec const& other) : CDataContainer(other)
{
    Assign(other);
}

CDFTModelSpec& CDFTModelSpec::operator=(CDFTModelSpec const& other)
{
    if (this != &other)
    {
        CDataContainer::operator=(other);
        Assign(other);
    }
    return *this;
}

CDFTModelSpec::~CDFTModelSpec()
{
    if (m_pEditor)
        m_pEditor->ForgetSelection();
}

std::int16_t CDFTModelSpec::ReadBody(std::istream& is)
{
    std::int32_t const nKind = m_nKind;
    CStr const sFile = m_sModelFile;
    bool const bValid = m_bValid;
    bool const fRead = CDFTModelSpecBase::Read(is, m_ubVersion);
    m_nKind = nKind;
    m_sModelFile = sFile;
    m_bValid = bValid;
    return fRead ? 1 : 0;
}

std::int16_t CDFTModelSpec::WriteBody(std::ostream& os)
{
    WriteBlock(os);
    return os.good() ? 1 : 0;
}

CDFTModelSpecEdit* CDFTModelSpec::CreateEditor(CVXBaseView* pOwner, int iTypeId, int iGeometryId,
                                               int iThirdId, int iModelId,
                                               CModelSpecChangeNotify* pNotify, bool fShowType,
                                               bool fRestricted)
{
    m_pEditor = new CDFTModelSpecEdit(pOwner, CDFTModelList::Instance(), this, iTypeId, iGeometryId,
                                      iThirdId, iModelId, pNotify, fShowType, fRestricted);
    return m_pEditor;
}

// ---------------------------------------------------------------------------------------

CDFTModelList& CDFTModelList::Instance()
{
    static CDFTModelList s_List;
    return s_List;
}

int CDFTModelList::Find(CDFTModelSpecBase const& spec) const
{
    for (std::size_t ui = 0; ui < m_aEntries.size(); ++ui)
        if (m_aEntries[ui]->IsSameModel(spec))
            return static_cast<int>(ui);
    return -1;
}

void CDFTModelList::Add(CDFTModelSpec const& spec)
{
    auto pEntry = std::make_unique<CDFTModelSpec>(spec);
    pEntry->m_nKind = spec.m_nKind;
    m_aEntries.push_back(std::move(pEntry));
}

int CDFTModelList::FillFromFolder(std::filesystem::path const& folder)
{
    m_aEntries.clear();
    std::error_code ec;
    std::vector<std::filesystem::path> aFiles;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec))
            aFiles.push_back(it->path());
    std::sort(aFiles.begin(), aFiles.end());
    for (std::filesystem::path const& file : aFiles)
    {
        CDFTModel const model(file);
        if (!model.IsValid() || !model.m_Selection.m_bValid)
            continue;
        CDFTModelSpec entry(model.m_Selection);
        entry.m_sModelFile = CStr(file.wstring());
        entry.m_bValid = true;
        entry.m_nKind = 0;
        Add(entry);
    }
    return GetCount();
}

int LoadDFTModelList(CIniFile const& ini, CStr const& sDataFolder)
{
    CStr sFolder;
    ini.ReadString(CIniFile::ePrivate, CStr(L"DFTModelFolder"), sFolder, 1024, CStr(L"DFT"));
    std::filesystem::path folder(sFolder.Text());
    if (folder.is_relative())
        folder = std::filesystem::path(sDataFolder.Text()) / folder;
    return CDFTModelList::Instance().FillFromFolder(folder);
}

// ---------------------------------------------------------------------------------------

CDFTModel::CDFTModel(std::filesystem::path const& modelFile)
{
    std::ifstream is(modelFile, std::ios::binary);
    if (is.is_open())
    {
        std::uint8_t ubVersion = 0;
        if (NStored::ReadU8(is, ubVersion))
        {
            m_Selection.m_bValid = m_Selection.Read(is, ubVersion);
            NMaterialStored::ReadF64(is, m_dRhoMin);
            NMaterialStored::ReadDoubles(is, m_adPressures);
            NMaterialStored::ReadDoubles(is, m_adWidths);
            m_Kernel.Read(is);
            m_bInvalid = is.fail() || m_adPressures.Size() != m_Kernel.GetRows() ||
                         m_adWidths.Size() != m_Kernel.GetColumns();
        }
    }
    m_adWork = CNumVector<double>(m_adPressures.Size());
    for (std::uint32_t ui = 0; ui < m_adWork.Size(); ++ui)
        m_adWork[ui] = 0.0;
}

// ---------------------------------------------------------------------------------------

namespace
{
CStr FamilyText(CDFTModelSpecBase::EFamily e)
{
    return e == 0 ? CStr(3622u) : e == 1 ? CStr(3627u) : CStr();
}

CStr ModelTypeText(CDFTModelSpecBase::EModelType e)
{
    return e == 0 ? CStr(3620u) : e == 1 ? CStr(3621u) : CStr();
}

CStr GeometryText(CDFTModelSpecBase::EGeometry e)
{
    return e == 0 ? CStr(3623u) : e == 1 ? CStr(3624u) : CStr();
}

bool RegisterModelSpecDescription()
{
    using NMeta::NameOf;
    using T = CDFTModelSpec;
    NMeta::TClassRegistration<T>()
        .Member([](void const* p) -> void const* { return &static_cast<T const*>(p)->m_eFamily; },
                NMeta::EnumKind<T::EFamily>(&FamilyText), NameOf(3617))
        .Member([](void const* p) -> void const*
                { return &static_cast<T const*>(p)->m_eModelType; },
                NMeta::EnumKind<T::EModelType>(&ModelTypeText), NameOf(3465))
        .Member([](void const* p) -> void const* { return &static_cast<T const*>(p)->m_eGeometry; },
                NMeta::EnumKind<T::EGeometry>(&GeometryText), NameOf(3618))
        .Text([](void const* p) -> void const* { return &static_cast<T const*>(p)->m_sGas; },
              NameOf(3469))
        .Text([](void const* p) -> void const* { return &static_cast<T const*>(p)->m_sIdentifier; },
              NameOf(3464))
        .Text([](void const* p) -> void const* { return &static_cast<T const*>(p)->m_sTypeText; },
              NameOf(3465))
        .Text([](void const* p) -> void const* { return &static_cast<T const*>(p)->m_sInfo; },
              NameOf(3531))
        .Member([](void const* p) -> void const*
                { return &static_cast<T const*>(p)->m_dBathTemperature; },
                NMeta::NumberKind<double>(), NameOf(3509, 3619))
        .Register();
    return true;
}

bool const s_fModelSpecDescribed = RegisterModelSpecDescription();
} // namespace
