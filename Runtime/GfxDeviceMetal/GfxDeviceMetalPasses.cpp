// Render passes over the engine's render targets: clears become load actions, the viewport and
// scissor are kept in target pixels with row 0 at the top, read-backs finish the frame's work so far.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace mtl = plat::mtl;

namespace
{
// An unchecked downcast: the surface must have been made as a RenderSurfaceMetal. Null stays null,
// so callers test the result.
RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface) { return static_cast<RenderSurfaceMetal*>(surface); }

// The size is that of the selected mip level: a 1024 by 512 target at level 3 gives 128 by 64.
// Without a first colour target the rectangle is empty.
RectInt FullTarget(const MetalFrameState& state)
{
    const RenderSurfaceBase* color = state.renderTargets.color[0];
    if (color == nullptr)
        return RectInt{0, 0, 0, 0};
    const int level = state.renderTargets.mipLevel;
    return RectInt{0, 0, color->width >> level, color->height >> level};
}

// Metal's scissor fields are unsigned, so negative values are raised to 0 first; a cast of -1
// would give an enormous number.
void ApplyScissor(mtl::RenderCommandEncoder& encoder, const RectInt& rect)
{
    mtl::ScissorRect scissor;
    scissor.x = static_cast<uint64_t>(std::max(rect.x, 0));
    scissor.y = static_cast<uint64_t>(std::max(rect.y, 0));
    scissor.width = static_cast<uint64_t>(std::max(rect.width, 0));
    scissor.height = static_cast<uint64_t>(std::max(rect.height, 0));
    encoder.setScissorRect(scissor);
}

// Replaces a command buffer that has been committed, since Metal accepts no further encoding into
// one. The pointer is cleared before the acquire call so that the released buffer cannot be taken
// for a current one.
void NewFrameCommandBuffer()
{
    MetalFrameState& state = GetMetalFrameState();
    if (state.commandBuffer != nullptr)
        state.commandBuffer->release();
    state.commandBuffer = nullptr;
    MetalAcquireCommandBuffer();
}
}

// Submits the frame's work so far, waits for the GPU and copies a rectangle out of the surface. On
// input y counts from the bottom row; the returned rows run from top to bottom, tightly packed.
// The rectangle arguments come back clipped and format tells the pixel layout. An empty result
// means nothing was read, but the command buffer may have been committed all the same, so callers
// must follow with NewFrameCommandBuffer and set the pass state again.
std::vector<uint8_t> MetalReadbackSurface(RenderSurfaceBase* surface, int& x, int& y, int& width, int& height, int& format)
{
    MetalFrameState& state = GetMetalFrameState();
    // The pass that resumes after the read must load what has been drawn. A leftover value of 2
    // would make MetalBeginRenderPass treat the contents as disposable.
    if (state.renderTargets.color[0] != nullptr)
        state.renderTargets.color[0]->loadAction = 0;
    if (state.renderTargets.depth != nullptr)
        state.renderTargets.depth->loadAction = 0;
    state.renderTargets.colorLoadAction[0] = 0;
    state.renderTargets.depthLoadAction = 0;
    // Metal requires the open encoder to be ended before its command buffer is committed.
    if (state.encoder != nullptr)
    {
        state.encoder->endEncoding();
        state.encoder->release();
        state.encoder = nullptr;
    }
    if (state.commandBuffer != nullptr)
    {
        state.commandBuffer->commit();
        // Without the wait, getBytes could copy pixels the GPU has not finished writing.
        state.commandBuffer->waitUntilCompleted();
    }
    std::vector<uint8_t> pixels;
    RenderSurfaceMetal* metal = AsMetal(surface);
    if (metal == nullptr || width <= 0 || height <= 0)
        return pixels;
    // On a multisampled colour surface the second texture holds the resolved pixels. On a depth
    // surface it is the stencil texture, hence the colorSurface test.
    mtl::Texture* texture = metal->secondTexture != nullptr && metal->colorSurface ? metal->secondTexture : metal->texture;
    if (texture == nullptr)
        return pixels;
    switch (texture->pixelFormat())
    {
        case mtl::PixelFormatRGBA8Unorm:
        case mtl::PixelFormatRGBA8Unorm_sRGB: format = kTexFormatRGBA32; break;
        case mtl::PixelFormatRGBA16Float: format = kTexFormatRGBAHalf; break;
        case mtl::PixelFormatRGBA32Float: format = kTexFormatRGBAFloat; break;
        default: format = kTexFormatBGRA32; break;
    }
    // Clips the request to the surface: x = -10 with width 100 gives x0 = 0 and x1 = 90, so 90
    // columns starting at 0. The sums use 64 bits so that x + width cannot overflow.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, texture->width());
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, std::min<int64_t>(metal->height, texture->height()));
    if (x1 <= x0 || y1 <= y0)
        return pixels;
    x = static_cast<int>(x0), y = static_cast<int>(y0), width = static_cast<int>(x1 - x0), height = static_cast<int>(y1 - y0);
    const size_t rowBytes = static_cast<size_t>(width) * GetBytesFromTextureFormat(format);
    // Turns the bottom-based y into Metal's top-based row. On a surface 720 high, y = 100 and
    // height = 200 give top = 420.
    const int top = metal->height - y - height;
    if (top < 0)
        return pixels;
    pixels.resize(rowBytes * static_cast<size_t>(height));
    if (!texture->getBytes(pixels.data(), rowBytes, mtl::Region::Make2D(static_cast<uint32_t>(x), static_cast<uint32_t>(top),
                                                                        static_cast<uint32_t>(width), static_cast<uint32_t>(height)), 0))
        pixels.clear();
    return pixels;
}

