#include "graphaxisoptions.h"

#include "globalformatters.h"
#include "numstored.h"
#include "storedform.h"

#include <istream>
#include <ostream>

using NNumStored::ReadLE;
using NNumStored::WriteLE;

CGraphAxisOptions::CGraphAxisOptions() : m_Minimum(g_fmtAxisValue), m_Maximum(g_fmtAxisValue) {}

CGraphAxisOptions::CGraphAxisOptions(CGraphAxisOptions const& other)
    : CDataContainer(other), m_wAutomatic(other.m_wAutomatic), m_Minimum(other.m_Minimum),
      m_Maximum(other.m_Maximum), m_wScale(other.m_wScale)
{
}

CGraphAxisOptions& CGraphAxisOptions::operator=(CGraphAxisOptions const& other)
{
    m_wAutomatic = other.m_wAutomatic;
    m_Minimum = other.m_Minimum;
    m_Maximum = other.m_Maximum;
    m_wScale = other.m_wScale;
    return *this;
}

CGraphAxisOptions::~CGraphAxisOptions() = default;

void CGraphAxisOptions::Clear()
{
    m_wAutomatic = 1;
    m_Minimum.SetValue(m_Minimum.GetFormatter().GetMinimum());
    m_Maximum.SetValue(m_Maximum.GetFormatter().GetMaximum());
    m_wScale = eAxisLinear;
}

std::int16_t CGraphAxisOptions::ReadBody(std::istream& is)
{
    double dMinimum = 0;
    double dMaximum = 0;
    std::uint16_t uwScale = eAxisLinear;
    if (!NStored::ReadU16(is, m_wAutomatic) || !ReadLE(is, dMinimum) || !ReadLE(is, dMaximum))
        return 0;
    if (GetStoredVersion() >= 2 && !NStored::ReadU16(is, uwScale))
        return 0;
    m_Minimum = TFormattedNumeric<double>(m_Minimum.GetFormatter(), dMinimum);
    m_Maximum = TFormattedNumeric<double>(m_Maximum.GetFormatter(), dMaximum);
    m_wScale = uwScale;
    return is.good() ? 1 : 0;
}

std::int16_t CGraphAxisOptions::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_wAutomatic);
    WriteLE(os, m_Minimum.GetValue());
    WriteLE(os, m_Maximum.GetValue());
    NStored::WriteU16(os, m_wScale);
    return os.good() ? 1 : 0;
}
