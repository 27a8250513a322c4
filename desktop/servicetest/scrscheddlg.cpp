#include "scrschedule.h"

#include "checkfield.h"
#include "comboboxfield.h"
#include "datetimepicker.h"
#include "filecombos.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "formatter.h"
#include "listctrlfield.h"
#include "mainframebase.h"
#include "msgbox.h"
#include "radiofield.h"
#include "scrfamily.h"
#include "scrsample.h"
#include "scrsampleinfo.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace
{
constexpr std::array<std::uint16_t, 4> s_awCountdowns = {15, 30, 45, 60};
constexpr wchar_t const* s_pszTimeFormat = L"HH:mm:ss";

int CountdownIndex(std::uint16_t wMinutes)
{
    auto const it = std::find(s_awCountdowns.begin(), s_awCountdowns.end(), wMinutes);
    return it == s_awCountdowns.end() ? 0 : static_cast<int>(it - s_awCountdowns.begin());
}

void SetRowText(CWnd& list, int iRow, int iColumn, CStr const& s)
{
    std::wstring sText = s.Text();
    SLvItem item;
    item.m_uMask = eLvifText;
    item.m_iItem = iRow;
    item.m_iSubItem = iColumn;
    item.m_pszText = sText.data();
    list.SendMessage(iColumn == 0 ? eLvmInsertItem : eLvmSetItemText, static_cast<TWParam>(iRow),
                     reinterpret_cast<TLParam>(&item));
}
} // namespace

bool CScrScheduleDiagnosticData::Edit()
{
    CMainFrameBase* pMain = GetMainFrame();
    CScrSchedDiagDlg dialog(pMain ? pMain->GetSafeWnd() : nullptr, *this);
    return dialog.RunModal();
}

CScrSchedDiagDlg::CScrSchedDiagDlg(CWnd* pParent, CScrScheduleDiagnosticData& data)
    : CVXFormDialog(pParent, eTemplateId), m_data(data),
      m_iShown(static_cast<int>(
          std::min<std::uint32_t>(data.GetShownFrequency(), eOnceId - eMonthlyId))),
      m_iLoaded(m_iShown)
{
    m_pFrequency = new CVXRadioField(eMonthlyId, eOnceId, &m_iShown);
    AddField(m_pFrequency);
    m_pFrequency->AddHandler(this, &CScrSchedDiagDlg::OnFrequency, eEventClick, eMonthlyId);
    m_pWeekday = new CVXComboBoxField(eWeekdayId);
    AddField(m_pWeekday);
    m_pMonthDay = new CVXComboBoxField(eMonthDayId);
    AddField(m_pMonthDay);
    m_pTemplates = new CFileSelectComboField(
        eTemplateComboId,
        g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfo(eTemplateKind) : nullptr, &m_sChosen,
        GetServiceTestPattern(data.GetFamily()), false, CStr());
    AddField(m_pTemplates);
    auto const button = [this](int iId, int (CScrSchedDiagDlg::*pfn)(zEvent*))
    {
        auto* pButton = new CVXButtonField(iId);
        pButton->AddHandler(this, pfn, eEventClick, static_cast<std::uint32_t>(iId));
        AddField(pButton);
        return pButton;
    };
    button(eInsertId, &CScrSchedDiagDlg::OnInsert);
    m_pRemove = button(eRemoveId, &CScrSchedDiagDlg::OnRemove);
    m_pRemoveAll = button(eRemoveAllId, &CScrSchedDiagDlg::OnRemoveAll);
    m_pCountdown = new CVXComboBoxField(eCountdownId);
    AddField(m_pCountdown);
    m_pAsk = new CVXCheckField(eAskId, &m_wAsk);
    AddField(m_pAsk);
    m_pAsk->EnableWhenChecked(m_pCountdown, true);
    m_pList = new CVXListCtrlField(eListId, false, nullptr);
    m_pList->AddHandler(this, &CScrSchedDiagDlg::OnSelChange, eEventSelChange, eListId);
    AddField(m_pList);
}

