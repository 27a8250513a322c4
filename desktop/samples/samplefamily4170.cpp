#include "samplefamily4170.h"

#include "defaultsample4170.h"
#include "exportoptions4170.h"
#include "fileattr.h"
#include "filemanager.h"
#include "fileselectparams.h"
#include "filesubsystem.h"
#include "filetypes.h"
#include "framehooks.h"
#include "method4170.h"
#include "optionkeys.h"
#include "reportoptionsbase4170.h"
#include "sampleparts4170.h"
#include "subsetfactory.h"
#include "subsetfile.h"
#include "subsetoptions.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
enum : unsigned int
{
    eTextReportHeaderCut = 2557,
    eTextNoValue = 3433,
    eTextByteEnum0 = 24035
};

// The family's applications, and which of them are the foam analysis's.
struct SFamilyType
{
    wchar_t const* m_psz;
    bool m_fFoam;
};
SFamilyType const s_aFamilyTypes[] = {
    {L"4170", false}, {L"4170Spumex", true}, {L"4175", false}, {L"4175Spumex", true}};

template <class TDocument>
TDocument* MakeDocument(CFileManager* pHub, CFileSpec const& path, int iMode, bool fLoad)
{
    auto* p = new TDocument(pHub, path, iMode);
    // A new document has nothing to read yet.
    if (fLoad && path.IsComplete() && path.FileExists())
        p->ConnectAndLoad();
    else
        p->Connect();
    return p;
}

CSampleBase* AsSampleBase(CCoordSubset& part)
{
    return dynamic_cast<CSampleBase*>(&part);
}

// The file type of a document type's files (table of filetypes.cpp); 0 when it has none here.
int FileTypeOf(std::uint16_t uwType)
{
    switch (uwType)
    {
    case NKyn::CSample4170::eType:
        return 1;
    case NKyn::CMethod4170::eType:
        return 2;
    default:
        return 0;
    }
}

class CFrameSamples4170 : public CFrameSamples
{
public:
    bool IsSample(CCoordSubset& part) override
    {
        // A method keeps a sample's settings but is no sample.
        return AsSampleBase(part) && part.GetSubsetId() == NKyn::CSample4170::eType;
    }
    int GetStatus(CCoordSubset& part) override
    {
        CSampleBase* p = AsSampleBase(part);
        return p ? p->GetStatus() : int(CSampleBase::eStatusNotAnalysed);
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
    void ReportSampleFile(CFileSpec const& path, CReportDest& destination, bool fAtCommand) override
    {
        CSampleBase::ReportSampleFile(path, destination, false, fAtCommand);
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
        CCoordSubset* pDefault = g_pFileSubsystem ? g_pFileSubsystem->GetTypeData(uwType) : nullptr;
        if (pDefault && AsSampleBase(*pDefault))
            CSampleBase::SetDefaultFileName(path, uwType);
    }
    void AdvanceSampleId(CCoordSubset& defaultDocument) override
    {
        if (CSampleBase* p = AsSampleBase(defaultDocument))
            p->NextFileName(true, CStr());
    }
    void TakeDefaultSettings(CCoordSubset& sample, CCoordSubset& defaultDocument) override
    {
        CSampleBase* pSample = AsSampleBase(sample);
        CSampleBase* pDefault = AsSampleBase(defaultDocument);
        if (pSample && pDefault)
            pSample->GetSampleIdControl().CopySettings(pDefault->GetSampleIdControl());
    }
    void ApplySequenceId(CCoordSubset& part, CStr const& sText) override
    {
        if (CSampleBase* p = AsSampleBase(part))
            p->ApplySequenceId(sText);
    }
    CStr GetDefaultName(CCoordSubset& part) override
    {
        return AsSampleBase(part) ? part.GetTitle() : CStr();
    }
    void ResetSampleIdControl(CCoordSubset& part) override
    {
        if (CSampleBase* p = AsSampleBase(part))
            p->GetSampleIdControl().Clear();
    }
};
} // namespace

CCoordSubset* CreateSample4170(CFileSpec const& path, int iMode)
{
    return MakeDocument<NKyn::CSample4170>(GetDocumentFileManager(), path, iMode, true);
}

CCoordSubset* CreateMethod4170(CFileSpec const& path, int iMode)
{
    return CreateMethod4170(path, iMode, false);
}

CCoordSubset* CreateMethod4170(CFileSpec const& path, int iMode, bool fLoad)
{
    return MakeDocument<NKyn::CMethod4170>(GetDocumentFileManager(), path, iMode, fLoad);
}

