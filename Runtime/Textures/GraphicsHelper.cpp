/*
 * Sits between the texture code and the device: it prepares shader values per stage, clears and
 * draws unit quads in immediate mode, binds render surfaces, and remembers which render texture
 * owns a surface. The clear callback and the map pointer are process-wide statics, so a partial
 * clear draws nothing until the callback has been set. In the map, lookup, insert and erase all go
 * through Probe, which stops at an empty bucket. Register keeps such buckets available by
 * rebuilding the table before it gets too full.
 */
#include "Runtime/Textures/GraphicsHelper.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"

void PrepareShaderStageParameters(std::vector<uint8_t>& valueBuffer, GpuProgram* outPrograms[kShaderTypeCount],
                                  const GpuProgramParameters* outParameters[kShaderTypeCount], const uint8_t* outValues[kShaderTypeCount],
                                  GpuProgram* const stagePrograms[kShaderTypeCount], GpuProgramParameters* const stageParameters[kShaderTypeCount],
                                  const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet)
{
    size_t offsets[kShaderTypeCount];
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        outPrograms[stage] = nullptr;
        outParameters[stage] = nullptr;
        outValues[stage] = nullptr;
        offsets[stage] = 0;
        if (stagePrograms[stage] == nullptr)
            continue;
        GpuProgramParameters* parameters = stageParameters[stage];
        if (parameters != nullptr)
        {
            parameters->EnsureReady();
            // Taken before the values are appended, so it marks where this stage starts: a buffer
            // that already holds 16 bytes gives the first stage offset 16.
            offsets[stage] = valueBuffer.size();
            parameters->PrepareValues(localSheet, globalSheet, valueBuffer, 0, nullptr, nullptr);
        }
        outPrograms[stage] = stagePrograms[stage];
        outParameters[stage] = parameters;
    }
    // A stage that has a program but no parameters keeps its program output and a null value
    // pointer.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (outParameters[stage] != nullptr)
            outValues[stage] = valueBuffer.data() + offsets[stage];
}

// ---------------------------------------------------------------------------------------------

namespace
{
GraphicsHelper::ApplyClearPassFunc s_ClearPassSource;
}

void GraphicsHelper::SetClearPassSource(ApplyClearPassFunc source) { s_ClearPassSource = source; }

void GraphicsHelper::Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const int width = device.GetActiveRenderTargetWidth();
    const int height = device.GetActiveRenderTargetHeight();
    // A 512x512 viewport at the origin of a 1024x1024 target does not count as whole, and neither
    // does a full-size one with a shifted origin.
    const bool whole = viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
    if (GetGraphicsCaps().clearWithDeviceForPartialViewport || whole)
    {
        device.Clear(flags, color, depth, stencil);
        return;
    }
    // A device clear would wipe the pixels outside the viewport: a quad of the built-in clear
    // shader covers the viewport alone, its pass chosen by the flags.
    const VertexChannelBindings* bindings = nullptr;
    // The mask keeps the pass within 0-7. Returning here leaves the device untouched, as no state
    // has been replaced yet.
    if (s_ClearPassSource == nullptr || !s_ClearPassSource(static_cast<int>(flags & 7), bindings))
        return;
    // The quad's depth is the shader's own; depth and stencil values only reach a device clear.
    (void)depth;
    (void)stencil;
    // Wireframe and the three matrices are read before they are replaced and put back after the
    // quad. Left on, wireframe would draw the quad's edges and not fill the viewport.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    Matrix4x4f ortho;
    // Zero to one on both axes makes the unit corners below coincide with the viewport's corners.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetWorldMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(ortho);
    device.ImmediateBegin(2, bindings);
    static const float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    for (const float* corner : kCorners)
    {
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateVertex(corner[0], corner[1], -100.0f);
    }
    device.ImmediateEnd();
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetWireframe(wireframe);
}

