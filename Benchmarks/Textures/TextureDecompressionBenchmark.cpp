// Software decoding of 1024x1024 compressed levels against the libraries the formats come from.
#include <benchmark/benchmark.h>
#include <omp.h>

// Times a texture decoder on ETC1, DXT5, ASTC 8x8 and PVRTC data, pairing the first three with a
// library decoder. One synthetic picture feeds the ETC1, DXT5 and ASTC encoders, while the PVRTC
// input is random bytes. Compressed inputs are function-local statics, built on first use and then
// shared by the benchmarks of a format, so both sides of a pair read the same bytes. The
// benchmarks fetch their input and allocate their output before the timed loop, which leaves
// decoding as the measured work. The main function then turns the times into ratios by benchmark
// name. The define has to stand before astcenc.h, because that header picks its declaration style
// from it.
#define ASTCENC_DYNAMIC_LIBRARY 1
#include <astcenc.h>
#include <etc1.h>
#include <squish.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// A multiple of both 4 and 8, so the image divides into whole blocks with no partial ones at the
// edges: 256 x 256 blocks of 4x4, or 128 x 128 blocks of 8x8.
constexpr int kEdge = 1024;

// A photo-like test image: smooth gradients with some noise and hard edges.
const std::vector<uint8_t>& SourceRGBA()
{
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(static_cast<size_t>(kEdge) * kEdge * 4);
        // The fixed seed gives the same noise, and so the same compressed input, on each run.
        std::mt19937 random(7);
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x)
            {
                uint8_t* q = &p[(static_cast<size_t>(y) * kEdge + x) * 4];
                // Noise is 0 to 23. At x = 100, y = 70 the pixel gets red 25 + noise, green 40 +
                // noise / 2 (the tile sum 1 + 1 is even), blue 17 and alpha 255 - 34 = 221.
                const int noise = static_cast<int>(random() % 24);
                // The mask wraps instead of clamping: at x = 1023 with noise 23 the sum 278
                // becomes 22, which adds a few harsh pixels near the right edge.
                q[0] = static_cast<uint8_t>((x / 4 + noise) & 0xFF);
                q[1] = static_cast<uint8_t>(((x / 64 + y / 64) % 2 ? 200 : 40) + noise / 2);
                q[2] = static_cast<uint8_t>((y / 4) & 0xFF);
                q[3] = static_cast<uint8_t>(255 - (x ^ y) % 64);
            }
        return p;
    }();
    return pixels;
}

const std::vector<uint8_t>& ETC1Data()
{
    static const std::vector<uint8_t> data = [] {
        // The reference codec takes 2 or 3 bytes a pixel.
        const std::vector<uint8_t>& rgba = SourceRGBA();
        // Alpha is dropped here, since ETC1 stores colour alone; rows are packed, hence the stride
        // of kEdge * 3 given to the encoder.
        std::vector<uint8_t> rgb(static_cast<size_t>(kEdge) * kEdge * 3);
        for (size_t i = 0; i < static_cast<size_t>(kEdge) * kEdge; ++i)
            for (size_t c = 0; c < 3; ++c)
                rgb[i * 3 + c] = rgba[i * 4 + c];
        // ETC1 spends 8 bytes on a 4x4 block, so this is 256 * 256 * 8 = 524288 bytes, without any
        // file header.
        std::vector<uint8_t> out(etc1_get_encoded_data_size(kEdge, kEdge));
        etc1_encode_image(rgb.data(), kEdge, kEdge, 3, kEdge * 3, out.data());
        return out;
    }();
    return data;
}

const std::vector<uint8_t>& DXT5Data()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> out(static_cast<size_t>(squish::GetStorageRequirements(kEdge, kEdge, squish::kDxt5)));
        // Range fit is the quick colour search of squish; it shortens the setup, which is not
        // timed.
        squish::CompressImage(SourceRGBA().data(), kEdge, kEdge, out.data(), squish::kDxt5 | squish::kColourRangeFit);
        return out;
    }();
    return data;
}

