/*
 * Makes GL or Metal textures out of BGRA pixel buffers by copying, and copies rendered pixels back
 * through a hook on the buffer. A texture holds a reference on its cache and on its buffer, so a
 * caller may release the three in whatever order suits it. On GL, a released texture's name goes
 * to its cache's spares, and CreateCVTexture takes a spare of the right size from there before it
 * makes a new name. The GL work goes through the active wrapper, so the right context has to be
 * current during these calls.
 */
#include "Classes/Palvo/CVTextureCache.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/DisplaySurface.h"
#include "Platform/Media/PlatformMedia.h"
#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"

namespace
{
// The count starts at 1 for the creator, and each live CacheTexture adds one. The cache and its
// spares therefore last until the creator and the last texture have both let go.
struct TextureCache
{
    std::atomic<int> references{1};
    int api = 0;
    void* context = nullptr;  // GL context or Metal device
    // GL textures of released cache textures, given to the next buffers of their size: a movie's
    // frames then replace pixels instead of making (and freeing) a texture's storage each.
    struct Spare
    {
        GLuint name;
        int width;
        int height;
    };
    std::vector<Spare> spares;  // main thread, as GL is
};
// The shown frame's texture and the next one's.
constexpr size_t kSpareTextures = 2;

// A texture that was handed out has either `name` (GL) or `metal` set. `cache` and `buffer` are
// counted references, dropped in ReleaseCVTexture.
struct CacheTexture
{
    std::atomic<int> references{1};
    int api = 0;
    TextureCache* cache = nullptr;
    PlatformPixelBuffer* buffer = nullptr;
    GLuint name = 0;
    plat::mtl::Ref<plat::mtl::Texture> metal;
};

bool IsGL(int api)
{
    return api == apiOpenGLES2 || api == apiOpenGLES3;
}

// Mesa takes BGRA bytes only under some of the three internal formats GL offers for them: the
// first that uploads is kept for the process.
std::atomic<int> s_Way{0};

int UploadWay()
{
    return s_Way.load();
}

// Needs the target texture bound. While s_Way is 0 the ways are tried in order; afterwards only
// the kept one is. If way 1 raises an error and way 2 does not, s_Way becomes 2 and later calls
// start there, giving up at once on failure. False means the texture has no usable pixels, and the
// caller deletes it.
bool UploadBGRA(ApiWrapperGLES& gl, const PlatformPixelBuffer& buffer)
{
    const int w = buffer.Width(), h = buffer.Height();
    int way = s_Way.load();
    for (int tried = way == 0 ? 1 : way; tried <= 3; ++tried)
    {
        // GL keeps old errors until they are read; one left over from earlier work would make a
        // good upload look failed.
        while (gl.glGetError() != GL_NO_ERROR) {}
        if (tried == 1)
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, buffer.BaseAddress());
        else if (tried == 2)
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, w, h, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, buffer.BaseAddress());
        else
        {
            // The bytes are swapped in a copy, as the buffer itself has to stay BGRA. A pixel
            // stored as 10, 20, 30, 255 is uploaded as 30, 20, 10, 255.
            std::vector<uint8_t> rgba(buffer.BaseAddress(), buffer.BaseAddress() + static_cast<size_t>(w) * h * 4);
            for (size_t i = 0; i < rgba.size(); i += 4)
                std::swap(rgba[i], rgba[i + 2]);
            gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
        if (gl.glGetError() == GL_NO_ERROR)
        {
            s_Way = tried;
            return true;
        }
        if (way != 0)
            break;
    }
    return false;
}

