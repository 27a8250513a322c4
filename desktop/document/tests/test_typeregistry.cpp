#include "typeregistration.h"
#include "typeregistry.h"

#include "formatter.h"
#include "units.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Test records: a cup with two texts, a sample that holds a cup, a pointer to a second
// one and a member of a type nobody registered.
struct SUnregistered
{
    int m_i = 0;
};

struct SCup
{
    CStr m_sName;
    CStr m_sMaterial;
};

struct SSample
{
    SSample() = default;
    SSample(SSample&&) = default;
    virtual ~SSample() = default;
    CStr m_sTitle;
    SCup m_Cup;
    std::unique_ptr<SCup> m_pSpare;
    SUnregistered m_Other;
};

NMeta::TDescriber RecordOf(std::type_index type)
{
    return [type](NMeta::SMemberDesc const& desc, NMeta::STypeValue& node) -> NMeta::STypeValue&
    { return NMeta::DescribeCompoundMember(desc, node, type); };
}

NMeta::TTextFunction Text(wchar_t const* psz)
{
    return [psz] { return CStr(psz); };
}

bool const s_fRegistered = []
{
    NMeta::TClassRegistration<SCup>(Text(L"Cup type"))
        .Text([](void const* p) -> void const* { return &static_cast<SCup const*>(p)->m_sName; },
              Text(L"Name"))
        .Member(&SCup::m_sMaterial, &NMeta::DescribeTextMember, Text(L"Material"))
        .Register();
    NMeta::TClassRegistration<SSample>()
        .Member(&SSample::m_sTitle, &NMeta::DescribeTextMember, Text(L"Title"))
        .Member(&SSample::m_Cup, RecordOf(typeid(SCup)), Text(L"Cup"))
        .Member([](void const* p) -> void const*
                { return static_cast<SSample const*>(p)->m_pSpare.get(); },
                RecordOf(typeid(SCup)), Text(L"Spare"))
        .Member(&SSample::m_Other, RecordOf(typeid(SUnregistered)), Text(L"Other"))
        .Register();
    return true;
}();

SSample MakeSample()
{
    SSample sample;
    sample.m_sTitle = L"Sand";
    sample.m_Cup.m_sName = L"Cup 10";
    sample.m_Cup.m_sMaterial = L"Steel";
    return sample;
}
} // namespace

TEST(TypeRegistry, DescribesTheRegisteredMembers)
{
    ASSERT_TRUE(s_fRegistered);
    SSample const sample = MakeSample();
    NMeta::STypeValue const root = NMeta::Describe(sample);
    ASSERT_EQ(root.m_Children.size(), 4u);
    auto it = root.m_Children.begin();
    EXPECT_EQ(it->m_sCaption.Text(), L"Title");
    EXPECT_EQ(it->m_sValue.Text(), L"Sand");
    EXPECT_EQ(it->m_sDisplay.Text(), L"\"Sand\"");

    ++it; // the cup: a node of its own with the cup's members
    EXPECT_EQ(it->m_sCaption.Text(), L"Cup");
    EXPECT_TRUE(it->m_sValue.IsEmpty());
    EXPECT_TRUE(it->m_sDisplay.IsEmpty());
    ASSERT_EQ(it->m_Children.size(), 2u);
    EXPECT_EQ(it->m_Children.front().m_sCaption.Text(), L"Name");
    EXPECT_EQ(it->m_Children.back().m_sValue.Text(), L"Steel");

    ++it; // a null pointer: the opaque node, text 3433 twice
    EXPECT_EQ(it->m_sCaption.Text(), L"Spare");
    EXPECT_EQ(it->m_sValue, NMeta::MakeUnknownText());
    EXPECT_EQ(it->m_sDisplay, CStr(3433u));
    EXPECT_TRUE(it->m_Children.empty());

    ++it; // an unregistered type: a node without children
    EXPECT_EQ(it->m_sCaption.Text(), L"Other");
    EXPECT_TRUE(it->m_sValue.IsEmpty());
    EXPECT_TRUE(it->m_Children.empty());
}

