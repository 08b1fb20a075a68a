#include "Runtime/Lighting/ForwardLightParams.h"
#include "Runtime/Lighting/Skybox.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/VertexChannelLayout.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"

namespace
{
struct CubeVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(CubeVertex) == 24);

struct SphereVertex
{
    float position[3];
    uint32_t color;
    float uv[3];
};
static_assert(sizeof(SphereVertex) == 28);

GfxBuffer* s_CubeBuffer = nullptr;
GfxBuffer* s_SphereBuffer = nullptr;
int s_SphereVertexCount = 0;

// Position (float), colour (unsigned normalised bytes, format 2) and a two- or three-component
// float texture coordinate in one stream.
VertexDeclaration* SkyboxDeclaration(int uvDimension)
{
    VertexChannelLayout layout;
    std::memset(&layout, 0, sizeof(layout));
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, 2, 4};
    layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, 0, static_cast<uint8_t>(uvDimension)};
    // The device keeps one declaration per layout.
    return GetGfxDevice().GetVertexDeclaration(layout);
}

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value)
{
    InitBuiltinParamNames();
    int index = -1;
    if (FindBuiltinVectorParam(name, &index))
        device.GetBuiltinParamValues().GetVector(index) = value;
}

Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vector3f(v.x / length, v.y / length, v.z / length);
}

Vector3f Mid(const Vector3f& a, const Vector3f& b) { return Normalized(Vector3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f)); }

float DistanceSquared(const Vector3f& a, const Vector3f& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

void Push(std::vector<Vector3f>& out, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

void RefineNearHorizon(std::vector<Vector3f>& triangles, float threshold)
{
    std::vector<Vector3f> out;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vector3f a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        const float top = std::fmax(std::fabs(a.y), std::fmax(std::fabs(b.y), std::fabs(c.y)));
        if (top > threshold)
        {
            Push(out, a, b, c);
            continue;
        }
        const float ab = std::fabs(a.y - b.y), bc = std::fabs(b.y - c.y), ca = std::fabs(c.y - a.y);
        Vector3f e1, e2, apex;
        if (ab < bc && ab < ca)
            e1 = a, e2 = b, apex = c;
        else if (bc < ab && bc < ca)
            e1 = b, e2 = c, apex = a;
        else
            e1 = c, e2 = a, apex = b;
        const Vector3f mA = Mid(apex, e1), mB = Mid(apex, e2);
        Push(out, apex, mA, mB);
        if (DistanceSquared(mB, e1) > DistanceSquared(mA, e2))
        {
            Push(out, mA, e1, e2);
            Push(out, mB, mA, e2);
        }
        else
        {
            Push(out, mB, mA, e1);
            Push(out, mB, e1, e2);
        }
    }
    triangles.swap(out);
}

bool IsSphereLightMode(int mode)
{
    return mode == VozoreVar::kLightModeAlways || mode == VozoreVar::kLightModeVertex || mode == VozoreVar::kLightModeForwardBase;
}

// The active subshader of the material's shader, or null.
VozoreVar::SubShader* ActiveSubShader(Material& material, int* index = nullptr)
{
    Shader* shader = material.GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr || shader->GetRuntimeShader()->GetSubShaderCount() == 0)
        return nullptr;
    VozoreVar::RuntimeShader& runtime = *shader->GetRuntimeShader();
    if (index != nullptr)
        *index = runtime.activeSubShader;
    return &runtime.GetActiveSubShader();
}
}

std::vector<Vector3f> BuildSkyboxSphereDirections()
{
    const Vector3f px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1), nz(0, 0, -1);
    std::vector<Vector3f> triangles;
    Push(triangles, py, nz, px);
    Push(triangles, py, px, pz);
    Push(triangles, py, pz, nx);
    Push(triangles, py, nx, nz);
    Push(triangles, ny, px, nz);
    Push(triangles, ny, pz, px);
    Push(triangles, ny, nx, pz);
    Push(triangles, ny, nz, nx);
    for (int pass = 0; pass < 3; ++pass)
    {
        std::vector<Vector3f> out;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        {
            const Vector3f a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            const Vector3f mab = Mid(a, b), mac = Mid(a, c), mbc = Mid(b, c);
            Push(out, a, mab, mac);
            Push(out, mab, b, mbc);
            Push(out, mbc, mac, mab);
            Push(out, c, mac, mbc);
        }
        triangles.swap(out);
    }
    RefineNearHorizon(triangles, 0.5f);
    RefineNearHorizon(triangles, 0.25f);
    return triangles;
}

