/*
 * Carries a display's picture through Metal behind a table of surface operations, whose entries
 * cast the base record and forward to functions on the Metal one. The system step fixes the colour
 * format and must precede the target step, which reads it; the engine step then wraps the textures
 * for rendering. Within a frame, start takes a drawable and points a surface at its texture,
 * prepare brings the picture to it, present queues it and end lets it go. The remaining code finds
 * the default device by symbol name and hands the application layer hooks to the main display.
 */
#include "Classes/Palvo/DisplaySurfaceMTL.h"

#include <dlfcn.h>

#include <atomic>

#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/CVTextureCache.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/PresentBridge.h"
#include "Classes/RenderPluginDelegate.h"
#include "Platform/Application/PlatformApplication.h"
#include "Platform/Application/PlatformRendering.h"
#include "Platform/Media/PlatformMedia.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/Player/Screenshot.h"

namespace mtl = plat::mtl;

namespace
{
constexpr uint32_t kMTLColorFormat = mtl::PixelFormatBGRA8Unorm;
constexpr uint32_t kMTLColorFormatSRGB = mtl::PixelFormatBGRA8Unorm_sRGB;

// The cast is unchecked: the record must come from AllocateRecordMTL. Code that starts from a
// display rather than from the operations table goes through MainRecordMTL, which tests the api
// first.
PalvoDisplaySurfaceMTL& AsMTLRecord(PalvoDisplaySurfaceBase& surface) { return static_cast<PalvoDisplaySurfaceMTL&>(surface); }

// Fills only what is empty, so a second call keeps the layer, device and queue in use. The queue
// comes last because it is made from the device; without a device it stays empty.
void InitRecordMTL(PalvoDisplaySurfaceBase& surface)
{
    PalvoDisplaySurfaceMTL& s = AsMTLRecord(surface);
    s.api = apiMetal;
    if (!s.device)
        s.device = mtl::Ref<mtl::Device>::retained(static_cast<mtl::Device*>(PalvoGetMetalDevice()));
    if (!s.metalLayer)
        s.metalLayer = mtl::MetalLayer::layer();
    if (!s.commandQueue && s.device)
        s.commandQueue = s.device->newCommandQueue();
}

void CreateSystemOpMTL(PalvoDisplaySurfaceBase& s) { CreateSystemSurfaceMTL(AsMTLRecord(s)); }
void CreateTargetOpMTL(PalvoDisplaySurfaceBase& s) { CreateTargetSurfaceMTL(AsMTLRecord(s)); }
void CreateDepthOpMTL(PalvoDisplaySurfaceBase& s) { CreateDepthSurfaceMTL(AsMTLRecord(s)); }
void CreateEngineOpMTL(PalvoDisplaySurfaceBase& s) { CreateEngineSurfacesMTL(AsMTLRecord(s)); }
// The result is dropped here, so through the table a frame without a drawable shows only in the
// record, where hasSystemPart is set on success alone.
void StartFrameOpMTL(PalvoDisplaySurfaceBase& s) { StartFrameMTL(AsMTLRecord(s)); }
void EndFrameOpMTL(PalvoDisplaySurfaceBase& s) { EndFrameMTL(AsMTLRecord(s)); }
void PreparePresentOpMTL(PalvoDisplaySurfaceBase& s) { PreparePresentMTL(AsMTLRecord(s)); }
void PresentOpMTL(PalvoDisplaySurfaceBase& s) { PresentSurfaceMTL(AsMTLRecord(s)); }

// Releases the textures and surfaces first and the device reference last. Every reference is left
// empty, so InitRecordMTL can fill the same record again.
void DestroyOpMTL(PalvoDisplaySurfaceBase& surface)
{
    PalvoDisplaySurfaceMTL& s = AsMTLRecord(surface);
    DestroySystemSurfaceMTL(s);
    DestroyTargetSurfaceMTL(s);
    DestroyDepthSurfaceMTL(s);
    DestroyEngineSurfacesMTL(s);
    s.drawable = mtl::Ref<mtl::Drawable>();
    s.commandQueue = mtl::Ref<mtl::CommandQueue>();
    s.metalLayer = mtl::Ref<mtl::MetalLayer>();
    s.device = mtl::Ref<mtl::Device>();
    s.hasSystemPart = false;
}

// Entries go by position and share one signature, so two swapped entries would still compile.
const DisplaySurfaceOps kMTLOps = {&InitRecordMTL,  &CreateSystemOpMTL,   &CreateTargetOpMTL, &CreateDepthOpMTL,
                                   &CreateEngineOpMTL, &StartFrameOpMTL,     &EndFrameOpMTL,     &PreparePresentOpMTL,
                                   &PresentOpMTL,   &DestroyOpMTL};

std::atomic<mtl::Bundle*> s_MetalBundle{nullptr};

// Returns a device that the caller owns and gives back through DestroyMetalRenderingContext, or
// null when the framework does not load or no device is found. The bundle is recorded before it is
// loaded, so PalvoGetMetalBundle can return one whose load failed.
void* CreateMetalRenderingContext(int)
{
    mtl::Bundle* bundle = mtl::Bundle::bundleWithPath("/System/Library/Frameworks/Metal.framework");
    s_MetalBundle.store(bundle);
    if (bundle == nullptr || !bundle->load())
        return nullptr;
    void* device = nullptr;
    // A null name opens the running program itself, which makes the symbols of its loaded
    // libraries searchable; the handle is needed only for the lookup and is closed whatever the
    // result.
    if (void* program = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL))
    {
        if (auto create = reinterpret_cast<void* (*)()>(dlsym(program, "MTLCreateSystemDefaultDevice")))
            device = create();
        dlclose(program);
    }
    if (device == nullptr)
        bundle->unload();  // it stays recorded
    return device;
}

