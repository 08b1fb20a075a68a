// PNG files into textures and out of images, against libpng doing the same work on its own.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/ImageDecoders.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Edge of the square image in pixels. The buffers and row strides all follow from it: 4,194,304
// bytes for four channels and 3,145,728 for three.
constexpr int kEdge = 1024;

// Gradients with noise: a file that compresses like a photo, not like a flat colour.
std::vector<uint8_t> Pixels(int channels)
{
    std::vector<uint8_t> p(static_cast<size_t>(kEdge) * kEdge * channels);
    // The fixed seed makes every call with the same channel count return identical pixels, so
    // separate benchmarks work on equal data.
    std::mt19937 random(11);
    // i / channels is the pixel index, and its remainder by 1024 the column; a quarter of that
    // runs from 0 to 255. The noise of 0 to 15 is drawn per byte, so the channels differ. Sums
    // above 255 wrap in the cast: column 1023 with noise 9 gives 264, stored as 8.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>((i / channels) % kEdge / 4 + random() % 16);
    return p;
}

// Encoded once, on first use, and kept for the whole process, so the returned reference stays
// valid. Both decoders read this same file, and its making falls outside the timed loops because
// each caller fetches it beforehand.
const std::vector<uint8_t>& RGBAFile()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> pixels = Pixels(4);
        ImageReference image(kEdge, kEdge, kEdge * 4, kTexFormatRGBA32, pixels.data());
        std::vector<uint8_t> bytes;
        EncodeImageToPNG(image, bytes);
        return bytes;
    }();
    return file;
}

// Two benchmarks need the object model and each may be entered repeatedly, hence the flag. It is a
// plain bool, meant for calls from one thread.
void StartObjectModelOnce()
{
    static bool started = false;
    if (!started)
    {
        BenchStartup::StartObjectModel();
        started = true;
    }
}

// Decodes through libpng's simplified API into a buffer the caller has already sized to kEdge *
// kEdge * 4 bytes; it is not resized here. With the negative stride the pointer passed is still
// the start of the buffer: libpng itself moves to the last row for the first one of the file.
bool LoadWithLibPNG(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels)
{
    png_image image;
    // libpng expects the structure zeroed with the version set before reading begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    // Set after the header is read, because that call fills in the file's own format; replacing it
    // asks the finishing call to convert to four bytes in ARGB order.
    image.format = PNG_FORMAT_ARGB;
    // Negative row stride: bottom-up rows, as the texture holds them.
    return png_image_finish_read(&image, nullptr, pixels.data(), -kEdge * 4, nullptr) != 0;
}

// libpng delivers the file in pieces, in order; the io pointer is the vector passed to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered, so there is nothing to flush. A function is still supplied, because
// libpng's default flush would treat the io pointer as a FILE.
void NoFlush(png_structp) {}

bool EncodeWithLibPNG(const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(4096);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, a libpng error in the calls below jumps back here with a
    // non-zero value, and the function cleans up and reports failure. The vector is constructed
    // before this point, so the return destroys it normally.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, &AppendBytes, &NoFlush);
    // Level 1 favours speed over size; it is the setting named in the comparison's label.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, kEdge, kEdge, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The pixels hold the bottom row first while a PNG starts at the top, so the rows are written
    // from the last one, at byte 1023 * 1024 * 3 = 3,142,656, back to offset 0.
    for (int y = kEdge - 1; y >= 0; --y)
        png_write_row(png, pixels.data() + static_cast<size_t>(y) * kEdge * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(bytes.data());
    return true;
}

// The output vector is new on each call, so its growth is timed, as it is in EncodeWithLibPNG.
bool EncodeOurs(const ImageReference& image)
{
    std::vector<uint8_t> bytes;
    const bool encoded = EncodeImageToPNG(image, bytes);
    benchmark::DoNotOptimize(bytes.data());
    return encoded;
}

// Each side alone, for profiles (filter on the name); their figures are reported, not compared.
void BM_LoadImageIntoTexture(benchmark::State& state)
{
    StartObjectModelOnce();
    const std::vector<uint8_t>& file = RGBAFile();
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadImageIntoTexture(*texture, file.data(), file.size(), false, false));
    DestroyObjectLowLevel(texture);
}