TEST(TypeRegistry, EntriesAndTextFunctions)
{
    NMeta::STypeEntry const& unknown = NMeta::FindTypeEntry(typeid(SUnregistered));
    EXPECT_FALSE(unknown.m_Describer);
    ASSERT_TRUE(unknown.m_Caption);
    EXPECT_TRUE(unknown.m_Caption().IsEmpty());
    EXPECT_EQ(unknown.m_ulFlags, 0u);
    EXPECT_TRUE(NMeta::Describe(SUnregistered()).m_Children.empty());

    // The first registration stays.
    EXPECT_FALSE(NMeta::TClassRegistration<SCup>(Text(L"Second")).Register());
    EXPECT_EQ(NMeta::FindTypeEntry(typeid(SCup)).m_Caption().Text(), L"Cup type");

    EXPECT_EQ(NMeta::BuildTypeEntry(Text(L"Mass"), Text(L"g"))().Text(), L"Mass (g)");
    EXPECT_EQ(NMeta::MakeStringIdText(1480)(), CStr(1480u));
    EXPECT_EQ(NMeta::MakeBoolText(true), CStr(1480u));
    EXPECT_EQ(NMeta::MakeBoolText(false), CStr(1481u));
    EXPECT_NE(CStr(1480u), CStr(1481u));
    EXPECT_EQ(NMeta::MakeFormattedIdText(3151, 42)().Left(9).Text(), L"Error 42:");

    NMeta::SMemberDesc const desc{nullptr, Text(L"Gone")};
    NMeta::STypeValue node;
    NMeta::DescribeOpaqueMember(desc, node);
    NMeta::DescribeTextMember(desc, node); // a null text is opaque too
    ASSERT_EQ(node.m_Children.size(), 2u);
    for (NMeta::STypeValue const& child : node.m_Children)
    {
        EXPECT_EQ(child.m_sValue, CStr(3433u));
        EXPECT_EQ(child.m_sCaption.Text(), L"Gone");
    }
    CStr const sEmpty;
    NMeta::DescribeTextMember({&sEmpty, Text(L"Empty")}, node);
    EXPECT_EQ(node.m_Children.back().m_sDisplay.Text(), L"\"\"");
}

TEST(TypeRegistry, ListsTheChangesBetweenTwoDescriptions)
{
    SSample const before = MakeSample();
    SSample after = MakeSample();
    EXPECT_TRUE(NMeta::DiffDescriptions(NMeta::Describe(before), NMeta::Describe(after)).IsEmpty());

    after.m_Cup.m_sMaterial = L"Glass";
    after.m_sTitle = L"Sand 2";
    CStr const sChanges = NMeta::DiffDescriptions(NMeta::Describe(before), NMeta::Describe(after));
    EXPECT_EQ(sChanges.Text(), L"Title changed from \"Sand\" to \"Sand 2\"\r\n"
                               L"Cup\r\n"
                               L"  Material changed from \"Steel\" to \"Glass\"\r\n");

    // A member that one side lacks: its heading, then one line per value inside it.
    NMeta::STypeValue const baseline = NMeta::Describe(before);
    NMeta::STypeValue shorter = baseline;
    shorter.m_Children.pop_back();
    shorter.m_Children.pop_back();
    shorter.m_Children.pop_back();
    CStr const sRemoved = NMeta::DiffDescriptions(baseline, shorter);
    EXPECT_EQ(sRemoved.Text(), L"Removed Cup\r\n"
                               L"Name: \"Cup 10\"\r\n"
                               L"Material: \"Steel\"\r\n"
                               L"Removed Spare\r\n"
                               L"Spare: " +
                                   CStr(3433u).Text() + L"\r\n" + L"Removed Other\r\nOther: \r\n");
    CStr const sAdded = NMeta::DiffDescriptions(shorter, baseline);
    EXPECT_EQ(sAdded.Left(10).Text(), L"Added Cup\r");
}

