// How the bulk volume of a solid or foam sample is known: entered with its area, or
// computed from a cube, a cylinder or a rectangular block, with the number of pieces and of
// skinned faces. Held by the sample information of this instrument.
//
// Stored form (little-endian, 99 bytes): u8 version 1, u16 compute-volume, f64 volume,
// f64 area, u16 shape, 6 x f64 (cube side, cylinder diameter and length, three block
// edges), u16 pieces, u16 measure-by, 2 x f64 measured lengths, u16 cube skins, 4 x u16
// (cylinder skins, skins across the three block edges).
#pragma once

#include "datacontainer.h"
#include "instrumentquantities.h"

namespace NKyn
{
class CSampleGeometry : public CDataContainer
{
public:
    enum EComputeVolume : std::uint16_t
    {
        eFromShape = 0,
        eEntered = 1
    };
    enum EShape : std::uint16_t
    {
        eCube = 0,
        eCylinder = 1,
        eBlock = 2
    };
    enum EMeasureBy : std::uint16_t
    {
        eMeasureLength0 = 0,
        eMeasureLength1 = 1
    };
    enum : std::uint32_t
    {
        eStoredSize = 99
    };

    CSampleGeometry();

    void Clear() override;
    std::uint32_t GetSize() override { return eStoredSize; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 1; }

    EComputeVolume m_eComputeVolume = eFromShape;
    DKynVolume m_Volume;
    DKynActiveArea m_Area;
    EShape m_eShape = eCube;
    DKynLength m_CubeSide;
    DKynLength m_CylinderDiameter;
    DKynLength m_CylinderLength;
    DKynLength m_BoxDim1;
    DKynLength m_BoxDim2;
    DKynLength m_BoxDim3;
    UKynNumberOfPieces m_Pieces;
    EMeasureBy m_eMeasureBy = eMeasureLength0;
    DKynLength m_MeasuredLength0;
    DKynLength m_MeasuredLength1;
    UKynNumberOfSkinsCube m_CubeSkins;
    UKynNumberOfSkins m_CylinderSkins;
    UKynNumberOfSkins m_BoxSkins1;
    UKynNumberOfSkins m_BoxSkins2;
    UKynNumberOfSkins m_BoxSkins3;
};
} // namespace NKyn
