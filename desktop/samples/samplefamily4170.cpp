#include "samplefamily4170.h"

#include "storedform.h"
#include "subsetfactory.h"
#include "utf8.h"

namespace
{
std::vector<CStr>& InstrumentTypes()
{
    static std::vector<CStr> s_types;
    return s_types;
}

CStr& CurrentInstrumentType()
{
    static CStr s_sType;
    return s_sType;
}

CCoordSubset* MakeSample(CFileSpec const& path, int iMode)
{
    auto* p = new NKyn::CDefaultSample4170(GetDocumentFileManager(), path, iMode,
                                           GetCurrentInstrumentType());
    p->ConnectAndLoad();
    return p;
}
} // namespace

namespace NKyn
{
CDefaultSample4170::CDefaultSample4170(CFileManager* pHub, CFileSpec const& path, int iMode,
                                       CStr const& sModel)
    : CCoordSubset(pHub, path, iMode, 1), m_sModel(sModel)
{
}

CDefaultSample4170::~CDefaultSample4170() = default;

void CDefaultSample4170::Clear()
{
    SetTitle(CStr());
}

std::uint32_t CDefaultSample4170::GetSize()
{
    return 1 + 4 + static_cast<std::uint32_t>(ToUtf8(GetTitle().Text()).size());
}

// Stored image: u8 version 1, u32 n, the title's n bytes of UTF-8.
std::int16_t CDefaultSample4170::ReadBody(std::istream& is)
{
    std::uint32_t ul = 0;
    if (!NStored::ReadU32(is, ul) || !NStored::CanHold(is, ul, 1))
        return 0;
    std::string sTitle(ul, '\0');
    if (!is.read(sTitle.data(), ul))
        return 0;
    SetTitle(CStr(FromUtf8(sTitle)));
    return 1;
}

std::int16_t CDefaultSample4170::WriteBody(std::ostream& os)
{
    std::string const sTitle = ToUtf8(GetTitle().Text());
    NStored::WriteU32(os, static_cast<std::uint32_t>(sTitle.size()));
    os.write(sTitle.data(), static_cast<std::streamsize>(sTitle.size()));
    return os.good() ? 1 : 0;
}
} // namespace NKyn

CCoordSubset* CreateDefaultSample4170(CFileManager& manager, CFileSpec const& file,
                                      CStr const& sModel, int iOpenMode)
{
    // A first start makes the default sample: there is nothing to read from it yet.
    bool const fNew = !file.FileExists();
    auto* p = new NKyn::CDefaultSample4170(&manager, file, iOpenMode, sModel);
    if (fNew)
    {
        p->Connect();
        p->Save(CFileSpec());
    }
    else
        p->ConnectAndLoad();
    return p;
}

void RegisterInstrumentTypes4170(CStr const& sModel)
{
    std::vector<CStr>& types = InstrumentTypes();
    types.clear();
    for (wchar_t const* psz :
         {L"4170", L"4170Spumex", L"4175", L"4175Spumex", L"Quillan Pycnometry"})
        types.emplace_back(psz);
    CurrentInstrumentType() = sModel;
}

std::vector<CStr> const& GetInstrumentTypes()
{
    return InstrumentTypes();
}

CStr const& GetCurrentInstrumentType()
{
    return CurrentInstrumentType();
}

void RegisterSampleDocumentFactories4170()
{
    RegisterSubsetClass(NKyn::CDefaultSample4170::eSampleType, &MakeSample, 1);
}
