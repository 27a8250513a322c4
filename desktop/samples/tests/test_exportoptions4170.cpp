// The instrument's export options: the packed settings value with the three result sections
// in bits 16-18, the dialog's checks by the kinds of files exported, Cancel, and the reports
// an export hands to the delivery.
#include "sampleeditortest.h"

#include "checkfield.h"
#include "defaults.h"
#include "exportoptions4170.h"
#include "inifile.h"
#include "mainframebase.h"
#include "reportdelivery.h"
#include "reportdest.h"
#include "reporttable.h"

#include <fstream>
#include <tuple>

namespace
{
using NKyn::CExportOptions4170;
using NKyn::CExportOptionsEditor;

// Reads the stored value past the options class. A missing key gives -1, which no expected packed
// value here equals.
int StoredFlags()
{
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    int i = -1;
    ini.ReadInt(CIniFile::ePrivate, CExportOptions::SettingsKey(), i, -1);
    return i;
}

class ExportOptions4170 : public CSampleEditorTest
{
protected:
    // 0x3E7 has bits 6 to 9 set, which SaveFlags drops. Options saved over it therefore cannot
    // leave the same number behind, and any save shows as a change.
    static constexpr int s_iStoredBefore = 0x3E7;
};

TEST_F(ExportOptions4170, ThePackedValueCarriesTheResultSectionsInBits16To18)
{
    // 37 is 1 + 4 + 32, the value of fresh options, so the first four rows differ only in their
    // section bits.
    struct SCase
    {
        std::uint32_t m_ulPacked;
        bool m_afExpected[3];
    } const cases[] = {
        {37, {false, false, false}},
        {37 | (1u << 16), {true, false, false}},
        {37 | (1u << 17), {false, true, false}},
        {37 | (1u << 18), {false, false, true}},
        {0x3F | (7u << 16) | 0xFFC0, {true, true, true}}, // bits 6-15 are ignored
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_ulPacked);
        CExportOptions4170 options;
        options.SetFlags(c.m_ulPacked);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(options.IsResultSectionOn(i), c.m_afExpected[i]) << i;
        options.SaveFlags();
        // The mask clears bits 6 to 15. The last row, for example, is stored as 0x7003F: six
        // switches and three sections.
        EXPECT_EQ(static_cast<std::uint32_t>(StoredFlags()), c.m_ulPacked & ~0xFFC0u);
        // A second object reads the value back, so the result cannot come from flags still held by
        // the first one.
        CExportOptions4170 loaded;
        loaded.LoadFlags();
        EXPECT_EQ(loaded.GetPackedFlags(), c.m_ulPacked & ~0xFFC0u);
        EXPECT_EQ(loaded.m_fP2Traces, c.m_afExpected[2]);
    }
    CExportOptions4170 all;
    all.m_fCycleTables = all.m_fP1Traces = all.m_fP2Traces = true;
    // An index outside 0 to 2 answers false even with all sections on.
    for (int i : {3, -1, 100})
        EXPECT_FALSE(all.IsResultSectionOn(i)) << i;
}

TEST_F(ExportOptions4170, WithoutAKeyTheDefaultsStay)
{
    CExportOptions4170 options;
    options.LoadFlags();
    EXPECT_EQ(options.GetPackedFlags(), 37u);
    EXPECT_FALSE(options.IsResultSectionOn(0));
}