const std::vector<uint8_t>& ASTC8x8Data()
{
    static const std::vector<uint8_t> data = [] {
        astcenc_config config;
        astcenc_context* context = nullptr;
        astcenc_config_init(ASTCENC_PRF_LDR, 8, 8, 1, ASTCENC_PRE_FASTEST, 0, &config);
        astcenc_context_alloc(&config, 1, &context);
        // A copy, because astcenc_image takes its slices as non-const pointers while SourceRGBA
        // returns a const reference.
        std::vector<uint8_t> rgba = SourceRGBA();
        void* slices[1] = {rgba.data()};
        astcenc_image image{kEdge, kEdge, 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        // Sized with the same format number, 51, that BM_ASTC8x8_Ours passes to the decoder, so
        // both have to agree on the layout.
        std::vector<uint8_t> out(CalculateImageSize(kEdge, kEdge, 51));
        astcenc_compress_image(context, &image, &identity, out.data(), out.size(), 0);
        astcenc_context_free(context);
        return out;
    }();
    return data;
}

const std::vector<uint8_t>& PVRTCData()
{
    static const std::vector<uint8_t> data = [] {
        // Format number 32 is also the one BM_PVRTC4_Ours decodes with; the two must be changed
        // together.
        std::vector<uint8_t> out(CalculateImageSize(kEdge, kEdge, 32));
        std::mt19937 random(11);
        for (uint8_t& b : out)
            b = static_cast<uint8_t>(random());
        return out;
    }();
    return data;
}

void BM_ETC1_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& data = ETC1Data();
    std::vector<uint8_t> out(static_cast<size_t>(kEdge) * kEdge * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(34, kEdge, kEdge, data.data(), kEdge, kEdge, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ETC1_Reference(benchmark::State& state)
{
    const std::vector<uint8_t>& data = ETC1Data();
    // Three bytes a pixel here against four in BM_ETC1_Ours, so the reference writes 3 MiB an
    // image and ours 4 MiB.
    std::vector<uint8_t> out(static_cast<size_t>(kEdge) * kEdge * 3);
    for (auto _ : state)
    {
        // A nonzero return means the codec rejected its arguments; the run is then marked as
        // failed instead of passing off a refused call as a fast decode.
        if (etc1_decode_image(data.data(), out.data(), kEdge, kEdge, 3, kEdge * 3) != 0)
            state.SkipWithError("etc1_decode_image refused the image");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_DXT5_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& data = DXT5Data();
    std::vector<uint8_t> out(static_cast<size_t>(kEdge) * kEdge * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(12, kEdge, kEdge, data.data(), kEdge, kEdge, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_DXT5_Squish(benchmark::State& state)
{
    const std::vector<uint8_t>& data = DXT5Data();
    std::vector<uint8_t> out(static_cast<size_t>(kEdge) * kEdge * 4);
    // The library spreads an image over OpenMP threads; ours decodes on the calling thread, so
    // the two are compared on one thread each (many threads made the ratio follow the machine's
    // load, not the decoders).
    omp_set_num_threads(1);
    for (auto _ : state)
    {
        squish::DecompressImage(out.data(), kEdge, kEdge, data.data(), squish::kDxt5);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ASTC8x8_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& data = ASTC8x8Data();
    std::vector<uint8_t> out(static_cast<size_t>(kEdge) * kEdge * 4);
    // Kept out of the loop to match BM_ASTC8x8_Codec, which also allocates its context before
    // timing starts.
    DecompressNativeTextureFormat(51, kEdge, kEdge, data.data(), kEdge, kEdge, out.data());  // makes the context
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(51, kEdge, kEdge, data.data(), kEdge, kEdge, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ASTC8x8_Codec(benchmark::State& state)
{
    const std::vector<uint8_t>& data = ASTC8x8Data();
    astcenc_config config;
    astcenc_context* context = nullptr;
    // Decompress-only leaves out the compressor's tables, so this context could not be used to
    // encode as the one in ASTC8x8Data does.
    astcenc_config_init(ASTCENC_PRF_LDR, 8, 8, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context_alloc(&config, 1, &context);
    std::vector<uint8_t> out(static_cast<size_t>(kEdge) * kEdge * 4);
    // The image refers to the storage of out directly, so out must not be resized while the loop
    // runs.
    void* slices[1] = {out.data()};
    astcenc_image image{kEdge, kEdge, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        astcenc_decompress_image(context, data.data(), data.size(), &image, &identity, 0);
        benchmark::DoNotOptimize(out.data());
    }
    astcenc_context_free(context);
}

void BM_PVRTC4_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& data = PVRTCData();
    std::vector<uint8_t> out(static_cast<size_t>(kEdge) * kEdge * 4);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(32, kEdge, kEdge, data.data(), kEdge, kEdge, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
}

BENCHMARK(BM_ETC1_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ETC1_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DXT5_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DXT5_Squish)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASTC8x8_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ASTC8x8_Codec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PVRTC4_Ours)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The second and third strings must equal the names registered above. The first of the two is
    // the numerator: 6 ms for ours against 5 ms for the reference gives 1.2, just within the ETC1
    // bound. PVRTC has no library decoder here, so it is set against our ETC1 time and carries no
    // limit.
    const std::vector<BenchRatios::Comparison> comparisons = {
        {"ETC1 1024x1024, ours / etc1_decode_image", "BM_ETC1_Ours", "BM_ETC1_Reference", "<= 1.2"},
        {"ASTC 8x8 1024x1024, ours / one astcenc_decompress_image", "BM_ASTC8x8_Ours", "BM_ASTC8x8_Codec", "<= 1.1"},
        {"DXT5 1024x1024, ours / squish DecompressImage", "BM_DXT5_Ours", "BM_DXT5_Squish", "<= 1.05"},
        {"PVRTC 4 bpp 1024x1024, ours / ETC1 ours", "BM_PVRTC4_Ours", "BM_ETC1_Ours", "report"},
    };
    return BenchRatios::RunAndPrintRatios(argc, argv, comparisons);
}
