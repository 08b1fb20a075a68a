/*
 * Wraps existing GL objects in surface records and reads pixels of the requested target back into
 * CPU images. The record functions fill or allocate a RenderSurfaceGLES, whose sample count is
 * clamped on the way in when GL objects are wrapped. A readback points the read framebuffer at the
 * current draw framebuffer, swaps in a single-sample copy when the source needs a resolve, then
 * reads straight into the image or through a scratch buffer. CreateResolveSurfaceGLES and
 * ReleaseResolveSurfaceGLES form a pair around that read, after which the previous read binding is
 * put back.
 */
#include "Runtime/GfxDeviceGLES/SurfaceReadbackGLES.h"

#include <algorithm>
#include <vector>

#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
constexpr int kRGBA8RowGLES = 3;

// Bytes of one texel of an image format read back, with the GL format it is read as
// (0: none, always through the scratch image); 0 bytes for formats that cannot be read.
struct ReadbackFormat
{
    int bytes;
    GLenum format;
};
// Zero bytes doubles as the refusal: ReadbackImageGLES tests it before it computes an address from
// the texel size.
ReadbackFormat GetReadbackFormat(int imageFormat)
{
    switch (imageFormat)
    {
        case kTexFormatAlpha8: return {1, GL_ALPHA};
        case kTexFormatRGB24: return {3, GL_RGB};
        case kTexFormatRGBA32: return {4, GL_RGBA};
        case kTexFormatARGB32: return {4, 0};
        case kTexFormatARGBFloat: return {16, 0};
        case kTexFormatRGB565: return {2, GL_RGB};
        case kTexFormatRGBAHalf: return {8, GL_RGBA};
        case kTexFormatRGBAFloat: return {16, GL_RGBA};
        default: return {0, 0};
    }
}

bool IsFloatImageFormat(int imageFormat)
{
    return imageFormat == kTexFormatARGBFloat || imageFormat == kTexFormatRGBAHalf || imageFormat == kTexFormatRGBAFloat;
}
}

RenderSurfaceGLES* InitRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, bool isDepth, int dimension, TextureID textureID,
                                         GLuint renderbuffer, int formatRow, uint32_t flags, const ExternalSurfaceDescGLES& desc)
{
    if (surface == nullptr)
        surface = AsGLES(device.AllocRenderSurface(!isDepth));
    surface->textureID = textureID;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    // With a maximum of 4, a request for 8 gives 4 and a request for 0 gives 1; a reported maximum
    // of 0 also gives 1, so the count is at least 1.
    surface->samples = std::max(1, std::min(desc.samples, std::max(GetGraphicsCaps().gles.maxSamples, 1)));
    surface->flags = flags;
    surface->dim = dimension;
    surface->colorSurface = isDepth ? 0 : 1;
    surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    surface->renderbuffer = renderbuffer;
    surface->formatRow = formatRow;
    // A record passed in by the caller may still carry a second renderbuffer from earlier use.
    surface->secondRenderbuffer = 0;
    // Comes last because it works from the texture id and renderbuffer stored above.
    EnsureSurfaceTextureNameGLES(device.GetApi(), surface);
    return surface;
}

RenderSurfaceGLES* InitRenderSurfaceFromGLFormatGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, bool isDepth, int dimension,
                                                     TextureID textureID, GLuint renderbuffer, GLenum internalFormat, uint32_t flags,
                                                     const ExternalSurfaceDescGLES& desc)
{
    // RGBA8 has no row of its own in the lookup: it is the default colour row.
    int row = GetFormatRowFromGLFormatGLES(internalFormat);
    if (internalFormat == GL_RGBA8)
        row = kRGBA8RowGLES;
    return InitRenderSurfaceGLES(device, surface, isDepth, dimension, textureID, renderbuffer, row, flags, desc);
}

TextureID AttachGLTextureToIdGLES(GfxDeviceGLES& device, const RenderSurfaceBase* surface, GLuint texture)
{
    // A null surface and a surface whose id is 0 are treated alike: both get a new id.
    TextureID id = surface != nullptr ? surface->textureID : 0;
    if (id == 0)
        id = device.CreateTextureID();
    if (TextureRecordGLES* record = GetOrCreateTextureRecordGLES(id))
    {
        record->name = texture;
        record->lastWriteSerial = 0;
        record->dimension = kTexDim2D;
    }
    return id;
}

RenderSurfaceGLES* CreateSurfaceFromDescriptionGLES(GfxDeviceGLES& device, bool isDepth, const RenderSurfaceBase& description)
{
    RenderSurfaceGLES* surface = AsGLES(device.AllocRenderSurface(!isDepth));
    // Copies the base part, texture id included, so the new record refers to the same texture as
    // the description.
    static_cast<RenderSurfaceBase&>(*surface) = description;
    // The copy has just overwritten this flag with the description's, so it is set again from
    // isDepth.
    surface->colorSurface = isDepth ? 0 : 1;
    return surface;
}

