// Mouse-event dispatch through the runtime: real cameras and input, the physics queries answered by
// doubles that say which object lies under the pointer for which camera, and recorder scripts that
// log each message they receive, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/InternalCalls.h"

namespace mouse_event_tests
{
using namespace kovra::vm::translated;

// Answers, for the camera whose ray starts at that x, the object under the pointer.
class RaycastDouble : public IRaycast
{
public:
    int IntersectSegments(const RaycastSegment*, int, SegmentHit*, uint32_t, bool, int, int, bool) override { return 0; }
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t, int) override
    {
        distances.push_back(maxDistance);
        for (size_t i = 0; i < origins.size(); ++i)
            if (std::fabs(ray.m_Origin.x - origins[i]) < 0.5f && targets[i] != nullptr)
            {
                hit.faceID = int32_t(i) + 1;
                return true;
            }
        return false;
    }
    void RaycastAll(const Ray&, dynamic_array<RaycastHit, alignof(RaycastHit)>&, float, uint32_t, int) override {}
    Palvo::GameObject* GetHitGameObject(const RaycastHit& hit) override { return targets[size_t(hit.faceID - 1)]; }

    std::vector<float> origins;
    std::vector<Palvo::GameObject*> targets;
    std::vector<float> distances;
};

class Physics2DDouble : public IPhysics2D
{
public:
    void StepFixed() override {}
    void Interpolate() override {}
    KovraObject* CreateCollision2D(const void*) override { return nullptr; }
    bool RaycastIntersection(const Vector3f& origin, const Vector3f&, int, RaycastHit2D&, float) override { return std::fabs(origin.x - x) < 0.5f && target; }
    Palvo::GameObject* GetHitGameObject(const RaycastHit2D&) override { return target; }
    int CircleCastBatch(const CircleCastCommand2D*, int, CircleCastResult2D*, int, int, int) override { return 0; }
    float x = 0.0f;
    Palvo::GameObject* target = nullptr;
};

// The GUI layer's hit test: in this program it answers the element the test names, else what the
// engine's call answers (no component is a GUI element yet).
PalvoEngine_GUIElement* s_GUIElement = nullptr;
kovra::icalls::PalvoEngine_GUILayer_INTERNAL_CALL_HitTest_ftn s_EngineHitTest = nullptr;
PalvoEngine_GUIElement* HitTestDouble(PalvoEngine_GUILayer* layer, PalvoEngine_Vector3* position)
{
    if (s_GUIElement != nullptr)
        return s_GUIElement;
    return s_EngineHitTest != nullptr ? s_EngineHitTest(layer, position) : nullptr;
}
void RegisterHitTestDouble()
{
    const char* name = "PalvoEngine.GUILayer::INTERNAL_CALL_HitTest";
    auto engine = reinterpret_cast<kovra::icalls::PalvoEngine_GUILayer_INTERNAL_CALL_HitTest_ftn>(kovra::vm::InternalCalls::Resolve(name));
    if (engine != &HitTestDouble)
        s_EngineHitTest = engine;
    ScriptingAddInternalCall(name, PalvoEngine_GUILayer_INTERNAL_CALL_HitTest, &HitTestDouble);
}
EngineCallRegistrar s_HitTestDouble(&RegisterHitTestDouble);

