/*
 * Keeps the scene's flares in numbered slots and, for each registered camera, one fade per slot
 * that follows whether the flare can be seen. FlareLayer registers its camera with the manager;
 * RenderFlares then moves the current camera's fades in jobs and draws the flares that are not
 * fully faded out. Drawing copies the flares' elements into vertex jobs, which write view-space
 * quads into one dynamic chunk, and then issues a draw for each run of equal textures. A slot
 * number indexes both m_Flares and every camera's fade list, so these must keep the same length.
 */
#include "Runtime/Lighting/LensFlare.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Time/TimeManager.h"

PALVO_IMPLEMENT_CLASS(FlareLayer)

namespace
{
FlareManager* s_FlareManager = nullptr;
// Looked up on first use after each start: a later start numbers the property names afresh.
FastPropertyName s_FlareTexture;

void DestroyFlareManager(void*)
{
    PALVO_DELETE(s_FlareManager, kMemRenderer);
    // From here on GetFlareManagerPtr returns null, so a layer that unregisters later does
    // nothing.
    s_FlareManager = nullptr;
    s_FlareTexture = FastPropertyName();
}
InitCleanupRegistrar s_FlareCleanup(nullptr, &DestroyFlareManager);

struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "the draws' stride");

// --- Visibility ---

struct VisibilityItem
{
    // Points into the camera's fade list, which must not be resized until the jobs have finished.
    // Each item has its own element, so jobs running side by side do not write to the same one.
    float* fade;
    Vector3f viewportPoint;
    Vector3f position;  // or the direction of a directional flare
    uint32_t ignoreLayers;
    float fadeSpeed;
    bool directional;
};

// Carries what the worker needs about the camera and the time, so that the job does not have to
// ask the camera or the manager.
struct VisibilityJob
{
    float farClip;
    Vector3f cameraPosition;
    float deltaTime;
    uint32_t count;
    VisibilityItem items[FlareManager::kFlaresPerVisibilityJob];
};

// The fade's goal, 1 for visible and 0 for hidden. The screen test comes first and saves the ray
// for flares out of view; with no raycast interface, being on screen is enough.
float VisibilityTarget(const VisibilityJob& job, const VisibilityItem& item)
{
    const Vector3f& p = item.viewportPoint;
    // Behind the camera a point projects into the picture mirrored: it is not on screen.
    const bool onScreen = p.x > 0.0f && p.x < 1.0f && p.y > 0.0f && p.y < 1.0f && p.z > 0.0f && (item.directional || p.z < job.farClip);
    if (!onScreen)
        return 0.0f;
    IRaycast* raycast = GetIRaycast();
    if (raycast == nullptr)
        return 1.0f;
    Vector3f direction;
    float distance;
    // A directional flare has no place to aim at, so the ray runs against the light's direction
    // for a long fixed distance.
    if (item.directional)
    {
        direction = item.position * -1.0f;
        distance = 10000.0f;
    }
    else
    {
        const Vector3f toFlare = item.position - job.cameraPosition;
        distance = Magnitude(toFlare);
        // A camera exactly at the flare would divide by zero; any direction serves for a ray of
        // length 0.
        direction = distance > 0.0f ? toFlare / distance : Vector3f(0.0f, 0.0f, 1.0f);
    }
    RaycastHit hit;
    // The mask is inverted because the item lists the layers to ignore, while the ray takes those
    // to test. The initial ignoreLayers of a new slot has all bits set and so gives an empty mask.
    return raycast->Raycast(Ray(job.cameraPosition, direction), hit, distance, ~item.ignoreLayers, 0) ? 0.0f : 1.0f;
}

constexpr float kFadeArrived = 1e-5f;