// Closes the open pass and points the state back at the back buffer; in any other pass state it
// does nothing. Because the targets are overwritten, a caller that wants to go on with them must
// save the setup first, as MetalClear does.
void MetalEndRenderPass()
{
    MetalFrameState& state = GetMetalFrameState();
    if (state.passState != kMetalPassOpen)
        return;
    if (state.encoder != nullptr)
    {
        state.encoder->endEncoding();
        state.encoder->release();
        state.encoder = nullptr;
    }
    RenderSurfaceMetal* color = AsMetal(state.renderTargets.color[0]);
    // Mipmaps are built here because the pass has just finished drawing level 0. It needs both
    // flag bits and has to follow endEncoding, as a Metal command buffer has one active encoder at
    // a time.
    if (color != nullptr && color->texture != nullptr && (color->flags & 0x2) != 0 && (color->flags & 0x80) != 0 &&
        state.commandBuffer != nullptr)
    {
        mtl::Ref<mtl::BlitCommandEncoder> blit = state.commandBuffer->blitCommandEncoder();
        if (blit)
        {
            blit->generateMipmapsForTexture(color->texture);
            blit->endEncoding();
        }
    }
    state.passState = kMetalPassEnded;
    state.renderTargets.color[0] = &state.backBufferColor;
    state.renderTargets.depth = &state.backBufferDepth;
    state.renderTargets.mipLevel = 0;
    state.viewport = state.scissor = RectInt{0, 0, state.backBufferColor.width, state.backBufferColor.height};
}

// Only records the new targets; the pass itself opens at the first clear or draw, so that a clear
// can still become its load action. Ending the old pass comes first because it reads the old
// targets for mipmaps and then overwrites them. For that reason setup must not refer to the
// state's own renderTargets.
void MetalApplyRenderTargets(const RenderSurfaceSetup& setup)
{
    MetalEndRenderPass();
    MetalFrameState& state = GetMetalFrameState();
    state.renderTargets = setup;
    state.passState = kMetalPassTargetsSet;
    state.viewport = state.scissor = FullTarget(state);
}

void GfxDeviceMetal::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    const RenderSurfaceSetup& current = GetMetalFrameState().renderTargets;
    // Stored even when the early return below finds the targets unchanged.
    m_CurrentCubemapFace = setup.cubemapFace;
    bool same = setup.depth == current.depth && setup.colorCount == current.colorCount && setup.mipLevel == current.mipLevel &&
                setup.cubemapFace == current.cubemapFace && setup.extra == current.extra;
    // Compares every colour slot, including those past colorCount.
    for (int i = 0; same && i < RenderSurfaceSetup::kMaxColorSurfaces; ++i)
        same = setup.color[i] == current.color[i];
    if (same)
        return;
    ++m_Stats.GetDrawStats().renderTargetChanges;
    // The next pass gets a new encoder, which inherits nothing in Metal, so what the device
    // remembers as bound no longer holds.
    InvalidateState();
    MetalApplyRenderTargets(setup);
}

