/*
 * Scales an image with stb_image_resize, which needs input and output in one shared format it can
 * filter. ResampleImageFiltered asks ResampleIntermediateFormat for that working format, runs
 * ResampleSameFormat in it, and lets BlitImageInternal in mode 0 convert whichever end differs.
 * Each conversion goes through a ResampleScratch, so a call uses zero, one or two temporary
 * images.
 */
#include "Runtime/Graphics/ImageResample.h"

#include <cstdint>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitter.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
void* ResampleAllocate(size_t size, void*)
{
    return PALVO_MALLOC(kMemTempAlloc, size);
}

void ResampleFree(void* pointer, void*)
{
    if (pointer != nullptr)
        PALVO_FREE(kMemTempAlloc, pointer);
}
}

// These macros have to be defined before the stb header is included, because its implementation
// reads them there to choose its allocator.
#define STBIR_MALLOC(size, context) ResampleAllocate((size), (context))
#define STBIR_FREE(pointer, context) ResampleFree((pointer), (context))
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
// The array is a priority list, not a set: the first entry equal to either end wins. From 5 to 4
// gives 4, since 4 stands earlier. Packed 16-bit formats come after it and widen to 8 bits per
// channel; 0 tells the caller to give up.
int32_t ResampleIntermediateFormat(int32_t from, int32_t to)
{
    const int32_t order[] = {1, 3, 8, 4, 14, 5, 23, 6, 20};
    for (int32_t f : order)
    {
        if (f == from || f == to)
            return f;
    }
    if (from == kTexFormatARGB4444 || to == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (from == kTexFormatRGBA4444 || to == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (from == kTexFormatRGB565 || to == kTexFormatRGB565)
        return kTexFormatRGB24;
    return 0;
}

// Both images must have the same format, as just the input's is looked at.
bool ResampleSameFormat(const ImageReference& in, const ImageReference& out)
{
    const int32_t format = in.GetFormat();
    const bool isFloat = format == 6 || format == 20 || format == 23;
    int channels = 4;
    int alpha = STBIR_ALPHA_CHANNEL_NONE;
    // With flags 0, stb weights colour by the alpha channel named here, so transparent pixels do
    // not bleed into their neighbours. Formats 5 and 6 keep alpha first, the default case last.
    switch (format)
    {
        case 1: channels = 1; alpha = 0; break;
        case 3: case 8: case 23: channels = 3; break;
        case 5: case 6: alpha = 0; break;
        default: alpha = 3; break;
    }
    // Each axis chooses its own filter: 100x100 to 50x200 takes Mitchell across and the B-spline
    // down. An unchanged size counts as enlarging.
    const stbir_filter horizontal = out.GetWidth() < in.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical = out.GetHeight() < in.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    return stbir_resize(in.GetData(), in.GetWidth(), in.GetHeight(), in.GetRowBytes(), out.GetData(), out.GetWidth(), out.GetHeight(),
                        out.GetRowBytes(), isFloat ? STBIR_TYPE_FLOAT : STBIR_TYPE_UINT8, channels, alpha, 0, STBIR_EDGE_CLAMP,
                        STBIR_EDGE_CLAMP, horizontal, vertical, STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

struct ResampleScratch
{
    // Must stay declared before view, whose initialiser takes pixels.data().
    std::vector<uint8_t> pixels;
    ImageReference view;
    ResampleScratch(int32_t width, int32_t height, int32_t format)
        : pixels(static_cast<size_t>(height) * GetRowBytesFromWidthAndFormat(width, format)),
          view(width, height, static_cast<int32_t>(GetRowBytesFromWidthAndFormat(width, format)), format, pixels.data())
    {
    }
};
}

bool ResampleImageFiltered(const ImageReference& source, const ImageReference& destination)
{
    if (!source.IsValid() || !destination.IsValid())
        return false;
    const int32_t from = source.GetFormat(), to = destination.GetFormat();
    const int32_t work = ResampleIntermediateFormat(from, to);
    if (work == 0)
        return false;
    if (from == work && to == work)
        return ResampleSameFormat(source, destination);
    // The source is already readable, so it is scaled first and converted at the destination's
    // size.
    if (from == work)
    {
        ResampleScratch scaled(destination.GetWidth(), destination.GetHeight(), work);
        if (!ResampleSameFormat(source, scaled.view))
            return false;
        BlitImageInternal(scaled.view, destination, 0);
        return true;
    }
    ResampleScratch converted(source.GetWidth(), source.GetHeight(), work);
    BlitImageInternal(source, converted.view, 0);
    if (to == work)
        return ResampleSameFormat(converted.view, destination);
    // Neither end is in the working format: RGB565 to RGB565 converts to RGB24, scales, then
    // converts back.
    ResampleScratch scaled(destination.GetWidth(), destination.GetHeight(), work);
    if (!ResampleSameFormat(converted.view, scaled.view))
        return false;
    BlitImageInternal(scaled.view, destination, 0);
    return true;
}
