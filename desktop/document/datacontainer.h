// The persistent record bases of the desktop program. CBaseDataContainer is anything that
// can be stored (a path, an attribute group); CDataContainer is a document record: its
// stored image is one version byte and a body, a reader takes every version from 1 up to
// its own, a record that cannot be read is cleared, and the record keeps undo snapshots of
// itself for the record editors. Each record owns its snapshots; copies start without any.
//
// Stored image of a CDataContainer:
//
//   0  u8    version, 1..GetVersion() (0 is never valid)
//   1  ...   body, GetSize() - 1 bytes; by default the record's plain image
//
// GetSize() is always the number of bytes Write() puts on the stream, version byte
// included: snapshots and the container file rely on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <span>
#include <vector>

class CExportOptions;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;

namespace NMeta
{
// Marks persistent records for the member-description scheme.
struct IsDataContainer
{
};
// Marks tables whose elements the member-description scheme walks.
struct IsIterable
{
};
} // namespace NMeta

class CBaseDataContainer : public NMeta::IsDataContainer
{
public:
    virtual ~CBaseDataContainer() = default;

    virtual void Clear() = 0;
    // ReadBody; a body that fails to read clears the value. Nonzero on success.
    virtual std::int16_t Read(std::istream& is);
    virtual std::int16_t Write(std::ostream& os);
    virtual std::uint32_t GetSize() = 0;
    virtual std::int16_t ReadBody(std::istream& is) = 0;
    virtual std::int16_t WriteBody(std::ostream& os) = 0;

protected:
    CBaseDataContainer() = default;
    CBaseDataContainer(CBaseDataContainer const&) = default;
    CBaseDataContainer& operator=(CBaseDataContainer const&) = default;
};

class CDataContainer : public CBaseDataContainer
{
public:
    CDataContainer() = default;
    // A copy has no snapshots of its own; only the version byte comes from the base.
    CDataContainer(CDataContainer const& other);
    CDataContainer& operator=(CDataContainer const& other);
    ~CDataContainer() override;

    void Clear() override = 0;
    std::int16_t Read(std::istream& is) override;
    std::int16_t Write(std::ostream& os) override;
    std::uint32_t GetSize() override = 0;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    virtual std::uint8_t GetVersion() { return 1; }
    // Whether a version above GetVersion() can still be read.
    virtual std::int16_t CanReadVersion(std::uint8_t /*ubVersion*/) { return 0; }
    virtual void PushUndo();
    virtual void RestoreUndo();
    virtual bool HasUndo() { return !m_Undo.empty(); }
    virtual void ClearUndo();
    virtual void PopUndo();
    virtual bool IsEditable() { return true; }
    // A report section asks each record for its tables: the record appends them to the
    // report type after the previous item and returns the last item it wrote; a record
    // without any returns the previous item. The options say what the report shows.
    virtual CReportDataItemBase* AddReportParameters(CReportModel& /*model*/,
                                                     CReportTypeData* /*pReportType*/,
                                                     CExportOptions* /*pOptions*/,
                                                     CReportDataItemBase* pPrevious)
    {
        return pPrevious;
    }
    virtual CReportDataItemBase* AddReportTable(CReportModel& /*model*/,
                                                CReportTypeData* /*pReportType*/,
                                                CExportOptions* /*pOptions*/,
                                                CReportDataItemBase* pPrevious)
    {
        return pPrevious;
    }
    virtual void ShowReport(std::uint32_t /*ulOption*/) {}

    // The version found by the last Read, or written by the last Write; 0 before either.
    std::uint8_t GetStoredVersion() const { return m_ubVersion; }
    std::size_t GetUndoCount() const { return m_Undo.size(); }

protected:
    // The plain image that the default body reads and writes: GetSize() - 1 bytes that
    // the record keeps as one block of little-endian fields. A record whose body is
    // variable overrides ReadBody, WriteBody and GetSize instead.
    virtual std::span<unsigned char> GetPlainImage() { return {}; }

    std::uint8_t m_ubVersion = 0;

private:
    using TSnapshot = std::vector<unsigned char>;
    std::deque<TSnapshot> m_Undo; // newest at the back
};