// New pixels for a bound texture that UploadBGRA made at the buffer's size.
bool ReplaceBGRA(ApiWrapperGLES& gl, const PlatformPixelBuffer& buffer)
{
    // The pixel format has to match the way the storage was made, so the kept way decides it. With
    // 0, no upload has worked yet and there is nothing to replace.
    const int way = UploadWay();
    const int w = buffer.Width(), h = buffer.Height();
    while (gl.glGetError() != GL_NO_ERROR) {}
    if (way == 1 || way == 2)
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, buffer.BaseAddress());
    else if (way == 3)
    {
        std::vector<uint8_t> rgba(buffer.BaseAddress(), buffer.BaseAddress() + static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    else
        return false;
    return gl.glGetError() == GL_NO_ERROR;
}

void DeleteSpares(TextureCache& cache)
{
    ApiWrapperGLES* gl = GetActiveApiWrapperGLES();
    for (const TextureCache::Spare& spare : cache.spares)
        if (gl != nullptr)
            gl->glDeleteTextures(1, &spare.name);
    cache.spares.clear();
}

// Reads RGBA pixels of a texture through a framebuffer of its own. Where reading and drawing have
// bindings of their own only the read binding is used, and it is put back: the device keeps a
// shadow of both.
void ReadPixelsGL(ApiWrapperGLES& gl, GLuint name, int x, int y, int w, int h, void* rgba)
{
    // ES 2 has a single framebuffer binding. Separate read and draw bindings came with ES 3
    // together with glBlitFramebuffer, so that entry point is tested as well.
    const bool separate = PalvoSelectedRenderingAPI() != apiOpenGLES2 && gl.glBlitFramebuffer != nullptr;
    const GLenum target = separate ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    GLint previous = 0;
    gl.glGetIntegerv(separate ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    gl.glGenFramebuffers(1, &fbo);
    gl.glBindFramebuffer(target, fbo);
    gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    gl.glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The old framebuffer is bound again before the delete, because deleting a bound one would
    // reset the binding to 0.
    gl.glBindFramebuffer(target, static_cast<GLuint>(previous));
    gl.glDeleteFramebuffers(1, &fbo);
}

// What was rendered into the texture goes back into its buffer.
void ReadBack(CacheTexture& t, PlatformPixelBuffer& buffer)
{
    const int w = buffer.Width(), h = buffer.Height();
    if (t.metal)
    {
        // The Metal texture is BGRA like the buffer, so its rows are copied straight in at the
        // buffer's row pitch, with no swap.
        t.metal->getBytes(buffer.BaseAddress(), static_cast<size_t>(buffer.BytesPerRow()), plat::mtl::Region::Make2D(0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)), 0);
        return;
    }
    ApiWrapperGLES* gl = GetActiveApiWrapperGLES();
    if (gl == nullptr || t.name == 0)
        return;
    ReadPixelsGL(*gl, t.name, 0, 0, w, h, buffer.BaseAddress());
    uint8_t* p = buffer.BaseAddress();
    // glReadPixels delivered RGBA, so red and blue change places to restore the buffer's BGRA
    // order.
    for (size_t i = 0, n = static_cast<size_t>(w) * h * 4; i < n; i += 4)
        std::swap(p[i], p[i + 2]);
}
}

void* CreateCVTextureCache()
{
    const int api = PalvoSelectedRenderingAPI();
    // For an API that is neither Metal nor GL the context is null, and CreateCVTextureCacheOn
    // refuses it.
    return CreateCVTextureCacheOn(api, api == apiMetal ? PalvoGetMetalDevice() : (IsGL(api) ? PalvoGetMainDisplayEAGLContext() : nullptr));
}

void* CreateCVTextureCacheOn(int api, void* context)
{
    // Metal needs its device here to make textures later. A null GL context is accepted, as the GL
    // paths use the active wrapper and not the stored context.
    if ((api != apiMetal && !IsGL(api)) || (api == apiMetal && context == nullptr))
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", -6661);
        return nullptr;
    }
    TextureCache* cache = new TextureCache();
    cache->api = api;
    cache->context = context;
    return cache;
}

// Nothing to do: ReleaseCVTexture already puts a name among the spares, or deletes it, at the
// moment of release.
void FlushCVTextureCache(void*) {}

void ReleaseCVTextureCache(void* cache)
{
    TextureCache* c = static_cast<TextureCache*>(cache);
    // fetch_sub returns the count before the drop, so 1 marks the last reference.
    if (c != nullptr && c->references.fetch_sub(1) == 1)
    {
        DeleteSpares(*c);
        delete c;
    }
}

