#include "reportoptionsbase4170.h"

#include "samplepartfile.h"

#include <istream>
#include <ostream>

namespace NKyn
{
namespace
{
SReportOptionsFactories4170& Factories()
{
    static SReportOptionsFactories4170 s_Factories;
    return s_Factories;
}
} // namespace

CReportOptionsBase4170::CReportOptionsBase4170(CCoordSubset* pParent) : CCoordSubset(pParent)
{
    ConnectAndLoadIfStored(*this);
}

CReportOptionsBase4170::CReportOptionsBase4170(CFileManager* pHub, CFileSpec const& path, int iMode)
    : CCoordSubset(pHub, path, iMode, 1)
{
    BindPartToFile(*this, path);
}

CReportOptionsBase4170::CReportOptionsBase4170(CCoordSubset* pParent, SDeferLoad)
    : CCoordSubset(pParent)
{
}

CReportOptionsBase4170::CReportOptionsBase4170(CFileManager* pHub, CFileSpec const& path, int iMode,
                                               SDeferLoad)
    : CCoordSubset(pHub, path, iMode, 1)
{
}

CReportOptionsBase4170::~CReportOptionsBase4170() = default;

std::uint32_t CReportOptionsBase4170::GetSize()
{
    return m_sStored.empty() ? 1u : static_cast<std::uint32_t>(m_sStored.size());
}

std::int16_t CReportOptionsBase4170::Read(std::istream& is)
{
    std::string sBytes;
    char buf[4096];
    while (is.read(buf, sizeof buf) || is.gcount() > 0)
    {
        sBytes.append(buf, static_cast<std::size_t>(is.gcount()));
        if (sBytes.size() > eMaxStoredBytes)
        {
            Clear();
            return 0;
        }
    }
    // Not even a version byte, or version 0: no record of ours.
    if (sBytes.empty() || sBytes[0] == 0)
    {
        Clear();
        return 0;
    }
    m_sStored = std::move(sBytes);
    m_ubVersion = static_cast<std::uint8_t>(m_sStored[0]);
    return 1;
}

std::int16_t CReportOptionsBase4170::Write(std::ostream& os)
{
    if (m_sStored.empty())
        os.put(1);
    else
        os.write(m_sStored.data(), static_cast<std::streamsize>(m_sStored.size()));
    return os.good() ? 1 : 0;
}

std::int16_t CReportOptionsBase4170::ReadBody(std::istream& /*is*/)
{
    return 1;
}

std::int16_t CReportOptionsBase4170::WriteBody(std::ostream& os)
{
    return os.good() ? 1 : 0;
}

void SetReportOptionsFactories4170(SReportOptionsFactories4170 const& factories)
{
    Factories() = factories;
}

SReportOptionsFactories4170 const& GetReportOptionsFactories4170()
{
    return Factories();
}

CReportOptionsBase4170* CreateReportOptionsPart4170(CCoordSubset* pParent)
{
    if (auto const pfn = Factories().m_pfnCreatePart)
        return pfn(pParent);
    return new CReportOptionsBase4170(pParent);
}
} // namespace NKyn
