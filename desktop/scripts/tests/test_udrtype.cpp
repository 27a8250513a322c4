/*
 * Checks the stored form of the user report byte by byte against reference strings, and the rules
 * for the script ids within it. Records are written to and read from string streams, so most tests
 * need no file. One test takes the report through a saved and reopened sample, for which the
 * report options and the user report factory must be installed first. That factory is a global
 * setting, so the tests that install it also take it off again.
 */
#include "reportlist4170.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefiles4170test.h"
#include "udrtype.h"
#include "udrtype_ref.inc"

#include <gtest/gtest.h>

#include <sstream>

using namespace NKyn;

namespace
{
// A failed write is reported here but does not stop the test; the caller then compares whatever
// bytes were written.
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
    // GetSize has to agree with the bytes really written, here and for the filled record below.
    EXPECT_EQ(cleared.GetSize(), NUdrRef::kCleared.size());

    CUDRType two;
    ASSERT_TRUE(ReadFrom(two, NUdrRef::kTwoScripts));
    EXPECT_EQ(Written(two), NUdrRef::kTwoScripts);
    EXPECT_EQ(two.GetSize(), NUdrRef::kTwoScripts.size());
    CUDRScripts& scripts = *two.GetState().GetScripts();
    EXPECT_EQ(scripts.GetCount(), 2);
    // Scripts are looked up by id, not by position: the list holds two scripts, and one of them
    // has id 3. Slot 2 below refers to the same id.
    EXPECT_TRUE(scripts.GetName(3) == CStr(L"fit"));
    EXPECT_EQ(two.GetState().GetConfigs()[2]->m_nScriptId, 3u);

    CUDRScripts old(SUDRStateKyn::eMaxScripts);
    // An older form is read but not written back: Written gives other bytes than those read. Its
    // entries all come out with flags 1.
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
        // Put in beforehand to show that a failed read does not leave the old content: the list
        // ends up empty and the next id is back at 1.
        scripts.Add(CStr(L"kept?"), CStr());
        EXPECT_FALSE(ReadFrom(scripts, *p));
        EXPECT_EQ(scripts.GetCount(), 0);
        EXPECT_EQ(scripts.m_nNextId, 1u);
    }
}

TEST(UserReport, IdsAreNeverGivenTwice)
{
    CUDRScripts scripts(SUDRStateKyn::eMaxScripts);
    for (std::uint32_t i = 1; i <= 10; ++i)
        EXPECT_EQ(scripts.Add(CStr(L"s"), CStr()), i);
    // Ten scripts is the limit. A refused Add returns 0, which is never a script's id, so
    // Remove(0) fails as well.
    EXPECT_EQ(scripts.Add(CStr(L"eleventh"), CStr()), 0u);
    EXPECT_EQ(scripts.GetCount(), 10);
    EXPECT_FALSE(scripts.Remove(0));
    EXPECT_TRUE(scripts.Remove(10));
    EXPECT_FALSE(scripts.Remove(10));
    // Id 10 is free again but is not reused; a slot that still held it would otherwise point at a
    // different script.
    EXPECT_EQ(scripts.Add(CStr(L"again"), CStr()), 11u);

    // Stored next ids below and at an id read.
    for (std::string const* p : {&NUdrRef::kScriptsV1, &NUdrRef::kNextAtAnId})
    {
        CUDRScripts read(SUDRStateKyn::eMaxScripts);
        ASSERT_TRUE(ReadFrom(read, *p));
        // The highest id read is 3 in both cases, so the next one given is 4 whatever next id was
        // stored.
        EXPECT_EQ(read.Add(CStr(L"new"), CStr()), 4u);
    }
}

class UserReportInSample : public CSampleFiles4170Test
{
protected:
    UserReportInSample()
    {
        InstallReportOptions4170();
        InstallUserReports4170();
    }
    ~UserReportInSample() override { SetUserReportFactory4170(nullptr); }
    // Finds the user report by its type rather than its position in the list. Null if the options
    // are of another type or the list holds no such report.
    static CUDRType* UserReport(CSample4170& sample)
    {
        auto* pOptions = dynamic_cast<CReportOptions4170*>(sample.GetReportOptions());
        if (!pOptions)
            return nullptr;
        CReportListStandard& list = pOptions->GetReportList();
        for (int i = 0; i < list.GetCount(); ++i)
            if (auto* p = dynamic_cast<CUDRType*>(list.GetItem(i)))
                return p;
        return nullptr;
    }
};

TEST_F(UserReportInSample, AnEditedListIsStoredAsTheLayoutAndReadBack)
{
    CFileSpec const path = Path(L"u.SMP");
    {
        // The inner scope destroys the sample, and with it the open file, before the same path is
        // opened again.
        std::unique_ptr<CSample4170> pSample(
            dynamic_cast<CSample4170*>(CreateSample4170(path, CCoordSubset::eModeEdit)));
        ASSERT_TRUE(pSample);
        CUDRType* pReport = UserReport(*pSample);
        ASSERT_TRUE(pReport);
        CUDRScripts& scripts = *pReport->GetState().GetScripts();
        // The scripts get ids 1, 2 and 3. Removing 2 leaves a gap, and the slot's id 3 still means
        // c.py.
        for (wchar_t const* psz : {L"a", L"b", L"c"})
            scripts.Add(CStr(psz) + L".py", CStr(psz) + L"\r\n");
        ASSERT_TRUE(scripts.Remove(2));
        SUDRConfig& slot = *pReport->GetState().GetConfigs()[0];
        slot.m_bEnabled = 1;
        slot.m_nScriptId = 3;
        slot.m_sTitle = CStr(L"Density");
        // Compared before saving as well as after reopening, which tells an error in the layout
        // from one in the file's way to disk and back.
        EXPECT_EQ(Written(*pReport), NUdrRef::kEdited);
        ASSERT_NE(pSample->Save(CFileSpec()), 0);
    }
    std::unique_ptr<CSample4170> pReopened(
        dynamic_cast<CSample4170*>(OpenDocumentFile(path, CCoordSubset::eModeEdit, 0)));
    ASSERT_TRUE(pReopened);
    CUDRType* pReport = UserReport(*pReopened);
    ASSERT_TRUE(pReport);
    EXPECT_EQ(Written(*pReport), NUdrRef::kEdited);
    EXPECT_EQ(pReport->GetState().GetScripts()->Add(CStr(L"d.py"), CStr()), 4u);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{});
}

TEST(UserReport, TheListsHoldItOnceInstalled)
{
    InstallUserReports4170();
    CReportListStandard list;
    // The factory must be installed before the lists are constructed. The user report has index 10
    // in the standard list and 9 in the combined one.
    EXPECT_NE(dynamic_cast<CUDRType*>(list.GetItem(10)), nullptr);
    CCombinedReportList4170 combined;
    EXPECT_NE(dynamic_cast<CUDRType*>(combined.GetItem(9)), nullptr);
    SetUserReportFactory4170(nullptr);
}
} // namespace