class MouseEvents : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
        CreateScreenManager();
        GetCameraRegistry() = CameraRegistry();
        input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerByIndex(kInputManager, input);
        input->SetMousePosition(Vector2f(150.0f, 200.0f));
        savedPhysics2D = GetIPhysics2D();
        SetIRaycast(&raycast);
        SetIPhysics2D(&physics2D);
        s_GUIElement = nullptr;
        Log() = nullptr;
    }
    void TearDown() override
    {
        s_GUIElement = nullptr;
        SetIRaycast(nullptr);
        SetIPhysics2D(savedPhysics2D);
        SetManagerByIndex(kInputManager, nullptr);
        DestroyObjectLowLevel(input);
        GetCameraRegistry() = CameraRegistry();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        EngineApiTest::TearDown();
    }

    static System_String*& Log()
    {
        return StaticFields<ScriptTests_MouseRecorder_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_MouseRecorder))->log;
    }
    // What the recorders heard since the last call.
    static std::string Heard()
    {
        const std::string heard = Log() != nullptr ? Text(Log()) : "";
        Log() = nullptr;
        return heard;
    }

    // A camera at (x, 0, -10) looking along z, drawn at that depth.
    Camera* NewCamera(const char* name, float x, float depth)
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", "Camera", nullptr);
        static_cast<Transform*>(go->FindTransform())->SetLocalPosition(Vector3f(x, 0.0f, -10.0f));
        auto* camera = static_cast<Camera*>(go->FindComponentOfExactClass(Camera::kClassID));
        camera->SetDepth(depth);
        go->SetActive(false);
        go->SetActive(true);
        return camera;
    }
    // A game object with a recorder script, hit by the camera at x.
    Palvo::GameObject* NewTarget(const char* name, float cameraX = 0.0f)
    {
        Palvo::GameObject* go = NewGameObject(name);
        std::string error;
        EXPECT_NE(AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "MouseRecorder"), &error), nullptr)
            << error;
        raycast.origins.push_back(cameraX);
        raycast.targets.push_back(nullptr);
        return go;
    }
    // The object the camera at x sees this frame (null: nothing).
    void Under(float cameraX, Palvo::GameObject* go)
    {
        for (size_t i = 0; i < raycast.origins.size(); ++i)
            if (raycast.origins[i] == cameraX)
                raycast.targets[i] = nullptr;
        raycast.origins.push_back(cameraX);
        raycast.targets.push_back(go);
    }
    enum Button
    {
        kUp,
        kHeld,
    };
    // One dispatch as the player loop makes it, the button pressed or released before it.
    void Frame(Button button = kUp)
    {
        if ((button == kHeld) != input->GetMouseButton(0))
            input->SetKeyState(323, button == kHeld);
        PalvoEngine_SendMouseEvents_DoSendMouseEvents(1, nullptr);
        input->ClearFrameInput();
    }

    InputManager* input = nullptr;
    RaycastDouble raycast;
    Physics2DDouble physics2D;
    IPhysics2D* savedPhysics2D = nullptr;
};

TEST_F(MouseEvents, HoveringEntersStaysAndExitsOnce)
{
    NewCamera("Eye", 0.0f, 0.0f);
    Palvo::GameObject* a = NewTarget("A");
    Under(0.0f, a);
    Frame();
    EXPECT_EQ(Heard(), "A:OnMouseEnter A:OnMouseOver ");
    Frame();
    Frame();
    EXPECT_EQ(Heard(), "A:OnMouseOver A:OnMouseOver ");
    Under(0.0f, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(Heard(), "A:OnMouseExit ");
}

TEST_F(MouseEvents, PressAndReleaseOverTheSameObjectIsAClick)
{
    NewCamera("Eye", 0.0f, 0.0f);
    Palvo::GameObject* a = NewTarget("A");
    Under(0.0f, a);
    Frame(kHeld);
    EXPECT_EQ(Heard(), "A:OnMouseDown A:OnMouseEnter A:OnMouseOver ");
    Frame(kHeld);
    Frame(kHeld);
    EXPECT_EQ(Heard(), "A:OnMouseDrag A:OnMouseOver A:OnMouseDrag A:OnMouseOver ");
    Frame(kUp);
    EXPECT_EQ(Heard(), "A:OnMouseUpAsButton A:OnMouseUp A:OnMouseOver ");
    Frame(kUp);
    EXPECT_EQ(Heard(), "A:OnMouseOver ") << "the press was forgotten";
}

TEST_F(MouseEvents, ReleasingOverAnotherObjectIsNoClick)
{
    NewCamera("Eye", 0.0f, 0.0f);
    Palvo::GameObject* a = NewTarget("A");
    Palvo::GameObject* b = NewTarget("B");
    Under(0.0f, a);
    Frame(kHeld);
    EXPECT_EQ(Heard(), "A:OnMouseDown A:OnMouseEnter A:OnMouseOver ");
    Under(0.0f, b);
    Frame(kHeld);
    EXPECT_EQ(Heard(), "A:OnMouseDrag A:OnMouseExit B:OnMouseEnter B:OnMouseOver ");
    Frame(kUp);
    EXPECT_EQ(Heard(), "A:OnMouseUp B:OnMouseOver ");
    Under(0.0f, nullptr);
    Frame();
    EXPECT_EQ(Heard(), "B:OnMouseExit ");
}

// A later camera that hits nothing hides an earlier camera's hit when it clears colour (flags 1 or
// 2), in 3D and 2D alike; one clearing depth only (3) or nothing (4) leaves it.
TEST_F(MouseEvents, LaterCamerasThatClearHideEarlierHits)
{
    struct Case
    {
        int clearFlags;
        const char* heard;
    };
    const Case cases[] = {{1, ""}, {2, ""}, {3, "A:OnMouseEnter A:OnMouseOver F:OnMouseEnter F:OnMouseOver "}, {4, "A:OnMouseEnter A:OnMouseOver F:OnMouseEnter F:OnMouseOver "}};
    Camera* early = NewCamera("Early", 0.0f, 0.0f);
    Camera* late = NewCamera("Late", 100.0f, 1.0f);
    early->SetClearFlags(1);
    Palvo::GameObject* a = NewTarget("A");
    Palvo::GameObject* flat = NewGameObject("F");
    std::string error;
    AddComponentWithScriptClass(*flat, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "MouseRecorder"), &error);
    Under(0.0f, a);
    physics2D.x = 0.0f;
    physics2D.target = flat;
    for (const Case& c : cases)
    {
        late->SetClearFlags(c.clearFlags);
        Frame();
        EXPECT_EQ(Heard(), c.heard) << "clear flags " << c.clearFlags;
        Under(0.0f, nullptr);
        physics2D.target = nullptr;
        Frame();
        Heard();
        Under(0.0f, a);
        physics2D.target = flat;
    }
}

