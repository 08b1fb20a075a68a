/*
 * Manages GL framebuffers and renderbuffers on top of a shadow of the draw and read bindings held
 * in the API wrapper. Binding goes through BindFramebufferGLES, which skips GL when the shadow
 * already matches, so checks, blits and deletion learn the previous bindings from the shadow
 * instead of querying GL. The blit chooses between one direct copy and a two-step resolve from the
 * sizes, the sample count and the capabilities. The current GL context must be the one the shadow
 * describes.
 */
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// The filter the driver picks for a scaled multisample resolve.
constexpr GLenum kScaledResolveFilter = 0x90BB;
}

GLuint CreateFramebufferGLES(ApiWrapperGLES& api)
{
    GLuint name = 0;
    api.glGenFramebuffers(1, &name);
    return name;
}

GLuint GetBoundFramebufferGLES(const ApiWrapperGLES& api, int index) { return api.state.framebuffers[index]; }

void BindFramebufferGLES(ApiWrapperGLES& api, int index, GLuint name)
{
    // Compared even while the rest of the shadow is being reset.
    if (api.state.framebuffers[index] == name)
        return;
    const GLenum target = FramebufferTargetGLES(*api.enums, index);
    // A combined target sets both bindings in GL, so both shadow entries must follow; otherwise a
    // later read bind could be skipped against a stale name.
    if (target == GL_FRAMEBUFFER)
        api.state.framebuffers[0] = api.state.framebuffers[1] = name;
    else
        api.state.framebuffers[index] = name;
    api.glBindFramebuffer(target, name);
}

void BindFramebufferActiveGLES(int index, GLuint name)
{
    if (ApiWrapperGLES* api = GetActiveApiWrapperGLES())
        BindFramebufferGLES(*api, index, name);
}

void DeleteFramebufferGLES(ApiWrapperGLES& api, GLuint& name, GLuint replacement)
{
    if (name == 0 || name == kUnknownNameGLES)
        return;
    // Binding the name being deleted would leave the shadow pointing at a dead framebuffer, so 0
    // takes its place.
    if (replacement == name)
        replacement = 0;
    // Rebinding comes before the delete: GL falls back to 0 by itself when a bound framebuffer is
    // deleted, and the shadow would not notice. With a combined target the first bind updates both
    // entries, and the second test then fails.
    if (api.state.framebuffers[0] == name)
        BindFramebufferGLES(api, 0, replacement);
    if (api.state.framebuffers[1] == name)
        BindFramebufferGLES(api, 1, replacement);
    api.glDeleteFramebuffers(1, &name);
    name = kUnknownNameGLES;
}

// A complete status also comes out as "unknown error", so ask only after a failed check.
const char* FramebufferStatusNameGLES(GLenum status)
{
    switch (status)
    {
        case 0x8CD6: return "INCOMPLETE_ATTACHMENT";
        case 0x8CD7: return "INCOMPLETE_MISSING_ATTACHMENT";
        case 0x8CD9: return "INCOMPLETE_DIMENSIONS";
        case 0x8CDA: return "INCOMPLETE_FORMATS";
        case 0x8CDB: return "INCOMPLETE_DRAW_BUFFER";
        case 0x8CDC: return "INCOMPLETE_READ_BUFFER";
        case 0x8CDD: return "UNSUPPORTED";
        case 0x8D56: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
        default: return "unknown error";
    }
}

