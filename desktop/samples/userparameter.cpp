#include "userparameter.h"

#include "numstored.h"
#include "storedform.h"
#include "typeregistration.h"

#include <istream>
#include <ostream>

namespace
{
[[maybe_unused]] bool const s_fUserParameterDescribed =
    NMeta::TClassRegistration<CUserParameter>(NMeta::NameOf(3439))
        .Text(&CUserParameter::m_sName, NMeta::NameOf(3450))
        .Number(&CUserParameter::m_dValue, NMeta::NameOf(3451))
        .YesNo(&CUserParameter::m_uwHidden, NMeta::NameOf(3452))
        .Register();
} // namespace

CUserParameter::CUserParameter()
{
    CUserParameter::Clear();
}

CUserParameter::CUserParameter(CUserParameter const& other)
    : CDataContainer(other), m_sName(other.m_sName), m_dValue(other.m_dValue),
      m_uwHidden(other.m_uwHidden)
{
}

CUserParameter& CUserParameter::operator=(CUserParameter const& other)
{
    CDataContainer::operator=(other);
    m_sName = other.m_sName;
    m_dValue = other.m_dValue;
    m_uwHidden = other.m_uwHidden;
    return *this;
}

CUserParameter::~CUserParameter() = default;

void CUserParameter::Clear()
{
    m_sName = CStr(eTextDefaultName);
    m_dValue = 0.0;
    m_uwHidden = 1;
}

std::uint32_t CUserParameter::GetSize()
{
    return static_cast<std::uint32_t>(m_sName.GetStoredSize()) + 11;
}

std::int16_t CUserParameter::ReadBody(std::istream& is)
{
    if (GetStoredVersion() == 1)
        m_sName.ReadAscii(is, eNameBytesV1);
    else
        m_sName.Read(is);
    double dValue = 0.0;
    std::uint16_t uwHidden = 0;
    if (!is.good() || !NNumStored::ReadLE(is, dValue) || !NStored::ReadU16(is, uwHidden))
        return 0;
    m_dValue = dValue;
    m_uwHidden = uwHidden;
    return 1;
}

std::int16_t CUserParameter::WriteBody(std::ostream& os)
{
    m_sName.Write(os);
    NNumStored::WriteLE(os, m_dValue);
    NStored::WriteU16(os, m_uwHidden);
    return os.good() ? 1 : 0;
}

CUserParameterList::CUserParameterList()
{
    m_Elements.assign(eCount, m_Default);
}

std::uint16_t CUserParameterList::SetCount(std::uint16_t n)
{
    if (n == eCount)
        return TDynamicTableDC<CUserParameter>::SetCount(n);
    return GetCount();
}

// The stated count only matters when it is 3; the three entries follow either way, so the
// count is not checked against the bytes left as a table of that many would be.
std::int16_t CUserParameterList::ReadBody(std::istream& is)
{
    std::uint16_t uwCount = 0;
    std::uint16_t uwReserved = 0;
    if (!NStored::ReadU16(is, uwCount) || !NStored::ReadU16(is, uwReserved) || !m_Default.Read(is))
        return 0;
    SetCount(uwCount);
    for (CUserParameter& parameter : m_Elements)
        if (!parameter.Read(is))
            return 0;
    return is.good() ? 1 : 0;
}

void CUserParameterList::Clear()
{
    TDynamicTableDC<CUserParameter>::Clear();
    int i = 0;
    for (CUserParameter& parameter : m_Elements)
        parameter.SetName(CStr(MakeFormat(L"%s %d") % parameter.GetName().Text() % ++i));
}

CUserParameter& CUserParameterList::GetParameter(unsigned int i)
{
    return GetAt(static_cast<std::uint16_t>(i < eMaxCount ? i : eMaxCount));
}

CUserParameter const& CUserParameterList::GetParameter(unsigned int i) const
{
    return GetAt(static_cast<std::uint16_t>(i < eMaxCount ? i : eMaxCount));
}