// The data is the start of the whole job array and the index picks one batch from it.
void UpdateVisibilityJob(void* data, uint32_t index)
{
    VisibilityJob& job = static_cast<VisibilityJob*>(data)[index];
    for (uint32_t i = 0; i < job.count; ++i)
    {
        const VisibilityItem& item = job.items[i];
        const float target = VisibilityTarget(job, item);
        // With speed 3 and a frame of 0.02 s the step is 0.06: a flare comes in over 17 frames and
        // goes out by 0.03 a frame over 34.
        const float step = item.fadeSpeed * job.deltaTime;
        float& fade = *item.fade;
        // Out at half the speed they come in. Float steps can stop a hair short of the end (40
        // steps of 1/40 leave a few ten-millionths): that close, the fade has arrived.
        if (target > fade)
            fade = std::min(1.0f, fade + step);
        else if (target < fade)
            fade = std::max(0.0f, fade - step * 0.5f);
        if (std::fabs(fade - target) < kFadeArrived)
            fade = target;
    }
}

// --- Vertices ---

struct ElementItem
{
    // Held by value, so the worker does not read the flare asset.
    FlareElement element;
    ColorRGBAf slotColor;
    Vector3f viewPoint;
    // The fade times the flare's strength, less the share taken by fog.
    float brightness;
    // Half a texel, which keeps filtering at an image's border from reaching into its neighbour.
    float insetX, insetY;
    int32_t layout;
};

struct VertexJob
{
    // Has to stay the first member: the draw hands over the address of this field, and
    // WriteFlareVertices casts the pointer it receives to the whole VertexJob.
    GeometryJobData output;
    uint32_t count;
    bool linear;
    ElementItem items[FlareManager::kElementsPerJob];
};

struct TextureRect
{
    float uMin, uMax, vMin, vMax;
};

// v counts from the top of the texture.
TextureRect ImageRect(int32_t layout, int32_t image, float hx, float hy)
{
    // Image 0 fills the top half, and images 1 to 4 share the bottom half in two columns and two
    // rows. Image 4 gives k = 3, column 1 and row 1, so u runs from 0.5 to 1 and v from 0.75 to 1
    // before the insets.
    if (layout == 0)
    {
        if (image <= 0)
            return TextureRect{hx, 1.0f - hx, hy, 0.5f - hy};
        const int k = image - 1, c = k % 2, r = k / 2;
        return TextureRect{0.5f * c + hx, 0.5f * (c + 1) - hx, 0.5f + 0.25f * r + hy, 0.5f + 0.25f * (r + 1) - hy};
    }
    // Image 0 again fills the top half. Images 1 and 2 are stacked in the lower left quarter, and
    // the images from 3 on fill the lower right quarter two to a row: image 5 gives k = 2, column
    // 0 and row 1, so u starts at 0.5 and v at 0.625.
    if (layout == 1)
    {
        if (image <= 0)
            return TextureRect{0.0f, 1.0f - hx, 0.0f, 0.5f - hy};
        if (image == 1)
            return TextureRect{0.0f, 0.5f - hx, 0.5f, 0.75f - hy};
        if (image == 2)
            return TextureRect{0.0f, 0.5f - hx, 0.75f, 1.0f - hy};
        const int k = image - 3, c = k % 2, r = k / 2;
        return TextureRect{0.5f + 0.25f * c + hx, 0.5f + 0.25f * (c + 1) - hx, 0.5f + 0.125f * r + hy, 0.5f + 0.125f * (r + 1) - hy};
    }
    // The remaining layouts are square grids with layout - 1 cells a side. Layout 3 is a 2 by 2
    // grid, in which image 3 is the bottom right cell. The lower bounds keep a negative layout or
    // image from giving a zero divisor or a negative cell.
    const int n = std::max(layout - 1, 1);
    const int g = std::max(image, 0), c = g % n, r = g / n;
    const float step = 1.0f / static_cast<float>(n);
    return TextureRect{c * step + hx, (c + 1) * step - hx, r * step + hy, (r + 1) * step - hy};
}

uint8_t FlareGammaByteToLinearByte(uint8_t c)
{
    return static_cast<uint8_t>(std::lround(GammaToLinearSpace(c / 255.0f) * 255.0f));
}