void DestroyMetalRenderingContext(void* context)
{
    if (context != nullptr)
        static_cast<mtl::Device*>(context)->release();
}

const PlatformRenderingContextCreator kMetalContextCreator = {&CreateMetalRenderingContext, &DestroyMetalRenderingContext};

PalvoDisplaySurfaceBase* AllocateRecordMTL() { return new PalvoDisplaySurfaceMTL(); }

// Sample counts below 2 all mean no multisampling: 0 and 1 both give 1, while 4 gives 4.
ExternalSurfaceDesc TargetDesc(const PalvoDisplaySurfaceMTL& s)
{
    return ExternalSurfaceDesc{int32_t(s.targetWidth), int32_t(s.targetHeight), 1, s.msaaSamples > 1 ? s.msaaSamples : 1, 1};
}

// The sample count is fixed at 1 because a drawable's texture is never multisampled; samples are
// resolved before or on the way into it.
ExternalSurfaceDesc SystemDesc(const PalvoDisplaySurfaceMTL& s)
{
    return ExternalSurfaceDesc{int32_t(s.systemWidth), int32_t(s.systemHeight), 1, 1, 1};
}

// Null when there is no main display, when it has no surface yet, or when its surface belongs to
// another API. The hooks below pass that null on as their own answer.
PalvoDisplaySurfaceMTL* MainRecordMTL()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    PalvoDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr;
    return surface != nullptr && surface->api == apiMetal ? &AsMTLRecord(*surface) : nullptr;
}

void InitMainDisplayRenderingHook()
{
    if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        main->InitRendering();
}

// Without a main display both outputs keep the values the caller put there.
void MainDisplaySizeHook(uint32_t* width, uint32_t* height)
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main == nullptr)
        return;
    const PlatformSize size = main->ScreenSize();
    *width = static_cast<uint32_t>(size.width);
    *height = static_cast<uint32_t>(size.height);
}

mtl::Device* MetalDeviceHook() { return static_cast<mtl::Device*>(PalvoGetMetalDevice()); }

