/*
 * Holds the data of one analysis gas and moves it to and from a versioned binary record.
 * SAdsorptiveData carries the values, GasDescription owns one such block and reads or writes it,
 * and StoichiometryItem stores a gas followed by its factor. Reading begins with a full reset, so
 * whatever an older record lacks keeps its default, while writing uses the newest layout. At
 * start-up the same fields are also registered with the NMeta descriptions, which pair them with
 * numbered texts. ReadBody, WriteBody and GetSize must agree on the layout, so a new stored field
 * means changing all three.
 */
#include "gasdescription.h"

#include "materialdescriptions.h"
#include "numstored.h"
#include "storedform.h"

#include <istream>
#include <ostream>

using NMaterialStored::ReadF64;
using NMaterialStored::WriteF64;

namespace
{
// Writes the zeros explicitly, so the result does not depend on what SetDim leaves in the
// elements.
CNumVector<double>& SetFiveZeros(CNumVector<double>& v)
{
    v.SetDim(5, true);
    for (std::uint32_t ui = 0; ui < 5; ++ui)
        v[ui] = 0.0;
    return v;
}

// If the read fails the quantity is left alone, so it keeps the default that Clear gave it.
template <class Q> void ReadQuantity(std::istream& is, Q& quantity)
{
    double d = 0.0;
    if (NNumStored::ReadLE(is, d))
        quantity = Q(d); // as stored, unclamped
}

// Serves both the signed switches and the 16-bit enums. The bits are taken unsigned and then cast,
// so a stored 0xFFFF becomes -1 in an int16 field. Enum values are not range-checked here, and a
// failed read leaves the target as it was.
template <class T> void ReadI16(std::istream& is, T& value)
{
    std::uint16_t uw = 0;
    if (NStored::ReadU16(is, uw))
        value = static_cast<T>(uw);
}

// The text is put together when the returned function is called, not at registration. The lambda
// keeps only the pointer, so the letter must outlive it; the callers pass string literals, which
// last for the whole run.
NMeta::TTextFunction VaporParamName(wchar_t const* pszLetter)
{
    return [pszLetter] { return CStr(3475u) + CStr(pszLetter); };
}

// The table is indexed by the enum value and its text numbers are not in ascending order: eDosing2
// gives 3480, but eDosing3 gives 3473. A new mode needs both a table entry and a higher bound, and
// values from 5 up give an empty text.
CStr DosingModeText(SAdsorptiveData::EDosingMode e)
{
    static unsigned int const s_auiTexts[] = {3472, 3479, 3480, 3473, 3481};
    return e < 5 ? CStr(s_auiTexts[e]) : CStr();
}

CStr CorrectionText(CAdsorptiveDataSubset::ECompressibilityCorrection e)
{
    return e == 0 ? CStr(3466u) : e == 1 ? CStr(3484u) : CStr();
}

// A record can deliver a relation other than 0 or 1, because ReadBody stores the number unchecked;
// such a value gets an empty text.
CStr RelationText(CAdsorptiveDataSubset::EVaporPressureRelation e)
{
    return e == 0 ? CStr(3474u) : e == 1 ? CStr(3495u) : CStr();
}

bool RegisterGasDescriptions()
{
    using NMeta::NameOf;
    // The subset is described by its pointer member alone; the fields behind that pointer are
    // described by the second registration below.
    NMeta::TClassRegistration<CAdsorptiveDataSubset>(NameOf(3468))
        .Pointer(&CAdsorptiveDataSubset::m_pData)
        .Register();
    using T = SAdsorptiveData;
    NMeta::TClassRegistration<T> r;
    r.Text(&T::m_sName, NameOf(3464))
        .Text(&T::m_sMnemonic, NameOf(3470))
        .Enum(&T::m_eDosingMode, &DosingModeText, NameOf(3471))
        .Quantity(&T::m_ManifoldPressure, NameOf(3482))
        .YesNo(&T::m_fSwitch3483, NameOf(3483))
        .Number(&T::m_dNonIdealityFactor, NameOf(3484))
        .Number(&T::m_dDensityConversionFactor, NameOf(3485))
        .Number(&T::m_dHardSphereDiameter, NameOf(3486))
        .Quantity(&T::m_CrossSectionalArea, NameOf(3487))
        .Quantity(&T::m_MolecularWeight, NameOf(3489))
        .Quantity(&T::m_MFCGasConstant, NameOf(3490))
        .Member(&T::m_PsatVsT,
                NMaterialMeta::ListKind<CPsatVsTDC>(NMeta::RecordKind<NPsatVsT::SElement>()),
                NameOf(3491))
        .Text(&T::m_sText3492, NameOf(3492))
        .Enum(&T::m_eCompressibilityCorrection, &CorrectionText, NameOf(3493))
        .Enum(&T::m_eVaporPressureRelation, &RelationText, NameOf(3494))
        .Quantity(&T::m_VaporParamA, VaporParamName(L"A"))
        .Quantity(&T::m_VaporParamB, VaporParamName(L"B"))
        .Quantity(&T::m_VaporParamC, VaporParamName(L"C"))
        .Quantity(&T::m_Temperature3496, NameOf(3496))
        .Quantity(&T::m_Temperature3497, NameOf(3497))
        .Member(&T::m_MassSpecList,
                NMaterialMeta::ListKind<CMassSpecList>(
                    NMeta::RecordKind<NMassSpecList::SMassSpecList>()),
                NameOf(3476))
        .Member(&T::m_vMassSpecValues, NMaterialMeta::NumberListKind(), NameOf(3476, 3477))
        .Record(&T::m_Compressibility, NameOf(3498))
        .YesNo(&T::m_fSwitch3499, NameOf(3499))
        .YesNo(&T::m_fSwitch3500, NameOf(3500))
        .YesNo(&T::m_fSwitch3501, NameOf(3501))
        .Quantity(&T::m_VaporTemperature, NameOf(3502))
        .Quantity(&T::m_ThermalConductivity, NameOf(3503))
        .YesNo(&T::m_fSwitch3505, NameOf(3505))
        .Quantity(&T::m_ActiveGasConcentration, NameOf(3506))
        .Text(&T::m_sText3507, NameOf(3507))
        .Text(&T::m_sText3508, NameOf(3508));
    return r.Register();
}

// The initialiser exists for its side effect: it runs the registration during this file's start-up
// initialisation, without an explicit call.
bool const s_fGasDescribed = RegisterGasDescriptions();
} // namespace