// Succeeds only if `width` and `height` equal the buffer's own size. On failure it returns null
// and has taken no reference on the cache or the buffer; on success the caller owns one reference
// to the texture.
void* CreateCVTexture(void* cache, void* pixelBuffer, size_t width, size_t height)
{
    TextureCache* c = static_cast<TextureCache*>(cache);
    PlatformPixelBuffer* buffer = static_cast<PlatformPixelBuffer*>(pixelBuffer);
    const bool fits = buffer != nullptr && static_cast<size_t>(buffer->Width()) == width && static_cast<size_t>(buffer->Height()) == height;
    CacheTexture* t = nullptr;
    if (c != nullptr && fits)
    {
        t = new CacheTexture();
        t->api = c->api;
        if (c->api == apiMetal)
        {
            plat::mtl::Device* device = static_cast<plat::mtl::Device*>(c->context);
            if (device != nullptr)
            {
                plat::mtl::TextureDescriptor d = plat::mtl::TextureDescriptor::texture2DDescriptor(plat::mtl::PixelFormatBGRA8Unorm, static_cast<uint32_t>(width), static_cast<uint32_t>(height), false);
                t->metal = device->newTextureWithDescriptor(d);
            }
            if (t->metal)
                t->metal->replaceRegion(plat::mtl::Region::Make2D(0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height)), 0, buffer->BaseAddress(), static_cast<size_t>(buffer->BytesPerRow()));
        }
        else if (ApiWrapperGLES* gl = GetActiveApiWrapperGLES())
        {
            // The upload has to bind the texture, so the caller's binding is remembered and put
            // back once the upload is over.
            GLint previous = 0;
            gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
            // A spare fits only at exactly the buffer's size, because ReplaceBGRA rewrites the
            // whole of the existing storage. A 1280x720 spare serves a 1280x720 frame, while a
            // 640x360 frame gets a new texture.
            for (size_t i = 0; i < c->spares.size() && t->name == 0; ++i)
                if (c->spares[i].width == buffer->Width() && c->spares[i].height == buffer->Height())
                {
                    t->name = c->spares[i].name;
                    // Taken out of the list before use, so a name belongs to either the spares or
                    // one texture, not to both.
                    c->spares.erase(c->spares.begin() + static_cast<std::ptrdiff_t>(i));
                    gl->glBindTexture(GL_TEXTURE_2D, t->name);
                    if (!ReplaceBGRA(*gl, *buffer))
                    {
                        gl->glDeleteTextures(1, &t->name);
                        t->name = 0;
                    }
                }
            // Reached with no matching spare, or after one failed to take the pixels and was
            // deleted.
            if (t->name == 0)
            {
                gl->glGenTextures(1, &t->name);
                gl->glBindTexture(GL_TEXTURE_2D, t->name);
                if (!UploadBGRA(*gl, *buffer))
                {
                    gl->glDeleteTextures(1, &t->name);
                    t->name = 0;
                }
            }
            gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        }
        if (t->name == 0 && !t->metal)
        {
            delete t;
            t = nullptr;
        }
    }
    if (t == nullptr)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", -6683);
        return nullptr;
    }
    // The references are taken only now that the texture is certain, which lets the failure path
    // above simply delete `t`.
    c->references.fetch_add(1);
    t->cache = c;
    buffer->Retain();
    t->buffer = buffer;
    // The hook keeps a bare pointer to the texture, so it must be cleared before the texture is
    // deleted.
    buffer->onLock = [t](PlatformPixelBuffer& b) { ReadBack(*t, b); };
    return t;
}