mtl::CommandQueue* MetalCommandQueueHook()
{
    PalvoDisplaySurfaceMTL* s = MainRecordMTL();
    return s != nullptr ? s->commandQueue.get() : nullptr;
}

RenderSurfaceBase* MainEngineColorHook()
{
    PalvoDisplaySurfaceMTL* s = MainRecordMTL();
    return s != nullptr ? s->engineColorBuffer : nullptr;
}

RenderSurfaceBase* MainEngineDepthHook()
{
    PalvoDisplaySurfaceMTL* s = MainRecordMTL();
    return s != nullptr ? s->engineDepthBuffer : nullptr;
}

// The descriptor starts as a plain 2D texture without mipmaps, then takes the type and sample
// count. The two must agree: more than one sample needs the multisample type. The result is empty
// when the device cannot make the texture.
mtl::Ref<mtl::Texture> NewSurfaceTextureMTL(mtl::Device& device, mtl::TextureType type, mtl::PixelFormat format, uint32_t w, uint32_t h, uint32_t samples,
                               const char* label)
{
    mtl::TextureDescriptor d = mtl::TextureDescriptor::texture2DDescriptor(format, w, h, false);
    d.textureType = type;
    d.sampleCount = samples;
    mtl::Ref<mtl::Texture> texture = device.newTextureWithDescriptor(d);
    if (texture && label != nullptr)
        texture->setLabel(label);
    return texture;
}
}  // namespace

void RegisterDisplaySurfaceMTL()
{
    RegisterDisplaySurfaceOps(apiMetal, &kMTLOps);
    RegisterDisplaySurfaceAllocator(apiMetal, &AllocateRecordMTL);
}

void RegisterMetalRenderingContextCreator() { PlatformRegisterRenderingContextCreator(apiMetal, &kMetalContextCreator); }

void* PalvoGetMetalBundle() { return s_MetalBundle.load(); }

void InitRenderingMTL() { g_MultisampleSupported = true; }

void InstallMetalApplicationHooks()
{
    MetalApplicationHooks hooks{};
    hooks.initMainDisplayRendering = &InitMainDisplayRenderingHook;
    hooks.mainDisplaySize = &MainDisplaySizeHook;
    hooks.metalDevice = &MetalDeviceHook;
    hooks.metalCommandQueue = &MetalCommandQueueHook;
    hooks.startFrameRendering = &PalvoStartFrameRendering;
    hooks.mainDisplayEngineColorBuffer = &MainEngineColorHook;
    hooks.mainDisplayEngineDepthBuffer = &MainEngineDepthHook;
    hooks.notifyPresent = &PalvoNotifyPresent;
    SetMetalApplicationHooks(hooks);
}

// Picks the engine's colour buffer from the textures that exist. With 4 samples and a 1280x720
// target on a 1920x1080 system buffer, it draws into targetAAColorRT and resolves into
// targetColorRT. With 4 samples and equal sizes there is no targetColorRT, so the resolve texture
// stays null until StartFrameMTL supplies the drawable's. With neither texture a placeholder
// stands in until then.
void CreateEngineSurfacesMTL(PalvoDisplaySurfaceMTL& s)
{
    const ExternalSurfaceDesc target = TargetDesc(s), system = SystemDesc(s);
    if (s.targetAAColorRT)
        s.engineColorBuffer = PalvoCreateExternalColorSurfaceMTL(s.engineColorBuffer, s.targetAAColorRT.get(), s.targetColorRT.get(), target);
    else if (s.targetColorRT)
        s.engineColorBuffer = PalvoCreateExternalColorSurfaceMTL(s.engineColorBuffer, s.targetColorRT.get(), nullptr, target);
    else
        s.engineColorBuffer = PalvoCreateDummySurface(s.engineColorBuffer, true, system);  // the drawable's, every frame
    // Depth and stencil take the target's size and sample count in every case, as they are used
    // together with the engine's colour buffer.
    s.engineDepthBuffer = PalvoCreateExternalDepthSurfaceMTL(s.engineDepthBuffer, s.depthTexture.get(), s.stencilTexture.get(), target);
    // A separate system pair is needed only when the frame is copied from a target texture. Its
    // colour half gets the drawable's texture in StartFrameMTL; otherwise the engine's buffer
    // reaches the drawable itself and a leftover pair is removed.
    if (s.targetColorRT)
    {
        s.systemColorBuffer = PalvoCreateDummySurface(s.systemColorBuffer, true, system);
        s.systemDepthBuffer = PalvoCreateDummySurface(s.systemDepthBuffer, false, system);
    }
    else
    {
        PalvoDestroyExternalSurface(s.systemColorBuffer);
        PalvoDestroyExternalSurface(s.systemDepthBuffer);
        s.systemColorBuffer = s.systemDepthBuffer = nullptr;
    }
}

