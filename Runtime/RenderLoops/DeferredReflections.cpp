/*
 * Draws the default reflection and then the reflection probes into a temporary buffer that shares
 * the camera target's depth and stencil, and afterwards blends that buffer into the light buffer.
 * Both steps use one material kept in a static slot: its pass 0 draws a probe, its pass 1
 * combines. Each step sets the blend factors it needs, since the other leaves its own behind. The
 * G-buffer's depth and stencil must be complete before the probes are drawn, because they decide
 * which pixels a probe volume touches.
 */
#include "Runtime/RenderLoops/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/RenderLoops/ObjectShaderParams.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr int kBuiltinDeferredReflections = 14;
constexpr int kReflectionMeshClassID = 43;

int32_t ReflectionPropertyName(const char* name)
{
    return FastPropertyName::FromString(name);
}

PPtr<Material>& ReflectionsMaterialSlot()
{
    static PPtr<Material> s_Slot;
    return s_Slot;
}

// "palvo_SpecCube0" with its decode values, box and probe position, and the blend distance in
// "palvo_SpecCube1_ProbePosition".w.
void SetProbeBuiltins(GfxDevice& device, int32_t cube, const Vector4f& hdr, const Vector4f& boxMin, const Vector4f& boxMax, const Vector4f& position,
                      float blendDistance)
{
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    BuiltinTexEnvParam& texture = values.GetTexEnv(kBuiltinTexEnvSpecCube0);
    texture.values[0] = cube;
    texture.values[1] = kTexDimCube;
    // The box maximum is stored before the minimum, the reverse of the parameter order.
    values.GetVector(kBuiltinVectorSpecCube0HDR + 0) = hdr;
    values.GetVector(kBuiltinVectorSpecCube0HDR + 1) = boxMax;
    values.GetVector(kBuiltinVectorSpecCube0HDR + 2) = boxMin;
    values.GetVector(kBuiltinVectorSpecCube0HDR + 3) = position;
    values.GetVector(kBuiltinVectorSpecCube1HDR + 3) = Vector4f(0, 0, 0, blendDistance);
}

// Four half floats for HDR, else 10:10:10:2, else the default format.
int ReflectionBufferFormat(bool hdr)
{
    // An HDR camera takes format 2 if the device has it, and otherwise falls through to the same
    // choice as a camera without HDR: 8, then 0 as the last resort.
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if (hdr && caps.supportsRenderTextureFormat[2])
        return 2;
    if (caps.supportsRenderTextureFormat[8])
        return 8;
    return 0;
}

// The cube's positions and normals, as the light volumes bind theirs.
void DrawProbeVolume(Mesh* cube, const Matrix4x4f& volume)
{
    // Without the cube mesh no volume appears, but the default reflection and the full-screen
    // probes are still drawn.
    if (cube != nullptr)
        DrawVolumeMesh(*cube, volume);
}

// Answers 0 when the shader, its runtime form or its first subshader is absent, so the caller can
// compare the count without null checks.
int FirstSubShaderPassCount(const Material& material)
{
    const Shader* shader = material.GetShader();
    const VozoreVar::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
}
}  // namespace

Material* GetDeferredReflectionsMaterial()
{
    // CreateMaterial works on the slot itself. Without graphics settings the slot keeps what it
    // had, which is null until a material was made.
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings != nullptr)
        settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).CreateMaterial(ReflectionsMaterialSlot(), 1);
    return ReflectionsMaterialSlot();
}

bool CompareReflectionProbesForDeferred(const ReflectionProbe* a, const ReflectionProbe* b)
{
    // A null probe counts as importance 1 with no extents, which gives it a fixed place in the
    // order. Importance 1 sorts before 2 whatever the sizes; of two probes of importance 1 with
    // extents (5, 5, 5) and (1, 1, 1), the first goes first, with 75 against 3.
    const int importanceA = a != nullptr ? a->importance : 1;
    const int importanceB = b != nullptr ? b->importance : 1;
    if (importanceA != importanceB)
        return importanceA < importanceB;
    const Vector3f extentA = a != nullptr ? a->GetBoxExtents() : Vector3f(0, 0, 0);
    const Vector3f extentB = b != nullptr ? b->GetBoxExtents() : Vector3f(0, 0, 0);
    return SqrMagnitude(extentA) > SqrMagnitude(extentB);
}

