// The sample family of this instrument as the application's start-up registers it: the
// instrument types, the document factories and the default sample. So far a sample is a
// document of type 1401 that keeps its title; its other parts come with the sample
// documents.
#pragma once

#include "coordsubset.h"

#include <string>
#include <vector>

class CFileManager;

namespace NKyn
{
class CDefaultSample4170 : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eSampleType = 1401
    };

    // Bound to the path (opened now); ConnectAndLoad follows.
    CDefaultSample4170(CFileManager* pHub, CFileSpec const& path, int iMode, CStr const& sModel);
    ~CDefaultSample4170() override;

    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSampleType); }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr const& GetModel() const { return m_sModel; }

private:
    CStr m_sModel;
};
} // namespace NKyn

// The default sample document for the file, connected to the hub and loaded; the caller
// owns it.
CCoordSubset* CreateDefaultSample4170(CFileManager& manager, CFileSpec const& file,
                                      CStr const& sModel, int iOpenMode);
// Registers the instrument types of this family and makes sModel the current one.
void RegisterInstrumentTypes4170(CStr const& sModel);
std::vector<CStr> const& GetInstrumentTypes();
CStr const& GetCurrentInstrumentType();
// The document factories of the sample family (so far the sample, type 1401).
void RegisterSampleDocumentFactories4170();
