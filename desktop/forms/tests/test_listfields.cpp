// List, combo and list-view fields on a plain owner window with controls made in code: what
// each kind shows after binding, and the events it fires for a person's input.
#include "baseview.h"
#include "comboboxfield.h"
#include "fancylist.h"
#include "formstesting.h"
#include "listboxfield.h"
#include "listctrlfield.h"
#include "redrawlock.h"
#include "winlists.h"
#include "winpaint.h"

#include <string>
#include <vector>

namespace
{
constexpr int s_iListId = 30;

// The owner view; it logs commits that mark it modified and the events of its fields, as
// "kind:param", in order.
class CListOwner : public CSubclassWnd, public CVXBaseView
{
public:
    explicit CListOwner(CWinModel& model)
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = SRect{0, 0, 400, 300};
        CreateWindow(model, params);
    }
    CWnd* GetWnd() override { return GetSafeWnd(); }
    void SetModified(bool f) override
    {
        if (f)
            m_log.push_back("modified");
        CVXBaseView::SetModified(f);
    }
    CWnd* AddList(EWndKind eKind, std::uint32_t uStyle, int cy = 100)
    {
        SCreateParams params;
        params.m_eKind = eKind;
        params.m_iId = s_iListId;
        params.m_uStyle = eWsChild | eWsVisible | eWsTabStop | uStyle;
        params.m_rect = SRect{10, 10, 210, 10 + cy};
        params.m_hParent = GetSafeHwnd();
        return GetModel()->CreateWindow(params);
    }
    void Listen(CVXField* pField)
    {
        pField->AddHandler(this, &CListOwner::OnEvent<eEventClick>, eEventClick, 0);
        pField->AddHandler(this, &CListOwner::OnEvent<eEventSelChange>, eEventSelChange, 0);
        pField->AddHandler(this, &CListOwner::OnEvent<eEventDblClick>, eEventDblClick, 0);
        pField->AddHandler(this, &CListOwner::OnEvent<eEventCheckChange>, eEventCheckChange, 0);
    }
    template <int iKind> int OnEvent(zEvent* p)
    {
        m_log.push_back(std::to_string(iKind) + ":" +
                        std::to_string(static_cast<int>(p->m_nParam)));
        return 0;
    }

    std::vector<std::string> m_log;
};

class CListFieldTest : public CFormsTest
{
protected:
    CListFieldTest() : m_owner(m_model) {}

    void Play()
    {
        SInputEvent e;
        while (m_input.NextInput(e))
        {
            m_model.ApplyInput(e);
            m_model.PumpMessages();
        }
    }
    // Bound to the three items one, two (added selected) and three.
    template <class TField>
    TField* BindThree(TField* pField, CWnd*& pCtl, EWndKind eKind, std::uint32_t uStyle)
    {
        pField->AddItemData(CStr(L"one"), 11, false);
        pField->AddItemData(CStr(L"two"), 22, true);
        pField->AddItemData(CStr(L"three"), 33, false);
        m_owner.AddField(pField);
        m_owner.Listen(pField);
        pCtl = m_owner.AddList(eKind, uStyle);
        EXPECT_TRUE(m_owner.BindFields());
        return pField;
    }
    std::vector<std::wstring> Texts(CVXListBoxBase& field)
    {
        std::vector<std::wstring> texts;
        for (int i = 0; i < field.GetCount(); ++i)
            texts.push_back(field.GetItemText(i).Text());
        return texts;
    }

    CListOwner m_owner;
};

// ---------------------------------------------------------------------------------------
// Items added before binding

struct SPendingCase
{
    char const* m_pszName;
    EWndKind m_eKind;
    bool m_fNotifyFirst;       // the form turns the list's notifications on before binding
    int m_iCurSel;             // the field's selection after binding
    std::vector<int> m_marked; // selected rows (list box), checked ones (check-list box)
};

class CPendingCases : public CListFieldTest, public testing::WithParamInterface<SPendingCase>
{
};

