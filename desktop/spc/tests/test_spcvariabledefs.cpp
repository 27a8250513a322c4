/*
 * Checks the SPC variable catalogue row by row against the reference tables of spc_ref.inc, then
 * the lookups built on it: known ids, default values, labels and user parameter names. The
 * reference rows name their formatters by number, so the first test also works out which formatter
 * objects are shared. Later tests select display units and install a source of user parameter
 * names, both of which live outside the test object. The fixture therefore takes the name source
 * out again after each test.
 */
#include "spcvariabledefs.h"

#include "globalformatters.h"
#include "localescope.h"
#include "resources.h"
#include "sampleuserparams.h"
#include "units.h"

#include "spc_ref.inc"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using namespace NSPCVariableDefs;

// Whether the formatter's quantity is the one the listing names: a kind by its name, a
// fixed-unit kind by its unit's text, or none.
void ExpectQuantity(TFormatter<double> const& f, std::string const& sQuantity)
{
    auto const& apKinds = f.GetQuantity().GetKinds();
    // An empty name means that the formatter has no quantity; returning here also keeps front()
    // from being called on an empty list.
    if (sQuantity.empty())
    {
        EXPECT_TRUE(apKinds.empty());
        return;
    }
    // A failed ASSERT leaves this helper alone; the calling test goes on with the other checks of
    // the row.
    ASSERT_EQ(apKinds.size(), 1u);
    SQuantityKindEntry const& entry = apKinds.front()->GetEntry();
    // After '#' comes the decimal text id of the unit's name: "#10206" would be compared as 10206.
    if (sQuantity[0] == '#')
    {
        EXPECT_TRUE(entry.m_fFixedUnit);
        SUnitDef const* pUnit = apKinds.front()->FindUnit(eUnitFixed);
        ASSERT_NE(pUnit, nullptr);
        EXPECT_EQ(pUnit->m_uiNameId, std::stoul(sQuantity.substr(1)));
    }
    else
        EXPECT_EQ(entry.m_sName, CStr(std::wstring(sQuantity.begin(), sQuantity.end())));
}

class SpcVariables : public CDefaultUnitsTest
{
protected:
    void TearDown() override
    {
        // The source installed by a test refers to that test's local array, so it must not outlive
        // the test.
        SetOpenSampleUserParameterSource(nullptr);
        CDefaultUnitsTest::TearDown();
    }
};