bool CScrSchedDiagDlg::OnInitDialog()
{
    CreatePicker(eStartId);
    CreatePicker(eEndId);
    CVXFormDialog::OnInitDialog();
    for (unsigned int i = 0; i < 7; ++i)
        m_pWeekday->AddString(CStr(eFirstWeekdayText + i));
    for (int i = 1; i <= 31; ++i)
        m_pMonthDay->AddString(CStr(MakeFormat(L"%d") % i));
    for (std::uint16_t w : s_awCountdowns)
        m_pCountdown->AddString(CStr(MakeFormat(L"%d") % w));
    m_pWeekday->SetSelection(std::min<int>(m_data.GetWeekday(), 6), true);
    m_pMonthDay->SetSelection(std::min<int>(m_data.GetMonthDay(), 30), true);
    if (CWnd* pList = m_pList->GetWnd())
    {
        pList->SendMessage(eLvmSetExtendedStyle, 0, eLvsExGridLines | eLvsExFullRowSelect);
        int const cx = pList->GetClientRect().Width();
        struct SColumn
        {
            unsigned int m_uText;
            int m_cx;
            int m_iFmt;
        };
        SColumn const aColumns[] = {
            {eNameColumnText, cx * 3 / 5, eLvcfmtLeft},
            {eNumberColumnText, cx / 5, eLvcfmtCenter},
            {eSkippableColumnText, static_cast<int>(cx / 5 / 1.4), eLvcfmtCenter}};
        for (int i = 0; i < 3; ++i)
        {
            std::wstring sHeading = CStr(aColumns[i].m_uText).Text();
            SLvColumn column;
            column.m_uMask = eLvcfText | eLvcfWidth | eLvcfFmt;
            column.m_iFmt = aColumns[i].m_iFmt;
            column.m_cx = aColumns[i].m_cx;
            column.m_pszText = sHeading.data();
            column.m_iSubItem = i;
            pList->SendMessage(eLvmInsertColumn, static_cast<TWParam>(i),
                               reinterpret_cast<TLParam>(&column));
        }
    }
    // The first template is offered; the last entry is the browse entry.
    m_pTemplates->Refresh();
    if (m_pTemplates->GetCurSel() < 0 && m_pTemplates->GetCount() > 1)
        m_pTemplates->SetSelection(0, true);
    LoadEntry();
    return true;
}

void CScrSchedDiagDlg::CreatePicker(int iId)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    CWnd* pPlace = pWnd->GetDlgItem(iId);
    if (!pPlace)
        return;
    CWinModel& model = pWnd->GetModel();
    SCreateParams params;
    params.m_eKind = EWndKind::eDateTimePick;
    params.m_iId = iId;
    params.m_uStyle = eWsChild | eWsVisible | eWsTabStop;
    params.m_hParent = pWnd->GetHandle();
    params.m_sClassName = s_pszDateTimePickClass;
    params.m_rect = pPlace->GetRect();
    TWndHandle const hPlace = pPlace->GetHandle();
    TFontHandle const hFont = pWnd->GetFont();
    if (CWnd* pPicker = model.CreateWindow(params))
    {
        pPicker->SendMessage(eWmSetFont, static_cast<TWParam>(hFont));
        pPicker->SendMessage(eDtmSetFormat, 0, reinterpret_cast<TLParam>(s_pszTimeFormat));
    }
    model.DestroyWindow(hPlace);
}

CWnd* CScrSchedDiagDlg::GetPicker(int iId) const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? pWnd->GetDlgItem(iId) : nullptr;
}

void CScrSchedDiagDlg::SetPickerTime(int iId, TTime64 t)
{
    CWnd* pPicker = GetPicker(iId);
    std::time_t const tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!pPicker || !localtime_r(&tt, &tm))
        return;
    SSystemTime st;
    st.m_wYear = static_cast<std::uint16_t>(tm.tm_year + 1900);
    st.m_wMonth = static_cast<std::uint16_t>(tm.tm_mon + 1);
    st.m_wDay = static_cast<std::uint16_t>(tm.tm_mday);
    st.m_wDayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    st.m_wHour = static_cast<std::uint16_t>(tm.tm_hour);
    st.m_wMinute = static_cast<std::uint16_t>(tm.tm_min);
    st.m_wSecond = static_cast<std::uint16_t>(std::min(tm.tm_sec, 59));
    pPicker->SendMessage(eDtmSetSystemTime, 0, reinterpret_cast<TLParam>(&st));
}

TTime64 CScrSchedDiagDlg::GetPickerTime(int iId) const
{
    // Only the time of day counts: it is kept on the defaults' day.
    std::time_t const tDay =
        static_cast<std::time_t>(CScrScheduleDiagnosticData::DefaultWindowTime());
    std::tm tm{};
    localtime_r(&tDay, &tm);
    if (CWnd* pPicker = GetPicker(iId))
    {
        SSystemTime st;
        pPicker->SendMessage(eDtmGetSystemTime, 0, reinterpret_cast<TLParam>(&st));
        tm.tm_hour = st.m_wHour;
        tm.tm_min = st.m_wMinute;
        tm.tm_sec = st.m_wSecond;
    }
    tm.tm_isdst = -1;
    return static_cast<TTime64>(std::mktime(&tm));
}

void CScrSchedDiagDlg::LoadEntry()
{
    m_iLoaded = m_iShown;
    SScheduleEntry const& entry = m_data.GetEntry(m_iLoaded);
    SetPickerTime(eStartId, entry.m_tStart);
    SetPickerTime(eEndId, entry.m_tEnd);
    m_wAsk = entry.m_wAsk ? 1 : 0;
    m_pAsk->Refresh();
    m_pCountdown->SetSelection(CountdownIndex(entry.m_wCountdown), true);
    FillList(0);
}

