// CInstLogView: the newest entries of one unit's instrument log in a list, with the
// category check boxes, a number filter, a comment the user adds to the log and the report
// button. Its settings (report destination, check boxes, filter text) are a document part
// (type 1020) of the unit's settings file, saved whenever a choice changes. The view lives
// in a frame and goes with it; the log's observer list holds it while it exists.
//
// CInstLogViewFactory: makes the view of view kind 0 for a unit's log with the options the
// unit's log configuration chose. InstallInstLogViewFactory hands its maker to every log
// configuration made from then on.
//
// Stored record (the version byte 4 first): the destination's stored form, six int16 check
// box values, the filter text in CStr's stored form. Version 1 or lower holds three values,
// 2 four and 3 five, none a filter text.
#pragma once

#include "coordsubset.h"
#include "instlogmodel.h"
#include "reportdest.h"
#include "vxview.h"

#include <bitset>
#include <functional>
#include <memory>
#include <string>

class CInstUnitIf;
class CInstLogView;
class CVXListBoxField;
class CVXButtonField;
class CVXTextEditField;
class CVXCheckField;

// The expression that a number filter text stands for, matched against category numbers;
// empty for none. A text of only one range stores the range in the filter.
std::string BuildLogFilterRegex(CStr const& sText, NInstLog::SFilter& filter);

// The category's name: text 2239 + category up to 6, the Message text above.
CStr InstLogCategoryName(std::int32_t iCategory);

// One list line of an entry.
CStr FormatInstLogLine(std::int32_t iCategory, CStr const& sText, SDateTime const& time,
                       bool fShowCodes);

class CInstLogViewFactory : public NInstLog::CViewFactory
{
public:
    enum : std::size_t
    {
        eCheckBoxes = 6
    };

    // A button more on the view with its caption, running the action with the view.
    struct SExtraCommand
    {
        CStr m_sCaption;
        std::function<void(CInstLogView&)> m_fnAction;
    };
    struct SOptions
    {
        std::shared_ptr<CInstUnitIf> m_pUnit;
        std::bitset<eCheckBoxes> m_Enabled;
        std::shared_ptr<SExtraCommand> m_pExtraCommand;
        bool m_fShowCodes = false;
    };

    explicit CInstLogViewFactory(std::shared_ptr<CInstUnitIf> pUnit);

    void EnableCategory(std::size_t iBit, bool fOn);
    CVXBaseView* CreateView(std::shared_ptr<NInstLog::CInstLogBase> const& pLog,
                            CVXViewFrame* pParent, int iLeft, int iTop, int iRight,
                            int iBottom) override;

    std::shared_ptr<SOptions> const& GetOptions() const { return m_pOptions; }

private:
    std::shared_ptr<SOptions> m_pOptions;
};

// Installs the factory maker on the log configurations (categories 0, 1 and 2).
void InstallInstLogViewFactory();

class CInstLogView : public CVXView, public CCoordSubset, public NInstLog::CObserver
{
public:
    enum : std::uint16_t
    {
        eSubsetType = 1020
    };
    enum : std::uint8_t
    {
        eRecordVersion = 4
    };
    enum : int
    {
        eFirstCheckId = 100,
        eReportId = 107,
        eListId = 109,
        eAddCommentId = 110,
        eCommentId = 111,
        eFilterId = 112,
        eExtraId = 113,
        eMaxTextLength = 128,
        eMaxLines = 1000,
        eFirstCheckText = 2232,
        eReportText = 2238,
        eAddCommentText = 2266,
        eBadExpressionText = 3366
    };

    CInstLogView(std::shared_ptr<NInstLog::CInstLogBase> pLog,
                 CInstLogViewFactory::SOptions const& options, CVXViewFrame* pFrame,
                 SRect const& rect);
    ~CInstLogView() override;

    void Refresh();
    void OnEntry(NInstLog::SEntry const&, bool) override {}
    void AddRow(std::int32_t iCategory, CStr const& sText, SDateTime const& time);
    void LayoutFields() override;

    // The record.
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSubsetType); }
    std::uint8_t GetVersion() override { return eRecordVersion; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // The report button's work: the dialog, then the report.
    void RunReport();

    std::shared_ptr<NInstLog::CInstLogBase> const& GetLog() const { return m_pLog; }
    std::shared_ptr<CInstUnitIf> const& GetUnit() const { return m_pUnit; }
    CReportDest& GetReportDest() { return m_ReportDest; }
    NInstLog::SFilter const& GetFilter() const { return m_Filter; }
    bool GetShowCodes() const { return m_fShowCodes; }
    std::int16_t GetCheckValue(std::size_t i) const { return m_aiChecks[i]; }
    CStr const& GetFilterText() const { return m_sFilterText; }
    CVXListBoxField* GetList() const { return m_pList; }

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void CreateControls();
    int OnCheckClick(zEvent* pEvent);
    int OnFilterCommit(zEvent* pEvent);
    int OnCommentChange(zEvent* pEvent);
    int OnAddComment(zEvent* pEvent);
    int OnReport(zEvent* pEvent);
    int OnExtra(zEvent* pEvent);
    void SaveRecord();
    // The width the check boxes (and the enabled filter field) need.
    int NeededWidth() const;
    // A check box's slot: its box and the widest of the six texts in the view's font.
    int CheckSlotWidth() const;

    std::shared_ptr<NInstLog::CInstLogBase> m_pLog;
    std::shared_ptr<CInstUnitIf> m_pUnit;
    std::shared_ptr<CInstLogViewFactory::SExtraCommand> m_pExtraCommand;
    std::bitset<CInstLogViewFactory::eCheckBoxes> m_Enabled;
    bool m_fShowCodes = false;
    CReportDest m_ReportDest;
    std::int16_t m_aiChecks[CInstLogViewFactory::eCheckBoxes] = {1, 1, 1, 1, 1, 1};
    CStr m_sFilterText;
    CStr m_sComment;
    NInstLog::SFilter m_Filter;
    bool m_fRegistered = false;

    CVXCheckField* m_apChecks[CInstLogViewFactory::eCheckBoxes] = {};
    CVXTextEditField* m_pFilterField = nullptr;
    CVXTextEditField* m_pCommentField = nullptr;
    CVXButtonField* m_pAddButton = nullptr;
    CVXButtonField* m_pReportButton = nullptr;
    CVXButtonField* m_pExtraButton = nullptr;
    CVXListBoxField* m_pList = nullptr;
};
