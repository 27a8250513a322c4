#include "graphaxisoptions.h"

#include "globalformatters.h"
#include "graphaxissubeditor.h"
#include "reportstream.h"
#include "typeregistration.h"

namespace
{
enum : unsigned int
{
    eTextLinear = 3594,
    eTextLog = 3593,
    eTextUnknown = 3433,
    eTextAutoRange = 3573,
    eTextMinimum = 3574,
    eTextMaximum = 3575,
    eTextScale = 3571
};

bool RegisterAxisOptions()
{
    using NMeta::NameOf;
    using T = CGraphAxisOptions;
    return NMeta::TClassRegistration<T>()
        .YesNo(&T::m_fAutoRange, NameOf(eTextAutoRange))
        .Quantity(&T::m_Minimum, NameOf(eTextMinimum))
        .Quantity(&T::m_Maximum, NameOf(eTextMaximum))
        .Enum(&T::m_eScale, &GetLogLinearAxisValueText, NameOf(eTextScale))
        .Register();
}
bool const s_fDescribed = RegisterAxisOptions();
} // namespace

CStr GetLogLinearAxisValueText(ELogLinearAxis e)
{
    switch (e)
    {
    case eLinearAxis:
        return CStr(static_cast<unsigned int>(eTextLinear));
    case eLogAxis:
        return CStr(static_cast<unsigned int>(eTextLog));
    }
    return CStr(static_cast<unsigned int>(eTextUnknown));
}

CGraphAxisOptions::CGraphAxisOptions() : m_Minimum(g_fmtAxisValue), m_Maximum(g_fmtAxisValue) {}

CGraphAxisOptions::CGraphAxisOptions(TFormattedNumeric<double> const& q)
    : m_Minimum(q), m_Maximum(q)
{
}

CGraphAxisOptions::CGraphAxisOptions(CGraphAxisOptions const& other)
    : CDataContainer(other), m_fAutoRange(other.m_fAutoRange), m_Minimum(other.m_Minimum),
      m_Maximum(other.m_Maximum), m_eScale(other.m_eScale)
{
}

CGraphAxisOptions& CGraphAxisOptions::operator=(CGraphAxisOptions const& other)
{
    m_fAutoRange = other.m_fAutoRange;
    m_Minimum = other.m_Minimum;
    m_Maximum = other.m_Maximum;
    m_eScale = other.m_eScale;
    return *this;
}

CGraphAxisOptions::~CGraphAxisOptions() = default;

void CGraphAxisOptions::Clear()
{
    m_fAutoRange = 1;
    m_Minimum.SetValue(m_Minimum.GetFormatter().GetMinimum());
    m_Maximum.SetValue(m_Maximum.GetFormatter().GetMaximum());
    m_eScale = eLinearAxis;
}

std::int16_t CGraphAxisOptions::ReadBody(std::istream& is)
{
    std::uint16_t uwAuto = 0;
    double dMin = 0;
    double dMax = 0;
    if (!NReportStream::ReadU16(is, uwAuto) || !NReportStream::ReadF64(is, dMin) ||
        !NReportStream::ReadF64(is, dMax))
        return 0;
    std::uint16_t uwScale = 0;
    if (m_ubVersion >= 2 && !NReportStream::ReadU16(is, uwScale))
        return 0;
    m_fAutoRange = uwAuto;
    m_Minimum = TFormattedNumeric<double>(m_Minimum.GetFormatter(), dMin);
    m_Maximum = TFormattedNumeric<double>(m_Maximum.GetFormatter(), dMax);
    m_eScale = static_cast<ELogLinearAxis>(uwScale);
    return 1;
}

std::int16_t CGraphAxisOptions::WriteBody(std::ostream& os)
{
    NReportStream::WriteU16(os, m_fAutoRange);
    NReportStream::WriteF64(os, m_Minimum.GetValue());
    NReportStream::WriteF64(os, m_Maximum.GetValue());
    NReportStream::WriteU16(os, m_eScale);
    return os.good() ? 1 : 0;
}

CGraphAxisSubEditor* CGraphAxisOptions::CreateSubEditor(CVXBaseView* pView, unsigned int uiBase,
                                                        bool fWithScale)
{
    m_pSubEditor = new CGraphAxisSubEditor(pView, this, uiBase, fWithScale);
    return m_pSubEditor;
}
