/*
 * Caches one GL framebuffer object per distinct set of attachments and defers switching between
 * render targets until a draw needs it. A setup is reduced to a key of texture ids, renderbuffer
 * names, mip level and cube face, and an ordered map leads from that key to the framebuffer name,
 * which is built on the first miss. Requesting a target records the setup, its framebuffer and a
 * full-size viewport and scissor; applying it later binds, sends the rectangles that changed and
 * consumes the load actions. Store actions are consumed earlier, when a new request leaves the
 * current target. Destroying a surface removes the framebuffers that use it, moves the requested
 * and current setups off it and then deletes its GL objects, while managers of other contexts
 * queue the ids until their own deferred run. The calls act on whichever context is current, so it
 * has to be the one this manager belongs to.
 */
#include "Runtime/GfxDeviceGLES/FramebufferManagerGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

// --- Texture records ---

TextureRecordGLES* FindTextureRecordGLES(TextureID id)
{
    GfxTextureMap* map = GetGfxTextureMap();
    // Id 0 means no texture, so it is answered without a lookup; callers may pass a surface's
    // textureID unchecked.
    if (map == nullptr || id == 0)
        return nullptr;
    GfxTextureMap::Bucket* bucket = map->Find(id);
    return bucket != nullptr ? static_cast<TextureRecordGLES*>(bucket->value) : nullptr;
}

TextureRecordGLES* GetOrCreateTextureRecordGLES(TextureID id)
{
    if (TextureRecordGLES* record = FindTextureRecordGLES(id))
        return record;
    GfxTextureMap* map = GetGfxTextureMap();
    if (map == nullptr)
        return nullptr;
    // The allocation is raw memory, so the assignment below has to give every field a value before
    // the map can hand the record out. The GL name starts at 0, which TextureNameOf reports as no
    // texture until a real name is stored.
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(PALVO_MALLOC_ALIGNED(kMemGfxDevice, sizeof(TextureRecordGLES), 16));
    *record = TextureRecordGLES{0, 0, kTexDim2D};
    map->InsertOrAssign(id, record);
    return record;
}

// --- Keys ---

namespace
{
// Both 0 and kUnknownNameGLES count as having no GL object, so neither reaches an attach call as a
// texture name.
bool HasName(GLuint name) { return name != 0 && name != kUnknownNameGLES; }

GLuint TextureNameOf(const RenderSurfaceBase* surface)
{
    const TextureRecordGLES* record = FindTextureRecordGLES(surface->textureID);
    return record != nullptr && HasName(record->name) ? record->name : 0;
}

void ResetSetup(RenderSurfaceSetup& setup)
{
    // Zeroing alone would leave cubemapFace at 0, which is a real face; -1 says that no face was
    // chosen and gives a different cache key.
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
    setup.cubemapFace = -1;
}
}

// Builds the map key from what identifies the attachments: textures by engine id, renderbuffers by
// GL name. The whole key is zeroed first, so a slot that is not filled reads as 0, the value
// UsesSurface takes for absent. Sample count, format and load or store actions are not part of the
// key, so setups that differ only in those share a framebuffer.
FramebufferKeyGLES MakeFramebufferKeyGLES(const RenderSurfaceSetup& setup)
{
    FramebufferKeyGLES key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    int count = std::clamp(setup.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces);
    // A lone color surface that is null or a placeholder counts as no color. For example
    // colorCount 1 with a placeholder and a depth texture gives key.colorCount 0, the same key as
    // the depth alone at the same mip level and face.
    if (count == 1 && !HasStorageGLES(setup.color[0]))
        count = 0;
    key.colorCount = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(setup.color[i]);
        // An empty slot keeps its position as zeros, so with two colors {none, texture 5} and
        // {texture 5, none} stay different keys.
        if (surface == nullptr)
            continue;
        key.colorTextures[i] = static_cast<uint32_t>(surface->textureID);
        key.colorRenderbuffers[i] = surface->renderbuffer;
    }
    const RenderSurfaceGLES* depth = static_cast<const RenderSurfaceGLES*>(setup.depth);
    // A placeholder depth surface is keyed like a missing one, and its ids stay out of the key.
    key.hasDepth = HasStorageGLES(depth);
    if (key.hasDepth)
    {
        key.depthTexture = static_cast<uint32_t>(depth->textureID);
        key.depthRenderbuffer = depth->renderbuffer;
        key.stencilRenderbuffer = depth->secondRenderbuffer;
    }
    key.mipLevel = static_cast<uint32_t>(setup.mipLevel);
    key.cubeFace = setup.cubemapFace;
    return key;
}

