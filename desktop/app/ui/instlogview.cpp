/*
 * Shows an instrument log as a filtered list, with fields to choose categories, add a comment and
 * start a report. The constructor loads the stored settings, makes the controls, fills the list
 * and then registers with the log as an observer. Refresh turns the check boxes and filter text
 * into m_Filter, runs a log iterator with it and formats each entry into a list row. Changes to
 * the boxes or to an active filter lead back to Refresh and then save the record. The report
 * starts from the same m_Filter, so it follows the last refresh.
 */
#include "instlogview.h"

#include "appmainwnd.h"
#include "buttonfield.h"
#include "checkfield.h"
#include "dialogfont.h"
#include "editfield.h"
#include "instlog.h"
#include "instlogreport.h"
#include "instunitif.h"
#include "listboxfield.h"
#include "msgbox.h"
#include "redrawlock.h"
#include "reportlogdlg.h"
#include "storedform.h"
#include "winlistbase.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace
{
constexpr unsigned int s_uFirstCategoryText = 2239;
constexpr unsigned int s_uMessageCategoryText = 2241;
constexpr int s_iRowHeight = 24;
constexpr int s_iCheckWidth = 100;
constexpr int s_iCheckBox = 13 + 4; // a check box's square and the gap to its text
constexpr int s_iFilterWidth = 180;
constexpr int s_iButtonWidth = 96;

// The result has one byte per wide character, with '?' for whatever lies outside ASCII, because
// the filter is matched with std::regex over char.
std::string Narrow(CStr const& s)
{
    std::string sOut;
    for (wchar_t c : s.Text())
        sOut += c < 0x80 ? static_cast<char>(c) : '?';
    return sOut;
}

CStr Widen(char const* psz)
{
    std::wstring s;
    for (; *psz; ++psz)
        s += static_cast<wchar_t>(static_cast<unsigned char>(*psz));
    return CStr(s);
}

// Empty items are kept: "a,,b" gives "a", "" and "b", and an empty string gives one empty item.
// The result therefore has at least one element.
std::vector<std::string> Split(std::string const& s, char c)
{
    std::vector<std::string> aOut;
    std::size_t iStart = 0;
    for (;;)
    {
        std::size_t const i = s.find(c, iStart);
        aOut.push_back(s.substr(iStart, i == std::string::npos ? std::string::npos : i - iStart));
        if (i == std::string::npos)
            return aOut;
        iStart = i + 1;
    }
}

// A whole number of a range's end, or false.
bool ToNumber(std::string const& s, std::int32_t& iValue)
{
    // Nine digits reach at most 999999999, which fits 32 bits, so std::stoi below cannot overflow.
    // Signs and blanks are refused as well.
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), ::isdigit))
        return false;
    iValue = std::stoi(s);
    return true;
}

// Each call makes a new factory and turns on boxes 0 to 2; the other boxes keep the state SOptions
// starts with.
std::shared_ptr<NInstLog::CViewFactory> MakeFactory(std::shared_ptr<CInstUnitIf> const& pUnit)
{
    auto pFactory = std::make_shared<CInstLogViewFactory>(pUnit);
    for (std::size_t i = 0; i < 3; ++i)
        pFactory->EnableCategory(i, true);
    return pFactory;
}

CFileSpec SettingsFileOf(std::shared_ptr<CInstUnitIf> const& pUnit)
{
    return pUnit ? pUnit->GetHardwareDir() : CFileSpec();
}
} // namespace

