// The render probe's internal calls: the renderer scene described, and its renderers drawn from
// the "Main Camera" node with each material's first pass.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/Mesh/Renderer.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void Emit(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

// The scene's renderers that are components, with their game object's name.
std::vector<std::pair<std::string, Renderer*>> SceneRenderers()
{
    std::vector<std::pair<std::string, Renderer*>> renderers;
    RendererScene& scene = GetRendererScene();
    const SceneNode* nodes = scene.GetNodes();
    for (uint32_t i = 0; i < scene.GetCount(); ++i)
        if (auto* renderer = dynamic_cast<Renderer*>(nodes[i].renderer); renderer != nullptr && renderer->GetGameObjectPtr() != nullptr)
            renderers.emplace_back(renderer->GetGameObject().GetName(), renderer);
    std::stable_sort(renderers.begin(), renderers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return renderers;
}

void RenderProbe_PrintRenderers()
{
    for (const auto& [name, renderer] : SceneRenderers())
    {
        const Mesh* mesh = nullptr;
        if (auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer))
            mesh = meshRenderer->GetCachedMesh();
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        char line[512];
        std::snprintf(line, sizeof(line), "RenderProbe renderer %s: %s, mesh %s, materials %d, bounds (%g,%g,%g) (%g,%g,%g)", name.c_str(),
                      Object::GetClassNameByID(renderer->GetClassID()), mesh != nullptr ? mesh->GetName() : "none",
                      renderer->GetMaterialCount(), static_cast<double>(c.x), static_cast<double>(c.y), static_cast<double>(c.z),
                      static_cast<double>(e.x), static_cast<double>(e.y), static_cast<double>(e.z));
        Emit(line);
    }
}

// The node of that name, active or not: the camera node is stored inactive.
Palvo::GameObject* FindGameObjectNamed(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, true);
    for (Object* object : objects)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<Palvo::GameObject*>(object);
    return nullptr;
}

// No camera draws the scene yet: the probe sets up the view the camera node stands for (world to
// its local space, z turned to look down -z) and a 60-degree perspective of the screen's aspect.
void RenderProbe_DrawRenderers()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (!IsGfxDevice() || screen == nullptr)
        return;
    Palvo::GameObject* cameraNode = FindGameObjectNamed("Main Camera");
    auto* cameraTransform = cameraNode != nullptr ? dynamic_cast<Transform*>(cameraNode->FindTransform()) : nullptr;
    if (cameraTransform == nullptr)
        return;
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();

    const float width = static_cast<float>(std::lround(screen->GetWidth()));
    const float height = static_cast<float>(std::lround(screen->GetHeight()));
    Matrix4x4f perspective;
    perspective.SetPerspective(60.0f, height > 0.0f ? width / height : 1.0f, 0.3f, 1000.0f);
    Matrix4x4f cameraView;
    cameraView.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    cameraView *= cameraTransform->ComputeWorldToLocalMatrix();
    device.SetProjectionMatrix(perspective);
    device.SetViewMatrix(cameraView);
    device.Clear(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);

    for (const auto& entry : SceneRenderers())
    {
        Renderer* renderer = entry.second;
        AABB bounds;
        renderer->GetWorldAABB(bounds);  // refreshes the world matrix of a moved renderer
        for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            PPtr<Material> reference;
            reference.SetInstanceID(renderer->GetMaterialID(slot));
            Material* material = reference;
            if (material == nullptr || material->GetPassCount() <= 0)
                continue;
            device.SetWorldMatrixAndType(renderer->GetWorldMatrix(), static_cast<int>(renderer->GetTransformType()));
            const VertexChannelBindings* bindings = material->SetPass(0, GetGlobalShaderState(), 0);
            if (bindings != nullptr)
                renderer->Render(renderer->GetSubsetIndex(slot), *bindings);
        }
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void RegisterRenderProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.RenderProbe::PrintRenderers", ScriptTests_RenderProbe_PrintRenderers, &RenderProbe_PrintRenderers);
    ScriptingAddInternalCall("ScriptTests.RenderProbe::DrawRenderers", ScriptTests_RenderProbe_DrawRenderers, &RenderProbe_DrawRenderers);
}

EngineCallRegistrar s_RenderProbeCalls(&RegisterRenderProbeCalls);
}