// Walks the addresses of the four pointers so that each is cleared in the record too; the create
// functions take the old pointer as input and must not see a destroyed surface.
void DestroyEngineSurfacesMTL(PalvoDisplaySurfaceMTL& s)
{
    for (RenderSurfaceBase** surface : {&s.engineColorBuffer, &s.systemColorBuffer, &s.engineDepthBuffer, &s.systemDepthBuffer})
    {
        PalvoDestroyExternalSurface(*surface);
        *surface = nullptr;
    }
}

void ShowPresentedFrameMTL()
{
    PalvoDisplaySurfaceMTL* s = MainRecordMTL();
    PlatformWindow* window = s != nullptr && s->layer != nullptr ? s->layer->Window() : nullptr;
    if (window == nullptr || window->NativeHandle() == nullptr || !s->metalLayer)
        return;
    // Reading a texture's bytes does not wait for the GPU, so the wait has to come first or the
    // copy could hold an unfinished picture.
    MetalWaitForFrame(GetMetalFrameState().frameNumber.load(std::memory_order_acquire));
    mtl::Ref<mtl::Texture> texture = s->metalLayer->lastPresentedTexture();
    if (!texture)
        return;
    const uint32_t w = texture->width(), h = texture->height();
    std::vector<uint8_t> bgra(size_t(w) * h * 4), rgba(bgra.size());
    // A non-zero result means the read failed, and the window keeps what it shows.
    if (!texture->getBytes(bgra.data(), size_t(w) * 4, mtl::Region::Make2D(0, 0, w, h), 0))
        return;
    // The drawable's row 0 is the top of the screen; the window takes the bottom row first.
    for (uint32_t y = 0; y < h; ++y)
    {
        // With a height of 3, row 0 is written to row 2, row 1 stays and row 2 goes to row 0. The
        // inner loop swaps bytes 0 and 2 of each pixel, turning BGRA into RGBA.
        const uint8_t* from = &bgra[size_t(y) * w * 4];
        uint8_t* to = &rgba[size_t(h - 1 - y) * w * 4];
        for (uint32_t x = 0; x < w; ++x, from += 4, to += 4)
        {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = from[3];
        }
    }
    PlatformShowPixelsInWindow(window->NativeHandle(), rgba.data(), int(w), int(h));
}

// Makes no texture: the colour texture belongs to a drawable and arrives in StartFrameMTL. This
// only sets up the layer and picks the format.
void CreateSystemSurfaceMTL(PalvoDisplaySurfaceMTL& s)
{
    s.systemColorTexture = mtl::Ref<mtl::Texture>();
    const uint32_t format = s.srgb ? kMTLColorFormatSRGB : kMTLColorFormat;
    if (s.metalLayer)
    {
        s.metalLayer->setPresentsWithTransaction(false);
        s.metalLayer->setDrawsAsynchronously(true);
        s.metalLayer->setBackgroundColor({0, 0, 0, 1});
        // A layer without a device hands out no drawables.
        s.metalLayer->setDevice(s.device.get());
        s.metalLayer->setPixelFormat(static_cast<mtl::PixelFormat>(format));
        // Textures limited to framebuffer use cannot be read back, which ShowPresentedFrameMTL
        // does.
        s.metalLayer->setFramebufferOnly(false);
        s.metalLayer->setDrawableSize(s.systemWidth, s.systemHeight);
    }
    // Target and multisample textures are made in this format, which must equal the layer's for a
    // multisample resolve straight into the drawable.
    s.colorFormat = format;
}

