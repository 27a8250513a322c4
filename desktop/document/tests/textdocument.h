// A document part for tests: any type code, its record a text (u8 version 1, u32 n, n
// bytes), as the container's reference script writes and reads blob records.
#pragma once

#include "containertest.h"
#include "coordsubset.h"

class CTextDocument : public CCoordSubset
{
public:
    CTextDocument(std::uint16_t uwType, CFileManager* pHub, CFileSpec const& path, int iMode,
                  EEditShare eShare = EEditShare::eWholeFile)
        : CCoordSubset(pHub, path, iMode, 1, eShare), m_uwType(uwType)
    {
    }
    CTextDocument(std::uint16_t uwType, CCoordSubset* pParent)
        : CCoordSubset(pParent), m_uwType(uwType)
    {
    }
    CTextDocument(std::uint16_t uwType, CFileManager* pHub) : CCoordSubset(pHub), m_uwType(uwType)
    {
    }
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(m_uwType); }
    void Clear() override { m_sData.clear(); }
    std::uint32_t GetSize() override { return 5 + static_cast<std::uint32_t>(m_sData.size()); }
    std::int16_t ReadBody(std::istream& is) override { return ReadBlobBody(is, m_sData); }
    std::int16_t WriteBody(std::ostream& os) override { return WriteBlobBody(os, m_sData); }

    std::uint16_t m_uwType;
    std::string m_sData;
};

// A document without a file whose basic page is empty: enough for a frame to stand.
class CEmptyPageDocument : public CTextDocument
{
public:
    CEmptyPageDocument(std::uint16_t uwType, CFileManager* pHub) : CTextDocument(uwType, pHub) {}
    int CreateBasicEditor(CContainer*) override { return 1; }
};
