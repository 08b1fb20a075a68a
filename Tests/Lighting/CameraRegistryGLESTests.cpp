// The camera registry on the GLES device of real headless contexts: a render texture that lets
// its surfaces go reaches the camera drawing into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace camera_registry_gles
{
class CameraRegistryGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        GetCameraRegistry() = CameraRegistry();
        LoggedLines().clear();
    }
    void TearDown() override
    {
        GetCameraRegistry() = CameraRegistry();
        ObjectModelTest::TearDown();
        RenderTextureSurfaceMap::Destroy();
        DestroyTestDeviceGLES(device);
    }
    GfxDeviceGLES* device = nullptr;
};
}

using namespace camera_registry_gles;

TEST_F(CameraRegistryGLESTest, ReleasingTheSurfacesOfAnOffscreenCamerasTargetPutsItOnTheScreen)
{
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    texture->SetWidth(8);
    texture->SetHeight(8);
    ASSERT_TRUE(texture->Create());
    ASSERT_TRUE(texture->IsCreated());

    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    camera->ResetToDefaults();
    go->AddComponentInternal(camera);
    go->Activate();
    camera->OnAfterLoad(0);
    camera->SetTargetTexture(texture);
    CameraRegistry& registry = GetCameraRegistry();
    ASSERT_EQ(registry.GetOffscreenCameras(), (std::vector<int32_t>{camera->GetInstanceID()}));
    ASSERT_NE(camera->GetTargetColorSurface(0), nullptr);

    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Releasing render texture that is set as Camera.targetTexture!"}));
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_TRUE(registry.GetOffscreenCameras().empty());
    EXPECT_EQ(registry.GetOnscreenCameras(), (std::vector<int32_t>{camera->GetInstanceID()}));
    EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyObjectLowLevel(go);
}
