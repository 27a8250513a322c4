// The sample information and its mass record: every stored version read from the reference
// script's images into a part that already holds other values (fields an old version lacks
// keep them), the version-19 image written byte for byte, damaged images, and the field
// accessors a document uses for its title and identifiers.
#include "sampleinformation.h"

#include "reportmodel.h"
#include "typeregistry.h"

#include "sampleinfo_ref.inc"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
// A part with no document behind it, which the tests read and write through streams alone. It
// reports the same subset id as CSampleInfo4170 and adds no data of its own, so what is tested is
// the base class.
class CTestInfo : public CSampleInformationBase
{
public:
    CTestInfo() : CSampleInformationBase(nullptr) {}
    std::int16_t GetSubsetId() override { return 1402; }
};

// Writes the members directly, since the setter does not take field 4. ExpectHolds checks the same
// set of fields, so a field added here has to be added there as well.
void Fill(CSampleInformationBase& info, SInfoValues const& v)
{
    info.m_Mass.m_eMassType = static_cast<CSampleMass::EMassType>(v.m_uiKind);
    info.m_Mass.m_SampleMass = DSampleMass(v.m_dSample);
    info.m_Mass.m_TareMass = DSampleMass(v.m_dTare);
    info.m_Mass.m_GrossMass = DSampleMass(v.m_dGross);
    info.m_Mass.m_Density = DSampleDensity(v.m_dDensity);
    info.m_fStatusFlag = static_cast<std::uint16_t>(v.m_uiStatus);
    CStr* apValues[] = {&info.m_sInfoValue1, &info.m_sInfoValue2, &info.m_sInfoValue3,
                        &info.m_sInfoValue4};
    CStr* apLabels[] = {&info.m_sInfoLabel1, &info.m_sInfoLabel2, &info.m_sInfoLabel3,
                        &info.m_sInfoLabel4};
    for (int i = 0; i < 4; ++i)
    {
        *apValues[i] = v.m_apszValues[i];
        *apLabels[i] = v.m_apszLabels[i];
    }
    info.m_fHideInfo2 = static_cast<std::uint16_t>(v.m_auiHides[0]);
    info.m_fHideInfo3 = static_cast<std::uint16_t>(v.m_auiHides[1]);
    info.m_fHideInfo4 = static_cast<std::uint16_t>(v.m_auiHides[2]);
    info.m_sComments = v.m_pszComments;
    info.m_sShortText = v.m_pszShort;
    info.m_sMethod = v.m_pszMethod;
    info.m_nItem3444 = static_cast<std::uint16_t>(v.m_uiItem);
}

void ExpectHolds(CSampleInformationBase const& info, SInfoValues const& v, char const* pszCase)
{
    // Adds the case's name to each failure below, which would otherwise not tell which image was
    // being read.
    SCOPED_TRACE(pszCase);
    EXPECT_EQ(static_cast<unsigned>(info.m_Mass.m_eMassType), v.m_uiKind);
    EXPECT_EQ(info.m_Mass.m_SampleMass.GetValue(), v.m_dSample);
    EXPECT_EQ(info.m_Mass.m_TareMass.GetValue(), v.m_dTare);
    EXPECT_EQ(info.m_Mass.m_GrossMass.GetValue(), v.m_dGross);
    EXPECT_EQ(info.m_Mass.m_Density.GetValue(), v.m_dDensity);
    EXPECT_EQ(info.m_fStatusFlag, v.m_uiStatus);
    for (int n = 1; n <= 4; ++n)
    {
        // The accessors count fields from 1 and the table from 0, hence n - 1.
        EXPECT_EQ(info.GetInfoFieldValue(n).Text(), v.m_apszValues[n - 1]) << n;
        EXPECT_EQ(info.GetInfoFieldLabel(n).Text(), v.m_apszLabels[n - 1]) << n;
    }
    EXPECT_EQ(info.m_fHideInfo2, v.m_auiHides[0]);
    EXPECT_EQ(info.m_fHideInfo3, v.m_auiHides[1]);
    EXPECT_EQ(info.m_fHideInfo4, v.m_auiHides[2]);
    EXPECT_EQ(info.m_sComments.Text(), v.m_pszComments);
    EXPECT_EQ(info.m_sShortText.Text(), v.m_pszShort);
    EXPECT_EQ(info.m_sMethod.Text(), v.m_pszMethod);
    EXPECT_EQ(info.m_nItem3444, v.m_uiItem);
}