// Opens an encoder on the recorded targets. In clearFlags, 1 clears colour, 2 depth and 4 stencil;
// parts not named are loaded, or left undefined where the setup's load action is 2. If no command
// buffer can be had, the pass state is unchanged and the next call tries again.
void MetalBeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, int stencil, float depth)
{
    MetalFrameState& state = GetMetalFrameState();
    mtl::CommandBuffer* buffer = MetalAcquireCommandBuffer();
    if (buffer == nullptr)
        return;
    const RenderSurfaceSetup& setup = state.renderTargets;
    // Negative faces and levels, such as -1, become 0, because Metal takes both as unsigned
    // numbers.
    const uint32_t slice = static_cast<uint32_t>(std::clamp(setup.cubemapFace, 0, 5));
    const uint32_t level = static_cast<uint32_t>(std::max(setup.mipLevel, 0));
    mtl::RenderPassDescriptor pass;
    const int count = std::clamp(setup.colorCount, 0, static_cast<int>(RenderSurfaceSetup::kMaxColorSurfaces));
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceMetal* surface = AsMetal(setup.color[i]);
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        mtl::RenderPassColorAttachmentDescriptor& a = pass.colorAttachments[i];
        // The descriptor takes a reference of its own, so destroying it at the end of the function
        // leaves the surface's reference in place.
        a.texture = mtl::Ref<mtl::Texture>::retained(surface->texture);
        a.slice = slice;
        a.level = level;
        a.clearColor = {color.r, color.g, color.b, color.a};
        a.loadAction = (clearFlags & 1) ? mtl::LoadActionClear : setup.colorLoadAction[i] == 2 ? mtl::LoadActionDontCare : mtl::LoadActionLoad;
        a.storeAction = setup.colorStoreAction[i] == 1 ? mtl::StoreActionDontCare : mtl::StoreActionStore;
        if (surface->samples >= 2)
        {
            // Resolved whatever the setup says; samples a later pass of the frame may load (a
            // depth-only clear ends the pass) are kept unless the setup does not care for them.
            a.storeAction = setup.colorStoreAction[i] == 1 ? mtl::StoreActionMultisampleResolve : mtl::StoreActionStoreAndMultisampleResolve;
            a.resolveTexture = mtl::Ref<mtl::Texture>::retained(surface->secondTexture);
            a.resolveSlice = slice;
            a.resolveLevel = level;
        }
    }
    RenderSurfaceMetal* depthSurface = AsMetal(setup.depth);
    if (depthSurface != nullptr && depthSurface->texture != nullptr)
    {
        const bool dontStore = setup.depthStoreAction == 1 || depthSurface->samples >= 2;
        const mtl::LoadAction noClear = setup.depthLoadAction == 2 ? mtl::LoadActionDontCare : mtl::LoadActionLoad;
        mtl::RenderPassDepthAttachmentDescriptor& d = pass.depthAttachment;
        d.texture = mtl::Ref<mtl::Texture>::retained(depthSurface->texture);
        d.slice = slice;
        d.clearDepth = depth;
        d.loadAction = (clearFlags & 2) ? mtl::LoadActionClear : noClear;
        d.storeAction = dontStore ? mtl::StoreActionDontCare : mtl::StoreActionStore;
        // For a depth surface the second texture is the stencil. It shares the depth's store
        // action and, when not cleared, its load action.
        if (depthSurface->secondTexture != nullptr)
        {
            mtl::RenderPassStencilAttachmentDescriptor& s = pass.stencilAttachment;
            s.texture = mtl::Ref<mtl::Texture>::retained(depthSurface->secondTexture);
            s.slice = slice;
            s.clearStencil = static_cast<uint32_t>(stencil);
            s.loadAction = (clearFlags & 4) ? mtl::LoadActionClear : noClear;
            s.storeAction = d.storeAction;
        }
    }
    if (state.encoder != nullptr)
        state.encoder->release();
    // detach hands the reference to the state, which is why the code that ends a pass releases the
    // encoder by hand.
    state.encoder = buffer->renderCommandEncoderWithDescriptor(pass).detach();
    // Set even if no encoder could be made, so an open pass does not prove a usable encoder: code
    // that encodes must test the pointer as well.
    state.passState = kMetalPassOpen;
    // Viewport and scissor do not carry over between Metal encoders, so the values kept in the
    // state are sent to each new one.
    MetalApplyViewport();
    if (state.encoder != nullptr)
        ApplyScissor(*state.encoder, state.scissor);
}

// With no clear flags the colour, stencil and depth values passed here go unused.
void MetalEnsureRenderPass()
{
    if (GetMetalFrameState().passState != kMetalPassOpen)
        MetalBeginRenderPass(0, ColorRGBAf(0, 0, 0, 0), 0, 1.0f);
}