namespace
{
// Records of every member kind. A small unit formatter shows masses at four decimals.
SFormatSpec const s_KindFourDecimals{0, 4, SFormatSpec::eFixed, 0.0, 0.0, 0};
SFormatSpec const s_KindWhole{0, 0, SFormatSpec::eFixed, 0.0, 0.0, 0};
TFormatter<double> const s_KindMassFormat(0.0001, 99999.9999, 1, s_KindFourDecimals,
                                          s_KindFourDecimals, CQuantity(&SampleMass));
TFormatter<unsigned short> const s_KindCountFormat(1, 999, 5, s_KindWhole, s_KindWhole,
                                                   CQuantity());

// A named quantity, as the documents derive them.
class DKindMass : public TFormattedNumeric<double>
{
public:
    DKindMass() : TFormattedNumeric<double>(s_KindMassFormat) {}
};

enum class EKindShape : short
{
    eCube = 0,
    eSphere = 1,
    eCylinder = 2
};

CStr KindShapeText(EKindShape eShape)
{
    switch (eShape)
    {
    case EKindShape::eCube:
        return CStr(L"Cube");
    case EKindShape::eSphere:
        return CStr(L"Sphere");
    default:
        return CStr(); // no text: shown as text 3433
    }
}

enum EKindState : unsigned char
{
    eKindIncluded = 0,
    eKindExcluded = 1
};

CStr KindStateText(EKindState eState)
{
    return CStr(eState == eKindExcluded ? L"Excluded" : L"Included");
}

struct SKindPart
{
    virtual ~SKindPart() = default;
    CStr m_sLabel = L"part";
};

struct SKindSpecialPart : SKindPart
{
    short m_nLevel = 7;
};

struct SKindStranger
{
    int m_i = 0;
};

struct SKindBase
{
    CStr m_sOwner = L"lab";
};

struct SKindRecord : SKindBase
{
    CStr m_sEmpty;
    short m_nYes = 2;
    short m_nNo = 0;
    bool m_fYes = true;
    long m_lYes = 0;
    DKindMass m_Mass;
    TFormattedNumeric<unsigned short> m_Count{s_KindCountFormat};
    unsigned char m_byByte = 200;
    short m_nShort = -5;
    unsigned int m_uiWide = 4000000000u;
    long m_lLong = -123456789;
    float m_fValue = 1.0f / 3;
    double m_dValue = 1.0 / 3;
    bool m_fFlag = false;
    EKindShape m_eShape = EKindShape::eSphere;
    EKindShape m_eOddShape = EKindShape::eCylinder;
    SKindPart m_Part;
    SKindStranger m_Stranger;
    std::unique_ptr<SKindPart> m_pNone;
    std::unique_ptr<SKindPart> m_pSpecial = std::make_unique<SKindSpecialPart>();
    CStr m_asNames[3] = {L"A", L"B", L"C"};
    std::vector<EKindState> m_States{eKindExcluded, eKindIncluded};
    std::vector<SKindPart*> m_Parts;
    short m_anFlags[2] = {1, 0};
};

// Only the part's own type is registered with the member kinds; the record under test
// follows in the order of its declaration, base part first.
bool const s_fKindsRegistered = []
{
    NMeta::TClassRegistration<SKindPart>(NMeta::NameOf(3613))
        .Text(&SKindPart::m_sLabel, Text(L"Label"))
        .Register();
    NMeta::TClassRegistration<SKindSpecialPart>()
        .Base<SKindPart>()
        .Number(&SKindSpecialPart::m_nLevel, Text(L"Level"))
        .Register();
    NMeta::TClassRegistration<SKindBase>().Text(&SKindBase::m_sOwner, Text(L"Owner")).Register();
    return NMeta::TClassRegistration<SKindRecord>(Text(L"Kinds"))
        .Base<SKindBase>(Text(L"Base"))
        .Text(&SKindRecord::m_sEmpty, Text(L"Empty"))
        .YesNo(&SKindRecord::m_nYes, Text(L"Yes16"))
        .YesNo(&SKindRecord::m_nNo, NMeta::NameOf(3613, 1480))
        .YesNo(&SKindRecord::m_fYes, Text(L"YesBool"))
        .YesNo(&SKindRecord::m_lYes, Text(L"YesLong"))
        .Quantity(&SKindRecord::m_Mass, Text(L"Mass"))
        .Quantity(&SKindRecord::m_Count, Text(L"Count"))
        .Number(&SKindRecord::m_byByte, Text(L"Byte"))
        .Number(&SKindRecord::m_nShort, Text(L"Short"))
        .Number(&SKindRecord::m_uiWide, Text(L"Wide"))
        .Number(&SKindRecord::m_lLong, Text(L"Long"))
        .Number(&SKindRecord::m_fValue, Text(L"Float"))
        .Number(&SKindRecord::m_dValue, Text(L"Double"))
        .Number(&SKindRecord::m_fFlag, Text(L"Bool"))
        .Enum(&SKindRecord::m_eShape, &KindShapeText, Text(L"Shape"))
        .Enum(&SKindRecord::m_eOddShape, &KindShapeText, Text(L"Odd"))
        .Record(&SKindRecord::m_Part, Text(L"Part"))
        .Record(&SKindRecord::m_Stranger, Text(L"Stranger"))
        .Pointer(&SKindRecord::m_pNone, Text(L"None"))
        .Pointer(&SKindRecord::m_pSpecial, Text(L"Special"))
        .Elements(&SKindRecord::m_asNames, &NMeta::DescribeTextMember, Text(L"Names"))
        .Elements(&SKindRecord::m_States, NMeta::EnumKind<EKindState>(&KindStateText),
                  Text(L"States"))
        .Elements(&SKindRecord::m_Parts, NMeta::PointerKind<SKindPart*>(), Text(L"Parts"))
        .Elements(&SKindRecord::m_anFlags, NMeta::YesNoKind<short>(), Text(L"Flags"))
        .Register();
}();

struct SKindNode
{
    wchar_t const* m_pszCaption;
    CStr m_sValue;
    CStr m_sDisplay;
    std::size_t m_uiChildren;
};

std::vector<NMeta::STypeValue const*> KindChildren(NMeta::STypeValue const& node)
{
    std::vector<NMeta::STypeValue const*> children;
    for (NMeta::STypeValue const& child : node.m_Children)
        children.push_back(&child);
    return children;
}

void ExpectKindNodes(NMeta::STypeValue const& node, std::vector<SKindNode> const& expected)
{
    std::vector<NMeta::STypeValue const*> const children = KindChildren(node);
    ASSERT_EQ(children.size(), expected.size());
    for (std::size_t ui = 0; ui < expected.size(); ++ui)
    {
        SCOPED_TRACE(expected[ui].m_pszCaption);
        EXPECT_EQ(children[ui]->m_sCaption.Text(), expected[ui].m_pszCaption);
        EXPECT_EQ(children[ui]->m_sValue.Text(), expected[ui].m_sValue.Text());
        EXPECT_EQ(children[ui]->m_sDisplay.Text(), expected[ui].m_sDisplay.Text());
        EXPECT_EQ(children[ui]->m_Children.size(), expected[ui].m_uiChildren);
    }
}

SKindRecord MakeKindRecord()
{
    SKindRecord record;
    record.m_Mass.SetValue(12345.6789);
    record.m_Count.SetValue(12);
    return record;
}
} // namespace

