#include "boostpython.h"

#include "pymanager.h"
#include "udrcontrols.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace bp = boost::python;

// Dicts given as Python source, each applied to the set on the interpreter thread.
class CDictJob : public CPyScriptBase
{
public:
    CDictJob(SUDRControlSet& set, std::vector<std::string> vDicts)
        : m_Set(set), m_vDicts(std::move(vDicts))
    {
    }
    bool Run() override
    {
        bp::object const main = bp::import("__main__");
        for (std::string const& s : m_vDicts)
            m_vAccepted.push_back(m_Set.UpdateFromDict(
                bp::extract<bp::dict>(bp::eval(s.c_str(), main.attr("__dict__")))));
        return true;
    }
    void OnSucceeded() override { m_done.Post(); }
    void OnFailed() override { m_done.Post(); }

    SUDRControlSet& m_Set;
    std::vector<std::string> m_vDicts;
    std::vector<bool> m_vAccepted;
    NThread::CCountingSemaphore m_done{0, 1};
};

std::vector<bool> Apply(SUDRControlSet& set, std::vector<std::string> vDicts)
{
    auto pJob = std::make_shared<CDictJob>(set, std::move(vDicts));
    CPyManager::Instance().QueueScript(pJob);
    EXPECT_EQ(pJob->m_done.WaitFor(120000), NThread::eOk);
    return pJob->m_vAccepted;
}

template <class T> T* Find(SUDRControlSet const& set, wchar_t const* psz)
{
    return dynamic_cast<T*>(set.FindControl(CStr(psz)));
}

TEST(UDRControlsTest, DictsMakeAndUpdateControlsByTheirIds)
{
    SUDRControlSet set;
    EXPECT_EQ(
        Apply(set,
              {
                  "{'type': 'Text', 'id': 'T', 'value': 'x'}",
                  "{'type': 'text', 'id': 't', 'value': 'one'}",
                  "{'type': 'text', 'id': 't', 'value': 'two'}",
                  "{'type': 'numeric', 'id': 'n', 'value': 1.5, 'min': 0.0}",
                  "{'type': 'numeric', 'id': 'm', 'value': 2.0, 'min': 5.0, 'max': 1.0}",
                  "{'type': 'numeric', 'id': 'bad', 'value': 'x'}",
                  "{'type': 'xbar', 'id': 'r', 'value': (3.0, 1.0)}",
                  "{'type': 'xbar', 'id': 'o', 'value': (2.0, None)}",
                  "{'type': 'xbar', 'id': 'u', 'value': (None, 5.0)}",
                  "{'type': 'listbox', 'id': 'l', 'label': 'L', 'value': ['a', ('b', True)]}",
                  "{'type': 'listbox', 'id': 'nl', 'value': 'a'}",
                  "{'type': 'file select', 'id': 'f', 'value': '', 'default description': 'D'}",
                  "{'type': 'checkbox', 'id': 't', 'value': True}",
              }),
        (std::vector<bool>{false, true, true, true, true, false, true, true, true, true, false,
                           true, true}));
    EXPECT_EQ(set.FindControl(CStr(L"T")), nullptr);

    auto const* pText = Find<CUDRTextField>(set, L"t");
    ASSERT_TRUE(pText);
    EXPECT_TRUE(pText->m_sValue == CStr(L"two"));
    EXPECT_EQ(pText->m_nCtrlId, 2550); // the second dict took no new id
    // A dict for an id of another kind applies nothing and makes no control.
    EXPECT_EQ(set.m_aLists[7].size(), 0u);

    auto const* pMin = Find<CUDRNumericField>(set, L"n");
    ASSERT_TRUE(pMin);
    EXPECT_EQ(pMin->m_nCtrlId, 2551);
    EXPECT_EQ(pMin->m_nUnitsCtrlId, 2555);
    EXPECT_EQ(pMin->m_dMin, -1000.0);
    EXPECT_EQ(pMin->m_dMax, 1000.0);
    auto const* pBoth = Find<CUDRNumericField>(set, L"m");
    ASSERT_TRUE(pBoth);
    EXPECT_EQ(pBoth->m_dMin, 5.0);
    EXPECT_EQ(pBoth->m_dMax, 1.0);

    struct SBars
    {
        wchar_t const* pszId;
        int eBars;
        double dLow;
        double dHigh;
    };
    for (SBars const& c : {SBars{L"r", CUDRGraphBars::eRange, 1.0, 3.0},
                           SBars{L"o", CUDRGraphBars::eOneBar, 2.0, 0.0},
                           SBars{L"u", CUDRGraphBars::eNoBars, 0.0, 0.0}})
    {
        auto const* p = Find<CUDRGraphBars>(set, c.pszId);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->m_nCtrlId, 0);
        EXPECT_EQ(p->m_eBars, c.eBars);
        EXPECT_EQ(p->m_dLow, c.dLow);
        EXPECT_EQ(p->m_dHigh, c.dHigh);
    }

    auto const* pList = Find<CUDRListBox>(set, L"l");
    ASSERT_TRUE(pList);
    ASSERT_EQ(pList->m_vItems.size(), 1u);
    EXPECT_TRUE(pList->m_vItems[0].m_sText == CStr(L"b"));
    EXPECT_TRUE(pList->m_vItems[0].m_fChecked);

    auto* pFile = Find<CUDRFileSelect>(set, L"f");
    ASSERT_TRUE(pFile);
    EXPECT_TRUE(pFile->GetDisplayText() == CStr(L"D"));
    pFile->m_sValue = CStr(L"/data/a/very/long/folder/name/that/goes/on/and/on/to/the/logo.EMF");
    EXPECT_EQ(pFile->GetDisplayText().GetLength(), 54);
    EXPECT_NE(pFile->GetDisplayText().Find(L"logo.EMF"), -1);

    // Only the accepted new controls have a place in the order.
    std::vector<std::wstring> vOrder;
    for (CStr const& s : set.m_vOrder)
        vOrder.push_back(s.Text());
    EXPECT_EQ(vOrder, (std::vector<std::wstring>{L"t", L"n", L"m", L"r", L"o", L"u", L"l", L"f"}));

    // A copy has its own controls.
    SUDRControlSet copy(set);
    EXPECT_NE(copy.FindControl(CStr(L"t")), set.FindControl(CStr(L"t")));
    EXPECT_EQ(copy.FindControl(CStr(L"t"))->m_pSet, &copy);
}

TEST(UDRControlsTest, TheLogoHasItsDefaultsWithoutItsControls)
{
    SUDRControlSet set;
    EXPECT_EQ(set.GetBitmapWidth(), 2.0);
    EXPECT_EQ(set.GetBitmapHeight(), 0.25);
    EXPECT_TRUE(set.GetReportTitle().IsEmpty());
    Apply(set, {"{'type': 'checkbox', 'id': 'bitmap width', 'value': True}",
                "{'type': 'numeric', 'id': 'bitmap height', 'value': 0.5}",
                "{'type': 'text', 'id': 'report title', 'value': 'Density'}",
                "{'type': 'checkbox', 'id': 'show title', 'value': 1}"});
    EXPECT_EQ(set.GetBitmapWidth(), 2.0);
    EXPECT_EQ(set.GetBitmapHeight(), 0.5);
    EXPECT_TRUE(set.GetReportTitle() == CStr(L"Density"));
    EXPECT_TRUE(set.IsShowTitle());
    EXPECT_FALSE(set.IsShowBitmap());
}
} // namespace
