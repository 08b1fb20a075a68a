/*
 * Blends typed animation values group by group, in two separate ways. The weighted-sum path starts
 * with the written mask cleared, adds each input through the accumulate functions, and ends with
 * one FinishValueArrayBlend call that fills missing weight from defaults and normalises the
 * quaternions. The layer path calls BlendValueArrayLayer once per layer in order, and its
 * stillDefault flags tell whether an output entry already holds a result or the default must stand
 * in. SubtractValueArray turns values into differences from a reference, in the form the additive
 * layer branch adds back. Bool groups are left untouched throughout.
 */
#include "Runtime/Animation/Dezedaz/ValueArrayBlend.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Animation/Dezedaz/XformMath.h"

namespace dezedaz
{
using namespace math;

namespace
{
// Ends the recursion of the variadic overload: for two arguments a non-template function is
// preferred over a template with an empty pack.
uint32_t Least(uint32_t a, uint32_t b)
{
    return std::min(a, b);
}
// Folds any number of counts to the smallest, so Least(5, 3, 4) becomes Least(3, 4) and then 3.
// Loops bounded this way stay inside the shortest array, and a group that is empty in one operand
// is skipped without touching its pointers.
template<class... Counts>
uint32_t Least(uint32_t a, uint32_t b, Counts... rest)
{
    return Least(std::min(a, b), rest...);
}

// term, negated when the sign bit of dot(reference, term) is set.
float4 SignCorrected(const float4& term, const float4& reference)
{
    // q and -q are the same rotation, yet summing them cancels to zero. Flipping the term onto the
    // reference's side keeps the sum from collapsing and blends along the shorter arc.
    return CopySignBitOnto(term, Dot(reference, term));
}
}  // namespace

float4 WeightedQuaternion(const float4& q, float w)
{
    return QuatNormalize(float4(w * q.x, w * q.y, w * q.z, q.w));
}

// Adds one input to running sums and records the total weight per entry. Sums are neither divided
// by that total nor normalised here; FinishValueArrayBlend completes them after the last input.
void AccumulateValueArray(ValueArray& output, ValueArrayWeight& outputWeights, ValueArrayMask& writtenMask, const ValueArray& input,
                          const ValueArrayMask& inputMask, float weight)
{
    auto accumulate4 = [&](uint32_t n, float4* out, float* weights, uint8_t* written, const float4* in, const uint8_t* mask, bool quaternion) {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!mask[i])
                continue;
            // The first contribution resets the entry, so output and weights may hold old data
            // beforehand. Only writtenMask has to be cleared before a new blend; a stale flag
            // would add onto the previous result.
            if (!written[i])
            {
                weights[i] = 0.0f;
                out[i] = float4(0.0f, 0.0f, 0.0f, 0.0f);
                written[i] = 1;
            }
            weights[i] += weight;
            // The sign test below compares against the sum so far, so earlier inputs decide which
            // hemisphere later quaternions are flipped into.
            const float4 term = in[i] * weight;
            out[i] = out[i] + (quaternion ? SignCorrected(term, out[i]) : term);
        }
    };
    accumulate4(Least(output.m_PositionCount, outputWeights.m_PositionCount, writtenMask.m_PositionCount, input.m_PositionCount,
                      inputMask.m_PositionCount),
                output.m_PositionValues.Get(), outputWeights.m_PositionValues.Get(), writtenMask.m_PositionValues.Get(),
                input.m_PositionValues.Get(), inputMask.m_PositionValues.Get(), false);
    accumulate4(Least(output.m_QuaternionCount, outputWeights.m_QuaternionCount, writtenMask.m_QuaternionCount, input.m_QuaternionCount,
                      inputMask.m_QuaternionCount),
                output.m_QuaternionValues.Get(), outputWeights.m_QuaternionValues.Get(), writtenMask.m_QuaternionValues.Get(),
                input.m_QuaternionValues.Get(), inputMask.m_QuaternionValues.Get(), true);
    accumulate4(Least(output.m_ScaleCount, outputWeights.m_ScaleCount, writtenMask.m_ScaleCount, input.m_ScaleCount, inputMask.m_ScaleCount),
                output.m_ScaleValues.Get(), outputWeights.m_ScaleValues.Get(), writtenMask.m_ScaleValues.Get(), input.m_ScaleValues.Get(),
                inputMask.m_ScaleValues.Get(), false);

    const uint32_t floats = Least(output.m_FloatCount, outputWeights.m_FloatCount, writtenMask.m_FloatCount, input.m_FloatCount,
                                  inputMask.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (!inputMask.m_FloatValues[i])
            continue;
        if (!writtenMask.m_FloatValues[i])
        {
            outputWeights.m_FloatValues[i] = 0.0f;
            output.m_FloatValues[i] = 0.0f;
            writtenMask.m_FloatValues[i] = 1;
        }
        outputWeights.m_FloatValues[i] += weight;
        output.m_FloatValues[i] += weight * input.m_FloatValues[i];
    }

    const uint32_t ints = Least(output.m_IntCount, outputWeights.m_IntCount, writtenMask.m_IntCount, input.m_IntCount, inputMask.m_IntCount);
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (!inputMask.m_IntValues[i])
            continue;
        if (!writtenMask.m_IntValues[i])
        {
            // Integers are not averaged: the input with the largest weight wins. Starting at -1
            // lets even an input of weight 0 supply its value.
            outputWeights.m_IntValues[i] = -1.0f;
            output.m_IntValues[i] = 0;
            writtenMask.m_IntValues[i] = 1;
        }
        // The strict comparison keeps the earlier input on a tie. With weights 0.3, 0.5 and 0.5
        // the second input's value stays, and the stored weight is the maximum, 0.5, not the sum.
        if (outputWeights.m_IntValues[i] < weight)
        {
            outputWeights.m_IntValues[i] = weight;
            output.m_IntValues[i] = input.m_IntValues[i];
        }
    }
}