void ReleaseCVTexture(void* texture)
{
    CacheTexture* t = static_cast<CacheTexture*>(texture);
    if (t == nullptr || t->references.fetch_sub(1) != 1)
        return;
    if (t->name != 0)
    {
        // The size is read from the buffer, so this has to come before the buffer is released.
        // With two spares already waiting, a third name is deleted instead of kept.
        if (t->cache->spares.size() < kSpareTextures)
            t->cache->spares.push_back({t->name, t->buffer->Width(), t->buffer->Height()});
        else if (ApiWrapperGLES* gl = GetActiveApiWrapperGLES())
            gl->glDeleteTextures(1, &t->name);
    }
    t->metal = plat::mtl::Ref<plat::mtl::Texture>();
    // Cleared while the texture's reference still keeps the buffer alive; a later lock would
    // otherwise read through a deleted texture.
    t->buffer->onLock = nullptr;
    t->buffer->Release();
    // Comes after the name has joined the spares: if this was the cache's last reference,
    // DeleteSpares frees that name along with the others.
    ReleaseCVTextureCache(t->cache);
    delete t;
}

// `texture` must not be null here or in the Metal counterpart; GetCVTextureNative is the entry
// that accepts null.
unsigned GetGLTextureFromCVTextureCache(void* texture)
{
    PalvoAssert(PalvoSelectedRenderingAPI() != apiMetal, "PalvoSelectedRenderingAPI() != apiMetal");
    return static_cast<CacheTexture*>(texture)->name;
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    PalvoAssert(PalvoSelectedRenderingAPI() == apiMetal, "PalvoSelectedRenderingAPI() == apiMetal");
    return static_cast<CacheTexture*>(texture)->metal.get();
}

// The result is a GL name or a Metal texture pointer, depending on the selected API. It carries no
// reference, so it is good only while the cache texture lives.
uintptr_t GetCVTextureNative(void* texture)
{
    if (texture == nullptr)
        return 0;
    if (PalvoSelectedRenderingAPI() == apiMetal)
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

void* CreateCVPixelBuffer(size_t width, size_t height)
{
    // A side of 4096 is still accepted, 4097 is not.
    if (width > 4096 || height > 4096)
        return nullptr;
    return PlatformPixelBuffer::Create(static_cast<int>(width), static_cast<int>(height));
}

// The buffer's reference goes to the caller through *pixelBuffer. If only the texture fails, the
// result is null but *pixelBuffer is set and still has to be released.
void* CreateCVBackedTexture(void* cache, size_t width, size_t height, void** pixelBuffer)
{
    void* buffer = CreateCVPixelBuffer(width, height);
    *pixelBuffer = buffer;
    return buffer != nullptr ? CreateCVTexture(cache, buffer, width, height) : nullptr;
}

bool IsCVTextureFlipped(void* texture)
{
    return texture != nullptr && static_cast<CacheTexture*>(texture)->api != apiMetal;
}

bool ReadCVTexturePixel(void* texture, int x, int y, uint8_t* rgba)
{
    CacheTexture* t = static_cast<CacheTexture*>(texture);
    // Coordinates run from 0 to size minus 1; outside them `rgba` is left untouched.
    if (t == nullptr || x < 0 || y < 0 || x >= t->buffer->Width() || y >= t->buffer->Height())
        return false;
    if (t->metal)
    {
        uint8_t bgra[4];
        if (!t->metal->getBytes(bgra, 4, plat::mtl::Region::Make2D(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1, 1), 0))
            return false;
        // Metal returns the pixel as BGRA, so it is reordered here, while the GL path below
        // already reads RGBA.
        const uint8_t swapped[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};
        std::memcpy(rgba, swapped, 4);
        return true;
    }
    ApiWrapperGLES* gl = GetActiveApiWrapperGLES();
    if (gl == nullptr || t->name == 0)
        return false;
    ReadPixelsGL(*gl, t->name, x, y, 1, 1, rgba);
    return true;
}

void ReleaseCVTarget(PalvoDisplaySurfaceBase& s)
{
    if (s.cvTextureCacheTexture != nullptr)
        ReleaseCVTexture(s.cvTextureCacheTexture);
    if (s.cvPixelBuffer != nullptr)
        static_cast<PlatformPixelBuffer*>(s.cvPixelBuffer)->Release();
    if (s.cvTextureCache != nullptr)
        ReleaseCVTextureCache(s.cvTextureCache);
    // With the pointers cleared, a second call on the same record does nothing.
    s.cvTextureCacheTexture = s.cvPixelBuffer = s.cvTextureCache = nullptr;
}