NKyn::CDefaultSample4170* CreateDefaultSample4170(CFileManager& manager, CFileSpec const& file,
                                                  CStr const& sInstrumentType, int iOpenMode)
{
    SelectSubsetOptions(sInstrumentType);
    // A first start makes the default sample: there is nothing to read from it yet.
    bool const fNew = !file.FileExists();
    auto* p = MakeDocument<NKyn::CDefaultSample4170>(&manager, file, iOpenMode, true);
    if (fNew)
        p->Save(CFileSpec());
    return p;
}

CCoordSubset* CreateSampleForSpc(CFileManager* pHub, CFileSpec const& path, int iMode)
{
    auto* p = new NKyn::CSample4170(pHub, path, iMode);
    p->ConnectAndLoad();
    return p;
}

void RegisterDocumentTypes4170()
{
    RegisterSubsetClass(NKyn::CSample4170::eType, &CreateSample4170, 3);
    NKyn::SetCollDataExportReader(&NKyn::ReadCollDataExportFlags);
    RegisterSamplePartFactories4170();
    if (auto const pfn = NKyn::GetReportOptionsFactories4170().m_pfnCreateDocument)
        RegisterSubsetClass(NKyn::CReportOptionsBase4170::eType, pfn, 1);
    RegisterSubsetClass(NKyn::CMethod4170::eType,
                        static_cast<CCoordSubset* (*)(CFileSpec const&, int)>(&CreateMethod4170),
                        4);
}

void RegisterInstrumentTypes4170(CStr const& sInstrumentType)
{
    // Columns: "4170", "4175", "4170Spumex", "4175Spumex", "Quillan Pycnometry".
    static SSubsetOptionRow const s_aRows[] = {{g_lInstrumentDocumentOption, {0, 0, 1, 1, 0}}};
    auto const sets = MakeSubsetOptionSets(s_aRows);
    static std::pair<wchar_t const*, std::size_t> const s_aOrder[] = {{L"4170", 0},
                                                                      {L"4170Spumex", 2},
                                                                      {L"4175", 1},
                                                                      {L"4175Spumex", 3},
                                                                      {L"Quillan Pycnometry", 4}};
    for (auto const& [pszName, uiColumn] : s_aOrder)
        RegisterSubsetOptions(CStr(pszName), sets[uiColumn]);
    SelectSubsetOptions(sInstrumentType);
}

void SetApplicationNames4170(CFileManager& manager)
{
    std::vector<SFileAttribute> applications;
    for (SFamilyType const& type : s_aFamilyTypes)
        applications.emplace_back(0, type.m_psz, eFamilyApplication);
    manager.SetApplicationNames(applications);
}

void SetFileStatusNames4170()
{
    static SStatusTableRow const s_aRows[] = {{1505, 0}, {1506, 1}, {1507, 2},
                                              {1508, 4}, {1509, 8}, {0, -1}};
    ReloadStatusList(s_aRows);
}

int GetTabularColumnCount()
{
    return IsOptionKey(eOptionAsphalt) ? 10 : 7;
}

CStr GetDefaultCupName(int nNominalCellVolume, int iCupIndex)
{
    switch (iCupIndex)
    {
    case 0:
        return CStr(L"None");
    case 1:
        switch (nNominalCellVolume)
        {
        case 1:
            return CStr(23907u);
        case 10:
            return CStr(23909u);
        case 100:
            return CStr(23911u);
        default:
            return CStr(23906u);
        }
    case 2:
        switch (nNominalCellVolume)
        {
        case 1:
            return CStr();
        case 10:
            return CStr(23908u);
        case 100:
            return CStr(23910u);
        default:
            return CStr(23905u);
        }
    default:
        return CStr();
    }
}

std::uint16_t GetSampleCupCount(unsigned int uNominalCellVolume)
{
    return static_cast<double>(uNominalCellVolume) == 1.0 ? 2 : 3;
}

CStr GetByteEnumText(std::uint8_t ub)
{
    return ub <= 3 ? CStr(eTextByteEnum0 + ub) : CStr(static_cast<unsigned int>(eTextNoValue));
}

CStr GetReportHeaderAppName(CStr const& sName)
{
    std::wstring const sCut = CStr(static_cast<unsigned int>(eTextReportHeaderCut)).Text();
    std::wstring s = sName.Text();
    if (!sCut.empty())
        if (std::size_t const i = s.find(sCut); i != std::wstring::npos)
            s.erase(i, sCut.size());
    return CStr(s);
}

CFrameSamples& GetFrameSamples4170()
{
    static CFrameSamples4170 s_Samples;
    return s_Samples;
}
