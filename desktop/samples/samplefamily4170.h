// The sample family of this instrument as the application's start-up registers it: the
// instrument types, the document factories and the default sample. So far a sample is a
// document of type 1401 that keeps its title and a sample ID whose "$" stands for a sequence
// number, which the default sample hands out; a method (1420) keeps the same. Their other
// parts come with the sample documents.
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

    std::uint8_t GetVersion() override { return 2; }
    // Until the sample editors come, its frame stands on empty pages.
    int CreateBasicEditor(CContainer*) override { return 1; }
    int CreateEditors(CContainer*) override { return 1; }
    // A sample's file says its status; one without says "8".
    std::int16_t WriteSegment(CSubsetFile* pFile) override;

    CStr const& GetModel() const { return m_sModel; }
    CStr const& GetSampleId() const { return m_sSampleId; }
    void SetSampleId(CStr const& s) { m_sSampleId = s; }
    // The default sample: the last number handed out; a sample: the number it was given.
    std::uint32_t GetSequence() const { return m_ulSequence; }
    void SetSequence(std::uint32_t ul) { m_ulSequence = ul; }

protected:
    // Reads the body of a record of the sample's type into this one.
    std::int16_t ReadSampleImage(std::istream& is, std::uint8_t ubVersion);

private:
    CStr m_sModel;
    CStr m_sSampleId{L"$"};
    std::uint32_t m_ulSequence = 0;
};

// A method: what a sample keeps, without a sample of its own. A method made from a sample's
// file reads the sample's record until it has written its own.
class CMethod4170 : public CDefaultSample4170
{
public:
    enum : std::uint16_t
    {
        eMethodType = 1420
    };

    using CDefaultSample4170::CDefaultSample4170;

    // While it is read from a sample's file it reads the sample's record.
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwReadType); }
    void OnLoad(CSubsetFile& rootFile) override;
    void OnLoaded() override;

private:
    std::uint16_t m_uwReadType = eMethodType;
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
// The document factories of the sample family (so far the sample 1401 and the method 1420).
void RegisterSampleDocumentFactories4170();

class CFrameSamples;
// The sample operations the document frame and the file commands use.
CFrameSamples& GetFrameSamples4170();