void CScrSchedDiagDlg::StoreEntry()
{
    SScheduleEntry& entry = m_data.EditEntry(m_iLoaded);
    entry.m_tStart = GetPickerTime(eStartId);
    entry.m_tEnd = GetPickerTime(eEndId);
    m_pAsk->Commit();
    entry.m_wAsk = m_wAsk;
    int const i = m_pCountdown->GetCurSel();
    entry.m_wCountdown = s_awCountdowns[static_cast<std::size_t>(
        std::clamp(i, 0, static_cast<int>(s_awCountdowns.size()) - 1))];
}

void CScrSchedDiagDlg::FillList(int iSelect)
{
    CWnd* pList = m_pList->GetWnd();
    if (!pList)
        return;
    pList->SendMessage(eLvmDeleteAllItems);
    std::vector<CFileSpec>& files = m_data.EditEntry(m_iLoaded).m_files;
    int iRow = 0;
    for (CFileSpec& file : files)
    {
        CFileManager* pManager = GetDocumentFileManager();
        SetRowText(*pList, iRow, 0, pManager ? pManager->GetCachedAttribute(file, 4) : CStr());
        CScrSample document(m_data.GetFamily(), GetDocumentFileManager(), file,
                            CCoordSubset::eModeReadOnly, false);
        if (document.IsOpened())
        {
            CScrSampleInfo const& info = document.GetInfo();
            SetRowText(*pList, iRow, 1, CStr(MakeFormat(L"%d") % info.m_wNumber));
            SetRowText(*pList, iRow, 2, info.m_wSkippable ? CStr(L"\u2714") : CStr());
        }
        ++iRow;
    }
    SetRowText(*pList, iRow, 0, CStr());
    SelectRow(std::clamp(iSelect, 0, iRow));
}

void CScrSchedDiagDlg::SelectRow(int iRow)
{
    if (CWnd* pList = m_pList->GetWnd())
    {
        SLvItem select;
        select.m_uState = eLvisSelected | eLvisFocused;
        select.m_uStateMask = eLvisSelected | eLvisFocused;
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(iRow),
                           reinterpret_cast<TLParam>(&select));
    }
    UpdateControls();
}

int CScrSchedDiagDlg::GetActiveRow() const
{
    CWnd* pList = m_pList->GetWnd();
    if (!pList)
        return 0;
    auto const i = static_cast<int>(
        pList->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected));
    return i < 0 ? 0 : i;
}

void CScrSchedDiagDlg::UpdateControls()
{
    auto const uiFiles = m_data.GetFileCount(m_iLoaded);
    m_pRemove->Enable(static_cast<std::size_t>(GetActiveRow()) < uiFiles);
    m_pRemoveAll->Enable(uiFiles != 0);
    m_pWeekday->Enable(m_iShown == CUnitDiagSchedule::eWeekly);
    m_pMonthDay->Enable(m_iShown == CUnitDiagSchedule::eMonthly);
}

int CScrSchedDiagDlg::OnFrequency(zEvent*)
{
    if (m_iShown == m_iLoaded)
        return 1;
    StoreEntry();
    LoadEntry();
    return 1;
}

int CScrSchedDiagDlg::OnSelChange(zEvent*)
{
    UpdateControls();
    return 1;
}

int CScrSchedDiagDlg::OnInsert(zEvent*)
{
    CFileSpec file;
    if (!m_pTemplates->GetSelectedFile(file) || file.IsEmpty())
        return 1;
    std::vector<CFileSpec>& files = m_data.EditEntry(m_iLoaded).m_files;
    int const iAt = std::min(GetActiveRow(), static_cast<int>(files.size()));
    files.insert(files.begin() + iAt, file);
    FillList(iAt + 1);
    return 1;
}

int CScrSchedDiagDlg::OnRemove(zEvent*)
{
    std::vector<CFileSpec>& files = m_data.EditEntry(m_iLoaded).m_files;
    int const i = GetActiveRow();
    if (i >= static_cast<int>(files.size()))
        return 1;
    files.erase(files.begin() + i);
    FillList(i);
    return 1;
}

int CScrSchedDiagDlg::OnRemoveAll(zEvent*)
{
    std::vector<CFileSpec>& files = m_data.EditEntry(m_iLoaded).m_files;
    if (files.empty())
        return 1;
    CMsgBox box;
    box.AskYesNo(eRemoveAllText, GetSafeWnd());
    if (!box.IsYes())
        return 1;
    files.clear();
    FillList(0);
    return 1;
}

void CScrSchedDiagDlg::OnOK()
{
    StoreEntry();
    m_data.SetShownFrequency(static_cast<std::uint32_t>(m_iLoaded));
    int const iWeekday = m_pWeekday->GetCurSel();
    int const iDay = m_pMonthDay->GetCurSel();
    if (iWeekday >= 0)
        m_data.SetWeekday(static_cast<std::uint16_t>(iWeekday));
    if (iDay >= 0)
        m_data.SetMonthDay(static_cast<std::uint16_t>(iDay));
    for (int i = 0; i < CUnitDiagSchedule::eEntryCount; ++i)
        m_data.SetStarted(i, false);
    CVXFormDialog::OnOK();
}
