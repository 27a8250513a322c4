// IGridAxis: what the settings hub needs of a graph axis to give it the user's grid: the
// axis kind and its mode flag to read, the major and minor grid to set. The report graphs'
// axis record implements it; the hub knows no graph.
#pragma once

#include <cstdint>

class IGridAxis
{
public:
    static constexpr std::uint8_t s_nGridNone = 0;
    static constexpr std::uint8_t s_nGridSolid = 1;
    static constexpr std::uint8_t s_nGridDotted = 2;
    enum : int
    {
        eKindNoVertGrid = 3 // such an axis never gets vertical grid lines
    };

    virtual int GetAxisKind() const = 0;
    virtual bool GetModeFlag() const = 0;
    virtual void SetMajorGrid(std::uint8_t nGrid) = 0;
    virtual void SetMinorGrid(std::uint8_t nGrid) = 0;

protected:
    ~IGridAxis() = default;
};
