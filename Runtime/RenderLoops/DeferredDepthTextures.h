#pragma once

// The depth and depth-normals textures of the deferred loops, derived from what they drew: a
// copy of the depth buffer on GLES devices, the pre-pass base passes' depth, the depth of the
// forward leftovers, and depth-normals combined from the G-buffer or normals buffer.

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

class GfxDevice;
struct GlobalShaderState;
struct RenderSurfaceBase;

// GLES devices (ES 2 and ES 3 kinds) replace the depth texture by a copy with its own depth buffer.
void ResolveDeferredDepth(GfxDevice& device, RenderLoop& loop, int depthFormat, RenderTexture*& depth, TextureID& depthID, bool& ownDepth);
RenderTexture* RenderPrePassBaseDepth(RenderLoop& loop, DrawRecordArray& records, GlobalShaderState& state);
void RenderLeftoverDepth(RenderLoop& loop, RenderTexture* target, const DrawRecordArray& leftovers, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                         bool allRecords);
RenderTexture* RenderDepthNormalsFromGBuffer(RenderLoop& loop);
