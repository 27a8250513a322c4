// CScrSegmentedPart: a service-test part whose content (a script, a report list) lives in a
// separate sequential segment of its file, so that content of any size is rewritten without
// moving the part's own record: the analysis conditions and the report options. The part is
// either a child of a service-test document or a stand-alone file ("*.SAC", "*.SRO").
//
// Stored record, version 3: the title (CStr stored form), u16 content segment id. Versions 1
// and 2 hold the title as 41 bytes of ANSI text; version 1 holds the content inline instead
// of the id.
//
// A save writes the content into a new segment (ids from 3100) and only after it and the
// record are written deletes the old one: a write that fails leaves the old segment, which
// the stored record still names.
#pragma once

#include "coordsubset.h"

#include <cstdint>

class CDataContainer;

class CScrSegmentedPart : public CCoordSubset
{
public:
    enum : std::uint16_t
    {
        eSegmentBase = 1100, // above the first sequential id: 3100 and up
        eTitleBytesV2 = 41
    };
    enum : std::uint8_t
    {
        eVersion = 3
    };

    std::uint8_t GetVersion() override { return eVersion; }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    int Save(CFileSpec const& path) override;
    // A read that fails keeps what the part held, its content too.
    int LoadFrom(CFileSpec const& path, int iMode) override;

    // The title as its editor's field edits it.
    CStr& TitleText() { return m_sTitle; }
    std::uint32_t GetFamily() const { return m_iFamily; }
    std::uint16_t GetSegmentId() const { return m_uwSegment; }
    bool IsStandAlone() const { return m_pParent == nullptr; }

protected:
    CScrSegmentedPart(std::uint32_t iFamily, CCoordSubset* pDocument);
    CScrSegmentedPart(std::uint32_t iFamily, CFileManager* pHub, CFileSpec const& path, int iMode);

    // Binds to the file and reads the record and the content; the derived constructor calls
    // it once its members exist.
    void Load();
    virtual CDataContainer& Content() = 0;
    virtual std::size_t ContentSizeHint() = 0;
    // Attribute 2 of a stand-alone file.
    virtual wchar_t const* KindText() const = 0;
    // The part's settings table below the previous item: one row of the title. Returns the
    // table.
    CReportDataItemBase* AddTitleTable(unsigned int uiTableTitle, unsigned int uiTitleRow,
                                       CReportModel& model, CReportTypeData* pReportType,
                                       CReportDataItemBase* pPrevious);

    std::uint32_t m_iFamily;
    std::uint16_t m_uwSegment = 0;

private:
    bool ReadContent(CSubsetFile& file);
    // The new segment's id, or 0 when it could not be written.
    std::uint16_t WriteContent(CSubsetFile& file);
};
