// NKyn::CReportOptions4170: the report-options part of the sample documents and of "*.RPO"
// files (type 1404): what every report header shows (a header text, a logo picture and its
// size), a description of the option set, the overlay files, and the sample's report list
// with each report's settings and selection. InstallReportOptions4170 hands its factories to
// the sample documents; start-up calls it before the document types are registered.
//
// Stored form (little-endian), version 2:
//
//   CStr description, CStr header text, u16 show header text, u16 show logo, CStr logo
//   file, f64 logo height, f64 logo width (inches), the report list's stored form, the
//   overlay list's stored form.
//
// Version 1 holds the three texts in fixed 8-bit fields of 41, 51 and 256 bytes.
#pragma once

#include "formdialog.h"
#include "interactive.h"
#include "overlaylist.h"
#include "reportlist4170.h"
#include "reportoptionsbase.h"
#include "reportoptionsbase4170.h"

#include <memory>

class CMenu;
class CReportHeaderData;
class CVXCheckListBoxField;

namespace NKyn
{
class CReportOptions4170 : public CReportOptionsBase4170
{
public:
    enum : unsigned int
    {
        eTextDefaultDescription = 1898,
        eTextClass = 3437,
        eTextDescription = 3531,
        eTextShown = 3526,
        eTextHeaderText = 3554,
        eTextLogo = 3556,
        // The texts the other report options already give these members.
        eTextLogoHeight = 3557,
        eTextLogoWidth = 3558,
        eTextOverlays = 3559,
        eTextDescriptionRow = 23110,
        eTextNoOverlay = 23111,
        eTextUnreadable = 23871
    };
    enum : int
    {
        eAnsiDescription = 41,
        eAnsiHeaderText = 51,
        eAnsiLogoFile = 256,
        eOverlayKind = 6,
        eOverlayFlags = 7
    };

    explicit CReportOptions4170(CCoordSubset* pParent);
    CReportOptions4170(CFileManager* pHub, CFileSpec const& path, int iMode);
    ~CReportOptions4170() override;

    // An unreadable segment leaves the defaults and does not fail the sample's reload.
    std::int16_t Reload(CSubsetFile* pFile) override;
    std::int16_t WriteSegment(CSubsetFile* pFile) override;
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t Read(std::istream& is) override;
    std::int16_t Write(std::ostream& os) override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 2; }
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;

    int GetReportCount() const override { return m_pReportList->GetCount(); }
    int GetSelectedReportCount() const override { return m_pReportList->GetSelectedCount(); }
    bool ChooseReports(CWnd* pParent) override { return RunReportListDialog(pParent); }
    int GenerateReports(CSample4170& sample, CReportModel& model, bool fMayAsk) override;
    CStr GetReportItemName(int i) const override;
    int GetInteractivePageCount() override;
    CStr GetInteractivePageName(int iPage) override;
    bool OpenInteractivePage(CContainer* pFrame, CSample4170& sample, int iPage) override;
    bool IsReportSelected(int i) const override;
    void SetReportSelected(int i, bool fSelected) override;
    // The options' page (23002); 0 when the frame has no such template.
    int CreateEditors(CContainer* pFrame) override;
    // The basic editor's report-options combo, when its form has one.
    CSubEditor* CreateNoviceSubEditor(CVXBaseView* pHost) override;

    CReportListStandard& GetReportList() { return *m_pReportList; }
    bool SelectOverlayFiles() { return m_OverlayList.SelectFiles(); }
    // The report-list dialog on the list; true when closed with OK.
    bool RunReportListDialog(CWnd* pParent);

    CStr m_sDescription;
    CStr m_sHeaderText;
    std::uint16_t m_fShowHeaderText = 1;
    std::uint16_t m_fShowLogo = 1;
    CStr m_sLogoFile;
    DBitmapHeight m_LogoHeight;
    DBitmapWidth m_LogoWidth;
    std::unique_ptr<CReportListStandard> m_pReportList;
    OverlayList m_OverlayList;

private:
    void Init();
    // The list whose entries are the sample's report pages.
    CReportList4170& PageList();
    static bool RegisterDescription();

    std::unique_ptr<CReportListSpumex> m_pFoamList;
    static bool const ms_fDescribed;
};

// The report-list dialog: one check line per present entry; Cancel restores the ticks.
class CReportListDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplate = 23005,
        eList = 1221
    };

    CReportListDlg(CWnd* pParent, CReportList4170& list);
    ~CReportListDlg() override;

    bool OnInitDialog() override;
    bool OnCancelQuery() override;

private:
    int OnCheckChange(zEvent* pEvent);

    CReportList4170& m_List;
    CVXCheckListBoxField* m_pCheckList = nullptr;
};

// The header of a sample's report: the options' header text and logo, the application's
// name, the run's instrument, the sample's fields and file, a grid of the run's facts and the
// comments.
class CSampleReportHeader
{
public:
    enum : unsigned int
    {
        eRunDescriptionText = 23125,
        eStartText = 23120,
        eOperatorText = 3657,
        eCreatedText = 23122,
        eUserText = 3659,
        eEndText = 23121,
        eMassText = 23123,
        eEquilRateText = 23127,
        eEquilTimeText = 23128,
        eTemperatureText = 23124,
        eExpansionText = 23130,
        ePurgesText = 23126,
        eCellText = 23129,
        eSetText = 23131,
        eCupText = 23145,
        eDensityText = 23132,
        eGeometricVolumeText = 23133,
        eCutSurfaceText = 23134,
        eCellSize0Text = 23135,
        eCellSize1Text = 23136,
        eSkinsText = 23137,
        eBoxSkins1Text = 23138,
        eBoxSkins2Text = 23139,
        eBoxSkins3Text = 23140
    };
    CSampleReportHeader(CSample4170& sample, CReportOptions4170 const& options)
        : m_Sample(sample), m_Options(options)
    {
    }
    void Fill(CReportHeaderData& header) const;

private:
    // The foam methods' pairs: density and geometric volume, for method 1 the cut surface,
    // the cell size and the skins.
    void AddFoamPairs(CReportHeaderData& header, std::uint16_t uMethod) const;

    CSample4170& m_Sample;
    CReportOptions4170 const& m_Options;
};
// The size the instrument's interactive report pages keep from one use of the program to the
// next.
class CInteractiveSize4170 : public CInteractiveSize
{
public:
    enum : int
    {
        eDefaultWidth = 900,
        eDefaultHeight = 620
    };
    explicit CInteractiveSize4170(CContainer* pContainer)
        : CInteractiveSize(pContainer, CStr(L"KynReportSize"), {eDefaultWidth, eDefaultHeight})
    {
    }
};
// The graphs' menu item of the instrument's interactive pages, ticked while the report's
// setting (whether it goes out with the sample's others) is on.
enum : unsigned int
{
    eCmdReportSetting = 34026,
    eReportSettingText = 2960
};
// The entries inserted at iPosition: the item and a separator.
int AddReportSettingItem(CMenu& menu, int iPosition, CBaseReport const& report);
// True when the command was the item's: the setting is toggled.
bool ToggleReportSetting(unsigned int uCommand, CBaseReport& report);
} // namespace NKyn

void InstallReportOptions4170();
CCoordSubset* CreateReportOptions4170(CFileSpec const& path, int iMode);