TEST(SampleInformation, EveryStoredVersionReadsAsItsLayoutSays)
{
    for (SInfoCase const& c : s_aInfoCases)
    {
        CTestInfo info;
        // The part is filled before the read because a field that an old version lacks keeps its
        // value. The expected values of such a case are therefore partly those of s_PreRead, and a
        // Read that cleared everything first would fail.
        Fill(info, s_PreRead);
        std::istringstream is(c.m_sBytes);
        EXPECT_NE(info.Read(is), 0) << c.m_pszName;
        // Nothing of the image is left over.
        EXPECT_EQ(is.peek(), std::char_traits<char>::eof()) << c.m_pszName;
        ExpectHolds(info, c.m_Expected, c.m_pszName);
    }
}

TEST(SampleInformation, Version19IsWrittenByteForByteAndReadBack)
{
    CTestInfo info;
    Fill(info, s_Written);
    std::ostringstream os;
    ASSERT_NE(info.Write(os), 0);
    // The bytes are compared with the reference before anything is read back; a round trip alone
    // would miss a mistake made in the same way by Write and Read.
    EXPECT_EQ(os.str(), s_sWritten19);
    EXPECT_EQ(info.GetSize(), s_sWritten19.size());

    CTestInfo back;
    std::istringstream is(os.str());
    ASSERT_NE(back.Read(is), 0);
    ExpectHolds(back, s_Written, "read back");

    // The mass record can also be written on its own, and then takes 37 bytes.
    CSampleMass mass = info.m_Mass;
    std::ostringstream osMass;
    ASSERT_NE(mass.Write(osMass), 0);
    EXPECT_EQ(osMass.str(), s_sMass);
    EXPECT_EQ(mass.GetSize(), 37u);
}

TEST(SampleInformation, DamagedImagesFailAndLeaveThePartCleared)
{
    // In the last two images only the first byte, the version, is replaced. '\x14' is 20, one
    // above the current 19, and 0 lies below the first version, so the refusal can come only from
    // the version.
    std::string const aBad[] = {
        s_sBadMassVersion,                               // a mass record of a newer version
        std::string(1, '\x14') + s_sWritten19.substr(1), // version 20
        std::string(1, '\x00') + s_sWritten19.substr(1), // version 0
    };
    for (std::string const& s : aBad)
    {
        CTestInfo info;
        // The part holds other values beforehand, so the "$" title and the default method after
        // the failure show that it was cleared. This differs from a successful read of an old
        // version, which keeps what the image lacks.
        Fill(info, s_Written);
        std::istringstream is(s);
        EXPECT_EQ(info.Read(is), 0);
        EXPECT_EQ(info.GetTitle().Text(), L"$");
        EXPECT_EQ(info.m_sMethod, CStr(1833u));
        EXPECT_EQ(info.m_Mass.m_GrossMass.GetValue(), 2.0);
    }
    // Every image cut short fails, wherever the cut.
    for (SInfoCase const& c : s_aInfoCases)
        for (std::size_t ui = 1; ui < c.m_sBytes.size(); ui += 1 + ui / 8)
        {
            // The step grows with the position, 1 + ui / 8: lengths 1 to 8 are all tried, then 10,
            // 12, 14, 16, 19 and so on. This checks the start of each image closely and keeps the
            // number of reads small for the long ones.
            CTestInfo info;
            std::istringstream is(c.m_sBytes.substr(0, ui));
            EXPECT_EQ(info.Read(is), 0) << c.m_pszName << " cut at " << ui;
        }
}

