/*
 * Stores a fixed record of one mode and four doubles and turns it into report rows. ReadBody and
 * WriteBody must keep the same field order, and neither recomputes the gross mass from the other
 * two.
 */
#include "samplemass.h"

#include "numstored.h"
#include "parametertable.h"
#include "storedform.h"

void CSampleMass::Clear()
{
    m_eMassType = eMassEntered;
    m_SampleMass = DSampleMass();
    m_TareMass = DSampleMass();
    m_GrossMass = DSampleMass(m_SampleMass.GetValue() + m_TareMass.GetValue());
    m_Density = DSampleDensity();
}

std::int16_t CSampleMass::ReadBody(std::istream& is)
{
    std::uint32_t ulType = 0;
    double adValues[4] = {};
    if (!NStored::ReadU32(is, ulType))
        return 0;
    // The values go into a local array first, so a record that ends early returns 0 with the
    // members as they were.
    for (double& d : adValues)
        if (!NNumStored::ReadLE(is, d))
            return 0;
    m_eMassType = static_cast<EMassType>(ulType);
    m_SampleMass = DSampleMass(adValues[0]);
    m_TareMass = DSampleMass(adValues[1]);
    m_GrossMass = DSampleMass(adValues[2]);
    m_Density = DSampleDensity(adValues[3]);
    return 1;
}

std::int16_t CSampleMass::WriteBody(std::ostream& os)
{
    NStored::WriteU32(os, m_eMassType);
    for (double const d : {m_SampleMass.GetValue(), m_TareMass.GetValue(), m_GrossMass.GetValue(),
                           m_Density.GetValue()})
        NNumStored::WriteLE(os, d);
    return os.good() ? 1 : 0;
}

void CSampleMass::AddReportParameters(CParameterTable& table) const
{
    // A mode no program writes is shown as unknown rather than as some other text.
    bool const fKnown = m_eMassType == eMassEntered || m_eMassType == eMassByDifference;
    // Mode 0 gives text 3093 and mode 1 gives 3094; ReadBody accepts other numbers too, and adding
    // those would select an unrelated text.
    table.AddRowByIds(eTextMassType, fKnown
                                         ? eTextMassEntered + static_cast<unsigned int>(m_eMassType)
                                         : static_cast<unsigned int>(eTextUnknown));
    // An entered mass is reported without its tare and gross values.
    if (m_eMassType == eMassByDifference)
    {
        table.AddValueRow(CStr(eTextTareMass), m_TareMass);
        table.AddValueRow(CStr(eTextGrossMass), m_GrossMass);
    }
    table.AddValueRow(CStr(eTextSampleMass), m_SampleMass);
    table.AddValueRow(CStr(eTextDensity), m_Density);
}