// Every entry is written whatever its flag (a select, not a branch), so the loops vectorise; the
// sums start from zero exactly as a first accumulation does (0 + x keeps the sign of zero rules).
void AccumulateFirstValueArray(ValueArray& output, ValueArrayWeight& outputWeights, ValueArrayMask& writtenMask, const ValueArray& input,
                               const ValueArrayMask& inputMask, float weight)
{
    // Adding to zero turns a weight of -0 into +0, the same result as the += in
    // AccumulateValueArray gives on a reset entry.
    const float firstWeight = 0.0f + weight;
    // Entries are overwritten without looking at their written flag, so this can only stand in for
    // the first accumulation of a blend; later it would discard the sums. __restrict also promises
    // that the arrays don't overlap, so the input must not share storage with the output. Unlike
    // the float loop below, this one skips entries whose flag is clear.
    auto first4 = [&](uint32_t n, float4* __restrict out, float* __restrict weights, uint8_t* __restrict written, const float4* __restrict in,
                      const uint8_t* __restrict mask, bool quaternion) {
        const float4 zero(0.0f, 0.0f, 0.0f, 0.0f);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!mask[i])
                continue;
            weights[i] = firstWeight;
            const float4 term = in[i] * weight;
            // The sign correction runs against zero on purpose: a reset entry in
            // AccumulateValueArray is compared with a zero sum too, so both paths pick the same
            // sign.
            out[i] = zero + (quaternion ? SignCorrected(term, zero) : term);
            written[i] = 1;
        }
    };
    first4(Least(output.m_PositionCount, outputWeights.m_PositionCount, writtenMask.m_PositionCount, input.m_PositionCount,
                 inputMask.m_PositionCount),
           output.m_PositionValues.Get(), outputWeights.m_PositionValues.Get(), writtenMask.m_PositionValues.Get(), input.m_PositionValues.Get(),
           inputMask.m_PositionValues.Get(), false);
    first4(Least(output.m_QuaternionCount, outputWeights.m_QuaternionCount, writtenMask.m_QuaternionCount, input.m_QuaternionCount,
                 inputMask.m_QuaternionCount),
           output.m_QuaternionValues.Get(), outputWeights.m_QuaternionValues.Get(), writtenMask.m_QuaternionValues.Get(),
           input.m_QuaternionValues.Get(), inputMask.m_QuaternionValues.Get(), true);
    first4(Least(output.m_ScaleCount, outputWeights.m_ScaleCount, writtenMask.m_ScaleCount, input.m_ScaleCount, inputMask.m_ScaleCount),
           output.m_ScaleValues.Get(), outputWeights.m_ScaleValues.Get(), writtenMask.m_ScaleValues.Get(), input.m_ScaleValues.Get(),
           inputMask.m_ScaleValues.Get(), false);

    const uint32_t floats =
        Least(output.m_FloatCount, outputWeights.m_FloatCount, writtenMask.m_FloatCount, input.m_FloatCount, inputMask.m_FloatCount);
    {
        float* __restrict out = output.m_FloatValues.Get();
        float* __restrict weights = outputWeights.m_FloatValues.Get();
        uint8_t* __restrict written = writtenMask.m_FloatValues.Get();
        const float* __restrict in = input.m_FloatValues.Get();
        const uint8_t* __restrict mask = inputMask.m_FloatValues.Get();
        uint32_t i = 0;
#if defined(__SSE2__)
        const __m128 zero = _mm_setzero_ps();
        const __m128 w = _mm_set1_ps(weight);
        const __m128 fw = _mm_set1_ps(firstWeight);
        const __m128i zeroBytes = _mm_setzero_si128();
        const __m128i ones = _mm_set1_epi8(1);
        // Handles four floats per step and leaves the remainder to the scalar loop: with 10
        // floats, 8 go through here and 2 through the loop below.
        for (; i + 4 <= floats; i += 4)
        {
            int32_t maskWord, writtenWord;
            // memcpy moves four flag bytes through an integer without needing alignment or
            // breaking aliasing rules.
            std::memcpy(&maskWord, mask + i, 4);
            std::memcpy(&writtenWord, written + i, 4);
            // Per byte and per lane: all ones where the flag is clear.
            const __m128i offBytes = _mm_cmpeq_epi8(_mm_cvtsi32_si128(maskWord), zeroBytes);
            // Widens each byte to a 32-bit lane by doubling it twice. Flags 1, 0, 0, 1 give off
            // bytes 00, FF, FF, 00 and so lanes of zeros, ones, ones, zeros; lanes of ones keep
            // the old value in the selects below.
            const __m128 off = _mm_castsi128_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(offBytes, offBytes), _mm_unpacklo_epi8(offBytes, offBytes)));
            const __m128 sum = _mm_add_ps(zero, _mm_mul_ps(w, _mm_loadu_ps(in + i)));
            _mm_storeu_ps(weights + i, _mm_or_ps(_mm_and_ps(off, _mm_loadu_ps(weights + i)), _mm_andnot_ps(off, fw)));
            _mm_storeu_ps(out + i, _mm_or_ps(_mm_and_ps(off, _mm_loadu_ps(out + i)), _mm_andnot_ps(off, sum)));
            // Same select on bytes: set flags become 1, clear ones keep their previous written
            // byte. The upper twelve bytes are meaningless, and only the low four are stored back.
            const __m128i flags = _mm_or_si128(_mm_and_si128(offBytes, _mm_cvtsi32_si128(writtenWord)), _mm_andnot_si128(offBytes, ones));
            writtenWord = _mm_cvtsi128_si32(flags);
            std::memcpy(written + i, &writtenWord, 4);
        }
