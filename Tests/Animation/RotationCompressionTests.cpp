// Rotation curves stored compressed, through the clip: times in hundredths, rotations in 32 bits,
// slopes in 6 bits, and data whose parts do not agree.
#include "Tests/Animation/AnimationTestSupport.h"

namespace
{
// Checks the packed form of rotation curves by compressing a clip's curves into records, comparing
// the raw bits, and decompressing them into the clip again. Times are kept as differences in
// hundredths, so a key's time is the running sum of the items before and at it. Hand-built records
// then show which part limits the key count when times, rotations and slopes disagree. The last
// test sends a compressed clip through a byte stream and two readers.
QuaternionCurve RotationCurve(std::vector<float> times, Quaternionf value = Quaternionf(0, 0, 0, 1))
{
    QuaternionCurve curve;
    for (float t : times)
        curve.curve.m_Curve.push_back(KeyframeTpl<Quaternionf>(t, value));
    return curve;
}

// The clip keeps its own curves, so the same clip can be compressed again.
std::vector<CompressedAnimationCurve> Compress(AnimationClip& clip)
{
    std::vector<CompressedAnimationCurve> out;
    clip.CompressRotationCurves(out);
    return out;
}

std::vector<float> KeyTimes(const QuaternionCurve& curve)
{
    std::vector<float> times;
    for (const auto& key : curve.curve.m_Curve)
        times.push_back(key.time);
    return times;
}

// Counts since the log was last cleared, not since the last compression, so a test that compresses
// twice sees the total grow.
size_t NegativeTimeMessages()
{
    size_t n = 0;
    for (const LoggedLine& line : LoggedLines())
        if (line.mode == kLogLog && line.message.find("contains negative time keys") != std::string::npos)
            ++n;
    return n;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class RotationCompressionTest : public AnimationTest
{
};
}  // namespace

TEST_F(RotationCompressionTest, TimesAreStoredAsHundredthsAndComeBackCut)
{
    struct Case
    {
        std::vector<float> times;
        // The width of the largest item: 75 needs 7 bits, 2 needs 2.
        uint8_t bitSize;
        // First case: 50 << 7 is 0x1900 and 75 << 14 is 0x12C000, together 0x12D900, stored low
        // byte first. Second case: 1 + (2 << 2) = 9.
        std::vector<uint8_t> data;  // the items, 7 or 2 bits each, least significant first
        // Truncation applies to the absolute hundredths before the differences are taken, so the
        // error does not add up from key to key: 3.3 becomes 3, and 1 + 2 gives 0.03.
        std::vector<float> back;
    };
    const Case cases[] = {
        // 0, 50, 75 in 7 bits
        {{0.0f, 0.5f, 1.25f}, 7, {0x00, 0xD9, 0x12}, {0.0f, 0.5f, 1.25f}},
        // 1.6 and 3.3 hundredths truncated to 1 and 3: items 1, 2 in 2 bits
        {{0.016f, 0.033f}, 2, {0x09}, {0.01f, 0.03f}},
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip();
        clip->m_RotationCurves = {RotationCurve(c.times)};
        const std::vector<CompressedAnimationCurve> compressed = Compress(*clip);
        ASSERT_EQ(compressed.size(), 1u);
        EXPECT_EQ(compressed[0].m_Times.m_NumItems, c.times.size());
        EXPECT_EQ(compressed[0].m_Times.m_BitSize, c.bitSize);
        EXPECT_EQ(compressed[0].m_Times.m_Data, c.data);
        // Emptied so that the curve checked below can only come from the record.
        clip->m_RotationCurves.clear();
        clip->DecompressRotationCurves(compressed);
        ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
        EXPECT_EQ(KeyTimes(clip->m_RotationCurves[0]), c.back);
    }
}

TEST_F(RotationCompressionTest, RotationsPackInThirtyTwoBitsWithTheLargestComponentLeftOut)
{
    AnimationClip* clip = NewClip();
    clip->m_RotationCurves = {RotationCurve({0.0f}), RotationCurve({0.0f}, Quaternionf(0.5f, 0.5f, 0.5f, 0.5f))};
    const std::vector<CompressedAnimationCurve> compressed = Compress(*clip);
    // Identity: header 3, x 255 in 9 bits, y and z 511 in 10 bits: 0x7FDFF7FB.
    EXPECT_EQ(compressed[0].m_Values.m_NumItems, 1u);
    // From the low end: 3, then 255 << 3, 511 << 12 and 511 << 22, which fill 3 + 9 + 10 + 10 = 32
    // bits.
    EXPECT_EQ(compressed[0].m_Values.m_Data, (std::vector<uint8_t>{0xFB, 0xF7, 0xDF, 0x7F}));
    // Ties go to x: header index 0, sign clear.
    ASSERT_EQ(compressed[1].m_Values.m_Data.size(), 4u);
    EXPECT_EQ(compressed[1].m_Values.m_Data[0] & 7, 0);

    clip->DecompressRotationCurves(compressed);
    const Quaternionf& identity = clip->m_RotationCurves[0].curve.m_Curve[0].value;
    // Zero falls between two steps and cannot be stored exactly: 255 / 511 * 2 - 1 = -0.00196, and
    // 511 / 1023 * 2 - 1 = -0.00098 for y and z.
    EXPECT_NEAR(identity.x, -0.00196f, 1e-5f);
    EXPECT_NEAR(identity.y, -0.00098f, 1e-5f);
    EXPECT_NEAR(identity.z, -0.00098f, 1e-5f);
    // Rebuilt from the other three as the square root of 1 minus their squares, so their small
    // errors pull it just below 1.
    EXPECT_NEAR(identity.w, 0.999997f, 1e-6f);
}

TEST_F(RotationCompressionTest, SlopesTakeFourFloatsPerKeyUnlessOneKeysDiffer)
{
    AnimationClip* clip = NewClip();
    QuaternionCurve same = RotationCurve({0.0f, 1.0f});
    // Copied before the next line sets slopes on the first curve, so this one differs only in the
    // slope given to it below.
    QuaternionCurve differing = same;
    same.curve.m_Curve[0].inSlope = same.curve.m_Curve[0].outSlope = Quaternionf(0.5f, 0, 0, 0);
    differing.curve.m_Curve[1].outSlope = Quaternionf(0, 0.25f, 0, 0);
    QuaternionCurve flat = RotationCurve({0.0f, 0.5f});
    clip->m_RotationCurves = {same, differing, flat};
    const std::vector<CompressedAnimationCurve> compressed = Compress(*clip);
    // Two keys of four floats, since in and out slopes agree on both. In the next curve a single
    // differing key makes both keys store the two slopes, 2 * 8 = 16.
    EXPECT_EQ(compressed[0].m_Slopes.m_NumItems, 8u);
    EXPECT_EQ(compressed[1].m_Slopes.m_NumItems, 16u);
    // All slopes equal: no bits, no range, no data.
    EXPECT_EQ(compressed[2].m_Slopes.m_NumItems, 8u);
    EXPECT_EQ(compressed[2].m_Slopes.m_BitSize, 0);
    EXPECT_EQ(compressed[2].m_Slopes.m_Range, 0.0f);
    EXPECT_TRUE(compressed[2].m_Slopes.m_Data.empty());

    clip->DecompressRotationCurves(compressed);
    // Six bits give 63 steps over a range of 0.25, so the error stays within one step. Zero is the
    // low end of that range and comes back exactly.
    EXPECT_NEAR(clip->m_RotationCurves[1].curve.m_Curve[1].outSlope.y, 0.25f, 0.25f / 63);
    EXPECT_EQ(clip->m_RotationCurves[1].curve.m_Curve[1].inSlope.y, 0.0f);
    // Only one slope was stored per key, and it fills both sides.
    EXPECT_EQ(clip->m_RotationCurves[0].curve.m_Curve[0].outSlope.x, clip->m_RotationCurves[0].curve.m_Curve[0].inSlope.x);
}

TEST_F(RotationCompressionTest, NegativeFirstKeysAreReportedOncePerCompression)
{
    AnimationClip* clip = NewClip("Sway");
    clip->m_RotationCurves = {RotationCurve({-0.5f, 0.5f}), RotationCurve({-0.5f, 1.0f})};
    Compress(*clip);
    // Two curves start below zero, but the message belongs to the clip and is logged once.
    EXPECT_EQ(NegativeTimeMessages(), 1u);
    bool named = false;
    for (const LoggedLine& line : LoggedLines())
        named = named || (line.message ==
                              "Animation Clip Sway contains negative time keys. This may cause your animation to look wrong, as negative time "
                              "keys are not supported in compressed animation clips!" &&
                          line.instanceID == clip->GetInstanceID());
    EXPECT_TRUE(named);
    // Compressed relative to the earliest key, the curve comes back starting at 0.
    std::vector<CompressedAnimationCurve> compressed = Compress(*clip);
    EXPECT_EQ(NegativeTimeMessages(), 2u);
    clip->DecompressRotationCurves(compressed);
    // The first curve's keys at -0.5 and 0.5 move up by 0.5; their spacing is kept.
    EXPECT_EQ(KeyTimes(clip->m_RotationCurves[0]), (std::vector<float>{0.0f, 1.0f}));

    // Without this the two earlier messages would still be counted.
    LoggedLines().clear();
    // A start this close to zero passes as rounding noise and is not reported.
    clip->m_RotationCurves = {RotationCurve({-0.000005f, 0.5f})};
    Compress(*clip);
    EXPECT_EQ(NegativeTimeMessages(), 0u);
}

TEST_F(RotationCompressionTest, KeysTheStoredRotationsDoNotReachHoldTheIdentity)
{
    CompressedAnimationCurve record;
    // Running sums 0, 10 and 20 hundredths give keys at 0, 0.1 and 0.2 seconds.
    const uint32_t differences[3] = {0, 10, 10};
    record.m_Times.PackInts(differences, 3);
    // Only two rotations for three times, so the third key has nothing to read.
    const float rotations[8] = {0, 0, 0, 1, 0, 1, 0, 0};
    record.m_Values.PackQuaternions(rotations, 2);
    const float slopes[12] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    record.m_Slopes.PackFloats(slopes, 1, 4, 12, 6, false);

    AnimationClip* clip = NewClip();
    clip->DecompressRotationCurves({record});
    const auto& keys = clip->m_RotationCurves[0].curve.m_Curve;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_NEAR(keys[1].value.y, 1.0f, 1e-5f);
    EXPECT_EQ(keys[1].inSlope.x, 0.5f);
    EXPECT_EQ(keys[2].time, 0.2f);
    EXPECT_EQ(keys[2].value.x, 0.0f);
    EXPECT_EQ(keys[2].value.y, 0.0f);
    EXPECT_EQ(keys[2].value.z, 0.0f);
    EXPECT_EQ(keys[2].value.w, 1.0f);
    // Twelve slopes would cover three keys of four, but a key without a stored rotation takes no
    // slopes either.
    EXPECT_EQ(keys[2].inSlope.x, 0.0f);
    EXPECT_EQ(keys[2].outSlope.w, 0.0f);

    // Zero-bit times take no bytes: a count the rotations cannot back is not believed.
    CompressedAnimationCurve hollow;
    // Items of zero bits need no data, so the size of the time data cannot bound this count. The
    // rotation bytes must: at four bytes each, none are present and no key is made.
    hollow.m_Times.m_NumItems = 0xFFFFFFFFu;
    hollow.m_Times.m_BitSize = 0;
    hollow.m_Values.m_NumItems = 0xFFFFFFFFu;
    clip->DecompressRotationCurves({hollow});
    EXPECT_TRUE(clip->m_RotationCurves[0].curve.m_Curve.empty());
    // Enough bytes for exactly one rotation, though the count still claims far more.
    hollow.m_Values.m_Data = {0xFB, 0xF7, 0xDF, 0x7F};
    // Wider than the 32-bit integers the times are packed from, so the curve comes back empty even
    // though a rotation is available.
    hollow.m_Times.m_BitSize = 40;
    clip->DecompressRotationCurves({hollow});
    EXPECT_TRUE(clip->m_RotationCurves[0].curve.m_Curve.empty());
    // With a usable width again, the key count is cut to the one rotation present, and its
    // zero-bit time reads as 0.
    hollow.m_Times.m_BitSize = 0;
    clip->DecompressRotationCurves({hollow});
    ASSERT_EQ(clip->m_RotationCurves[0].curve.m_Curve.size(), 1u);
    EXPECT_EQ(clip->m_RotationCurves[0].curve.m_Curve[0].time, 0.0f);
}

TEST_F(RotationCompressionTest, ACompressedClipReadsBackThroughEveryReader)
{
    AnimationClip* clip = NewClip("Spin");
    clip->m_Compressed = true;
    clip->m_RotationCurves = {RotationCurve({0.0f, 0.5f, 1.25f}, Quaternionf(0, 0.7071068f, 0, 0.7071068f))};
    clip->m_RotationCurves[0].path = "Body";
    Bytes bytes;
    {
        // The writer must be completed before bytes is read; the scope ends both writer and sink
        // at that point.
        MemoryCacheWriter sink(bytes, 64);
        StreamedWriteTransfer writer(0);
        writer.GetCache().InitWrite(sink);
        clip->TransferStreamedWrite(writer);
        writer.GetCache().CompleteWriting();
    }
    // The tree describes the layout of the written clip, and the second reader matches the same
    // bytes against it.
    TypeTree tree;
    GenerateTypeTree(*clip, tree, 0);
    AnimationClip* streamed = NewClip();
    ReadObjectStreamed(*streamed, bytes);
    AnimationClip* checked = NewClip();
    ReadObjectAgainstTree(*checked, tree, bytes);
    for (AnimationClip* read : {streamed, checked})
    {
        ASSERT_EQ(read->m_RotationCurves.size(), 1u);
        EXPECT_EQ(read->m_RotationCurves[0].path, "Body");
        EXPECT_EQ(KeyTimes(read->m_RotationCurves[0]), (std::vector<float>{0.0f, 0.5f, 1.25f}));
        // Looser than the step of a 10-bit component, 2 / 1023 or about 0.00196.
        EXPECT_NEAR(read->m_RotationCurves[0].curve.m_Curve[2].value.y, 0.7071068f, 2e-3f);
        // The range is asked for after the load step, and must span the unpacked keys from 0 to
        // 1.25.
        read->OnAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(read->GetRange(), std::make_pair(0.0f, 1.25f));
    }
}
