#include "samplefamily4170.h"

#include "filesubsystem.h"
#include "filetypes.h"
#include "framehooks.h"
#include "samplebase.h"
#include "storedform.h"
#include "subsetfactory.h"
#include "subsetfile.h"
#include "utf8.h"

#include <cwchar>
#include <string>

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

template <class TDocument> CCoordSubset* MakeDocument(CFileSpec const& path, int iMode)
{
    auto* p = new TDocument(GetDocumentFileManager(), path, iMode, GetCurrentInstrumentType());
    // A new document has nothing to read yet.
    if (path.IsComplete() && path.FileExists())
        p->ConnectAndLoad();
    else
        p->Connect();
    return p;
}

bool ReadText(std::istream& is, CStr& s)
{
    std::uint32_t ul = 0;
    if (!NStored::ReadU32(is, ul) || !NStored::CanHold(is, ul, 1))
        return false;
    std::string sText(ul, '\0');
    if (!is.read(sText.data(), ul))
        return false;
    s = CStr(FromUtf8(sText));
    return true;
}

void WriteText(std::ostream& os, CStr const& s)
{
    std::string const sText = ToUtf8(s.Text());
    NStored::WriteU32(os, static_cast<std::uint32_t>(sText.size()));
    os.write(sText.data(), static_cast<std::streamsize>(sText.size()));
}

NKyn::CDefaultSample4170* AsSample(CCoordSubset& part)
{
    return dynamic_cast<NKyn::CDefaultSample4170*>(&part);
}

// The file type of a document type's files (table of filetypes.cpp); 0 when it has none here.
int FileTypeOf(std::uint16_t uwType)
{
    switch (uwType)
    {
    case NKyn::CDefaultSample4170::eSampleType:
        return 1;
    case NKyn::CMethod4170::eMethodType:
        return 2;
    default:
        return 0;
    }
}

CSampleBase* AsSampleBase(CCoordSubset& part)
{
    return dynamic_cast<CSampleBase*>(&part);
}

// The frame's sample operations: those of the sample document base for its documents, the
// narrow sample's own for the narrow sample until the sample documents replace it.
class CFrameSamples4170 : public CFrameSamples
{
public:
    bool IsSample(CCoordSubset& part) override
    {
        // A method keeps a sample's settings but is no sample.
        return (AsSampleBase(part) || AsSample(part)) &&
               part.GetSubsetId() == NKyn::CDefaultSample4170::eSampleType;
    }
    int GetStatus(CCoordSubset& part) override
    {
        if (CSampleBase* p = AsSampleBase(part))
            return p->GetStatus();
        CSubsetFile* pRoot = part.GetRootFile();
        int const iStatus =
            pRoot ? std::wcstol(pRoot->GetAttribute(3).Text().c_str(), nullptr, 10) : 0;
        return iStatus > 0 ? iStatus : 8;
    }
    CStr GetSampleTitle(CCoordSubset& part) override { return part.GetTitle(); }
    bool IsReportAvailable(CCoordSubset& part) override
    {
        CSampleBase* p = AsSampleBase(part);
        return p && p->CanRun();
    }
    bool LogEvent(CCoordSubset& part, CStr const& sText, std::time_t tWhen) override
    {
        CSampleBase* p = AsSampleBase(part);
        return p && p->LogEvent(SDateTime(static_cast<TTime64>(tWhen)), sText);
    }
    CStr GetOwnFolder(CCoordSubset& part) override
    {
        CSampleBase* p = AsSampleBase(part);
        if (!p || p->GetSampleIdControl().m_fUseFolder == 0)
            return CStr();
        return p->GetSampleIdControl().GetNewSampleFolder();
    }
    void ReportSampleFile(CFileSpec const& path, CReportDest& destination) override
    {
        CSampleBase::ReportSampleFile(path, destination, false);
    }

