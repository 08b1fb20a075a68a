/*
 * Plays back a recorded byte stream of rendering commands and keeps lists of such buffers per
 * event. Execute reads a command number, checks that its fixed-size record and any property block
 * fit, runs it and then skips past it. ResolveRenderTarget turns the target references in the
 * records into textures, using built-in types or the temporaries that earlier commands put in
 * m_Temporaries. Those temporaries outlive Execute until a release command or
 * ReleaseTemporaryRenderTextures returns them to the pool. Render targets and stencil state are
 * saved before playback and put back after it.
 */
#include "Runtime/Camera/RenderingCommandBuffer.h"

#include <cstdio>
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Optional: without it ResolveRenderTarget can find only types 1 and 2 by itself.
BuiltinRenderTextureGetter s_BuiltinGetter = nullptr;

// Gives null for id 0, for an id with no object and for an object of another type, so a command
// needs just one null test before it uses the result.
template<class T>
T* FindObject(int32_t id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom<T>() ? static_cast<T*>(object) : nullptr;
}

// The format attribute lets the compiler check the arguments against the format string.
void LogOnce(int mode, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogOnce(int mode, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    // Output is cut at 1023 characters plus the terminator, so a long buffer name cannot overrun
    // the array.
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    LogMessageOnce(message, mode, 0);
}

// Reads the stream from script recorders: every read is checked against the stream's end.
class StreamReader
{
public:
    StreamReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    size_t Position() const { return m_Position; }
    bool AtEnd() const { return m_Position >= m_Size; }
    // Rounds up and needs a power of two: position 13 with alignment 4 gives (13 + 3) & ~3 = 16.
    // The result may lie past the end of the stream.
    void Align(size_t alignment) { m_Position = (m_Position + alignment - 1) & ~(alignment - 1); }
    // The first test matters because Align can step past the end, where the subtraction would wrap
    // to a huge number. Comparing what is left, not position plus bytes, keeps a large request
    // from overflowing.
    bool Has(size_t bytes) const { return m_Position <= m_Size && m_Size - m_Position >= bytes; }
    const uint8_t* Here() const { return m_Data + m_Position; }
    void Skip(size_t bytes) { m_Position += bytes; }
    // Copies the bytes because a value in the stream need not be aligned for its type. It does no
    // range check itself: Has must have covered the offset first.
    template<class T>
    T At(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_Data + m_Position + offset, sizeof(T));
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// Record sizes by kind; the draws' property blocks come on top.
constexpr size_t kRecordSize[16] = {12, 80, 88, 88, 20, 120, 32, 28, 32, 4, 8, 20, 68, 16, 16, 16};

// Null tells the multi-target command to use the back buffer's surface instead. That happens for a
// missing texture, no render texture support, a failed Create or a texture with neither surface.
RenderTexture* CreatedOrNull(RenderTexture* texture)
{
    if (texture == nullptr || !GetGraphicsCaps().hasRenderToTexture || !texture->Create())
        return nullptr;
    return texture->GetColorSurface() != nullptr || texture->GetDepthSurface() != nullptr ? texture : nullptr;
}


// The passes a draw command applies: all for -1, the one otherwise; false after the message.
bool PassRange(int pass, int passCount, const char* command, int& first, int& end)
{
    if (pass == -1)
    {
        first = 0;
        end = passCount;
        return true;
    }
    if (pass < 0 || pass >= passCount)
    {
        LogOnce(kLogError, "RenderingCommandBuffer: invalid pass index %i in %s", pass, command);
        return false;
    }
    first = pass;
    end = pass + 1;
    return true;
}
}

void SetBuiltinRenderTextureGetter(BuiltinRenderTextureGetter getter)
{
    s_BuiltinGetter = getter;
}

RenderingCommandBuffer::RenderingCommandBuffer() : ThreadSharedObject(kMemRenderer) {}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : ThreadSharedObject(other.GetMemoryLabel()), m_Stream(other.m_Stream), m_Temporaries(other.m_Temporaries), m_Name(other.m_Name)
{
}

// A built-in type wins over a temporary's name, and a name wins over the texture the caller passed
// in. With neither, that texture stays as it is and the call succeeds. False means that a warning
// was logged and the caller should drop its command.
bool RenderingCommandBuffer::ResolveRenderTarget(int type, int32_t nameID, const char* label, RenderTexture*& texture)
{
    if (type >= 1 && type <= 14)
    {
        texture = nullptr;
        if (Camera* camera = GetCameraRegistry().GetCurrentCamera())
        {
            if (s_BuiltinGetter != nullptr)
                texture = s_BuiltinGetter(*camera, type);
            else if (type == 1)
                texture = RenderTexture::GetActive(0);
            else if (type == 2)
                texture = camera->GetTargetTexture();
        }
        // Types 1 and 2 count as found even when null, which callers take as a valid target. The
        // other types need a real texture.
        if (type == 1 || type == 2 || texture != nullptr)
            return true;
        LogOnce(kLogScriptingWarning, "CommandBuffer: built-in render texture type %i not found while executing %s (%s)", type, m_Name.c_str(),
                label);
        return false;
    }
    // -1 means that no name was recorded, so the caller's own texture stands.
    if (nameID == -1)
        return true;
    for (const auto& entry : m_Temporaries)
        if (entry.first == nameID && entry.second != nullptr)
        {
            texture = entry.second;
            return true;
        }
    texture = nullptr;
    LogOnce(kLogScriptingWarning, "CommandBuffer: temporary render texture %s not found while executing %s (%s)", FastPropertyName::GetName(nameID),
            m_Name.c_str(), label);
    return false;
}

// Without a pool the entries are simply forgotten. After this the names no longer resolve until a
// command takes new temporaries.
void RenderingCommandBuffer::ReleaseTemporaryRenderTextures()
{
    if (TempBufferPool* pool = GetTempBufferPool())
        for (const auto& entry : m_Temporaries)
            pool->ReleaseTempBuffer(entry.second);
    m_Temporaries.clear();
    m_Temporaries.shrink_to_fit();
}

void RenderingCommandBuffer::Execute(GlobalShaderState& context)
{
    if (m_Stream.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    GfxDeviceMatricesScope matrices(device);
    // At least one slot is saved even if the device reports none, and no more than the arrays
    // hold.
    const int savedCount = std::clamp(device.GetActiveRenderTargetCount(), 1, int(RenderSurfaceSetup::kMaxColorSurfaces));
    RenderSurfaceBase* savedColors[RenderSurfaceSetup::kMaxColorSurfaces] = {};
    RenderTexture* savedTextures[RenderSurfaceSetup::kMaxColorSurfaces] = {};
    for (int i = 0; i < savedCount; ++i)
    {
        savedColors[i] = device.GetActiveRenderColorSurface(i);
        savedTextures[i] = RenderTexture::GetActive(i);
    }
    RenderSurfaceBase* savedDepth = device.GetActiveRenderDepthSurface();
    const int savedCubeFace = device.GetCurrentCubemapFace();
    // Set by the commands that bind targets, so that a buffer which binds none skips the restore
    // at the end.
    bool targetsChanged = false;
    RenderTexture* shadowMap = nullptr;
    int shadowFilterMode = 0;
    const bool savedStencil = context.applyStencilState;
    context.applyStencilState = true;

    StreamReader in(m_Stream.data(), m_Stream.size());
    // One above the highest command number, so a message showing 16 means that the first command
    // was the bad one.
    int previous = 16;
    while (!in.AtEnd())
    {
        in.Align(4);
        // Padding at the end of the stream is not an error, so playback ends here without a
        // message.
        if (in.AtEnd())
            break;
        if (!in.Has(4))
        {
            LogOnce(kLogError, "RenderingCommandBuffer: truncated command (previous command: %d) in %s", previous, m_Name.c_str());
            break;
        }
        const int32_t kind = in.At<int32_t>(0);
        in.Skip(4);
        if (kind < 0 || kind > 15)
        {
            LogOnce(kLogError, "Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", kind, previous, m_Name.c_str());
            break;
        }
        // This record starts with a 64-bit value and is padded to 8. A command number at offset 8
        // ends at 12, so its record starts at 16; one at offset 12 ends at 16 and needs no
        // padding.
        if (kind == kRenderCommandIssuePluginEventCallback)
            in.Align(8);
        const size_t record = kRecordSize[kind];
        bool valid = in.Has(record);
        // The draws carry a property block after the record.
        ShaderPropertySheet local;
        size_t block = 0;
        if (valid && kind >= kRenderCommandDrawMesh && kind <= kRenderCommandDrawProceduralIndirect)
        {
            // The last four bytes of a draw record hold the size of the block: offset 76 for
            // DrawMesh and 84 for the procedural draws. An 80-byte DrawMesh record with a 24-byte
            // block needs 104 bytes left in the stream. A negative size is rejected before it is
            // converted to an unsigned one.
            const int32_t size = in.At<int32_t>(record - 4);
            valid = size >= 0 && in.Has(record + static_cast<size_t>(size));
            block = valid ? static_cast<size_t>(size) : 0;
            if (valid && block > 0)
                valid = local.ReadFromCommandStream(in.Here() + record, block);
        }
        if (valid && kind == kRenderCommandSetRenderTargetMulti)
        {
            // The count indexes tables of 8 entries within the record, so it is checked before the
            // command runs.
            const int32_t count = in.At<int32_t>(0);
            valid = count >= 1 && count <= 8;
        }
        if (!valid)
        {
            // Leaves the loop, since the start of the next command is unknown after a bad record.
            // The state restore below still runs.
            LogOnce(kLogError, "RenderingCommandBuffer: invalid or truncated command %d (previous command: %d) in %s", kind, previous, m_Name.c_str());
            break;
        }

        // A break inside a case drops only that command: the skip after the switch still moves on
        // to the next one.
        switch (kind)
        {
        case kRenderCommandDrawRenderer:
        {
            Material* material = FindObject<Material>(in.At<int32_t>(4));
            Renderer* renderer = material != nullptr ? FindObject<Renderer>(in.At<int32_t>(0)) : nullptr;
            if (renderer == nullptr || material->GetShader() == nullptr)
                break;
            const int passCount = material->GetPassCount();
            BaseRenderer& base = *renderer;
            AABB bounds;
            base.GetWorldAABB(bounds);  // refreshes a dirty transform first
            device.SetWorldMatrixAndType(base.GetWorldMatrix(), static_cast<int>(base.GetTransformType()));
            int first = 0;
            int end = 0;
            // The pass is a 16-bit value here, while the procedural draws record 32 bits.
            if (!PassRange(in.At<int16_t>(10), passCount, "DrawRenderer", first, end))
                break;
            const int subset = base.GetSubsetIndex(in.At<int16_t>(8));
            for (int p = first; p < end; ++p)
                if (const VertexChannelBindings* channels = material->SetPass(p, context))
                    base.Render(subset, *channels);
            break;
        }
        case kRenderCommandDrawMesh:
        {
            Material* material = FindObject<Material>(in.At<int32_t>(68));
            Mesh* mesh = material != nullptr ? FindObject<Mesh>(in.At<int32_t>(64)) : nullptr;
            if (mesh == nullptr)
                break;
            const int passCount = material->GetPassCount();
            device.SetWorldMatrixAndType(in.At<Matrix4x4f>(0), 1);
            int first = 0;
            int end = 0;
            if (!PassRange(in.At<int16_t>(74), passCount, "DrawMesh", first, end))
                break;
            for (int p = first; p < end; ++p)
                if (const VertexChannelBindings* channels = material->SetPass(p, context))
                {
                    // Applied again for each pass, after SetPass and before the draw, so the
                    // command's own values are the last ones set.
                    device.ApplyShaderProperties(local);
                    DrawMeshRaw(*channels, *mesh, in.At<int16_t>(72), nullptr);
                }
            break;
        }
        // The two kinds share one record layout and differ only in the draw call and in reading
        // the value at offset 80 as signed or unsigned.
        case kRenderCommandDrawProcedural:
        case kRenderCommandDrawProceduralIndirect:
        {
            Material* material = FindObject<Material>(in.At<int32_t>(64));
            if (material == nullptr)
                break;
            const int passCount = material->GetPassCount();
            device.SetWorldMatrixAndType(in.At<Matrix4x4f>(0), 1);
            const bool indirect = kind == kRenderCommandDrawProceduralIndirect;
            int first = 0;
            int end = 0;
            if (!PassRange(in.At<int32_t>(68), passCount, indirect ? "DrawProceduralIndirect" : "DrawProcedural", first, end))
                break;
            for (int p = first; p < end; ++p)
            {
                material->SetPass(p, context);
                device.ApplyShaderProperties(local);
                if (indirect)
                    DrawProceduralIndirectNow(in.At<int32_t>(72), in.At<int32_t>(76), in.At<uint32_t>(80));
                else
                    DrawProceduralNow(in.At<int32_t>(72), in.At<int32_t>(76), in.At<int32_t>(80));
            }
            break;
        }
        case kRenderCommandSetRenderTarget:
        {
            RenderTexture* texture = FindObject<RenderTexture>(in.At<int32_t>(0));
            // The texture found by id is only the starting value, which a built-in type or a name
            // replaces. If that lookup fails, the current target stays bound.
            if (ResolveRenderTarget(in.At<int32_t>(4), in.At<int32_t>(8), "SetRenderTarget", texture))
            {
                RenderTexture::SetActive(texture, in.At<int32_t>(12), in.At<int32_t>(16), 0);
                targetsChanged = true;
            }
            break;
        }
        case kRenderCommandSetRenderTargetMulti:
        {
            const int count = in.At<int32_t>(0);
            RenderSurfaceBase* colors[RenderSurfaceSetup::kMaxColorSurfaces] = {};
            RenderTexture* textures[RenderSurfaceSetup::kMaxColorSurfaces] = {};
            bool resolved = true;
            for (int i = 0; i < count; ++i)
            {
                // The record holds three tables of 8: ids from offset 4, types from 36 and names
                // from 68. For i = 2 the values are at 12, 44 and 76.
                RenderTexture* texture = FindObject<RenderTexture>(in.At<int32_t>(4 + 4 * static_cast<size_t>(i)));
                // The call stands before "&& resolved" so that it runs for each target even after
                // a failure, and each missing one gets its warning.
                resolved = ResolveRenderTarget(in.At<int32_t>(36 + 4 * static_cast<size_t>(i)), in.At<int32_t>(68 + 4 * static_cast<size_t>(i)),
                                               "SetRenderTarget color buffer", texture) &&
                           resolved;
                textures[i] = CreatedOrNull(texture);
                colors[i] = textures[i] != nullptr ? textures[i]->GetColorSurface() : device.GetBackBufferColorSurface();
            }
            RenderTexture* depthTexture = FindObject<RenderTexture>(in.At<int32_t>(100));
            resolved = ResolveRenderTarget(in.At<int32_t>(104), in.At<int32_t>(108), "SetRenderTarget depth buffer", depthTexture) && resolved;
            depthTexture = CreatedOrNull(depthTexture);
            RenderSurfaceBase* depth = depthTexture != nullptr ? depthTexture->GetDepthSurface() : device.GetBackBufferDepthSurface();
            // One unresolved target drops the whole command, so a partly right set is never bound.
            if (resolved)
            {
                RenderTexture::SetActiveMultiple(count, colors, depth, textures, in.At<int32_t>(112), in.At<int32_t>(116), 0);
                targetsChanged = true;
            }
            break;
        }
        case kRenderCommandBlit:
        {
            Texture* source = FindObject<Texture>(in.At<int32_t>(0));
            // Kept apart from source because the source may be any texture type, while
            // ResolveRenderTarget handles render textures only. If it stays null, the texture
            // found by id is used.
            RenderTexture* resolvedSource = nullptr;
            const bool sourceOK = ResolveRenderTarget(in.At<int32_t>(4), in.At<int32_t>(8), "Blit source", resolvedSource);
            if (resolvedSource != nullptr)
                source = resolvedSource;
            RenderTexture* destination = FindObject<RenderTexture>(in.At<int32_t>(12));
            const bool destinationOK = ResolveRenderTarget(in.At<int32_t>(16), in.At<int32_t>(20), "Blit destination", destination);
            // Tested after both lookups so that each can log its own warning.
            if (!sourceOK || !destinationOK)
                break;
            if (Material* material = FindObject<Material>(in.At<int32_t>(24)))
                Graphics::BlitMaterial(source, destination, material, in.At<int16_t>(28), true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
            else
                Graphics::Blit(source, destination);
            // A blit can leave its destination bound, so the saved targets must be put back.
            targetsChanged = true;
            break;
        }
        case kRenderCommandClearRenderTarget:
            device.Clear(in.At<uint32_t>(16), ColorRGBAf(in.At<float>(0), in.At<float>(4), in.At<float>(8), in.At<float>(12)), in.At<float>(20),
                         in.At<int32_t>(24));
            break;
        case kRenderCommandGetTemporaryRT:
        {
            TempBufferPool* pool = GetTempBufferPool();
            // The arguments do not follow the record's order: the value at offset 16 goes in
            // before the one at 12.
            RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(in.At<int32_t>(4), in.At<int32_t>(8), in.At<int32_t>(16), in.At<int32_t>(12), 0,
                                                                          in.At<int32_t>(24), in.At<int32_t>(28))
                                                     : nullptr;
            // Without a texture there is nothing to name: later references take the not-found warning.
            if (texture == nullptr)
                break;
            texture->SetFilterMode(in.At<int32_t>(20));
            // The texture is published under its name for shaders and remembered under the same
            // name for later commands of this buffer. Other buffers search their own lists and
            // will not find it there.
            context.properties.SetTexture(in.At<int32_t>(0), texture);
            m_Temporaries.emplace_back(in.At<int32_t>(0), texture);
            break;
        }
        case kRenderCommandReleaseTemporaryRT:
        {
            const int32_t name = in.At<int32_t>(0);
            for (size_t i = 0; i < m_Temporaries.size(); ++i)
                if (m_Temporaries[i].first == name)
                {
                    if (TempBufferPool* pool = GetTempBufferPool())
                        pool->ReleaseTempBuffer(m_Temporaries[i].second);
                    // The last entry fills the hole, so the order is not kept: releasing a from a,
                    // b, c leaves c, b. An unknown name changes nothing.
                    m_Temporaries[i] = m_Temporaries.back();
                    m_Temporaries.pop_back();
                    break;
                }
            break;
        }
        case kRenderCommandSetGlobalFloat:
            context.properties.SetFloat(in.At<int32_t>(0), in.At<float>(4));
            break;
        case kRenderCommandSetGlobalVector:
            context.properties.SetVector(in.At<int32_t>(0), in.At<Vector4f>(4));
            break;
        case kRenderCommandSetGlobalMatrix:
            context.properties.SetMatrix(in.At<int32_t>(0), in.At<Matrix4x4f>(4));
            break;
        case kRenderCommandSetGlobalTexture:
        {
            // The instance's texture (any kind) unless a built-in type or a temporary name replaces it.
            Texture* texture = FindObject<Texture>(in.At<int32_t>(4));
            const int32_t type = in.At<int32_t>(8);
            const int32_t name = in.At<int32_t>(12);
            RenderTexture* resolved = nullptr;
            if (ResolveRenderTarget(type, name, "SetGlobalTexture", resolved))
                context.properties.SetTexture(in.At<int32_t>(0), (type >= 1 && type <= 14) || name != -1 ? resolved : texture);
            break;
        }
        case kRenderCommandSetShadowSamplingMode:
        {
            RenderTexture* texture = FindObject<RenderTexture>(in.At<int32_t>(0));
            if (!ResolveRenderTarget(in.At<int32_t>(4), in.At<int32_t>(8), "Shadowmap", texture) || texture == nullptr || texture->GetColorFormat() != 3)
                break;
            const int mode = in.At<int32_t>(12);
            texture->SetShadowSamplingMode(mode);
            shadowMap = texture;
            // Read before mode 1 changes the filter, so that the end of Execute can restore it.
            shadowFilterMode = texture->GetSettings().m_FilterMode;
            if (mode == 1)
                texture->SetFilterMode(0);
            break;
        }
        case kRenderCommandIssuePluginEventCallback:
        {
            // The function address is stored as 64 bits whatever the platform's pointer size, then
            // narrowed to a pointer.
            const uint64_t callback = in.At<uint64_t>(0);
            device.IssuePluginEventCallback(reinterpret_cast<GfxPluginRenderEvent>(static_cast<uintptr_t>(callback)), in.At<int32_t>(8));
            break;
        }
        default:
            break;
        }
        // The one place that moves past a record, so a case must read with offsets from its start
        // and never skip by itself.
        in.Skip(record + block);
        previous = kind;
    }

    // The shadow map's sampling change lasts only for this playback, so later users of the texture
    // see its filter mode restored.
    if (shadowMap != nullptr)
    {
        shadowMap->SetShadowSamplingMode(0);
        shadowMap->SetFilterMode(shadowFilterMode);
    }
    if (targetsChanged)
        RenderTexture::SetActiveMultiple(savedCount, savedColors, savedDepth, savedTextures, 0, savedCubeFace, 0);
    // Reached from each way out of the loop, so forcing stencil on does not leak to the caller.
    context.applyStencilState = savedStencil;
}

// --- Event lists ---

CommandBufferEventLists::CommandBufferEventLists(int count) : m_Lists(static_cast<size_t>(count < 0 ? 0 : count)) {}

CommandBufferEventLists::~CommandBufferEventLists() = default;

// The list holds its own reference to the buffer, which RemoveAll gives back. A bad event or a
// null buffer is ignored. Adding one buffer twice makes it run twice.
void CommandBufferEventLists::Add(int event, RenderingCommandBuffer* buffer)
{
    if (event < 0 || event >= GetEventCount() || buffer == nullptr)
        return;
    buffer->AddRef();
    m_Lists[static_cast<size_t>(event)].push_back(buffer);
}

// Makes separate buffers with the same memory label, so later recording into a source buffer does
// not change the copy. Null entries are kept, so positions match the source.
void CommandBufferEventLists::CopyFrom(const CommandBufferEventLists& source)
{
    m_Lists.assign(source.m_Lists.size(), {});
    for (size_t i = 0; i < source.m_Lists.size(); ++i)
        for (RenderingCommandBuffer* buffer : source.m_Lists[i])
            m_Lists[i].push_back(buffer != nullptr ? PALVO_NEW(RenderingCommandBuffer, buffer->GetMemoryLabel(), *buffer) : nullptr);
}

// Buffers run in the order in which they were added, and global properties set by one are seen by
// the next.
void CommandBufferEventLists::Execute(int event, GlobalShaderState& context)
{
    if (event < 0 || event >= GetEventCount())
        return;
    for (RenderingCommandBuffer* buffer : m_Lists[static_cast<size_t>(event)])
        if (buffer != nullptr)
            buffer->Execute(context);
}

void CommandBufferEventLists::RemoveAll()
{
    for (std::vector<RenderingCommandBuffer*>& list : m_Lists)
    {
        for (RenderingCommandBuffer* buffer : list)
            if (buffer != nullptr)
                buffer->Release();
        // Clearing keeps the capacity, so the second call asks for the memory back too. The number
        // of events does not change, so the lists can be filled again.
        list.clear();
        list.shrink_to_fit();
    }
}

// Reaches the buffers through the lists, so it has to run before RemoveAll empties them. The
// buffers stay listed and can be executed again.
void CommandBufferEventLists::ReleaseTemporaryRenderTextures()
{
    for (std::vector<RenderingCommandBuffer*>& list : m_Lists)
        for (RenderingCommandBuffer* buffer : list)
            if (buffer != nullptr)
                buffer->ReleaseTemporaryRenderTextures();
}