// The checks the dialog shows for a list of files, and whether OK saves the options.
TEST_F(ExportOptions4170, TheFilesExportedDecideTheChecksAndWhetherTheOptionsAreSaved)
{
    // This test creates only a.SMP; the method and .ANC names are passed to the export without a
    // file being made for them here.
    MakeSample(L"a.SMP");
    struct SCase
    {
        char const* m_pszName;
        std::vector<std::wstring> m_files;
        bool m_fConditionsEnabled;
        bool m_fSamplePartsEnabled;
        bool m_fSaved;
        // 7 is the low three bits of the stored 0x3E7, and 5 those of the default 37. The
        // difference is box 124, which is unchecked in the row with neither methods nor samples.
        std::uint32_t m_ulFlagsShown; // the packed options when the dialog opens
    } const cases[] = {
        {"methods only", {L"m.MTH"}, true, false, false, 7},
        {"neither", {L"c.ANC"}, false, false, false, 5},
        {"a sample", {L"a.SMP", L"m.MTH"}, true, true, true, 7},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Switches 0, 1, 2 and 5 and bits that are no switch: a value only a save replaces.
        CIniFile(CDefaults::Instance().GetApplicationIniFile())
            .WriteInt(CIniFile::ePrivate, CExportOptions::SettingsKey(), s_iStoredBefore);
        std::vector<CFileSpec> files;
        for (std::wstring const& s : c.m_files)
            files.push_back(Path(s));
        std::map<int, bool> enabled;
        std::uint32_t ulShown = 0;
        // The steps are queued before ExportSamples is called, because the dialog is modal and the
        // call does not return while it is open. The dialog is reached through the parent of the
        // focused control.
        m_input.Call(
            [&]
            {
                CWnd* pFocus = m_model.FromHandle(m_model.GetFocus());
                CWnd* pDlg = pFocus ? pFocus->GetParent() : nullptr;
                // A failed ASSERT leaves only the lambda. The map then stays empty, and the
                // lookups below read false for each control.
                ASSERT_NE(pDlg, nullptr);
                for (int iId : {120, 124, 125, 200, 201, 202})
                    enabled[iId] = pDlg->GetDlgItem(iId)->IsEnabled();
                ulShown = 0;
                // Packs the check marks in the order of the stored bits: box 125 is bit 0, box 124
                // is bit 1 and box 120 is bit 2.
                for (int iId : {125, 124, 120})
                    if (pDlg->GetDlgItem(iId)->SendMessage(eBmGetCheck) != 0)
                        ulShown |= iId == 125 ? 1u : iId == 124 ? 2u : 4u;
            });
        // Button 1 is OK. It has to be queued after the reading step, since it closes the dialog.
        m_input.Click(1);
        CReportDest destination;
        CExportOptions unused;
        // The result counts only if there is a main frame, because without one the export answers
        // false even after OK.
        EXPECT_TRUE(NKyn::ExportSamples(files, destination, unused) || !GetMainFrame());
        EXPECT_EQ(enabled[120], c.m_fConditionsEnabled);
        EXPECT_TRUE(enabled[125]);
        for (int iId : {124, 200, 201, 202})
            EXPECT_EQ(enabled[iId], c.m_fSamplePartsEnabled) << iId;
        EXPECT_EQ(ulShown, c.m_ulFlagsShown & 7u);
        EXPECT_EQ(StoredFlags() != s_iStoredBefore, c.m_fSaved);
    }
}

TEST_F(ExportOptions4170, CancelPutsEveryFlagBack)
{
    CExportOptions4170 options;
    // One section starts on and the others keep their default, so clicking each box once moves
    // flags in both directions.
    options.m_fP1Traces = true;
    auto const state = [&options]
    {
        return std::make_tuple(options.m_afFlags, options.m_fCycleTables, options.m_fP1Traces,
                               options.m_fP2Traces);
    };
    // A copy by value, taken before the dialog exists, to compare with after Cancel.
    auto const before = state();
    std::unique_ptr<CExportOptionsEditor> pDlg =
        CExportOptionsEditor::Create(true, true, nullptr, options);
    bool fChanged = false;
    for (int iId : {125, 124, 120, 200, 201, 202})
        m_input.Click(iId);
    // Queued between the clicks and Escape. It shows that the clicks already write into options
    // while the dialog is open; without that, unchanged flags after Cancel would prove nothing.
    m_input.Call(
        [&]
        {
            fChanged = std::get<0>(state()) != std::get<0>(before) && options.m_fCycleTables &&
                       !options.m_fP1Traces;
        });
    m_input.Key(eVkEscape);
    EXPECT_FALSE(pDlg->RunModal());
    EXPECT_TRUE(fChanged);
    EXPECT_TRUE(state() == before);
}
} // namespace

