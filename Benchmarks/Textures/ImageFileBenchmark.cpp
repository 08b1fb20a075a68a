// PNG files into textures and out of images, against libpng doing the same work on its own.
#include <benchmark/benchmark.h>

#include <png.h>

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
constexpr int kEdge = 1024;

// Gradients with noise: a file that compresses like a photo, not like a flat colour.
std::vector<uint8_t> Pixels(int channels)
{
    std::vector<uint8_t> p(static_cast<size_t>(kEdge) * kEdge * channels);
    std::mt19937 random(11);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>((i / channels) % kEdge / 4 + random() % 16);
    return p;
}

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

void BM_LoadImageIntoTexture(benchmark::State& state)
{
    static bool started = false;
    if (!started)
    {
        BenchStartup::StartObjectModel();
        started = true;
    }
    const std::vector<uint8_t>& file = RGBAFile();
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadImageIntoTexture(*texture, file.data(), file.size(), false, false));
    DestroyObjectLowLevel(texture);
}

void BM_LoadImage_LibPNG(benchmark::State& state)
{
    const std::vector<uint8_t>& file = RGBAFile();
    std::vector<uint8_t> pixels(static_cast<size_t>(kEdge) * kEdge * 4);
    for (auto _ : state)
    {
        png_image image;
        std::memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_ARGB;
        // Negative row stride: bottom-up rows, as the texture holds them.
        benchmark::DoNotOptimize(png_image_finish_read(&image, nullptr, pixels.data(), -kEdge * 4, nullptr));
    }
}

void BM_EncodeImageToPNG(benchmark::State& state)
{
    std::vector<uint8_t> pixels = Pixels(3);
    ImageReference image(kEdge, kEdge, kEdge * 3, kTexFormatRGB24, pixels.data());
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        benchmark::DoNotOptimize(EncodeImageToPNG(image, bytes));
    }
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

void BM_Encode_LibPNG(benchmark::State& state)
{
    std::vector<uint8_t> pixels = Pixels(3);
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(4096);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            state.SkipWithError("libpng failed");
            return;
        }
        png_set_write_fn(png, &bytes, &AppendBytes, &NoFlush);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, kEdge, kEdge, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = kEdge - 1; y >= 0; --y)
            png_write_row(png, pixels.data() + static_cast<size_t>(y) * kEdge * 3);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(bytes.data());
    }
}
}

BENCHMARK(BM_LoadImageIntoTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImage_LibPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeImageToPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_LibPNG)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::vector<BenchRatios::Comparison> comparisons = {
        {"LoadImageIntoTexture 1024x1024 RGBA PNG, ours / png_image_finish_read", "BM_LoadImageIntoTexture", "BM_LoadImage_LibPNG", "<= 1.1"},
        {"EncodeImageToPNG 1024x1024 RGB24, ours / libpng at level 1", "BM_EncodeImageToPNG", "BM_Encode_LibPNG", "<= 1.1"},
    };
    return BenchRatios::RunAndPrintRatios(argc, argv, comparisons);
}