// Returns the expression for the typed filter, or an empty string when there is none to use. A
// number range goes straight into filter.m_aRanges instead. For example "8, 12*" loses its space,
// becomes "8,12.*" and returns "(^8$)|(^12.*$)".
std::string BuildLogFilterRegex(CStr const& sText, NInstLog::SFilter& filter)
{
    std::string s = Narrow(sText);
    static std::string const s_sPrefix = "regex:";
    // Text after "regex:" is returned untouched, so its spaces, commas and stars keep their
    // meaning as an expression.
    if (s.compare(0, s_sPrefix.size(), s_sPrefix) == 0)
        return s.substr(s_sPrefix.size());
    // A space anywhere in the text triggers the clean-up, which keeps digits, stars, commas and
    // hyphens. Text without a space keeps its other characters.
    if (s.find(' ') != std::string::npos)
        s = std::regex_replace(s, std::regex("[^0-9\\*,-]"), "");
    std::string sStarred;
    for (char c : s)
        sStarred += c == '*' ? std::string(".*") : std::string(1, c);
    std::vector<std::string> aRanges;
    std::vector<std::string> aSingles;
    for (std::string const& sItem : Split(sStarred, ','))
        (sItem.find('-') != std::string::npos ? aRanges : aSingles).push_back(sItem);
    if (!aRanges.empty())
    {
        // A range is stored only if the list has no single items, and then the first range counts:
        // "10-20" stores 10 and 20. The empty result tells Refresh to use no expression.
        if (aSingles.empty())
        {
            std::vector<std::string> const aEnds = Split(aRanges.front(), '-');
            std::int32_t iLow = 0;
            std::int32_t iHigh = 0;
            // A range whose ends are not numbers is stored as none.
            if (aEnds.size() == 2 && ToNumber(aEnds[0], iLow) && ToNumber(aEnds[1], iHigh))
                filter.m_aRanges = {iLow, iHigh};
        }
        return std::string();
    }
    std::string sOut;
    for (std::string const& sItem : aSingles)
    {
        // An empty item (",," or a trailing comma) matches no category: it is dropped.
        if (sItem.empty())
            continue;
        if (!sOut.empty())
            sOut += '|';
        // The anchors make an item match as a whole, so "12" does not also find "112".
        sOut += "(^" + sItem + "$)";
    }
    return sOut;
}

CStr InstLogCategoryName(std::int32_t iCategory)
{
    // Categories 0 to 6 use the ids 2239 to 2245. Any other number gets 2241, the text category 2
    // has too, so category 12 reads like category 2.
    if (iCategory >= 0 && iCategory <= 6)
        return CStr(s_uFirstCategoryText + static_cast<unsigned int>(iCategory));
    return CStr(s_uMessageCategoryText);
}

// Tabs separate time, category and text, and must agree with the tab stops set in CreateControls.
// With codes on, eight characters follow the name: the number for a category above 5, blanks
// otherwise.
CStr FormatInstLogLine(std::int32_t iCategory, CStr const& sText, SDateTime const& time,
                       bool fShowCodes)
{
    CStr const sName = InstLogCategoryName(iCategory);
    if (!fShowCodes)
        return CStr(MakeFormat(CStr(L"%-24s\t%-14s\t%s")) % time.GetDateTimeText().Text() %
                    sName.Text() % sText.Text());
    if (iCategory > 5)
        return CStr(MakeFormat(CStr(L"%-24s\t%-14s%-8i\t%s")) % time.GetDateTimeText().Text() %
                    sName.Text() % iCategory % sText.Text());
    return CStr(MakeFormat(CStr(L"%-24s\t%-14s%-8s\t%s")) % time.GetDateTimeText().Text() %
                sName.Text() % L" " % sText.Text());
}

// ---------------------------------------------------------------------------------------
// The factory

CInstLogViewFactory::CInstLogViewFactory(std::shared_ptr<CInstUnitIf> pUnit)
    : m_pOptions(std::make_shared<SOptions>())
{
    m_pOptions->m_pUnit = std::move(pUnit);
}

void CInstLogViewFactory::EnableCategory(std::size_t iBit, bool fOn)
{
    // A bit beyond the check boxes is ignored.
    if (iBit < eCheckBoxes)
        m_pOptions->m_Enabled.set(iBit, fOn);
}

CVXBaseView* CInstLogViewFactory::CreateView(std::shared_ptr<NInstLog::CInstLogBase> const& pLog,
                                             CVXViewFrame* pParent, int iLeft, int iTop, int iRight,
                                             int iBottom)
{
    // The result is null without a log or a frame, so callers must check it.
    if (!pLog || !pParent)
        return nullptr;
    return new CInstLogView(pLog, *m_pOptions, pParent, SRect{iLeft, iTop, iRight, iBottom});
}