RenderTexture* RenderDeferredReflections(RenderLoop& loop, RenderTexture* target)
{
    Camera& camera = *loop.context.camera;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& state = GetGlobalShaderState();
    Material* material = GetDeferredReflectionsMaterial();
    const int format = ReflectionBufferFormat(camera.GetUsingHDR());
    TempBufferPool* pool = GetTempBufferPool();
    RenderTexture* buffer = pool != nullptr ? pool->GetTempBuffer(-1, -1, 0, format, 0, 0, 1) : nullptr;
    // The buffer is taken before the material is checked, so a missing material has to hand it
    // back to the pool.
    if (buffer == nullptr || material == nullptr)
    {
        if (buffer == nullptr)
            ErrorString(("Failed to create RenderTexture with format " + std::to_string(format)).c_str());
        else
            pool->ReleaseTempBuffer(buffer);
        return nullptr;
    }
    buffer->SetName("Deferred Reflections");
    buffer->SetFilterMode(0);
    RenderLoop::SetBuiltinTexture(loop, kBuiltinDeferredReflections, buffer);
    RenderSurfaceBase* color = buffer->GetColorSurface();
    // The target's depth surface lets the volumes be tested against the scene's depth and the
    // stencil bits of the G-buffer. The clear touches colour alone, so both survive it.
    RenderTexture::SetActiveMultiple(1, &color, target != nullptr ? target->GetDepthSurface() : nullptr, &buffer, 0, -1, 0);
    device.Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    camera.GetCommandBuffers().Execute(kCameraEventBeforeReflections, state);

    // Both planes are pulled in by 0.1 percent: 0.3 becomes 0.3003 and 1000 becomes 999. The
    // full-screen quads are drawn at the near value, just inside the clipping range.
    const float nearPlane = camera.GetProjectionNear() * 1.001f;
    const float farPlane = camera.GetProjectionFar() * 0.999f;
    // The camera looks down its negative Z axis, hence the sign. A degenerate axis gives a zero
    // vector, so the probe depths below become 0 and nothing is divided by zero.
    Vector3f view = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float viewLength = Magnitude(view);
    view = viewLength > 1e-5f ? view * (-1.0f / viewLength) : Vector3f(0, 0, 0);
    const Vector3f cameraPosition = loop.context.cameraPosition;

    GfxRasterStateDesc frontCulled{};
    frontCulled.cullMode = 1;
    const DeviceRasterState* frontCulledState = device.CreateRasterState(frontCulled);
    GfxDepthStateDesc greater{};
    greater.depthFunc = 5;
    const DeviceDepthState* greaterState = device.CreateDepthState(greater);
    GfxDepthStateDesc always{};
    always.depthFunc = 8;
    const DeviceDepthState* alwaysState = device.CreateDepthState(always);
    // With stencilEnable left at zero this state turns the test off. The default reflection needs
    // that, as it must cover pixels whatever their stencil holds.
    GfxStencilStateDesc disabled{};
    disabled.readMask = disabled.writeMask = 0xFF;
    disabled.stencilFuncFront = disabled.stencilFuncBack = 8;
    const DeviceStencilState* disabledState = device.CreateStencilState(disabled);
    device.SetStencilState(disabledState, 0);
    Object* cubeObject = GetBuiltinResources().GetResource(kReflectionMeshClassID, "Cube.fbx");
    Mesh* cube = cubeObject != nullptr ? static_cast<Mesh*>(cubeObject) : nullptr;

    const int32_t srcBlend = ReflectionPropertyName("_SrcBlend");
    const int32_t dstBlend = ReflectionPropertyName("_DstBlend");
    const int32_t asQuadName = ReflectionPropertyName("_LightAsQuad");
    const float infinity = INFINITY;

    // The default reflection over the whole viewport.
    const ReflectionProbeBlock defaults = GetDefaultReflectionProbes();
    // The box is infinite, so no pixel lies outside it, and the factors 1 and 0 overwrite the
    // buffer. The probes are then laid over this base.
    SetProbeBuiltins(device, defaults.probes[0].cubeTexture, defaults.probes[0].hdr, Vector4f(-infinity, -infinity, -infinity, 1),
                     Vector4f(infinity, infinity, infinity, 1), Vector4f(0, 0, 0, 0), 1.0f);
    state.properties.SetFloat(asQuadName, 1.0f);
    material->SetFloat(srcBlend, 1.0f);
    material->SetFloat(dstBlend, 0.0f);
    const VertexChannelBindings* channels = material->SetPass(0, state);
    // Set after SetPass, which applies the pass's own states; the other way round the quad could
    // be rejected by the scene's depth.
    device.SetDepthState(alwaysState);
    DrawScreenQuadWithRays(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, camera, channels);

    std::vector<ReflectionProbe*> probes;
    if (ReflectionProbes* manager = GetReflectionProbes())
        probes = manager->GetProbes();
    // Later probes cover earlier ones, so this order decides which one shows where they overlap.
    // The sort is stable: probes that compare equal keep the manager's order.
    std::stable_sort(probes.begin(), probes.end(), &CompareReflectionProbesForDeferred);
    material->SetFloat(srcBlend, 5.0f);
    material->SetFloat(dstBlend, 10.0f);
    for (ReflectionProbe* probe : probes)
    {
        if (probe == nullptr)
            continue;
        const float b = probe->blendDistance;
        const AABB box = probe->GetBox();
        const Vector3f c = box.m_Center;
        const Vector3f e = probe->GetBoxExtents();
        // The drawn volume reaches past the box by the blend distance, while the shader gets the
        // box itself. Extents are half sizes: (2, 1, 2) with a blend distance of 0.5 grows to
        // (2.5, 1.5, 2.5) and scales the cube by (5, 3, 5).
        const Vector3f grown = e + Vector3f(b, b, b);
        Matrix4x4f volume;
        volume.SetScale(grown * 2.0f);
        volume.Get(0, 3) = c.x;
        volume.Get(1, 3) = c.y;
        volume.Get(2, 3) = c.z;
        // Stays 0 when the probe's texture does not resolve to an object; the probe is drawn all
        // the same.
        int32_t cubeTexture = 0;
        if (ReflectionProbes* manager = GetReflectionProbes())
        {
            PPtr<Texture> texture;
            texture.SetInstanceID(manager->GetProbeTexture(*probe));
            if (Texture* t = texture)
                cubeTexture = t->GetTextureID();
        }
        const Vector3f position = probe->GetPosition();
        // The w of the position tells the shader whether box projection is on. The blend distance
        // is held at 0.001 or more, so the shader does not get a zero.
        SetProbeBuiltins(device, cubeTexture, probe->GetTextureDecodeValues(), Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1),
                         Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1), Vector4f(position.x, position.y, position.z, probe->boxProjection ? 1.0f : 0.0f),
                         std::max(b, 0.001f));
        // A bounding sphere stands in for the box. Grown extents (2, 1, 2) give a radius of 3; at
        // depth 2, with planes near 0.3 and 1000, the span runs from -1 to 5, so only reachesNear
        // holds.
        const float radius = Magnitude(grown);
        const float depth = Dot(c - cameraPosition, view);
        const bool reachesNear = depth - radius <= nearPlane;
        const bool reachesFar = depth + radius >= farPlane;
        const bool asQuad = reachesNear && reachesFar;
        state.properties.SetFloat(asQuadName, asQuad ? 1.0f : 0.0f);
        // Touching both planes means a full-screen quad. Touching neither means marking the
        // volume's pixels in the stencil before drawing it. Touching only the near plane means
        // drawing the back faces, and touching only the far plane keeps the pass's own raster and
        // depth states.
        const bool marked = !reachesNear && !reachesFar;
        if (marked)
        {
            MarkLightVolumeStencil(device, state, 0, 0x80);
            DrawProbeVolume(cube, volume);
            GfxBlendStateDesc blend{};
            blend.renderTargetWriteMask = 15;
            blend.srcBlend = blend.srcBlendAlpha = 1;
            device.SetBlendState(device.CreateBlendState(blend));
        }
        // Has to follow the marking, which applies another material's pass, and the probe values
        // set above.
        channels = material->SetPass(0, state);
        if (asQuad)
        {
            DrawScreenQuadWithRays(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, camera, channels);
            continue;
        }
        // The near plane may cut the front faces away, so the back faces are drawn instead, where
        // they lie behind the scene's surface.
        if (reachesNear)
        {
            device.SetRasterState(frontCulledState);
            device.SetDepthState(greaterState);
        }
        GfxStencilStateDesc stencil{};
        stencil.stencilEnable = 1;
        // A marked probe tests 0x80 together with the mark 0x10 and may write bit 0x10 alone, so
        // the remaining bits stay intact for the lights. An unmarked one tests 0x80 only.
        stencil.readMask = marked ? 0x90 : 0x80;
        stencil.writeMask = marked ? 0x10 : 0xFF;
        stencil.stencilFuncFront = stencil.stencilFuncBack = 3;
        if (marked)
        {
            stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = 1;
            stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = 1;
        }
        device.SetStencilState(device.CreateStencilState(stencil), marked ? 0x90 : 0x80);
        DrawProbeVolume(cube, volume);
    }
    // Command buffers of the next event would otherwise inherit the last probe's stencil test.
    device.SetStencilState(disabledState, 0);
    camera.GetCommandBuffers().Execute(kCameraEventAfterReflections, state);
    return buffer;
}