namespace
{
// Constructing this frame is what the test needs: the same export that is refused before it exists
// succeeds afterwards.
class CExportTestFrame : public CMainFrameBase
{
public:
    CExportTestFrame() : CMainFrameBase(0, nullptr) {}
};

// Whether a cell of one of the type's tables reads sText.
bool TablesHold(CReportTypeData const& type, std::wstring const& sText)
{
    // Headings are items too, but not tables, and the cast skips them. A cell must equal the text
    // as a whole; containing it is not enough.
    for (auto const& entry : type.GetItems())
        if (auto* pTable = dynamic_cast<CReportTableData*>(entry.m_pItem.get()))
            for (auto& column : pTable->GetColumns())
                for (std::size_t i = 0; i < column.m_pInfo->GetEntryCount(); ++i)
                    if (column.m_pInfo->GetCellText(i).Text() == sText)
                        return true;
    return false;
}

TEST_F(ExportOptions4170, EachExportedSampleGoesToTheDeliveryInAModelOfItsOwn)
{
    MakeSample(L"a.SMP", 8, 0, L"Quartz A");
    MakeSample(L"b.SMP", 8, 0, L"Basalt B");
    {
        // The inner block closes the stream, so the damaged file is on disk before the export
        // opens it.
        std::ofstream damaged(std::filesystem::path(m_dir.Folder() + L"x.SMP"), std::ios::binary);
        damaged << "not a container";
    }
    // The kept deliveries are shared by the process, so leftovers of another test would spoil the
    // count.
    GetKeptReportDelivery().m_Deliveries.clear();
    CReportDest destination;
    CExportOptions unused;
    std::vector<CFileSpec> const files{Path(L"a.SMP"), Path(L"x.SMP"), Path(L"b.SMP")};
    {
        // Without the program's main frame nothing is delivered.
        m_input.Click(1);
        // The dialog appears here as well, which is why each of the two exports needs its own
        // queued OK.
        EXPECT_FALSE(NKyn::ExportSamples(files, destination, unused));
        EXPECT_TRUE(GetKeptReportDelivery().m_Deliveries.empty());
    }
    CExportTestFrame frame;
    m_input.Click(1);
    EXPECT_TRUE(NKyn::ExportSamples(files, destination, unused));
    auto const& deliveries = GetKeptReportDelivery().m_Deliveries;
    // Deliveries follow the order of the file list, so index 0 is a.SMP and index 1 is b.SMP. The
    // skipped file does not turn the export's result to false.
    ASSERT_EQ(deliveries.size(), 2u); // the damaged file is passed over
    for (std::size_t i = 0; i < 2; ++i)
    {
        std::wstring const sName = i == 0 ? L"a.SMP" : L"b.SMP";
        SCOPED_TRACE(std::string(sName.begin(), sName.end()));
        auto const& d = deliveries[i];
        EXPECT_FALSE(d.m_bOpened);
        EXPECT_EQ(d.m_NameSpec.GetFileName().Text(), sName);
        ASSERT_NE(d.m_pModel, nullptr);
        ASSERT_EQ(d.m_pModel->GetReportTypes().size(), 1u);
        CReportTypeData const& type = *d.m_pModel->GetReportTypes().front().m_pType;
        // Headings and the tables of information, cup and conditions: its own sample's.
        EXPECT_GE(type.GetItems().size(), 5u);
        std::wstring const sOwn = i == 0 ? L"Quartz A" : L"Basalt B";
        std::wstring const sOther = i == 0 ? L"Basalt B" : L"Quartz A";
        EXPECT_TRUE(TablesHold(type, sOwn));
        // Looking for the other sample's name catches a model that collects the tables of several
        // samples.
        EXPECT_FALSE(TablesHold(type, sOther));
    }
    EXPECT_NE(deliveries[0].m_pModel, deliveries[1].m_pModel);
    // deliveries refers to this same container, so nothing may be read through it after the clear.
    GetKeptReportDelivery().m_Deliveries.clear();
}
} // namespace