TEST_P(CPendingCases, MoveIntoTheControlInOrder)
{
    SPendingCase const& c = GetParam();
    CVXListBoxBase* pField = nullptr;
    if (c.m_eKind == EWndKind::eComboBox)
        pField = new CVXComboBoxField(s_iListId);
    else if (c.m_eKind == EWndKind::eCheckListBox)
        pField = new CVXCheckListBoxField(s_iListId);
    else
    {
        auto* pList = new CVXListBoxField(s_iListId);
        pList->SetNotifications(c.m_fNotifyFirst);
        pField = pList;
    }
    CWnd* pCtl = nullptr;
    BindThree(pField, pCtl, c.m_eKind, c.m_eKind == EWndKind::eComboBox ? eCbsDropDownList : 0);
    EXPECT_TRUE(pField->GetPendingItems().empty());
    EXPECT_EQ(Texts(*pField), (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_EQ(pField->GetItemData(2), 33u);
    EXPECT_EQ(pField->GetCurSel(), c.m_iCurSel);
    std::vector<int> marked;
    for (int i = 0; i < 3; ++i)
    {
        bool const fMarked = c.m_eKind == EWndKind::eCheckListBox
                                 ? static_cast<CVXCheckListBoxField*>(pField)->IsItemChecked(i)
                                 : pField->IsSelected(i);
        if (fMarked)
            marked.push_back(i);
    }
    EXPECT_EQ(marked, c.m_marked);
    EXPECT_FALSE(m_owner.IsModified()); // binding loads, it does not edit
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CPendingCases,
    testing::Values(SPendingCase{"ListBoxNotifyingBeforeBinding", EWndKind::eListBox, true, 1, {1}},
                    SPendingCase{"ListBoxRefusesWhileSilent", EWndKind::eListBox, false, -1, {}},
                    SPendingCase{"CheckListBoxChecks", EWndKind::eCheckListBox, false, 0, {1}},
                    SPendingCase{"ComboBoxSelects", EWndKind::eComboBox, false, 1, {1}}),
    [](testing::TestParamInfo<SPendingCase> const& info) { return info.param.m_pszName; });

TEST_F(CListFieldTest, EqualTextsShareTheFirstIndex)
{
    auto* pField = new CVXComboBoxField(s_iListId);
    pField->AddItemValue(CStr(L"same"), 1, false);
    pField->AddItemValue(CStr(L"Same"), 2, true);
    m_owner.AddField(pField);
    m_owner.AddList(EWndKind::eComboBox, eCbsDropDownList);
    m_owner.BindFields();
    EXPECT_EQ(pField->GetCount(), 2);
    EXPECT_EQ(pField->GetItemValue(0), 2u);
    EXPECT_EQ(pField->GetItemValue(1), 0u);
    EXPECT_EQ(pField->GetCurSel(), 0);
}

// ---------------------------------------------------------------------------------------
// Combo boxes

enum class EFlavour : short
{
    eLow = 10,
    eMid = 20,
    eHigh = 30,
    eTop = 40
};

TEST_F(CListFieldTest, TypedComboShowsItsValueAndCommitsTheChoice)
{
    EFlavour eBound = EFlavour::eHigh;
    auto* pField = new CVXComboBoxTypedField<EFlavour>(s_iListId, &eBound);
    for (EFlavour e : {EFlavour::eLow, EFlavour::eMid, EFlavour::eHigh, EFlavour::eTop})
        pField->AddItemData(CStr(std::to_wstring(static_cast<int>(e))), static_cast<unsigned>(e),
                            false);
    m_owner.AddField(pField);
    CWnd* pCombo = m_owner.AddList(EWndKind::eComboBox, eCbsDropDownList);
    m_owner.BindFields();
    EXPECT_EQ(pField->GetCurSel(), 2);
    EXPECT_EQ(pCombo->GetText(), L"30");
    EXPECT_EQ(eBound, EFlavour::eHigh);

    m_model.SetFocus(pCombo->GetHandle());
    m_input.Key(eVkUp);
    Play();
    EXPECT_EQ(pField->GetCurSel(), 1);
    EXPECT_EQ(eBound, EFlavour::eMid);
    EXPECT_TRUE(m_owner.IsModified());
}

TEST_F(CListFieldTest, TypedComboTakesThePendingChoiceAsItsValue)
{
    int iBound = 7;
    auto* pField = new CVXComboBoxTypedField<int>(s_iListId, &iBound);
    pField->AddItemData(CStr(L"a"), 5, false);
    pField->AddItemData(CStr(L"b"), 6, true);
    m_owner.AddField(pField);
    m_owner.AddList(EWndKind::eComboBox, eCbsDropDownList);
    m_owner.BindFields();
    EXPECT_EQ(iBound, 6);
    EXPECT_EQ(pField->GetCurSel(), 1);
}

class CDropCountingCombo : public CVXComboBoxField
{
public:
    using CVXComboBoxField::CVXComboBoxField;
    void OnDropDown() override { ++m_iDrops; }
    int m_iDrops = 0;
};

TEST_F(CListFieldTest, ComboFiresClicksWhenItsListDropsDown)
{
    for (bool fFireClicks : {true, false})
    {
        SCOPED_TRACE(fFireClicks ? "fire clicks" : "no clicks");
        CListOwner owner(m_model);
        auto* pField = new CDropCountingCombo(s_iListId);
        pField->m_fFireClicks = fFireClicks;
        pField->AddItem(CStr(L"one"));
        pField->AddItem(CStr(L"two"));
        owner.AddField(pField);
        owner.Listen(pField);
        CWnd* pCombo = owner.AddList(EWndKind::eComboBox, eCbsDropDownList, 80);
        owner.BindFields();
        m_model.SetFocus(pCombo->GetHandle());
        m_input.Key(eVkF4).Key(eVkDown).Key(eVkReturn);
        Play();
        std::vector<std::string> const expected =
            fFireClicks ? std::vector<std::string>{"1:-1", "modified", "3:0"}
                        : std::vector<std::string>{"modified", "3:0"};
        EXPECT_EQ(owner.m_log, expected);
        EXPECT_EQ(pField->m_iDrops, fFireClicks ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------------------
// Check-list and list boxes

TEST_F(CListFieldTest, CheckListFiresKindSevenAfterTheCommit)
{
    CWnd* pCtl = nullptr;
    auto* pField =
        BindThree(new CVXCheckListBoxField(s_iListId), pCtl, EWndKind::eCheckListBox, eLbsNotify);
    EXPECT_TRUE(pCtl->GetStyle() & eLbsOwnerDrawFixed);
    m_model.SetFocus(pCtl->GetHandle());
    m_input.Key(eVkDown).Key(eVkDown).Key(eVkSpace);
    Play();
    EXPECT_TRUE(pField->IsItemChecked(2));
    EXPECT_EQ(m_owner.m_log, (std::vector<std::string>{"3:1", "3:2", "modified", "7:2"}));
}

TEST_F(CListFieldTest, DisabledListBoxIsSilentUntilItsFlagIsSet)
{
    auto* pField = new CVXListBoxField(s_iListId);
    pField->Disable();
    CWnd* pCtl = nullptr;
    BindThree(pField, pCtl, EWndKind::eListBox, eLbsNotify);
    EXPECT_FALSE(pField->GetNotifications());
    pField->Enable(true);
    m_model.SetFocus(pCtl->GetHandle());
    m_input.Key(eVkDown).Call([&] { pField->SetNotifications(true); }).Key(eVkDown);
    Play();
    EXPECT_EQ(m_owner.m_log, (std::vector<std::string>{"modified", "3:2"}));
    EXPECT_EQ(pField->SelectIndex(2, true), 2);
}

// ---------------------------------------------------------------------------------------
// Fancy lists

class CMovingList : public CVXFancyListCtrl
{
public:
    using CVXFancyListCtrl::CVXFancyListCtrl;
    void MoveEntry(unsigned int uKey, int iIndex) override { m_moves.push_back({uKey, iIndex}); }
    std::vector<std::pair<unsigned int, int>> m_moves;
};

TEST_F(CListFieldTest, FancyListPostsMovesReportsSelectionsAndStopsAtTheEnds)
{
    auto* pCtrl = new CMovingList(&m_owner, s_iListId);
    CVXFancyListField* pField = pCtrl->GetField();
    for (wchar_t const* p : {L"a", L"b", L"c", L"d"})
        pField->AddItem(CStr(p));
    CWnd* pList =
        m_owner.AddList(EWndKind::eListBox, eLbsOwnerDrawFixed | eLbsHasStrings | eLbsNotify);
    m_owner.Listen(pField);
    m_owner.BindFields();
    pField->SetSelection(2, true); // the next-to-last
    m_owner.m_log.clear();
    m_model.SetFocus(pList->GetHandle());
    CMessageSequence seq(m_model);
    seq.Only({CVXFancyListField::MoveEntryMessage()});
    m_input.Key(eVkDown, false, true)
        .Call([&] { EXPECT_EQ(pList->SendMessage(eLbGetCurSel), 2); })
        .Key(eVkDown)
        .Key(eVkDown)
        .Key(eVkDown, false, true);
    Play();
    EXPECT_EQ(pCtrl->m_moves, (std::vector<std::pair<unsigned int, int>>{{eVkDown, 2}}));
    EXPECT_SEQUENCE(seq, {Posted(0, CVXFancyListField::MoveEntryMessage())});
    EXPECT_EQ(pList->SendMessage(eLbGetCurSel), 3);
    // The plain Down's new selection is reported; the move and the stop at the end are not.
    EXPECT_EQ(m_owner.m_log, (std::vector<std::string>{"modified", "3:3"}));
    EXPECT_NE(m_model.FindMessageWindow(pCtrl->GetClassName().Text()), 0u);
}

TEST_F(CListFieldTest, FancyListDrawsItemsInTheirColours)
{
    auto* pField = new CVXFancyListField(s_iListId, CStr(L"none"));
    pField->AddItem(CStr(L"plain"));
    pField->AddItem(CStr(L"red"));
    m_owner.AddField(pField);
    CWnd* pList = m_owner.AddList(EWndKind::eListBox, eLbsOwnerDrawFixed | eLbsHasStrings);
    m_owner.BindFields();
    pField->SetItemColor(1, MakeRgb(255, 0, 0));
    pField->SetSelection(0, true);
    CRecordingDC dc;
    PaintWindow(*pList, dc);
    std::vector<std::pair<std::wstring, TColorRef>> texts;
    bool fHighlighted = false;
    for (SDrawOp const& op : dc.Ops())
    {
        if (op.m_eKind == SDrawOp::eText)
            texts.push_back({op.m_sText, op.m_cr});
        fHighlighted |= op.m_eKind == SDrawOp::eFill && op.m_cr == s_crHighlight;
    }
    EXPECT_EQ(texts, (std::vector<std::pair<std::wstring, TColorRef>>{
                         {L"plain", MakeRgb(255, 255, 255)}, {L"red", MakeRgb(255, 0, 0)}}));
    EXPECT_TRUE(fHighlighted);
}

// ---------------------------------------------------------------------------------------
// List views

std::vector<TLParam>* g_pSortParams = nullptr;

int CompareRows(TLParam l1, TLParam l2, TLParam lSort)
{
    if (g_pSortParams && (g_pSortParams->empty() || g_pSortParams->back() != lSort))
        g_pSortParams->push_back(lSort);
    return lSort > 0 ? static_cast<int>(l1 - l2) : static_cast<int>(l2 - l1);
}

struct SHeaderCase
{
    char const* m_pszName;
    int m_iRows;
    bool m_fComparer;
    int m_iPresetColumn; // the owner's sort column, -1 none
    std::vector<int> m_clicks;
    std::vector<TLParam> m_sorts; // the sort parameters, in order
    int m_iMarkedColumn;          // the one with a sort mark after the clicks, -1 none
    int m_iMark;                  // its mark
};

class CHeaderCases : public CListFieldTest, public testing::WithParamInterface<SHeaderCase>
{
};

TEST_P(CHeaderCases, SortOnlyWhenTheyCan)
{
    SHeaderCase const& c = GetParam();
    std::vector<TLParam> sorts;
    g_pSortParams = &sorts;
    auto* pField = new CVXListCtrlField(s_iListId, false, c.m_fComparer ? &CompareRows : nullptr);
    pField->SetSortColumn(c.m_iPresetColumn, true);
    m_owner.AddField(pField);
    CWnd* pView = m_owner.AddList(EWndKind::eListView, eLvsReport, 120);
    m_owner.BindFields();
    EXPECT_TRUE(pView->GetStyle() & eLvsSingleSel);
    pField->InsertColumnChars(0, CStr(L"Name"), 10);
    pField->InsertColumnChars(1, CStr(L"Size"), 10);
    for (int i = 0; i < c.m_iRows; ++i)
    {
        std::wstring sText = std::to_wstring(i);
        SLvItem item;
        item.m_uMask = eLvifText | eLvifParam;
        item.m_iItem = i;
        item.m_pszText = sText.data();
        item.m_lParam = i;
        pView->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
    }
    CWnd* pHeader = m_model.FromHandle(static_cast<TWndHandle>(pView->SendMessage(eLvmGetHeader)));
    ASSERT_NE(pHeader, nullptr);
    int const iColumnWidth = 10 * m_model.MeasureText(pView->GetFont(), L"H");
    for (int iColumn : c.m_clicks)
        m_input.ClickAt(SPoint{iColumn * iColumnWidth + 5, 5}, pHeader->GetHandle());
    Play();
    g_pSortParams = nullptr;
    EXPECT_EQ(sorts, c.m_sorts);
    for (int i = 0; i < 2; ++i)
    {
        SHdItem hd;
        hd.m_uMask = eHdiFormat;
        pHeader->SendMessage(eHdmGetItem, static_cast<TWParam>(i), reinterpret_cast<TLParam>(&hd));
        EXPECT_EQ(hd.m_iFmt & (eHdfSortUp | eHdfSortDown), i == c.m_iMarkedColumn ? c.m_iMark : 0)
            << "column " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, CHeaderCases,
    testing::Values(SHeaderCase{"TwoRows", 2, true, 0, {1}, {}, -1, 0},
                    SHeaderCase{"NoComparer", 5, false, -1, {0}, {}, -1, 0},
                    SHeaderCase{"TwiceOnOneColumn", 5, true, 0, {1, 1}, {2, -2}, 1, eHdfSortUp},
                    SHeaderCase{"PresetColumnToggles", 5, true, 0, {0}, {-1}, 0, eHdfSortUp},
                    SHeaderCase{"FirstClickWithoutPreset", 5, true, -1, {1}, {2}, 1, eHdfSortDown}),
    [](testing::TestParamInfo<SHeaderCase> const& info) { return info.param.m_pszName; });

TEST_F(CListFieldTest, ListViewFiresClicksAndSelections)
{
    auto* pField = new CVXListCtrlField(s_iListId, false, nullptr);
    m_owner.AddField(pField);
    m_owner.Listen(pField);
    CWnd* pView = m_owner.AddList(EWndKind::eListView, eLvsReport, 120);
    m_owner.BindFields();
    pField->InsertColumnChars(0, CStr(L"Name"), 10);
    for (int i = 0; i < 2; ++i)
    {
        wchar_t szText[] = L"row";
        SLvItem item;
        item.m_uMask = eLvifText;
        item.m_iItem = i;
        item.m_pszText = szText;
        pView->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
    }
    int const iRowY = HeaderHeight(*pView) + ListItemHeight(*pView) + 3; // the second row
    m_input.ClickAt(SPoint{20, iRowY}, pView->GetHandle());
    Play();
    EXPECT_EQ(m_owner.m_log, (std::vector<std::string>{"3:0", "1:0"}));
    pField->ClearSelection(-1);
    EXPECT_EQ(pView->SendMessage(eLvmGetSelectedCount), 0);
}

// ---------------------------------------------------------------------------------------

TEST_F(CListFieldTest, RedrawLockSwitchesDrawingOffAndOn)
{
    CWnd* pList = m_owner.AddList(EWndKind::eListBox, 0);
    CMessageSequence seq(m_model);
    seq.Only({eWmSetRedraw});
    {
        CRedrawLock const lock(pList, true);
        CRedrawLock const none(nullptr, true);
    }
    {
        CRedrawLock const gone(pList, false);
        m_model.DestroyWindow(pList->GetHandle());
    }
    EXPECT_SEQUENCE(seq, {SentW(s_iListId, eWmSetRedraw, 0), SentW(s_iListId, eWmSetRedraw, 1),
                          SentW(s_iListId, eWmSetRedraw, 0)});
}
} // namespace
