// What the managed camera class does when the engine fires its events, what the image-effect
// attributes tell the engine about a script filter, and the GUI's layout stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace camera_callback_tests
{
using namespace kovra::vm::translated;
using Lines = std::vector<std::string>;

class CameraCallbacks : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        TakeProbeLines();
    }
    void TearDown() override
    {
        // The delegates are the class's statics: a test leaves none subscribed.
        auto* statics = StaticFields<PalvoEngine_Camera_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Camera));
        statics->onPreCull = nullptr;
        statics->onPreRender = nullptr;
        statics->onPostRender = nullptr;
        EngineApiTest::TearDown();
    }

    static PalvoEngine_Camera_CameraCallback* Callback(uint32_t method)
    {
        return As<PalvoEngine_Camera_CameraCallback>(NewDelegate(kovra::ids::kType_PalvoEngine_Camera_CameraCallback, nullptr, method));
    }

    static Camera* NewCamera(const char* name)
    {
        std::string error;
        auto* camera = static_cast<Camera*>(AddComponentByName(*NewGameObject(name), "Camera", &error));
        EXPECT_NE(camera, nullptr) << error;
        return camera;
    }

    // What the engine's render loop does around culling and rendering: 0 pre-cull, 1 pre-render,
    // 2 post-render.
    static void Fire(Camera* camera, int event)
    {
        const ScriptingHooks* hooks = GetScriptingHooks();
        ASSERT_NE(hooks, nullptr);
        ASSERT_NE(hooks->fireCameraEvent, nullptr);
        hooks->fireCameraEvent(camera, event);
    }
};

TEST_F(CameraCallbacks, EachEventCallsItsDelegateWithTheCameraInSubscriptionOrder)
{
    Camera* camera = NewCamera("Eye");
    // No subscriber: nothing happens on the managed side.
    for (int event = 0; event < 3; ++event)
        Fire(camera, event);
    EXPECT_TRUE(TakeProbeLines().empty());
    EXPECT_TRUE(LoggedLines().empty());

    auto* statics = StaticFields<PalvoEngine_Camera_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Camera));
    statics->onPreCull = Callback(kovra::ids::kMethod_ScriptTests_CameraWatcher_PreCull);
    statics->onPreRender = Callback(kovra::ids::kMethod_ScriptTests_CameraWatcher_PreRender);
    // Two subscribers run in the order they subscribed.
    statics->onPostRender = As<PalvoEngine_Camera_CameraCallback>(System_Delegate_Combine(
        As<System_Delegate>(Callback(kovra::ids::kMethod_ScriptTests_CameraWatcher_PostRender)),
        As<System_Delegate>(Callback(kovra::ids::kMethod_ScriptTests_CameraWatcher_Second)), nullptr));
    Fire(camera, 0);
    EXPECT_EQ(TakeProbeLines(), (Lines{"PreCull Eye"}));
    Fire(camera, 1);
    EXPECT_EQ(TakeProbeLines(), (Lines{"PreRender Eye"}));
    Fire(camera, 2);
    EXPECT_EQ(TakeProbeLines(), (Lines{"PostRender Eye", "Second Eye"}));

    // Each delegate belongs to its event only.
    statics->onPreRender = nullptr;
    Fire(camera, 1);
    Fire(NewCamera("Other"), 0);
    EXPECT_EQ(TakeProbeLines(), (Lines{"PreCull Other"}));
}

// The two attributes on a script's OnRenderImage: the opaque one puts the filter into the
// camera's opaque list, the other marks it as ending an HDR chain.
TEST_F(CameraCallbacks, TheImageEffectAttributesChooseTheFilterListAndTheLdrFlag)
{
    InstallImageEffectsHook();
    struct Uninstall
    {
        ~Uninstall() { UninstallImageEffectsHook(); }
    } uninstall;
    Camera* camera = NewCamera("Eye");
    Palvo::GameObject& go = *camera->GetGameObjectPtr();
    std::string error;
    for (int32_t type : {kovra::ids::kType_ScriptTests_ImageFilterProbe, kovra::ids::kType_ScriptTests_OpaqueFilterProbe, kovra::ids::kType_ScriptTests_ToLdrFilterProbe})
        ASSERT_NE(AddComponentWithScriptClass(go, MonoBehaviour::kClassID, ClassOf(type), &error), nullptr) << error;
    const ImageFilters& lists = *GetRenderLoopImageFilters(*camera->GetRenderLoop());
    ASSERT_EQ(lists.GetOpaqueFilters().size(), 1u);
    ASSERT_EQ(lists.GetFinalFilters().size(), 2u);
    const ImageFilter opaque = lists.GetOpaqueFilters()[0];
    EXPECT_TRUE(opaque.opaque);
    EXPECT_FALSE(opaque.transformsToLDR);
    EXPECT_EQ(opaque.component, go.GetComponentPtrAtIndex(3));
    const ImageFilter plain = lists.GetFinalFilters()[0];
    const ImageFilter toLdr = lists.GetFinalFilters()[1];
    EXPECT_EQ(plain.component, go.GetComponentPtrAtIndex(2));
    EXPECT_FALSE(plain.transformsToLDR);
    EXPECT_EQ(toLdr.component, go.GetComponentPtrAtIndex(4));
    EXPECT_TRUE(toLdr.transformsToLDR);
    EXPECT_FALSE(toLdr.opaque);
    DestroyObjectImmediate(&go);
}

// LayoutStack is the class library's stack with its default capacity of 16, and nothing more.
TEST_F(CameraCallbacks, TheLayoutStackIsAPlainStack)
{
    auto* stack = As<PalvoEngine_LayoutStack>(NewObject(kovra::ids::kType_PalvoEngine_LayoutStack));
    PalvoEngine_LayoutStack__ctor(stack, nullptr);
    ASSERT_NE(stack->_array, nullptr);
    EXPECT_EQ(stack->_array->length, 16u);
    EXPECT_EQ(System_Collections_Stack_get_Count(stack, nullptr), 0);
    EXPECT_EQ(RaisedText([&] { System_Collections_Stack_Pop(stack, nullptr); }), "InvalidOperationException: Stack empty.");
    std::vector<System_Object*> pushed;
    for (int i = 0; i < 17; ++i)
    {
        pushed.push_back(reinterpret_cast<System_Object*>(BoxValue(ClassOf(kovra::ids::kType_System_Int32), i)));
        System_Collections_Stack_Push(stack, pushed.back(), nullptr);
    }
    EXPECT_EQ(stack->_array->length, 32u) << "doubled when full";
    EXPECT_EQ(System_Collections_Stack_Peek(stack, nullptr), pushed.back());
    for (int i = 16; i >= 0; --i)
        EXPECT_EQ(System_Collections_Stack_Pop(stack, nullptr), pushed[size_t(i)]) << i;
    EXPECT_EQ(System_Collections_Stack_get_Count(stack, nullptr), 0);
    EXPECT_EQ(RaisedText([&] { System_Collections_Stack__ctor_Int32(stack, -1, nullptr); }).rfind("ArgumentOutOfRangeException", 0), 0u);
}
}
