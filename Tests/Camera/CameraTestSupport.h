#pragma once

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Transform/TransformTestSupport.h"

// Cameras on game objects over a 300 x 400 screen (3:4), each test with an empty registry.
class CameraTest : public TransformTest
{
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        SetScreenManagerFactory([]() { return new ScreenManager(300, 400); });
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
