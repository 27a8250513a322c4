// CDataSetColumn: one column of report data, strings or numbers (NaN marks a missing
// number), with an id and a heading. The report model owns its columns in a
// CDataSetColumnMap keyed by id; tables and graphs point at them without owning them.
//
// Stored body (a column chunk of the report file; the header item stores its columns the
// same way):
//
//   u16 0x1D07, u16 16    stamp
//   i32                   id
//   text                  heading
//   u32                   kind: 0 empty, 1 strings, 2 numbers
//   u32                   count: 0 for kind 0, else the entries
//   ...                   kind 1: count texts; kind 2: count f64
#pragma once

#include "cstr.h"

#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <vector>

// The version stamp of a stored report class: the class code and the version written,
// and the version read back from a file.
struct CReportVersionCtrl
{
    CReportVersionCtrl(std::uint16_t uwCode, std::uint16_t uwVersion)
        : m_uwCode(uwCode), m_uwVersion(uwVersion), m_uwReadVersion(uwVersion)
    {
    }
    std::uint32_t GetStamp() const { return (std::uint32_t{m_uwVersion} << 16) | m_uwCode; }

    std::uint16_t m_uwCode;
    std::uint16_t m_uwVersion;
    std::uint16_t m_uwReadVersion;
};

class CDataSetColumn : public CReportVersionCtrl
{
public:
    enum EKind : int
    {
        eEmpty = 0,
        eStrings = 1,
        eNumbers = 2
    };
    enum : std::uint16_t
    {
        eClassCode = 0x1D07,
        eVersion = 16
    };

    explicit CDataSetColumn(int nId = 0);
    CDataSetColumn(CDataSetColumn const&) = default;
    CDataSetColumn& operator=(CDataSetColumn const&) = default;
    virtual ~CDataSetColumn() = default;

    virtual void Clear();
    virtual int GetId() const { return m_nId; }
    virtual void SetHeading(CStr const& sHeading) { m_sHeading = sHeading; }
    virtual CStr const& GetHeading() const { return m_sHeading; }

    void SetId(int nId) { m_nId = nId; }
    EKind GetKind() const { return m_eKind; }
    // By value: a text made for the column moves in without a copy.
    void AddString(CStr s);
    void AddNumbers(double const* pdValues, std::size_t n);
    void AddNumber(double d) { AddNumbers(&d, 1); }
    void SetNumbers(double const* pdValues, std::size_t n);
    // Strings of a string column, else numbers.
    std::size_t GetCount() const;
    // Of a numeric column with numbers; 0 for any other. NaN entries are skipped.
    double GetMax() const;
    double GetMin() const;

    std::vector<CStr>& GetStrings() { return m_vStrings; }
    std::vector<CStr> const& GetStrings() const { return m_vStrings; }
    std::vector<double>& GetNumbers() { return m_vNumbers; }
    std::vector<double> const& GetNumbers() const { return m_vNumbers; }

    void Write(std::ostream& os) const;
    // Replaces the content by the stored body; false when the body was damaged or cut short
    // (a count larger than the bytes that remain is refused before anything is allocated).
    bool Read(std::istream& is);

    EKind m_eKind = eEmpty;
    int m_nId = 0;
    CStr m_sHeading;
    std::vector<CStr> m_vStrings;
    std::vector<double> m_vNumbers;
};

// The model's columns in map order, each owned and keyed by its id.
class CDataSetColumnMap
{
public:
    struct SEntry
    {
        int m_nKey;
        std::unique_ptr<CDataSetColumn> m_pColumn;
    };
    using TList = std::list<SEntry>;

    TList& Entries() { return m_lstEntries; }
    TList const& Entries() const { return m_lstEntries; }
    std::size_t GetCount() const { return m_lstEntries.size(); }
    bool IsEmpty() const { return m_lstEntries.empty(); }

    // The lowest id no column has.
    int GetFreeId() const;
    // A new empty column under the lowest free id.
    SEntry& NewColumn();
    // Appends a column under the given key.
    SEntry& Add(int nKey, std::unique_ptr<CDataSetColumn> pColumn);
    // The first entry with this key, or null.
    SEntry* Find(int nKey);
    SEntry const* Find(int nKey) const;
    CDataSetColumn* FindColumn(int nKey);
    void Delete(int nKey);
    void Clear() { m_lstEntries.clear(); }

private:
    TList m_lstEntries;
};