void InstallInstLogViewFactory()
{
    CInstLogConfig::SetViewFactoryMaker(&MakeFactory);
}

// ---------------------------------------------------------------------------------------
// The view

CInstLogView::CInstLogView(std::shared_ptr<NInstLog::CInstLogBase> pLog,
                           CInstLogViewFactory::SOptions const& options, CVXViewFrame* pFrame,
                           SRect const& rect)
    : CVXView(pFrame, rect),
      CCoordSubset(GetDocumentFileManager(), SettingsFileOf(options.m_pUnit), eModeEdit, 1),
      m_pLog(std::move(pLog)), m_pUnit(options.m_pUnit), m_pExtraCommand(options.m_pExtraCommand),
      m_Enabled(options.m_Enabled), m_fShowCodes(options.m_fShowCodes)
{
    // Defaults come first: if no stored record is loaded, every box starts checked and the filter
    // text is empty.
    Clear();
    // The unit's state file gets the view's record on its first opening.
    ConnectAndLoadIfStored(*this);
    if (IsLoaded())
        Save(CFileSpec());
    // This must follow the load, because CreateControls clears the stored state of boxes that are
    // not enabled and gives the fields pointers to the loaded members.
    CreateControls();
    BindFields();

    // A frame narrower or lower than the controls need is enlarged.
    if (CWnd* pFrameWnd = pFrame ? pFrame->GetWnd() : nullptr)
    {
        SRect rcFrame = pFrameWnd->GetRect();
        SRect const rcClient = pFrameWnd->GetClientRect();
        // What the client area lacks is added to the outer rectangle, which keeps the borders: a
        // client width of 500 with 700 needed makes the frame 200 wider.
        int const cxMore = std::max(0, NeededWidth() - rcClient.Width());
        int const cyMore = std::max(0, 4 * s_iRowHeight - rcClient.Height());
        if (cxMore > 0 || cyMore > 0)
        {
            rcFrame.m_right += cxMore;
            rcFrame.m_bottom += cyMore;
            pFrameWnd->MoveWindow(rcFrame);
        }
        if (CWnd* pWnd = GetSafeWnd())
            pWnd->MoveWindow(pFrameWnd->GetClientRect());
    }
    // The controls must exist by now, since Refresh fills the list; LayoutFields places them
    // afterwards in the resized window.
    Refresh();
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->ShowWindow(true);
    LayoutFields();
    // Registration comes last, so the log cannot notify a view whose controls are still being
    // made. m_fRegistered records it for the destructor.
    if (m_pLog)
    {
        m_pLog->AddObserver(this);
        m_fRegistered = true;
    }
}

// The log is shared and may outlive the view, so the observer pointer has to be taken out here.
CInstLogView::~CInstLogView()
{
    if (m_fRegistered && m_pLog)
        m_pLog->RemoveObserver(this);
}

// With slots of 100 and the filter enabled this comes to 780 plus both margins.
int CInstLogView::NeededWidth() const
{
    // The layout keeps a slot for each of the six boxes, offered or not.
    return 2 * eMargin + 6 * CheckSlotWidth() + (m_Enabled.test(5) ? s_iFilterWidth : 0);
}

int CInstLogView::CheckSlotWidth() const
{
    // Measured as drawn: the box, its gap, the text (its mnemonic's mark counted, a little
    // to spare) and the gap to the next slot.
    CWnd* pWnd = GetSafeWnd();
    // Before the controls exist the widest text counts as 0 and the slot is 100. A text 80 wide
    // needs 17 + 80 + 4 = 101, so it widens the slot for all six boxes.
    int iWidest = 0;
    for (int i = 0; i < 6; ++i)
        if (CWnd* p = pWnd ? pWnd->GetDlgItem(eFirstCheckId + i) : nullptr)
            iWidest = std::max(iWidest, pWnd->GetModel().MeasureText(p->GetFont(), p->GetText()));
    return std::max(s_iCheckWidth, s_iCheckBox + iWidest + 4);
}

