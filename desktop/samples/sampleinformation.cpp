/*
 * Fills, stores, describes and reports the sample information record. ReadBody lets the stored
 * version choose between two readers, one for the fixed-length ASCII texts of versions 1 to 14 and
 * one for the CStr texts from 15 on, while WriteBody writes the newest layout only. GetSize adds
 * up the same fields by hand, so a new field has to go into the reader, the writer and the size
 * together, with a higher eVersion. The report reaches the four labelled fields by number through
 * tables of member pointers, and the two registrations describe the same members once, during
 * static initialisation.
 */
#include "sampleinformation.h"

#include "datetime.h"
#include "numstored.h"
#include "parametertable.h"
#include "storedform.h"
#include "subsetfile.h"
#include "typeregistration.h"

namespace
{
CStr const& EmptyText()
{
    // The getters return a reference even for a field number out of range, so the empty text has
    // to outlive the call; a local or temporary would leave the caller with a dangling reference.
    static CStr const s_sEmpty;
    return s_sEmpty;
}

bool ReadF64(std::istream& is, double& d)
{
    return NNumStored::ReadLE(is, d);
}

// Texts of older versions that nothing reads any more.
bool SkipTexts(std::istream& is, int iCount)
{
    // Each text has its own stored length, so the only way past the block is to read every one.
    // The loop stops at the first stream failure instead of running through hundreds of useless
    // reads.
    CStr s;
    for (int i = 0; i < iCount && is.good(); ++i)
        s.Read(is);
    return is.good();
}

bool SkipDateTime(std::istream& is)
{
    // Reading into a scratch buffer, unlike a seek, makes a file that ends within these bytes fail
    // here.
    char ac[SDateTime::eStoredSize];
    return static_cast<bool>(is.read(ac, sizeof ac));
}

enum : int
{
    eOldResultTexts = 676 // a result table the old versions stored with the sample
};
} // namespace

namespace
{
using CInfo = CSampleInformationBase;

CStr StatusFlagText(std::uint16_t uwFlag)
{
    // Only 0 and 1 have a text of their own. A stored flag of 2 is described as unknown here,
    // whereas the report table treats any nonzero flag as set.
    return uwFlag <= 1 ? CStr(uwFlag == 0 ? 3454u : 3455u) : NMeta::MakeUnknownText();
}

NMeta::TDescriber StatusFlagKind()
{
    return [](NMeta::SMemberDesc const& desc, NMeta::STypeValue& node) -> NMeta::STypeValue&
    {
        // Without a member address there is no value to read, so the node is made from the
        // description alone.
        if (!desc.m_pMember)
            return NMeta::DescribeOpaqueMember(desc, node);
        std::uint16_t const uw = *static_cast<std::uint16_t const*>(desc.m_pMember);
        return NMeta::AppendValueNode(desc, node, NMeta::WriteUnsigned(uw), StatusFlagText(uw));
    };
}

// Kept and stored but never shown: no node at all.
NMeta::STypeValue& DescribeNothing(NMeta::SMemberDesc const&, NMeta::STypeValue& node)
{
    return node;
}

// The variable exists only for the side effect of its initialiser. Statics of one source file are
// initialised from top to bottom, so the mass is registered before the information record that
// contains it.
[[maybe_unused]] bool const s_fMassDescribed =
    NMeta::TClassRegistration<CSampleMass>(NMeta::NameOf(3440))
        .Enum(
            &CSampleMass::m_eMassType,
            [](CSampleMass::EMassType e)
            {
                // A mass type other than these two gives an empty text, not an error.
                return e == CSampleMass::eMassEntered        ? CStr(3093u)
                       : e == CSampleMass::eMassByDifference ? CStr(3094u)
                                                             : CStr();
            },
            NMeta::NameOf(3446))
        .Quantity(&CSampleMass::m_SampleMass, NMeta::NameOf(3460))
        .Quantity(&CSampleMass::m_TareMass, NMeta::NameOf(3447))
        .Quantity(&CSampleMass::m_GrossMass, NMeta::NameOf(3448))
        .Quantity(&CSampleMass::m_Density, NMeta::NameOf(3463))
        .Register();

[[maybe_unused]] bool const s_fInfoDescribed =
    NMeta::TClassRegistration<CInfo>(NMeta::NameOf(3435))
        .Member(&CInfo::m_fStatusFlag, StatusFlagKind(), NMeta::NameOf(3441))
        .Text(&CInfo::m_sInfoValue1, NMeta::MakeFormattedIdText(3458, 1))
        .Text(&CInfo::m_sInfoValue2, NMeta::MakeFormattedIdText(3458, 2))
        .Text(&CInfo::m_sInfoValue3, NMeta::MakeFormattedIdText(3458, 3))
        .Text(&CInfo::m_sInfoValue4, NMeta::MakeFormattedIdText(3458, 4))
        .YesNo(&CInfo::m_fHideInfo2, NMeta::MakeFormattedIdText(3453, 2))
        .YesNo(&CInfo::m_fHideInfo3, NMeta::MakeFormattedIdText(3453, 3))
        .YesNo(&CInfo::m_fHideInfo4, NMeta::MakeFormattedIdText(3453, 4))
        .Text(&CInfo::m_sInfoLabel1, NMeta::MakeFormattedIdText(3459, 1))
        .Text(&CInfo::m_sInfoLabel2, NMeta::MakeFormattedIdText(3459, 2))
        .Text(&CInfo::m_sInfoLabel3, NMeta::MakeFormattedIdText(3459, 3))
        .Text(&CInfo::m_sInfoLabel4, NMeta::MakeFormattedIdText(3459, 4))
        .Text(&CInfo::m_sComments, NMeta::NameOf(3442))
        .Record(&CInfo::m_Mass, NMeta::NameOf(3440))
        .Number(&CInfo::m_nItem3444, NMeta::NameOf(3444))
        .Text(&CInfo::m_sMethod, NMeta::NameOf(3445))
        .Member(&CInfo::m_sShortText, &DescribeNothing)
        .Register();
} // namespace

