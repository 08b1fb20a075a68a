#pragma once

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"

struct GraphicsCapabilities;
struct GraphicsCapabilitiesGLES;

// Whether the device runs compute programs and binds random-write targets where the context
// offers them (the context's own answer stays in `contextHasCompute`).
constexpr bool kDeviceRunsComputeGLES = true;

// The GLES block of the current capability record, set when the probe starts.
GraphicsCapabilitiesGLES* GetGraphicsCapsGLES();

// The main stage: asks the current context what it can do. `level` comes in as the requested
// context level and leaves as the final one (a desktop level is lowered to what the context
// provides; ES levels never change).
void ProbeCapabilitiesGLES(ApiWrapperGLES& api, GraphicsCapabilities& caps, int& level);
// The render-texture stage, after the format table exists: renders into small test textures.
void ProbeRenderTextureFormatsGLES(ApiWrapperGLES& api, GraphicsCapabilities& caps);
bool TestRenderTextureFormatGLES(ApiWrapperGLES& api, int renderTextureFormat);

// Single features for a level and the clamped flag, shared by both stages.
bool HasRGTexturesGLES(ApiWrapperGLES& api, int level, bool clamped);
bool HasMultisampledRenderToTextureGLES(ApiWrapperGLES& api, int level, bool clamped);
bool HasS3TCGLES(ApiWrapperGLES& api, int level, bool clamped);
bool HasTextureStorageGLES(ApiWrapperGLES& api, int level, bool clamped, bool es2WithoutMaxLevel, int versionStringMajor);
bool HasDrawBuffersGLES(ApiWrapperGLES& api, int level, bool clamped);
bool HasMapBufferRangeGLES(ApiWrapperGLES& api, int level, bool clamped);

// The context level a core context of this version provides.
int CoreLevelForVersionGLES(int major, int minor);
// Reads the version string: the "OpenGL ES x.y rest" form gives the major number and the
// driver version; anything else gives 0 and "n/a".
void ParseVersionStringGLES(const std::string& version, int& major, std::string& driverVersion, std::string& fixedVersion);
