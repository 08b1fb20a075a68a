#pragma once

#include <memory>
#include <set>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Transform/TransformTestSupport.h"

// A screen whose size follows every immediate resolution change, as a window's would.
class ResizableTestScreen : public ScreenManager
{
public:
    ResizableTestScreen(int width, int height) : ScreenManager(width, height) {}
    bool SetResolutionImmediate(int width, int height, bool, int) override
    {
        m_Width = width;
        m_Height = height;
        return true;
    }
};

// Cameras on game objects over a 300 x 400 screen (3:4), each test with an empty registry.
class CameraTest : public TransformTest
{
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        SetScreenManagerFactory([]() -> ScreenManager* { return new ResizableTestScreen(300, 400); });
        CreateScreenManager();
        GetCameraRegistry() = CameraRegistry();
    }
    void TearDown() override
    {
        GetCameraRegistry() = CameraRegistry();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        TransformTest::TearDown();
    }

    void SetScreenSize(int width, int height)
    {
        GetScreenManager().SetResolutionImmediate(width, height, false, 0);
    }

    // An active game object with a transform and a loaded camera at that depth.
    Camera* MakeCamera(const char* name, float depth = 0.0f, bool active = true)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->SetDepth(depth);
        go->AddComponentInternal(camera);
        if (active)
            go->Activate();
        camera->OnAfterLoad(0);
        return camera;
    }

    static Transform& GetTransform(Camera& camera) { return *static_cast<Transform*>(camera.GetGameObject().FindTransform()); }
};

// A renderer without a game object: a fixed world box on a layer.
class BoxRenderer : public BaseRenderer
{
public:
    BoxRenderer(const Vector3f& center, float extent, int32_t layer) : BaseRenderer(kRendererKindMesh), m_Layer(layer)
    {
        SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(extent, extent, extent)));
        Matrix4x4f m;
        m.SetTranslate(center);
        SetWorldMatrix(m, 0);
        SetWorldAABB(AABB(center, Vector3f(extent, extent, extent)));
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    int32_t GetLayer() const override { return m_Layer; }
    void Render(int, const VertexChannelBindings&) override {}
    void SetShadowFields(uint8_t castShadows, uint16_t lightmapIndex)
    {
        m_CastShadows = castShadows;
        m_LightmapIndex = lightmapIndex;
    }

private:
    int32_t m_Layer;
};

// Cameras over renderer-scene entries of boxes; the scene is emptied after each test.
class CameraSceneTest : public CameraTest
{
protected:
    void TearDown() override
    {
        RendererScene& scene = GetRendererScene();
        while (scene.GetCount() > 0)
            scene.RemoveRenderer(static_cast<int32_t>(scene.GetCount()) - 1);
        boxes.clear();
        CameraTest::TearDown();
    }

    int32_t AddBox(const Vector3f& center, float extent = 0.25f, int32_t layer = 0)
    {
        boxes.push_back(std::make_unique<BoxRenderer>(center, extent, layer));
        return GetRendererScene().AddRenderer(boxes.back().get());
    }

    // The renderers of the visible nodes, as the boxes' indices.
    std::set<size_t> VisibleBoxes(const CullResults& results) const
    {
        std::set<size_t> out;
        for (size_t i = 0; i < results.visibleNodes.size(); ++i)
        {
            for (size_t b = 0; b < boxes.size(); ++b)
            {
                if (results.visibleNodes[i].renderer == boxes[b].get())
                    out.insert(b);
            }
        }
        return out;
    }

    std::vector<std::unique_ptr<BoxRenderer>> boxes;
};