    void SetDefaultFileName(CFileSpec& path, std::uint16_t uwType) override
    {
        int const iFileType = FileTypeOf(uwType);
        if (iFileType == 0)
            return;
        if (g_pFileSubsystem)
            path.SetFolder(
                g_pFileSubsystem->GetSelectorInfoForFileType(iFileType).GetSpec().GetFolder());
        path.SetExtension(CFileTypeData().FindByType(iFileType).m_sPattern.Mid(1));
        // A default document of the sample documents names the file from its sample-ID control.
        CCoordSubset* pDefault = g_pFileSubsystem ? g_pFileSubsystem->GetTypeData(uwType) : nullptr;
        if (pDefault && AsSampleBase(*pDefault))
            CSampleBase::SetDefaultFileName(path, uwType);
    }
    void AdvanceSampleId(CCoordSubset& defaultDocument) override
    {
        if (CSampleBase* p = AsSampleBase(defaultDocument))
            p->NextFileName(true, CStr());
        else if (auto* pNarrow = AsSample(defaultDocument))
        {
            pNarrow->SetSequence(pNarrow->GetSequence() + 1);
            pNarrow->Save(CFileSpec());
        }
    }
    void TakeDefaultSettings(CCoordSubset& sample, CCoordSubset& defaultDocument) override
    {
        CSampleBase* pSample = AsSampleBase(sample);
        CSampleBase* pDefault = AsSampleBase(defaultDocument);
        if (pSample && pDefault)
        {
            pSample->GetSampleIdControl().CopySettings(pDefault->GetSampleIdControl());
            return;
        }
        auto* pNarrow = AsSample(sample);
        auto* pNarrowDefault = AsSample(defaultDocument);
        if (!pNarrow || !pNarrowDefault)
            return;
        pNarrow->SetSampleId(pNarrowDefault->GetSampleId());
        pNarrow->SetSequence(pNarrowDefault->GetSequence());
    }
    void ApplySequenceId(CCoordSubset& part, CStr const& sText) override
    {
        if (CSampleBase* pBase = AsSampleBase(part))
        {
            pBase->ApplySequenceId(sText);
            return;
        }
        auto* p = AsSample(part);
        if (!p)
            return;
        std::wstring const sBy = sText.IsEmpty() ? std::to_wstring(p->GetSequence()) : sText.Text();
        std::wstring sId = p->GetSampleId().Text();
        for (std::size_t i = sId.find(L'$'); i != std::wstring::npos; i = sId.find(L'$', i))
        {
            sId.replace(i, 1, sBy);
            i += sBy.size();
        }
        p->SetSampleId(CStr(sId));
    }
    CStr GetDefaultName(CCoordSubset& part) override
    {
        if (AsSampleBase(part))
            return part.GetTitle();
        auto* p = AsSample(part);
        if (!p)
            return CStr();
        return p->GetSampleId().IsEmpty() ? p->GetTitle() : p->GetSampleId();
    }
    void ResetSampleIdControl(CCoordSubset& part) override
    {
        if (CSampleBase* pBase = AsSampleBase(part))
            pBase->GetSampleIdControl().Clear();
        else if (auto* p = AsSample(part))
            p->SetSequence(0);
    }
};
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
    m_sSampleId = CStr(L"$");
    m_ulSequence = 0;
}

std::uint32_t CDefaultSample4170::GetSize()
{
    return 1 + 4 + static_cast<std::uint32_t>(ToUtf8(GetTitle().Text()).size()) + 4 +
           static_cast<std::uint32_t>(ToUtf8(m_sSampleId.Text()).size()) + 4;
}

// Stored image: u8 version 2, u32 n, the title's n bytes of UTF-8; u32 n, the sample ID's n
// bytes of UTF-8; u32 sequence number. Version 1 holds the title alone.
std::int16_t CDefaultSample4170::ReadBody(std::istream& is)
{
    return ReadSampleImage(is, GetStoredVersion());
}

std::int16_t CDefaultSample4170::ReadSampleImage(std::istream& is, std::uint8_t ubVersion)
{
    CStr sTitle;
    CStr sSampleId(L"$");
    std::uint32_t ulSequence = 0;
    if (!ReadText(is, sTitle))
        return 0;
    if (ubVersion >= 2 && (!ReadText(is, sSampleId) || !NStored::ReadU32(is, ulSequence)))
        return 0;
    SetTitle(sTitle);
    m_sSampleId = sSampleId;
    m_ulSequence = ulSequence;
    return 1;
}

std::int16_t CDefaultSample4170::WriteBody(std::ostream& os)
{
    WriteText(os, GetTitle());
    WriteText(os, m_sSampleId);
    NStored::WriteU32(os, m_ulSequence);
    return os.good() ? 1 : 0;
}

std::int16_t CDefaultSample4170::WriteSegment(CSubsetFile* pFile)
{
    if (pFile && GetSubsetId() == eSampleType && pFile->GetAttribute(3).IsEmpty())
        pFile->SetAttribute(3, CStr(L"8"));
    return CCoordSubset::WriteSegment(pFile);
}

void CMethod4170::OnLoad(CSubsetFile& rootFile)
{
    std::set<std::int16_t> const ids = rootFile.GetSegmentIds();
    if (ids.count(static_cast<std::int16_t>(eMethodType)) == 0 &&
        ids.count(static_cast<std::int16_t>(eSampleType)) != 0)
        m_uwReadType = eSampleType;
}

void CMethod4170::OnLoaded()
{
    m_uwReadType = eMethodType;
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
    RegisterSubsetClass(NKyn::CDefaultSample4170::eSampleType,
                        &MakeDocument<NKyn::CDefaultSample4170>, 1);
    RegisterSubsetClass(NKyn::CMethod4170::eMethodType, &MakeDocument<NKyn::CMethod4170>, 4);
}

CFrameSamples& GetFrameSamples4170()
{
    static CFrameSamples4170 s_Samples;
    return s_Samples;
}