#endif
        for (; i < floats; ++i)
        {
            const bool on = mask[i] != 0;
            weights[i] = on ? firstWeight : weights[i];
            out[i] = on ? 0.0f + weight * in[i] : out[i];
            written[i] = on ? uint8_t(1) : written[i];
        }
    }

    const uint32_t ints = Least(output.m_IntCount, outputWeights.m_IntCount, writtenMask.m_IntCount, input.m_IntCount, inputMask.m_IntCount);
    // Decided once because the weight is shared by every entry. A weight that does not exceed -1,
    // or is NaN, loses to the starting value, leaving 0 and -1 as AccumulateValueArray would.
    const bool wins = -1.0f < weight;
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (!inputMask.m_IntValues[i])
            continue;
        outputWeights.m_IntValues[i] = wins ? weight : -1.0f;
        output.m_IntValues[i] = wins ? input.m_IntValues[i] : 0;
        writtenMask.m_IntValues[i] = 1;
    }
}

// Run once, after the last accumulation: outputWeights is not updated, so a second call would add
// the default share again. Null defaults skip the filling but still normalise quaternions.
// Integers keep their winning value, and entries nobody wrote are left alone.
void FinishValueArrayBlend(ValueArray& output, const ValueArrayMask& writtenMask, const ValueArrayWeight& outputWeights,
                           const ValueArray* defaults)
{
    if (defaults != nullptr)
    {
        auto complete4 = [](uint32_t n, float4* out, const float* weights, const uint8_t* written, const float4* def, bool quaternion) {
            for (uint32_t i = 0; i < n; ++i)
            {
                // A total of 1 or more is left as it is, without scaling down: two floats at
                // weight 1 each end as their plain sum.
                if (!written[i] || !(weights[i] < 1.0f))
                    continue;
                // The default takes the missing share. A value of 4 at weight 0.75 has summed to
                // 3; a default of 8 adds 0.25 * 8, giving 5.
                const float4 term = def[i] * (1.0f - weights[i]);
                out[i] = out[i] + (quaternion ? SignCorrected(term, out[i]) : term);
            }
        };
        complete4(Least(output.m_PositionCount, writtenMask.m_PositionCount, outputWeights.m_PositionCount, defaults->m_PositionCount),
                  output.m_PositionValues.Get(), outputWeights.m_PositionValues.Get(), writtenMask.m_PositionValues.Get(),
                  defaults->m_PositionValues.Get(), false);
        complete4(Least(output.m_QuaternionCount, writtenMask.m_QuaternionCount, outputWeights.m_QuaternionCount, defaults->m_QuaternionCount),
                  output.m_QuaternionValues.Get(), outputWeights.m_QuaternionValues.Get(), writtenMask.m_QuaternionValues.Get(),
                  defaults->m_QuaternionValues.Get(), true);
        complete4(Least(output.m_ScaleCount, writtenMask.m_ScaleCount, outputWeights.m_ScaleCount, defaults->m_ScaleCount),
                  output.m_ScaleValues.Get(), outputWeights.m_ScaleValues.Get(), writtenMask.m_ScaleValues.Get(), defaults->m_ScaleValues.Get(),
                  false);
        const uint32_t floats = Least(output.m_FloatCount, writtenMask.m_FloatCount, outputWeights.m_FloatCount, defaults->m_FloatCount);
        for (uint32_t i = 0; i < floats; ++i)
            if (writtenMask.m_FloatValues[i] && outputWeights.m_FloatValues[i] < 1.0f)
                output.m_FloatValues[i] += (1.0f - outputWeights.m_FloatValues[i]) * defaults->m_FloatValues[i];
    }
    // Normalising comes after the default share is added, since that term has to be weighed
    // against the raw, unnormalised sum.
    const uint32_t quaternions = Least(output.m_QuaternionCount, writtenMask.m_QuaternionCount);
    for (uint32_t i = 0; i < quaternions; ++i)
        if (writtenMask.m_QuaternionValues[i])
            output.m_QuaternionValues[i] = QuatNormalize(output.m_QuaternionValues[i]);
}

