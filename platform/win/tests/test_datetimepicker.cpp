// The date-time picker: the text of a format, what the program sets and reads, the keys a
// person steps and types a date with (fields wrap, the day follows the month, each change
// told to the parent), refused dates, and how it is painted with the selected field.
#include "datetimepicker.h"
#include "winpaint.h"
#include "wintesting.h"

#include <algorithm>

namespace
{
constexpr int s_iPickerParent = 1;
constexpr int s_iPickerControl = 1000;

SSystemTime Date(int iYear, int iMonth, int iDay, int iHour = 0, int iMinute = 0, int iSecond = 0)
{
    SSystemTime st;
    st.m_wYear = static_cast<std::uint16_t>(iYear);
    st.m_wMonth = static_cast<std::uint16_t>(iMonth);
    st.m_wDay = static_cast<std::uint16_t>(iDay);
    st.m_wHour = static_cast<std::uint16_t>(iHour);
    st.m_wMinute = static_cast<std::uint16_t>(iMinute);
    st.m_wSecond = static_cast<std::uint16_t>(iSecond);
    return st;
}

class CDateTimePickTest : public CWinTest
{
protected:
    CDateTimePickTest()
    {
        m_pTop = Create(EWndKind::eGeneric, s_iPickerParent, 0);
        m_pTop->Hook(&m_parent);
        SCreateParams p;
        p.m_eKind = EWndKind::eDateTimePick;
        p.m_iId = s_iPickerControl;
        p.m_uStyle = eWsChild | eWsVisible | eWsTabStop;
        p.m_rect = SRect{10, 10, 130, 32};
        p.m_hParent = m_pTop->GetHandle();
        m_pCtl = m_model.CreateWindow(p);
        SetFormat(L"MM/dd/yyyy");
        Set(Date(2024, 1, 31));
        m_model.SetFocus(m_pCtl->GetHandle());
    }
    ~CDateTimePickTest() override { m_pTop->Unhook(&m_parent); }

    void SetFormat(wchar_t const* psz)
    {
        m_pCtl->SendMessage(eDtmSetFormat, 0, reinterpret_cast<TLParam>(psz));
    }
    TLResult Set(SSystemTime const& st)
    {
        return m_pCtl->SendMessage(eDtmSetSystemTime, 0, reinterpret_cast<TLParam>(&st));
    }
    SSystemTime Get()
    {
        SSystemTime st;
        m_pCtl->SendMessage(eDtmGetSystemTime, 0, reinterpret_cast<TLParam>(&st));
        return st;
    }
    void Play()
    {
        SInputEvent e;
        while (m_input.NextInput(e))
        {
            m_model.ApplyInput(e);
            m_model.PumpMessages();
        }
    }

