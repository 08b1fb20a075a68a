/*
 * Draws a disc for each registered halo, building the geometry on the CPU in view space. Callers
 * add, update and delete records by handle, and nothing is drawn until RenderRenderable is called.
 * That call transforms and filters the records, packs the survivors into fixed-size jobs, has
 * WriteHaloVertices fill the vertex chunk, waits for the fence, and draws the chunk under an
 * identity view matrix. There is a single manager, and its registration must begin and end within
 * the camera registry's lifetime.
 */
#include "Runtime/Camera/HaloManager.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
HaloManager* s_HaloManager = nullptr;

struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == 24, "the draw's stride");

struct HaloJobItem
{
    Vector3f viewPosition;
    float size;
    ColorRGBA32 color;
};

struct HaloJob
{
    // Must stay the first member: the scheduler is given the address of output, and
    // WriteHaloVertices casts its argument back to the whole job.
    GeometryJobData output;
    HaloJobItem items[HaloManager::kHalosPerJob];
    uint32_t count;
    bool linear;
};

uint8_t GammaByteToLinearByte(uint8_t c)
{
    return static_cast<uint8_t>(std::lround(GammaToLinearSpace(c / 255.0f) * 255.0f));
}

void WriteHaloVertices(void* data)
{
    HaloJob& job = *static_cast<HaloJob*>(data);
    HaloVertex* out = static_cast<HaloVertex*>(job.output.vertexData);
    if (out == nullptr)
        return;
    for (uint32_t i = 0; i < job.count; ++i)
    {
        const HaloJobItem& halo = job.items[i];
        const float x = halo.viewPosition.x, y = halo.viewPosition.y, z = halo.viewPosition.z, a = halo.size;
        ColorRGBA32 c = halo.color;
        // Between one and two sizes in front of the camera the halo fades: k runs 1..256.
        if (z > -2.0f * a)
        {
            // With z at -2a this gives 256 and leaves the colour whole; at -1.5a it gives 129, so
            // a channel of 200 becomes 100; at -a it gives 1, which the shift turns to 0.
            // RenderRenderable keeps z at or below -a, so k does not drop under 1 and a zero size
            // never reaches the division.
            const int k = static_cast<int>(std::floor(-255.0f * z / a - 255.0f + 0.5f)) + 1;
            c = ColorRGBA32(static_cast<uint8_t>((c.r * k) >> 8), static_cast<uint8_t>((c.g * k) >> 8), static_cast<uint8_t>((c.b * k) >> 8),
                            static_cast<uint8_t>((c.a * k) >> 8));
        }
        if (job.linear)
            c = ColorRGBA32(GammaByteToLinearByte(c.r), GammaByteToLinearByte(c.g), GammaByteToLinearByte(c.b), c.a);
        // Visible halos have negative z, so adding a third of the size brings the centre nearer to
        // the camera than the flat ring.
        const HaloVertex center{{x, y, z + 0.333f * a}, c, 0.5f, 0.5f};
        const HaloVertex ring[8] = {
            {{x - a, y, z}, c, 0.0f, 0.5f},     {{x - a, y - a, z}, c, 0.0f, 0.0f}, {{x, y - a, z}, c, 0.5f, 0.0f},
            {{x + a, y - a, z}, c, 1.0f, 0.0f}, {{x + a, y, z}, c, 1.0f, 0.5f},     {{x + a, y + a, z}, c, 1.0f, 1.0f},
            {{x, y + a, z}, c, 0.5f, 1.0f},     {{x - a, y + a, z}, c, 0.0f, 1.0f},
        };
        // C, C, then each ring point after the centre, closing on L; the doubled centres at both
        // ends join the halos of one strip with degenerate triangles.
        HaloVertex* v = out + i * HaloManager::kVerticesPerHalo;
        *v++ = center;
        // Nine steps over eight points repeat the first one to close the fan. With one centre
        // before the loop and two after, that makes 1 + 18 + 2 = 21 vertices, which must equal
        // kVerticesPerHalo.
        for (int p = 0; p < 9; ++p)
        {
            *v++ = center;
            *v++ = ring[p % 8];
        }
        *v++ = center;
        *v++ = center;
    }
}
}

void HaloManager::Create()
{
    if (s_HaloManager != nullptr)
        return;
    s_HaloManager = PALVO_NEW(HaloManager, kMemRenderer);
    GetCameraRegistry().AddRenderable(s_HaloManager, kRenderQueue);
}