RenderSurfaceGLES* CreateResolveSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* source, const RenderSurfaceGLES* destination)
{
    ApiWrapperGLES& api = device.GetApi();
    // Null is a normal result here, and ReleaseResolveSurfaceGLES accepts it, so callers can pair
    // the two without a test.
    if (source == nullptr || !NeedsResolveForReadGLES(api, source, destination))
        return nullptr;
    RenderSurfaceGLES* temporary = AsGLES(device.AllocRenderSurface(true));
    temporary->textureID = device.CreateTextureID();
    temporary->width = source->width;
    temporary->height = source->height;
    temporary->depth = 1;
    temporary->samples = 1;
    temporary->dim = kTexDim2D;
    // The temporary takes the source's format row, so the resolve changes the sample count and not
    // the format.
    CreateColorSurfacePlatformGLES(device, temporary, GetSurfaceFormatRowGLES(source));
    ResolveColorSurfaceGLES(device, temporary, source);
    // Bound after the resolve because glReadPixels takes its pixels from the read framebuffer and
    // fails on a multisampled one.
    BindFramebufferGLES(api, 1, device.GetFramebufferManager().GetColorSurfaceFramebuffer(temporary));
    return temporary;
}

void ReleaseResolveSurfaceGLES(GfxDeviceGLES& device, GLuint drawFramebuffer, RenderSurfaceGLES* temporary)
{
    if (temporary == nullptr)
        return;
    BindFramebufferGLES(device.GetApi(), 0, drawFramebuffer);
    // The id is copied out before the teardown, so freeing it does not depend on what the teardown
    // leaves in the record. The record itself goes last.
    const TextureID id = temporary->textureID;
    device.DestroyRenderSurfacePlatform(temporary);
    device.FreeTextureID(id);
    device.DeallocRenderSurface(temporary);
}

bool ReadbackImageGLES(GfxDeviceGLES& device, ImageReference& image, int x, int y, int width, int height, int destinationX, int destinationY)
{
    ApiWrapperGLES& api = device.GetApi();
    FramebufferManagerGLES& manager = device.GetFramebufferManager();
    const GLuint previousDraw = GetBoundFramebufferGLES(api, 0);
    const GLuint previousRead = GetBoundFramebufferGLES(api, 1);
    // Index 0 is the draw binding and index 1 the read binding; reading has to come from what is
    // being drawn to.
    BindFramebufferGLES(api, 1, previousDraw);
    RenderSurfaceGLES* source = AsGLES(manager.GetRequestedSetup().color[0]);
    // The default row is written into the surface itself, so it stays there after the readback.
    if (source != nullptr && source->formatRow == 0)
        source->formatRow = kRGBA8RowGLES;

    const int format = image.GetFormat();
    const ReadbackFormat expected = GetReadbackFormat(format);
    // Checks the destination rectangle against the image: in an image 64 wide, destinationX 60
    // with width 8 ends at 68 and is refused. Zero sizes pass.
    const bool inside = destinationX >= 0 && destinationY >= 0 && width >= 0 && height >= 0 && destinationX + width <= image.GetWidth() &&
                        destinationY + height <= image.GetHeight() && image.GetData() != nullptr;
    if (expected.bytes == 0 || !inside)
    {
        // No resolve surface exists yet at this point, so the read binding is the one thing to
        // undo.
        BindFramebufferGLES(api, 1, previousRead);
        return false;
    }
    RenderSurfaceGLES* resolved = CreateResolveSurfaceGLES(device, source, nullptr);

    // Float images read floats from a float source; everything else reads RGBA bytes, the pair
    // every GL context reads from a fixed-point buffer, and converts where the image differs.
    const bool floatSource = source != nullptr && IsFloatFormatGLES(FormatRowGLES(*api.enums, GetSurfaceFormatRowGLES(source)));
    // A half-float image read from a float source arrives as full floats and is narrowed by the
    // blit below.
    const bool readFloat = floatSource && IsFloatImageFormat(format);
    const GLenum readType = readFloat ? GL_FLOAT : GL_UNSIGNED_BYTE;
    const int imageType = readFloat ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    uint8_t* destination = image.GetData() + static_cast<size_t>(destinationY) * static_cast<size_t>(image.GetRowBytes()) +
                           static_cast<size_t>(destinationX) * static_cast<size_t>(expected.bytes);
    // A full-width rectangle that passed the check above starts at column 0. Rows must also be
    // unpadded: an RGBA32 image 100 wide qualifies with 400 bytes per row, but with 416 it goes
    // through the scratch image.
    const bool direct = format == imageType && width == image.GetWidth() &&
                        image.GetRowBytes() == width * expected.bytes;
    if (direct)
    {
        api.glReadPixels(x, y, width, height, GL_RGBA, readType, destination);
    }
    else if (width > 0 && height > 0)
    {
        const int scratchBytes = readFloat ? 16 : 4;
        std::vector<uint8_t> scratch(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(scratchBytes));
        api.glReadPixels(x, y, width, height, GL_RGBA, readType, scratch.data());
        ImageReference from(width, height, width * scratchBytes, imageType, scratch.data());
        // This view covers just the target rectangle but keeps the whole image's row stride, so
        // texels beside the rectangle are untouched.
        ImageReference to(width, height, image.GetRowBytes(), format, destination);
        to.BlitImage(from, 0);
    }
    // The resolve surface goes first, which rebinds the draw framebuffer; the read binding, still
    // on the temporary until then, follows.
    ReleaseResolveSurfaceGLES(device, previousDraw, resolved);
    BindFramebufferGLES(api, 1, previousRead);
    return true;
}