// ---------------------------------------------------------------------------------------

void SAdsorptiveData::SetDefaults()
{
    // The constructor runs this function after the in-class initialisers, so for the fields set in
    // both places the values here are the ones that last. The name is left out on purpose of the
    // caller: GasDescription::Clear sets it separately.
    m_sMnemonic.Clear();
    m_eDosingMode = eDosing0;
    // A freshly built quantity holds its formatter's default, so the default values of these
    // fields are defined by the formatters and not here.
    m_ManifoldPressure = DManifoldPress();
    m_fSwitch3483 = 0;
    m_dNonIdealityFactor = 6.2e-05;
    m_dDensityConversionFactor = 0.0015468;
    m_dHardSphereDiameter = 3.86;
    m_CrossSectionalArea = DAdsorbateCSArea();
    m_MolecularWeight = DAdsorbateMolWeight();
    m_MFCGasConstant = DMFCGasConstant();
    m_PsatVsT.Clear();
    m_sText3492.Clear();
    m_eCompressibilityCorrection = CAdsorptiveDataSubset::eNoCorrection;
    m_eVaporPressureRelation = CAdsorptiveDataSubset::eRelation0;
    m_VaporParamA = DVaporParamA();
    m_VaporParamB = DVaporParamB();
    m_VaporParamC = DVaporParamC();
    m_Temperature3496 = DKelvin2();
    m_Temperature3497 = DKelvin2();
    SetFiveZeros(m_vMassSpecValues);
    m_Compressibility.Clear();
    m_fSwitch3499 = m_fSwitch3500 = m_fSwitch3501 = 0;
    m_VaporTemperature = DVaporTemperature();
    m_ThermalConductivity = DThermalConductivity();
    m_fSwitch3505 = 0;
    m_ActiveGasConcentration = DActiveGasPctConc();
    m_sText3507.Clear();
    m_sText3508.Clear();
}

// ---------------------------------------------------------------------------------------

GasDescription::GasDescription() : m_pData(std::make_unique<SAdsorptiveData>())
{
    GasDescription::Clear();
}

// Must not call Clear. DefaultGas builds its static object through this constructor, and Clear
// asks for DefaultGas, so the call would re-enter a static that is still being initialised.
GasDescription::GasDescription(CStr const& sName, CStr const& sMnemonic)
    : m_pData(std::make_unique<SAdsorptiveData>())
{
    m_pData->m_sName = sName;
    m_pData->m_sMnemonic = sMnemonic;
}