void CInstLogView::CreateControls()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    CWinModel& model = pWnd->GetModel();
    TFontHandle const hFont = GetDialogFont();
    // Controls start with a placeholder rectangle at the origin; LayoutFields gives them their
    // real places.
    auto const make = [&](EWndKind eKind, int iId, std::uint32_t uStyle, CStr const& sText)
    {
        SCreateParams params;
        params.m_eKind = eKind;
        params.m_iId = iId;
        params.m_uStyle = uStyle;
        params.m_sText = sText.Text();
        params.m_rect = SRect{0, 0, s_iButtonWidth, s_iRowHeight - 6};
        params.m_hParent = pWnd->GetHandle();
        if (CWnd* p = model.CreateWindow(params))
            p->SendMessage(eWmSetFont, static_cast<TWParam>(hFont), 0);
    };
    for (std::size_t i = 0; i < CInstLogViewFactory::eCheckBoxes; ++i)
    {
        int const iId = eFirstCheckId + static_cast<int>(i);
        bool const fEnabled = m_Enabled.test(i);
        // A box that is not enabled must not filter, even if the loaded record had it checked.
        if (!fEnabled)
            m_aiChecks[i] = 0;
        make(EWndKind::eButton, iId,
             0x50010003u | (fEnabled ? 0u : static_cast<std::uint32_t>(eWsDisabled)),
             CStr(eFirstCheckText + static_cast<unsigned int>(i)));
        m_apChecks[i] = new CVXCheckField(iId, &m_aiChecks[i]);
        AddField(m_apChecks[i]);
        m_apChecks[i]->AddHandler(this, &CInstLogView::OnCheckClick, eEventClick,
                                  static_cast<std::uint32_t>(iId));
    }
    std::uint32_t const uEdit = 0x50810080u;
    make(EWndKind::eEdit, eFilterId,
         uEdit | (m_Enabled.test(5) ? 0u : static_cast<std::uint32_t>(eWsDisabled)), CStr());
    m_pFilterField =
        new CVXTextEditField(eFilterId, &m_sFilterText, eMaxTextLength,
                             CVXEditField::eOptPrintable | CVXEditField::eOptEmptyAllowed, 0, 0);
    AddField(m_pFilterField);
    m_pFilterField->AddHandler(this, &CInstLogView::OnFilterCommit, eEventCommit,
                               static_cast<std::uint32_t>(eFilterId));

    make(EWndKind::eListBox, eListId, 0x50A10001u | eLbsUseTabStops | eLbsNoIntegralHeight, CStr());
    m_pList = new CVXListBoxField(eListId);
    AddField(m_pList);

    make(EWndKind::eEdit, eCommentId, uEdit, CStr());
    m_pCommentField =
        new CVXTextEditField(eCommentId, &m_sComment, eMaxTextLength,
                             CVXEditField::eOptPrintable | CVXEditField::eOptEmptyAllowed, 0, 0);
    m_pCommentField->m_fCommitOnChange = true;
    AddField(m_pCommentField);
    m_pCommentField->AddHandler(this, &CInstLogView::OnCommentChange, eEventTextChange,
                                static_cast<std::uint32_t>(eCommentId));

    // The button starts disabled because the comment is empty; OnCommentChange enables it once
    // there is text.
    make(EWndKind::eButton, eAddCommentId, 0x50010000u | eWsDisabled, CStr(eAddCommentText));
    m_pAddButton = new CVXButtonField(eAddCommentId);
    AddField(m_pAddButton);
    m_pAddButton->AddHandler(this, &CInstLogView::OnAddComment, eEventClick,
                             static_cast<std::uint32_t>(eAddCommentId));

    make(EWndKind::eButton, eReportId, 0x50010000u, CStr(eReportText));
    m_pReportButton = new CVXButtonField(eReportId);
    AddField(m_pReportButton);
    m_pReportButton->AddHandler(this, &CInstLogView::OnReport, eEventClick,
                                static_cast<std::uint32_t>(eReportId));

    if (m_pExtraCommand)
    {
        make(EWndKind::eButton, eExtraId, 0x50010000u, m_pExtraCommand->m_sCaption);
        m_pExtraButton = new CVXButtonField(eExtraId);
        AddField(m_pExtraButton);
        m_pExtraButton->AddHandler(this, &CInstLogView::OnExtra, eEventClick,
                                   static_cast<std::uint32_t>(eExtraId));
    }

    // Tab stops in dialog units.
    int const aiStops[3] = {0, 96, m_fShowCodes ? 176 : 160};
    // The two tabs of a row lead to the stops at 96 and 160, as long as the text before them is
    // shorter. With codes the last stop moves to 176 to make room for the number.
    if (CWnd* pList = pWnd->GetDlgItem(eListId))
        pList->SendMessage(eLbSetTabStops, 3, reinterpret_cast<TLParam>(aiStops));
}

