#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"

// The platform side of the GLES device's contexts. Contexts are the platform's headless GL
// contexts; a context already current when the device is made becomes its master context,
// otherwise the device makes one for its level and owns it.

class GfxDeviceGLES;

// True when the device made (and so owns) the master context.
bool CreateMasterContextGLES(int level);
// False, with a message, when the context cannot be made current (another thread holds it).
bool MakeMasterContextCurrentGLES();
void ClearCurrentContextGLES();
// Never needed here: the flag is cleared and the answer is true.
bool ContextNeedsRecreationGLES(bool& needsRecreation);
const void* GetCurrentContextGLES();
const void* GetMasterContextGLES();
void ReleaseMasterContextGLES(bool owned);

// Without a window system the main context gets an offscreen default target sized from the
// screen: a colour and a depth-stencil renderbuffer in a framebuffer object.
void CreateHeadlessBackBufferGLES(GfxDeviceGLES& device);
void DestroyHeadlessBackBufferGLES();
// Present reads the default target back: what a display would show, bottom row first, RGBA.
void PresentContextGLES(GfxDeviceGLES& device);
// A display's shown buffer stands in for the default target where the application has one.
void StorePresentedFrameGLES(ApiWrapperGLES& api, GLuint framebuffer, int width, int height);
const std::vector<uint8_t>& GetPresentedFrameGLES(int& width, int& height);
int GetPresentedFrameCountGLES();
