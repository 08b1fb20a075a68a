// The image files the texture-kinds probe loads by path from "Data/StreamingAssets": "logo.png",
// 16x16 with its left half red and its right half green, and "logo.jpg", 16x16 of (255, 128, 0)
// without chroma subsampling, so that it decodes within a step of that colour.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

#include "Runtime/Textures/ImageDecoders.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

// Encodes two small images in memory and writes them under the data folder, but only when the
// texture-kinds probe is among the requested scripts. WriteStreamingAssets drives it: it makes the
// folder, runs both encoders into byte vectors and hands each vector to WriteWhole, stopping at
// the first step that fails. The paths here are relative to the data folder, and their order
// counts: index 0 receives the PNG bytes and index 1 the JPEG bytes.
const char* const kStreamingAssetFiles[2] = {"StreamingAssets/logo.png", "StreamingAssets/logo.jpg"};

namespace
{
constexpr int kLogoEdge = 16;

// Sink for WritePNG, which gets the output vector as its untyped context. It appends, so an image
// delivered in several pieces still ends up whole and in order.
void AppendBytes(void* context, const uint8_t* bytes, size_t count)
{
    static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + count);
}

bool EncodeLogoPNG(std::vector<uint8_t>& out)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(kLogoEdge) * kLogoEdge * 3);
    for (int y = 0; y < kLogoEdge; ++y)
        for (int x = 0; x < kLogoEdge; ++x)
        {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kLogoEdge + x) * 3];
            // With an edge of 16, x 0 to 7 gives (255, 0, 0) and x 8 to 15 gives (0, 255, 0).
            p[0] = x < kLogoEdge / 2 ? 255 : 0;
            p[1] = x < kLogoEdge / 2 ? 0 : 255;
            p[2] = 0;
        }
    return WritePNG(rgb.data(), kLogoEdge, kLogoEdge, kLogoEdge * 3, 3, &out, &AppendBytes);
}

bool EncodeLogoJPEG(std::vector<uint8_t>& out)
{
    jpeg_compress_struct compress;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, the library allocates the memory itself and stores its address
    // and size here, so the caller frees it afterwards.
    jpeg_mem_dest(&compress, &buffer, &size);
    compress.image_width = kLogoEdge;
    compress.image_height = kLogoEdge;
    compress.input_components = 3;
    compress.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and reset quality and sampling, so this call
    // sits between those settings.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 100, TRUE);
    for (int c = 0; c < 3; ++c)
        compress.comp_info[c].h_samp_factor = compress.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&compress, TRUE);
    uint8_t row[kLogoEdge * 3];
    for (int x = 0; x < kLogoEdge; ++x)
    {
        row[x * 3] = 255;
        row[x * 3 + 1] = 128;
        row[x * 3 + 2] = 0;
    }
    while (compress.next_scanline < compress.image_height)
    {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return !out.empty();
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // The close result counts too, since buffered bytes may only reach the disk then; the file is
    // closed even after a short write.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
}

bool WriteStreamingAssets(const RecipeOptions& options, const std::string& dataFolder)
{
    bool wanted = false;
    for (const std::string& script : options.with)
        wanted = wanted || script == "ScriptTests.TextureKindsProbe";
    // Not being asked for is a success, not a failure.
    if (!wanted)
        return true;
    const std::string folder = dataFolder + "/StreamingAssets";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::vector<uint8_t> png, jpeg;
    if (error || !EncodeLogoPNG(png) || !EncodeLogoJPEG(jpeg) || !WriteWhole(dataFolder + "/" + kStreamingAssetFiles[0], png) ||
        !WriteWhole(dataFolder + "/" + kStreamingAssetFiles[1], jpeg))
    {
        std::fprintf(stderr, "palvo-content build: cannot write the image files of '%s'\n", folder.c_str());
        return false;
    }
    return true;
}
