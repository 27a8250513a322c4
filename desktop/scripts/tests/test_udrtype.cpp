#include "reportlist4170.h"
#include "udrtype.h"
#include "udrtype_ref.inc"

#include <gtest/gtest.h>

#include <sstream>

using namespace NKyn;

namespace
{
std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    return os.str();
}

bool ReadFrom(CDataContainer& record, std::string const& sBytes)
{
    std::istringstream is(sBytes);
    return record.Read(is) != 0;
}

TEST(UserReport, StoredFormsAsTheLayout)
{
    CUDRType cleared;
    cleared.Clear();
    EXPECT_EQ(Written(cleared), NUdrRef::kCleared);
    EXPECT_EQ(cleared.GetSize(), NUdrRef::kCleared.size());

    CUDRType two;
    ASSERT_TRUE(ReadFrom(two, NUdrRef::kTwoScripts));
    EXPECT_EQ(Written(two), NUdrRef::kTwoScripts);
    EXPECT_EQ(two.GetSize(), NUdrRef::kTwoScripts.size());
    CUDRScripts& scripts = *two.GetState().GetScripts();
    EXPECT_EQ(scripts.GetCount(), 2);
    EXPECT_TRUE(scripts.GetName(3) == CStr(L"fit"));
    EXPECT_EQ(two.GetState().GetConfigs()[2]->m_nScriptId, 3u);

    CUDRScripts old(SUDRStateKyn::eMaxScripts);
    ASSERT_TRUE(ReadFrom(old, NUdrRef::kScriptsV1));
    for (SUDRScriptEntry const& e : old.m_lstScripts)
        EXPECT_EQ(e.m_nFlags, 1u);
    // The stored next id (2) lies below an id read (3): it moves above it.
    EXPECT_EQ(Written(old), NUdrRef::kScriptsV1Written);
    EXPECT_EQ(old.Add(CStr(L"new"), CStr()), 4u);
}

TEST(UserReport, ImpossibleCountsFailTheRead)
{
    for (std::string const* p : {&NUdrRef::kElevenScripts, &NUdrRef::kCountBeyondBytes})
    {
        CUDRScripts scripts(SUDRStateKyn::eMaxScripts);
        scripts.Add(CStr(L"kept?"), CStr());
        EXPECT_FALSE(ReadFrom(scripts, *p));
        EXPECT_EQ(scripts.GetCount(), 0);
        EXPECT_EQ(scripts.m_nNextId, 1u);
    }
}

TEST(UserReport, TheListsHoldItOnceInstalled)
{
    InstallUserReports4170();
    CReportListStandard list;
    EXPECT_NE(dynamic_cast<CUDRType*>(list.GetItem(10)), nullptr);
    CCombinedReportList4170 combined;
    EXPECT_NE(dynamic_cast<CUDRType*>(combined.GetItem(9)), nullptr);
    SetUserReportFactory4170(nullptr);
}
} // namespace