// Strict weak ordering for std::map, compared field by field. Color slots are read only up to
// colorCount, which is known to be equal by then, and depth fields only when both keys have depth.
// Two one-color keys with textures 5 and 7 are decided at the first slot and never reach mipLevel.
// A new key field must be compared here too, or setups that differ only in it would share one
// framebuffer.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& o) const
{
    if (colorCount != o.colorCount)
        return colorCount < o.colorCount;
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (colorTextures[i] != o.colorTextures[i])
            return colorTextures[i] < o.colorTextures[i];
        if (colorRenderbuffers[i] != o.colorRenderbuffers[i])
            return colorRenderbuffers[i] < o.colorRenderbuffers[i];
    }
    if (hasDepth != o.hasDepth)
        return hasDepth < o.hasDepth;
    if (hasDepth)
    {
        if (depthRenderbuffer != o.depthRenderbuffer)
            return depthRenderbuffer < o.depthRenderbuffer;
        if (depthTexture != o.depthTexture)
            return depthTexture < o.depthTexture;
        if (stencilRenderbuffer != o.stencilRenderbuffer)
            return stencilRenderbuffer < o.stencilRenderbuffer;
    }
    if (mipLevel != o.mipLevel)
        return mipLevel < o.mipLevel;
    return cubeFace < o.cubeFace;
}

// Defined through the ordering so that equality and map lookup cannot disagree.
bool FramebufferKeyGLES::operator==(const FramebufferKeyGLES& o) const { return !(*this < o) && !(o < *this); }

// Tells whether a framebuffer under this key has any of the surface's GL objects attached. Each
// comparison first rejects 0: a surface with only a renderbuffer has textureID 0 and would
// otherwise match every slot that holds no texture.
bool FramebufferKeyGLES::UsesSurface(const RenderSurfaceGLES& surface) const
{
    const uint32_t texture = static_cast<uint32_t>(surface.textureID);
    for (uint32_t i = 0; i < colorCount; ++i)
    {
        if (texture != 0 && colorTextures[i] == texture)
            return true;
        if (surface.renderbuffer != 0 && colorRenderbuffers[i] == surface.renderbuffer)
            return true;
    }
    if (hasDepth)
    {
        if (texture != 0 && depthTexture == texture)
            return true;
        if (surface.renderbuffer != 0 && depthRenderbuffer == surface.renderbuffer)
            return true;
        if (surface.secondRenderbuffer != 0 && stencilRenderbuffer == surface.secondRenderbuffer)
            return true;
    }
    return false;
}

// --- Manager ---

FramebufferManagerGLES::FramebufferManagerGLES(ApiWrapperGLES& api, ContextRecordGLES* owner) : m_Owner(owner), m_Api(api)
{
    // The setups and default surface records have no initializers in the class, so they are
    // cleared here before anything reads their pointers or sizes.
    ResetSetup(m_Main);
    ResetSetup(m_Current);
    ResetSetup(m_Requested);
    std::memset(static_cast<void*>(&m_DefaultColor), 0, sizeof(m_DefaultColor));
    std::memset(static_cast<void*>(&m_DefaultDepth), 0, sizeof(m_DefaultDepth));
}

// Framebuffer objects belong to the context; they go with it.
FramebufferManagerGLES::~FramebufferManagerGLES() = default;