// Applies one layer on top of what earlier layers left in output, so the order of calls matters.
// Entries outside layerMask keep both their output and their stillDefault flag, which lets a
// caller tell afterwards which entries no layer has written.
void BlendValueArrayLayer(const ValueArray& defaults, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                          ValueArray& output, ValueArrayMask& stillDefault, float weight)
{
    const float w = weight;
    auto blendVector = [&](uint32_t n, const float4* def, const float4* in, const uint8_t* mask, float4* out, uint8_t* fresh) {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (!mask[i])
                continue;
            // While the flag is set, output is not read and the default serves as base. With
            // default 2, a layer value of 10 at w = 0.25 gives 2 + 8 * 0.25 = 4, and a next layer
            // of 0 at w = 0.5 starts from that 4 and gives 2. Additive layers are tested first, so
            // they add even at full weight, scales included.
            const float4 base = fresh[i] ? def[i] : out[i];
            if (additive)
                out[i] = in[i] * w + base;
            else if (w < 1.0f)
                out[i] = base + (in[i] - base) * w;
            else
                out[i] = in[i];
            // From here on the next layer must build on output instead of the default.
            fresh[i] = 0;
        }
    };
    blendVector(Least(layer.m_PositionCount, layerMask.m_PositionCount, defaults.m_PositionCount, output.m_PositionCount,
                      stillDefault.m_PositionCount),
                defaults.m_PositionValues.Get(), layer.m_PositionValues.Get(), layerMask.m_PositionValues.Get(), output.m_PositionValues.Get(),
                stillDefault.m_PositionValues.Get());
    blendVector(Least(layer.m_ScaleCount, layerMask.m_ScaleCount, defaults.m_ScaleCount, output.m_ScaleCount, stillDefault.m_ScaleCount),
                defaults.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(), output.m_ScaleValues.Get(),
                stillDefault.m_ScaleValues.Get());

    const uint32_t quaternions = Least(layer.m_QuaternionCount, layerMask.m_QuaternionCount, defaults.m_QuaternionCount,
                                       output.m_QuaternionCount, stillDefault.m_QuaternionCount);
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!layerMask.m_QuaternionValues[i])
            continue;
        // An additive rotation is multiplied on the right of the base, matching the
        // conj(reference) * value differences of SubtractValueArray: with the reference as base
        // and w = 1 the original rotation returns. The partial blend is a normalised lerp towards
        // the sign-corrected layer value.
        const float4 base = stillDefault.m_QuaternionValues[i] ? defaults.m_QuaternionValues[i] : output.m_QuaternionValues[i];
        const float4 in = layer.m_QuaternionValues[i];
        if (additive)
            output.m_QuaternionValues[i] = QuatMul(base, WeightedQuaternion(in, w));
        else if (w < 1.0f)
            output.m_QuaternionValues[i] = QuatNormalize(base + (SignCorrected(in, base) - base) * w);
        else
            output.m_QuaternionValues[i] = in;
        stillDefault.m_QuaternionValues[i] = 0;
    }

    const uint32_t floats = Least(layer.m_FloatCount, layerMask.m_FloatCount, defaults.m_FloatCount, output.m_FloatCount, stillDefault.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
    {
        if (!layerMask.m_FloatValues[i])
            continue;
        const float base = stillDefault.m_FloatValues[i] ? defaults.m_FloatValues[i] : output.m_FloatValues[i];
        const float in = layer.m_FloatValues[i];
        if (additive)
            output.m_FloatValues[i] = w * in + base;
        else if (w < 1.0f)
            output.m_FloatValues[i] = w * in + (1.0f - w) * base;
        else
            output.m_FloatValues[i] = in;
        stillDefault.m_FloatValues[i] = 0;
    }

    const uint32_t ints = Least(layer.m_IntCount, layerMask.m_IntCount, defaults.m_IntCount, output.m_IntCount, stillDefault.m_IntCount);
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (!layerMask.m_IntValues[i])
            continue;
        // Integers switch instead of mixing, and additive makes no difference to them. At exactly
        // 0.5 the base stays, which means copying the default in if no layer has written the entry
        // yet.
        if (w > 0.5f)
            output.m_IntValues[i] = layer.m_IntValues[i];
        else if (stillDefault.m_IntValues[i])
            output.m_IntValues[i] = defaults.m_IntValues[i];
        // Cleared even when the layer lost, because output now holds a valid value either way.
        stillDefault.m_IntValues[i] = 0;
    }
}

