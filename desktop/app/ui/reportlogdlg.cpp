/*
 * Takes a day from the person, turns it into a start time, and lets them edit where the report
 * goes. The constructors set the form up on a working copy of the destination, OnInitDialog puts a
 * date picker into the form and fills it, and OnOK reads the picker back as text. A day travels as
 * seconds since 1970: the unit's settings hold it as decimal text, the picker gets it as local
 * calendar parts, and ParsePickedDate turns the picked text into local midnight. Nothing reaches
 * the caller's destination or the unit until the base class has accepted the form.
 */
#include "reportlogdlg.h"

#include "datetimepicker.h"
#include "instunitif.h"
#include "msgbox.h"
#include "reportdesthooks.h"

#include <ctime>
#include <cwchar>
#include <string>

namespace
{
// The picker as a field of the form, so that it takes part in the focus and tab order; its
// value is read back by the dialog.
class CDatePickerField : public CSubclassWnd, public CVXField
{
public:
    explicit CDatePickerField(int iControlId) : CVXField(iControlId) {}
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }
};

CStr const& StartDateKey()
{
    static CStr const s_sKey(L"LogStartDate");
    return s_sKey;
}

CStr DecimalText(std::int64_t iValue)
{
    return CStr(std::to_wstring(iValue));
}

// A whole decimal number and nothing else; false otherwise.
bool ParseDecimal(std::wstring const& s, long long& iValue)
{
    // At most 18 characters keep the value inside 64 bits, whose largest number has 19 digits, so
    // std::stoll cannot throw for range.
    if (s.empty() || s.size() > 18)
        return false;
    std::size_t i = s[0] == L'-' ? 1 : 0;
    if (i == s.size())
        return false;
    // Checked by hand because std::stoll alone would also take leading blanks, a plus sign or
    // trailing text: "12a" would read as 12.
    for (std::size_t j = i; j < s.size(); ++j)
        if (s[j] < L'0' || s[j] > L'9')
            return false;
    iValue = std::stoll(s);
    return true;
}
} // namespace

CReportLogDlg::CReportLogDlg(CWnd* pParent, int iTemplateId, CReportDest& dest,
                             std::shared_ptr<CInstUnitIf> pUnit)
    : CMessageFormDlg(pParent, iTemplateId), m_WorkDest(dest), m_Dest(dest),
      m_pUnit(std::move(pUnit))
{
    // The day is what the user came for: the picker has the focus first.
    auto* pPickerField = new CDatePickerField(ePickerId);
    AddField(pPickerField);
    SetCurrentField(pPickerField);
    // The sub-editor works on m_WorkDest, not on the caller's object, so a cancelled dialog has
    // nothing to undo. Without a sub-editor the form asks for the day only.
    if (CSubEditor* pEditor = CreateReportDestSubEditorHooked(m_WorkDest, this))
        AddSubEditor(pEditor);
}

CReportLogDlg::CReportLogDlg(CWnd* pParent, int iTemplateId, CReportDest& dest,
                             std::shared_ptr<CInstUnitIf> pUnit, unsigned int uiCaptionTextId)
    : CReportLogDlg(pParent, iTemplateId, dest, std::move(pUnit))
{
    m_uiCaptionTextId = uiCaptionTextId;
    m_sCaption = CStr(uiCaptionTextId);
}

CReportLogDlg::~CReportLogDlg() = default;

// Looks the picker up by its handle on each call rather than keeping a pointer; null while the
// dialog has no window.
CWnd* CReportLogDlg::GetPicker() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? pWnd->GetModel().FromHandle(m_hPicker) : nullptr;
}

// Builds the picker before the base class initialises the form, so that the control with id 1000
// is already the picker by then. The time is set last.
bool CReportLogDlg::OnInitDialog()
{
    CWnd* pWnd = GetSafeWnd();
    if (pWnd)
    {
        CWinModel& model = pWnd->GetModel();
        SCreateParams params;
        params.m_eKind = EWndKind::eDateTimePick;
        params.m_iId = ePickerId;
        params.m_uStyle = eWsChild | eWsVisible | eWsTabStop;
        params.m_hParent = pWnd->GetHandle();
        params.m_sClassName = s_pszDateTimePickClass;
        params.m_rect = SRect{7, 7, 120, 21};
        TWndHandle hAfter = 0;
        if (CWnd* pPlace = pWnd->GetDlgItem(ePickerId))
        {
            // The placeholder's rectangle is copied before the control is destroyed; the fixed
            // rectangle above serves only a template without control 1000.
            params.m_rect = pPlace->GetRect();
            hAfter = pPlace->GetHandle();
        }
        TFontHandle const hFont = pWnd->GetFont();
        if (hAfter)
            model.DestroyWindow(hAfter);
        if (CWnd* pPicker = model.CreateWindow(params))
        {
            m_hPicker = pPicker->GetHandle();
            // First in the tab order, where the day is asked before the destination.
            model.PlaceInZOrder(m_hPicker, true);
            pPicker->SendMessage(eWmSetFont, static_cast<TWParam>(hFont));
        }
    }
    bool const fResult = CMessageFormDlg::OnInitDialog();

    // The starting day is 31 days before now (31 * 86400 = 2678400 seconds) unless the unit
    // remembers another one.
    std::int64_t const iDefault = static_cast<std::int64_t>(std::time(nullptr)) - eDefaultSpan;
    std::int64_t iStart = iDefault;
    if (m_pUnit)
    {
        CStr sValue;
        m_pUnit->ReadSetting(StartDateKey(), sValue, DecimalText(iDefault));
        long long iStored = 0;
        // A stored text that is no number, or is zero or negative, leaves the default in place.
        if (ParseDecimal(sValue.Text(), iStored) && iStored > 0)
            iStart = iStored;
    }
    SetPickerTime(iStart);
    return fResult;
}

