// The member descriptions of the sample parts: members in their order, under their names,
// enumerations by their texts and the placeholder for a value without one.
#include "analcond4170.h"
#include "partfiletest.h"
#include "sampleinfo4170.h"
#include "typeregistry.h"

#include <gtest/gtest.h>

namespace
{
// Checks the trees that NMeta::Describe builds for the analysis conditions and the sample
// information. Captions lists the captions of a node's direct children, for comparing their number
// and order, and Child picks one of them by the string ID of its caption, so that its display text
// or its own children can be checked. A tree holds the values as they were when Describe ran, so
// the tests set values first and describe afterwards.
std::vector<std::wstring> Captions(NMeta::STypeValue const& node)
{
    std::vector<std::wstring> captions;
    for (NMeta::STypeValue const& child : node.m_Children)
        captions.push_back(child.m_sCaption.Text());
    return captions;
}

// Returns the first child whose caption equals the text of the ID, or null if there is none. The
// pointer leads into the node's own list, so the node must outlive it.
NMeta::STypeValue const* Child(NMeta::STypeValue const& node, unsigned int uiCaptionId)
{
    for (NMeta::STypeValue const& child : node.m_Children)
        if (child.m_sCaption == CStr(uiCaptionId))
            return &child;
    return nullptr;
}

class SampleDescriptions : public CPartFileTest
{
};
} // namespace

TEST_F(SampleDescriptions, AnalysisConditionsDescribeTwentyFourMembers)
{
    // Made without a hub and with an empty path, so the part holds only the values it starts with.
    NKyn::CAnalysisCond4170 part(nullptr, CFileSpec(), 0);
    NMeta::STypeValue const part_node = NMeta::Describe(part);
    ASSERT_EQ(part_node.m_Children.size(), 1u);
    // The part's node wraps its data in a single child, and the 24 members are one level further
    // down.
    NMeta::STypeValue const& data = part_node.m_Children.front();
    std::vector<std::wstring> const captions = Captions(data);
    ASSERT_EQ(captions.size(), 24u);
    EXPECT_EQ(captions[0], CStr(3464).Text());
    EXPECT_EQ(captions[23], CStr(23994).Text());

    // Both values are cast from plain numbers, so they need not match a named enumerator. They are
    // set after the first description, which is why the part is described again.
    part.GetData().m_uAnalysisType = static_cast<NKyn::EAnalType>(4);
    part.GetData().m_uEquilMode = static_cast<NKyn::EEquilType>(7);
    NMeta::STypeValue const again = NMeta::Describe(part);
    NMeta::STypeValue const& d = again.m_Children.front();
    ASSERT_NE(Child(d, 23988), nullptr);
    EXPECT_EQ(Child(d, 23988)->m_sDisplay, CStr(23999));
    EXPECT_EQ(Child(d, 23977)->m_sDisplay, CStr(3433));
    EXPECT_EQ(Child(d, 23980)->m_sDisplay, CStr(1481));
}

TEST_F(SampleDescriptions, SampleInformationDescribesItsParts)
{
    // The information needs a document to belong to. The host is declared first and therefore
    // outlives it.
    auto host = Create<CCupProperties>(CCupProperties::eType, L"host.smp");
    ASSERT_NE(host, nullptr);
    NKyn::CSampleInfo4170 info(host.get());
    info.m_Geometry.m_eShape = NKyn::CSampleGeometry::eCylinder;
    NMeta::STypeValue const node = NMeta::Describe(info);
    EXPECT_EQ(Captions(node), (std::vector<std::wstring>{CStr(23956).Text(), CStr(23957).Text(),
                                                         CStr(23958).Text(), CStr(23959).Text()}));
    NMeta::STypeValue const* pList = Child(node, 23956);
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->m_Children.size(), 3u);
    // Each of the three parameters has the same three captions in the same order.
    for (NMeta::STypeValue const& parameter : pList->m_Children)
        EXPECT_EQ(
            Captions(parameter),
            (std::vector<std::wstring>{CStr(3450).Text(), CStr(3451).Text(), CStr(3452).Text()}));
    NMeta::STypeValue const* pCup = Child(node, 23957);
    ASSERT_NE(pCup, nullptr);
    EXPECT_EQ(Captions(*pCup).size(), 3u);
    NMeta::STypeValue const* pGeometry = Child(node, 23959);
    ASSERT_NE(pGeometry, nullptr);
    EXPECT_EQ(Captions(*pGeometry).size(), 19u);
    // The shape was set to the cylinder before Describe ran, and it is displayed as the text with
    // ID 23965, not as a number.
    EXPECT_EQ(Child(*pGeometry, 23940)->m_sDisplay, CStr(23965));
    NMeta::STypeValue const* pMaterial = Child(node, 23958);
    ASSERT_NE(pMaterial, nullptr);
    EXPECT_EQ(Captions(*pMaterial).size(), 5u);
    EXPECT_EQ(node.m_SecondChildren.size(), 1u); // the general part
}
