// CReportDest: where a finished report goes: the screen (a report window), the printer with
// a number of copies, or a file (folder, file-name template and file type). Documents,
// editors and report commands hold destinations (shared where several owners hold one) and
// hand them on for delivery; a destination also carries the switches that say whether it is
// used for the report and for the export, and the export's content selection.
//
// Stored form (little-endian; the version byte first, current version 6):
//
//   u16 report active, u16 kind, u16 copies, the file spec's stored form,
//   u16 export active, u16 file type, u16 content
//
// Older versions: 1 holds one byte (ignored) and the kind, then the file spec (report
// active becomes 0, copies 1); 2 to 4 the first three words and the file spec, 3 with a
// text after it that is read and dropped; 5 adds export active and file type. A field an
// older version lacks keeps the value the record had.
#pragma once

#include "datacontainer.h"
#include "filespec.h"

#include <cstdint>

class CSubEditor;
class CVXBaseView;

class CReportDest : public CDataContainer
{
public:
    enum EReportDestKind : std::uint16_t
    {
        eDestScreen = 0,
        eDestPrinter = 1,
        eDestFile = 2
    };
    // There is no type 5.
    enum EReportFileType : std::uint16_t
    {
        eFileRep = 0, // the program's own report file
        eFileXls = 1,
        eFileXml = 2,
        eFilePdf = 3,
        eFileTxt = 4,
        eFileEcd = 6
    };
    enum : std::uint8_t
    {
        eVersion = 6
    };

    // The defaults of Clear.
    CReportDest();
    // Content 0; a spec without a file name gets "*.XLS".
    CReportDest(EReportDestKind eKind, CFileSpec const& spec, std::uint16_t fReportActive,
                std::uint16_t usCopies, EReportFileType eFileType, std::uint16_t fExportActive);
    CReportDest(CReportDest const& other);
    CReportDest& operator=(CReportDest const& other);
    ~CReportDest() override;

    // Every field of the other record (its undo snapshots stay its own).
    void Assign(CReportDest const& other);

    // Neither active, the screen, 1 copy, the report file type, content 0, "*.RPT".
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return eVersion; }

    // The record's own editor inside the view (the export variant with its content combo,
    // owned by the view); null until the report output has installed its maker.
    virtual CSubEditor* CreateSubEditor(CVXBaseView* pView);
    using TSubEditorMaker = CSubEditor* (*)(CReportDest& dest, CVXBaseView* pView);
    // Returns the maker before it; null uninstalls.
    static TSubEditorMaker SetSubEditorMaker(TSubEditorMaker pfnMaker);

    void SetFile(CFileSpec const& spec) { m_FileSpec = spec; }
    void SetFileFromPath(CStr const& sPath) { m_FileSpec = CFileSpec(sPath); }
    CFileSpec const& GetFileSpec() const { return m_FileSpec; }

    std::uint16_t m_fReportActive = 0;
    std::uint16_t m_fExportActive = 0;
    EReportDestKind m_eDestKind = eDestScreen;
    CFileSpec m_FileSpec;
    std::uint16_t m_usCopies = 1;
    EReportFileType m_eFileType = eFileRep;
    std::uint16_t m_eContent = 0; // 0 everything; what 1 and 2 select is the caller's
};