void DestroySystemSurfaceMTL(PalvoDisplaySurfaceMTL& s) { s.systemColorTexture = mtl::Ref<mtl::Texture>(); }

// Leaves targetColorRT empty when the engine can draw straight into the drawable: equal sizes and
// no texture cache asked for. A 1280x720 target on a 1920x1080 system buffer gets a texture.
void CreateTargetSurfaceMTL(PalvoDisplaySurfaceMTL& s)
{
    DestroyTargetSurfaceMTL(s);
    if (!s.device)
        return;
    const mtl::PixelFormat format = static_cast<mtl::PixelFormat>(s.colorFormat);
    // A texture-cache target renders into a pixel buffer's Metal texture (BGRA8Unorm; an sRGB
    // surface keeps a device texture, as does a cache that cannot be made).
    if (s.useCVTextureCache && format == mtl::PixelFormatBGRA8Unorm)
    {
        s.cvTextureCache = CreateCVTextureCacheOn(apiMetal, s.device.get());
        // Each step depends on the one before, so a single test of the last result covers a
        // failure of either; what was made is then released and the device texture below takes
        // over.
        if (s.cvTextureCache != nullptr)
            s.cvTextureCacheTexture = CreateCVBackedTexture(s.cvTextureCache, s.targetWidth, s.targetHeight, &s.cvPixelBuffer);
        if (s.cvTextureCacheTexture != nullptr)
            s.targetColorRT = mtl::Ref<mtl::Texture>::retained(static_cast<mtl::Texture*>(GetMetalTextureFromCVTextureCache(s.cvTextureCacheTexture)));
        else
            ReleaseCVTarget(s);
    }
    if (!s.targetColorRT && (s.targetWidth != s.systemWidth || s.targetHeight != s.systemHeight || s.useCVTextureCache))
        s.targetColorRT = NewSurfaceTextureMTL(*s.device, mtl::TextureType2D, format, s.targetWidth, s.targetHeight, 1, "targetColorRT");
    // Independent of targetColorRT: with equal sizes the multisample texture exists alone and
    // resolves into the drawable.
    if (s.msaaSamples > 1)
        s.targetAAColorRT = NewSurfaceTextureMTL(*s.device, mtl::TextureType2DMultisample, format, s.targetWidth, s.targetHeight,
                                              static_cast<uint32_t>(s.msaaSamples), "targetAAColorRT");
}

void DestroyTargetSurfaceMTL(PalvoDisplaySurfaceMTL& s)
{
    s.targetColorRT = mtl::Ref<mtl::Texture>();
    s.targetAAColorRT = mtl::Ref<mtl::Texture>();
    ReleaseCVTarget(s);
}

void CreateDepthSurfaceMTL(PalvoDisplaySurfaceMTL& s)
{
    s.depthTexture = mtl::Ref<mtl::Texture>();
    s.stencilTexture = mtl::Ref<mtl::Texture>();
    if (!s.device)
        return;
    // Made whatever disableDepthAndStencil says: that flag only decides when the record is rebuilt.
    const bool multisample = s.msaaSamples > 1;
    // Metal wants the same sample count on all attachments of a pass, so these follow msaaSamples
    // just as the colour texture does.
    const mtl::TextureType type = multisample ? mtl::TextureType2DMultisample : mtl::TextureType2D;
    const uint32_t samples = multisample ? static_cast<uint32_t>(s.msaaSamples) : 1;
    s.depthTexture = NewSurfaceTextureMTL(*s.device, type, mtl::PixelFormatDepth32Float, s.targetWidth, s.targetHeight, samples, nullptr);
    s.stencilTexture = NewSurfaceTextureMTL(*s.device, type, mtl::PixelFormatStencil8, s.targetWidth, s.targetHeight, samples, nullptr);
}