GfxBuffer* GetSkyboxCubeVertexBuffer()
{
    if (s_CubeBuffer != nullptr)
        return s_CubeBuffer;
    static const float kCorners[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    };
    static const int kCorner[6] = {0, 1, 2, 0, 2, 3};
    static const float kUV[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};
    CubeVertex vertices[36];
    for (int face = 0; face < 6; ++face)
    {
        for (int v = 0; v < 6; ++v)
        {
            CubeVertex& out = vertices[face * 6 + v];
            std::memcpy(out.position, kCorners[face][kCorner[v]], sizeof(out.position));
            out.color = 0xFFFFFFFFu;
            out.uv[0] = kUV[v][0];
            out.uv[1] = kUV[v][1];
        }
    }
    GfxDevice& device = GetGfxDevice();
    s_CubeBuffer = device.CreateVertexBuffer();
    if (s_CubeBuffer != nullptr)
        device.UpdateBuffer(s_CubeBuffer, GfxBuffer::kUsageStatic, 0, sizeof(vertices), vertices, 0);
    return s_CubeBuffer;
}

GfxBuffer* GetSkyboxSphereVertexBuffer()
{
    if (s_SphereBuffer != nullptr)
        return s_SphereBuffer;
    const std::vector<Vector3f> directions = BuildSkyboxSphereDirections();
    std::vector<SphereVertex> vertices(directions.size());
    for (size_t i = 0; i < directions.size(); ++i)
    {
        const Vector3f& d = directions[i];
        vertices[i] = SphereVertex{{d.x, d.y, d.z}, 0xFFFFFFFFu, {d.x, d.y, d.z}};
    }
    GfxDevice& device = GetGfxDevice();
    s_SphereBuffer = device.CreateVertexBuffer();
    if (s_SphereBuffer == nullptr)
        return nullptr;
    device.UpdateBuffer(s_SphereBuffer, GfxBuffer::kUsageStatic, 0, vertices.size() * sizeof(SphereVertex), vertices.data(), 0);
    s_SphereVertexCount = static_cast<int>(vertices.size());
    return s_SphereBuffer;
}

int GetSkyboxSphereVertexCount() { return s_SphereVertexCount; }

void ReleaseSkyboxBuffers()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (s_CubeBuffer != nullptr)
        device.DeleteBuffer(s_CubeBuffer);
    if (s_SphereBuffer != nullptr)
        device.DeleteBuffer(s_SphereBuffer);
    s_CubeBuffer = s_SphereBuffer = nullptr;
    s_SphereVertexCount = 0;
}