TEST_F(SpcVariables, CatalogueMatchesTheListingBuiltFromItsRules)
{
    // Lets a row find its formatter by number; at() below throws if a row names a number that is
    // not in the table.
    std::map<int, SRefSpcFormatter const*> refFormatters;
    for (auto const& f : s_aRefSpcFormatters)
        refFormatters[f.m_iNumber] = &f;

    auto const defs = GetAll();
    // An ASSERT, because the loop indexes the reference rows with the catalogue's positions.
    ASSERT_EQ(defs.size(), std::size(s_aRefSpcRows));
    // Each formatter of the listing is one object, and no two of them share one.
    std::map<int, TFormatter<double> const*> byNumber;
    // The two maps look in opposite directions: byNumber finds one number with two objects,
    // numberOf finds one object under two numbers.
    std::map<TFormatter<double> const*, int> numberOf;
    for (std::size_t i = 0; i < defs.size(); ++i)
    {
        SRefSpcRow const& ref = s_aRefSpcRows[i];
        SSPCVariableDef const& def = defs[i];
        SCOPED_TRACE(ref.m_iId);
        EXPECT_EQ(def.m_uId, ref.m_iId);
        // Compares addresses, so GetAll must give a view of the catalogue's own entries and not
        // copies of them.
        EXPECT_EQ(Find(def.m_uId), &def);
        EXPECT_EQ(def.m_uKind, ref.m_iGroup);
        EXPECT_EQ(def.m_uiHeadingText, ref.m_auiText[0]);
        EXPECT_EQ(def.m_uiListText, ref.m_auiText[1]);
        EXPECT_EQ(def.m_uiNameText, ref.m_auiText[2]);
        EXPECT_EQ(def.m_uiAxisText, ref.m_auiText[3]);
        for (unsigned int uiText : ref.m_auiText)
            EXPECT_NE(FindResourceString(uiText), nullptr) << "no text " << uiText;

        TFormatter<double> const& f = def.m_Value.GetFormatter();
        SRefSpcFormatter const& refF = *refFormatters.at(ref.m_iFormatter);
        ExpectQuantity(f, refF.m_pszQuantity);
        EXPECT_EQ(f.GetMinimum(), refF.m_dMinimum);
        EXPECT_EQ(f.GetMaximum(), refF.m_dMaximum);
        EXPECT_EQ(f.GetDefault(), refF.m_dDefault);
        // A catalogue entry carries its formatter's default as its value.
        EXPECT_EQ(def.m_Value.GetValue(), refF.m_dDefault);
        EXPECT_EQ(f.GetRawFormatSpec(), (SFormatSpec{refF.m_iWidth, refF.m_iDecimals, 0, 0, 0, 0}));
        // The unpadded form differs from the raw one in its width alone, which is 0.
        EXPECT_EQ(f.GetRawUnpaddedSpec(), (SFormatSpec{0, refF.m_iDecimals, 0, 0, 0, 0}));

        // For a number met before, emplace changes nothing and returns the first entry, so the
        // comparison is with the object seen first.
        auto const [it, fNew] = byNumber.emplace(ref.m_iFormatter, &f);
        EXPECT_EQ(it->second, &f) << "formatter F" << ref.m_iFormatter << " is not one object";
        if (fNew)
        {
            // Done at the first sight of a number, since a repeated number would rightly bring the
            // same object again.
            EXPECT_TRUE(numberOf.emplace(&f, ref.m_iFormatter).second)
                << "F" << ref.m_iFormatter << " shares an object with F" << numberOf[&f];
        }
    }
    // Equal counts mean that each formatter of the listing is used by at least one row.
    EXPECT_EQ(byNumber.size(), std::size(s_aRefSpcFormatters));
    // The catalogue's own two formatters.
    EXPECT_EQ(&Find(106)->m_Value.GetFormatter(), &g_fmtSPCUserParameter);
    EXPECT_EQ(&Find(170)->m_Value.GetFormatter(), &g_fmtSPCFoamPercent);
}

TEST_F(SpcVariables, KnownIdsAreNoneAndTheCatalogue)
{
    // The catalogue runs from 100 to 179, and both ends are tried with their outer neighbours. Id
    // 0 is known as "none" but has no entry, so Find returns null for it.
    struct SCase
    {
        std::uint16_t m_uId;
        bool m_fKnown;
        bool m_fInCatalogue;
    } const aCases[] = {
        {0, true, false},    {99, false, false},     {100, true, true},      {179, true, true},
        {180, false, false}, {0x8000, false, false}, {0xFFFF, false, false},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uId);
        EXPECT_EQ(IsKnownId(c.m_uId), c.m_fKnown);
        EXPECT_EQ(Find(c.m_uId) != nullptr, c.m_fInCatalogue);
    }
}

TEST_F(SpcVariables, ValuesShowWithTheirQuantity)
{
    TFormattedNumeric<double> const fill = GetValue(112);
    EXPECT_EQ(fill.GetValue(), 19.5);
    // The text is padded on the left to the formatter's width, here 7 characters; the user
    // parameter below fills 10.
    EXPECT_EQ(fill.Format().Text(), L" 19.500");
    EXPECT_EQ(fill.GetUnitLabel().Text(), L"psig");
    // The default is kept in the base unit whatever unit is shown.
    ASSERT_TRUE(GaugePressure.SelectUnit(21));
    EXPECT_EQ(GetValue(112).GetValue(), 19.5);
    EXPECT_EQ(GetValue(112).GetUnitLabel().Text(), L"kPag");

    TFormattedNumeric<double> const param = GetValue(106);
    EXPECT_EQ(param.Format().Text(), L"     0.000");
    EXPECT_TRUE(param.GetUnitLabel().IsEmpty());

    // Ids outside the catalogue show as a plain axis value.
    for (std::uint16_t uId : {0, 99, 180})
    {
        SCOPED_TRACE(uId);
        TFormattedNumeric<double> const other = GetValue(uId);
        // Id 0 gets the fallback too: being known is not enough, it takes a catalogue entry to
        // have a formatter of its own.
        EXPECT_EQ(&other.GetFormatter(), &g_fmtAxisValue);
        EXPECT_EQ(other.GetValue(), 0.0);
    }
}

