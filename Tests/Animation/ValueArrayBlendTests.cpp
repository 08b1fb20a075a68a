// Value blending: weighted sums completed from defaults, int votes, layers over and onto a base,
// additive differences; expected values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Dezedaz/ValueArray.h"
#include "Runtime/Animation/Dezedaz/ValueArrayBlend.h"

namespace value_blend_tests
{
using namespace dezedaz;

// Two values of each blended group: position, quaternion, scale, float, int.
class ValueBlend : public ::testing::Test
{
protected:
    // Gives the layout behind every array, mask and weight set of the fixture. It comes first
    // because Values(), Mask() and Weights() all create from this constant.
    void SetUp() override
    {
        const uint32_t types[] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kInt32Type};
        constant = CreateValueArrayConstant(kFloatType, 10, allocator);
        // Dividing by 2 picks the type and the remainder is the index inside that type's group:
        // entry 5 becomes the scale with index 1.
        for (uint32_t i = 0; i < 10; ++i)
        {
            constant->m_ValueArray[i].m_Type = types[i / 2];
            constant->m_ValueArray[i].m_Index = i % 2;
        }
    }
    void TearDown() override
    {
        // The fixture owns what its helpers hand out, so tests never free anything. The constant
        // goes last because the other objects were created from it.
        for (ValueArray* v : arrays)
            DestroyValueArray(v, allocator);
        for (ValueArrayMask* m : masks)
            DestroyValueArrayMask(m, allocator);
        for (ValueArrayWeight* w : weights)
            DestroyValueArrayWeight(w, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
    ValueArray& Values()
    {
        // The reference names the array itself, not the vector's slot, so it stays valid when
        // later calls make the vector grow.
        arrays.push_back(CreateValueArray(constant, allocator));
        return *arrays.back();
    }
    ValueArrayMask& Mask(bool flag)
    {
        masks.push_back(CreateValueArrayMask(constant, allocator));
        // Sets the whole mask to one flag; a test then changes single entries by hand.
        FillValueArrayMask(*masks.back(), flag);
        return *masks.back();
    }
    ValueArrayWeight& Weights()
    {
        weights.push_back(CreateValueArrayWeight(constant, allocator));
        return *weights.back();
    }
    // Positions (x, 2x, 3x, 0), scales likewise, floats x, ints n, quaternions q.
    ValueArray& Filled(float x, int32_t n, const float4& q)
    {
        // Each component gets a different multiple of x, so a swapped or skipped component shows
        // up in a comparison. Each call makes a new array.
        ValueArray& v = Values();
        for (uint32_t i = 0; i < 2; ++i)
        {
            v.m_PositionValues[i] = float4(x, 2 * x, 3 * x, 0);
            v.m_ScaleValues[i] = float4(x, 2 * x, 3 * x, 0);
            v.m_FloatValues[i] = x;
            v.m_IntValues[i] = n;
            v.m_QuaternionValues[i] = q;
        }
        return v;
    }

    memory::DezedazAllocator allocator{kMemAnimation};
    ValueArrayConstant* constant = nullptr;
    std::vector<ValueArray*> arrays;
    std::vector<ValueArrayMask*> masks;
    std::vector<ValueArrayWeight*> weights;
};

// Compares component by component, so q and -q count as different although they are the same
// rotation; the sign tests below rely on that. A tolerance of 0 asks for exact equality.
void ExpectNear4(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TEST_F(ValueBlend, TwoQuarterInputsTakeTheRestFromTheDefaults)
{
    ValueArray& p1 = Filled(1.0f, 1, float4(0, 0, 0, 1));
    ValueArray& p2 = Filled(3.0f, 2, float4(0, 0, 0, 1));
    ValueArray& defaults = Filled(10.0f, 3, float4(0, 0, 0, 1));
    ValueArray& out = Values();
    // A clear flag means that no input has reached the value yet, so the blend has to start with a
    // clear mask.
    ValueArrayMask& written = Mask(false);
    ValueArrayMask& all = Mask(true);
    ValueArrayWeight& w = Weights();
    AccumulateValueArray(out, w, written, p1, all, 0.25f);
    AccumulateValueArray(out, w, written, p2, all, 0.25f);
    // Runs once, after the last input: only then is the missing weight known, here 1 - (0.25 +
    // 0.25) = 0.5.
    FinishValueArrayBlend(out, written, w, &defaults);
    // 0.25 * 1 + 0.25 * 3 + 0.5 * 10 = 6
    ExpectNear4(out.m_PositionValues[0], float4(6, 12, 18, 0));
    ExpectNear4(out.m_ScaleValues[1], float4(6, 12, 18, 0));
    EXPECT_NEAR(out.m_FloatValues[0], 6.0f, 1e-5f);
    ExpectNear4(out.m_QuaternionValues[0], float4(0, 0, 0, 1));
    // Both inputs weigh 0.25, so the first one's 1 wins the tie; the default's 3 has no say
    // despite its share of 0.5.
    EXPECT_EQ(out.m_IntValues[0], 1) << "ints are a vote, never completed from the defaults";
    // The sum still holds only what the inputs brought; the share of the defaults is not added to
    // it. Quarters are exact in binary, so an exact comparison works.
    EXPECT_EQ(w.m_PositionValues[0], 0.5f);
}

TEST_F(ValueBlend, OneInputOfWeightOneWithoutDefaultsIsTheInputNormalised)
{
    ValueArray& in = Filled(2.0f, 7, float4(0, 0, 2, 0));
    ValueArray& out = Values();
    ValueArrayMask& written = Mask(false);
    ValueArrayWeight& w = Weights();
    AccumulateValueArray(out, w, written, in, Mask(true), 1.0f);
    // With null defaults nothing is filled in. The step is still needed for the quaternion, whose
    // sum (0, 0, 2, 0) is brought to unit length here.
    FinishValueArrayBlend(out, written, w, nullptr);
    ExpectNear4(out.m_PositionValues[1], float4(2, 4, 6, 0));
    EXPECT_EQ(out.m_FloatValues[1], 2.0f);
    EXPECT_EQ(out.m_IntValues[1], 7);
    ExpectNear4(out.m_QuaternionValues[0], float4(0, 0, 1, 0));
}

TEST_F(ValueBlend, ValuesNoMaskMarksStayUnwritten)
{
    ValueArray& in = Filled(2.0f, 7, float4(0, 0, 0, 1));
    ValueArray& defaults = Filled(10.0f, 3, float4(0, 0, 0, 1));
    // The output starts with values that neither the input nor the defaults contain, so an entry
    // that was wrongly written can be told from one left alone.
    ValueArray& out = Filled(-5.0f, -5, float4(0, 1, 0, 0));
    ValueArrayMask& written = Mask(false);
    ValueArrayMask& some = Mask(false);
    some.m_PositionValues[0] = 1;
    some.m_IntValues[1] = 1;
    ValueArrayWeight& w = Weights();
    AccumulateValueArray(out, w, written, in, some, 0.5f);
    FinishValueArrayBlend(out, written, w, &defaults);
    // Half from the input and half from the defaults: 0.5 * 2 + 0.5 * 10 = 6.
    ExpectNear4(out.m_PositionValues[0], float4(6, 12, 18, 0));
    ExpectNear4(out.m_PositionValues[1], float4(-5, -10, -15, 0));
    EXPECT_EQ(out.m_FloatValues[0], -5.0f);
    EXPECT_EQ(out.m_IntValues[0], -5);
    // The only vote wins outright with weight 0.5; the default 3 is not mixed in.
    EXPECT_EQ(out.m_IntValues[1], 7);
    ExpectNear4(out.m_QuaternionValues[0], float4(0, 1, 0, 0));
    // The clear flag is what keeps the finishing step from giving these values a default.
    EXPECT_EQ(written.m_PositionValues[1], 0);
    EXPECT_EQ(written.m_FloatValues[0], 0);
    EXPECT_EQ(written.m_QuaternionValues[0], 0);
}

TEST_F(ValueBlend, IntsGoToTheFirstInputOfTheLargestWeight)
{
    struct Case
    {
        float w1, w2;
        int32_t expected;
    };
    // A later input must be strictly heavier to win, so 0.5 against 0.5 stays with the first. With
    // two zero weights the first input still counts, since the value had no vote before it.
    for (const Case& c : {Case{0.3f, 0.7f, 2}, Case{0.5f, 0.5f, 1}, Case{0.7f, 0.3f, 1}, Case{0.0f, 0.0f, 1}})
    {
        // Each case needs a new output, mask and weight set, or the votes of the case before would
        // take part.
        ValueArray& out = Values();
        ValueArrayMask& written = Mask(false);
        ValueArrayWeight& w = Weights();
        AccumulateValueArray(out, w, written, Filled(0, 1, float4(0, 0, 0, 1)), Mask(true), c.w1);
        AccumulateValueArray(out, w, written, Filled(0, 2, float4(0, 0, 0, 1)), Mask(true), c.w2);
        FinishValueArrayBlend(out, written, w, nullptr);
        EXPECT_EQ(out.m_IntValues[0], c.expected) << c.w1 << " " << c.w2;
    }
}

// The first term is compared with a zero sum: a dot product of -0 when every component is negative.
TEST_F(ValueBlend, TheFirstAllNegativeQuaternionIsNegated)
{
    ValueArray& out = Values();
    ValueArrayMask& written = Mask(false);
    ValueArrayWeight& w = Weights();
    AccumulateValueArray(out, w, written, Filled(0, 0, float4(-0.5f, -0.5f, -0.5f, -0.5f)), Mask(true), 1.0f);
    // Each product of 0 and -0.5 is -0 and their sum is -0 too. Its sign bit counts as negative,
    // so the term is flipped.
    ExpectNear4(out.m_QuaternionValues[0], float4(0.5f, 0.5f, 0.5f, 0.5f));
    // Then a term on the other side of the sum is turned toward it.
    AccumulateValueArray(out, w, written, Filled(0, 0, float4(-0.5f, -0.5f, -0.5f, -0.5f)), Mask(true), 1.0f);
    // The dot product with the sum is 4 * (0.5 * -0.5) = -1, so this term is flipped as well and
    // adds up instead of cancelling. The result is not of unit length because the finishing step
    // has not run.
    ExpectNear4(out.m_QuaternionValues[0], float4(1, 1, 1, 1));
    ValueArray& mixed = Values();
    ValueArrayMask& mixedWritten = Mask(false);
    AccumulateValueArray(mixed, Weights(), mixedWritten, Filled(0, 0, float4(-0.5f, 0.5f, -0.5f, -0.5f)), Mask(true), 1.0f);
    // One positive component is enough to keep the sign: 0 * 0.5 is +0, and +0 plus -0 is +0, so
    // the dot product no longer counts as negative.
    ExpectNear4(mixed.m_QuaternionValues[0], float4(-0.5f, 0.5f, -0.5f, -0.5f));
}

// A blend's first input in one pass: what the first accumulation leaves, entry for entry, and the
// unmasked entries untouched (their flags stay clear, so nothing reads them).
TEST_F(ValueBlend, TheFirstInputInOnePassIsTheFirstAccumulation)
{
    ValueArray& in = Filled(-2.0f, 7, float4(-0.5f, -0.5f, -0.5f, -0.5f));
    // Shows whether the one-pass form really adds to zero or just stores the product, which would
    // keep the minus sign.
    in.m_FloatValues[1] = -0.0f;
    ValueArray& out = Filled(9.0f, 9, float4(0, 1, 0, 0));
    ValueArrayMask& written = Mask(false);
    ValueArrayMask& some = Mask(true);
    some.m_PositionValues[1] = 0;
    some.m_FloatValues[0] = 0;
    some.m_IntValues[1] = 0;
    ValueArrayWeight& w = Weights();
    // A marker on an entry the mask leaves out; it must still be 5 afterwards.
    w.m_FloatValues[0] = 5.0f;
    AccumulateFirstValueArray(out, w, written, in, some, 0.5f);
    // -2 * 0.5 = -1 replaces the old 9 instead of adding to it. Halves are exact in binary, so
    // this can be compared without a tolerance.
    EXPECT_EQ(out.m_PositionValues[0], float4(-1, -2, -3, 0));
    EXPECT_EQ(out.m_PositionValues[1], float4(9, 18, 27, 0));
    EXPECT_EQ(out.m_ScaleValues[1], float4(-1, -2, -3, 0));
    EXPECT_EQ(out.m_QuaternionValues[0], float4(0.25f, 0.25f, 0.25f, 0.25f)) << "a dot product of -0 with the zero sum";
    EXPECT_EQ(out.m_FloatValues[0], 9.0f);
    EXPECT_EQ(out.m_FloatValues[1], 0.0f);
    EXPECT_FALSE(std::signbit(out.m_FloatValues[1])) << "0 + (-0) is +0, as in the first accumulation";
    EXPECT_EQ(out.m_IntValues[0], 7);
    EXPECT_EQ(out.m_IntValues[1], 9);
    EXPECT_EQ(w.m_PositionValues[0], 0.5f);
    EXPECT_EQ(w.m_IntValues[0], 0.5f);
    EXPECT_EQ(w.m_FloatValues[0], 5.0f);
    EXPECT_EQ(written.m_PositionValues[0], 1);
    EXPECT_EQ(written.m_PositionValues[1], 0);
    EXPECT_EQ(written.m_FloatValues[0], 0);
    EXPECT_EQ(written.m_FloatValues[1], 1);
    EXPECT_EQ(written.m_IntValues[1], 0);
    EXPECT_EQ(written.m_QuaternionValues[1], 1);
    // A second input then accumulates onto it as onto any first accumulation.
    AccumulateValueArray(out, w, written, Filled(4.0f, 3, float4(0, 0, 0, 1)), Mask(true), 0.5f);
    FinishValueArrayBlend(out, written, w, nullptr);
    // Both inputs count here: -1 + 0.5 * 4 = 1 for x.
    EXPECT_EQ(out.m_PositionValues[0], float4(1, 2, 3, 0));
    EXPECT_EQ(out.m_FloatValues[1], 2.0f);
    // The first input skipped this float, so the second one starts its sum: 0.5 * 4 = 2, and the
    // old 9 is dropped.
    EXPECT_EQ(out.m_FloatValues[0], 2.0f);
    EXPECT_EQ(out.m_IntValues[0], 7) << "the first of the largest weight";
    // The first input did not vote on this int, so the second wins unopposed.
    EXPECT_EQ(out.m_IntValues[1], 3);
}

// Seven floats: whole runs of four and a tail, each flag alone.
TEST(ValueBlendFloats, TheFirstInputInOnePassKeepsEachFlagApart)
{
    memory::DezedazAllocator allocator{kMemAnimation};
    ValueArrayConstant* constant = CreateValueArrayConstant(kFloatType, 7, allocator);
    // The type was already given when the constant was created, so only the indices are left to
    // set.
    for (uint32_t i = 0; i < 7; ++i)
        constant->m_ValueArray[i].m_Index = i;
    ValueArray* in = CreateValueArray(constant, allocator);
    ValueArray* out = CreateValueArray(constant, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
    ValueArrayMask* written = CreateValueArrayMask(constant, allocator);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
    // The mask must be clear before the first input, or the flags checked at the end would prove
    // nothing.
    ClearValueArrayMask(*written);
    // Mixes set and clear flags both in the first four entries and in the last three, so a flag
    // that leaks to a neighbour is noticed in either part.
    const uint8_t flags[7] = {1, 0, 0, 1, 0, 1, 1};
    for (uint32_t i = 0; i < 7; ++i)
    {
        // -1 and -2 mark untouched values and weights; neither can come from an input of 0 or more
        // with weight 0.25.
        in->m_FloatValues[i] = float(i + 1);
        out->m_FloatValues[i] = -1.0f;
        weights->m_FloatValues[i] = -2.0f;
        mask->m_FloatValues[i] = flags[i];
    }
    in->m_FloatValues[3] = -0.0f;
    AccumulateFirstValueArray(*out, *weights, *written, *in, *mask, 0.25f);
    // Set flags give 0.25 * (i + 1), for example 0.25 * 6 = 1.5 at index 5, while clear ones keep
    // -1. Index 3 is the negative zero turned into +0.
    const float values[7] = {0.25f, -1.0f, -1.0f, 0.0f, -1.0f, 1.5f, 1.75f};
    // The weight is stored, not added: index 0 holds 0.25 and not -2 + 0.25.
    const float sums[7] = {0.25f, -2.0f, -2.0f, 0.25f, -2.0f, 0.25f, 0.25f};
    for (uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(out->m_FloatValues[i], values[i]) << i;
        EXPECT_EQ(weights->m_FloatValues[i], sums[i]) << i;
        EXPECT_EQ(written->m_FloatValues[i], flags[i]) << i;
    }
    EXPECT_FALSE(std::signbit(out->m_FloatValues[3]));
    DestroyValueArrayWeight(weights, allocator);
    DestroyValueArrayMask(written, allocator);
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(out, allocator);
    DestroyValueArray(in, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST_F(ValueBlend, AnOverrideLayerOfWeightOneCopiesExactly)
{
    ValueArray& defaults = Filled(10.0f, 3, float4(0, 0, 0, 1));
    ValueArray& layer = Filled(2.0f, 9, float4(0, 0, 2, 0));  // not unit length
    ValueArray& out = Values();
    // Marks the values that have no output yet. The layer call clears a flag once it has written
    // the value.
    ValueArrayMask& fresh = Mask(true);
    BlendValueArrayLayer(defaults, layer, Mask(true), false, out, fresh, 1.0f);
    // At weight 1 the quaternion keeps its length of 2, so the layer is copied without
    // normalising.
    ExpectNear4(out.m_QuaternionValues[0], float4(0, 0, 2, 0), 0.0f);
    ExpectNear4(out.m_PositionValues[0], float4(2, 4, 6, 0), 0.0f);
    EXPECT_EQ(out.m_FloatValues[0], 2.0f);
    EXPECT_EQ(out.m_IntValues[0], 9);
    EXPECT_EQ(fresh.m_PositionValues[0], 0);
    EXPECT_EQ(fresh.m_IntValues[1], 0);
}

TEST_F(ValueBlend, AnOverrideLayerBelowOneInterpolatesFromTheBase)
{
    ValueArray& defaults = Filled(10.0f, 3, float4(0, 0, 0, 1));
    ValueArray& layer = Filled(2.0f, 9, float4(0, 0, 0, -1));
    ValueArray& out = Filled(-1.0f, 5, float4(0, 0, 0, 1));
    ValueArrayMask& fresh = Mask(true);
    // The flag chooses the base: while set, the layer starts from the defaults; once clear, from
    // what the output already holds.
    fresh.m_PositionValues[1] = 0;  // value 1 already has an output
    fresh.m_FloatValues[1] = 0;
    fresh.m_IntValues[1] = 0;
    BlendValueArrayLayer(defaults, layer, Mask(true), false, out, fresh, 0.25f);
    ExpectNear4(out.m_PositionValues[0], float4(8, 16, 24, 0));  // 10 + 0.25 (2 - 10)
    ExpectNear4(out.m_PositionValues[1], float4(-0.25f, -0.5f, -0.75f, 0));  // -1 + 0.25 (2 + 1)
    EXPECT_NEAR(out.m_FloatValues[0], 8.0f, 1e-5f);
    EXPECT_NEAR(out.m_FloatValues[1], -0.25f, 1e-5f);
    // The layer's quaternion is the negated identity. Without the flip the interpolation would run
    // between opposite signs and shrink w to 0.75 - 0.25 = 0.5 before normalising.
    ExpectNear4(out.m_QuaternionValues[0], float4(0, 0, 0, 1));  // the layer's -1 turned toward the base
    EXPECT_EQ(out.m_IntValues[0], 3) << "0.25 keeps the base: the default while still default";
    EXPECT_EQ(out.m_IntValues[1], 5) << "or the current value";
    // The first call cleared the remaining flags, so the base is now the output itself, which
    // already holds the default 3.
    BlendValueArrayLayer(defaults, layer, Mask(true), false, out, fresh, 0.5f);
    EXPECT_EQ(out.m_IntValues[0], 3) << "the threshold is strict";
    // Ints cannot be interpolated, so the layer's 9 is taken as a whole as soon as the weight
    // exceeds 0.5.
    BlendValueArrayLayer(defaults, layer, Mask(true), false, out, fresh, 0.51f);
    EXPECT_EQ(out.m_IntValues[0], 9);
}

TEST_F(ValueBlend, AnAdditiveLayerOfWeightZeroLeavesTheBase)
{
    ValueArray& defaults = Filled(10.0f, 3, float4(0, 0, 0, 1));
    const float4 base(0.0f, 0.6f, 0.0f, 0.8f);
    ValueArray& out = Filled(4.0f, 5, base);
    ValueArray& layer = Filled(2.0f, 9, float4(0.6f, 0.0f, 0.0f, 0.8f));
    // All flags are clear, so the layer goes onto the current output and the defaults of 10 play
    // no part.
    ValueArrayMask& fresh = Mask(false);
    BlendValueArrayLayer(defaults, layer, Mask(true), true, out, fresh, 0.0f);
    ExpectNear4(out.m_PositionValues[0], float4(4, 8, 12, 0), 0.0f);
    ExpectNear4(out.m_ScaleValues[0], float4(4, 8, 12, 0), 0.0f);
    EXPECT_EQ(out.m_FloatValues[0], 4.0f);
    ExpectNear4(out.m_QuaternionValues[0], base);
    EXPECT_EQ(out.m_IntValues[0], 5);
    // Weight 0.5 adds half: 4 + 0.5 * 2.
    BlendValueArrayLayer(defaults, layer, Mask(true), true, out, fresh, 0.5f);
    // y and z follow their own multiples: 8 + 0.5 * 4 = 10 and 12 + 0.5 * 6 = 15.
    ExpectNear4(out.m_PositionValues[0], float4(5, 10, 15, 0));
    EXPECT_EQ(out.m_FloatValues[0], 5.0f);
}

TEST_F(ValueBlend, SubtractingAnArrayFromItselfGivesZerosAndIdentities)
{
    const float4 q(0.0f, 0.6f, 0.0f, 0.8f);
    ValueArray& reference = Filled(3.0f, 4, q);
    ValueArray& values = Filled(3.0f, 4, q);
    // Works in place: the second array loses the reference and holds the difference afterwards.
    SubtractValueArray(reference, values, Mask(true));
    ExpectNear4(values.m_PositionValues[0], float4(0, 0, 0, 0), 0.0f);
    ExpectNear4(values.m_ScaleValues[1], float4(0, 0, 0, 0), 0.0f);
    EXPECT_EQ(values.m_FloatValues[0], 0.0f);
    // The difference of two equal rotations is the identity, not a quaternion of zeros.
    ExpectNear4(values.m_QuaternionValues[0], float4(0, 0, 0, 1));
    // Ints have no difference; the value stays 4 instead of becoming 0.
    EXPECT_EQ(values.m_IntValues[0], 4);
}

TEST_F(ValueBlend, AWeightedDifferenceIsAddedUnderTheMask)
{
    ValueArray& a = Filled(3.0f, 1, float4(0, 0, 0.6f, 0.8f));
    ValueArray& b = Filled(1.0f, 2, float4(0, 0, 0, 1));
    ValueArray& out = Filled(1.0f, 3, float4(0, 0, 0, 1));
    ValueArrayMask& mask = Mask(true);
    mask.m_FloatValues[1] = 0;
    // Adds weight * (a - b) to the output. The float under the cleared flag keeps its 1, and ints
    // are left alone even where the mask is set.
    AddWeightedValueArrayDifference(a, b, out, mask, 0.5f);
    ExpectNear4(out.m_PositionValues[0], float4(2, 4, 6, 0));  // 1 + 0.5 (3 - 1)
    EXPECT_EQ(out.m_FloatValues[0], 2.0f);
    EXPECT_EQ(out.m_FloatValues[1], 1.0f);
    EXPECT_EQ(out.m_IntValues[0], 3);
    // weighted((0, 0, 0.6, 0.8), 0.5) = normalize(0, 0, 0.3, 0.8)
    const float n = 1.0f / std::sqrt(0.09f + 0.64f);
    // b and the output are both identities, so the result is just the weighted a: x, y and z are
    // scaled, w is kept, and normalising gives about (0, 0, 0.351, 0.936).
    ExpectNear4(out.m_QuaternionValues[0], float4(0, 0, 0.3f * n, 0.8f * n), 1e-4f);
}
}  // namespace value_blend_tests
