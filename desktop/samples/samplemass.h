// CSampleMass: the mass record of a sample, held by its sample information: how the mass
// was entered, the sample, tare and gross masses and the sample's density. The editors keep
// gross = sample + tare; the record itself only starts so after Clear.
//
// Stored image (37 bytes, little-endian):
//
//   0  u8   version, 1
//   1  u32  mass entry mode (EMassType)
//   5  f64  sample mass, g
//  13  f64  tare mass, g
//  21  f64  gross mass, g
//  29  f64  density, g/cm³
#pragma once

#include "datacontainer.h"
#include "globalformatters.h"
#include "instrumentquantities.h"

#include <cstdint>

class CParameterTable;

class DSampleMass : public TKynQuantity<double, g_fmtSampleMass>
{
public:
    using TKynQuantity::TKynQuantity;
};

class DSampleDensity : public TKynQuantity<double, g_fmtSampleDensity>
{
public:
    using TKynQuantity::TKynQuantity;
};

class CSampleMass : public CDataContainer
{
public:
    enum EMassType : std::uint32_t
    {
        eMassEntered = 0,     // the sample mass as typed or weighed
        eMassByDifference = 1 // gross minus tare
    };
    enum : std::uint32_t
    {
        eStoredSize = 37
    };
    enum : unsigned int
    {
        eTextSampleMass = 3091,
        eTextMassType = 3092,
        eTextMassEntered = 3093, // + the mass type
        eTextGrossMass = 3095,
        eTextTareMass = 3096,
        eTextDensity = 3097,
        eTextUnknown = 3433
    };

    CSampleMass() = default;
    CSampleMass(CSampleMass const&) = default;
    CSampleMass& operator=(CSampleMass const&) = default;
    ~CSampleMass() override = default;

    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    using CDataContainer::AddReportParameters;
    // Appends the mass rows to a table the caller owns.
    void AddReportParameters(CParameterTable& table) const;

    EMassType m_eMassType = eMassEntered;
    DSampleMass m_SampleMass;
    DSampleMass m_TareMass;
    DSampleMass m_GrossMass;
    DSampleDensity m_Density;
};