TEST(MemberKinds, EachKindGivesItsValueAndDisplayTexts)
{
    ASSERT_TRUE(s_fKindsRegistered);
    SKindRecord const record = MakeKindRecord();
    NMeta::STypeValue const root = NMeta::Describe(record);
    CStr const sYes(1480u);
    CStr const sNo(1481u);
    CStr const sUnknown(3433u);
    CStr const sComposed = CStr(3613u) + L" (" + CStr(1480u) + L")";
    ExpectKindNodes(root, {
                              {L"Empty", L"", L"\"\"", 0},
                              {L"Yes16", L"2", sYes, 0},
                              {sComposed.GetStringPtr(), L"0", sNo, 0},
                              {L"YesBool", L"1", sYes, 0},
                              {L"YesLong", L"0", sNo, 0},
                              {L"Mass", L"12345.678900000001", L"12345.6789 g", 0},
                              {L"Count", L"12", L"12 ", 0},
                              {L"Byte", L"200", L"200", 0},
                              {L"Short", L"-5", L"-5", 0},
                              {L"Wide", L"4000000000", L"4000000000", 0},
                              {L"Long", L"-123456789", L"-123456789", 0},
                              {L"Float", L"0.333333", L"0.333333", 0},
                              {L"Double", L"0.33333333333333", L"0.33333333333333", 0},
                              {L"Bool", L"0", L"0", 0},
                              {L"Shape", L"1", L"Sphere", 0},
                              {L"Odd", L"2", sUnknown, 0},
                              {L"Part", L"", L"", 1},
                              {L"Stranger", L"", L"", 0},
                              {L"None", sUnknown, sUnknown, 0},
                              {L"Special", L"", L"", 1},
                              {L"Names", L"", L"", 3},
                              {L"States", L"", L"", 2},
                              {L"Parts", L"", L"", 0},
                              {L"Flags", L"", L"", 2},
                          });

    // The base part goes to the base children, filled by the base's registration.
    ASSERT_EQ(root.m_SecondChildren.size(), 1u);
    NMeta::STypeValue const& base = root.m_SecondChildren.front();
    EXPECT_EQ(base.m_sCaption.Text(), L"Base");
    ExpectKindNodes(base, {{L"Owner", L"lab", L"\"lab\"", 0}});

    auto const at = [&root](std::size_t ui) -> NMeta::STypeValue const&
    { return *KindChildren(root)[ui]; };
    ExpectKindNodes(at(16), {{L"Label", L"part", L"\"part\"", 0}});
    // A pointer is described by the run-time type of what it points to.
    NMeta::STypeValue const& special = at(19);
    ExpectKindNodes(special, {{L"Level", L"7", L"7", 0}});
    ASSERT_EQ(special.m_SecondChildren.size(), 1u);
    EXPECT_TRUE(special.m_SecondChildren.front().m_sCaption.IsEmpty());
    ExpectKindNodes(special.m_SecondChildren.front(), {{L"Label", L"part", L"\"part\"", 0}});
    // Elements: the position, then the element's own name.
    ExpectKindNodes(at(20), {{L"1Names", L"A", L"\"A\"", 0},
                             {L"2Names", L"B", L"\"B\"", 0},
                             {L"3Names", L"C", L"\"C\"", 0}});
    ExpectKindNodes(at(21),
                    {{L"1States", L"1", L"Excluded", 0}, {L"2States", L"0", L"Included", 0}});
    ExpectKindNodes(at(23), {{L"1Flags", L"1", sYes, 0}, {L"2Flags", L"0", sNo, 0}});
}