void CombineDeferredReflections(RenderLoop& loop, RenderTexture* reflections, RenderTexture* lightBuffer)
{
    Material* material = GetDeferredReflectionsMaterial();
    // Combining is pass 1, so a material with fewer than two passes leaves the light buffer as it
    // is.
    if (material == nullptr || FirstSubShaderPassCount(*material) <= 1)
        return;
    Camera& camera = *loop.context.camera;
    GlobalShaderState& state = GetGlobalShaderState();
    const bool hdr = camera.GetUsingHDR();
    // HDR adds the reflections to the light; without HDR they are multiplied in, the same split
    // that the light passes make.
    material->SetFloat(ReflectionPropertyName("_SrcBlend"), hdr ? 1.0f : 2.0f);
    material->SetFloat(ReflectionPropertyName("_DstBlend"), hdr ? 1.0f : 0.0f);
    state.properties.SetTexture(ReflectionPropertyName("_CameraReflectionsTexture"), reflections);
    state.properties.SetFloat(ReflectionPropertyName("_LightAsQuad"), 1.0f);
    RenderTexture::SetActive(lightBuffer, 0, -1, 0);
    const VertexChannelBindings* channels = material->SetPass(1, state);
    DrawScreenQuadWithRays(0.0f, 1.0f, 0.0f, 1.0f, camera.GetProjectionNear() * 1.001f, camera, channels);
}
