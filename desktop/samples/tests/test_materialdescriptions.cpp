// The member descriptions of the material records: members in their order under their
// names, enumerations and switches by their texts, lists by position, and a document
// part described only by the registration of its own exact type.
#include "cupproperties.h"
#include "dftmodel.h"
#include "gasdescription.h"
#include "partfiletest.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Walks to the child at zero-based position ui without a bounds check, so ui must be below the
// number of children. The result refers into the node, which must outlive it; a temporary
// description may be used only within the same expression.
NMeta::STypeValue const& At(NMeta::STypeValue const& node, std::size_t ui)
{
    return *std::next(node.m_Children.begin(), static_cast<std::ptrdiff_t>(ui));
}

// The base supplies Create, with which DocumentParts makes its host document.
class MaterialDescriptions : public CPartFileTest
{
};

// A part of a class derived from a registered one, without a registration of its own.
class CDerivedSubset : public CAdsorptiveDataSubset
{
public:
    using CAdsorptiveDataSubset::CAdsorptiveDataSubset;
};
} // namespace

TEST_F(MaterialDescriptions, AdsorptiveDataInOrder)
{
    GasDescription gas;
    SAdsorptiveData& data = gas.GetData();
    data.m_eDosingMode = static_cast<SAdsorptiveData::EDosingMode>(3);
    // 256 has a zero low byte, so a description that narrowed the switch to eight bits would
    // wrongly show it as off.
    data.m_fSwitch3499 = 256;
    NMeta::STypeValue const node = NMeta::Describe(data);
    // The fixed positions used below, up to 31, depend on this count; a member added in the middle
    // of the description shifts those after it.
    ASSERT_EQ(node.m_Children.size(), 32u);
    unsigned int const auiNames[] = {3464, 3470, 3471, 3482, 3483, 3484, 3485, 3486,
                                     3487, 3489, 3490, 3491, 3492, 3493, 3494};
    for (std::size_t ui = 0; ui < std::size(auiNames); ++ui)
        EXPECT_EQ(At(node, ui).m_sCaption, CStr(auiNames[ui])) << ui;
    EXPECT_EQ(At(node, 15).m_sCaption, CStr(3475u) + CStr(L"A"));
    EXPECT_EQ(At(node, 31).m_sCaption, CStr(3508u));
    EXPECT_EQ(At(node, 2).m_sDisplay, CStr(3473u));
    EXPECT_EQ(At(node, 23).m_sDisplay, CStr(1480u)) << "a switch of 256 is yes";
    EXPECT_EQ(At(node, 0).m_sDisplay.Text(), L"\"" + CStr(3358u).Text() + L"\"");

    // The vector's elements become children captioned by their position counted from 1, so child 0
    // is "1" and child 4 is "5".
    NMeta::STypeValue const& values = At(node, 21);
    EXPECT_EQ(values.m_sCaption, CStr(3476u) + CStr(L" (") + CStr(3477u) + CStr(L")"));
    ASSERT_EQ(values.m_Children.size(), 5u);
    for (std::size_t ui = 0; ui < 5; ++ui)
    {
        EXPECT_EQ(At(values, ui).m_sCaption, CStr(std::to_wstring(ui + 1)));
        EXPECT_EQ(At(values, ui).m_sValue, CStr(L"0"));
    }
    // The default saturation table has ten points, each a node with two children of its own.
    NMeta::STypeValue const& points = At(node, 11);
    ASSERT_EQ(points.m_Children.size(), 10u);
    EXPECT_EQ(At(points, 9).m_sCaption, CStr(L"10"));
    ASSERT_EQ(At(points, 0).m_Children.size(), 2u);
    EXPECT_EQ(At(At(points, 0), 0).m_sValue, CStr(L"600.193"));
    EXPECT_EQ(At(At(points, 0), 1).m_sCaption, CStr(3509u));
    EXPECT_TRUE(At(node, 20).m_Children.empty()) << "an empty mass-spectrometer list";

    // 7 is a mode without a text and falls back to string 3433. A description is a snapshot, so
    // the data must be described again to show the change.
    data.m_eDosingMode = static_cast<SAdsorptiveData::EDosingMode>(7);
    EXPECT_EQ(At(NMeta::Describe(data), 2).m_sDisplay, CStr(3433u));
}