TEST(SampleInformation, ClearedPartAndItsFields)
{
    CTestInfo info;
    info.Clear();
    EXPECT_EQ(info.GetTitle().Text(), L"$");
    EXPECT_EQ(info.m_Mass.m_SampleMass.GetValue(), 1.0);
    EXPECT_EQ(info.m_Mass.m_GrossMass.GetValue(), 2.0);
    EXPECT_EQ(info.m_Mass.m_Density.GetValue(), 1.0);
    EXPECT_EQ(info.GetInfoFieldLabel(1), CStr(1678u));
    EXPECT_EQ(info.GetInfoFieldLabel(4), CStr(1681u));
    EXPECT_EQ(info.m_sMethod, CStr(1833u));
    EXPECT_FALSE(info.IsInfoFieldHidden(1));
    EXPECT_FALSE(info.IsInfoFieldHidden(2));
    EXPECT_TRUE(info.IsInfoFieldHidden(4));
    EXPECT_TRUE(info.IsInfoFieldHidden(5));
    EXPECT_TRUE(info.IsInfoFieldHidden(0));
    EXPECT_TRUE(info.GetInfoFieldValue(0).IsEmpty());
    EXPECT_TRUE(info.GetInfoFieldLabel(5).IsEmpty());

    info.SetTitle(CStr(L"T"));
    EXPECT_EQ(info.m_sInfoValue1.Text(), L"T");
    // The setter ignores field 4 and reports nothing; the value stays empty.
    info.SetInfoFieldValue(4, CStr(L"not field 4"));
    EXPECT_TRUE(info.m_sInfoValue4.IsEmpty());
}

TEST(SampleInformation, IdPlaceholderIsReplacedInFieldsOneToThreeOnly)
{
    CTestInfo info;
    info.Clear();
    info.m_sInfoValue1 = L"$";
    info.m_sInfoValue2 = L"A-$-$";
    info.m_sInfoValue3 = L"no mark";
    info.m_sInfoValue4 = L"$";
    // Zero means success. A field without the mark, like field 3, is a success too and stays as it
    // is; fields 4 and 0 are refused with a nonzero result.
    EXPECT_EQ(info.ReplaceIdPlaceholder(1, CStr(L"000-042")), 0);
    EXPECT_EQ(info.ReplaceIdPlaceholder(2, CStr(L"7")), 0);
    EXPECT_EQ(info.ReplaceIdPlaceholder(3, CStr(L"7")), 0);
    EXPECT_NE(info.ReplaceIdPlaceholder(4, CStr(L"7")), 0);
    EXPECT_NE(info.ReplaceIdPlaceholder(0, CStr(L"7")), 0);
    EXPECT_EQ(info.GetTitle().Text(), L"000-042");
    // Each mark in the text is replaced, not just the first: A-$-$ with 7 gives A-7-7.
    EXPECT_EQ(info.m_sInfoValue2.Text(), L"A-7-7");
    EXPECT_EQ(info.m_sInfoValue3.Text(), L"no mark");
    EXPECT_EQ(info.m_sInfoValue4.Text(), L"$");

    info.m_sInfoValue1 = L"$";
    // With an empty identifier the call still succeeds but leaves the mark, so the title can be
    // filled in later.
    EXPECT_EQ(info.ReplaceIdPlaceholder(1, CStr()), 0);
    EXPECT_EQ(info.GetTitle().Text(), L"$");
}
using TRows = std::vector<std::pair<std::wstring, std::wstring>>;