// Returns the cached framebuffer for an equal key, or builds, caches and returns a new one.
// Building needs the object bound, so the earlier binding is saved and put back;
// m_BoundFramebuffer and the current setup are not touched, and callers can ask for a framebuffer
// without switching targets.
GLuint FramebufferManagerGLES::GetOrCreateFramebuffer(const RenderSurfaceSetup& setup)
{
    const FramebufferKeyGLES key = MakeFramebufferKeyGLES(setup);
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;

    const GraphicsCapabilities& caps = GetGraphicsCaps();
    ApiWrapperGLES& api = m_Api;
    const GLenum target = FramebufferTargetGLES(*api.enums, 0);
    GLuint framebuffer = CreateFramebufferGLES(api);
    const GLuint previous = GetBoundFramebufferGLES(api, 0);
    BindFramebufferGLES(api, 0, framebuffer);

    const int count = static_cast<int>(key.colorCount);
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(setup.color[i]);
        // A placeholder among several colors leaves its attachment point empty, and its draw
        // buffer entry below becomes GL_NONE to match.
        if (!HasStorageGLES(surface))
            continue;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        const GLuint texture = TextureNameOf(surface);
        // A texture is attached only when its record holds a real GL name and the surface has a
        // non-zero format row; otherwise the surface's renderbuffer is used.
        if (texture != 0 && surface->formatRow != 0)
        {
            if (surface->dim == kTexDimCube)
            {
                // The clamp turns the unset face -1 into 0, the positive X face. Face 3 gives
                // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, the negative Y face.
                const int face = std::clamp(setup.cubemapFace, 0, 5);
                api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), texture,
                                           setup.mipLevel);
            }
            else if (surface->samples >= 2 && caps.hasMultisampledRenderToTexture && api.glFramebufferTexture2DMultisample != nullptr)
            {
                // The texture itself stays single-sampled here; the driver renders with the given
                // samples and resolves into it. The capability and the entry point are both
                // checked, and without them the plain attachment below is used.
                api.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, texture, setup.mipLevel, surface->samples);
            }
            else
            {
                api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture, setup.mipLevel);
            }
        }
        else
        {
            api.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface->renderbuffer);
        }
    }

    const RenderSurfaceGLES* depth = static_cast<const RenderSurfaceGLES*>(setup.depth);
    if (HasStorageGLES(depth))
    {
        // The range test on formatRow comes before FormatRowGLES, so a row that is zero, negative
        // or past the end is never looked up and counts as having no stencil.
        const bool hasStencil = caps.hasStencil && depth->formatRow > 0 && depth->formatRow < kFormatRowCountGLES &&
                                IsDepthStencilFormatGLES(FormatRowGLES(*api.enums, depth->formatRow));
        const GLuint texture = TextureNameOf(depth);
        if (texture != 0)
        {
            api.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            if (hasStencil && caps.hasStencilWithDepthTexture)
            {
                // A separate stencil renderbuffer wins; without one the depth texture is a packed
                // format and serves both attachment points.
                if (depth->secondRenderbuffer != 0)
                    api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->secondRenderbuffer);
                else
                    api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            }
            else
            {
                api.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            }
        }
        else
        {
            api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            // Picks the separate stencil if there is one, else the packed depth renderbuffer, else
            // 0 for none. With stencil, renderbuffer 4 and secondRenderbuffer 0 attach 4 to both
            // points; secondRenderbuffer 9 attaches 4 for depth and 9 for stencil.
            const GLuint stencil = hasStencil ? (depth->secondRenderbuffer != 0 ? depth->secondRenderbuffer : depth->renderbuffer) : 0;
            api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }

    // Taken from the setup and not from the key: a lone placeholder has key count 0 but setupCount
    // 1, and so gets the one-entry list {GL_NONE}.
    const int setupCount = std::clamp(setup.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces);
    if (setupCount >= 1 && caps.gles.hasDrawBuffers)
    {
        GLenum buffers[RenderSurfaceSetup::kMaxColorSurfaces];
        // Entry i may name only attachment i or GL_NONE in OpenGL ES, so gaps are kept and not
        // closed up. Three colors with a placeholder in the middle give attachment 0, GL_NONE,
        // attachment 2.
        for (int i = 0; i < setupCount; ++i)
            buffers[i] = HasStorageGLES(setup.color[i]) ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
        SetDrawBuffersGLES(api, setupCount, buffers);
    }
    else if (setupCount == 0 && caps.gles.drawBufferNoneForDepthOnly)
    {
        // A new framebuffer object draws to color attachment 0 by default; with no color surface
        // that output is turned off where the capabilities ask for it.
        const GLenum none = GL_NONE;
        SetDrawBuffersGLES(api, 1, &none);
    }

    // Passes the attachments' debug label on to the framebuffer, but only if they all carry the
    // same one. Color and depth both labelled "Shadow" name it "Shadow"; two different labels, or
    // empty ones, leave it unnamed.
    if (caps.gles.hasDebugLabel)
    {
        char first[128] = {0};
        bool haveFirst = false, equal = true;
        auto readLabel = [&](const RenderSurfaceGLES* surface) {
            // Zeroed on each call, so a surface with neither texture nor renderbuffer compares as
            // an empty label and not as leftover bytes.
            char label[128] = {0};
            GLsizei length = 0;
            if (surface->textureID != 0)
                GetObjectLabelGLES(api, 8, TextureNameOf(surface), sizeof(label), &length, label);
            else if (surface->renderbuffer != 0)
                GetObjectLabelGLES(api, 9, surface->renderbuffer, sizeof(label), &length, label);
            if (!haveFirst)
            {
                std::memcpy(first, label, sizeof(first));
                haveFirst = true;
            }
            else if (std::strncmp(first, label, sizeof(first)) != 0)
            {
                equal = false;
            }
        };
        for (int i = 0; i < count; ++i)
        {
            if (HasStorageGLES(setup.color[i]))
                readLabel(static_cast<const RenderSurfaceGLES*>(setup.color[i]));
        }
        if (HasStorageGLES(depth))
            readLabel(depth);
        // The EXT label entry refuses a negative length: it is counted.
        first[sizeof(first) - 1] = '\0';
        if (haveFirst && equal && first[0] != '\0')
            SetObjectLabelGLES(api, 10, framebuffer, static_cast<GLsizei>(std::strlen(first)), first);
    }

    // Draw buffers and attachments are state of the bound framebuffer, so the earlier binding may
    // return only after all of them are set.
    BindFramebufferGLES(api, 0, previous);
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// Framebuffer with this one color surface, at mip 0 and no chosen face. It goes through the shared
// cache, so an equal setup requested elsewhere gets the same object.
GLuint FramebufferManagerGLES::GetColorSurfaceFramebuffer(RenderSurfaceBase* color)
{
    RenderSurfaceSetup setup;
    ResetSetup(setup);
    setup.color[0] = color;
    setup.colorCount = 1;
    return GetOrCreateFramebuffer(setup);
}

