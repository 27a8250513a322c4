/*
 * Resets, reads and writes the density record and registers a description of its members. ReadBody
 * branches on the stored version while WriteBody has a single layout, so an older record is
 * written back in the current form. What an older version lacks either keeps its earlier value or
 * is derived from the densities.
 */
#include "materialproperties.h"

#include "numstored.h"
#include "samplepartfile.h"
#include "storedform.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
bool ReadDensity(std::istream& is, DKynDensity& density)
{
    double d = 0.0;
    if (!NNumStored::ReadLE(is, d))
        return false;
    density = DKynDensity(d);
    return true;
}

[[maybe_unused]] bool const s_fMaterialDescribed =
    NMeta::TClassRegistration<NKyn::CMaterialProperties>(NMeta::NameOf(23930))
        .Enum(&NKyn::CMaterialProperties::m_eDensityType,
              SampleEnumTexts<NKyn::CMaterialProperties::EDensityType>(23960, 2),
              NMeta::NameOf(23931))
        .Quantity(&NKyn::CMaterialProperties::m_Density1, NMeta::NameOf(23932))
        .Quantity(&NKyn::CMaterialProperties::m_Density2, NMeta::NameOf(23933))
        .Quantity(&NKyn::CMaterialProperties::m_Density3, NMeta::NameOf(23934))
        .Quantity(&NKyn::CMaterialProperties::m_Density4, NMeta::NameOf(23935))
        .Register();
} // namespace

namespace NKyn
{
CMaterialProperties::CMaterialProperties()
{
    CMaterialProperties::Clear();
}

void CMaterialProperties::Clear()
{
    m_eDensityType = eDensity1;
    m_Density1 = DKynDensity();
    m_Density2 = DKynDensity(1.0);
    m_Density3 = DKynDensity(1.0);
    m_Density4 = DKynDensity(1.0);
}

std::int16_t CMaterialProperties::ReadBody(std::istream& is)
{
    std::uint8_t const ubVersion = GetStoredVersion();
    // Version 1 has neither a first density nor a type; both keep the value they had before the
    // read.
    if (ubVersion == 1)
        return ReadDensity(is, m_Density2) && ReadDensity(is, m_Density3) &&
                       ReadDensity(is, m_Density4)
                   ? 1
                   : 0;
    // The type is held back until all four densities are in, so a short stream leaves the old type
    // in place, though densities read before the break stay changed.
    std::uint16_t uwType = 0;
    if (ubVersion >= 3 && !NStored::ReadU16(is, uwType))
        return 0;
    if (!ReadDensity(is, m_Density1) || !ReadDensity(is, m_Density2) ||
        !ReadDensity(is, m_Density3) || !ReadDensity(is, m_Density4))
        return 0;
    if (ubVersion >= 3)
        m_eDensityType = static_cast<EDensityType>(uwType);
    else
    {
        // Before the type was stored, a first density left at 1 with a second one set meant
        // the second applies; compared as shown, as the user saw them.
        CStr const sOne = DKynDensity(1.0).Format();
        // For example, 1 and 2.5 choose eDensity2, while 1 and 1, or 3 and 2.5, choose eDensity1.
        m_eDensityType =
            m_Density1.Format() == sOne && m_Density2.Format() != sOne ? eDensity2 : eDensity1;
    }
    return 1;
}

std::int16_t CMaterialProperties::WriteBody(std::ostream& os)
{
    // 2 bytes of type and 4 x 8 of densities make 34; the version byte that completes the 35 of
    // GetSize is not written here.
    NStored::WriteU16(os, m_eDensityType);
    for (DKynDensity const* p : {&m_Density1, &m_Density2, &m_Density3, &m_Density4})
        NNumStored::WriteLE(os, p->GetValue());
    return os.good() ? 1 : 0;
}
} // namespace NKyn
