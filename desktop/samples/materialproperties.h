// The densities of a sample's material: four densities and which of the first two applies.
// Held by the sample information of this instrument.
//
// Stored form (little-endian): u8 version 3, u16 density type, 4 x f64 densities (35 bytes).
// Version 2 holds the four densities alone, version 1 only the second to the fourth.
#pragma once

#include "datacontainer.h"
#include "instrumentquantities.h"

namespace NKyn
{
class CMaterialProperties : public CDataContainer
{
public:
    enum EDensityType : std::uint16_t
    {
        eDensity1 = 0,
        eDensity2 = 1
    };
    enum : std::uint32_t
    {
        eStoredSize = 35
    };

    CMaterialProperties();

    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 3; }

    // The density the type chooses.
    DKynDensity const& GetDensity() const { return m_eDensityType ? m_Density2 : m_Density1; }

    EDensityType m_eDensityType = eDensity1;
    DKynDensity m_Density1;
    DKynDensity m_Density2;
    DKynDensity m_Density3;
    DKynDensity m_Density4;
};
} // namespace NKyn
