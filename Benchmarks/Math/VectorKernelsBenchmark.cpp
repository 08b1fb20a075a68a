// The SIMD vector kernels against their scalar reference (compiled without auto-vectorisation),
// kernel by kernel. Each pair runs on the same data; the ratio of the medians is printed at the end.
#include <benchmark/benchmark.h>

#include <string>

#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/VectorKernels.h"

namespace
{
// Elements handled per iteration. They size the buffers and also feed SetItemsProcessed, so the
// reported rates are matrices or vertices per second.
constexpr size_t kMatrices = 1024;
constexpr size_t kVertices = 4096;

// Values from -1 to 1 out of a generator seeded anew on each call. Every call therefore yields the
// same sequence, and the SIMD and scalar runs get equal input.
std::vector<float> RandomFloats(size_t count)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(count);
    for (float& f : v)
        f = d(rng);
    return v;
}

std::vector<Matrix4x4f> RandomMatrices(size_t count)
{
    const std::vector<float> f = RandomFloats(count * 16);
    std::vector<Matrix4x4f> m(count);
    // Copies 16 floats, 64 bytes, per matrix, which relies on Matrix4x4f being exactly that size
    // with no other members.
    std::memcpy(m.data(), f.data(), count * 64);
    return m;
}

// Simd picks the kernel at compile time, so the test inside the loop costs nothing while running.
// The two instances differ in that call alone.
template<bool Simd>
void BM_MultiplyMatrixArray(benchmark::State& state)
{
    // Both arrays hold the same values, because the generator restarts, but they occupy separate
    // memory.
    const auto a = RandomMatrices(kMatrices), b = RandomMatrices(kMatrices);
    std::vector<Matrix4x4f> out(kMatrices);
    for (auto _ : state)
    {
        if (Simd)
            MultiplyMatrixArray4x4NEON(a.data(), b.data(), out.data(), kMatrices);
        else
            ScalarKernels::MultiplyMatrixArray4x4(a.data(), b.data(), out.data(), kMatrices);
        // Makes the compiler treat the output as read, so the kernel's stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

template<bool Simd>
void BM_MultiplyMatrixArrayWithBase(benchmark::State& state)
{
    const auto base = RandomMatrices(1), b = RandomMatrices(kMatrices), c = RandomMatrices(kMatrices);
    std::vector<Matrix4x4f> out(kMatrices);
    for (auto _ : state)
    {
        if (Simd)
            MultiplyMatrixArrayWithBase4x4NEON(base.data(), b.data(), c.data(), out.data(), kMatrices);
        else
            ScalarKernels::MultiplyMatrixArrayWithBase4x4(base.data(), b.data(), c.data(), out.data(), kMatrices);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

template<bool Simd>
void BM_TransposeMatrix(benchmark::State& state)
{
    const auto m = RandomMatrices(kMatrices);
    std::vector<Matrix4x4f> out(kMatrices);
    for (auto _ : state)
    {
        // This kernel takes one matrix at a time, so the time includes 1,024 calls on either side.
        for (size_t i = 0; i < kMatrices; ++i)
        {
            if (Simd)
                TransposeMatrix4x4NEON(m[i].m_Data, out[i].m_Data);
            else
                ScalarKernels::TransposeMatrix4x4(m[i].m_Data, out[i].m_Data);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrices);
}

// state.range(0): kernel index (channels * 6 + copy size / 4).
template<bool Simd>
void BM_TransformVertices(benchmark::State& state)
{
    // Splits the index into channels and copied bytes. With six copy sizes, 8 gives one channel
    // and 8 bytes, and 17 gives two channels and 20 bytes.
    const int index = static_cast<int>(state.range(0));
    const int channels = index / kTransformVerticesCopySizes;
    const int copySize = (index % kTransformVerticesCopySizes) * 4;
    // 12 bytes of position, 12 more from one channel on, the copied bytes, and 16 at the end with
    // two channels. Index 0 gives 12, index 8 gives 32 and index 17 gives 60.
    const int stride = 12 + (channels >= 1 ? 12 : 0) + copySize + (channels == 2 ? 16 : 0);
    const std::vector<float> src = RandomFloats(kVertices * stride / 4);
    std::vector<float> dst(src.size());
    const Matrix4x4f m = RandomMatrices(1)[0];
    const char* s = reinterpret_cast<const char*>(src.data());
    // The copied block follows the transformed parts, at byte 12 without channels and at 24
    // otherwise.
    const int copyAt = 12 + (channels >= 1 ? 12 : 0);
    const TransformVerticesFunc f = Simd ? TransformVerticesNEON[index] : ScalarKernels::TransformVertices[index];
    for (auto _ : state)
    {
        // The second argument is the end of the input. With two channels the last one points at
        // the closing 16 bytes of the first vertex: for index 17 that is byte 44, just after the
        // copied block at 24 to 43.
        f(s, s + kVertices * stride, s + copyAt, &m, dst.data(), stride, s + stride - 16);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

template<bool Simd>
void BM_TransformSpriteVertices(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    // Five floats are read per vertex, and the output has room for 13 per vertex whichever kind is
    // chosen.
    const std::vector<float> src = RandomFloats(kVertices * 5);
    std::vector<float> dst(kVertices * 13);
    const Matrix4x4f m = RandomMatrices(1)[0];
    const TransformSpriteVerticesFunc f = Simd ? TransformSpriteVerticesNEON[kind] : ScalarKernels::TransformSpriteVertices[kind];
    for (auto _ : state)
    {
        f(src.data(), src.data() + src.size(), &m, dst.data(), 0xFFFFFFFF);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// state.range(0): bones per vertex; state.range(1): channels.
template<bool Simd>
void BM_SkinVertices(benchmark::State& state)
{
    const int bones = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    // Bytes per vertex for 0, 1 and 2 channels: 12, then 12 more, then 16 more.
    const int stride = channels == 0 ? 12 : channels == 1 ? 24 : 40;
    const auto matrices = RandomMatrices(64);
    const std::vector<float> src = RandomFloats(kVertices * stride / 4);
    std::vector<float> dst(src.size());
    // A single bone needs just a 4-byte index. Otherwise a record holds a float weight and an
    // index for each bone, so two bones take 16 bytes and four take 32.
    const size_t recordSize = bones == 1 ? 4 : bones * 8;
    std::vector<char> influences(kVertices * recordSize);
    std::mt19937 rng(3);
    for (size_t v = 0; v < kVertices; ++v)
    {
        char* r = influences.data() + v * recordSize;
        for (int i = 0; i < bones; ++i)
        {
            // Kept below 64, the number of matrices made above; a larger index would read past
            // them.
            const int32_t index = static_cast<int32_t>(rng() % 64);
            // Equal weights that add up to 1, so 0.25 for four bones. With one bone the weight is
            // not stored.
            const float w = 1.0f / bones;
            if (bones == 1)
            {
                std::memcpy(r, &index, 4);
            }
            else
            {
                std::memcpy(r + 4 * i, &w, 4);
                // All weights come first, then all indices. With four bones, bone 1 has its weight
                // at byte 4 and its index at byte 20.
                std::memcpy(r + 4 * bones + 4 * i, &index, 4);
            }
        }
    }
    // One index serves both tables, so the SIMD and scalar functions are for the same bones and
    // channels.
    const int index = SkinVerticesIndex(bones, channels);
    const SkinVerticesFunc f = Simd ? SkinVerticesNEON[index] : ScalarKernels::SkinVertices[index];
    for (auto _ : state)
    {
        f(matrices.data(), src.data(), src.data() + src.size(), influences.data(), dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
}

BENCHMARK(BM_MultiplyMatrixArray<true>);
BENCHMARK(BM_MultiplyMatrixArray<false>);
BENCHMARK(BM_MultiplyMatrixArrayWithBase<true>);
BENCHMARK(BM_MultiplyMatrixArrayWithBase<false>);
BENCHMARK(BM_TransposeMatrix<true>);
BENCHMARK(BM_TransposeMatrix<false>);
// The sums follow the index formula, channels * 6 + copy size / 4, and appear in the results as
// /0, /8 and /17.
BENCHMARK(BM_TransformVertices<true>)->Arg(0)->Arg(6 + 2)->Arg(12 + 5);
BENCHMARK(BM_TransformVertices<false>)->Arg(0)->Arg(6 + 2)->Arg(12 + 5);
BENCHMARK(BM_TransformSpriteVertices<true>)->Arg(0)->Arg(2);
BENCHMARK(BM_TransformSpriteVertices<false>)->Arg(0)->Arg(2);
// Pairs of bones and channels; {2, 1} shows up as /2/1.
BENCHMARK(BM_SkinVertices<true>)->Args({1, 0})->Args({2, 1})->Args({4, 2});
BENCHMARK(BM_SkinVertices<false>)->Args({1, 0})->Args({2, 1})->Args({4, 2});

int main(int argc, char** argv)
{
    std::vector<BenchRatios::Comparison> comparisons;
    // Builds the label and both registered names from one stem: "BM_TransformVertices" with "/8"
    // compares BM_TransformVertices<true>/8 with BM_TransformVertices<false>/8.
    auto add = [&](const std::string& kernel, const std::string& args) {
        comparisons.emplace_back(kernel + args + ", SIMD / scalar", kernel + "<true>" + args, kernel + "<false>" + args, "< 1.0");
    };
    add("BM_MultiplyMatrixArray", "");
    add("BM_MultiplyMatrixArrayWithBase", "");
    add("BM_TransposeMatrix", "");
    // These suffixes repeat the arguments registered above, so a new Arg needs an entry here
    // before its ratio is requested.
    for (const char* args : {"/0", "/8", "/17"})
        add("BM_TransformVertices", args);
    for (const char* args : {"/0", "/2"})
        add("BM_TransformSpriteVertices", args);
    for (const char* args : {"/1/0", "/2/1", "/4/2"})
        add("BM_SkinVertices", args);
    return BenchRatios::RunAndPrintRatios(argc, argv, comparisons);
}
