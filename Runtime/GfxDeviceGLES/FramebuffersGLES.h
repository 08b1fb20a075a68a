#pragma once

#include <string>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

// Framebuffer index 0 is the draw binding, 1 the read binding.

GLuint CreateFramebufferGLES(ApiWrapperGLES& api);
GLuint GetBoundFramebufferGLES(const ApiWrapperGLES& api, int index);
void BindFramebufferGLES(ApiWrapperGLES& api, int index, GLuint name);
// The same on the active wrapper, for callers outside the device.
void BindFramebufferActiveGLES(int index, GLuint name);
// Deletes the framebuffer; where it was bound, the replacement (0 when it is the same name) is
// bound instead.
void DeleteFramebufferGLES(ApiWrapperGLES& api, GLuint& name, GLuint replacement);

enum FramebufferReportFlagsGLES : int
{
    kFramebufferReport = 0x1,  // compose a report of an incomplete framebuffer and log it
};
// Whether the framebuffer is complete. With the report flag an incomplete one gets a report
// listing its attachments, logged as an error and returned in `report` when given.
bool CheckFramebufferGLES(ApiWrapperGLES& api, GLuint name, int reportFlags, std::string* report = nullptr);
const char* FramebufferStatusNameGLES(GLenum status);

void SetDrawBuffersGLES(ApiWrapperGLES& api, int count, const GLenum* buffers);

struct BlitDescGLES
{
    GLuint source;
    int readBufferIndex;  // 1 leaves the read buffer alone, 2 the back buffer, 3-10 colour attachments 0-7
    GLuint destination;
    GLuint intermediate;  // for a scaled multisample resolve in two steps
    RectInt sourceRect;
    RectInt destinationRect;
    int maskKind;  // 0 colour, 1 depth, 2 stencil, 3 colour and depth
};
void BlitFramebufferGLES(ApiWrapperGLES& api, const BlitDescGLES& blit);
void BlitSameSizeGLES(ApiWrapperGLES& api, GLuint source, int readBufferIndex, GLuint destination, int width, int height, int maskKind);

GLuint CreateRenderbufferGLES(ApiWrapperGLES& api, int samples, int formatRow, int width, int height);
void DeleteRenderbufferGLES(ApiWrapperGLES& api, GLuint& name);

// Red, green, blue, alpha, depth, stencil bits, samples, sample buffers, coverage samples,
// coverage buffers of the bound framebuffer; values not queried stay 0.
struct FramebufferBitsGLES
{
    GLint values[10];
};
FramebufferBitsGLES QueryFramebufferBitsGLES(ApiWrapperGLES& api);

void InitRenderTargetSetupGLES(RenderSurfaceSetup& setup, RenderSurfaceBase* colour, RenderSurfaceBase* depth);