// Each description owns its own block, so the copy is deep and later changes to one gas do not
// show in the other.
GasDescription::GasDescription(GasDescription const& other)
    : CBaseDataContainer(other), m_pData(std::make_unique<SAdsorptiveData>(*other.m_pData))
{
}

GasDescription& GasDescription::operator=(GasDescription const& other)
{
    if (this != &other)
        *m_pData = *other.m_pData;
    return *this;
}

GasDescription::~GasDescription() = default;

// Built on the first call, which also delays looking up the name text and using the quantity
// formatters until then. Everyone shares this one object, hence the const reference.
GasDescription const& GasDescription::DefaultGas()
{
    static GasDescription const s_Default(CStr(static_cast<unsigned int>(eDefaultNameText)),
                                          CStr());
    return s_Default;
}

void GasDescription::Clear()
{
    // SetDefaults leaves the name untouched, so the name and mnemonic of the shared gas are filled
    // in afterwards.
    m_pData->SetDefaults();
    m_pData->m_sName = DefaultGas().m_pData->m_sName;
    m_pData->m_sMnemonic = DefaultGas().m_pData->m_sMnemonic;
    m_pData->m_Compressibility.Clear();
}

std::uint32_t GasDescription::GetSize()
{
    SAdsorptiveData& d = *m_pData;
    // The 102 fixed bytes are the marker and version (2), eleven numbers before the texts are
    // counted: four f64 up to the active-gas concentration (32), the switch (2), three f64 (24),
    // the relation (2) and the last five f64 (40). The texts and the compressibility container
    // vary in length and are added separately.
    std::uint32_t ulSize = 102 + d.m_Compressibility.GetSize();
    for (CStr const* ps :
         {&d.m_sName, &d.m_sMnemonic, &d.m_sText3492, &d.m_sText3507, &d.m_sText3508})
        ulSize += static_cast<std::uint32_t>(ps->GetStoredSize());
    return ulSize;
}

std::int16_t GasDescription::ReadBody(std::istream& is)
{
    Clear();
    SAdsorptiveData& d = *m_pData;
    // Peeking leaves the byte in the stream, because in the unmarked form it is already the first
    // character of the name. The result is the unsigned byte value, so 0xE0 arrives as 224 and
    // compares equal to eMarker.
    int const iFirst = is.peek();
    if (iFirst == std::char_traits<char>::eof())
        return 0;
    if (iFirst != eMarker)
    {
        // Both fields have a fixed width here, 45 bytes together, and are trimmed of their
        // padding. All other values stay at the defaults set by Clear.
        d.m_sName.ReadAscii(is, eOldNameBytes);
        d.m_sName.Trim();
        d.m_sMnemonic.ReadAscii(is, eOldMnemonicBytes);
        d.m_sMnemonic.Trim();
        return is.good() ? 1 : 0;
    }
    std::uint8_t ubMarker = 0;
    std::uint8_t ubVersion = 0;
    NStored::ReadU8(is, ubMarker);
    if (!NStored::ReadU8(is, ubVersion))
        return 0;
    int const v = ubVersion;
    d.m_sName.Read(is);
    d.m_sMnemonic.Read(is);
    ReadQuantity(is, d.m_MFCGasConstant);
    ReadF64(is, d.m_dHardSphereDiameter);
    // The version steps add up: a version 4 record has the manifold pressure, two skipped bytes
    // and the concentration, then ends. The tests must stay in stored order, since each read
    // starts where the previous one stopped.
    if (v >= 2)
        ReadQuantity(is, d.m_ManifoldPressure);
    if (v >= 3 && v <= 6)
        is.ignore(2);
    if (v >= 4)
        ReadQuantity(is, d.m_ActiveGasConcentration);
    if (v >= 5 && is.good())
        d.m_Compressibility.Read(is);
    if (v >= 6)
    {
        // Text 3508 comes before 3507 in the record, and WriteBody keeps the same order.
        d.m_sText3508.Read(is);
        d.m_sText3507.Read(is);
    }
    if (v >= 7)
    {
        ReadI16(is, d.m_fSwitch3505);
        ReadQuantity(is, d.m_CrossSectionalArea);
        ReadQuantity(is, d.m_MolecularWeight);
        ReadQuantity(is, d.m_ThermalConductivity);
        d.m_sText3492.Read(is);
        ReadI16(is, d.m_eVaporPressureRelation);
        ReadQuantity(is, d.m_VaporParamA);
        ReadQuantity(is, d.m_VaporParamB);
        ReadQuantity(is, d.m_VaporParamC);
        ReadQuantity(is, d.m_Temperature3496);
        ReadQuantity(is, d.m_Temperature3497);
    }
    return is.good() ? 1 : 0;
}

