/*
 * Compares the streamed form of several classes with bytes spelled out by hand, then reads those
 * bytes back. Comparing with fixed bytes catches a changed layout, which a write followed by a
 * read would miss if both changed alike. Reading is tried in both byte orders for settings, curves
 * and gradients, and for the settings also through a type tree. The last part of the game object
 * test visits links without any stream.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace
{
class ObjectTransferTest : public ObjectModelTest
{
protected:
    template<class T>
    T* Make() { return NewObjectWithInstanceID<T>(kMemBaseObject); }

    static Bytes Write(Object& object, unsigned flags = 0) { return WriteObjectStream(object, flags); }
    template<class Reader>
    static void Read(Object& object, const Bytes& bytes, unsigned flags = 0)
    {
        ReadObjectStream<Reader>(object, bytes, flags);
    }
};

// Build settings as stored: one scene "a", no plug-ins, four switches, version "1.6.0", no
// token, no class or script hashes, one graphics API 17.
const Bytes kStoredSettings = {1, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0,       // scenes
                              0, 0, 0, 0,                                 // preloadedPlugins
                              1, 0, 1, 0,                                 // four bools, then aligned
                              5, 0, 0, 0, '1', '.', '6', '.', '0', 0, 0, 0,  // m_Version
                              0, 0, 0, 0,                                 // m_AuthToken
                              0, 0, 0, 0, 0, 0, 0, 0,                     // runtimeClassHashes, scriptHashes
                              1, 0, 0, 0, 17, 0, 0, 0};                   // m_GraphicsAPIs
// The same content with the high byte first. Only multi-byte integers are reversed, so 17 becomes
// 0, 0, 0, 17; text, bools and padding keep their places.
const Bytes kStoredSettingsSwapped = {0, 0, 0, 1, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0,
                                     0, 0, 0, 5, '1', '.', '6', '.', '0', 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 17};
}

TEST_F(ObjectTransferTest, BuildSettingsInEveryStreamKind)
{
    // Only three fields are set here. The others, such as the version text, come from the defaults
    // of a new object, so a changed default breaks the byte comparison too.
    BuildSettings* settings = Make<BuildSettings>();
    settings->scenes = {"a"};
    settings->isDebugBuild = false;
    settings->m_GraphicsAPIs = {17};
    EXPECT_EQ(Write(*settings), kStoredSettings);

    for (bool swapped : {false, true})
    {
        BuildSettings* back = Make<BuildSettings>();
        // A value that differs from the stored one, so the later check proves that the text was
        // read and is not just the default.
        back->m_Version = "old";
        if (swapped)
            Read<StreamedReadSwappedTransfer>(*back, kStoredSettingsSwapped);
        else
            Read<StreamedReadTransfer>(*back, kStoredSettings);
        EXPECT_EQ(back->scenes, std::vector<std::string>({"a"})) << swapped;
        EXPECT_FALSE(back->isDebugBuild) << swapped;
        EXPECT_TRUE(back->usesOnMouseEvents) << swapped;
        EXPECT_EQ(back->m_Version, "1.6.0") << swapped;
        EXPECT_EQ(back->m_GraphicsAPIs, std::vector<int32_t>({17})) << swapped;
    }

    // Checked read against the class's own tree, in both byte orders.
    TypeTree tree;
    GenerateTypeTree(*settings, tree, 0);
    // Node 0 is the root of the tree and carries the version of the class itself.
    EXPECT_EQ(tree[0].version, 2);
    for (bool swapped : {false, true})
    {
        const Bytes& bytes = swapped ? kStoredSettingsSwapped : kStoredSettings;
        BuildSettings* back = Make<BuildSettings>();
        MemoryCacheReader source(bytes.data(), bytes.size(), 16);
        CheckedReadTransfer reader;
        reader.GetCache().InitRead(source, 0, bytes.size());
        // One reader type serves both byte orders here: the order is chosen by a flag at run time,
        // not by the type of the reader as above.
        ReadObjectChecked(*back, reader, TypeTreeCursor{&tree, 0}, 0, bytes.size(), swapped ? unsigned(kTransferSwapBytes) : 0u);
        EXPECT_EQ(back->scenes, std::vector<std::string>({"a"})) << swapped;
        EXPECT_FALSE(back->isDebugBuild) << swapped;
        EXPECT_EQ(back->m_Version, "1.6.0") << swapped;
        EXPECT_EQ(back->m_GraphicsAPIs, std::vector<int32_t>({17})) << swapped;
    }
}

namespace
{
// Replaces every reference by a new ID and records the meta flags each one was visited under.
struct Renumber : GenerateIDFunctor
{
    std::vector<std::pair<int32_t, uint32_t>> seen;
    int32_t GenerateInstanceID(int32_t oldID, uint32_t metaFlags) override
    {
        seen.push_back({oldID, metaFlags});
        // The ID goes back unchanged, so visiting leaves the links as they were and the same
        // object can be visited again.
        return oldID;
    }
};
}

TEST_F(ObjectTransferTest, GameObjectsRoundTripAndTheirLinksAreVisitedWithTheirFlags)
{
    Palvo::GameObject* go = Make<Palvo::GameObject>();
    Palvo::Component* component = Make<Palvo::Component>();
    go->AddComponentInternal(component);
    go->SetName("Hero");
    go->SetLayer(5);

    // Component list: one pair (class 2, the component's ID, 8 zero bytes); layer; name; 16-bit
    // tag; active.
    const int32_t id = component->GetInstanceID();
    Bytes expected = {1, 0, 0, 0, 2, 0, 0, 0};
    // Low byte first. The cast to unsigned makes the shift well defined for negative IDs, which
    // run-time objects have: -10002 is 0xFFFFD8EE and gives EE, D8, FF, FF.
    for (int i = 0; i < 4; ++i)
        expected.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * i)));
    // "Hero" fills four bytes exactly, so no padding stands between the name and the tag.
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 'H', 'e', 'r', 'o', 0, 0});
    expected.push_back(go->IsActive() ? 1 : 0);
    EXPECT_EQ(Write(*go), expected);

    Palvo::GameObject* back = Make<Palvo::GameObject>();
    Read<StreamedReadTransfer>(*back, expected);
    ASSERT_EQ(back->GetComponentCount(), 1);
    // The link is stored as an instance ID and resolves to the component still in memory; no
    // second component is made.
    EXPECT_EQ(back->GetComponentPtrAtIndex(0), component);
    EXPECT_STREQ(back->GetName(), "Hero");
    EXPECT_EQ(back->GetLayer(), 5u);

    Renumber renumber;
    RemapTransfer remap(0, false, &renumber);
    go->TransferRemap(remap);
    ASSERT_EQ(renumber.seen.size(), 1u);
    EXPECT_EQ(renumber.seen[0].first, id);
    // The flags tell the functor what kind of reference it sees. They apply to the link only and
    // are back at zero when the transfer ends, as the next check shows.
    EXPECT_EQ(renumber.seen[0].second, static_cast<uint32_t>(kTransferMetaFlagsGameObjectLink));
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
    // Without the links nothing is visited.
    RemapTransfer unlinked(kTransferNoGameObjectLinks, false, &renumber);
    go->TransferRemap(unlinked);
    // Both transfers share the functor, so the count stays at the one visit of the first.
    EXPECT_EQ(renumber.seen.size(), 1u);
}

TEST(MathTransfer, CurvesAndGradientsRoundTripInBothByteOrders)
{
    AnimationCurve curve;
    curve.m_Curve.push_back(Keyframe(0.0f, 1.0f, 0.0f, 0.5f));
    curve.m_PreInfinity = 1;
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(1, 2, 3, 4);
    // Two different bytes, so a time read without swapping would come out as 0x3412.
    gradient.m_ColorTimes[1] = 0x1234;

    const Bytes curveBytes = WriteStreamed(curve);
    // Count 1, one key of four floats, then three ints.
    ASSERT_EQ(curveBytes.size(), 4u + 16u + 12u);
    const Bytes gradientBytes = WriteStreamed(gradient);
    // Eight colours of four bytes come first, then sixteen times of two bytes, which puts the
    // times at offsets 32 to 63.
    ASSERT_EQ(gradientBytes.size(), 8 * 4 + 16 * 2 + 2 + 2u);
    EXPECT_EQ(Bytes(gradientBytes.begin(), gradientBytes.begin() + 4), Bytes({1, 2, 3, 4}));

    AnimationCurve curveBack;
    // All 32 bytes of the curve are four-byte fields, so swapping eight groups of four turns the
    // stream round completely.
    ReadStreamed<StreamedReadSwappedTransfer>(SwapFields(curveBytes, {4, 4, 4, 4, 4, 4, 4, 4}), curveBack);
    ASSERT_EQ(curveBack.GetKeyCount(), 1);
    EXPECT_EQ(curveBack.GetKey(0).outSlope, 0.5f);
    EXPECT_EQ(curveBack.m_PreInfinity, 1);

    // Colour words keep their bytes; the 16-bit times are reversed.
    Bytes swappedGradient = gradientBytes;
    // Starts behind the colours and ends with the last time. The time at index 1 lies at offsets
    // 34 and 35.
    for (size_t at = 32; at < 64; at += 2)
        std::swap(swappedGradient[at], swappedGradient[at + 1]);
    Gradient gradientBack;
    ReadStreamed<StreamedReadSwappedTransfer>(swappedGradient, gradientBack);
    EXPECT_EQ(gradientBack.m_Keys[0], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(gradientBack.m_ColorTimes[1], 0x1234);
}
