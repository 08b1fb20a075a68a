/*
 * Turns each new sample of a video stream into a texture and keeps that texture, its image buffer
 * and the texture cache in one CMVideoSampling record. The record must go through the init before
 * anything else, then through one sampling call per frame, and through the release at the end. Two
 * textures take turns when frames keep their size, so the one on screen is not overwritten by the
 * upload of the next.
 */
#include "Classes/Palvo/CMVideoSampling.h"

#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/CVTextureCache.h"
#include "Classes/Palvo/DisplaySurfaceGLES.h"
#include "Platform/Media/PlatformMedia.h"
#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"

// Overwrites the three pointers without releasing them, so a record in use has to be released
// first. The cache may come back null; sampling then yields 0.
void CMVideoSamplingInit(CMVideoSampling* sampling)
{
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSamplingRelease(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr)
        static_cast<PlatformPixelBuffer*>(sampling->cvImageBuffer)->Release();
    sampling->cvImageBuffer = nullptr;
    if (sampling->cvTextureCacheTexture != nullptr)
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    if (sampling->cvTextureCache != nullptr)
        ReleaseCVTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}

// The sample must carry an image, as it is used unchecked. *width and *height are set even when
// the result is 0.
uintptr_t CMVideoSamplingSample(CMVideoSampling* sampling, void* sampleBuffer, int* width, int* height)
{
    // This drops the record's own reference only: the shown texture holds another on the same
    // buffer until it is released.
    if (sampling->cvImageBuffer != nullptr)
        static_cast<PlatformPixelBuffer*>(sampling->cvImageBuffer)->Release();
    PlatformPixelBuffer* image = static_cast<PlatformSampleBuffer*>(sampleBuffer)->ImageBuffer();
    image->Retain();
    sampling->cvImageBuffer = image;
    *width = image->Width();
    *height = image->Height();
    // The new frame goes into another texture than the shown one (which a draw may still read);
    // the shown one is then the cache's to reuse for the frame after.
    void* shown = sampling->cvTextureCacheTexture;
    sampling->cvTextureCacheTexture = CreateCVTexture(sampling->cvTextureCache, image, static_cast<size_t>(*width), static_cast<size_t>(*height));
    // Releasing only after the new texture exists keeps the shown name out of the spares while
    // CreateCVTexture searches them. With equal sizes, frame 1 makes A, frame 2 makes B and frees
    // A, frame 3 refills A and frees B.
    if (shown != nullptr)
    {
        ReleaseCVTexture(shown);
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    const uintptr_t texture = GetCVTextureNative(sampling->cvTextureCacheTexture);
    if (PalvoSelectedRenderingAPI() != apiMetal)
        if (ApiWrapperGLES* gl = GetActiveApiWrapperGLES())
        {
            const GLuint name = static_cast<GLuint>(texture);
            // The device keeps a shadow of its bindings: what was bound comes back afterwards.
            GLint previous = 0;
            gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
            gl->glBindTexture(GL_TEXTURE_2D, name);
            CheckGLESError(__FILE__, __LINE__);
            // The texture has one level, and GL's default minifying filter expects mipmaps,
            // without which it would count as incomplete. Clamping is needed on ES 2 for sizes
            // that are not powers of two, such as 1280x720.
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            CheckGLESError(__FILE__, __LINE__);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            CheckGLESError(__FILE__, __LINE__);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            CheckGLESError(__FILE__, __LINE__);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            CheckGLESError(__FILE__, __LINE__);
            gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
            CheckGLESError(__FILE__, __LINE__);
        }
    return texture;
}

// Gives 0 before the first frame and after a failed one, since GetCVTextureNative accepts null.
uintptr_t CMVideoSamplingLastTexture(CMVideoSampling* sampling)
{
    return GetCVTextureNative(sampling->cvTextureCacheTexture);
}
