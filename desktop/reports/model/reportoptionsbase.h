// CReportOptionsBase: the common part of a report-options document part: which reports of
// its list are produced (their keys, in the order selected), what the report header shows
// (a text, a logo picture and its size), which overlay sample files the graphs draw, and the
// reports that can be chosen at all. It reloads and saves its reports, each a segment of its
// own, together with itself, and writes its summary into a report. The options own their
// report list, which owns its reports once a subclass has copied its default set in.
//
// Stored form (record version byte 3, little-endian):
//
//   1   u16      inner version 3
//   2   u16      selection count (at most 30 are used)
//   3   30 x u16 selected report keys
//   4   CStr     title
//   5   CStr     header text
//   6   u16      reserved
//   7   u16      0
//   8   u16      header text shown
//   9   u16      logo shown
//   10  CStr     logo file
//   11  f64      logo height (inches)
//   12  f64      logo width (inches)
//   13  ...      the overlay list's record
//
// Record versions 1 and 2 have no inner version and keep title and header text in 41- and
// 51-byte ANSI fields, no show flags, logo or size, and a legacy block after the overlays.
// Subclasses store their fields after row 13.
#pragma once

#include "coordsubset.h"
#include "formattednumeric.h"
#include "globalformatters.h"
#include "overlaylist.h"
#include "reportlist.h"

#include <array>
#include <cstdint>

class CParameterTable;

class DBitmapHeight : public TFormattedNumeric<double>
{
public:
    DBitmapHeight() : TFormattedNumeric<double>(g_fmtBitmapHeight) {}
    explicit DBitmapHeight(double d) : TFormattedNumeric<double>(g_fmtBitmapHeight, d) {}
};

class DBitmapWidth : public TFormattedNumeric<double>
{
public:
    DBitmapWidth() : TFormattedNumeric<double>(g_fmtBitmapWidth) {}
    explicit DBitmapWidth(double d) : TFormattedNumeric<double>(g_fmtBitmapWidth, d) {}
};

class CReportOptionsBase : public CCoordSubset
{
public:
    enum : int
    {
        eMaxSelected = 30,
        eLinkValue = 6
    };
    enum : std::uint16_t
    {
        eInnerVersion = 3
    };
    enum : unsigned int
    {
        eTextOptionsLabel = 1894,
        eTextHeaderText = 1895,
        eTextOverlayFile = 1896,
        eTextTitle = 1898,
        eTextShowHeader = 1899,
        eTextShowLogo = 1900,
        eTextLogoFile = 1901,
        eTextLogoHeight = 1902,
        eTextLogoWidth = 1903,
        eTextUnknownKey = 3433
    };

    CReportOptionsBase(CFileManager* pHub, CFileSpec const& path, int iMode, int iFlag);
    ~CReportOptionsBase() override;

    // The options' own segment, then each report's: a report whose segment is missing
    // returns to its defaults, one whose segment is there but unreadable fails the reload.
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;

    virtual CReportListBase& GetReportList() { return m_ReportList; }
    // The n-th report, in list order, whose key is selected; null when there is none.
    virtual CReportTypeBase* GetSelectedReport(int n);
    // After a read of a record older than inner version 2.
    virtual void ConvertOldVersion() {}
    virtual void AddOwnParameters(CParameterTable& /*table*/) {}
    // Reads the options from another file, opened read-only; the part stays bound to its own.
    virtual bool LoadFromFile(CFileSpec const& path);
    virtual CStr GetOptionsLabel() { return CStr(static_cast<unsigned int>(eTextOptionsLabel)); }

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 3; }
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    // Only keys of the list's reports, each once, at most 30.
    void SelectReport(std::uint16_t uwKey);
    void DeselectReport(std::uint16_t uwKey);
    bool IsKeySelected(std::uint16_t uwKey) const;
    // Whether the report at the list index is selected; false beyond the list.
    bool IsSelected(int iIndex) const;
    std::uint16_t CountSelectedAvailable() const;
    void CopyReportList(CReportListBase const& source, CCoordSubset* pOwner)
    {
        m_ReportList.CopyFrom(source, pOwner);
    }

    OverlayList& GetOverlays() { return m_Overlays; }
    CStr const& GetHeaderText() const { return m_sHeaderText; }
    CStr GetLogoFile() const { return m_sLogoFile; }
    DBitmapHeight GetLogoHeight() const { return m_LogoHeight; }
    DBitmapWidth GetLogoWidth() const { return m_LogoWidth; }
    bool IsHeaderTextShown() const { return m_wShowHeaderText != 0; }
    bool IsLogoShown() const { return m_wShowLogo != 0; }

    // The text a selected key shows in descriptions and change logs.
    static CStr ReportKeyText(std::uint16_t uwKey);
    static bool RegisterDescriptions();

    std::uint16_t m_wSelCount = 0;
    std::array<std::uint16_t, eMaxSelected> m_awSelKeys{};
    std::uint16_t m_wReserved = 0;
    CStr m_sHeaderText;
    std::uint16_t m_wShowHeaderText = 1;
    std::uint16_t m_wShowLogo = 1;
    CStr m_sLogoFile;
    DBitmapHeight m_LogoHeight;
    DBitmapWidth m_LogoWidth;
    OverlayList m_Overlays;
    CReportListBase m_ReportList;

private:
    // Drops the keys that no report of the list has; the rest keep their order.
    void DropUnknownKeys();
    void ReadLegacyBlock(std::istream& is);
};