GLuint FramebufferManagerGLES::GetDepthSurfaceFramebuffer(RenderSurfaceBase* depth)
{
    RenderSurfaceSetup setup;
    // colorCount stays 0 after the reset, which makes this a depth-only setup.
    ResetSetup(setup);
    setup.depth = depth;
    return GetOrCreateFramebuffer(setup);
}

// Enters a framebuffer made elsewhere, so that GetOrCreateFramebuffer returns it for an equal key
// and does not build one. A name already stored under that key is replaced in the map.
void FramebufferManagerGLES::RegisterFramebuffer(const RenderSurfaceSetup& setup, GLuint framebuffer)
{
    m_Framebuffers[MakeFramebufferKeyGLES(setup)] = framebuffer;
}

void FramebufferManagerGLES::SetBackBufferSurfaces(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, GLuint framebuffer,
                                                   size_t descSize)
{
    // The copy is limited by both sizes: a shorter description leaves the rest of the record as it
    // was, and a longer one is cut off. A null description keeps the whole record.
    if (color != nullptr)
        std::memcpy(static_cast<void*>(&m_DefaultColor), color, std::min(descSize, sizeof(m_DefaultColor)));
    if (depth != nullptr)
        std::memcpy(static_cast<void*>(&m_DefaultDepth), depth, std::min(descSize, sizeof(m_DefaultDepth)));
    // Set after the copies, which would otherwise overwrite the marks with the caller's values.
    m_DefaultColor.backBuffer = 1;
    m_DefaultDepth.backBuffer = 1;
    InitRenderTargetSetupGLES(m_Main, &m_DefaultColor, &m_DefaultDepth);
    m_Main.colorCount = 1;
    m_Main.cubemapFace = -1;
    if (framebuffer != kUnknownNameGLES)
        RegisterFramebuffer(m_Main, framebuffer);
    else
        framebuffer = GetOrCreateFramebuffer(m_Main);
    // The main setup and default name change here, but the current and requested setups do not;
    // the new main target takes effect when it is next requested.
    m_DefaultFramebuffer = framebuffer;
}