// Rewrites values in place as differences from reference where the mask is set, so a second call
// would subtract again. Integers are not changed.
void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    auto subtract = [](uint32_t n, const float4* ref, float4* out, const uint8_t* m) {
        for (uint32_t i = 0; i < n; ++i)
            if (m[i])
                out[i] = out[i] - ref[i];
    };
    subtract(Least(values.m_PositionCount, reference.m_PositionCount, mask.m_PositionCount), reference.m_PositionValues.Get(),
             values.m_PositionValues.Get(), mask.m_PositionValues.Get());
    subtract(Least(values.m_ScaleCount, reference.m_ScaleCount, mask.m_ScaleCount), reference.m_ScaleValues.Get(), values.m_ScaleValues.Get(),
             mask.m_ScaleValues.Get());
    // The difference is the rotation that takes reference to value when applied on its right: 30
    // and 90 degrees about one axis leave 60. The conjugate acts as the inverse only for unit
    // quaternions.
    const uint32_t quaternions = Least(values.m_QuaternionCount, reference.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < quaternions; ++i)
        if (mask.m_QuaternionValues[i])
            values.m_QuaternionValues[i] = QuatNormalize(QuatMul(QuatConj(reference.m_QuaternionValues[i]), values.m_QuaternionValues[i]));
    const uint32_t floats = Least(values.m_FloatCount, reference.m_FloatCount, mask.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
        if (mask.m_FloatValues[i])
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
}