Material* GetSkyboxComponentMaterial()
{
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void SetupSkyboxSunLight(GfxDevice& device)
{
    Vector3f direction(0, 0, -1);
    ColorRGBAf color(0, 0, 0, 0);
    RenderSettings* settings = GetRenderSettings();
    if (Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
    {
        const SharedLightData& data = sun->GetLightData();
        direction = data.m_LocalToWorld.MultiplyVector3(Vector3f(0, 0, -1));
        if (GetReflectionProbeRenderDepth() == 0)
            color = data.m_RenderRecord.color;
    }
    SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    SetBuiltinVector(device, "_LightColor0", Vector4f(color.r, color.g, color.b, color.a));
    // No ambient on the sky: the harmonics values of an all-zero probe.
    static const char* const kHarmonics[] = {"palvo_SHAr", "palvo_SHAg", "palvo_SHAb", "palvo_SHBr", "palvo_SHBg", "palvo_SHBb", "palvo_SHC"};
    for (const char* name : kHarmonics)
        SetBuiltinVector(device, name, Vector4f(0, 0, 0, 0));
    // Nor any vertex lights.
    GlobalShaderState& global = GetGlobalShaderState();
    LightShaderState state{global.keywords, global.properties};
    SetupVertexLitLights(0, nullptr, state, device);
}

void DrawSkyboxFace(Material& material, int face)
{
    GfxBuffer* buffer = GetSkyboxCubeVertexBuffer();
    int subShaderIndex = 0;
    VozoreVar::SubShader* subShader = ActiveSubShader(material, &subShaderIndex);
    if (buffer == nullptr || subShader == nullptr || face < 0 || face >= subShader->GetPassCount())
        return;
    if (subShader->GetPass(face).GetKind() != VozoreVar::kPassNormal)
        return;
    const VertexChannelBindings* bindings = material.SetPass(face, GetGlobalShaderState(), subShaderIndex);
    if (bindings == nullptr)
        return;
    const VertexStreamSource stream = {buffer, sizeof(CubeVertex)};
    const DrawBuffersRange range = {kPrimitiveTriangles, 0, 0, 0, static_cast<uint32_t>(6 * face), 6, 0};
    GetGfxDevice().DrawBuffers(nullptr, &stream, 1, &range, 1, SkyboxDeclaration(2), *bindings);
}

void DrawSkyboxSphere(Material& material)
{
    int subShaderIndex = 0;
    VozoreVar::SubShader* subShader = ActiveSubShader(material, &subShaderIndex);
    if (subShader == nullptr)
        return;
    for (int i = 0; i < subShader->GetPassCount(); ++i)
    {
        VozoreVar::Pass& pass = subShader->GetPass(i);
        if (!IsSphereLightMode(pass.GetState().lightMode) || pass.GetKind() != VozoreVar::kPassNormal)
            continue;
        GfxBuffer* buffer = GetSkyboxSphereVertexBuffer();
        if (buffer == nullptr)
            return;
        const VertexChannelBindings* bindings = material.SetPass(i, GetGlobalShaderState(), subShaderIndex);
        if (bindings == nullptr)
            continue;
        const VertexStreamSource stream = {buffer, sizeof(SphereVertex)};
        const DrawBuffersRange range = {kPrimitiveTriangles, 0, 0, 0, 0, static_cast<uint32_t>(s_SphereVertexCount), 0};
        GetGfxDevice().DrawBuffers(nullptr, &stream, 1, &range, 1, SkyboxDeclaration(3), *bindings);
    }
}

void DrawSkybox(Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    GfxDeviceMatricesScope keepMatrices(device);
    const Vector3f position = camera.GetPosition();
    Matrix4x4f world;
    if (camera.GetStereoEnabled())
    {
        const float s = camera.GetFar() * 0.99f * 0.57735026f;
        world.SetScale(Vector3f(s, s, s));
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
        device.SetWorldMatrix(world);
    }
    else
    {
        const float nearPlane = camera.GetNear() * 0.01f;
        const float farPlane = camera.GetFar() * 10.0f;
        world.SetScale(Vector3f(farPlane, farPlane, farPlane));
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
        device.SetWorldMatrix(world);
        Matrix4x4f projection;
        if (camera.GetOrthographic())
            projection.SetIdentity();
        else
            projection = camera.CalculateProjection(nearPlane, farPlane);
        // No far plane: depth tends to just inside 1 at infinity.
        uint32_t bits = 0xBF7FFFEFu;
        std::memcpy(&projection.Get(2, 2), &bits, sizeof(float));
        projection.Get(3, 2) = -1.0f;
        projection.Get(2, 3) = -1.999999f * nearPlane;
        device.SetProjectionMatrix(projection);
    }
    SetupSkyboxSunLight(device);
    int subShaderIndex = 0;
    VozoreVar::SubShader* subShader = ActiveSubShader(*material, &subShaderIndex);
    if (subShader == nullptr)
        return;
    const bool litShader = material->GetShader()->GetRuntimeShader()->hasLitPasses;
    if (subShader->GetPassCount() == 6 && !litShader)
    {
        for (int face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    }
    else
    {
        DrawSkyboxSphere(*material);
    }
}