CSampleInformationBase::CSampleInformationBase(CCoordSubset* pParent) : CCoordSubset(pParent) {}

CSampleInformationBase::~CSampleInformationBase() = default;

void CSampleInformationBase::Clear()
{
    m_fStatusFlag = 0;
    m_sInfoLabel1 = CStr(eTextLabel1);
    m_sInfoLabel2 = CStr(eTextLabel1 + 1);
    m_sInfoLabel3 = CStr(eTextLabel1 + 2);
    m_sInfoLabel4 = CStr(eTextLabel1 + 3);
    m_fHideInfo2 = 0;
    m_fHideInfo3 = 0;
    // Field 4 starts hidden, so a cleared record reports fields 1 to 3 only.
    m_fHideInfo4 = 1;
    // The title starts as the bare placeholder, which ReplaceIdPlaceholder later turns into the
    // new sample's identifier.
    m_sInfoValue1 = L"$";
    m_sInfoValue2.Clear();
    m_sInfoValue3.Clear();
    m_sInfoValue4.Clear();
    m_Mass.Clear();
    m_nItem3444 = 0;
    m_sComments.Clear();
    m_sShortText.Clear();
    m_sMethod = CStr(eTextDefaultMethod);
}

std::uint32_t CSampleInformationBase::GetSize()
{
    // The 11 bytes are the version (1), the status flag (2), three hide flags (6) and m_nItem3444
    // (2). With the 37 bytes of the mass record the fixed part is 48, and the eleven texts come on
    // top.
    std::uint32_t ul = 11 + CSampleMass::eStoredSize;
    for (CStr const* p :
         {&m_sInfoValue1, &m_sInfoValue2, &m_sInfoValue3, &m_sInfoValue4, &m_sInfoLabel1,
          &m_sInfoLabel2, &m_sInfoLabel3, &m_sInfoLabel4, &m_sComments, &m_sShortText, &m_sMethod})
        ul += static_cast<std::uint32_t>(p->GetStoredSize());
    return ul;
}

std::int16_t CSampleInformationBase::ReadBody(std::istream& is)
{
    // A version of 0 or above 19 is refused before anything is read, so the members stay as they
    // were. After a later failure the record may be partly overwritten.
    std::uint8_t const ubVersion = GetStoredVersion();
    if (ubVersion == 0 || ubVersion > eVersion)
        return 0;
    return ubVersion >= 15 ? ReadWideForm(is, ubVersion) : ReadNarrowForm(is, ubVersion);
}