// The rows of the one parameter table the model holds.
TRows RowsOf(CReportModel& model)
{
    TRows rows;
    auto& entries = model.GetColumns().Entries();
    // The table is expected as two columns, labels first and values second. Any other shape gives
    // no rows, so the comparison in the test fails instead of reading the wrong cells.
    if (entries.size() != 2)
        return rows;
    auto const& labels = entries.front().m_pColumn->GetStrings();
    auto const& values = entries.back().m_pColumn->GetStrings();
    // Stops at the shorter column, so columns of unequal length cannot be read past their end.
    for (std::size_t ui = 0; ui < labels.size() && ui < values.size(); ++ui)
        rows.emplace_back(labels[ui].Text(), values[ui].Text());
    return rows;
}

// Looks a text up by its string id, so the expected rows do not depend on the wording or language
// of the resources.
std::wstring T(unsigned int uiId)
{
    return CStr(uiId).Text();
}

TEST(SampleInformation, ReportRowsFollowWhatIsShown)
{
    CTestInfo info;
    info.Clear();
    info.m_sInfoValue1 = L"S-1";
    info.m_sInfoValue2 = L"hidden";
    // Field 2 has a value but is hidden, so the expected rows go from label 1678 straight to 1680.
    info.m_fHideInfo2 = 1;
    info.m_sInfoValue3 = L"op";
    info.m_sComments = L"c";
    // A mass by difference brings the tare and gross rows with it. The numbers agree: 12.625 -
    // 10.5 = 2.125.
    info.m_Mass.m_eMassType = CSampleMass::eMassByDifference;
    info.m_Mass.m_TareMass = DSampleMass(10.5);
    info.m_Mass.m_GrossMass = DSampleMass(12.625);
    info.m_Mass.m_SampleMass = DSampleMass(2.125);
    info.m_fStatusFlag = 1;
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"info"));
    // Without a report type the call returns null. It must not add columns either, because RowsOf
    // later expects just the two from the next call.
    EXPECT_EQ(info.AddReportParameters(model, nullptr, nullptr, nullptr), nullptr);
    ASSERT_NE(info.AddReportParameters(model, pType, nullptr, nullptr), nullptr);
    std::wstring const sUnit = L" " + info.m_Mass.m_SampleMass.GetUnitLabel().Text();
    TRows const expected = {
        {T(3090), T(1833)},
        {T(1678), L"S-1"},
        {T(1680), L"op"},
        {T(3092), T(3094)},
        {T(3096), info.m_Mass.m_TareMass.Format().Text() + sUnit},
        {T(3095), info.m_Mass.m_GrossMass.Format().Text() + sUnit},
        {T(3091), info.m_Mass.m_SampleMass.Format().Text() + sUnit},
        {T(3097), info.m_Mass.m_Density.Format().Text() + L" " +
                      info.m_Mass.m_Density.GetUnitLabel().Text()},
        {T(1824), T(1828)},
        {T(1831), L""},
        {T(1829), L"c"},
    };
    EXPECT_EQ(RowsOf(model), expected);

    // No method, field 4 shown, mass entered directly, flag clear.
    info.m_sMethod.Clear();
    info.m_fHideInfo4 = 0;
    info.m_sInfoValue4 = L"four";
    info.m_Mass.m_eMassType = CSampleMass::eMassEntered;
    info.m_fStatusFlag = 0;
    // A second model is used because RowsOf can read only one table per model.
    CReportModel second;
    ASSERT_NE(info.AddReportParameters(second, second.AddReportType(CStr(L"i")), nullptr, nullptr),
              nullptr);
    TRows const rows = RowsOf(second);
    // Of the eleven rows above, the method, tare and gross fall away and field 4 comes in, which
    // makes nine. The count is asserted because the lines below index into the rows.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], (std::pair<std::wstring, std::wstring>{T(1678), L"S-1"}));
    EXPECT_EQ(rows[2], (std::pair<std::wstring, std::wstring>{T(1681), L"four"}));
    EXPECT_EQ(rows[3], (std::pair<std::wstring, std::wstring>{T(3092), T(3093)}));
    EXPECT_EQ(rows[4].first, T(3091));
    EXPECT_EQ(rows[6], (std::pair<std::wstring, std::wstring>{T(1824), T(1825)}));

    // Hidden labels: the same rows, every label cell the hidden-label text.
    CReportModel hidden;
    CReportTypeData* pHidden = hidden.AddReportType(CStr(L"h"));
    ASSERT_NE(info.AddParameterTable(hidden, pHidden, false, nullptr), nullptr);
    TRows const bare = RowsOf(hidden);
    // Equal sizes must be certain before the loop, which uses one index for both tables.
    ASSERT_EQ(bare.size(), rows.size());
    for (std::size_t ui = 0; ui < bare.size(); ++ui)
    {
        EXPECT_EQ(bare[ui].first, T(1926)) << ui;
        EXPECT_EQ(bare[ui].second, rows[ui].second) << ui;
    }
}
std::vector<std::wstring> Captions(NMeta::STypeValue const& node)
{
    std::vector<std::wstring> captions;
    for (NMeta::STypeValue const& child : node.m_Children)
        captions.push_back(child.m_sCaption.Text());
    return captions;
}