// Metal clears attachments when a pass begins, so a clear after drawing has started ends the pass
// and opens another on the same targets. With a depth-only clear (flag 2), for instance, colour is
// loaded back unless the setup marks it as disposable.
void MetalClear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    MetalFrameState& state = GetMetalFrameState();
    if (state.passState != kMetalPassTargetsSet)
    {
        // A copy, since MetalEndRenderPass redirects the state to the back buffer; without it the
        // new pass would draw to the wrong target.
        const RenderSurfaceSetup setup = state.renderTargets;
        GetRealGfxDevice().InvalidateState();
        MetalEndRenderPass();
        state.renderTargets = setup;
        state.passState = kMetalPassTargetsSet;
        state.viewport = state.scissor = FullTarget(state);
    }
    MetalBeginRenderPass(clearFlags, color, stencil, depth);
}

// Outside an open pass the rectangle is only stored, and MetalBeginRenderPass applies it later.
void MetalSetViewportRect(const RectInt& rect)
{
    GetMetalFrameState().viewport = rect;
    if (GetMetalFrameState().passState == kMetalPassOpen)
        MetalApplyViewport();
}

void MetalApplyViewport()
{
    MetalFrameState& state = GetMetalFrameState();
    if (state.encoder == nullptr)
        return;
    mtl::Viewport viewport;
    viewport.originX = state.viewport.x;
    viewport.originY = state.viewport.y;
    viewport.width = state.viewport.width;
    viewport.height = state.viewport.height;
    viewport.znear = 0.0;
    viewport.zfar = 1.0;
    state.encoder->setViewport(viewport);
}

void MetalSetScissorRect(const RectInt& rect)
{
    MetalFrameState& state = GetMetalFrameState();
    // Stored before the test, so a rectangle set between passes reaches the next encoder.
    state.scissor = rect;
    if (state.passState == kMetalPassOpen && state.encoder != nullptr)
        ApplyScissor(*state.encoder, rect);
}