void BM_LoadImage_LibPNG(benchmark::State& state)
{
    const std::vector<uint8_t>& file = RGBAFile();
    // Allocated once outside the loop, so the timing covers decoding and not the allocation of the
    // target.
    std::vector<uint8_t> pixels(static_cast<size_t>(kEdge) * kEdge * 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadWithLibPNG(file, pixels));
}

void BM_EncodeImageToPNG(benchmark::State& state)
{
    std::vector<uint8_t> pixels = Pixels(3);
    ImageReference image(kEdge, kEdge, kEdge * 3, kTexFormatRGB24, pixels.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeOurs(image));
}

void BM_Encode_LibPNG(benchmark::State& state)
{
    std::vector<uint8_t> pixels = Pixels(3);
    for (auto _ : state)
        if (!EncodeWithLibPNG(pixels))
        {
            state.SkipWithError("libpng failed");
            return;
        }
}

// The two sides of each line taking turns inside one run (each iteration one of each, the first
// of the two alternating), so that both meet the same machine: a repetition holds only two or
// three files of either side, so one scheduler hiccup would move it alone. The counters are
// each side's median (wall and the calling thread's CPU time).
void KeepMedians(benchmark::State& state, const std::vector<double>* wall, const std::vector<double>* cpu)
{
    // The order is the side index used by the callers' lambdas: 0 is ours, 1 is libpng. Swapping
    // the names alone would invert the reported ratio.
    static const char* const kSides[2] = {"ours", "libpng"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "ms", 1e3);
}

void BM_LoadBesideLibPNG(benchmark::State& state)
{
    StartObjectModelOnce();
    const std::vector<uint8_t>& file = RGBAFile();
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    std::vector<uint8_t> pixels(static_cast<size_t>(kEdge) * kEdge * 4);
    // One untimed load per side before the turns, so first-use costs stay out of the medians. It
    // also sets the starting value of the flag: if either load fails here, the benchmark ends as
    // skipped.
    bool loaded = LoadImageIntoTexture(*texture, file.data(), file.size(), false, false) && LoadWithLibPNG(file, pixels);
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            // The load stands to the left of &&, so it runs even after an earlier failure and the
            // sides keep doing equal work; the flag, once false, stays false.
            if (side == 0)
                loaded = LoadImageIntoTexture(*texture, file.data(), file.size(), false, false) && loaded;
            else
                loaded = LoadWithLibPNG(file, pixels) && loaded;
        });
    // Destroyed before the check, so the failing path releases the texture too.
    DestroyObjectLowLevel(texture);
    if (!loaded)
    {
        state.SkipWithError("a load failed");
        return;
    }
    KeepMedians(state, wall, cpu);
}

void BM_EncodeBesideLibPNG(benchmark::State& state)
{
    std::vector<uint8_t> pixels = Pixels(3);
    ImageReference image(kEdge, kEdge, kEdge * 3, kTexFormatRGB24, pixels.data());
    bool encoded = true;
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            // As in the load benchmark, the encode comes before the flag so that it is never
            // short-circuited. There is no untimed round here; the first turn of each side counts.
            if (side == 0)
                encoded = EncodeOurs(image) && encoded;
            else
                encoded = EncodeWithLibPNG(pixels) && encoded;
        });
    if (!encoded)
    {
        state.SkipWithError("an encode failed");
        return;
    }
    KeepMedians(state, wall, cpu);
}
}

BENCHMARK(BM_LoadImageIntoTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImage_LibPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeImageToPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_LibPNG)->Unit(benchmark::kMillisecond);
// Pairs per repetition whatever the minimum time asked: about 0.8 s each.
BENCHMARK(BM_LoadBesideLibPNG)->Unit(benchmark::kMillisecond)->Iterations(16);
// Fewer pairs than for loading, as an encode takes longer.
BENCHMARK(BM_EncodeBesideLibPNG)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // Each comparison names the same benchmark twice, since both sides run inside it; the counters
    // ours_ms and libpng_ms, set through KeepMedians, tell the sides apart.
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"LoadImageIntoTexture 1024x1024 RGBA PNG, ours / png_image_finish_read", "BM_LoadBesideLibPNG",
                                            "BM_LoadBesideLibPNG", "<= 1.1", "ours_ms", "libpng_ms"},
                                           {"EncodeImageToPNG 1024x1024 RGB24, ours / libpng at level 1", "BM_EncodeBesideLibPNG",
                                            "BM_EncodeBesideLibPNG", "<= 1.1", "ours_ms", "libpng_ms"}});
}
