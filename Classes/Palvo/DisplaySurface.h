#pragma once

// The record of the buffers one display's frames pass through, the parameters it is rebuilt
// with, and the operations of each rendering API on it. The GLES and Metal layers register
// their operations; a record of API 0 (no device) keeps its sizes and builds nothing.

#include <cstdint>

struct RenderSurfaceBase;
class PlatformView;

// Rendering APIs: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
enum PalvoRenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct PalvoDisplaySurfaceBase
{
    virtual ~PalvoDisplaySurfaceBase() = default;  // an API's record extends this one

    RenderSurfaceBase* engineColorBuffer = nullptr;
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    void* cvPixelBuffer = nullptr;
    uint32_t targetWidth = 0, targetHeight = 0;
    uint32_t systemWidth = 0, systemHeight = 0;
    int32_t msaaSamples = 0;
    int32_t useCVTextureCache = 0;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t allowScreenshot = 0;
    int32_t api = apiNone;

    // Ours: the view whose layer the system buffer lives on, the API's own record data, and
    // whether the system part (system framebuffer or drawable) exists.
    PlatformView* layer = nullptr;
    void* apiData = nullptr;
    bool hasSystemPart = false;
};

struct RenderingSurfaceParams
{
    int32_t msaaSampleCount = 0;
    int32_t renderW = 0;
    int32_t renderH = 0;
    int32_t srgb = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t useCVTextureCache = 0;
};

// What an API does with a record. Every entry may be null (nothing to do).
struct DisplaySurfaceOps
{
    void (*initRecord)(PalvoDisplaySurfaceBase& surface);
    void (*createSystemSurface)(PalvoDisplaySurfaceBase& surface);
    void (*createTargetSurface)(PalvoDisplaySurfaceBase& surface);
    void (*createDepthSurface)(PalvoDisplaySurfaceBase& surface);
    void (*createEngineSurfaces)(PalvoDisplaySurfaceBase& surface);
    void (*startFrame)(PalvoDisplaySurfaceBase& surface);
    void (*endFrame)(PalvoDisplaySurfaceBase& surface);
    void (*preparePresent)(PalvoDisplaySurfaceBase& surface);
    void (*present)(PalvoDisplaySurfaceBase& surface);
    void (*destroy)(PalvoDisplaySurfaceBase& surface);
};

// Registers an API's operations (apiOpenGLES2 and apiOpenGLES3 usually share them).
void RegisterDisplaySurfaceOps(int api, const DisplaySurfaceOps* ops);
// Makes the record of an API whose record extends the base one (the base record otherwise).
void RegisterDisplaySurfaceAllocator(int api, PalvoDisplaySurfaceBase* (*allocate)());
PalvoDisplaySurfaceBase* CreateDisplaySurfaceRecord(int api);
// The operations of a record's API; never null (API 0 or an unregistered one builds nothing).
const DisplaySurfaceOps& GetDisplaySurfaceOps(int api);

// Whether records may keep a sample count above 1: set by the API's rendering set-up.
extern bool g_MultisampleSupported;