void FramebufferManagerGLES::SetupDefaultFramebuffer(GLuint name)
{
    m_DefaultColor.backBuffer = 1;
    m_DefaultColor.colorSurface = 1;
    m_DefaultDepth.backBuffer = 1;
    m_DefaultDepth.colorSurface = 0;
    InitRenderTargetSetupGLES(m_Main, &m_DefaultColor, &m_DefaultDepth);
    m_Main.colorCount = 1;
    m_Main.cubemapFace = -1;
    // Name 0 is a real answer here, the window system's framebuffer, and is registered like any
    // other; only kUnknownNameGLES has one built.
    if (name == kUnknownNameGLES)
        name = GetOrCreateFramebuffer(m_Main);
    else
        RegisterFramebuffer(m_Main, name);
    m_Current = m_Main;
    m_DefaultFramebuffer = name;
    // The state reset binds the default framebuffer.
    m_BoundFramebuffer = name;
}

// Consumes the store actions of the target being left: surfaces marked 1 are discarded from the
// bound framebuffer, and the mark is reset so that it counts once. A slot is skipped if the
// requested setup has no surface in it. Marks on colors 0 and 2 give mask 5.
void FramebufferManagerGLES::LeaveCurrentTarget()
{
    uint32_t mask = 0;
    bool depth = false;
    const int count = std::clamp(m_Current.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces);
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = m_Current.color[i];
        if (surface == nullptr || i >= m_Requested.colorCount || m_Requested.color[i] == nullptr)
            continue;
        if (surface->storeAction == 1)
            mask |= 1u << i;
        surface->storeAction = 0;
    }
    if (m_Current.depth != nullptr && m_Requested.depth != nullptr)
    {
        depth = m_Current.depth->storeAction == 1;
        m_Current.depth->storeAction = 0;
    }
    DiscardAttachments(mask, depth);
}

// Records the wanted target without binding it; ApplyRenderTarget does that later, so of several
// requests in a row only the last is bound. The framebuffer is looked up or built now.
void FramebufferManagerGLES::RequestRenderTarget(const RenderSurfaceSetup& setup)
{
    // Has to come first: it compares the current setup with the previous request, which the next
    // line overwrites.
    LeaveCurrentTarget();
    m_Requested = setup;
    // A reference into m_Requested, so the substitution below changes the stored setup and not the
    // caller's.
    RenderSurfaceBase*& color = m_Requested.color[0];
    if (m_Requested.colorCount > 0 && (color == nullptr || color->width == 0 || color->height == 0))
        color = &m_DefaultColor;
    if (m_Requested.depth != nullptr && (m_Requested.depth->width == 0 || m_Requested.depth->height == 0))
        m_Requested.depth = &m_DefaultDepth;
    m_Applied = false;
    // The first color sets the size, then depth, then the default color. A depth-only 1024 by 512
    // target gives viewport and scissor 0, 0, 1024, 512. Any rectangle set earlier is lost, so
    // custom ones must be set after the request.
    const RenderSurfaceBase* sized = m_Requested.colorCount > 0 ? color : m_Requested.depth;
    if (sized == nullptr)
        sized = &m_DefaultColor;
    const RectInt whole{0, 0, sized->width, sized->height};
    m_RequestedViewport = whole;
    m_RequestedScissor = whole;
    m_RequestedFramebuffer = GetOrCreateFramebuffer(setup);
}

void FramebufferManagerGLES::RequestMainRenderTarget(bool dontCareLoads)
{
    if (dontCareLoads)
    {
        m_Main.colorLoadAction[0] = 2;
        m_Main.depthLoadAction = 2;
        // Load actions are read from the surface records in ApplyRenderTarget, so setting them in
        // the setup alone would have no effect there.
        m_DefaultColor.loadAction = 2;
        m_DefaultDepth.loadAction = 2;
    }
    RequestRenderTarget(m_Main);
}

// Sends only rectangles that differ from the last ones sent. This relies on the applied copies
// matching GL state; code that changes the viewport or scissor directly must call
// ForgetAppliedViewportAndScissor.
void FramebufferManagerGLES::ApplyViewportAndScissor()
{
    if (!(m_RequestedViewport == m_AppliedViewport))
    {
        m_Api.glViewport(m_RequestedViewport.x, m_RequestedViewport.y, m_RequestedViewport.width, m_RequestedViewport.height);
        m_AppliedViewport = m_RequestedViewport;
    }
    if (!(m_RequestedScissor == m_AppliedScissor))
    {
        m_Api.glScissor(m_RequestedScissor.x, m_RequestedScissor.y, m_RequestedScissor.width, m_RequestedScissor.height);
        m_AppliedScissor = m_RequestedScissor;
    }
}

