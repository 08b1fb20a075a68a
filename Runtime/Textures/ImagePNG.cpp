/*
 * Turns an RGB24 or RGBA32 image into PNG bytes in memory and, on request, writes them to a file.
 * libpng hands its output to a callback that appends to the caller's vector, so the file is opened
 * only once the whole PNG exists and a failed encode creates none.
 */
#include "Runtime/Textures/ImagePNG.h"

#include <png.h>

#include <cstdio>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng falls back to one that treats the I/O pointer as a FILE, but
// here it is a vector.
void NoFlush(png_structp) {}
}

bool EncodeImageAsPNG(const ImageReference& image, std::vector<uint8_t>& out)
{
    const int format = image.GetFormat();
    if ((format != kTexFormatRGB24 && format != kTexFormatRGBA32) || image.GetWidth() <= 0 || image.GetHeight() <= 0 ||
        image.GetData() == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<size_t>(image.GetHeight()));
    // An image refused above leaves the vector as it was; from here on a failure leaves it empty.
    out.clear();
    // libpng reports its errors by a long jump back here; nothing with a destructor is made
    // between this point and the calls that may jump.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, &AppendBytes, &NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // With 3 rows, rows[0] points at image row 2 and rows[2] at row 0; only pointers are
    // reordered, no pixels.
    for (int y = 0; y < image.GetHeight(); ++y)
        rows[static_cast<size_t>(y)] = image.GetData() + static_cast<size_t>(image.GetHeight() - 1 - y) * static_cast<size_t>(image.GetRowBytes());
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool SaveImageAsPNG(const ImageReference& image, const std::string& path, std::string* error)
{
    std::vector<uint8_t> png;
    if (!EncodeImageAsPNG(image, png))
    {
        if (error != nullptr)
            *error = "the image cannot be encoded as PNG";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        if (error != nullptr)
            *error = "cannot open " + path + " for writing";
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered bytes may reach the disk only at close, so a full disk can show up here and not in
    // fwrite.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        // Removed so that a truncated PNG does not stay under the path.
        std::remove(path.c_str());
        if (error != nullptr)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}