TEST_F(SpcVariables, LabelsTakeTheTextOfTheirFormAndTheUnitLabel)
{
    // Forms outside the four, here 4 and -1, fall back to the heading text. Text ids cannot be
    // worked out from the variable id: the heading of 100 is 23500, but that of 155 is 23553, not
    // 23555, and the axis text of 171 is 23571, outside the 23600 range used for 100.
    struct SCase
    {
        std::uint16_t m_uId;
        int m_iForm;
        unsigned int m_uiText;
    } const aCases[] = {
        {100, eSPCLabelHeading, 23500},
        {100, eSPCLabelList, 23400},
        {100, eSPCLabelName, 23500},
        {100, eSPCLabelAxis, 23600},
        {100, 4, 23500},
        {100, -1, 23500},
        {155, eSPCLabelHeading, 23553},
        {155, eSPCLabelAxis, 23653},
        {162, eSPCLabelList, 23460},
        {171, eSPCLabelAxis, 23571},
        {175, eSPCLabelAxis, 23575},
        {131, eSPCLabelList, 23431},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_uId << " form " << c.m_iForm);
        CStr const sLabel = GetLabel(c.m_uId, c.m_iForm);
        // The expected label is the form's text with the variable's current unit label put in for
        // its placeholder.
        EXPECT_EQ(sLabel,
                  CStr(FormatFromStringId(c.m_uiText) % GetValue(c.m_uId).GetUnitLabel().Text()));
        EXPECT_FALSE(sLabel.IsEmpty());
        EXPECT_EQ(sLabel.Text().find(L"%s"), std::wstring::npos) << "placeholder left in the label";
    }
    // The unit label goes into the text in the unit shown.
    EXPECT_EQ(GetLabel(100, eSPCLabelHeading).Text(), L"Sample mass (g)");
    ASSERT_TRUE(Volume_cm.SelectUnit(52));
    // Text 10206 is the name of the unit just selected, so the label must follow the selection.
    EXPECT_NE(GetLabel(114, eSPCLabelHeading).Text().find(CStr(10206).Text()), std::wstring::npos);

    EXPECT_EQ(GetLabel(0, eSPCLabelHeading), CStr(eNoneText));
    EXPECT_EQ(GetLabel(0, eSPCLabelAxis), CStr(eNoneText));
    // Without this, the two comparisons above could pass on empty texts. Id 0 has a label, while
    // ids that are not known get an empty one.
    EXPECT_FALSE(CStr(eNoneText).IsEmpty());
    EXPECT_TRUE(GetLabel(99, eSPCLabelHeading).IsEmpty());
    EXPECT_TRUE(GetLabel(180, eSPCLabelList).IsEmpty());
}

TEST_F(SpcVariables, UserParametersAreNamedByTheOpenSample)
{
    for (std::uint16_t uId : {105, 106, 107})
        EXPECT_TRUE(GetLabel(uId, eSPCLabelList).IsEmpty()) << uId << " without an open sample";

    wchar_t const* const apszNames[] = {L"Moisture", L"Batch weight", L"Lot"};
    // The source is asked by position, not by id: 105 is 0, 106 is 1 and 107 is 2.
    SetOpenSampleUserParameterSource([&](unsigned int i) { return CStr(apszNames[i]); });
    // The form makes no difference to a user parameter's name, not even 9, which is no form at
    // all.
    for (int iForm : {0, 1, 2, 3, 9})
    {
        SCOPED_TRACE(iForm);
        EXPECT_EQ(GetLabel(105, iForm).Text(), L"Moisture");
        EXPECT_EQ(GetLabel(106, iForm).Text(), L"Batch weight");
        EXPECT_EQ(GetLabel(107, iForm).Text(), L"Lot");
    }
    // The name must come back empty without the source being asked, as apszNames has no element 3.
    EXPECT_TRUE(GetOpenSampleUserParameterName(3).IsEmpty());
    // The others keep their own texts.
    EXPECT_EQ(GetLabel(108, eSPCLabelHeading),
              CStr(FormatFromStringId(23508) % GetValue(108).GetUnitLabel().Text()));
}
} // namespace