// A camera with event mask 0 casts no ray but still finds GUI elements; a camera drawing into a
// texture takes no part at all.
TEST_F(MouseEvents, EventMaskZeroKeepsGUIElementsAndTextureCamerasAreSkipped)
{
    Palvo::GameObject* layered = CreateGameObject("Eye", "Transform", "Camera", "GUILayer", nullptr);
    static_cast<Transform*>(layered->FindTransform())->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    auto* eye = static_cast<Camera*>(layered->FindComponentOfExactClass(Camera::kClassID));
    layered->SetActive(false);
    layered->SetActive(true);
    eye->SetEventMask(0);
    Palvo::GameObject* badge = NewTarget("Badge");
    Under(0.0f, badge);
    s_GUIElement = Wrapper<PalvoEngine_GUIElement>(badge->FindTransform());
    Frame();
    EXPECT_EQ(Heard(), "Badge:OnMouseEnter Badge:OnMouseOver ");
    EXPECT_TRUE(raycast.distances.empty()) << "no ray with event mask 0";

    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    eye->SetTargetTexture(texture);
    eye->SetEventMask(0xFFFFFFFFu);
    Frame();
    EXPECT_EQ(Heard(), "Badge:OnMouseExit ");
    EXPECT_TRUE(raycast.distances.empty());
    eye->SetTargetTexture(nullptr);
    DestroyObjectLowLevel(texture);
}

// The query reaches the far plane: (far - near) / z of the ray's direction, its size when the camera
// turns away from z (60 degrees: z = 0.5). (A direction of no z at all, infinity, no camera's
// rounding reaches.)
TEST_F(MouseEvents, RaysQueryAsFarAsTheFarPlaneAlongTheirDirection)
{
    Camera* eye = NewCamera("Eye", 0.0f, 0.0f);
    Frame();
    ASSERT_EQ(raycast.distances.size(), 1u);
    const float span = eye->GetFar() - eye->GetNear();
    EXPECT_EQ(raycast.distances[0], span);
    static_cast<Transform*>(eye->GetGameObject().FindTransform())->SetLocalRotation(Quaternionf(0.0f, 0.5f, 0.0f, 0.8660254f));
    Frame();
    ASSERT_EQ(raycast.distances.size(), 2u);
    EXPECT_NEAR(raycast.distances[1], 2.0f * span, 1e-3f * span);
}

// After the GUI used the mouse the next dispatch sees nothing: exits and releases; then hits again.
TEST_F(MouseEvents, AfterTheGUIUsedTheMouseNothingIsUnderThePointer)
{
    NewCamera("Eye", 0.0f, 0.0f);
    Palvo::GameObject* a = NewTarget("A");
    Under(0.0f, a);
    Frame(kHeld);
    Heard();
    PalvoEngine_SendMouseEvents_SetMouseMoved(nullptr);
    input->SetKeyState(323, false);
    Frame(kUp);
    EXPECT_EQ(Heard(), "A:OnMouseUp A:OnMouseExit ");
    Frame();
    EXPECT_EQ(Heard(), "A:OnMouseEnter A:OnMouseOver ");
}
}
