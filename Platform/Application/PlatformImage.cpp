/*
 * Converts between PNG files and RGBA8 pictures with libpng, through C-style callbacks and long
 * jumps. Loading reads the whole file into memory, checks the signature, then goes from
 * ReadHeader, which fixes size and pixel format, to ReadPixels, which fills the image's own buffer
 * through row pointers. Saving streams rows straight to an open file. Both directions share Fail,
 * which stores libpng's message in the caller's string and jumps back to the last setjmp, so a
 * step that calls libpng sets its own jump point first.
 */
#include "Platform/Application/PlatformImage.h"

#include <cstdio>
#include <png.h>

#include "Platform/System/PlatformFileRead.h"

namespace
{
const int kMaxSide = 16384;

struct Reader
{
    const std::string* bytes;
    size_t offset;
};

// libpng asks for exact counts, so a short read is an error and not a partial result. The offset
// never passes the size, which keeps the subtraction from wrapping: with 100 bytes and offset 90,
// a request for 16 exceeds the 10 left and fails.
void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    Reader* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->bytes->size() - reader->offset)
        png_error(png, "truncated");
    std::copy(reader->bytes->data() + reader->offset, reader->bytes->data() + reader->offset + count, out);
    reader->offset += count;
}

// libpng requires that an error handler does not return. The message is copied first because the
// jump abandons the frames in between.
void Fail(png_structp png, png_const_charp message)
{
    std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error != nullptr)
        *error = message;
    png_longjmp(png, 1);
}

void Quiet(png_structp, png_const_charp) {}

// The parts that libpng may leave by a long jump hold no objects of their own.
bool WriteRows(png_structp png, png_infop info, FILE* file, const PlatformImage& image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Pictures are opaque: the alpha bytes are dropped as the rows go out.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rgba.data() + static_cast<size_t>(y) * image.width * 4);
    png_write_end(png, nullptr);
    return true;
}

// The setjmp is repeated here because a jump may only land in a function that is still running;
// the one in ReadPixels takes over later.
bool ReadHeader(png_structp png, png_infop info, Reader* reader, int* width, int* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, reader, &ReadBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    // Every colour type and depth comes out as 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    // The caller allocates width * 4 bytes per row, so any other row size must stop here, before
    // libpng writes through the row pointers.
    return png_get_rowbytes(png, info) == static_cast<size_t>(*width) * 4;
}

bool ReadPixels(png_structp png, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool Decode(const std::string& bytes, PlatformImage& image, std::string& error)
{
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    {
        error = "not a PNG file";
        return false;
    }
    // The address of `error` becomes the error pointer that Fail writes to, so the string must
    // outlive `png`.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, &Fail, &Quiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    Reader reader{&bytes, 0};
    int width = 0, height = 0;
    bool ok = ReadHeader(png, info, &reader, &width, &height);
    if (ok)
    {
        image.width = width;
        image.height = height;
        image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
        // The row table lives here and not in ReadPixels, so a jump out of libpng skips no
        // destructor and the vector is still freed.
        std::vector<png_bytep> rows(height);
        for (int y = 0; y < height; ++y)
            rows[y] = image.rgba.data() + static_cast<size_t>(y) * width * 4;
        ok = ReadPixels(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // A failure halfway leaves some rows decoded; resetting the image keeps the promise that a
    // failed load returns an empty one.
    if (!ok)
    {
        image = PlatformImage();
        if (error.empty())
            error = "damaged PNG file";
    }
    return ok;
}
}

bool PlatformLoadPNG(const std::string& path, PlatformImage& image, std::string* error)
{
    image = PlatformImage();
    std::string bytes;
    std::string reason;
    // The largest picture we accept, uncompressed, bounds the file too.
    const PlatformFileReadResult read = PalvoReadRegularFile(path, 256u << 20, bytes);
    bool ok = read.ok;
    if (!ok)
        reason = read.missing ? "no such file" : read.reason;
    else
        ok = Decode(bytes, image, reason);
    if (!ok && error != nullptr)
        *error = reason;
    return ok;
}

bool PlatformSavePNG(const PlatformImage& image, const std::string& path, std::string* error)
{
    // WriteRows computes row addresses from width and height alone, so a buffer of another size
    // has to be refused before the file is opened.
    if (image.Empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    {
        if (error != nullptr)
            *error = "empty image";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        if (error != nullptr)
            *error = "cannot open " + path;
        return false;
    }
    std::string reason;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, &Fail, &Quiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr && WriteRows(png, info, file, image);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // The close comes first in the expression so that it runs even after a failed write, and its
    // result counts because buffered data may only reach the disk then.
    ok = std::fclose(file) == 0 && ok;
    if (!ok && error != nullptr)
        *error = reason.empty() ? "cannot write " + path : reason;
    return ok;
}