// Adds the weighted change from b to a onto output: with a = 5, b = 3, weight 0.5 and output 10,
// the result is 11. Output must already hold values, as there is no default to fall back on, and
// integers are not touched.
void AddWeightedValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, const ValueArrayMask& mask, float weight)
{
    auto add = [weight](uint32_t n, const float4* pa, const float4* pb, float4* out, const uint8_t* m) {
        for (uint32_t i = 0; i < n; ++i)
            if (m[i])
                out[i] = out[i] + (pa[i] - pb[i]) * weight;
    };
    add(Least(output.m_PositionCount, a.m_PositionCount, b.m_PositionCount, mask.m_PositionCount), a.m_PositionValues.Get(),
        b.m_PositionValues.Get(), output.m_PositionValues.Get(), mask.m_PositionValues.Get());
    add(Least(output.m_ScaleCount, a.m_ScaleCount, b.m_ScaleCount, mask.m_ScaleCount), a.m_ScaleValues.Get(), b.m_ScaleValues.Get(),
        output.m_ScaleValues.Get(), mask.m_ScaleValues.Get());
    const uint32_t quaternions = Least(output.m_QuaternionCount, a.m_QuaternionCount, b.m_QuaternionCount, mask.m_QuaternionCount);
    for (uint32_t i = 0; i < quaternions; ++i)
    {
        if (!mask.m_QuaternionValues[i])
            continue;
        // The rotation from b to a, in the same right-hand form as in SubtractValueArray. Equal
        // unit rotations give the identity, so output keeps its orientation.
        const float4 d = QuatMul(QuatConj(b.m_QuaternionValues[i]), a.m_QuaternionValues[i]);
        output.m_QuaternionValues[i] = QuatNormalize(QuatMul(output.m_QuaternionValues[i], WeightedQuaternion(d, weight)));
    }
    const uint32_t floats = Least(output.m_FloatCount, a.m_FloatCount, b.m_FloatCount, mask.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
        if (mask.m_FloatValues[i])
            output.m_FloatValues[i] += weight * (a.m_FloatValues[i] - b.m_FloatValues[i]);
}
}  // namespace dezedaz