TEST_F(MaterialDescriptions, CompressibilityContainerAndMassSpecEntries)
{
    CCompressibilityDataContainer container;
    NMeta::STypeValue const node = NMeta::Describe(container);
    ASSERT_EQ(node.m_Children.size(), 2u);
    EXPECT_EQ(At(node, 1).m_sCaption, CStr(3510u));
    EXPECT_EQ(At(node, 1).m_sDisplay, CStr(1481u));
    NMeta::STypeValue const& table = At(node, 0);
    ASSERT_EQ(table.m_Children.size(), 11u) << "the seven silent members add nothing";
    EXPECT_EQ(At(table, 3).m_sDisplay, CStr(1481u));
    EXPECT_EQ(At(table, 10).m_sCaption, CStr(3514u) + CStr(L" (") + CStr(3513u) + CStr(L")"));
    // Again only the high byte is set, so the whole flag has to be tested for the display to turn
    // from string 1481 to 1480.
    container.m_nFlag = 0x0100;
    EXPECT_EQ(At(NMeta::Describe(container), 1).m_sDisplay, CStr(1480u));

    SAdsorptiveData data;
    SMassSpecTableEntry entry;
    entry.m_sName = CStr(L"Ar");
    entry.m_adColumn1 = CNumVector<double>(3);
    entry.m_adColumn2 = CNumVector<double>(3);
    // Fills column 1 with 40, 39, 38 and column 2 with 1, 2, 3, so the third child of column 1
    // must read "38". No zero stands in column 2, since Append refuses a nonzero value paired with
    // 0.
    for (std::uint32_t ui = 0; ui < 3; ++ui)
    {
        entry.m_adColumn1[ui] = 40.0 - ui;
        entry.m_adColumn2[ui] = 1.0 + ui;
    }
    ASSERT_TRUE(data.m_MassSpecList.Append(entry));
    // Kept in a named variable because list, described and column below are references into it.
    NMeta::STypeValue const gas = NMeta::Describe(data);
    NMeta::STypeValue const& list = At(gas, 20);
    ASSERT_EQ(list.m_Children.size(), 1u);
    EXPECT_EQ(At(list, 0).m_sCaption, CStr(L"1"));
    // A list entry is nested one level deeper than a saturation point: the outer node carries the
    // position, and its first child holds the entry's three members.
    NMeta::STypeValue const& described = At(At(list, 0), 0);
    ASSERT_EQ(described.m_Children.size(), 3u);
    NMeta::STypeValue const& column = At(described, 1);
    EXPECT_EQ(column.m_sCaption, CStr(3521u));
    ASSERT_EQ(column.m_Children.size(), 3u);
    EXPECT_EQ(At(column, 2).m_sCaption, CStr(L"3"));
    EXPECT_EQ(At(column, 2).m_sValue, CStr(L"38"));

    CVXPoint const point(1.5, 2.5);
    NMeta::STypeValue const pair = NMeta::Describe(point);
    ASSERT_EQ(pair.m_Children.size(), 1u);
    ASSERT_EQ(At(pair, 0).m_Children.size(), 2u);
    EXPECT_EQ(At(At(pair, 0), 1).m_sValue, CStr(L"2.5"));
}

// The raw number goes to m_sValue and its text to m_sDisplay. Type 5 has no text of its own, so it
// shows string 3433 while the value still reads "5".
TEST_F(MaterialDescriptions, ModelSpecSelectors)
{
    struct SCase
    {
        std::uint32_t m_uType;
        unsigned int m_uiText;
    } const aCases[] = {{0, 3620}, {1, 3621}, {5, 3433}};
    for (SCase const& c : aCases)
    {
        CDFTModelSpec spec;
        spec.m_eModelType = static_cast<CDFTModelSpecBase::EModelType>(c.m_uType);
        NMeta::STypeValue const node = NMeta::Describe(spec);
        ASSERT_EQ(node.m_Children.size(), 8u);
        EXPECT_EQ(At(node, 1).m_sValue, CStr(std::to_wstring(c.m_uType)));
        EXPECT_EQ(At(node, 1).m_sDisplay, CStr(c.m_uiText));
        EXPECT_EQ(At(node, 7).m_sCaption, CStr(3509u) + CStr(L" (") + CStr(3619u) + CStr(L")"));
    }
}

TEST_F(MaterialDescriptions, DocumentParts)
{
    // A null part gives an empty description instead of a failure.
    NMeta::STypeValue const none = NMeta::Describe(static_cast<CCoordSubset const*>(nullptr));
    EXPECT_TRUE(none.m_sCaption.IsEmpty() && none.m_sValue.IsEmpty() && none.m_Children.empty());

    // The part is built on this document, and being declared after it, is destroyed before it.
    auto host = Create<CCupProperties>(CCupProperties::eType, L"host.smp");
    ASSERT_NE(host, nullptr);
    CAdsorptiveDataSubset part(host.get());
    // Passed as a pointer to the base class, the part still yields its 32 members, so the
    // description is chosen by the object's actual type.
    NMeta::STypeValue const node = NMeta::Describe(static_cast<CCoordSubset const*>(&part));
    ASSERT_EQ(node.m_Children.size(), 1u);
    EXPECT_EQ(At(node, 0).m_Children.size(), 32u);

    // Without its data the part still gives one child, now only with the value of string 3433 and
    // not a list of members.
    part.m_pData.reset();
    NMeta::STypeValue const opaque = NMeta::Describe(&part);
    ASSERT_EQ(opaque.m_Children.size(), 1u);
    EXPECT_EQ(At(opaque, 0).m_sValue, CStr(3433u));

    // The lookup does not fall back to the registered base class, so this part describes itself
    // with no children, and two such descriptions show no difference.
    CDerivedSubset derived(host.get());
    NMeta::STypeValue const unregistered = NMeta::Describe(&derived);
    EXPECT_TRUE(unregistered.m_Children.empty());
    EXPECT_TRUE(NMeta::DiffDescriptions(unregistered, NMeta::Describe(&derived)).IsEmpty());
}
