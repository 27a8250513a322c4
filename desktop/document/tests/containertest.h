// Helpers of the container file's tests: a record of given bytes, a manager whose
// default document and folder caches a test sets, file bytes, and a check that a file's
// free list and segments agree.
#pragma once

#include "filemanager.h"
#include "seqsegment.h"
#include "storedform.h"
#include "subsetfile.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The body of the tests' records: u32 n, n bytes.
inline std::int16_t ReadBlobBody(std::istream& is, std::string& sData)
{
    std::uint32_t ul = 0;
    if (!NStored::ReadU32(is, ul) || !NStored::CanHold(is, ul, 1))
        return 0;
    sData.assign(ul, '\0');
    return is.read(sData.data(), ul) ? 1 : 0;
}

inline std::int16_t WriteBlobBody(std::ostream& os, std::string const& sData)
{
    NStored::WriteU32(os, static_cast<std::uint32_t>(sData.size()));
    os.write(sData.data(), static_cast<std::streamsize>(sData.size()));
    return os.good() ? 1 : 0;
}

// Stored image: u8 version 1, u32 n, n bytes.
class CBlobPart : public CFileVXI
{
public:
    explicit CBlobPart(std::int16_t iId, std::string sData = {}, Hub* pHub = nullptr)
        : CFileVXI(pHub), m_iId(iId), m_sData(std::move(sData))
    {
    }
    std::int16_t GetSubsetId() override { return m_iId; }
    void Clear() override { m_sData.clear(); }
    std::uint32_t GetSize() override { return 5 + static_cast<std::uint32_t>(m_sData.size()); }
    std::int16_t ReadBody(std::istream& is) override { return ReadBlobBody(is, m_sData); }
    std::int16_t WriteBody(std::ostream& os) override { return WriteBlobBody(os, m_sData); }
    // An editor holding unsaved data answers data requests with it.
    int OnRequest(SSubsetKey const& /*key*/, CBaseRequest& request) override
    {
        if (!m_fEditing || request.m_lPayload != CBaseRequest::ePayloadStream)
            return CBaseRequest::eNotConcerned;
        Write(static_cast<CDataRequest&>(request).GetStream());
        return CBaseRequest::eAccept;
    }

    std::int16_t m_iId;
    std::string m_sData;
    bool m_fEditing = false;
};

// A simple hub client standing for a document or an analysis.
class CTestClient : public CBaseVXI
{
public:
    explicit CTestClient(Hub* pHub) : CBaseVXI(pHub) {}
    void OnNotify(SSubsetKey const&, CBaseRequest&) override {}
    int OnRequest(SSubsetKey const&, CBaseRequest&) override { return m_iAnswer; }
    int m_iAnswer = CBaseRequest::eNotConcerned;
};

class CTestFileManager : public CFileManager
{
public:
    void AddCache(CFileSpec const& path)
    {
        m_Caches.push_back(
            std::make_unique<CDirAttrCache>(this, path, std::vector<SFileAttribute>{}));
    }
    void SetDefaultFile(CSubsetFile* pFile) { m_pDefaultFile = pFile; }
};

inline std::string FileBytes(std::string const& sPath)
{
    std::ifstream is(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
}

inline void PutFileBytes(std::string const& sPath, std::string const& sBytes)
{
    std::ofstream os(sPath, std::ios::binary | std::ios::trunc);
    os.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
}

// Empty when the file's free blocks lie inside it, apart from each other and from every
// segment and the directory; else what is wrong. Entries of a damaged file that point
// beyond it are left out when fDamaged is set.
inline std::string CheckFreeSpace(CSubsetFile const& file, std::uint64_t ulFileSize,
                                  bool fDamaged = false)
{
    CDirectory const* pDir = file.GetDirectory();
    if (!pDir)
        return "no directory";
    std::vector<SFreeBlock> used;
    CDirectoryData const& data = pDir->GetData();
    for (std::uint32_t ui = 0; ui < data.m_uwCount; ++ui)
    {
        SFreeBlock const a = pDir->AreaOf(data.m_aEntries[ui]);
        if (!fDamaged || (a.End() <= ulFileSize && a.m_ulOffset >= 32))
            used.push_back(a);
    }
    NContainer::SFileHeader const& h = file.GetHeader();
    used.push_back(SFreeBlock{static_cast<std::uint32_t>(h.m_lDirOffset),
                              static_cast<std::uint32_t>(h.m_lDirLength) + 18});
    used.push_back(SFreeBlock{0, 32});
    std::uint64_t ulPrev = 0;
    for (SFreeBlock const& b : data.m_FreeList.GetBlocks())
    {
        if (b.m_ulOffset < ulPrev)
            return "free blocks out of order or overlapping";
        if (b.End() > ulFileSize)
            return "free block beyond the file";
        for (SFreeBlock const& u : used)
            if (b.m_ulOffset < u.End() && u.m_ulOffset < b.End())
                return "free block over a segment at " + std::to_string(u.m_ulOffset);
        ulPrev = b.End();
    }
    for (SFreeBlock const& u : used)
        if (u.End() > ulFileSize)
            return "segment beyond the file at " + std::to_string(u.m_ulOffset);
    return {};
}