void HaloManager::Destroy()
{
    if (s_HaloManager == nullptr)
        return;
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        registry->RemoveRenderable(s_HaloManager);
    PALVO_DELETE(s_HaloManager, kMemRenderer);
    s_HaloManager = nullptr;
}

HaloManager* GetHaloManager() { return s_HaloManager; }

int32_t HaloManager::AddHalo()
{
    HaloRecord record;
    // Records stay in ascending handle order, so the last holds the highest. Handles can return:
    // delete 3 from 1, 2, 3 and the next halo is 3 again, so a caller must forget a handle it has
    // deleted.
    record.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(record);
    return record.handle;
}

void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, Light*, float size)
{
    for (HaloRecord& record : m_Halos)
    {
        if (record.handle != handle)
            continue;
        record.position = position;
        record.color = color;
        record.layerMask = layerMask;
        record.size = size;
        return;
    }
}

void HaloManager::DeleteHalo(int32_t handle)
{
    for (auto it = m_Halos.begin(); it != m_Halos.end(); ++it)
    {
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            return;
        }
    }
}

Material* HaloManager::GetMaterial()
{
    // The instance ID is cached rather than the pointer, so a material destroyed elsewhere is
    // noticed here and replaced.
    if (m_MaterialID != 0)
        if (Object* cached = Object::IDToPointer(m_MaterialID); cached != nullptr && cached->IsDerivedFrom<Material>())
            return static_cast<Material*>(cached);
    // Looked up again on every draw until the shader is there.
    Shader* shader = ScriptMapper::FindShader("Hidden/Internal-Halo");
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHideFlagsHideAndDontSave);
    m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void HaloManager::RenderRenderable(const CullResults& results, GlobalShaderState& state)
{
    if (m_Halos.empty() || results.replacementShaderID != 0 || !IsGfxDevice())
        return;
    Material* material = GetMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    Camera* camera = GetCameraRegistry().GetCurrentCamera();
    if (shader == nullptr || camera == nullptr || material->GetPassCount() == 0)
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();

    std::vector<HaloJob> jobs;
    const bool linear = GetActiveColorSpace() == 1;
    for (HaloRecord& record : m_Halos)
    {
        record.viewPosition = worldToCamera.MultiplyPoint3(record.position);
        // A halo closer than its own size is dropped: size 2 is skipped at z = -1.5 and kept at z
        // = -2, where the fade begins.
        if (record.viewPosition.z > -record.size || (cullingMask & record.layerMask) == 0)
            continue;
        if (jobs.empty() || jobs.back().count == kHalosPerJob)
        {
            jobs.emplace_back();
            jobs.back().count = 0;
            jobs.back().linear = linear;
        }
        HaloJob& job = jobs.back();
        job.items[job.count++] = HaloJobItem{record.viewPosition, record.size, record.color};
    }
    if (jobs.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.GetGeometryJobFences().Allocate();
    std::vector<DynamicVBOGeometryJobInstruction> instructions;
    uint32_t vertexCount = 0;
    // The addresses of the jobs are taken only now, once the vector has stopped growing, since a
    // reallocation would leave them dangling.
    for (HaloJob& job : jobs)
    {
        instructions.push_back(DynamicVBOGeometryJobInstruction{fence, &job.output, sizeof(HaloVertex), job.count * kVerticesPerHalo, 0});
        vertexCount += job.count * kVerticesPerHalo;
    }
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&WriteHaloVertices, instructions.data(), static_cast<uint32_t>(instructions.size()),
                                          kPrimitiveTriangleStrip, &chunk);
    // The jobs live in a local vector, so the wait must come before any return, and the vertices
    // must be finished before the draw.
    device.WaitOnGeometryJobFence(fence);
    if (chunk.vbPtr == nullptr)
        return;

    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in view space, so the camera's view matrix must not be applied a
    // second time.
    device.SetViewMatrix(identity);
    if (const VertexChannelBindings* bindings = material->SetPass(0, state, subShader))
    {
        MeshVertexFormat& format = m_VertexFormat.Get();
        const DynamicVBOChunkRange range{sizeof(HaloVertex), 0, vertexCount, 0, 0};
        device.GetDynamicVBO().DrawChunk(chunk, *bindings, format.GetChannelMask(), format.GetVertexDeclaration(bindings->sourceMask), &range);
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