// Writes every field unconditionally in the order ReadBody expects for version 7. The two bytes
// that versions 3 to 6 carry after the manifold pressure are not written.
std::int16_t GasDescription::WriteBody(std::ostream& os)
{
    SAdsorptiveData& d = *m_pData;
    NStored::WriteU8(os, eMarker);
    NStored::WriteU8(os, eVersion);
    d.m_sName.Write(os);
    d.m_sMnemonic.Write(os);
    WriteF64(os, d.m_MFCGasConstant.GetValue());
    WriteF64(os, d.m_dHardSphereDiameter);
    WriteF64(os, d.m_ManifoldPressure.GetValue());
    WriteF64(os, d.m_ActiveGasConcentration.GetValue());
    d.m_Compressibility.Write(os);
    d.m_sText3508.Write(os);
    d.m_sText3507.Write(os);
    NStored::WriteU16(os, static_cast<std::uint16_t>(d.m_fSwitch3505));
    WriteF64(os, d.m_CrossSectionalArea.GetValue());
    WriteF64(os, d.m_MolecularWeight.GetValue());
    WriteF64(os, d.m_ThermalConductivity.GetValue());
    d.m_sText3492.Write(os);
    NStored::WriteU16(os, static_cast<std::uint16_t>(d.m_eVaporPressureRelation));
    // The five quantities are different classes, so they are cast to their common base to share
    // one loop. The list order is the stored order.
    for (TFormattedNumeric<double> const* pq :
         {static_cast<TFormattedNumeric<double> const*>(&d.m_VaporParamA),
          static_cast<TFormattedNumeric<double> const*>(&d.m_VaporParamB),
          static_cast<TFormattedNumeric<double> const*>(&d.m_VaporParamC),
          static_cast<TFormattedNumeric<double> const*>(&d.m_Temperature3496),
          static_cast<TFormattedNumeric<double> const*>(&d.m_Temperature3497)})
        WriteF64(os, pq->GetValue());
    return os.good() ? 1 : 0;
}

DActiveGasPctConc GasDescription::GetActiveGasConcentration() const
{
    return m_pData->m_ActiveGasConcentration;
}

// ---------------------------------------------------------------------------------------

void StoichiometryItem::Clear()
{
    m_Gas.Clear();
    m_dFactor = 1.0;
}

// The gas comes first and has no length prefix here, so the factor can only be found by reading
// the gas completely.
std::int16_t StoichiometryItem::ReadBody(std::istream& is)
{
    m_Gas.Read(is);
    ReadF64(is, m_dFactor);
    return is.good() ? 1 : 0;
}

std::int16_t StoichiometryItem::WriteBody(std::ostream& os)
{
    m_Gas.Write(os);
    WriteF64(os, m_dFactor);
    return os.good() ? 1 : 0;
}

StoichiometryItem const& StoichiometryItem::DefaultStoichiometryItem()
{
    static StoichiometryItem const s_Default;
    return s_Default;
}

// Only the index is checked, so a non-null list must really hold twelve items: index 11 gives its
// last item, 12 the shared default. The reference points into the caller's list and is valid only
// as long as that list.
StoichiometryItem const& GetStoichiometryItem(StoichiometryItem const* pList, std::uint16_t uwIndex)
{
    if (!pList || uwIndex >= StoichiometryItem::eItemCount)
        return StoichiometryItem::DefaultStoichiometryItem();
    return pList[uwIndex];
}

// ---------------------------------------------------------------------------------------

CAdsorptiveDataSubset::CAdsorptiveDataSubset(CCoordSubset* pParent)
    : CCoordSubset(pParent), m_pData(std::make_unique<SAdsorptiveData>())
{
}

// Defined here, where SAdsorptiveData is complete, because unique_ptr cannot delete a type that is
// only forward-declared.
CAdsorptiveDataSubset::~CAdsorptiveDataSubset() = default;

void CAdsorptiveDataSubset::Clear()
{
    if (m_pData)
        m_pData->SetDefaults();
}

// The part is carried, never stored: its body is empty.
std::int16_t CAdsorptiveDataSubset::ReadBody(std::istream& is)
{
    return is.good() ? 1 : 0;
}

std::int16_t CAdsorptiveDataSubset::WriteBody(std::ostream& os)
{
    return os.good() ? 1 : 0;
}