void CInstLogView::LayoutFields()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SRect const rc = pWnd->GetClientRect();
    // A window without a client area, such as a minimized one, keeps its previous layout.
    if (rc.Width() <= 0 || rc.Height() <= 0)
        return;
    auto const place = [&](int iId, SRect const& r)
    {
        if (CWnd* p = pWnd->GetDlgItem(iId))
            p->MoveWindow(r);
    };
    int const cyControl = s_iRowHeight - 6;
    // The top row: the six check boxes and the filter field, spread over the width.
    int const iTop = 3;
    // Six boxes and the filter share the width in seven parts: 840 between the margins gives slots
    // of 120. Wider labels take precedence over the even split.
    int const cxSlot = std::max(CheckSlotWidth(), (rc.Width() - 2 * eMargin) / 7);
    for (int i = 0; i < 6; ++i)
    {
        int const x = eMargin + i * cxSlot;
        place(eFirstCheckId + i, SRect{x, iTop, x + cxSlot - 4, iTop + cyControl});
    }
    int const xFilter = eMargin + 6 * cxSlot;
    place(eFilterId,
          SRect{xFilter, iTop, std::max(xFilter + 20, rc.m_right - eMargin), iTop + cyControl});
    // The bottom row: the comment, the add button, the report button, the extra button.
    int const yBottom = rc.m_bottom - s_iRowHeight + 3;
    int const iButtons = m_pExtraCommand ? 3 : 2;
    int x = rc.m_right - eMargin;
    // Buttons are placed from right to left, and each call moves x by 100. What x holds after the
    // last one is the right edge of the comment field, so the calls must come before it is placed.
    auto const button = [&](int iId)
    {
        place(iId, SRect{x - s_iButtonWidth, yBottom, x, yBottom + cyControl});
        x -= s_iButtonWidth + 4;
    };
    if (m_pExtraCommand)
        button(eExtraId);
    button(eReportId);
    button(eAddCommentId);
    (void)iButtons;
    place(eCommentId, SRect{eMargin, yBottom, std::max(eMargin + 40, x), yBottom + cyControl});
    // The list fills the middle.
    place(eListId, SRect{eMargin, s_iRowHeight, rc.m_right - eMargin,
                         std::max(s_iRowHeight + 10, yBottom - 3)});
}