void DrawQuadImmediate(GfxDevice& device, const VertexChannelBindings* channels, bool flipV, float uMax, float vMax)
{
    // With flipV and vMax 0.75, the corners at y = 0 get v = 0.75 and those at y = 1 get 0.
    const float t0 = flipV ? vMax : 0.0f;
    const float t1 = flipV ? 0.0f : vMax;
    device.ImmediateBegin(2, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, t0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, t1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, t1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(uMax, t0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void SetRenderTargetsOnDevice(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface,
                              int mipLevel, int cubeFace, uint32_t flags)
{
    RenderSurfaceSetup setup;
    // Zeroes what the loops below skip: slots past colorCount and the actions of null surfaces.
    // The struct has to stay plain data for this.
    std::memset(&setup, 0, sizeof(setup));
    if (colorCount < 0)
        colorCount = 0;
    // The setup's arrays have this many slots; a larger count would write past them.
    if (colorCount > RenderSurfaceSetup::kMaxColorSurfaces)
        colorCount = RenderSurfaceSetup::kMaxColorSurfaces;
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colorSurfaces[i];
        setup.color[i] = surface;
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // The actions hold for one binding. A surface listed twice passes them on in its first
        // slot and zeros in the second.
        surface->loadAction = surface->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.depth = depthSurface;
    if (depthSurface != nullptr)
    {
        setup.depthLoadAction = depthSurface->loadAction;
        setup.depthStoreAction = depthSurface->storeAction;
        depthSurface->loadAction = depthSurface->storeAction = 0;
    }
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Both markers share the key field with surface addresses, so they are values at the very top of
// the address range, where no surface can start.
constexpr int64_t kEmptyKey = -1;
constexpr int64_t kDeletedKey = -2;
RenderTextureSurfaceMap* s_SurfaceMap;

size_t BucketsFor(size_t live)
{
    // Smallest power of two, at least the minimum, that keeps the entries below half.
    size_t count = RenderTextureSurfaceMap::kMinBuckets;
    // 15 entries fit in 32 buckets (30 < 32), while 16 already need 64.
    while (live * 2 >= count)
        count *= 2;
    return count;
}
}

RenderTextureSurfaceMap::RenderTextureSurfaceMap() : m_Buckets(kMinBuckets, Bucket{kEmptyKey, nullptr}) {}

RenderTextureSurfaceMap::~RenderTextureSurfaceMap() = default;

// Returns the key's bucket, or else the bucket where it should be inserted. The steps grow by one
// (from 5: 6, 8, 11), which reaches every bucket of a power-of-two table. An absent key ends the
// loop only at an empty bucket, so the table must never fill up.
size_t RenderTextureSurfaceMap::Probe(int64_t key, bool& found) const
{
    const size_t mask = m_Buckets.size() - 1;
    size_t index = static_cast<size_t>(static_cast<uint64_t>(key) * 0x106689D45497FDB5ull) & mask;
    size_t firstDeleted = SIZE_MAX;
    for (size_t step = 1;; ++step)
    {
        const Bucket& bucket = m_Buckets[index];
        if (bucket.key == key)
        {
            found = true;
            return index;
        }
        if (bucket.key == kEmptyKey)
        {
            found = false;
            return firstDeleted != SIZE_MAX ? firstDeleted : index;
        }
        // A deleted bucket does not end the search, since the key may lie beyond it. Stopping here
        // would let Register store the same surface twice. The first one is remembered for reuse.
        if (bucket.key == kDeletedKey && firstDeleted == SIZE_MAX)
            firstDeleted = index;
        index = (index + step) & mask;
    }
}

// bucketCount must be a power of two, for Probe's mask, and larger than the live count. Deleted
// markers are left behind, so their count restarts at zero while m_Live stays as it is.
void RenderTextureSurfaceMap::Rebuild(size_t bucketCount)
{
    std::vector<Bucket> old(bucketCount, Bucket{kEmptyKey, nullptr});
    old.swap(m_Buckets);
    m_Deleted = 0;
    for (const Bucket& bucket : old)
    {
        if (bucket.key == kEmptyKey || bucket.key == kDeletedKey)
            continue;
        bool found = false;
        m_Buckets[Probe(bucket.key, found)] = bucket;
    }
}

void RenderTextureSurfaceMap::Register(const RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (surface == nullptr)
        return;
    const int64_t key = static_cast<int64_t>(reinterpret_cast<intptr_t>(surface));
    bool found = false;
    size_t index = Probe(key, found);
    if (found)
    {
        m_Buckets[index].value = texture;
        return;
    }
    // Shrinking is considered on the first new key after an erase. With 128 buckets and 10 live
    // entries, 10 < 25.6 gives 64, then 10 < 12.8 gives 32, the minimum.
    if (m_ErasedSinceInsert)
    {
        m_ErasedSinceInsert = false;
        if (m_Buckets.size() > kMinBuckets && static_cast<double>(m_Live) < 0.2 * static_cast<double>(m_Buckets.size()))
        {
            size_t count = m_Buckets.size() / 2;
            while (count > kMinBuckets && static_cast<double>(m_Live) < 0.2 * static_cast<double>(count))
                count /= 2;
            Rebuild(count);
        }
    }
    // Deleted buckets count too, as they use up the empty ones Probe needs. With 32 buckets, 10
    // live and 6 deleted, 17 * 2 exceeds 32 and the table is rebuilt at the same size, just
    // without the markers.
    if ((m_Live + m_Deleted + 1) * 2 > m_Buckets.size())
        Rebuild(BucketsFor(m_Live + 1));
    // A rebuild makes the earlier index stale, so the slot is looked up again.
    index = Probe(key, found);
    if (m_Buckets[index].key == kDeletedKey)
        --m_Deleted;
    m_Buckets[index] = Bucket{key, texture};
    ++m_Live;
}

bool RenderTextureSurfaceMap::Unregister(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return false;
    bool found = false;
    const size_t index = Probe(static_cast<int64_t>(reinterpret_cast<intptr_t>(surface)), found);
    if (!found)
        return false;
    // Marked deleted and not empty, because an empty bucket would cut off keys that were placed
    // further along the same probe path.
    m_Buckets[index] = Bucket{kDeletedKey, nullptr};
    --m_Live;
    ++m_Deleted;
    m_ErasedSinceInsert = true;
    return true;
}

RenderTexture* RenderTextureSurfaceMap::Find(const RenderSurfaceBase* surface) const
{
    if (surface == nullptr)
        return nullptr;
    bool found = false;
    const size_t index = Probe(static_cast<int64_t>(reinterpret_cast<intptr_t>(surface)), found);
    // For a missing key the index is an insertion slot, so found has to decide. A surface
    // registered with a null texture reads the same as a missing one.
    return found ? m_Buckets[index].value : nullptr;
}

RenderTextureSurfaceMap& RenderTextureSurfaceMap::Get()
{
    if (s_SurfaceMap == nullptr)
        s_SurfaceMap = new RenderTextureSurfaceMap();
    return *s_SurfaceMap;
}

RenderTextureSurfaceMap* RenderTextureSurfaceMap::GetIfExists() { return s_SurfaceMap; }

void RenderTextureSurfaceMap::Destroy()
{
    // References handed out by Get end here. The null pointer lets a later Get build a new, empty
    // map.
    delete s_SurfaceMap;
    s_SurfaceMap = nullptr;
}
