// A unit's calibration: its stored forms against Python's images, the merge with the
// instrument's record at connection, the replies, the calibration files, the unit
// information fields and the summary; the results of a volume run and the run conditions
// with their start record.
#include "caldata.h"
#include "calibanalysiscond4170.h"
#include "calrig.h"
#include "subsetfile.h"

#include "../../document/tests/shownfileerrors.h"

#include <fstream>
#include <sstream>

#include "calibration_ref.inc"

using namespace NCalTest;
using S = CComOperTypes::SCalibration;

namespace
{
// The reference images are byte vectors while streams give strings, so images are converted here
// and can be compared with Written() or cut with substr().
std::string Bytes(std::vector<unsigned char> const& v)
{
    return std::string(v.begin(), v.end());
}

// Also checks that Write() reports success and that GetSize() matches the bytes really produced.
// These are EXPECTs, so a failure is recorded and the text still goes back to the caller.
std::string Written(CDataContainer& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    EXPECT_EQ(os.str().size(), record.GetSize());
    return os.str();
}

// Gives back whether Read() accepted the bytes. Bytes left over after the record are not noticed,
// so the tests pair this with Written() where the full length matters.
bool ReadFrom(CDataContainer& record, std::string const& s)
{
    std::istringstream is(s);
    return record.Read(is) != 0;
}

class CalData : public CCalRig
{
protected:
    // The weak pointer is empty, so there is no instrument connection behind the object. Objects
    // made here share m_pConfig and with it the calibration file: a second Make() sees what an
    // earlier one stored, unless the test removes the file first.
    std::unique_ptr<CCalData> Make(S const& instrument = S())
    {
        return std::make_unique<CCalData>(instrument, std::weak_ptr<CComOperFE>(), m_pConfig,
                                          m_pLog);
    }
};
} // namespace

// One object reads the three images in turn, so each read must fully replace the serial, record
// and insert names left by the one before.
TEST_F(CalData, EveryStoredVersionReadsAndTheCurrentOneIsWrittenWithTheUnitsSerial)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<unsigned char> const* m_pImage;
        std::vector<std::wstring> m_asNames;
    };
    // For version 1 the expected insert names are the texts 23909 and 23908, the same ones
    // DefaultInsertName() gives for a nominal volume of 10 in the last test. Versions 2 and 3 are
    // expected to give names of their own.
    SCase const cases[] = {
        {"version 1", &s_aRefCalDataV1, {L"None", CStr(23909u).Text(), CStr(23908u).Text()}},
        {"version 2", &s_aRefCalDataV2, {L"None", L"Sixteen chars ab", L"Small"}},
        {"version 3", &s_aRefCalDataV3, {L"None", L"Medium cup (10 cm\u00B3)", L"Small"}},
    };
    auto pData = Make();
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        ASSERT_TRUE(ReadFrom(*pData, Bytes(*c.m_pImage)));
        EXPECT_EQ(pData->GetSerial(), L"A100");
        EXPECT_EQ(std::vector<unsigned char>(pData->GetCalibration().m_aubBytes,
                                             pData->GetCalibration().m_aubBytes + 108),
                  s_aRefRecord);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pData->GetCupLabel(i).Text(), c.m_asNames[static_cast<std::size_t>(i)]);
    }
    // The last pass of the loop read version 3, so this is a byte-for-byte round trip.
    EXPECT_EQ(Written(*pData), Bytes(s_aRefCalDataV3));
    // Another unit's record is written with this unit's serial.
    ASSERT_TRUE(ReadFrom(*pData, Bytes(s_aRefCalDataOther)));
    // Reading keeps the foreign serial B200. It is replaced during writing, which is why the next
    // check looks at the written bytes: the 21 from offset 1 must equal those of the A100 image.
    EXPECT_EQ(pData->GetSerial(), L"B200");
    EXPECT_EQ(Written(*pData).substr(1, 21), Bytes(s_aRefCalDataV3).substr(1, 21));
    // Cut short: the read fails.
    EXPECT_FALSE(ReadFrom(*pData, Bytes(s_aRefCalDataV3).substr(0, 60)));
}