// Splits the time into local calendar parts, the counterpart of the local midnight that
// ParsePickedDate makes. Leaves the picker unchanged when there is none or the time cannot be
// converted.
void CReportLogDlg::SetPickerTime(std::int64_t iTime)
{
    CWnd* pPicker = GetPicker();
    if (!pPicker)
        return;
    std::time_t const t = static_cast<std::time_t>(iTime);
    std::tm tmLocal{};
    if (!localtime_r(&t, &tmLocal))
        return;
    SSystemTime st;
    st.m_wYear = static_cast<std::uint16_t>(tmLocal.tm_year + 1900);
    st.m_wMonth = static_cast<std::uint16_t>(tmLocal.tm_mon + 1);
    st.m_wDay = static_cast<std::uint16_t>(tmLocal.tm_mday);
    st.m_wHour = static_cast<std::uint16_t>(tmLocal.tm_hour);
    st.m_wMinute = static_cast<std::uint16_t>(tmLocal.tm_min);
    // std::tm allows second 60 for a leap second; it is held at 59.
    st.m_wSecond = static_cast<std::uint16_t>(std::min(tmLocal.tm_sec, 59));
    pPicker->SendMessage(eDtmSetSystemTime, 0, reinterpret_cast<TLParam>(&st));
}

// Cuts the text at its two slashes: in "03/15/2024" they are at 2 and 5, giving 3, 15 and 2024,
// stored as month 2 and year 124. uiTextId is set before each group of checks, so it has a meaning
// only when the answer is false.
bool CReportLogDlg::ParsePickedDate(CStr const& sText, std::int64_t& iTime, unsigned int& uiTextId)
{
    std::wstring const s = sText.Text();
    std::size_t const iFirst = s.find(L'/');
    std::size_t const iSecond = iFirst == std::wstring::npos ? iFirst : s.find(L'/', iFirst + 1);
    long long iMonth = 0;
    long long iDay = 0;
    long long iYear = 0;
    uiTextId = eBadDateText;
    // The test for a missing slash must come first: the substr calls after it rely on both
    // positions being found.
    if (iSecond == std::wstring::npos || !ParseDecimal(s.substr(0, iFirst), iMonth) ||
        !ParseDecimal(s.substr(iFirst + 1, iSecond - iFirst - 1), iDay) ||
        !ParseDecimal(s.substr(iSecond + 1), iYear))
        return false;
    if (iYear < 1900 || iYear > 9999 || iMonth < 1 || iMonth > 12 || iDay < 1 || iDay > 31)
        return false;
    std::tm tmDay{};
    tmDay.tm_year = static_cast<int>(iYear - 1900);
    tmDay.tm_mon = static_cast<int>(iMonth - 1);
    tmDay.tm_mday = static_cast<int>(iDay);
    tmDay.tm_isdst = -1; // the system decides on daylight saving
    std::time_t const t = std::mktime(&tmDay);
    uiTextId = eBadTimeText;
    if (t == static_cast<std::time_t>(-1))
        return false;
    iTime = static_cast<std::int64_t>(t);
    return true;
}

// Each early return leaves the dialog open with nothing kept. The date is checked before the base
// class runs, since a bad one must stop the form from closing.
void CReportLogDlg::OnOK()
{
    for (CSubEditor* pEditor : m_subEditors)
        if (pEditor->HasError())
            return;
    CWnd* pPicker = GetPicker();
    if (!pPicker)
        return;
    // Sets the text to the month, day, year order that ParsePickedDate expects, whatever the
    // picker showed until now.
    pPicker->SendMessage(eDtmSetFormat, 0, reinterpret_cast<TLParam>(L"MM/dd/yyyy"));
    std::int64_t iTime = 0;
    unsigned int uiTextId = 0;
    if (!ParsePickedDate(CStr(pPicker->GetText()), iTime, uiTextId))
    {
        CMsgBox().Show(uiTextId, GetSafeWnd());
        return;
    }
    // The fields commit first; the date and the destination are kept only once accepted.
    CMessageFormDlg::OnOK();
    // The base class may have refused the form, or the dialog may be ending as cancelled; neither
    // may change the results.
    if (!IsClosing() || IsCancelled())
        return;
    m_iStartTime = iTime;
    // A negative time, from a day before 1970, still goes to GetStartTime but is not remembered.
    if (m_pUnit && iTime >= 0)
        m_pUnit->WriteSetting(StartDateKey(), DecimalText(iTime));
    m_Dest.Assign(m_WorkDest);
}