void WriteFlareVertices(void* data)
{
    VertexJob& job = *static_cast<VertexJob*>(data);
    FlareVertex* out = static_cast<FlareVertex*>(job.output.vertexData);
    // Without vertex memory there is nothing to fill; the draw makes its own check of the chunk
    // after the wait.
    if (out == nullptr)
        return;
    for (uint32_t i = 0; i < job.count; ++i)
    {
        const ElementItem& item = job.items[i];
        const FlareElement& e = item.element;
        const float x = item.viewPoint.x, y = item.viewPoint.y, z = item.viewPoint.z;
        const float length = std::sqrt(x * x + y * y);
        // Unit direction from the view's centre to the flare. At the centre it has no meaning and
        // the x axis stands in, which avoids a division by zero.
        const float dx = length > 0.00001f ? x / length : 1.0f, dy = length > 0.00001f ? y / length : 0.0f;
        const TextureRect rect = ImageRect(item.layout, e.imageIndex, item.insetX, item.insetY);
        // Growing with depth cancels the perspective, so the size on screen does not depend on
        // distance: size 10 at a depth of 50 gives 5 units from centre to side. The sign of z is
        // kept. When z is negative, corner 0 at cx - a, cy - b is the upper right one, which
        // matches its uMax and top edge.
        float s = e.size * z * 0.01f;
        if (e.zoom)
            s *= item.brightness;
        float a = s, b = s;
        if (e.rotate)
        {
            // The corners below are quarter turns of (a, b), so the quad stays square whatever a
            // and b are. Here its diagonal lies along the line from the view's centre to the
            // flare. Its half diagonal is 1.4 * s, close to the 1.414 * s of the unrotated quad,
            // so turning hardly changes the size.
            a = dx * 1.4f * s;
            b = dy * 1.4f * s;
        }
        // Slides the element along the line through the view's centre: position 0 is on the flare,
        // 1 at the centre, and beyond that on the opposite side. With x = 4, position 1.5 gives
        // -2.
        const float cx = x * (1.0f - e.position), cy = y * (1.0f - e.position);
        const float brightness = LinearToGammaSpace(item.brightness);
        ColorRGBAf c = e.color;
        // An element in the light's colour dims only if its fade flag is set; otherwise it keeps
        // full colour until the flare's fade reaches 0 and the draw skips it. Other elements
        // always dim.
        if (e.useLightColor)
        {
            c = ColorRGBAf(c.r * item.slotColor.r, c.g * item.slotColor.g, c.b * item.slotColor.b, c.a * item.slotColor.a);
            if (e.fade)
                c = ColorRGBAf(c.r * brightness, c.g * brightness, c.b * brightness, c.a * brightness);
        }
        else
        {
            c = ColorRGBAf(c.r * brightness, c.g * brightness, c.b * brightness, c.a * brightness);
        }
        ColorRGBA32 color = ColorRGBAfToColorRGBA32(c);
        // The colour was mixed in gamma space, so a linear target needs it converted at the end.
        // Alpha is not a colour and stays as it is.
        if (job.linear)
            color = ColorRGBA32(FlareGammaByteToLinearByte(color.r), FlareGammaByteToLinearByte(color.g), FlareGammaByteToLinearByte(color.b), color.a);
        FlareVertex* v = out + i * 4;
        // The image rectangle counts v from the top, while the vertices count it from the bottom,
        // hence 1 - v.
        v[0] = FlareVertex{{cx - a, cy - b, z}, color, rect.uMax, 1.0f - rect.vMin};
        v[1] = FlareVertex{{cx + b, cy - a, z}, color, rect.uMin, 1.0f - rect.vMin};
        v[2] = FlareVertex{{cx + a, cy + b, z}, color, rect.uMin, 1.0f - rect.vMax};
        v[3] = FlareVertex{{cx - b, cy + a, z}, color, rect.uMax, 1.0f - rect.vMax};
    }
}

struct DrawEntry
{
    Texture* texture;
    uint32_t elements;
};
}

// --- The asset ---