TEST_F(CalData, VolumeResultsReadEveryVersionAndRefuseAnImpossibleCount)
{
    CCalVolumeResults results;
    ASSERT_TRUE(ReadFrom(results, Bytes(s_aRefResultsV2)));
    EXPECT_TRUE(results.IsValid());
    EXPECT_EQ(results.GetCupMass(), 3.5);
    EXPECT_EQ(results.GetCupVolume(), 0.5);
    EXPECT_EQ(results.GetCycles().GetValue(), 6);
    EXPECT_EQ(results.GetEquilibrationMode(), 1);
    EXPECT_EQ(results.GetP1().Size(), 2u);
    EXPECT_EQ(Written(results), Bytes(s_aRefResultsV2));

    // A version 1 image must still be accepted. The cup mass then comes out as 0.0, where the
    // version 2 image above gives 3.5.
    CCalVolumeResults old;
    ASSERT_TRUE(ReadFrom(old, Bytes(s_aRefResultsV1)));
    EXPECT_EQ(old.GetCupMass(), 0.0);
    EXPECT_EQ(old.GetCupDensity(), 2.7);
    EXPECT_EQ(old.GetReferenceVolume(), 4.25);

    // A fresh object, so nothing from the earlier reads can influence the refusal.
    CCalVolumeResults tooMany;
    EXPECT_FALSE(ReadFrom(tooMany, Bytes(s_aRefResultsTooMany)));
}

// Stores results through one object, destroys it and loads them through a second one, for both
// kinds of volume run, while watching that no file error is shown on the way.
TEST_F(CalData, AVolumeRunsResultsGoIntoACalibrationFileThatHasNoneYet)
{
    CShownFileErrors shown;
    CCalVolumeResults stored;
    ASSERT_TRUE(ReadFrom(stored, Bytes(s_aRefResultsV2)));
    using TStore = void (CCalData::*)(int, CCalVolumeResults const&);
    using TLoad = void (*)(CCalData&, int, CCalVolumeResults&);
    // Storing is a member of CCalData and loading a free function, hence the two pointer types.
    // Each row must pair the functions of the same kind of run, or the load looks for results that
    // were never stored.
    struct SCase
    {
        char const* m_pszName;
        TStore m_pfnStore;
        TLoad m_pfnLoad;
    };
    SCase const cases[] = {
        {"volume offset", &CCalData::StoreZeroResults, &LoadZeroResults},
        {"volume scale", &CCalData::StoreScaleResults, &LoadScaleResults},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        shown.Clear();
        // Must come before Make(): the second case would otherwise find the file the first one
        // left and no longer test a file without results.
        std::filesystem::remove(m_pConfig->GetCalFile().GetNativePath());
        auto pData = Make(Stamped(1000));
        (pData.get()->*c.m_pfnStore)(1, stored);
        // The streamed front() is evaluated only if the check fails, that is when the list has an
        // entry, so it is never called on an empty list.
        EXPECT_TRUE(shown.Get().empty()) << shown.Get().front();
        // The first object goes before the second is made, so the results loaded below come from
        // the file and not from memory.
        pData.reset();
        auto pAgain = Make(Stamped(1000));
        CCalVolumeResults loaded;
        c.m_pfnLoad(*pAgain, 1, loaded);
        EXPECT_EQ(Written(loaded), Bytes(s_aRefResultsV2));
        EXPECT_TRUE(shown.Get().empty());
    }
}

