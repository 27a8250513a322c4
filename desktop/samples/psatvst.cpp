#include "psatvst.h"

#include "gascompressibility.h"
#include "materialdescriptions.h"
#include "storedform.h"

#include <istream>
#include <ostream>

NPsatVsT::SElement const CPsatVsTDC::ms_aDefaultPoints[eMaxPoints] = {
    {600.193, 75.4},  {634.512, 75.85}, {674.383, 76.35}, {720.42, 76.9},   {742.119, 77.15},
    {759.833, 77.35}, {777.867, 77.55}, {805.525, 77.85}, {853.268, 78.35}, {903.122, 78.85}};

void CPsatVsT::AddPoint(double dPressure, double dTemperature)
{
    if (m_aPoints.size() < eMaxPoints)
        m_aPoints.push_back({dPressure, dTemperature});
}

double CPsatVsT::GetPressure(std::uint32_t ui) const
{
    return ui < m_aPoints.size() ? m_aPoints[ui].dPressure : 0.0;
}

double CPsatVsT::GetTemperature(std::uint32_t ui) const
{
    return ui < m_aPoints.size() ? m_aPoints[ui].dTemperature : 0.0;
}

void CPsatVsTDC::Clear()
{
    RemoveAll();
    for (NPsatVsT::SElement const& point : ms_aDefaultPoints)
        AddPoint(point.dPressure, point.dTemperature);
}

std::int16_t CPsatVsTDC::ReadBody(std::istream& is)
{
    if (m_ubVersion == 1)
    {
        // The old table's element type; it is read only here, to be converted.
        using SOldPsatVsT = TDynamicTableDC<CVXPoint>;
        SOldPsatVsT old;
        std::int16_t const iRead = old.ReadBody(is);
        RemoveAll();
        if (iRead != 0)
            for (std::uint16_t uw = 0; uw < old.GetCount(); ++uw)
                AddPoint(old.GetAt(uw).x, old.GetAt(uw).y);
        return is.good() ? 1 : 0;
    }
    std::uint32_t ulCount = 0;
    bool const fCount = NStored::ReadU32(is, ulCount);
    RemoveAll();
    if (!fCount)
        return 0;
    if (!NStored::CanHold(is, ulCount, 16))
    {
        is.setstate(std::ios::failbit);
        return 0;
    }
    // Points after the tenth are read and dropped, so that what follows stays in step.
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    {
        double dPressure = 0.0;
        double dTemperature = 0.0;
        NMaterialStored::ReadF64(is, dPressure);
        NMaterialStored::ReadF64(is, dTemperature);
        if (!is.good())
            break;
        AddPoint(dPressure, dTemperature);
    }
    return is.good() ? 1 : 0;
}

std::int16_t CPsatVsTDC::WriteBody(std::ostream& os)
{
    NStored::WriteU32(os, GetCount());
    for (NPsatVsT::SElement const& point : m_aPoints)
    {
        if (!os.good())
            break;
        NMaterialStored::WriteF64(os, point.dPressure);
        NMaterialStored::WriteF64(os, point.dTemperature);
    }
    return os.good() ? 1 : 0;
}

std::int16_t CVXPoint::ReadBody(std::istream& is)
{
    std::uint16_t uwVersion = 0;
    NStored::ReadU16(is, uwVersion);
    NMaterialStored::ReadF64(is, x);
    NMaterialStored::ReadF64(is, y);
    return is.good() ? 1 : 0;
}

std::int16_t CVXPoint::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, 2);
    NMaterialStored::WriteF64(os, x);
    NMaterialStored::WriteF64(os, y);
    return os.good() ? 1 : 0;
}

namespace
{
bool RegisterPointDescriptions()
{
    using NMeta::NameOf;
    NMeta::TClassRegistration<NPsatVsT::SElement>()
        .Number(&NPsatVsT::SElement::dPressure, NameOf(3479))
        .Number(&NPsatVsT::SElement::dTemperature, NameOf(3509))
        .Register();
    NMeta::TClassRegistration<CVXPoint>()
        .Member([](void const* p) { return p; },
                NMaterialMeta::NumberPairKind(
                    [](void const* p) { return &static_cast<CVXPoint const*>(p)->x; },
                    [](void const* p) { return &static_cast<CVXPoint const*>(p)->y; }),
                NameOf(3565))
        .Register();
    return true;
}

bool const s_fPointsDescribed = RegisterPointDescriptions();
} // namespace