// Rebuilds m_Filter and the whole list from the current members. Callers must first commit the
// fields whose values should count.
void CInstLogView::Refresh()
{
    CWnd* pWnd = GetSafeWnd();
    std::unique_ptr<CWaitCursor> pWait;
    if (pWnd)
        pWait = std::make_unique<CWaitCursor>(pWnd->GetModel());
    CWnd* pListWnd = pWnd ? pWnd->GetDlgItem(eListId) : nullptr;
    if (m_pList)
        m_pList->ResetContent();
    // Drawing is off while rows are added and comes back on at the end, followed by a repaint;
    // without that the list would redraw for each row.
    if (pListWnd)
        pListWnd->SendMessage(eWmSetRedraw, 0);

    // The reset has to come before BuildLogFilterRegex, which may write a range into m_Filter.
    m_Filter = NInstLog::SFilter::Default();
    // Boxes 0 to 4 stand for the categories with the same numbers.
    for (std::int32_t i = 0; i <= 4; ++i)
        if (m_aiChecks[i])
            m_Filter.m_aCategories.push_back(i);

    bool const fFilterEnabled = m_Enabled.test(5);
    if (m_aiChecks[5] && fFilterEnabled && !m_sFilterText.IsEmpty())
    {
        std::string const sExpression = BuildLogFilterRegex(m_sFilterText, m_Filter);
        if (!sExpression.empty())
        {
            // Typed text need not be a valid expression, and std::regex throws if it is not. The
            // message is shown and the refresh goes on with the categories alone.
            try
            {
                m_Filter.m_Expression = std::regex(sExpression, std::regex::ECMAScript);
                m_Filter.m_fUseExpression = true;
            }
            catch (std::regex_error const& e)
            {
                CMsgBox().Show(
                    CStr(FormatFromStringId(eBadExpressionText) % Widen(e.what()).Text()), pWnd);
                m_Filter.m_fUseExpression = false;
            }
        }
    }

    // Box 2 also covers the categories above 4 that the log describes. This step comes after the
    // expression is settled, because descriptions hidden from messages are included only when an
    // expression is in use.
    if (m_aiChecks[2] && m_pLog)
    {
        std::vector<NInstLog::TEventDescPtr> aDescs;
        m_pLog->GetEventDescs(aDescs);
        for (NInstLog::TEventDescPtr const& pDesc : aDescs)
        {
            if (!pDesc || pDesc->m_iCategory <= 4)
                continue;
            if (pDesc->m_iDisplayFlags == NInstLog::SEventDesc::eHiddenFromMessages &&
                !m_Filter.m_fUseExpression)
                continue;
            // Several descriptions can share a category; it is added once.
            if (std::find(m_Filter.m_aCategories.begin(), m_Filter.m_aCategories.end(),
                          pDesc->m_iCategory) == m_Filter.m_aCategories.end())
                m_Filter.m_aCategories.push_back(pDesc->m_iCategory);
        }
    }

    // With no category chosen, the log is not read and the list stays empty.
    if (m_pLog && !m_Filter.m_aCategories.empty())
        for (NInstLog::CIterator it = m_pLog->CreateIterator(eMaxLines, m_Filter); !it.IsEnd();
             it.Next())
        {
            NInstLog::SEntry const& entry = it.Current();
            AddRow(entry.GetCategory(), entry.m_sText, entry.m_Time);
        }

    if (pListWnd)
    {
        pListWnd->SendMessage(eWmSetRedraw, 1);
        pListWnd->Invalidate();
    }
}

void CInstLogView::AddRow(std::int32_t iCategory, CStr const& sText, SDateTime const& time)
{
    // A full list drops further rows; the limit is the one Refresh gives its iterator.
    if (!m_pList || m_pList->GetCount() >= eMaxLines)
        return;
    m_pList->AddString(FormatInstLogLine(iCategory, sText, time, m_fShowCodes));
}

void CInstLogView::SaveRecord()
{
    Save(CFileSpec());
}

TLResult CInstLogView::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    // Enter in the filter field applies the filter as leaving the field does.
    if (msg.m_uMsg == eWmCommand && LowWord(msg.m_wParam) == eIdOk &&
        HighWord(msg.m_wParam) == eBnClicked && m_pFilterField && m_pFilterField->GetWnd() &&
        wnd.GetModel().GetFocus() == m_pFilterField->GetWnd()->GetHandle())
    {
        // Text that fails validation is neither committed nor applied.
        if (m_pFilterField->Validate() == CVXField::eErrNone)
        {
            m_pFilterField->Commit();
            OnFilterCommit(nullptr);
        }
        // Enter is consumed here even after a failed validation, so it does not go on to the base
        // class as an OK command.
        return 0;
    }
    return CVXView::WindowProc(wnd, msg, next);
}

// One click reads all the boxes again, then rebuilds the list before saving. A box that is not
// enabled stays 0 whatever its control reports.
int CInstLogView::OnCheckClick(zEvent*)
{
    for (std::size_t i = 0; i < CInstLogViewFactory::eCheckBoxes; ++i)
        if (m_apChecks[i])
        {
            m_apChecks[i]->Commit();
            m_aiChecks[i] = m_Enabled.test(i) && m_apChecks[i]->IsChecked() ? 1 : 0;
        }
    Refresh();
    SaveRecord();
    return 1;
}