// Handles versions 15 to 19. Up to 17 the sample mass stands first and the density after the
// comments; from 18 on one mass record in the density's place holds both. For example, version 16
// reads mass, flag, texts, density and item, skips 680 old texts and a date, then reads the short
// text and clears the method.
std::int16_t CSampleInformationBase::ReadWideForm(std::istream& is, std::uint8_t ubVersion)
{
    double d = 0;
    if (ubVersion <= 17)
    {
        if (!ReadF64(is, d))
            return 0;
        m_Mass.m_SampleMass = DSampleMass(d);
    }
    if (!NStored::ReadU16(is, m_fStatusFlag))
        return 0;
    // The text reads are not checked one by one. A stream failure is sticky, so the next checked
    // read or the final good() reports it.
    for (CStr* p : {&m_sInfoValue1, &m_sInfoValue2, &m_sInfoValue3, &m_sInfoValue4})
        p->Read(is);
    for (std::uint16_t* p : {&m_fHideInfo2, &m_fHideInfo3, &m_fHideInfo4})
        if (!NStored::ReadU16(is, *p))
            return 0;
    for (CStr* p : {&m_sInfoLabel1, &m_sInfoLabel2, &m_sInfoLabel3, &m_sInfoLabel4, &m_sComments})
        p->Read(is);
    if (ubVersion >= 18)
    {
        if (m_Mass.Read(is) == 0)
            return 0;
    }
    else
    {
        if (!ReadF64(is, d))
            return 0;
        m_Mass.m_Density = DSampleDensity(d);
    }
    if (!NStored::ReadU16(is, m_nItem3444))
        return 0;
    if (ubVersion <= 18 && (!SkipTexts(is, eOldResultTexts + 4) || !SkipDateTime(is)))
        return 0;
    m_sShortText.Read(is);
    if (ubVersion >= 17)
        m_sMethod.Read(is);
    else
        m_sMethod.Clear();
    return is.good() ? 1 : 0;
}

// Handles versions 1 to 14, where a text's length argument depends on the version. The method and
// the mass type, tare and gross mass are not touched here and keep what the object held before.
std::int16_t CSampleInformationBase::ReadNarrowForm(std::istream& is, std::uint8_t ubVersion)
{
    bool const fFirst = ubVersion == 1;
    double d = 0;
    if (!ReadF64(is, d) || !NStored::ReadU16(is, m_fStatusFlag))
        return 0;
    m_Mass.m_SampleMass = DSampleMass(d);
    m_sInfoValue1.ReadAscii(is, fFirst ? 40 : 51);
    m_sInfoValue2.ReadAscii(is, fFirst ? 40 : 41);
    m_sInfoValue3.ReadAscii(is, fFirst ? 40 : 41);
    if (!NStored::ReadU16(is, m_fHideInfo2) || !NStored::ReadU16(is, m_fHideInfo3))
        return 0;
    for (CStr* p : {&m_sInfoLabel1, &m_sInfoLabel2, &m_sInfoLabel3})
        p->ReadAscii(is, fFirst ? 40 : 21);
    if (ubVersion == 2 || ubVersion == 3)
        m_sComments.Clear();
    else if (ubVersion == 4)
        m_sComments.ReadAscii(is, 255);
    else if (ubVersion >= 5)
        m_sComments.ReadAscii(is, 512);
    if (ubVersion >= 6)
    {
        if (!ReadF64(is, d) || !NStored::ReadU16(is, m_nItem3444))
            return 0;
        // Old files hold densities no sample has; such a value is not worth keeping.
        m_Mass.m_Density = d >= 0.001 && d <= 500 ? DSampleDensity(d) : DSampleDensity();
    }
    else
    {
        m_Mass.m_Density = DSampleDensity();
        m_nItem3444 = 0;
    }
    // The number of skipped texts grows with the version: 676 for version 9, 678 for 10 and 680
    // from 11 on, the same 680 the wide form skips up to version 18. A wrong count would shift
    // every field after it.
    int iSkipped = ubVersion >= 9 ? eOldResultTexts : 0;
    iSkipped += ubVersion >= 10 ? 2 : 0;
    iSkipped += ubVersion >= 11 ? 2 : 0;
    if (iSkipped > 0 && !SkipTexts(is, iSkipped))
        return 0;
    if (ubVersion >= 11 && !SkipDateTime(is))
        return 0;
    // Field 4 came in with version 12 and is stored behind everything older, not beside fields 1
    // to 3 as in the wide form. Earlier files get it empty and hidden.
    if (ubVersion >= 12)
    {
        if (!NStored::ReadU16(is, m_fHideInfo4))
            return 0;
        m_sInfoValue4.ReadAscii(is, 41);
        m_sInfoLabel4.ReadAscii(is, 21);
    }
    else
    {
        m_fHideInfo4 = 1;
        m_sInfoValue4.Clear();
        m_sInfoLabel4.Clear();
    }
    if (ubVersion == 14)
        m_sShortText.ReadAscii(is, 3);
    else
        m_sShortText.Clear();
    return is.good() ? 1 : 0;
}

// The order has to match what ReadWideForm expects for version 19. The version byte is not written
// here although GetSize counts it.
std::int16_t CSampleInformationBase::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_fStatusFlag);
    for (CStr const* p : {&m_sInfoValue1, &m_sInfoValue2, &m_sInfoValue3, &m_sInfoValue4})
        p->Write(os);
    for (std::uint16_t const uw : {m_fHideInfo2, m_fHideInfo3, m_fHideInfo4})
        NStored::WriteU16(os, uw);
    for (CStr const* p :
         {&m_sInfoLabel1, &m_sInfoLabel2, &m_sInfoLabel3, &m_sInfoLabel4, &m_sComments})
        p->Write(os);
    // The mass record reports its own failure; the unchecked writes around it are covered by the
    // good() at the end.
    if (m_Mass.Write(os) == 0)
        return 0;
    NStored::WriteU16(os, m_nItem3444);
    m_sShortText.Write(os);
    m_sMethod.Write(os);
    return os.good() ? 1 : 0;
}