void FramebufferManagerGLES::MakeSetupCurrent(const RenderSurfaceSetup& setup)
{
    m_Current = setup;
    m_BoundFramebuffer = m_RequestedFramebuffer;
    BindFramebufferGLES(m_Api, 0, m_BoundFramebuffer);
    ApplyViewportAndScissor();
}

// Binds the request at once and leaves m_Applied alone; ApplyRenderTarget and the destroy path set
// it themselves afterwards.
void FramebufferManagerGLES::MakeRequestedCurrent() { MakeSetupCurrent(m_Requested); }

void FramebufferManagerGLES::MakeCurrentAgain()
{
    const RenderSurfaceSetup current = m_Current;
    MakeSetupCurrent(current);
}

void FramebufferManagerGLES::ApplyRenderTarget(GfxDevice& device)
{
    // Makes repeated calls before each draw cheap: nothing happens until a new request or a forget
    // clears the flag.
    if (m_Applied)
        return;
    // A copy, because the next call overwrites m_Current while the surfaces being left are still
    // needed below.
    const RenderSurfaceSetup previous = m_Current;
    MakeRequestedCurrent();
    uint32_t mask = 0;
    const int count = std::clamp(previous.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces);
    for (int i = 0; i < count; ++i)
    {
        if (previous.color[i] != nullptr && previous.color[i]->loadAction == 2)
            mask |= 1u << i;
    }
    const bool depth = previous.depth != nullptr && previous.depth->loadAction == 2;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (caps.gles.invalidateOnTargetBind)
        DiscardAttachments(mask, depth);
    if (caps.gles.clearOnTargetBind && ((mask & 1u) != 0 || depth))
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Color 0 contributes 1 and depth contributes 6, so both together give 7.
        const uint32_t flags = ((mask & 1u) != 0 ? 1u : 0u) | (depth ? 6u : 0u);
        ClearCurrentTargetGLES(static_cast<GfxDeviceGLES&>(device), flags, black, 1.0f, 0);
    }
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = previous.color[i];
        if (surface == nullptr)
            continue;
        // A load action counts for one switch; left in place, it would take effect again at the
        // next one.
        surface->loadAction = 0;
        // Mipmaps are built once the surface is no longer the target, when its base level is
        // finished. Both flags are required: the surface has mips and wants them filled
        // automatically.
        if ((surface->flags & kSurfaceMipmapped) != 0 && (surface->flags & kSurfaceAutoMipmaps) != 0)
        {
            if (const TextureRecordGLES* record = FindTextureRecordGLES(surface->textureID))
                GenerateMipmapsGLES(m_Api, record->name, surface->dim);
        }
    }
    if (previous.depth != nullptr)
        previous.depth->loadAction = 0;
    m_Applied = true;
}

// Reaches GL at once only while the requested target is bound. Before that the rectangle is just
// stored, and ApplyRenderTarget sends it with the binding, so it does not affect the target still
// bound.
void FramebufferManagerGLES::SetRequestedViewport(const RectInt& rect)
{
    m_RequestedViewport = rect;
    if (m_Applied && !(m_AppliedViewport == rect))
    {
        m_Api.glViewport(rect.x, rect.y, rect.width, rect.height);
        m_AppliedViewport = rect;
    }
}

void FramebufferManagerGLES::SetRequestedScissor(const RectInt& rect)
{
    m_RequestedScissor = rect;
    // Same rule as for the viewport, tracked separately so that a change to one does not resend
    // the other.
    if (m_Applied && !(m_AppliedScissor == rect))
    {
        m_Api.glScissor(rect.x, rect.y, rect.width, rect.height);
        m_AppliedScissor = rect;
    }
}

void FramebufferManagerGLES::ForgetAppliedViewportAndScissor()
{
    // An empty rectangle differs from any real one, so the next apply sends both again. Clearing
    // m_Applied also makes it bind the framebuffer again.
    m_AppliedViewport = RectInt{0, 0, 0, 0};
    m_AppliedScissor = RectInt{0, 0, 0, 0};
    m_Applied = false;
}

