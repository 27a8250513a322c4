// The records a sample document keeps in its container segments, as a trial of the
// desktop's fuzz target (selector 10, fuzz_desktop.h): the input's first byte chooses the
// record (the analysis conditions, the cup, the sample information with its cup), the rest
// is its segment, put into a real container file and read back through it by the part. A
// record that reads is written, and what it writes must read back to the same bytes.
#include "analcond4170.h"
#include "cupproperties.h"
#include "documentlog.h"
#include "filemanager.h"
#include "fuzz_desktop.h"
#include "hub.h"
#include "sampleinfo4170.h"
#include "samplepartfile.h"
#include "sampleparts4170.h"
#include "subsetfile.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace NKyn;

namespace
{
void Quiet(int, CStr const&) {}

// Stored as it comes: the segment of the input.
class CRawRecord : public CFileVXI
{
public:
    CRawRecord(std::int16_t iId, std::string const& s) : m_iId(iId), m_s(s) {}
    std::int16_t GetSubsetId() override { return m_iId; }
    void Clear() override {}
    std::uint32_t GetSize() override { return static_cast<std::uint32_t>(m_s.size()); }
    std::int16_t Write(std::ostream& os) override
    {
        os.write(m_s.data(), static_cast<std::streamsize>(m_s.size()));
        return os ? 1 : 0;
    }
    std::int16_t ReadBody(std::istream&) override { return 0; }
    std::int16_t WriteBody(std::ostream&) override { return 0; }

private:
    std::int16_t m_iId;
    std::string m_s;
};

// The document whose file holds the segments: a cup file in a folder of the process.
struct SHost
{
    SHost()
    {
        SetFileErrorShower(&Quiet);
        RegisterSamplePartFactories4170();
        for (std::int16_t iType : {1401, 1403, 1419})
            m_Manager.AddApplicationName(iType, CStr(L"4175"));
        SetDocumentFileManager(&m_Manager);
        std::string sTemplate = (std::filesystem::temp_directory_path() / "vtrfuzzXXXXXX").string();
        if (!::mkdtemp(sTemplate.data()))
            std::abort();
        std::wstring const sFile(sTemplate.begin(), sTemplate.end());
        m_pHost.reset(dynamic_cast<CCupProperties*>(CreateDocumentForType(
            CCupProperties::eType, CFileSpec(CStr(sFile + L"/host.smp")), 4, 0)));
        if (!m_pHost || !m_pHost->GetRootFile())
            std::abort();
    }

    CFileManager m_Manager;
    std::unique_ptr<CCupProperties> m_pHost;
};

std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    if (record.Write(os) == 0 || os.str().size() != record.GetSize())
        std::abort();
    return os.str();
}

// Read from the container, then written: the bytes written read back to themselves.
template <class TPart> void ReadThrough(CCoordSubset* pHost, CSubsetFile* pFile)
{
    TPart part(pHost);
    ConnectAndLoadIfStored(part);
    if (!part.IsLoaded() || part.Reload(pFile) == 0)
        return;
    std::string const s = Written(part);
    TPart again(pHost);
    std::istringstream is(s);
    if (again.Read(is) == 0 || Written(again) != s)
        std::abort();
}

void SamplePartsTrial(std::string const& bytes)
{
    static SHost s_Host;
    if (bytes.empty())
        return;
    CSubsetFile* pFile = s_Host.m_pHost->GetRootFile();
    unsigned const uiRecord = static_cast<unsigned char>(bytes[0]) % 3;
    std::int16_t const aiIds[] = {CAnalysisCond4170::eType, CCupProperties::eType,
                                  CSampleInfo4170::eType};
    // Each input starts from the same file: the host's cup record alone, which the sample
    // information reads as its cup.
    for (std::int16_t iId : aiIds)
        pFile->DeleteSegment(iId);
    if (s_Host.m_pHost->WriteSegment(pFile) == 0)
        std::abort();
    CRawRecord raw(aiIds[uiRecord], bytes.substr(1));
    if (pFile->WriteSubset(&raw) == 0)
        return;
    CCoordSubset* pHost = s_Host.m_pHost.get();
    if (uiRecord == 0)
        ReadThrough<CAnalysisCond4170>(pHost, pFile);
    else if (uiRecord == 1)
        ReadThrough<CCupProperties>(pHost, pFile);
    else
        ReadThrough<CSampleInfo4170>(pHost, pFile);
}

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(10, SamplePartsTrial);
} // namespace