bool CheckFramebufferGLES(ApiWrapperGLES& api, GLuint name, int reportFlags, std::string* report)
{
    const GLuint previous = api.state.framebuffers[0];
    BindFramebufferGLES(api, 0, name);
    // GL_FRAMEBUFFER means the draw binding for this query, which is why the framebuffer is bound
    // at index 0 first.
    const GLenum status = api.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!complete && (reportFlags & kFramebufferReport) != 0)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "OPENGL ERROR, framebuffer fail: %s\nDetailed description:\n", FramebufferStatusNameGLES(status));
        std::string text = line;
        auto describe = [&api, &text](GLenum attachment, const char* label) {
            GLint type = GL_NONE, object = 0;
            api.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
            if (type != GL_NONE)
                api.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &object);
            // The name is asked for only when something is attached, so empty attachment points
            // keep object at 0 and stay out of the report.
            if (object == 0)
                return;
            const char* typeName = type == GL_RENDERBUFFER ? "GL_RENDERBUFFER" : type == GL_TEXTURE ? "GL_TEXTURE" : "GL_NONE";
            char entry[128];
            std::snprintf(entry, sizeof(entry), "%s Type:%s Value:%d\n", label, typeName, object);
            text += entry;
        };
        const int colourCount = GetGraphicsCaps().maxRenderTargets;
        for (int i = 0; i < colourCount; ++i)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "GL_COLOR_ATTACHMENT%d", i);
            describe(GL_COLOR_ATTACHMENT0 + i, label);
        }
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT");
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT");
        LogDebugMessage(text.c_str(), 0, "", 0, kLogError, 0, 0);
        if (report != nullptr)
            *report = text;
    }
    BindFramebufferGLES(api, 0, previous);
    return complete;
}

void SetDrawBuffersGLES(ApiWrapperGLES& api, int count, const GLenum* buffers)
{
    // ES has no glDrawBuffer, so it takes the array call even for one buffer. Elsewhere a count of
    // 0 or 1 reads buffers[0], which must exist.
    if (count > 1 || IsLevelES(GetGraphicsCaps().gles.level))
        api.glDrawBuffers(count, buffers);
    else
        api.glDrawBuffer(buffers[0]);
}

void BlitFramebufferGLES(ApiWrapperGLES& api, const BlitDescGLES& blit)
{
    const GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    const GLuint previousDraw = api.state.framebuffers[0];
    const GLuint previousRead = api.state.framebuffers[1];

    // GL_SAMPLES describes the draw framebuffer, so the source is bound for drawing just to learn
    // whether it is multisampled.
    BindFramebufferGLES(api, 0, blit.source);
    GLint samples = 0;
    api.glGetIntegerv(GL_SAMPLES, &samples);
    const bool multisampled = samples != 0;
    if (gles.rebindFramebuffersForBlit)
    {
        // A driver that loses the bindings otherwise.
        api.glBindFramebuffer(FramebufferTargetGLES(*api.enums, 1), previousRead);
        // These direct calls bypass the comparison in BindFramebufferGLES, so the shadow has to be
        // written by hand afterwards.
        api.glBindFramebuffer(FramebufferTargetGLES(*api.enums, 0), previousDraw);
        api.state.framebuffers[0] = previousDraw;
        api.state.framebuffers[1] = previousRead;
    }

    const RectInt& s = blit.sourceRect;
    const RectInt& d = blit.destinationRect;
    const bool sameSize = s.width == d.width && s.height == d.height;
    // A multisampled 1920x1080 source going to 960x540 gets the scaled resolve filter, a
    // single-sampled one GL_LINEAR, and equal sizes get GL_NEAREST. GL accepts depth and stencil
    // only with GL_NEAREST, so maskKind 1 to 3 need equal sizes.
    const GLenum filter = sameSize ? GL_NEAREST : (multisampled ? kScaledResolveFilter : GL_LINEAR);
    const GLbitfield mask = BlitMaskGLES(blit.maskKind);

    GLint savedReadBuffer = GL_NONE;
    // The read buffer is state of the bound read framebuffer, so it is saved before the source is
    // bound and put back only once previousRead is bound again.
    api.glGetIntegerv(GL_READ_BUFFER, &savedReadBuffer);
    BindFramebufferGLES(api, 1, blit.source);
    // The default framebuffer has no colour attachments, so source 0 reads the back buffer (index
    // 2) whatever index was asked for, except 1.
    if (blit.readBufferIndex != 1)
        api.glReadBuffer(ReadDrawBufferGLES(blit.source == 0 ? 2 : blit.readBufferIndex));

    if (sameSize || !multisampled || gles.hasBlitScaledResolve)
    {
        BindFramebufferGLES(api, 0, blit.destination);
        api.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width, d.y + d.height, mask, filter);
    }
    else
    {
        // Without the scaled resolve, GL cannot resolve and scale in one blit. For 1920x1080 to
        // 960x540 the samples are first resolved at full size and at the source's own coordinates,
        // then scaled linearly, so the intermediate must cover the source rectangle.
        BindFramebufferGLES(api, 0, blit.intermediate);
        api.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, s.x, s.y, s.x + s.width, s.y + s.height, mask, GL_NEAREST);
        BindFramebufferGLES(api, 1, blit.intermediate);
        BindFramebufferGLES(api, 0, blit.destination);
        api.glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width, d.y + d.height, mask, GL_LINEAR);
    }

    BindFramebufferGLES(api, 1, previousRead);
    if (blit.readBufferIndex != 1)
        api.glReadBuffer(static_cast<GLenum>(savedReadBuffer));
    BindFramebufferGLES(api, 0, previousDraw);
}