TEST_F(CalData, RunConditionsAreStoredInFortySevenBytesAndFillTheStartRecord)
{
    CCalibAnalysisCond4170 fresh;
    CComOperTypes::SStartAnalysis start;
    // The pattern shows which bytes FillStartConditions() touches. It has to fill the 96 bytes
    // from 92 up to, but not including, 188; byte 91 just before them must keep 0xAB.
    std::memset(start.m_aubBytes, 0xAB, sizeof start.m_aubBytes);
    fresh.FillStartConditions(start);
    EXPECT_EQ(std::vector<unsigned char>(start.m_aubBytes + 92, start.m_aubBytes + 188),
              s_aRefStartConditions);
    EXPECT_EQ(start.m_aubBytes[91], 0xAB); // the caller's part is left alone

    CCalibAnalysisCond4170 conditions;
    ASSERT_TRUE(ReadFrom(conditions, Bytes(s_aRefConditions)));
    EXPECT_EQ(conditions.GetPurges().GetValue(), 7);
    EXPECT_EQ(conditions.GetCycleFillPressure().GetValue(), 19.0);
    EXPECT_EQ(conditions.GetTemperature().GetValue(), 22.5);
    EXPECT_EQ(conditions.GetEquilibrationMode(), 1);
    EXPECT_EQ(Written(conditions), Bytes(s_aRefConditions));
    // One byte less than the forty-seven of the full form must already make the read fail.
    EXPECT_FALSE(ReadFrom(conditions, Bytes(s_aRefConditions).substr(0, 46)));
}

// Each case builds a desktop file in two steps, then connects an instrument whose record differs
// in chosen values. Messages 2705 and 2706 tell which side had newer values, and both appear when
// each side wins somewhere.
TEST_F(CalData, TheNewerTimeWinsValueByValue)
{
    // lStored: the desktop record's stamps; changes to the instrument's record.
    struct SCase
    {
        char const* m_pszName;
        bool m_fInsert1CellNewerHere;
        bool m_fPressureOffsetNewerThere;
        // The last two flags are the expected outcome: which side's message is posted, with one
        // log entry for each.
        bool m_fDesktopNewer;
        bool m_fInstrumentNewer;
    };
    SCase const cases[] = {
        {"equal times", false, false, false, false},
        {"both ways", true, true, true, true},
        {"instrument only", false, true, false, true},
        {"desktop only", true, false, true, false},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::filesystem::remove(m_pConfig->GetCalFile().GetNativePath());
        S stored = Stamped(1000);
        S instrument = Stamped(1000);
        {
            auto pSeed = Make(stored); // a fresh desktop takes the instrument's record
        }
        if (c.m_fInsert1CellNewerHere)
            stored.Set(S::clCellVolumeTime, 2000, S::CupBase(1));
        {
            // Merging a record stamped 2000 for insert 1 makes the desktop newer there than the
            // instrument's 1000. The volume itself stays 11.0.
            auto pSeed = Make();
            pSeed->MergeInstrumentCalibration(stored);
        }
        if (c.m_fPressureOffsetNewerThere)
        {
            // Value and time are changed together: 640000 wins because its stamp of 3000 beats the
            // desktop's 1000.
            instrument.Set(S::cfPressureOffset, 640000.0f);
            instrument.Set(S::clPressureOffsetTime, 3000);
        }
        // The time is left at 1000 on purpose. 99.0 is the older value, so the merge must keep the
        // desktop's 11.0, stamped 2000.
        if (c.m_fInsert1CellNewerHere)
            instrument.Set(S::cfCellVolume, 99.0f, S::CupBase(1));
        // The entry counter runs on through the cases and the seeding, so the difference is
        // compared. The messages are cleared for the same reason.
        int const iEntries = m_Entries.m_iCount;
        m_Messages.clear();
        auto pData = Make(instrument);
        EXPECT_EQ(Count(eMsgPost, 2705), c.m_fDesktopNewer ? 1 : 0);
        EXPECT_EQ(Count(eMsgPost, 2706), c.m_fInstrumentNewer ? 1 : 0);
        EXPECT_EQ(m_Entries.m_iCount - iEntries,
                  int(c.m_fDesktopNewer) + int(c.m_fInstrumentNewer));
        S const& merged = pData->GetCalibration();
        EXPECT_EQ(merged.Get(S::cfPressureOffset),
                  c.m_fPressureOffsetNewerThere ? 640000.0f : 635900.0f);
        EXPECT_EQ(merged.Get(S::cfCellVolume, S::CupBase(1)), 11.0f);
        // What the file holds now.
        pData.reset();
        // Made with an empty instrument record after the merged object is gone, so the pressure
        // offset shows that the merge reached the file and not just memory.
        auto pAgain = Make();
        EXPECT_EQ(pAgain->GetCalibration().Get(S::cfPressureOffset),
                  c.m_fPressureOffsetNewerThere ? 640000.0f : 635900.0f);
    }
}