int CInstLogView::OnFilterCommit(zEvent*)
{
    // With the filter box off, new text changes neither the list nor the stored record; it takes
    // effect when the box is next checked.
    if (!m_aiChecks[5])
        return 0;
    Refresh();
    SaveRecord();
    return 1;
}

int CInstLogView::OnCommentChange(zEvent*)
{
    // The field's current text decides, and m_sComment stands in when there is no field.
    CStr const sText = m_pCommentField ? m_pCommentField->GetText() : m_sComment;
    if (m_pAddButton)
        m_pAddButton->Enable(!sText.IsEmpty());
    return 1;
}

int CInstLogView::OnAddComment(zEvent*)
{
    // The commit brings the typed text into m_sComment, which the check below and the new entry
    // rely on.
    if (m_pCommentField)
        m_pCommentField->Commit();
    if (m_sComment.IsEmpty() || !m_pLog)
        return 1;
    m_pLog->AddEntry(eLogMessage, SDateTime(), m_sComment, true);
    // Clearing the member alone would leave the old text on screen, so the field is refreshed from
    // it and the button disabled again.
    m_sComment.Clear();
    if (m_pCommentField)
        m_pCommentField->Refresh();
    if (m_pAddButton)
        m_pAddButton->Enable(false);
    return 1;
}

int CInstLogView::OnReport(zEvent*)
{
    RunReport();
    return 1;
}

int CInstLogView::OnExtra(zEvent*)
{
    if (m_pExtraCommand && m_pExtraCommand->m_fnAction)
        m_pExtraCommand->m_fnAction(*this);
    return 1;
}

void CInstLogView::RunReport()
{
    // The file spec is set before the dialog opens on m_ReportDest. MakeInstLogReport then reads
    // the destination back from this view, and a cancelled dialog makes no report.
    m_ReportDest.SetFile(GetFileSpec());
    CReportLogDlg dlg(GetAppMainWnd(), CReportLogDlg::eTemplateId, m_ReportDest, m_pUnit);
    if (dlg.RunModal())
        MakeInstLogReport(*this, dlg.GetStartTime());
}

// ---------------------------------------------------------------------------------------
// The record

void CInstLogView::Clear()
{
    m_ReportDest.Clear();
    std::fill(std::begin(m_aiChecks), std::end(m_aiChecks), std::int16_t{1});
    m_sFilterText.Clear();
}

std::uint32_t CInstLogView::GetSize()
{
    // Twelve of the 13 fixed bytes are the six 16-bit check values that WriteBody stores, so
    // another box would need two more.
    return m_ReportDest.GetSize() + static_cast<std::uint32_t>(m_sFilterText.GetStoredSize()) + 13;
}

std::int16_t CInstLogView::ReadBody(std::istream& is)
{
    std::uint8_t const ubVersion = GetStoredVersion();
    if (!m_ReportDest.Read(is))
        return 0;
    // Older records hold fewer values: version 2 has four, so boxes 4 and 5 read as 0 and end up
    // off, not at the default set by Clear.
    std::size_t const nValues = ubVersion <= 1 ? 3 : ubVersion == 2 ? 4 : ubVersion == 3 ? 5 : 6;
    for (std::size_t i = 0; i < CInstLogViewFactory::eCheckBoxes; ++i)
    {
        std::uint16_t uw = 0;
        if (i < nValues && !NStored::ReadU16(is, uw))
            return 0;
        // A box is on or off, whatever another writer stored.
        m_aiChecks[i] = uw != 0 ? 1 : 0;
    }
    m_sFilterText.Clear();
    // The filter text is stored from version 4 on; for older records it stays empty.
    if (ubVersion >= 4)
    {
        m_sFilterText.Read(is);
        if (!is)
            return 0;
    }
    return 1;
}

// The order of destination, checks and filter text must match ReadBody. A failed write leaves the
// stream in its error state, so one test at the end is enough.
std::int16_t CInstLogView::WriteBody(std::ostream& os)
{
    m_ReportDest.Write(os);
    for (std::int16_t iValue : m_aiChecks)
        NStored::WriteU16(os, static_cast<std::uint16_t>(iValue));
    m_sFilterText.Write(os);
    return os ? 1 : 0;
}