Flare* ResolveFlare(int32_t instanceID)
{
    // An ID of 0, an object that is gone and one of another class all give null, which the draw
    // treats as a flare without a picture.
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    // The class is not registered, so its own answer says what it is.
    return object != nullptr && object->GetClassID() == Flare::kClassID ? static_cast<Flare*>(object) : nullptr;
}

// --- The manager ---

FlareManager& GetFlareManager()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = PALVO_NEW(FlareManager, kMemRenderer);
    return *s_FlareManager;
}

// Unlike GetFlareManager this does not create the manager, so it can be used while things are
// being torn down.
FlareManager* GetFlareManagerPtr() { return s_FlareManager; }

FlareManager::FlareManager()
{
    // The material is remembered by instance ID and resolved again for each draw, so no pointer to
    // a destroyed material is kept. If the shader is not found, no material is made and nothing is
    // drawn.
    if (Shader* shader = ScriptMapper::FindShader("Hidden/Internal-Flare"))
        if (Material* material = Material::CreateMaterial(shader, kHideFlagsHideAndDontSave))
            m_MaterialID = material->GetInstanceID();
}

Material* FlareManager::GetMaterial() const
{
    Object* object = m_MaterialID != 0 ? Object::IDToPointer(m_MaterialID) : nullptr;
    return object != nullptr && object->IsDerivedFrom<Material>() ? static_cast<Material*>(object) : nullptr;
}

// Takes the first free slot before growing the list. A reused slot starts hidden for each camera,
// but its other fields still hold the previous flare's data until UpdateFlare is called.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used != 0)
            continue;
        m_Flares[i].used = 1;
        for (auto& camera : m_Cameras)
            camera.second[i] = 0.0f;
        return static_cast<int>(i);
    }
    FlareEntry entry{};
    entry.position = Vector3f(0.0f, 0.0f, 0.0f);
    // With no asset yet, the new slot is skipped by the draw until UpdateFlare names one.
    entry.flare = 0;
    entry.layerMask = 0xFFFFFFFFu;
    entry.ignoreLayers = 0xFFFFFFFFu;
    entry.strength = 0.0f;
    entry.fadeSpeed = 3.0f;
    entry.directional = 0;
    entry.used = 1;
    m_Flares.push_back(entry);
    // Each camera's list grows along with m_Flares to keep the slot numbers matching.
    for (auto& camera : m_Cameras)
        camera.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int index, const Flare* flare, const Vector3f& position, bool directional, const ColorRGBAf& color,
                               float strength, float fadeSpeed, uint32_t layerMask, uint32_t ignoreLayers)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[static_cast<size_t>(index)];
    entry.color = color;
    // For a directional flare this is the light's direction, not a place.
    entry.position = position;
    entry.flare = flare != nullptr ? flare->GetInstanceID() : 0;
    entry.layerMask = layerMask;
    entry.ignoreLayers = ignoreLayers;
    entry.strength = strength;
    entry.fadeSpeed = fadeSpeed;
    entry.directional = directional ? 1 : 0;
}

// Marks the slot as free without removing it, because removal would shift the numbers that other
// flares' owners hold.
void FlareManager::DeleteFlare(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Flares.size())
        m_Flares[static_cast<size_t>(index)].used = 0;
}

// Covers free slots too, so the length equals that of m_Flares. Adding a camera again restarts its
// flares from hidden.
void FlareManager::AddCamera(Camera* camera)
{
    m_Cameras[camera].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera* camera)
{
    m_Cameras.erase(camera);
}

const std::vector<float>* FlareManager::GetFades(Camera* camera) const
{
    const auto found = m_Cameras.find(camera);
    return found != m_Cameras.end() ? &found->second : nullptr;
}

// The fades are brought up to date before they are drawn, so this frame's visibility counts at
// once. A camera that was not registered draws no flares.
void FlareManager::RenderFlares()
{
    Camera* camera = GetCameraRegistry().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const auto found = m_Cameras.find(camera);
    if (found == m_Cameras.end())
        return;
    UpdateVisibility(*camera, found->second);
    Draw(*camera, found->second);
}

