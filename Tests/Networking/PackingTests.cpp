// Value packing against a previous state: bits on the wire and the new state buffer, typed by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/BitStream.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/DeltaBitPacker.h"
#include "Tests/Networking/NetworkLayerTestSupport.h"

using palvo_net_test::Bytes;
using palvo_net_test::BytesOf;

TEST(DeltaBitPacker, AFloatWithinTheDifferenceOfItsReferenceIsOneZeroBitAndNoChange)
{
    // 1.000005 as a float is 0x3F80002A.
    const Bytes reference{0x2A, 0x00, 0x80, 0x3F};
    RakNet::BitStream stream;
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, reference.data(), reference.size(), false);
    float value = 1.0f;
    packer.SerializeFloat(value, 0.00001f);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u);
    EXPECT_EQ(BytesOf(stream), Bytes{0x00});
    EXPECT_FALSE(packer.HasChanged());
    EXPECT_EQ(newState, reference) << "the reference value is kept";

    // Beyond the difference: 1 bit, then 1.0's bytes.
    RakNet::BitStream moved;
    DeltaBitPacker again(moved, &newState, reference.data(), reference.size(), false);
    value = 1.0f;
    again.SerializeFloat(value, 0.000001f);
    EXPECT_EQ(moved.GetNumberOfBitsUsed(), 33u);
    EXPECT_EQ(BytesOf(moved), (Bytes{0x80, 0x00, 0x40, 0x1F, 0x80}));
    EXPECT_TRUE(again.HasChanged());
    EXPECT_EQ(newState, (Bytes{0x00, 0x00, 0x80, 0x3F}));
}

TEST(DeltaBitPacker, AVectorAndARotationWrittenAgainstAReferenceCarryOnlyTheirChangedValues)
{
    // Reference: the vector (1, 2, 3), then the rotation (0, 0, 0, 1).
    const Bytes reference{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F};
    RakNet::BitStream stream;
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, reference.data(), reference.size(), false);
    Vector3f v(1.0f, 0.5f, 3.0f);
    Quaternionf q(0.00001f, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(packer.SerializeVector3(v, 0.0f));
    EXPECT_TRUE(packer.SerializeQuaternion(q, 0.0001f));
    // 0, then 1 and 0.5's bytes 00 00 00 3F, then 0; the rotation four 0 bits: 39 bits.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 39u);
    EXPECT_EQ(BytesOf(stream), (Bytes{0x40, 0x00, 0x00, 0x0F, 0xC0}));
    EXPECT_TRUE(packer.HasChanged());
    // The unchanged rotation x keeps the reference's 0.
    EXPECT_EQ(newState, (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}));
}

TEST(DeltaBitPacker, AnUnchangedViewIDAndIntAreTwoZeroBits)
{
    // Scene ID 5 of level prefix 2, then the int 7.
    const Bytes reference{2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0};
    RakNet::BitStream stream;
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, reference.data(), reference.size(), false);
    NetworkViewID id = NetworkViewID::Scene(5, 2);
    int32_t number = 7;
    packer.SerializeViewID(id);
    packer.SerializeInt(number);
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 2u);
    EXPECT_FALSE(packer.HasChanged());
    EXPECT_EQ(newState, reference);
}

TEST(DeltaBitPacker, AChangeBitWithoutTheValueBehindItFailsTheReadAndKeepsTheReference)
{
    const Bytes reference{7, 0, 0, 0};
    // A change bit of 1 and 19 more bits: 20 bits in all.
    RakNet::BitStream stream;
    stream.Write1();
    const uint8_t rest[3] = {0xFF, 0xFF, 0x07};
    stream.WriteBits(rest, 19, true);
    ASSERT_EQ(stream.GetNumberOfBitsUsed(), 20u);
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, reference.data(), reference.size(), true);
    int32_t value = 0;
    EXPECT_FALSE(packer.SerializeInt(value));
    EXPECT_FALSE(packer.ReadOK());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(newState, reference);
    EXPECT_LE(stream.GetReadOffset(), stream.GetNumberOfBitsUsed());

    // No bit at all: the same.
    RakNet::BitStream empty;
    DeltaBitPacker none(empty, &newState, reference.data(), reference.size(), true);
    value = 0;
    EXPECT_FALSE(none.SerializeInt(value));
    EXPECT_FALSE(none.ReadOK());
    EXPECT_EQ(value, 7);
}

TEST(DeltaBitPacker, ValuesPastTheEndOfAShortReferenceCompareAsZero)
{
    const Bytes reference{9, 0, 0, 0};
    RakNet::BitStream stream;
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, reference.data(), reference.size(), false);
    int32_t same = 9, zero = 0, five = 5;
    std::string empty;
    packer.SerializeInt(same);
    packer.SerializeInt(zero);
    packer.SerializeString(empty);
    packer.SerializeInt(five);
    // 0, 0, 0, then 1 and 5's 32 bits.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 36u);
    EXPECT_EQ(BytesOf(stream), (Bytes{0x10, 0x50, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(packer.HasChanged());
    EXPECT_EQ(newState, (Bytes{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
}

TEST(DeltaBitPacker, TheNewStateHoldsEachValueInItsStoredForm)
{
    RakNet::BitStream stream;
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, nullptr, 0, false);
    uint8_t flag = 5;
    int16_t number = 0x1234;
    NetworkViewID id = NetworkViewID::Scene(3, 2);
    std::string text = "ab";
    packer.SerializeBool(flag);
    packer.SerializeShort(number);
    packer.SerializeViewID(id);
    packer.SerializeString(text);
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(packer.HasChanged()) << "values written without a reference change the state";
    EXPECT_EQ(newState, (Bytes{0x01, 0x34, 0x12, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x61,
                               0x62}));
    // On the wire: 1 bit, 16 bits, the ID's 16 bits, the text's count and bytes.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 1u + 16 + 16 + 32 + 16);
}

TEST(DeltaBitPacker, ReadingAgainstAReferenceTakesItForZeroBits)
{
    // Reference: bool 1, string "hi", Vector3 (1, 2, 3).
    const Bytes reference{1, 2, 0, 0, 0, 'h', 'i', 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    // bool 0; string unchanged; x unchanged, y changed to 0.5 (0x3F000000), z unchanged.
    RakNet::BitStream stream;
    stream.Write0();
    stream.Write0();
    stream.Write0();
    stream.Write1();
    stream.Write(0.5f);
    stream.Write0();
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, reference.data(), reference.size(), true);
    uint8_t flag = 1;
    std::string text;
    Vector3f v(0, 0, 0);
    packer.SerializeBool(flag);
    packer.SerializeString(text);
    packer.SerializeVector3(v, 0.0f);
    EXPECT_TRUE(packer.ReadOK());
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(v, Vector3f(1.0f, 0.5f, 3.0f));
    EXPECT_EQ(newState, (Bytes{0, 2, 0, 0, 0, 'h', 'i', 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x40, 0x40}));
}

TEST(DeltaBitPacker, AStringWhoseCountOutrunsTheStreamKeepsTheReference)
{
    const Bytes reference{2, 0, 0, 0, 'o', 'k'};
    RakNet::BitStream stream;
    stream.Write1();
    stream.Write(static_cast<uint32_t>(0x7FFFFFFF));
    stream.Write('x');
    Bytes newState;
    DeltaBitPacker packer(stream, &newState, reference.data(), reference.size(), true);
    std::string text;
    EXPECT_FALSE(packer.SerializeString(text));
    EXPECT_FALSE(packer.ReadOK());
    EXPECT_EQ(text, "ok");
}
