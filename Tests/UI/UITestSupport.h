#pragma once
// Canvases on the recording device: the object model with a scene, a screen, a one-pass shader
// named "UI/Default" in the script mapper, and helpers that make canvases, elements and their quads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Camera/RenderLoopTestSupport.h"

namespace ui_test
{
// A quad of two triangles over a rectangle at depth z, without colours or normals unless asked.
struct QuadOptions
{
    float z = 0.0f;
    bool colors = false;
    bool normals = false;
};

inline Mesh* MakeQuadMesh(const Rectf& r, const QuadOptions& options = QuadOptions())
{
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[4] = {{r.x, r.y, options.z}, {r.x + r.width, r.y, options.z}, {r.x, r.y + r.height, options.z},
                                   {r.x + r.width, r.y + r.height, options.z}};
    mesh->SetVertices(positions, 4);
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    mesh->SetUVs(0, uv, 2, 4);
    if (options.colors)
    {
        const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
        mesh->SetColors32(colors, 4);
    }
    if (options.normals)
    {
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh->SetNormals(normals, 4);
    }
    const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

// What a canvas drew or emitted, read from its draw data.
struct SubBatchView
{
    uint32_t firstIndexByte, indexCount, baseVertex, vertexCount;
    bool operator==(const SubBatchView& o) const
    {
        return firstIndexByte == o.firstIndexByte && indexCount == o.indexCount && baseVertex == o.baseVertex && vertexCount == o.vertexCount;
    }
};
}  // namespace ui_test

class CanvasTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        UseScreen(1024, 768);
        uiShader = MakePassShader("UI/Default", {""}, "", "Transparent");
        material = NewUIMaterial();
    }
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        RenderLoopTest::TearDown();
    }

    void UseScreen(int width, int height)
    {
        static int screenWidth, screenHeight;
        screenWidth = width;
        screenHeight = height;
        if (GetScreenManagerPtr() != nullptr)
            DestroyScreenManager();
        SetScreenManagerFactory([]() { return new ScreenManager(screenWidth, screenHeight); });
        CreateScreenManager();
    }

    Material* NewUIMaterial() { return Material::CreateMaterial(uiShader, 0); }

    // A game object with a rectangle transform under parent (local values kept), active.
    UI::RectTransform* Node(const char* name, Transform* parent = nullptr, bool active = true)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        auto* rect = NewObjectWithInstanceID<UI::RectTransform>(kMemBaseObject);
        rect->ResetToDefaults();
        go->AddComponentInternal(rect);
        if (active)
            go->Activate();
        if (parent != nullptr)
            rect->SetParent(parent, kKeepLocalValues);
        return rect;
    }

    template<class T>
    T* Add(Transform& node)
    {
        T* component = NewObjectWithInstanceID<T>(kMemBaseObject);
        node.GetGameObject().AddComponentInternal(component);
        component->OnAfterLoad(4);
        return component;
    }

    // A canvas of that stored mode on a node of its own.
    UI::Canvas* MakeCanvas(const char* name, int mode, Transform* parent = nullptr)
    {
        UI::RectTransform* node = Node(name, parent);
        UI::Canvas* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        canvas->SetStoredRenderMode(mode);
        node->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        return canvas;
    }

    static Transform& TransformOf(const Palvo::Component& c) { return *static_cast<Transform*>(c.GetGameObject().FindTransform()); }
    static UI::RectTransform& RectOf(const Palvo::Component& c) { return *static_cast<UI::RectTransform*>(c.GetGameObject().FindTransform()); }

    // An element under parent with a quad over rect (in its own space), the material, a texture id
    // and a colour.
    UI::CanvasRenderer* Element(const char* name, Transform& parent, const Rectf& rect, Material* with = nullptr,
                                const ui_test::QuadOptions& options = ui_test::QuadOptions())
    {
        UI::RectTransform* node = Node(name, &parent);
        UI::CanvasRenderer* renderer = Add<UI::CanvasRenderer>(*node);
        renderer->SetMesh(ui_test::MakeQuadMesh(rect, options));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(with != nullptr ? with : material, 0);
        return renderer;
    }

    // The batch update of the frame for one canvas, its jobs to completion.
    static void Update(UI::Canvas& canvas)
    {
        canvas.UpdateBatches(false);
        canvas.GetDrawData().WaitForJobs();
    }

    static std::vector<ui_test::SubBatchView> SubBatches(UI::Canvas& canvas)
    {
        std::vector<ui_test::SubBatchView> out;
        UI::CanvasDrawData& data = canvas.GetDrawData();
        for (int i = 0; i < data.GetSubBatchesInUse(); ++i)
        {
            const DrawBuffersRange& r = data.GetSubBatch(i).range;
            out.push_back(ui_test::SubBatchView{r.firstIndexByte, r.indexCount, r.baseVertex, r.vertexCount});
        }
        return out;
    }

    // The bytes the last geometry job wrote into the buffer (from its mapping's end).
    template<class T>
    std::vector<T> Written(const GfxBuffer* buffer)
    {
        std::vector<T> out;
        for (const GfxCall& call : device.CallsOf(kGfxOpEndBufferWrite))
        {
            if (call.Address(0) != buffer)
                continue;
            const std::vector<uint8_t>& bytes = call.Bytes(call.args.size() - 1);
            out.resize(bytes.size() / sizeof(T));
            std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        }
        return out;
    }

    Shader* uiShader = nullptr;
    Material* material = nullptr;
};