void FlareManager::UpdateVisibility(Camera& camera, std::vector<float>& fades)
{
    // Outside play mode a whole second passes per call. At the initial speed of 3 the step is 3,
    // so a flare is fully in or out after one update.
    float deltaTime = 1.0f;
    if (TimeManager* time = GetTimeManagerPtr(); time != nullptr && IsPlayMode())
        deltaTime = time->GetDeltaTime();
    const Vector3f cameraPosition = camera.GetPosition();
    std::vector<VisibilityJob> jobs;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (entry.used == 0)
            continue;
        if (jobs.empty() || jobs.back().count == kFlaresPerVisibilityJob)
        {
            jobs.emplace_back();
            VisibilityJob& job = jobs.back();
            job.farClip = camera.GetFar();
            job.cameraPosition = cameraPosition;
            job.deltaTime = deltaTime;
            job.count = 0;
        }
        // A directional flare is tested where it is drawn: towards the light, against its direction.
        const Vector3f world = entry.directional ? cameraPosition - entry.position : entry.position;
        VisibilityJob& job = jobs.back();
        // The viewport point is computed here, on the calling thread. The address of the fade
        // stays good because the list is not resized during this call.
        job.items[job.count++] =
            VisibilityItem{&fades[i], camera.WorldToViewportPoint(world), entry.position, entry.ignoreLayers, entry.fadeSpeed, entry.directional != 0};
    }
    if (jobs.empty())
        return;
    JobFence fence;
    ScheduleJobForEach(fence, &UpdateVisibilityJob, jobs.data(), static_cast<uint32_t>(jobs.size()), nullptr);
    // The jobs point into local storage and write the fades that the draw reads next, so they must
    // be finished before returning.
    SyncJobFence(fence);
}