// Tells the driver that the contents of the given attachments of the bound framebuffer are no
// longer needed. Bit i of the mask stands for color i, and depth includes stencil. Does nothing
// where invalidation is unavailable.
void FramebufferManagerGLES::DiscardAttachments(uint32_t colorMask, bool depth)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer || m_Api.glInvalidateFramebuffer == nullptr)
        return;
    // Room for the largest case: eight colors plus depth and stencil.
    GLenum list[10];
    int n = 0;
    // GL names the buffers of framebuffer 0 differently from the attachments of a framebuffer
    // object. The test is on the bound name, as m_DefaultFramebuffer may itself be an object with
    // a non-zero name.
    const bool defaultFramebuffer = GetBoundFramebufferGLES(m_Api, 0) == 0;
    for (int i = 0; i < 8; ++i)
    {
        if ((colorMask & (1u << i)) != 0)
            list[n++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
    if (depth)
    {
        list[n++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        list[n++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    if (n > 0)
        m_Api.glInvalidateFramebuffer(GL_FRAMEBUFFER, n, list);
}

// Deletes the cached framebuffers whose key satisfies pred and returns whether the one bound on
// entry was among them. With rebind, the entry binding is restored unless it was deleted; without
// it, the caller must not rely on the binding afterwards.
template<class Pred>
bool FramebufferManagerGLES::DeleteFramebuffersWhere(Pred pred, bool rebind)
{
    const GLuint previous = GetBoundFramebufferGLES(m_Api, 0);
    bool previousDeleted = false;
    const GLenum target = FramebufferTargetGLES(*m_Api.enums, 0);
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!pred(it->first))
        {
            ++it;
            continue;
        }
        GLuint name = it->second;
        // Detaching works on the bound framebuffer, so each one is bound in turn before its
        // attachments are cleared.
        BindFramebufferGLES(m_Api, 0, name);
        for (uint32_t i = 0; i < it->first.colorCount; ++i)
            m_Api.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        if (it->first.hasDepth)
        {
            m_Api.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            m_Api.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        if (name == previous)
            previousDeleted = true;
        // The stored names move to the default framebuffer, so that a later bind does not use a
        // deleted name.
        if (name == m_BoundFramebuffer)
            m_BoundFramebuffer = m_DefaultFramebuffer;
        if (name == m_RequestedFramebuffer)
            m_RequestedFramebuffer = m_DefaultFramebuffer;
        DeleteFramebufferGLES(m_Api, name, m_DefaultFramebuffer);
        // erase invalidates the iterator and returns the next one, which is why only the other
        // branch increments.
        it = m_Framebuffers.erase(it);
    }
    if (rebind && !previousDeleted)
        BindFramebufferGLES(m_Api, 0, previous);
    return previousDeleted;
}

// Copies the ids and keeps no pointer, since the surface may be gone when RunDeferredDeletions
// reads them. Zeros are left out, so the matching there needs no test for them.
void FramebufferManagerGLES::QueueDeferredDeletion(const RenderSurfaceGLES& surface)
{
    if (surface.textureID != 0)
        m_DeferredTextures.push_back(static_cast<uint32_t>(surface.textureID));
    if (surface.renderbuffer != 0)
        m_DeferredRenderbuffers.push_back(surface.renderbuffer);
    if (surface.secondRenderbuffer != 0)
        m_DeferredRenderbuffers.push_back(surface.secondRenderbuffer);
}

namespace
{
// Compares surface pointers, not GL names. The surface must not be null, or it would match an
// empty slot.
bool SetupUses(const RenderSurfaceSetup& setup, const RenderSurfaceBase* surface, bool colorOnly)
{
    for (int i = 0; i < std::clamp(setup.colorCount, 0, RenderSurfaceSetup::kMaxColorSurfaces); ++i)
    {
        if (setup.color[i] == surface)
            return true;
    }
    return !colorOnly && setup.depth == surface;
}
}

// Removes a surface in a fixed order: framebuffers first, then the setups that point at it, and
// its texture and renderbuffers last, when nothing here refers to them. The surface record itself
// is not freed.
void FramebufferManagerGLES::DestroySurfaceFramebuffers(GfxDevice& device, RenderSurfaceGLES* surface,
                                                        const std::vector<FramebufferManagerGLES*>* others)
{
    if (surface == nullptr)
        return;
    // Framebuffer objects are not shared between GL contexts, so this manager cannot delete the
    // others' objects; they get the ids and clean up in their own context.
    if (others != nullptr)
    {
        for (FramebufferManagerGLES* other : *others)
        {
            if (other != this)
                other->QueueDeferredDeletion(*surface);
        }
    }
    DeleteFramebuffersWhere([surface](const FramebufferKeyGLES& key) { return key.UsesSurface(*surface); }, true);

    const bool inRequested = SetupUses(m_Requested, surface, false);
    // Must be computed before the loop below clears the surface out of m_Current, or it would read
    // false.
    const bool inCurrent = SetupUses(m_Current, surface, false);
    if (inRequested)
    {
        LogDebugMessage("RenderTexture warning: Destroying active render texture. Switching to main context.", 0, __FILE__, __LINE__,
                        kLogError, 0, 0);
        // The surface is going: nothing of it is to be stored.
        for (RenderSurfaceBase*& color : m_Current.color)
        {
            if (color == surface)
                color = nullptr;
        }
        if (m_Current.depth == surface)
            m_Current.depth = nullptr;
        // This clears m_Applied. If the surface was also bound, the main target is bound right
        // away and marked applied; otherwise the switch waits for ApplyRenderTarget.
        RequestRenderTarget(m_Main);
        if (inCurrent)
        {
            MakeRequestedCurrent();
            m_Applied = true;
        }
    }
    else if (inCurrent)
    {
        // The bound target is going while another is already requested, so that one is bound now.
        // m_Current then no longer points at the surface, which ApplyRenderTarget would otherwise
        // read.
        MakeRequestedCurrent();
    }

    if (surface->textureID != 0)
        device.DeleteTexture(surface->textureID);
    if (surface->renderbuffer != 0)
        DeleteRenderbufferGLES(m_Api, surface->renderbuffer);
    if (surface->secondRenderbuffer != 0)
        DeleteRenderbufferGLES(m_Api, surface->secondRenderbuffer);
}

void FramebufferManagerGLES::ForgetExternalSurface(const RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    // Only the map entries go; unlike DeleteFramebuffersWhere, this issues no GL call.
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
        it = it->first.UsesSurface(*surface) ? m_Framebuffers.erase(it) : std::next(it);
    // The setups keep no pointer to the record: the back-buffer copies stand in for it.
    for (RenderSurfaceSetup* setup : {&m_Requested, &m_Current})
    {
        for (RenderSurfaceBase*& color : setup->color)
            if (color == surface)
                color = &m_DefaultColor;
        if (setup->depth == surface)
            setup->depth = &m_DefaultDepth;
    }
}

// Deletes this context's framebuffers that use objects destroyed through another manager. It must
// run with this manager's context current. The textures and renderbuffers themselves are not
// deleted here, and the framebuffer binding is not restored, as rebind is false.
void FramebufferManagerGLES::RunDeferredDeletions()
{
    for (uint32_t texture : m_DeferredTextures)
    {
        DeleteFramebuffersWhere(
            [texture](const FramebufferKeyGLES& key) {
                for (uint32_t i = 0; i < key.colorCount; ++i)
                {
                    if (key.colorTextures[i] == texture)
                        return true;
                }
                return key.hasDepth && key.depthTexture == texture;
            },
            false);
    }
    // Depth and stencil renderbuffers were queued in one list, so each name is checked against the
    // color, depth and stencil slots alike.
    for (uint32_t renderbuffer : m_DeferredRenderbuffers)
    {
        DeleteFramebuffersWhere(
            [renderbuffer](const FramebufferKeyGLES& key) {
                for (uint32_t i = 0; i < key.colorCount; ++i)
                {
                    if (key.colorRenderbuffers[i] == renderbuffer)
                        return true;
                }
                return key.hasDepth && (key.depthRenderbuffer == renderbuffer || key.stencilRenderbuffer == renderbuffer);
            },
            false);
    }
    // Emptied after both passes; GL may reuse a deleted name, and a stale entry would then remove
    // framebuffers of a new object.
    m_DeferredTextures.clear();
    m_DeferredRenderbuffers.clear();
}
