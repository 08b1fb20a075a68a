/*
 * Runs the NEON kernels for matrices, vertex transforms, sprites and skinning beside their scalar
 * counterparts on the same random input and compares the output. Buffer supplies storage at chosen
 * float offsets, FloatsAgree compares results with a tolerance, and guard words behind the output
 * reveal writes that run too far. Small hand-worked cases then pin down what comparison alone
 * cannot show: multiplication order, vertex layouts and the use of weights. Some tests also write
 * over their own input, so expected values have to be computed before those calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VectorKernels.h"
#include "Tests/Math/MathTestUtils.h"

// The SIMD kernels must agree with the scalar reference within this relative tolerance: both
// evaluate the same products, only the order of the additions may differ.
constexpr float kRelativeTolerance = 1e-5f;

namespace
{
// One generator with a fixed seed serves all tests, so the same run repeats the same data. Each
// draw advances it, so the values a test sees depend on what ran before it: adding a draw or
// filtering tests changes the later data.
std::mt19937& Rng()
{
    static std::mt19937 rng(12345);
    return rng;
}

float RandomFloat()
{
    return std::uniform_real_distribution<float>(-10.0f, 10.0f)(Rng());
}

// All 16 elements are random, with no affine last row, so a difference in how a kernel uses any
// element has a chance to show.
Matrix4x4f RandomMatrix()
{
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = RandomFloat();
    return m;
}

// Floats laid out from a byte buffer of exactly the needed size, starting `offset` bytes in, so
// that the sanitizer sees any read or write past the data.
struct Buffer
{
    std::vector<char> bytes;
    size_t offset;
    // The allocation ends exactly where the data ends. The offset is added in front, so it shifts
    // the alignment without leaving slack behind the last byte.
    Buffer(size_t size, size_t inOffset) : bytes(size + inOffset), offset(inOffset) {}
    char* data() { return bytes.data() + offset; }
    // The size may be smaller than the storage, which leaves room for a guard word. Values go
    // through memcpy because the storage is char.
    void FillRandom(size_t size)
    {
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            const float f = RandomFloat();
            std::memcpy(data() + i, &f, 4);
        }
    }
};

::testing::AssertionResult FloatsAgree(const char* simd, const char* scalar, size_t bytes)
{
    // Steps over whole floats, so the byte count should be a multiple of 4.
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        float a, b;
        std::memcpy(&a, simd + i, 4);
        std::memcpy(&b, scalar + i, 4);
        // The allowance grows with the reference: about 1e-5 near 0 and 1e-3 at 99. Writing the
        // test as a negated <= makes a NaN difference count as a mismatch. The byte comparison
        // then still accepts identical bits, as for copied data that is NaN, or for two equal
        // infinities, whose difference is NaN.
        if (!(std::fabs(a - b) <= kRelativeTolerance * (1.0f + std::fabs(b))) && std::memcmp(&a, &b, 4) != 0)
            return ::testing::AssertionFailure() << "byte " << i << ": " << a << " vs " << b;
    }
    return ::testing::AssertionSuccess();
}

// Covers counts below, at and above multiples of four, so a loop that handles vertices or matrices
// in groups meets full groups as well as leftovers.
const size_t kCounts[] = {1, 2, 3, 4, 5, 7, 8, 13};
// The four float positions within a 16-byte vector; the kernels may rely on float alignment but
// not on more.
const size_t kOffsets[] = {0, 4, 8, 12};

TEST(VectorKernels, MatrixCopyAndTransposeMatchAtAnyFloatAlignment)
{
    for (size_t offset : kOffsets)
    {
        Buffer src(64, offset), a(64, offset), b(64, offset);
        src.FillRandom(64);
        CopyMatrix4x4NEON(reinterpret_cast<const float*>(src.data()), reinterpret_cast<float*>(a.data()));
        EXPECT_EQ(std::memcmp(a.data(), src.data(), 64), 0);

        // Overwrites the copy left in a. Transposing only moves values, so the result must match
        // the scalar one bit for bit.
        TransposeMatrix4x4NEON(reinterpret_cast<const float*>(src.data()), reinterpret_cast<float*>(a.data()));
        ScalarKernels::TransposeMatrix4x4(reinterpret_cast<const float*>(src.data()), reinterpret_cast<float*>(b.data()));
        EXPECT_EQ(std::memcmp(a.data(), b.data(), 64), 0);
    }

    const Matrix4x4f m = MatrixFromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix4x4f t = m;
    TransposeMatrix4x4NEON(t.m_Data, t.m_Data);   // in place
    EXPECT_TRUE(MatrixNear(t, MatrixFromRows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}), 0.0f));
}

TEST(VectorKernels, MatrixProductsMatchScalarOnRandomArrays)
{
    for (size_t count : kCounts)
    {
        std::vector<Matrix4x4f> a(count), b(count), c(count), simd(count), scalar(count);
        for (size_t i = 0; i < count; ++i)
        {
            a[i] = RandomMatrix();
            b[i] = RandomMatrix();
            c[i] = RandomMatrix();
        }
        // Pairs the arrays element by element: output i is a[i] * b[i].
        MultiplyMatrixArray4x4NEON(a.data(), b.data(), simd.data(), count);
        ScalarKernels::MultiplyMatrixArray4x4(a.data(), b.data(), scalar.data(), count);
        EXPECT_TRUE(FloatsAgree(reinterpret_cast<char*>(simd.data()), reinterpret_cast<char*>(scalar.data()), count * 64));

        const Matrix4x4f base = RandomMatrix();
        // The same base matrix applies to each element, giving base * b[i] * c[i].
        MultiplyMatrixArrayWithBase4x4NEON(&base, b.data(), c.data(), simd.data(), count);
        ScalarKernels::MultiplyMatrixArrayWithBase4x4(&base, b.data(), c.data(), scalar.data(), count);
        EXPECT_TRUE(FloatsAgree(reinterpret_cast<char*>(simd.data()), reinterpret_cast<char*>(scalar.data()), count * 64));
    }

    const Matrix4x4f a = MatrixFromRows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1});
    const Matrix4x4f b = MatrixFromRows({0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    Matrix4x4f out;
    // Checks the order of multiplication without the scalar code: the top row is 1 * 0 + 2 * 1 = 2
    // and 1 * -1 + 2 * 0 = -1, and the 3 in the third row stays 3. With b first, the top row would
    // start 0, -1.
    MultiplyMatrices4x4NEON(&a, &b, &out);
    EXPECT_TRUE(MatrixNear(out, MatrixFromRows({2, -1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 3, 0, 0, 0, 1}), 0.0f));
}

TEST(VectorKernels, MatrixProductsMayWriteOverTheirInputs)
{
    const Matrix4x4f a = RandomMatrix(), b = RandomMatrix();
    Matrix4x4f separate;
    MultiplyMatrices4x4NEON(&a, &b, &separate);
    // Each input in turn doubles as the output. A kernel that stored a column before it had loaded
    // all it still needs would give a different matrix.
    Matrix4x4f outIsA = a;
    MultiplyMatrices4x4NEON(&outIsA, &b, &outIsA);
    Matrix4x4f outIsB = b;
    MultiplyMatrices4x4NEON(&a, &outIsB, &outIsB);
    EXPECT_TRUE(MatrixNear(outIsA, separate, 0.0f));
    EXPECT_TRUE(MatrixNear(outIsB, separate, 0.0f));

    for (size_t count : {size_t(1), size_t(3)})
    {
        const Matrix4x4f base = RandomMatrix();
        std::vector<Matrix4x4f> bs(count), cs(count);
        for (size_t i = 0; i < count; ++i)
        {
            bs[i] = RandomMatrix();
            cs[i] = RandomMatrix();
        }
        // Must be filled before the array call below, which writes its output over bs. Zero
        // tolerance at the end means the array kernel has to match two single products, base * b
        // first and then c, to the last bit.
        std::vector<Matrix4x4f> expected(count);
        for (size_t i = 0; i < count; ++i)
        {
            Matrix4x4f t;
            MultiplyMatrices4x4NEON(&base, &bs[i], &t);
            MultiplyMatrices4x4NEON(&t, &cs[i], &expected[i]);
        }
        MultiplyMatrixArrayWithBase4x4NEON(&base, bs.data(), cs.data(), bs.data(), count);
        for (size_t i = 0; i < count; ++i)
            EXPECT_TRUE(MatrixNear(bs[i], expected[i], 0.0f)) << count << " " << i;
    }
}

struct VertexLayout
{
    int channels, copySize;
    // Position is 12 bytes, the normal 12 and the tangent 16, present only with two extra
    // channels. Two channels with 20 copied bytes give 12 + 12 + 20 + 16 = 60.
    int Stride() const { return 12 + (channels >= 1 ? 12 : 0) + copySize + (channels == 2 ? 16 : 0); }
};

// Source vertices: position, normal, copied bytes, tangent, packed; output has the same layout.
TEST(VectorKernels, TransformVerticesMatchScalarForEveryKernel)
{
    for (int channels = 0; channels < 3; ++channels)
    {
        for (int copy = 0; copy < kTransformVerticesCopySizes; ++copy)
        {
            const VertexLayout layout{channels, copy * 4};
            const int stride = layout.Stride();
            // The copy size varies fastest in the kernel table. One channel with 20 copied bytes
            // is 1 * 6 + 5 = 11, the entry the layout test below also calls.
            const int index = channels * kTransformVerticesCopySizes + copy;
            // The copied bytes follow the position, and the normal when there is one.
            const int copyAt = 12 + (channels >= 1 ? 12 : 0);
            for (size_t count : kCounts)
            {
                for (size_t offset : {size_t(0), size_t(4)})
                {
                    SCOPED_TRACE(::testing::Message() << "kernel " << index << " count " << count << " offset " << offset);
                    const size_t size = count * stride;
                    // The outputs get 4 bytes more than the vertices need, to hold the guard word,
                    // while the source has nothing after its last vertex.
                    Buffer src(size, offset), simd(size + 4, offset), scalar(size + 4, offset);
                    src.FillRandom(size);
                    const uint32_t guard = 0xA5A5A5A5;
                    std::memcpy(simd.data() + size, &guard, 4);
                    const Matrix4x4f m = RandomMatrix();
                    const char* tangent = src.data() + stride - 16;
                    // The second argument marks the end of the source and thus sets the vertex
                    // count. The stride describes the source, while the output is packed; here
                    // both come out the same.
                    TransformVerticesNEON[index](src.data(), src.data() + size, src.data() + copyAt, &m, simd.data(), stride, tangent);
                    ScalarKernels::TransformVertices[index](src.data(), src.data() + size, src.data() + copyAt, &m, scalar.data(), stride, tangent);
                    EXPECT_TRUE(FloatsAgree(simd.data(), scalar.data(), size));
                    // A vector store wider than the last vertex would change this word.
                    EXPECT_EQ(std::memcmp(simd.data() + size, &guard, 4), 0);
                    // Copied bytes pass unchanged.
                    for (size_t v = 0; v < count; ++v)
                        EXPECT_EQ(std::memcmp(simd.data() + v * stride + copyAt, src.data() + v * stride + copyAt, layout.copySize), 0);
                }
            }
        }
    }
}

TEST(VectorKernels, TransformVerticesOutputLayout)
{
    // Source: position, normal, 20 copied bytes, tangent, then 8 bytes the kernel ignores.
    const int stride = 12 + 12 + 20 + 16 + 8;
    // Each vertex has 17 floats: position at 0, normal at 3, copied data at 6, tangent at 11 and
    // two ignored values at 15.
    float src[2][17];
    for (int v = 0; v < 2; ++v)
    {
        const float values[17] = {1, 2, 3, 0, 1, 0, 100, 101, 102, 103, 104, 1, 0, 0, -1, 55, 66};
        std::memcpy(src[v], values, sizeof(values));
        // Gives the second vertex x = 2, so its output x is 2 * 2 + 10 = 14 and the two vertices
        // can be told apart.
        src[v][0] += v;
    }
    Matrix4x4f m;
    // Scaling comes after the translation is set and acts on the point first: x = 1 becomes 1 * 2
    // + 10 = 12. The normal takes the scale but not the translation and is not renormalised, so
    // (0, 1, 0) becomes (0, 2, 0).
    m.SetTranslate(Vector3f(10, 20, 30));
    m.Scale(Vector3f(2, 2, 2));

    // Position and normal with copy size 20: 44-byte output vertices.
    float out[2 * 15 + 1];
    // Two 44-byte vertices fill floats 0 to 21, so this is the first float the kernel must leave
    // alone.
    out[22] = 12345.0f;
    // The source advances 68 bytes per vertex and the output 44, which shows that the ignored
    // bytes are dropped. This kernel writes no tangent, so its pointer may be null.
    TransformVerticesNEON[1 * 6 + 5](src, reinterpret_cast<char*>(src) + 2 * stride, &src[0][6], &m, out, stride, nullptr);
    const float first[11] = {12, 24, 36, 0, 2, 0, 100, 101, 102, 103, 104};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(out[i], first[i]) << i;
    EXPECT_EQ(out[11], 14.0f);   // second vertex starts 44 bytes in
    EXPECT_EQ(out[22], 12345.0f);

    // With tangents: 60 bytes, the tangent last with its w kept.
    out[30] = 12345.0f;
    TransformVerticesNEON[2 * 6 + 5](src, reinterpret_cast<char*>(src) + 2 * stride, &src[0][6], &m, out, stride, &src[0][11]);
    // The xyz part is doubled by the matrix like the normal, while w passes through as -1.
    const float tangent[4] = {2, 0, 0, -1};
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[v * 15 + 11 + i], tangent[i]);
    EXPECT_EQ(out[15], 14.0f);
    EXPECT_EQ(out[30], 12345.0f);
}

TEST(VectorKernels, SpriteVerticesMatchScalarAndCarryConstants)
{
    // A 20-byte source vertex is a position and 8 copied bytes. The output adds a 4-byte colour
    // for 24, then a normal for 36 and a tangent for 52.
    const int outStrides[3] = {24, 36, 52};
    for (int kind = 0; kind < 3; ++kind)
    {
        for (size_t count : kCounts)
        {
            for (size_t offset : {size_t(0), size_t(4)})
            {
                const size_t size = count * 20;
                const size_t outSize = count * outStrides[kind];
                Buffer src(size, offset), simd(outSize + 4, offset), scalar(outSize + 4, offset);
                src.FillRandom(size);
                const uint32_t guard = 0x5A5A5A5A;
                std::memcpy(simd.data() + outSize, &guard, 4);
                const Matrix4x4f m = RandomMatrix();
                // The colour travels as a raw 32-bit word, so it is compared by bytes and not as a
                // float.
                const uint32_t color = 0x80FF4020;
                TransformSpriteVerticesNEON[kind](src.data(), src.data() + size, &m, simd.data(), color);
                ScalarKernels::TransformSpriteVertices[kind](src.data(), src.data() + size, &m, scalar.data(), color);
                EXPECT_TRUE(FloatsAgree(simd.data(), scalar.data(), outSize)) << kind << " " << count;
                EXPECT_EQ(std::memcmp(simd.data() + outSize, &guard, 4), 0);

                for (size_t v = 0; v < count; ++v)
                {
                    const char* o = simd.data() + v * outStrides[kind];
                    // The normal, when present, sits between position and colour and pushes the
                    // colour from byte 12 to 24.
                    const int colorAt = kind == 0 ? 12 : 24;
                    EXPECT_EQ(std::memcmp(o + colorAt, &color, 4), 0);
                    // The 8 bytes after the source position come out unchanged right behind the
                    // colour.
                    EXPECT_EQ(std::memcmp(o + colorAt + 4, src.data() + v * 20 + 12, 8), 0);
                    if (kind >= 1)
                    {
                        float normal[3];
                        std::memcpy(normal, o + 12, 12);
                        // The normal does not come from the source: each vertex gets matrix
                        // elements 8 to 10 with the sign flipped, not normalised, so equality is
                        // exact.
                        for (int i = 0; i < 3; ++i)
                            EXPECT_EQ(normal[i], -m[8 + i]);
                    }
                    if (kind == 2)
                    {
                        float t[4];
                        std::memcpy(t, o + 36, 16);
                        for (int i = 0; i < 3; ++i)
                            EXPECT_EQ(t[i], m[i]);
                        // The tangent is constant too: elements 0 to 2 of the matrix with w fixed
                        // at -1.
                        EXPECT_EQ(t[3], -1.0f);
                    }
                }
            }
        }
    }
}

TEST(VectorKernels, SkinningMatchesScalarForEveryKernel)
{
    // Position only, then with a normal, then with a normal and a 16-byte tangent.
    const int strides[3] = {12, 24, 40};
    const int bonesPerVertex[3] = {1, 2, 4};
    const int boneCount = 6;
    std::vector<Matrix4x4f> bones(boneCount);
    for (Matrix4x4f& b : bones)
        b = RandomMatrix();
    // Both ends are included, so indices run from 0 to 5 and stay within the bones.
    std::uniform_int_distribution<int32_t> pickBone(0, boneCount - 1);
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);

    for (int b = 0; b < 3; ++b)
    {
        for (int channels = 0; channels < 3; ++channels)
        {
            for (size_t count : kCounts)
            {
                for (size_t offset : {size_t(0), size_t(4)})
                {
                    SCOPED_TRACE(::testing::Message() << "bones " << bonesPerVertex[b] << " channels " << channels << " count " << count);
                    const int n = bonesPerVertex[b];
                    // With one bone a record is just its 4-byte index. Otherwise it holds n
                    // weights and then n indices: 16 bytes for two bones and 32 for four.
                    const size_t recordSize = n == 1 ? 4 : n * 8;
                    std::vector<char> influences(count * recordSize);
                    for (size_t v = 0; v < count; ++v)
                    {
                        char* r = influences.data() + v * recordSize;
                        for (int i = 0; i < n; ++i)
                        {
                            const int32_t index = pickBone(Rng());
                            // Drawn even for a single bone, where it is not stored. The weights
                            // are not made to sum to 1, so both kernels have to treat arbitrary
                            // sums alike.
                            const float w = weight(Rng());
                            if (n == 1)
                            {
                                std::memcpy(r, &index, 4);
                            }
                            else
                            {
                                std::memcpy(r + 4 * i, &w, 4);
                                // Indices start after all the weights: with four bones, weights
                                // take bytes 0 to 15 and indices 16 to 31.
                                std::memcpy(r + 4 * n + 4 * i, &index, 4);
                            }
                        }
                    }
                    const size_t size = count * strides[channels];
                    Buffer src(size, offset), simd(size + 4, offset), scalar(size + 4, offset);
                    src.FillRandom(size);
                    const uint32_t guard = 0xC3C3C3C3;
                    std::memcpy(simd.data() + size, &guard, 4);
                    const int index = SkinVerticesIndex(n, channels);
                    SkinVerticesNEON[index](bones.data(), src.data(), src.data() + size, influences.data(), simd.data());
                    ScalarKernels::SkinVertices[index](bones.data(), src.data(), src.data() + size, influences.data(), scalar.data());
                    EXPECT_TRUE(FloatsAgree(simd.data(), scalar.data(), size));
                    EXPECT_EQ(std::memcmp(simd.data() + size, &guard, 4), 0);

                    // In place gives the same.
                    SkinVerticesNEON[index](bones.data(), src.data(), src.data() + size, influences.data(), src.data());
                    // The in-place run has to come last, because it overwrites the source that
                    // both earlier runs read. It is the same kernel on the same input, so the
                    // bytes must match exactly.
                    EXPECT_EQ(std::memcmp(src.data(), simd.data(), size), 0);
                }
            }
        }
    }
}

TEST(VectorKernels, TwoBoneWeightsAreNotNormalised)
{
    Matrix4x4f bones[2];
    bones[0].SetTranslate(Vector3f(4, 0, 0));
    bones[1].SetScale(Vector3f(2, 2, 2));
    // Mirrors the two-bone record used by the random test: both weights first, then both indices.
    struct Influence
    {
        float w0, w1;
        int32_t i0, i1;
    };
    const float position[3] = {1, 1, 1};
    float out[3];
    // The cast gives both entries one pointer type, which the braced list needs to deduce its
    // element type. Running the scalar kernels too checks the reference itself.
    for (auto kernels : {SkinVerticesNEON, static_cast<const SkinVerticesFunc*>(ScalarKernels::SkinVertices)})
    {
        // 0.25 * first + 0.75 * second: (0.25 * (5, 1, 1) + 0.75 * (2, 2, 2)).
        const Influence mix = {0.25f, 0.75f, 0, 1};
        kernels[SkinVerticesIndex(2, 0)](bones, position, position + 3, &mix, out);
        // 0.25 * 5 + 0.75 * 2 = 2.75, while y and z are 0.25 * 1 + 0.75 * 2 = 1.75. These values
        // are exact in float, so no tolerance is needed.
        EXPECT_EQ(out[0], 2.75f);
        EXPECT_EQ(out[1], 1.75f);
        EXPECT_EQ(out[2], 1.75f);

        // Weights 1 and 1 on the same matrix double the result.
        const Influence twice = {1.0f, 1.0f, 1, 1};
        kernels[SkinVerticesIndex(2, 0)](bones, position, position + 3, &twice, out);
        // The scale takes 1 to 2, and the two full weights add up to 4. Dividing by the weight sum
        // would give 2 instead.
        EXPECT_EQ(out[0], 4.0f);
        EXPECT_EQ(out[1], 4.0f);
        EXPECT_EQ(out[2], 4.0f);
    }
}
}