void DestroyDepthSurfaceMTL(PalvoDisplaySurfaceMTL& s)
{
    s.depthTexture = mtl::Ref<mtl::Texture>();
    s.stencilTexture = mtl::Ref<mtl::Texture>();
}

// Wraps this frame's drawable texture in the surface that needs it, since the layer may hand out a
// different texture each time. On false the engine has no new system buffer to draw to.
bool StartFrameMTL(PalvoDisplaySurfaceMTL& s)
{
    // The layer owns only a few drawables, so the old one is let go before the next is asked for;
    // holding it could make nextDrawable wait.
    s.drawable = mtl::Ref<mtl::Drawable>();
    if (s.metalLayer)
        s.drawable = s.metalLayer->nextDrawable();
    if (!s.drawable)
        return false;
    s.systemColorTexture = mtl::Ref<mtl::Texture>::retained(s.drawable->texture());
    if (!s.systemColorTexture)
    {
        PalvoDisableRenderBuffers(s.engineColorBuffer, s.engineDepthBuffer);
        return false;
    }
    s.hasSystemPart = true;
    // The same three cases as in CreateEngineSurfacesMTL: the drawable is the destination of the
    // later copy, the resolve texture of the multisample buffer, or the engine's colour buffer
    // itself.
    if (s.targetColorRT)
        s.systemColorBuffer = PalvoCreateExternalColorSurfaceMTL(s.systemColorBuffer, s.systemColorTexture.get(), nullptr, SystemDesc(s));
    else if (s.targetAAColorRT)
        s.engineColorBuffer = PalvoCreateExternalColorSurfaceMTL(s.engineColorBuffer, s.targetAAColorRT.get(), s.systemColorTexture.get(), TargetDesc(s));
    else
        s.engineColorBuffer = PalvoCreateExternalColorSurfaceMTL(s.engineColorBuffer, s.systemColorTexture.get(), nullptr, TargetDesc(s));
    return true;
}

// Dropping both references lets the layer reuse the drawable, so this has to follow
// PresentSurfaceMTL.
void EndFrameMTL(PalvoDisplaySurfaceMTL& s)
{
    s.systemColorTexture = mtl::Ref<mtl::Texture>();
    s.drawable = mtl::Ref<mtl::Drawable>();
    s.hasSystemPart = false;
}

void PreparePresentMTL(PalvoDisplaySurfaceMTL& s)
{
    if (s.allowScreenshot != 0 && IsScreenshotPending())
    {
        // The capture runs with the engine's buffers bound and before the copy, so it sees the
        // picture at rendering size.
        PalvoSetRenderTarget(s.engineColorBuffer, s.engineDepthBuffer);
        CaptureScreenshotNow();
    }
    // Without a target texture there is nothing to copy, as the engine drew or resolved into the
    // drawable.
    if (s.targetColorRT)
    {
        PalvoAssert(s.systemColorBuffer != nullptr && s.systemDepthBuffer != nullptr,
                    "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        PalvoBlitToBackbuffer(s.engineColorBuffer, s.systemColorBuffer, s.systemDepthBuffer);
    }
    // On Metal the notice comes after the frame reached the system buffer.
    PalvoAppController* controller = PalvoAppController::Shared();
    RenderPluginDelegateProtocol* delegate = controller != nullptr ? controller->renderDelegate.get() : nullptr;
    if (delegate != nullptr && delegate->RespondsTo(kRenderPluginOnFrameResolved))
        delegate->OnFrameResolved();
}

// Only adds the present to the current command buffer, so it must run before that buffer is
// committed. Without a drawable or a command buffer nothing is presented.
void PresentSurfaceMTL(PalvoDisplaySurfaceMTL& s)
{
    if (!s.drawable)
        return;
    if (mtl::CommandBuffer* buffer = MetalCurrentCommandBuffer())
        buffer->presentDrawable(s.drawable.get());
}