namespace
{
using TTextMember = CStr CSampleInformationBase::*;
// Both tables are indexed by field number minus one, so their order is the field numbering that
// the getters, the setter and the report rely on.
TTextMember const s_apValues[] = {
    &CSampleInformationBase::m_sInfoValue1, &CSampleInformationBase::m_sInfoValue2,
    &CSampleInformationBase::m_sInfoValue3, &CSampleInformationBase::m_sInfoValue4};
TTextMember const s_apLabels[] = {
    &CSampleInformationBase::m_sInfoLabel1, &CSampleInformationBase::m_sInfoLabel2,
    &CSampleInformationBase::m_sInfoLabel3, &CSampleInformationBase::m_sInfoLabel4};

bool IsField(int n, int iLast)
{
    return n >= 1 && n <= iLast;
}
} // namespace

CStr const& CSampleInformationBase::GetInfoFieldValue(int n) const
{
    return IsField(n, 4) ? this->*s_apValues[n - 1] : EmptyText();
}

CStr const& CSampleInformationBase::GetInfoFieldLabel(int n) const
{
    return IsField(n, 4) ? this->*s_apLabels[n - 1] : EmptyText();
}

bool CSampleInformationBase::IsInfoFieldHidden(int n) const
{
    switch (n)
    {
    case 1:
        return false;
    case 2:
        return m_fHideInfo2 != 0;
    case 3:
        return m_fHideInfo3 != 0;
    case 4:
        return m_fHideInfo4 != 0;
    default:
        return true;
    }
}

void CSampleInformationBase::SetInfoFieldValue(int n, CStr const& sText)
{
    // The limit is 3, not 4: field 4 can be read by number but not set, and a call for it is
    // silently ignored.
    if (IsField(n, 3))
        this->*s_apValues[n - 1] = sText;
}

// With identifier "17" the value "A-$" becomes "A-17". A result of 0 only means the field number
// was valid; a value without "$" also gives 0 and stays unchanged.
int CSampleInformationBase::ReplaceIdPlaceholder(int n, CStr const& sIdentifier)
{
    if (!IsField(n, 3))
        return 1;
    (this->*s_apValues[n - 1]).Replace(CStr(L"$"), sIdentifier);
    return 0;
}

CReportDataItemBase* CSampleInformationBase::AddReportParameters(CReportModel& model,
                                                                 CReportTypeData* pReportType,
                                                                 CExportOptions* /*pOptions*/,
                                                                 CReportDataItemBase* pPrevious)
{
    // The labels follow the export options' labels flag once the options exist.
    return AddParameterTable(model, pReportType, true, pPrevious);
}

CReportDataItemBase* CSampleInformationBase::AddParameterTable(CReportModel& model,
                                                               CReportTypeData* pReportType,
                                                               bool fShowLabels,
                                                               CReportDataItemBase* pPrevious)
{
    // A table without a report type would die with its writer.
    if (!pReportType)
        return pPrevious;
    // The table is given the address of pLast, so pLast is declared first and outlives it.
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(fShowLabels, pReportType, &pLast, CStr(), 75, 775, model);
    // An empty method gets no row, while the status, the writing program and the comments get
    // theirs even when empty.
    if (!m_sMethod.IsEmpty())
        table.AddRowById(eTextMethod, m_sMethod);
    for (int n = 1; n <= 4; ++n)
        if (!IsInfoFieldHidden(n))
            table.AddRow(GetInfoFieldLabel(n), GetInfoFieldValue(n));
    m_Mass.AddReportParameters(table);
    table.AddRowByIds(eTextStatus, m_fStatusFlag != 0 ? eTextStatusSet : eTextStatusClear);
    // A record outside a file has no root; the writer's row is then empty and the row for the
    // first writer is left out.
    CSubsetFile* pRoot = GetRootFile();
    table.AddRowById(eTextWrittenBy, pRoot ? pRoot->GetAttribute(0) : CStr());
    if (CStr const sOrigin = pRoot ? pRoot->GetAttribute(8) : CStr(); !sOrigin.IsEmpty())
        table.AddRowById(eTextFirstWrittenBy, sOrigin);
    table.AddRowById(eTextComments, m_sComments);
    return table.GetTable();
}