void MetalResetScissorRect()
{
    MetalFrameState& state = GetMetalFrameState();
    const RenderSurfaceBase* color = state.renderTargets.color[0];
    MetalSetScissorRect(color != nullptr ? RectInt{0, 0, color->width, color->height} : RectInt{0, 0, 0, 0});
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderColorSurface(int index)
{
    return index >= 0 && index < RenderSurfaceSetup::kMaxColorSurfaces ? GetMetalFrameState().renderTargets.color[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceMetal::GetActiveRenderDepthSurface() { return GetMetalFrameState().renderTargets.depth; }
int GfxDeviceMetal::GetActiveRenderTargetCount() { return GetMetalFrameState().renderTargets.colorCount; }

void GfxDeviceMetal::DiscardContents(RenderSurfaceBase* surface)
{
    // Marks the surface alone: the current setup and an open pass stay as they are.
    if (surface != nullptr)
        surface->loadAction = 2;
}

// ---- read-back

bool GfxDeviceMetal::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    MetalFrameState& state = GetMetalFrameState();
    int format = kTexFormatBGRA32;
    // Copies, because the read-back clips its arguments and the original x, y and width are needed
    // below to place the result.
    int cx = x, cy = y, cw = width, ch = height;
    std::vector<uint8_t> pixels = MetalReadbackSurface(&state.backBufferColor, cx, cy, cw, ch, format);
    bool done = false;
    if (!pixels.empty())
    {
        const int rowBytes = cw * static_cast<int>(GetBytesFromTextureFormat(format));
        ImageReference read(cw, ch, rowBytes, format, pixels.data());
        read.FlipImageY();  // the engine's images start with the bottom row
        // The part inside the screen lands where it belongs in the caller's rectangle.
        uint8_t* start = rgba32 + (static_cast<size_t>(cy - y) * static_cast<size_t>(width) + static_cast<size_t>(cx - x)) * 4;
        // Rows are spaced by the caller's full width even when fewer pixels are written. With x =
        // -10 and width 100, cw is 90 and each row starts 10 pixels, or 40 bytes, in.
        ImageReference destination(cw, ch, width * 4, kTexFormatRGBA32, start);
        done = destination.BlitImage(read, 0);
    }
    // Needed on failure too, since the read-back commits the command buffer before it can find
    // that there is nothing to read.
    NewFrameCommandBuffer();
    state.passState = kMetalPassTargetsSet;
    InvalidateState();
    return done;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    MetalFrameState& state = GetMetalFrameState();
    int format = kTexFormatBGRA32;
    const int requestedX = x, requestedY = y;
    std::vector<uint8_t> pixels = MetalReadbackSurface(state.renderTargets.color[0], x, y, width, height, format);
    // Whatever was clipped at the left or bottom moves the destination by as much: x = -10 with
    // destX = 0 reads from column 0 and writes from column 10.
    destX += x - requestedX;
    destY += y - requestedY;
    bool done = false;
    // The clipped rectangle must fit the image whole; otherwise nothing is copied and the result
    // is false.
    if (!pixels.empty() && destX >= 0 && destY >= 0 && destX + width <= image.GetWidth() && destY + height <= image.GetHeight())
    {
        const int rowBytes = width * static_cast<int>(GetBytesFromTextureFormat(format));
        ImageReference read(width, height, rowBytes, format, pixels.data());
        read.FlipImageY();
        uint8_t* start = image.GetData() + static_cast<size_t>(destY) * image.GetRowBytes() +
                         static_cast<size_t>(destX) * GetBytesFromTextureFormat(image.GetFormat());
        // Wraps the image's own memory with its own row size, so the blit writes straight into it
        // and converts from the format that was read.
        ImageReference destination(width, height, image.GetRowBytes(), image.GetFormat(), start);
        done = destination.BlitImage(read, 0);
    }
    state.passState = kMetalPassTargetsSet;
    NewFrameCommandBuffer();
    InvalidateState();
    return done;
}

// Copies part of the current colour target into a texture and leaves the pass to be reopened by
// the next draw or clear. It needs an open encoder and returns without touching anything if there
// is none.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase*, int x, int y, int width, int height)
{
    MetalFrameState& state = GetMetalFrameState();
    RenderSurfaceMetal* destination = AsMetal(colorSurface);
    RenderSurfaceMetal* current = AsMetal(state.renderTargets.color[0]);
    if (state.encoder == nullptr || destination == nullptr || destination->texture == nullptr || current == nullptr)
        return;
    mtl::Texture* source = current->secondTexture != nullptr ? current->secondTexture : current->texture;
    if (source == nullptr || width <= 0 || height <= 0)
        return;
    // Drawing goes on into the same target afterwards, so its colour and depth must be loaded and
    // not discarded.
    current->loadAction = 0;
    if (state.renderTargets.depth != nullptr)
        state.renderTargets.depth->loadAction = 0;
    state.renderTargets.colorLoadAction[0] = 0;
    state.renderTargets.depthLoadAction = 0;
    // Metal's texture copy needs matching pixel formats. When they match, the copy joins the
    // current command buffer and the CPU does not wait.
    if (source->pixelFormat() == destination->texture->pixelFormat())
    {
        state.encoder->endEncoding();
        state.encoder->release();
        state.encoder = nullptr;
        mtl::Ref<mtl::BlitCommandEncoder> blit = state.commandBuffer->blitCommandEncoder();
        if (blit)
        {
            blit->copyFromTexture(source, 0, 0, mtl::Origin{static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0},
                                  mtl::Size{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1}, destination->texture, 0, 0,
                                  mtl::Origin{0, 0, 0});
            blit->endEncoding();
        }
    }
    else
    {
        int format = kTexFormatBGRA32;
        // The slower path through the CPU. It ends the encoder, commits the work and clips x, y,
        // width and height, so the buffers below use the clipped size.
        std::vector<uint8_t> pixels = MetalReadbackSurface(current, x, y, width, height, format);
        if (!pixels.empty())
        {
            // Four half-float channels of 2 bytes make 8 bytes per pixel.
            std::vector<uint8_t> half(static_cast<size_t>(width) * static_cast<size_t>(height) * 8);
            ImageReference from(width, height, width * static_cast<int>(GetBytesFromTextureFormat(format)), format, pixels.data());
            ImageReference to(width, height, width * 8, kTexFormatRGBAHalf, half.data());
            if (to.BlitImage(from, 0))
                destination->texture->replaceRegion(mtl::Region::Make2D(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)), 0, 0,
                                                    half.data(), static_cast<size_t>(width) * 8, half.size());
        }
        NewFrameCommandBuffer();
    }
    // Both paths have ended the encoder. Left as open, the state would keep MetalEnsureRenderPass
    // from starting a new pass, and later draws would find no encoder.
    state.passState = kMetalPassTargetsSet;
    InvalidateState();
}