void FlareManager::Draw(Camera& camera, const std::vector<float>& fades)
{
    Material* material = GetMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr || material->GetPassCount() == 0 || !IsGfxDevice())
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const RenderSettings* settings = GetRenderSettings();
    const bool linear = GetActiveColorSpace() == 1;

    // Each job has its own allocation, so its address holds while the list grows; the instructions
    // below keep pointers into the jobs.
    std::vector<std::unique_ptr<VertexJob>> jobs;
    std::vector<DrawEntry> draws;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (entry.used == 0 || fades[i] <= 0.0f)
            continue;
        const Flare* flare = ResolveFlare(entry.flare);
        Texture* texture = flare != nullptr ? static_cast<Texture*>(flare->m_FlareTexture) : nullptr;
        if (texture == nullptr || flare->m_Elements.empty())
            continue;
        size_t count = flare->m_Elements.size();
        // A flare is not split between jobs, so it can have no more elements than one job holds.
        if (count > kElementsPerJob)
        {
            LogMessageOnce("A flare has more than 64 elements; only its first 64 are drawn", kLogScriptingWarning, flare->GetInstanceID());
            count = kElementsPerJob;
        }
        // A directional flare is placed against the light's direction at twice the near distance,
        // which keeps it in front of the near plane when looked at straight on: near 0.3 puts it
        // 0.6 away. It is rotated without translation, as it has no position.
        const Vector3f view = entry.directional ? worldToCamera.MultiplyVector3(entry.position * (-2.0f * camera.GetNear()))
                                                : worldToCamera.MultiplyPoint3(entry.position);
        float brightness = fades[i] * entry.strength;
        if (flare->m_UseFog && settings != nullptr)
            brightness *= 1.0f - settings->GetFogAmount(view.z);
        // Opens a new job when the flare does not fit whole. With 60 of 64 places taken, a flare
        // of 10 elements goes into the next one, and the vertices stay in the order of the draws
        // list.
        if (jobs.empty() || jobs.back()->count + count > kElementsPerJob)
        {
            jobs.push_back(std::make_unique<VertexJob>());
            jobs.back()->count = 0;
            jobs.back()->linear = linear;
        }
        VertexJob& job = *jobs.back();
        for (size_t e = 0; e < count; ++e)
            job.items[job.count++] = ElementItem{flare->m_Elements[e], entry.color, view, brightness, 0.5f * texture->GetTexelSizeX(),
                                                 0.5f * texture->GetTexelSizeY(), flare->m_TextureLayout};
        draws.push_back(DrawEntry{texture, static_cast<uint32_t>(count)});
    }
    if (draws.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    const uint32_t fence = device.GetGeometryJobFences().Allocate();
    std::vector<DynamicVBOGeometryJobInstruction> instructions;
    for (const std::unique_ptr<VertexJob>& job : jobs)
        instructions.push_back(DynamicVBOGeometryJobInstruction{fence, &job->output, sizeof(FlareVertex), job->count * 4, 0});
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&WriteFlareVertices, instructions.data(), static_cast<uint32_t>(instructions.size()), kPrimitiveQuads,
                                          &chunk);
    // The jobs must have written their vertices before the draws below, and before the local job
    // list that they read is destroyed.
    device.WaitOnGeometryJobFence(fence);
    if (chunk.vbPtr == nullptr)
        return;

    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in view space, so the view must not be applied a second time. The
    // saved matrices are put back after the last draw.
    device.SetViewMatrix(identity);
    if (s_FlareTexture.index == -1)
        s_FlareTexture.Init("_FlareTexture");
    GlobalShaderState& state = GetGlobalShaderState();
    MeshVertexFormat& format = m_VertexFormat.Get();
    const VertexChannelBindings* bindings = nullptr;
    const Texture* current = nullptr;
    // Both count vertices: those in batches already passed, and those in the batch being
    // collected.
    uint32_t drawn = 0, pending = 0;
    auto drawPending = [&]() {
        if (pending != 0 && bindings != nullptr)
        {
            // The offset is in bytes, and each quad takes six indices for its two triangles. After
            // three elements, a batch of two starts at 12 * 24 = 288 and has 8 vertices and 12
            // indices.
            const DynamicVBOChunkRange range{sizeof(FlareVertex), drawn * static_cast<uint32_t>(sizeof(FlareVertex)), pending, 0, pending / 4 * 6};
            device.GetDynamicVBO().DrawChunk(chunk, *bindings, format.GetChannelMask(), format.GetVertexDeclaration(bindings->sourceMask), &range);
        }
        // Advances even when the pass gave no bindings and nothing was drawn, because the skipped
        // vertices still take up room in the chunk.
        drawn += pending;
        pending = 0;
    };
    for (const DrawEntry& draw : draws)
    {
        // Only neighbours with the same texture share a draw, so the textures A, B, A make three
        // draws and the flares keep their order.
        if (draw.texture != current)
        {
            // The collected quads must go out while their own texture and pass are still set.
            drawPending();
            current = draw.texture;
            // Set before SetPass, which is handed this state.
            state.properties.SetTexture(s_FlareTexture.index, draw.texture);
            bindings = material->SetPass(0, state, subShader);
        }
        pending += 4 * draw.elements;
    }
    // The loop draws a batch only when the texture changes, so the last one is still waiting.
    drawPending();
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

// --- The layer ---

Camera* FlareLayer::FindCamera() const
{
    Palvo::GameObject* go = GetGameObjectPtr();
    // The search is for the exact class, which is what lets the cast go without a check of its
    // own. Without a game object the result is null.
    return go != nullptr ? static_cast<Camera*>(go->FindComponentOfExactClass(20)) : nullptr;
}

void FlareLayer::RegisterWithManager()
{
    GetFlareManager().AddCamera(FindCamera());
}

void FlareLayer::UnregisterFromManager()
{
    // Asks for the existing manager only, so that a layer going away after the clean-up does not
    // create a new one. The camera must still be found on the game object here, as it is the key
    // to remove.
    if (FlareManager* manager = GetFlareManagerPtr())
        manager->RemoveCamera(FindCamera());
}