// Returns a reference into the node, which must outlive it. std::next does not check the range, so
// the tests assert the number of children before they pick one.
NMeta::STypeValue const& At(NMeta::STypeValue const& node, int i)
{
    return *std::next(node.m_Children.begin(), i);
}

// Puts n into the text with this id; one string serves the numbered captions of several lines.
std::wstring Numbered(unsigned int uiId, int n)
{
    return CStr(FormatFromStringId(uiId) % n).Text();
}

TEST(SampleInformation, MembersAreDescribedInTheirOrder)
{
    CTestInfo info;
    info.Clear();
    info.m_fStatusFlag = 7;
    info.m_Mass.m_eMassType = CSampleMass::eMassByDifference;
    // The cast to void gives the address of the complete object, while the type passed names the
    // base class, so the members described are those of CSampleInformationBase.
    NMeta::STypeValue const node =
        NMeta::DescribeObject(dynamic_cast<void const*>(&info), typeid(CSampleInformationBase));
    std::vector<std::wstring> const expected = {
        T(3441),           Numbered(3458, 1), Numbered(3458, 2), Numbered(3458, 3),
        Numbered(3458, 4), Numbered(3453, 2), Numbered(3453, 3), Numbered(3453, 4),
        Numbered(3459, 1), Numbered(3459, 2), Numbered(3459, 3), Numbered(3459, 4),
        T(3442),           T(3440),           T(3444),           T(3445)};
    ASSERT_EQ(Captions(node), expected); // the short text adds nothing
    EXPECT_EQ(At(node, 0).m_sDisplay, CStr(3433u));
    EXPECT_EQ(At(node, 7).m_sDisplay, CStr(1480u)); // field 4 hidden
    EXPECT_EQ(At(node, 1).m_sDisplay.Text(), L"\"$\"");
    NMeta::STypeValue const& mass = At(node, 13);
    // The mass is a nested node with five children of its own, again in a fixed order.
    EXPECT_EQ(Captions(mass),
              (std::vector<std::wstring>{T(3446), T(3460), T(3447), T(3448), T(3463)}));
    ASSERT_EQ(mass.m_Children.size(), 5u);
    EXPECT_EQ(At(mass, 0).m_sDisplay, CStr(3094u));
    EXPECT_EQ(At(mass, 3).m_sDisplay, info.m_Mass.m_GrossMass.GetTextWithUnit(0));

    // The flag's text depends on its value: 7 was shown as string 3433, and 1 must be shown as
    // 3455. The object is described again because the first node holds the texts made at that
    // time.
    info.m_fStatusFlag = 1;
    NMeta::STypeValue const again =
        NMeta::DescribeObject(dynamic_cast<void const*>(&info), typeid(CSampleInformationBase));
    EXPECT_EQ(At(again, 0).m_sDisplay, CStr(3455u));
}
} // namespace