// The controller's replies carry zero reference volumes, so the desktop's own must survive them:
// 4.25 for insert 1 and 1.0 for insert 0.
TEST_F(CalData, RepliesKeepTheReferenceVolumesAndSayWhetherTheInstrumentTookTheValue)
{
    S instrument = Stamped(1000);
    instrument.Set(CCalData::cfReferenceVolume, 4.25f, S::CupBase(1));
    auto pData = Make(instrument);
    pData->SetCellVolumes(1, 4.5, 8.5, 4.25);
    EXPECT_EQ(Count(eMsgPost, CCalData::eVolumeChangeText), 1);
    struct SCase
    {
        bool m_fAccepted;
        unsigned int m_uiText;
    };
    for (SCase const c : {SCase{false, 30131}, SCase{true, 30094}})
    {
        m_Messages.clear();
        pData->CalibrateTemperatureOffset(25.0);
        // The reply starts as a copy of what the desktop holds. Left unchanged in the temperature
        // offset it counts as refused, text 30131; with a new value and time it counts as taken,
        // text 30094.
        S reply = pData->GetCalibration();
        if (c.m_fAccepted)
        {
            reply.Set(S::cfTemperatureOffset, 1427100.0f);
            reply.Set(S::clTemperatureOffsetTime, 5000);
        }
        for (std::size_t ui = 0; ui < 3; ++ui)
            reply.Set(CCalData::cfReferenceVolume, 0.0f, S::CupBase(ui)); // as the controller sends
        pData->RcvCalibration(reply);
        EXPECT_EQ(Count(eMsgPost, c.m_uiText), 1) << c.m_uiText;
        // The messages were cleared before the request, so this covers request and reply together:
        // the zeroed reference volumes must not cause a volume message of their own.
        EXPECT_EQ(m_Messages.size(), 1u);
        EXPECT_EQ(pData->GetCalibration().Get(CCalData::cfReferenceVolume, S::CupBase(1)), 4.25f);
        EXPECT_EQ(pData->GetCalibration().Get(CCalData::cfReferenceVolume, S::CupBase(0)), 1.0f);
    }
    // No pending request: only stored.
    m_Messages.clear();
    pData->RcvCalibration(pData->GetCalibration());
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(CalData, OnlyAVolumeScaleRunBringsItsInsertsReferenceVolume)
{
    struct SCase
    {
        bool m_fScale;
        float m_fReference1After;
        unsigned int m_uiText;
    };
    for (SCase const& c : {SCase{false, 1.0f, CCalData::eZeroVolumeText},
                           SCase{true, 3.5f, CCalData::eVolumeChangeText}})
    {
        SCOPED_TRACE(c.m_fScale);
        // Without this the second pass would start from the volume 4.0 stamped 2000 that the first
        // pass stored.
        std::filesystem::remove(m_pConfig->GetCalFile().GetNativePath());
        auto pData = Make(Stamped(1000));
        S run = pData->GetCalibration();
        run.Set(S::cfCellVolume, 4.0f, S::CupBase(1));
        run.Set(S::clCellVolumeTime, 2000, S::CupBase(1));
        // All three inserts get 3.5, so a plain copy of the run's record would show. A scale run
        // may change insert 1 alone, and a zero volume run none of them.
        for (std::size_t ui = 0; ui < 3; ++ui)
            run.Set(CCalData::cfReferenceVolume, 3.5f, S::CupBase(ui));
        m_Messages.clear();
        if (c.m_fScale)
            pData->TakeScaleCalibration(1, run);
        else
            pData->TakeZeroVolumeCalibration(1, run);
        EXPECT_EQ(Count(eMsgPost, c.m_uiText), 1);
        S const& kept = pData->GetCalibration();
        EXPECT_EQ(kept.Get(S::cfCellVolume, S::CupBase(1)), 4.0f);
        EXPECT_EQ(kept.Get(CCalData::cfReferenceVolume, S::CupBase(1)), c.m_fReference1After);
        EXPECT_EQ(kept.Get(CCalData::cfReferenceVolume, S::CupBase(2)), 1.0f);
    }
}

TEST_F(CalData, CalibrationFilesOfAnotherUnitOrUnreadableOnesChangeNothing)
{
    auto pData = Make(Stamped(1000));
    CCalVolumeResults results;
    ASSERT_TRUE(ReadFrom(results, Bytes(s_aRefResultsV2)));
    pData->StoreScaleResults(1, results);
    CFileSpec const saved(CStr(m_Dir.Folder() + L"A100.CAL"));
    m_Messages.clear();
    pData->SaveToFile(saved);
    EXPECT_EQ(Count(eMsgShow, 30092), 1);
    {
        CSubsetFile file(nullptr, saved, SSubsetKey{0, saved.GetPath()}, 3);
        std::set<std::int16_t> const ids = file.GetSegmentIds();
        for (std::int16_t i : {1406, 1413, 1414, 1415, 1416, 1417, 1418})
            EXPECT_EQ(ids.count(i), 1u) << i;
    }
    // Saving makes a copy: the object must go on working with the configured file and not switch
    // to the saved one.
    EXPECT_EQ(pData->GetFileSpec().GetPath(), m_pConfig->GetCalFile().GetPath());
    CCalVolumeResults back;
    LoadScaleResults(*pData, 1, back);
    EXPECT_EQ(Written(back), Bytes(s_aRefResultsV2));
    // Nothing was stored for 3. The variable still holds the valid results of insert 1, so the
    // load has to reset it rather than leave it as it was.
    LoadScaleResults(*pData, 3, back);
    EXPECT_FALSE(back.IsValid());

    // Another unit's file.
    auto pOtherConfig = MakeConfig(2, L"B200", 10);
    // Stamps of 9000 are newer than the 1000 held by this unit; a newer time must not get another
    // unit's values in.
    S other = Stamped(9000);
    CFileSpec const otherFile(CStr(m_Dir.Folder() + L"B200.CAL"));
    {
        CCalData otherData(other, std::weak_ptr<CComOperFE>(), pOtherConfig, m_pLog);
        otherData.SaveToFile(otherFile);
    }
    // A copy, not a reference, since comparing the object's record with itself would always
    // succeed.
    S const before = pData->GetCalibration();
    m_Messages.clear();
    pData->Load(otherFile);
    EXPECT_EQ(Count(eMsgShow, 30087), 1);
    EXPECT_TRUE(pData->GetCalibration() == before);
    EXPECT_EQ(pData->GetSerial(), L"A100");

    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Load() opens the file.
    std::ofstream((m_Dir.Path() / "junk.CAL").string()) << "not a container";
    m_Messages.clear();
    pData->Load(CFileSpec(CStr(m_Dir.Folder() + L"junk.CAL")));
    EXPECT_EQ(Count(eMsgShow, 30086), 1);
    EXPECT_TRUE(pData->GetCalibration() == before);

    // Its own file loads.
    m_Messages.clear();
    // Changes insert 0 after the save, so the 10.0 expected below has to come back from the file.
    pData->SetCellVolumes(0, 1.0, 2.0, 1.0);
    pData->Load(saved);
    EXPECT_EQ(pData->GetCalibration().Get(S::cfCellVolume, S::CupBase(0)), 10.0f);
}

TEST_F(CalData, AnotherUnitsRecordUnderThisUnitsNameIsClearedAndSaid)
{
    auto pOtherConfig = MakeConfig(2, L"B200", 10);
    {
        CCalData other(Stamped(9000), std::weak_ptr<CComOperFE>(), pOtherConfig, m_pLog);
    }
    // Puts B200's record where A100's is expected. The block above has ended by then, so the
    // object that made the file is gone before it is copied.
    std::filesystem::copy_file(pOtherConfig->GetCalFile().GetNativePath(),
                               m_pConfig->GetCalFile().GetNativePath(),
                               std::filesystem::copy_options::overwrite_existing);
    m_Messages.clear();
    auto pData = Make();
    EXPECT_EQ(Count(eMsgShow, 30087), 1);
    EXPECT_NE(m_Messages.at(0).m_sText.find(L"A100"), std::wstring::npos);
    EXPECT_EQ(pData->GetSerial(), L"A100");
    // Cleared means the time is 0 and not the foreign 9000, while the reference volumes go to 1.0
    // instead of zero.
    EXPECT_EQ(pData->GetCalibration().Get(S::clPressureOffsetTime), 0);
    EXPECT_EQ(pData->GetCalibration().Get(CCalData::cfReferenceVolume, S::CupBase(2)), 1.0f);
}

TEST_F(CalData, TheSummaryReadsLineForLine)
{
    S instrument = Stamped(1000);
    // The offsets are built as a base plus a difference, and the summary shows the difference:
    // 100000 times the scale 2.56e-6 gives 0.256, and 2660 above the temperature base reads as
    // 1.00 degrees.
    instrument.Set(S::cfPressureOffset, 635813.0f + 100000.0f);
    instrument.Set(S::cfPressureScale, 2.56e-6f);
    instrument.Set(S::cfTemperatureOffset, 1427188.0f + 2660.0f);
    auto pData = Make(instrument);
    std::wostringstream os;
    pData->WriteSummary(os);
    // The date text comes from the same class with the stamp of 1000, so the expected lines need
    // no fixed date format.
    std::wstring const sDate = SDateTime(1000).GetDateTimeText().Text();
    std::wstring const sExpected = L"Pressure transducer\r\n"
                                   L"    Calibrated " +
                                   sDate +
                                   L", offset 0.256 \r\n" // no unit registered here
                                   L"    Calibrated " +
                                   sDate +
                                   L", scale 100 %\r\n"
                                   L"Temperature sensor\r\n"
                                   L"    Calibrated " +
                                   sDate +
                                   L", offset 1.00 \u00B0C\r\n"
                                   L"\r\n";
    EXPECT_EQ(os.str(), sExpected);
}

TEST_F(CalData, DefaultInsertsFollowTheNominalCellVolume)
{
    // The count includes the empty position 0, named None. A 0 among the names means there is no
    // such insert: volume 1 has two positions, so index 2 must give an empty text.
    struct SCase
    {
        int m_iVolume;
        int m_iCount;
        unsigned int m_auiNames[2];
    };
    SCase const cases[] = {{1, 2, {23907, 0}},
                           {10, 3, {23909, 23908}},
                           {100, 3, {23911, 23910}},
                           {2000, 3, {23906, 23905}}};
    for (SCase const& c : cases)
    {
        EXPECT_EQ(InsertCountForNominalVolume(c.m_iVolume), c.m_iCount);
        EXPECT_EQ(DefaultInsertName(c.m_iVolume, 0), L"None");
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(DefaultInsertName(c.m_iVolume, i + 1),
                      c.m_auiNames[i] ? CStr(c.m_auiNames[i]) : CStr())
                << c.m_iVolume;
    }
}