    // The parent's record of the picker's change notifications.
    struct CParent : CWndHook
    {
        std::vector<std::wstring> m_aChanges; // the date as told, in MM/dd/yyyy
        TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
        {
            if (msg.m_uMsg == eWmNotify)
            {
                auto const* pNm = reinterpret_cast<SNmDateTimeChange const*>(msg.m_lParam);
                if (pNm->m_hdr.m_iCode == eDtnDateTimeChange)
                    m_aChanges.push_back(FormatDateTime(L"MM/dd/yyyy", pNm->m_st));
                return 0;
            }
            return next(msg);
        }
    } m_parent;
    CWnd* m_pTop = nullptr;
    CWnd* m_pCtl = nullptr;
};

TEST(DateTimeFormat, EveryFieldAndQuotedTextIsShown)
{
    struct SCase
    {
        wchar_t const* m_pszFormat;
        wchar_t const* m_pszText;
    };
    SSystemTime const st = Date(2024, 3, 5, 14, 2, 9);
    SCase const aCases[] = {
        {L"MM/dd/yyyy", L"03/05/2024"}, {L"M/d/yy", L"3/5/24"},     {L"M/d/y", L"3/5/24"},
        {L"HH:mm:ss", L"14:02:09"},     {L"h:m:s tt", L"2:2:9 PM"}, {L"hh t", L"02 P"},
        {L"'Day' d", L"Day 5"},         {L"d''M", L"5'3"},          {L"", L""},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(FormatDateTime(c.m_pszFormat, st), c.m_pszText);
    EXPECT_EQ(FormatDateTime(L"hh tt", Date(2024, 3, 5, 0)), L"12 AM");
}

TEST_F(CDateTimePickTest, TheWindowTextIsTheDateInTheFormatSet)
{
    EXPECT_EQ(m_pCtl->GetText(), L"01/31/2024");
    EXPECT_EQ(m_pCtl->GetClassName(), s_pszDateTimePickClass);
    SetFormat(nullptr);
    EXPECT_EQ(m_pCtl->GetText(), L"1/31/2024");
    SSystemTime const st = Get();
    EXPECT_EQ(st.m_wYear, 2024);
    EXPECT_EQ(st.m_wMonth, 1);
    EXPECT_EQ(st.m_wDay, 31);
    EXPECT_EQ(st.m_wDayOfWeek, 3);            // a Wednesday
    EXPECT_TRUE(m_parent.m_aChanges.empty()); // the program's own setting is not told
}

TEST_F(CDateTimePickTest, ADateThatDoesNotExistIsRefusedAndTheOldOneKept)
{
    for (SSystemTime const& st : {Date(2023, 2, 29), Date(2024, 13, 1), Date(2024, 0, 1),
                                  Date(1600, 1, 1), Date(2024, 4, 31), Date(2024, 1, 1, 24)})
        EXPECT_EQ(Set(st), 0);
    EXPECT_EQ(Set(Date(2024, 2, 29)), 1);
    EXPECT_EQ(m_pCtl->GetText(), L"02/29/2024");
}

TEST_F(CDateTimePickTest, ArrowsStepTheSelectedFieldAndTheDayFollowsTheMonth)
{
    struct SCase
    {
        std::vector<unsigned int> m_aKeys;
        wchar_t const* m_pszText;
    };
    SCase const aCases[] = {
        {{eVkUp}, L"02/29/2024"},           // 31 January to February: its last day
        {{eVkDown}, L"12/31/2024"},         // the month wraps, the year stays
        {{eVkRight, eVkUp}, L"01/01/2024"}, // the day wraps in its month
        {{eVkRight, eVkRight, eVkDown}, L"01/31/2023"},
        {{eVkRight, eVkRight, eVkRight, eVkUp}, L"01/31/2025"}, // Right stops at the last
        {{eVkLeft, eVkUp}, L"02/29/2024"},                      // Left stops at the first
    };
    for (SCase const& c : aCases)
    {
        Set(Date(2024, 1, 31));
        // Each case starts at the first field.
        while (DateTimePickStateOf(*m_pCtl)->m_iSelected > 0)
            m_pCtl->SendMessage(eWmKeyDown, eVkLeft);
        m_parent.m_aChanges.clear();
        for (unsigned int uKey : c.m_aKeys)
            m_input.Key(uKey);
        Play();
        EXPECT_EQ(m_pCtl->GetText(), c.m_pszText) << c.m_aKeys.size();
        ASSERT_FALSE(m_parent.m_aChanges.empty());
        EXPECT_EQ(m_parent.m_aChanges.back(), c.m_pszText);
    }
}

TEST_F(CDateTimePickTest, TypedDigitsFillAFieldAndMoveOn)
{
    m_input.Type(L"07").Type(L"04").Type(L"1999");
    Play();
    EXPECT_EQ(m_pCtl->GetText(), L"07/04/1999");
    EXPECT_EQ(Get().m_wDayOfWeek, 0); // a Sunday
    // A day beyond the month is cut to its last day; letters are ignored.
    Set(Date(2024, 2, 1));
    while (DateTimePickStateOf(*m_pCtl)->m_iSelected > 0)
        m_pCtl->SendMessage(eWmKeyDown, eVkLeft);
    m_pCtl->SendMessage(eWmKeyDown, eVkRight);
    m_input.Type(L"x39");
    Play();
    EXPECT_EQ(m_pCtl->GetText(), L"02/29/2024");
}

TEST_F(CDateTimePickTest, ThePaintShowsTheSelectedFieldOnlyWithTheFocus)
{
    auto const highlighted = [this]
    {
        CRecordingDC dc;
        PaintWindow(*m_pCtl, dc);
        std::vector<std::wstring> a;
        std::vector<SDrawOp> const& ops = dc.Ops();
        for (std::size_t i = 1; i < ops.size(); ++i)
            if (ops[i].m_eKind == SDrawOp::eText && ops[i - 1].m_eKind == SDrawOp::eFill &&
                ops[i - 1].m_cr == s_crHighlight)
                a.push_back(ops[i].m_sText);
        return a;
    };
    EXPECT_EQ(highlighted(), std::vector<std::wstring>{L"01"});
    m_pCtl->SendMessage(eWmKeyDown, eVkRight);
    EXPECT_EQ(highlighted(), std::vector<std::wstring>{L"31"});
    m_model.SetFocus(m_pTop->GetHandle());
    EXPECT_TRUE(highlighted().empty());
}
} // namespace
