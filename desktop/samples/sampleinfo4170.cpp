#include "sampleinfo4170.h"

#include "storedform.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
using NKyn::CSampleInfo4170;

[[maybe_unused]] bool const s_fSampleInfoDescribed =
    NMeta::TClassRegistration<CSampleInfo4170>(NMeta::NameOf(3435))
        .Base<CSampleInformationBase>()
        .Elements(&CSampleInfo4170::m_UserParameters, NMeta::RecordKind<CUserParameter>(),
                  NMeta::NameOf(23956))
        .Pointer(&CSampleInfo4170::m_pCup, NMeta::NameOf(23957))
        .Record(&CSampleInfo4170::m_MaterialProperties, NMeta::NameOf(23958))
        .Record(&CSampleInfo4170::m_Geometry, NMeta::NameOf(23959))
        .Register();
} // namespace

namespace NKyn
{
CSampleInfo4170::CSampleInfo4170(CCoordSubset* pDocument)
    : CSampleInformationBase(pDocument), m_pCup(std::make_unique<CCupProperties>(this))
{
    CSampleInfo4170::Clear();
    ConnectAndLoad();
}

CSampleInfo4170::~CSampleInfo4170() = default;

std::int16_t CSampleInfo4170::Reload(CSubsetFile* pFile)
{
    std::int16_t const iRead = CSampleInformationBase::Reload(pFile);
    return iRead != 0 ? m_pCup->Reload(pFile) : iRead;
}

std::int16_t CSampleInfo4170::WriteSegment(CSubsetFile* pFile)
{
    return CSampleInformationBase::WriteSegment(pFile) != 0 ? m_pCup->WriteSegment(pFile) : 0;
}

void CSampleInfo4170::Clear()
{
    CSampleInformationBase::Clear();
    m_UserParameters.Clear();
    m_pCup->Clear();
    m_MaterialProperties.Clear();
    m_Geometry.Clear();
}

std::uint32_t CSampleInfo4170::GetSize()
{
    return CSampleInformationBase::GetSize() + m_UserParameters.GetSize() + m_pCup->GetSize() +
           m_MaterialProperties.GetSize() + m_Geometry.GetSize() + 1;
}

std::int16_t CSampleInfo4170::ReadBody(std::istream& is)
{
    std::uint8_t ubExtension = 0;
    if (!CSampleInformationBase::ReadBody(is) || !NStored::ReadU8(is, ubExtension) ||
        !m_UserParameters.Read(is))
        return 0;
    if (ubExtension <= 1)
        m_pCup->Clear();
    else if (!m_pCup->Read(is))
        return 0;
    return m_MaterialProperties.Read(is) && m_Geometry.Read(is) && is.good() ? 1 : 0;
}

std::int16_t CSampleInfo4170::WriteBody(std::ostream& os)
{
    if (!CSampleInformationBase::WriteBody(os))
        return 0;
    NStored::WriteU8(os, eExtensionVersion);
    return m_UserParameters.Write(os) && m_pCup->Write(os) && m_MaterialProperties.Write(os) &&
                   m_Geometry.Write(os)
               ? 1
               : 0;
}

void CSampleInfo4170::SetSampleMass(DKynSampleMass const& mass)
{
    m_Mass.m_SampleMass = DSampleMass(mass.GetValue());
}
} // namespace NKyn