TEST(MemberKinds, MissingAndUnregisteredParts)
{
    SKindRecord record = MakeKindRecord();
    SKindPart part;
    part.m_sLabel = L"first";
    SKindSpecialPart special;
    record.m_Parts = {&part, nullptr, &special};
    record.m_pSpecial = std::make_unique<SKindPart>();
    NMeta::STypeValue const root = NMeta::Describe(record);
    std::vector<NMeta::STypeValue const*> const children = KindChildren(root);
    CStr const sUnknown(3433u);
    // A null element is the opaque node and the list goes on; each element by its own type.
    ExpectKindNodes(
        *children[22],
        {{L"1Parts", L"", L"", 1}, {L"2Parts", sUnknown, sUnknown, 0}, {L"3Parts", L"", L"", 1}});
    EXPECT_EQ(KindChildren(*children[22])[2]->m_SecondChildren.size(), 1u);
    // The same member now holding the base type: no base children.
    EXPECT_TRUE(children[19]->m_SecondChildren.empty());
    ExpectKindNodes(*children[19], {{L"Label", L"part", L"\"part\"", 0}});

    // Every kind makes the opaque node for a member that is not there.
    std::vector<NMeta::TDescriber> const kinds = {
        &NMeta::DescribeTextMember,
        NMeta::QuantityKind<DKindMass>(),
        NMeta::QuantityKind<TFormattedNumeric<unsigned short>>(),
        NMeta::NumberKind<double>(),
        NMeta::YesNoKind<short>(),
        NMeta::EnumKind<EKindShape>(&KindShapeText),
        NMeta::RecordKind<SKindPart>(),
        NMeta::PointerKind<std::unique_ptr<SKindPart>>(),
        NMeta::ArrayKind<CStr[3]>(&NMeta::DescribeTextMember),
        NMeta::ListKind<std::vector<short>>(NMeta::NumberKind<short>()),
        NMeta::BaseKind<SKindRecord, SKindBase>(),
    };
    NMeta::STypeValue node;
    for (NMeta::TDescriber const& kind : kinds)
        kind({nullptr, Text(L"Gone")}, node);
    ASSERT_EQ(node.m_Children.size(), kinds.size());
    for (NMeta::STypeValue const& child : node.m_Children)
    {
        EXPECT_EQ(child.m_sValue, sUnknown);
        EXPECT_EQ(child.m_sDisplay, sUnknown);
        EXPECT_EQ(child.m_sCaption.Text(), L"Gone");
    }

    // A base part whose type nobody registered: its node, without children.
    NMeta::STypeValue stranger;
    SKindRecord const other;
    NMeta::BaseKind<SKindRecord, SKindBase>()({&other, Text(L"B")}, stranger);
    NMeta::BaseKind<SKindSpecialPart, SKindPart>()({&special, NMeta::TTextFunction()}, stranger);
    EXPECT_EQ(stranger.m_SecondChildren.size(), 2u);
    EXPECT_TRUE(stranger.m_Children.empty());
}

