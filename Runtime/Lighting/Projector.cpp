/*
 * Redraws the culled renderers that touch a projector's frustum with the projector's own material.
 * Registration lists the projector in the camera registry under a render queue; when its turn
 * comes, RenderRenderable builds the matrices once through CalculateMatrices, filters the visible
 * nodes by bounds and layer, and draws the remaining subsets with the material's passes.
 * CheckConsistency keeps the clip planes apart and the lens values off zero, which the matrix
 * maths relies on.
 */
#include "Runtime/Lighting/Projector.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(Projector)
PALVO_IMPLEMENT_TRANSFERS(Projector)

namespace
{
Matrix4x4f ProjectorMul(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // A point multiplied by the result goes through b first, then a.
    Matrix4x4f r = a;
    r *= b;
    return r;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Keeps the sign: -1e-9 becomes -1e-8.
float AwayFromZero(float v)
{
    if (std::fabs(v) >= 1e-8f)
        return v;
    // Zero itself becomes 1e-8, so the projection is not built from a zero angle, aspect or size.
    return v < 0.0f ? -1e-8f : 1e-8f;
}

void SetBuiltinMatrix(GfxDevice& device, const char* name, const Matrix4x4f& value)
{
    // A name that is no built-in matrix is skipped silently.
    int index = -1;
    if (FindBuiltinMatrixParam(name, &index))
        device.GetBuiltinParamValues().GetMatrix(index) = value;
}

bool IgnoresProjectors(Material* material)
{
    // An empty slot or a material without a loaded shader does not count as ignoring projectors,
    // so its subset is still drawn.
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    return shader != nullptr && shader->GetRuntimeShader() != nullptr && shader->GetRuntimeShader()->ignoreProjector;
}
}

Projector::Projector(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode) {}

Projector::~Projector()
{
    // The registry must not keep a pointer to a destroyed projector.
    if (m_RegisteredQueue >= 0)
        GetCameraRegistry().RemoveRenderable(this);
}

void Projector::InitializeClass()
{
    // Data saved under the old spelling loads into the field that Transfer now names by the new
    // one.
    RegisterRenamedField("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterRenamedField("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::ResetToDefaults()
{
    // These match the member initialisers in the header; m_Material is left as it is.
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers.m_Bits = 0;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // Orthographic planes may be negative or reversed, but CalculateMatrices divides by their
        // distance: near 5 and far 4.995 gives far 4.99.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane - m_NearClipPlane >= 0.0f ? m_NearClipPlane + 0.01f : m_NearClipPlane - 0.01f;
    }
    else
    {
        // The near plane is settled first because the far limit builds on it: 0 and 0 become 0.01
        // and 0.02.
        if (m_NearClipPlane < 0.01f)
            m_NearClipPlane = 0.01f;
        if (m_FarClipPlane < m_NearClipPlane + 0.01f)
            m_FarClipPlane = m_NearClipPlane + 0.01f;
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

void Projector::RegisterWithManager()
{
    CameraRegistry& registry = GetCameraRegistry();
    // Removing first keeps a repeated call from listing the projector twice.
    registry.RemoveRenderable(this);
    int32_t queue = 2501;
    if (Material* material = m_Material)
    {
        queue = material->GetActualRenderQueue();
        // A material at 2000 moves to the queue used without a material; another value, such as
        // 3000, is kept.
        if (queue == 2000)
            queue = 2501;
    }
    registry.AddRenderable(this, queue);
    m_RegisteredQueue = queue;
}

void Projector::UnregisterFromManager()
{
    GetCameraRegistry().RemoveRenderable(this);
    m_RegisteredQueue = -1;
}

Matrix4x4f Projector::GetProjectionMatrix() const
{
    Matrix4x4f p;
    if (!m_Orthographic)
        p.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    else
        p.SetOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio, -m_OrthographicSize, m_OrthographicSize,
                   m_NearClipPlane, m_FarClipPlane);
    return p;
}

ProjectorMatrices Projector::CalculateMatrices(Material* material) const
{
    ProjectorMatrices m;
    const Matrix4x4f p = GetProjectionMatrix();
    // Flips z between the transform's space, where the projector looks along +z, and the
    // projection's.
    const Matrix4x4f f = Scale(1.0f, 1.0f, -1.0f);
    Matrix4x4f v;
    v.SetIdentity();
    Palvo::GameObject* go = GetGameObjectPtr();
    if (Transform* t = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr)
        v = t->GetUnscaledWorldToLocal();
    const Matrix4x4f pf = ProjectorMul(p, f);
    // Halving x and y and adding half of w maps -1..1 to 0..1 after the divide: x = -w gives 0, x
    // = w gives 1.
    m.projector = ProjectorMul(ProjectorMul(Translate(0.5f, 0.5f, 0.0f), pf), ProjectorMul(Scale(0.5f, 0.5f, 1.0f), v));
    Matrix4x4f r;
    r.SetIdentity();
    // Row 0 now picks z, so x of the result is the depth along the view.
    r.Get(0, 0) = 0.0f;
    r.Get(0, 2) = 1.0f;
    // With far at 100, a depth of 50 gives 0.5.
    const float invFar = 1.0f / m_FarClipPlane;
    m.distance = ProjectorMul(ProjectorMul(r, Scale(invFar, invFar, invFar)), v);
    // With near 10 and far 110, a depth of 60 gives (60 - 10) / 100 = 0.5.
    const float b = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    m.clip = ProjectorMul(ProjectorMul(r, Scale(b, b, b)), ProjectorMul(Translate(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane), v));
    m.frustum = ProjectorMul(pf, v);
    m.material = material;
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    // Without a first sub-shader passCount keeps its 0 and nothing is drawn.
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr && shader->GetRuntimeShader()->GetSubShaderCount() > 0)
        m.passCount = shader->GetRuntimeShader()->GetSubShader(0).GetPassCount();
    return m;
}

void Projector::RenderRenderable(const CullResults& results, GlobalShaderState& state)
{
    Material* material = m_Material;
    if (material == nullptr || results.replacementShaderID != 0)
        return;
    Camera* camera = GetCameraRegistry().GetCurrentCamera();
    // The projector's own layer decides whether this camera shows it; the mask with 31 keeps the
    // shift in range.
    Palvo::GameObject* go = GetGameObjectPtr();
    if (camera == nullptr || go == nullptr || (camera->GetCullingMask() & (1u << (go->GetLayer() & 31))) == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const ProjectorMatrices m = CalculateMatrices(material);
    Plane planes[6];
    ExtractFrustumPlanes(m.frustum, planes);
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        if (!IntersectAABBPlanes(bounds, planes, 6))
            continue;
        if ((m_IgnoreLayers.m_Bits & (1u << (renderer->GetLayer() & 31))) != 0)
            continue;
        const Matrix4x4f& w = renderer->GetWorldMatrix();
        // The renderer's world matrix is folded in, so the shader can start from object-space
        // positions.
        SetBuiltinMatrix(device, "_Projector", ProjectorMul(m.projector, w));
        SetBuiltinMatrix(device, "_ProjectorDistance", ProjectorMul(m.distance, w));
        SetBuiltinMatrix(device, "_ProjectorClip", ProjectorMul(m.clip, w));
        SetDeviceWorldMatrixAndType(w, static_cast<int>(renderer->GetTransformType()));
        for (int pass = 0; pass < m.passCount; ++pass)
        {
            const VertexChannelBindings* channels = material->SetPass(pass, state, m.subShaderIndex);
            if (channels == nullptr)
                continue;
            // One pass setup serves all the renderer's slots; each slot's own material is only
            // asked whether it opts out.
            for (int k = 0; k < renderer->GetMaterialCount(); ++k)
            {
                PPtr<Material> slot;
                slot.SetInstanceID(renderer->GetMaterialID(k));
                if (IgnoresProjectors(slot))
                    continue;
                renderer->Render(renderer->GetSubsetIndex(k), *channels);
            }
        }
    }
    // The loop changed the world matrix for each drawn renderer, and later drawing expects the
    // former one.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
