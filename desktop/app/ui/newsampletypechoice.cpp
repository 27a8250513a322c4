/*
 * Fills the form with one button for each candidate type and shrinks the window to the rows in
 * use. The type list belongs to the caller and is read again when a button is pressed, so it must
 * outlive the dialog and keep its order. A button's id is its index in that list plus
 * eFirstPlaceholder, which is how OnTypeButton finds the type.
 */
#include "newsampletypechoice.h"

#include "appmainwnd.h"

namespace
{
struct SLookRow
{
    std::uint16_t m_uwType;
    CNewSampleTypeChoice::SButtonLook m_look;
};
SLookRow const s_aLooks[] = {{300, {201, 3104}},
                             {501, {202, 3105}},
                             {625, {210, 3106}},
                             {901, {219, 3107}},
                             {1401, {220, 3108}}};

std::uint32_t const s_uButtonStyle = 0x50010100u;
} // namespace

CNewSampleTypeChoice::CNewSampleTypeChoice(bool fWithCaption, std::vector<std::uint16_t>* pTypes)
    : CVXFormDialog(GetAppMainWnd(), eTemplateId), m_pTypes(pTypes), m_fWithCaption(fWithCaption)
{
}

CNewSampleTypeChoice::~CNewSampleTypeChoice() = default;

CNewSampleTypeChoice::SButtonLook CNewSampleTypeChoice::GetButtonLook(std::uint16_t uwType)
{
    for (SLookRow const& row : s_aLooks)
        if (row.m_uwType == uwType)
            return row.m_look;
    return {0, 0};
}

bool CNewSampleTypeChoice::BindFields()
{
    CWnd* pWnd = GetWnd();
    if (!pWnd)
        return false;
    if (m_fWithCaption)
        pWnd->SetWindowText(CStr(static_cast<unsigned int>(eCaptionText)).Text());
    CWinModel& model = pWnd->GetModel();
    SFontDesc font;
    // 120 tenths are 12 points, which makes 16 pixels at 96 pixels per inch.
    font.m_sFace = L"MS Shell Dlg 2";
    font.m_iPointHeight10 = 120;
    font.m_iHeight = 16;
    font.m_iAveCharWidth = 7;
    TFontHandle const hFont = model.FindOrCreateFont(font);
    // Candidates past the fifth get no button; a null list counts as empty.
    std::size_t const uiCount =
        m_pTypes ? std::min<std::size_t>(m_pTypes->size(), eMaxCandidates) : 0;
    for (std::size_t i = 0; i < uiCount; ++i)
    {
        SButtonLook const look = GetButtonLook((*m_pTypes)[i]);
        int const iId = eFirstPlaceholder + static_cast<int>(i);
        // The view owns its fields.
        auto* pButton = new CVXButtonField(this, iId, look.m_uIconId, s_uButtonStyle);
        if (CWnd* pButtonWnd = pButton->GetSafeWnd())
        {
            pButtonWnd->SetWindowText(look.m_uTextId ? CStr(look.m_uTextId).Text() : std::wstring());
            pButtonWnd->SendMessage(eWmSetFont, hFont, 0);
        }
        pButton->AddHandler(this, &CNewSampleTypeChoice::OnTypeButton, eEventClick, 0);
        AddField(pButton);
    }
    // Places without a candidate are hidden; with two candidates these are the ids 102 to 104.
    for (int i = eFirstPlaceholder + static_cast<int>(uiCount);
         i < eFirstPlaceholder + eMaxCandidates; ++i)
        if (CWnd* pPlace = pWnd->GetDlgItem(i))
            pPlace->ShowWindow(false);
    if (uiCount != eMaxCandidates)
    {
        // Room for the candidates' rows only.
        SRect rc = pWnd->GetRect();
        // The client area is taken as a margin of 4 and five equal rows. With a window height of
        // 230 and a client height of 204 a row is 40, so two candidates give 230 - 204 + 4 + 80 =
        // 110.
        unsigned int const uClient = static_cast<unsigned int>(pWnd->GetClientRect().Height());
        int const iHeight = rc.Height() - static_cast<int>(uClient) + 4 +
                            static_cast<int>(uiCount * ((uClient - 4u) / 5u));
        rc.m_bottom = rc.m_top + iHeight;
        pWnd->MoveWindow(rc);
    }
    return CVXFormDialog::BindFields();
}

int CNewSampleTypeChoice::OnTypeButton(zEvent* pEvent)
{
    int const iIndex = static_cast<int>(pEvent->m_nId) - eFirstPlaceholder;
    if (m_pTypes && iIndex >= 0 && iIndex < static_cast<int>(m_pTypes->size()))
    {
        // The type is set before OnOK ends the dialog, so that the caller finds it afterwards.
        m_nChosenType = (*m_pTypes)[static_cast<std::size_t>(iIndex)];
        OnOK();
    }
    return 1;
}