TEST(MemberKinds, TheChangeLogSeesEveryChangedValue)
{
    SKindRecord const before = MakeKindRecord();
    NMeta::STypeValue const baseline = NMeta::Describe(before);
    CStr const sYes(1480u);
    struct SChange
    {
        wchar_t const* m_pszWhat;
        std::function<void(SKindRecord&)> m_Change;
        std::wstring m_sLog;
    };
    std::vector<SChange> const changes = {
        // Both read "yes": still a change, since the value texts differ.
        {L"yes/no 2 to 1", [](SKindRecord& r) { r.m_nYes = 1; },
         L"Yes16 changed from " + sYes.Text() + L" to " + sYes.Text() + L"\r\n"},
        // Shown at four decimals; seen at 17 significant digits.
        {L"a mass in its last shown decimal", [](SKindRecord& r) { r.m_Mass.SetValue(12345.6788); },
         L"Mass changed from 12345.6789 g to 12345.6788 g\r\n"},
        {L"a mass below its shown precision",
         [](SKindRecord& r) { r.m_Mass.SetValue(12345.67891); },
         L"Mass changed from 12345.6789 g to 12345.6789 g\r\n"},
        {L"an array element", [](SKindRecord& r) { r.m_asNames[1] = L"Q"; },
         L"Names\r\n  2Names changed from \"B\" to \"Q\"\r\n"},
        {L"the base part", [](SKindRecord& r) { r.m_sOwner = L"plant"; },
         L"Base\r\n  Owner changed from \"lab\" to \"plant\"\r\n"},
    };
    for (SChange const& change : changes)
    {
        SCOPED_TRACE(change.m_pszWhat);
        SKindRecord after = MakeKindRecord();
        change.m_Change(after);
        EXPECT_EQ(NMeta::DiffDescriptions(baseline, NMeta::Describe(after)).Text(), change.m_sLog);
    }
    EXPECT_TRUE(NMeta::DiffDescriptions(baseline, NMeta::Describe(MakeKindRecord())).IsEmpty());
}

TEST(MemberKinds, QuantityValueTextsReadBackToTheSameNumber)
{
    for (double const d : {12345.6789, 12345.6788, 1.0 / 3, 0.1, 2.5e-300, -6.02214076e23, 0.0})
    {
        CStr const sText = NMeta::WriteFloating(d, NMeta::s_iQuantityDigits);
        EXPECT_EQ(std::wcstod(sText.GetStringPtr(), nullptr), d) << sText.GetAsciiPtr();
    }
}

TEST(MemberKinds, NamesAndTheFirstRegistration)
{
    EXPECT_EQ(NMeta::NameOf(3613)(), CStr(3613u));
    EXPECT_EQ(NMeta::NameOf(3613, 1481)().Text(),
              CStr(3613u).Text() + L" (" + CStr(1481u).Text() + L")");
    EXPECT_TRUE(NMeta::DefaultName().IsEmpty());

    // The first registration stays: a second one with other members changes nothing.
    EXPECT_FALSE(NMeta::TClassRegistration<SKindPart>(Text(L"Again"))
                     .Text(&SKindPart::m_sLabel, Text(L"Wrong"))
                     .Register());
    EXPECT_EQ(NMeta::FindTypeEntry(typeid(SKindPart)).m_Caption(), CStr(3613u));
    SKindPart const part;
    ExpectKindNodes(NMeta::Describe(part), {{L"Label", L"part", L"\"part\"", 0}});
    // An unnamed type and an unnamed member take the default name function.
    EXPECT_TRUE(NMeta::FindTypeEntry(typeid(SKindSpecialPart)).m_Caption().IsEmpty());
    NMeta::TClassRegistration<SKindStranger> stranger;
    stranger.Number(&SKindStranger::m_i);
    EXPECT_EQ(stranger.GetMemberCount(), 1u);
}