void BlitSameSizeGLES(ApiWrapperGLES& api, GLuint source, int readBufferIndex, GLuint destination, int width, int height, int maskKind)
{
    if (!GetGraphicsCaps().gles.hasBlitFramebuffer)
        return;
    // Both rectangles are equal, so the intermediate step cannot be reached and 0 is enough for
    // it.
    BlitDescGLES blit = {source, readBufferIndex, destination, 0, {0, 0, width, height}, {0, 0, width, height}, maskKind};
    BlitFramebufferGLES(api, blit);
}

GLuint CreateRenderbufferGLES(ApiWrapperGLES& api, int samples, int formatRow, int width, int height)
{
    const FormatDescGLES& desc = FormatRowGLES(*api.enums, formatRow);
    GLuint name = 0;
    api.glGenRenderbuffers(1, &name);
    api.glBindRenderbuffer(GL_RENDERBUFFER, name);
    // Samples of 0 or 1 get plain storage, as does any count where multisample targets are
    // unsupported, so the result can have fewer samples than asked for.
    if (samples > 1 && GetGraphicsCaps().hasMultisampleRenderTargets)
        api.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, desc.internalFormat, width, height);
    else
        api.glRenderbufferStorage(GL_RENDERBUFFER, desc.internalFormat, width, height);
    api.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void DeleteRenderbufferGLES(ApiWrapperGLES& api, GLuint& name)
{
    if (name == 0 || name == kUnknownNameGLES)
        return;
    api.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    api.glDeleteRenderbuffers(1, &name);
    name = kUnknownNameGLES;
}

FramebufferBitsGLES QueryFramebufferBitsGLES(ApiWrapperGLES& api)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    FramebufferBitsGLES bits;
    std::memset(&bits, 0, sizeof(bits));
    const GLenum always[5] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS};
    for (int i = 0; i < 5; ++i)
        api.glGetIntegerv(always[i], &bits.values[i]);
    // Asking for an enum the context does not know raises a GL error, so the optional values are
    // read only behind their capability.
    if (caps.hasStencil)
        api.glGetIntegerv(GL_STENCIL_BITS, &bits.values[5]);
    if (caps.hasMultisampleRenderTargets)
    {
        api.glGetIntegerv(GL_SAMPLES, &bits.values[6]);
        api.glGetIntegerv(GL_SAMPLE_BUFFERS, &bits.values[7]);
    }
    if (caps.gles.hasNVCoverageSample)
    {
        api.glGetIntegerv(GL_COVERAGE_SAMPLES_NV, &bits.values[8]);
        api.glGetIntegerv(GL_COVERAGE_BUFFERS_NV, &bits.values[9]);
    }
    return bits;
}

void InitRenderTargetSetupGLES(RenderSurfaceSetup& setup, RenderSurfaceBase* colour, RenderSurfaceBase* depth)
{
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = colour;
    setup.colorCount = colour != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.flags = 0;
}
