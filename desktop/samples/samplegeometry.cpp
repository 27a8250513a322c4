#include "samplegeometry.h"

#include "numstored.h"
#include "samplepartfile.h"
#include "storedform.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
using NKyn::CSampleGeometry;

// One item of the stored form, in order: a double quantity, a 16-bit quantity or an
// enumeration, each read and written the same way.
class CGeometryIo
{
public:
    explicit CGeometryIo(std::istream* pIn, std::ostream* pOut) : m_pIn(pIn), m_pOut(pOut) {}

    template <class T> CGeometryIo& operator()(T& item)
    {
        if constexpr (std::is_enum_v<T>)
        {
            std::uint16_t uw = item;
            Word(uw);
            item = static_cast<T>(uw);
        }
        else if constexpr (std::is_same_v<decltype(item.GetValue()), double>)
        {
            double d = item.GetValue();
            if (m_pOut)
                NNumStored::WriteLE(*m_pOut, d);
            else if (m_fGood && (m_fGood = NNumStored::ReadLE(*m_pIn, d)))
                item = T(d);
        }
        else
        {
            std::uint16_t uw = item.GetValue();
            if (Word(uw) && !m_pOut)
                item = T(uw);
        }
        return *this;
    }

    bool IsGood() const { return m_fGood; }

private:
    bool Word(std::uint16_t& uw)
    {
        if (m_pOut)
            NStored::WriteU16(*m_pOut, uw);
        else if (m_fGood)
            m_fGood = NStored::ReadU16(*m_pIn, uw);
        return m_fGood;
    }

    std::istream* m_pIn;
    std::ostream* m_pOut;
    bool m_fGood = true;
};

template <class TIo> bool EveryItem(CSampleGeometry& g, TIo io)
{
    io(g.m_eComputeVolume)(g.m_Volume)(g.m_Area)(g.m_eShape)(g.m_CubeSide)(g.m_CylinderDiameter)(
        g.m_CylinderLength)(g.m_BoxDim1)(g.m_BoxDim2)(g.m_BoxDim3)(g.m_Pieces)(g.m_eMeasureBy)(
        g.m_MeasuredLength0)(g.m_MeasuredLength1)(g.m_CubeSkins)(g.m_CylinderSkins)(g.m_BoxSkins1)(
        g.m_BoxSkins2)(g.m_BoxSkins3);
    return io.IsGood();
}

[[maybe_unused]] bool const s_fGeometryDescribed =
    NMeta::TClassRegistration<CSampleGeometry>(NMeta::NameOf(23936))
        .Enum(&CSampleGeometry::m_eComputeVolume,
              SampleEnumTexts<CSampleGeometry::EComputeVolume>(23962, 2), NMeta::NameOf(23937))
        .Quantity(&CSampleGeometry::m_Volume, NMeta::NameOf(23938))
        .Quantity(&CSampleGeometry::m_Area, NMeta::NameOf(23939))
        .Enum(&CSampleGeometry::m_eShape, SampleEnumTexts<CSampleGeometry::EShape>(23964, 3),
              NMeta::NameOf(23940))
        .Quantity(&CSampleGeometry::m_CubeSide, NMeta::NameOf(23941))
        .Quantity(&CSampleGeometry::m_CylinderDiameter, NMeta::NameOf(23942))
        .Quantity(&CSampleGeometry::m_CylinderLength, NMeta::NameOf(23943))
        .Quantity(&CSampleGeometry::m_BoxDim1, NMeta::NameOf(23944))
        .Quantity(&CSampleGeometry::m_BoxDim2, NMeta::NameOf(23945))
        .Quantity(&CSampleGeometry::m_BoxDim3, NMeta::NameOf(23946))
        .Quantity(&CSampleGeometry::m_Pieces, NMeta::NameOf(23947))
        .Enum(&CSampleGeometry::m_eMeasureBy,
              SampleEnumTexts<CSampleGeometry::EMeasureBy>(23967, 2), NMeta::NameOf(23948))
        .Quantity(&CSampleGeometry::m_MeasuredLength0, NMeta::NameOf(23949))
        .Quantity(&CSampleGeometry::m_MeasuredLength1, NMeta::NameOf(23950))
        .Quantity(&CSampleGeometry::m_CubeSkins, NMeta::NameOf(23951))
        .Quantity(&CSampleGeometry::m_CylinderSkins, NMeta::NameOf(23952))
        .Quantity(&CSampleGeometry::m_BoxSkins1, NMeta::NameOf(23953))
        .Quantity(&CSampleGeometry::m_BoxSkins2, NMeta::NameOf(23954))
        .Quantity(&CSampleGeometry::m_BoxSkins3, NMeta::NameOf(23955))
        .Register();
} // namespace

namespace NKyn
{
CSampleGeometry::CSampleGeometry()
{
    CSampleGeometry::Clear();
}

void CSampleGeometry::Clear()
{
    m_eComputeVolume = eFromShape;
    m_Volume = DKynVolume();
    m_Area = DKynActiveArea();
    m_eShape = eCube;
    for (DKynLength* p : {&m_CubeSide, &m_CylinderDiameter, &m_CylinderLength, &m_BoxDim1,
                          &m_BoxDim2, &m_BoxDim3, &m_MeasuredLength0, &m_MeasuredLength1})
        *p = DKynLength();
    m_Pieces = UKynNumberOfPieces();
    m_eMeasureBy = eMeasureLength0;
    m_CubeSkins = UKynNumberOfSkinsCube();
    for (UKynNumberOfSkins* p : {&m_CylinderSkins, &m_BoxSkins1, &m_BoxSkins2, &m_BoxSkins3})
        *p = UKynNumberOfSkins();
}

std::int16_t CSampleGeometry::ReadBody(std::istream& is)
{
    return EveryItem(*this, CGeometryIo(&is, nullptr)) ? 1 : 0;
}

std::int16_t CSampleGeometry::WriteBody(std::ostream& os)
{
    EveryItem(*this, CGeometryIo(nullptr, &os));
    return os.good() ? 1 : 0;
}
} // namespace NKyn
