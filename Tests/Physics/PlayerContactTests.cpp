// The sample bundle with ScriptTests.ContactProbe run by the player in this process, at a fixed
// 50 frames a second (a frame is one fixed step of 0.02 s), with the body class registered: once
// level0 is loaded, "World" (the probe's game object) is made a falling unit box on a body and a
// "Floor" box is added under it; the probe hears the landing once and the body comes to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/Palvo/NativeMessageScripting.h"
#include "Classes/PalvoAppController.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Platform/Application/PlatformApplication.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
float s_RestingHeight = -1.0f;
Rigidbody* s_Body;

bool StartScriptsAndBodies(const char* managedFolder)
{
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, 1, argv))
        return false;
    InstallNativeMessageScripting();
    // Before the engine registers its classes: the body class joins them.
    RegisterClassIDFor<Rigidbody>();
    return true;
}

// Before the engine's objects go: where the body's Transform ended.
void RecordRest()
{
    if (s_Body != nullptr)
        s_RestingHeight = s_Body->GetBodyTransform().GetWorldPosition().y;
    s_Body = nullptr;
}

void StopScripts()
{
    UninstallNativeMessageScripting();
    CleanupScriptingRuntime();
}

Palvo::GameObject* MakeObject(const char* name, const Vector3f& position)
{
    Palvo::GameObject* go = CreateGameObject(name, "Transform", nullptr);
    static_cast<Transform*>(go->FindTransform())->SetWorldPosition(position);
    return go;
}

// Far from the sample's own colliders: World alone, a unit box of mass 1 without drag, over a
// floor whose top is at y = 1.
void DropWorld()
{
    Palvo::GameObject* world = Palvo::FindActiveGameObject("World");
    if (world == nullptr || s_Body != nullptr)
        return;
    Transform& transform = *static_cast<Transform*>(world->FindTransform());
    while (transform.GetChildCount() > 0)
        transform.GetChild(0).SetParent(nullptr);
    transform.SetWorldPosition(Vector3f(100.0f, 10.0f, 0.0f));
    Palvo::GameObject* floor = MakeObject("Floor", Vector3f(100.0f, 0.5f, 0.0f));
    BoxCollider* floorBox = static_cast<BoxCollider*>(AddComponentWithScriptClass(*floor, BoxCollider::kClassID, nullptr, nullptr));
    floorBox->SetSize(Vector3f(4.0f, 1.0f, 4.0f));
    AddComponentWithScriptClass(*world, BoxCollider::kClassID, nullptr, nullptr);
    s_Body = static_cast<Rigidbody*>(AddComponentWithScriptClass(*world, Rigidbody::kClassID, nullptr, nullptr));
    s_Body->SetDrag(0.0f);
}
}  // namespace

TEST(PlayerContact, ABodyDroppedOnAFloorIsHeardOnceAndRests)
{
    TestFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        RunInitCallbacks();
        RegisterAllClasses();
        RecipeOptions options;
        options.with = {"ScriptTests.ContactProbe"};
        ::_exit(BuildBundleWithOptions(folder.Path(), true, options) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const char* argv[] = {"palvo-player", "--fixed-fps", "50", nullptr};
    PalvoParseCommandLine(3, argv);
    PalvoSetPlayerDataFolder(folder / "Data");
    ApplicationHooks& hooks = GetApplicationHooks();
    const ApplicationHooks saved = hooks;
    hooks.startScriptingRuntime = &StartScriptsAndBodies;
    hooks.cleanupScriptingRuntime = &StopScripts;
    hooks.engineShuttingDown = &RecordRest;
    GetGlobalCallbacks().didLoadLevel.Register(&DropWorld);
    ProbeLines().clear();
    PlatformLaunchConfig config;
    config.backend = "headless";
    config.frames = 300;
    config.fixedFramesPerSecond = 50;
    std::string error;
    const int code = PlatformApplicationMain(g_PalvoAppControllerClassName, config, error);
    GetGlobalCallbacks().didLoadLevel.Unregister(&DropWorld);
    hooks = saved;
    EXPECT_EQ(code, 0) << error;

    const std::vector<std::string> lines = TakeProbeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ContactProbe OnCollisionEnter Floor"), 1) << "the landing, once";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("ContactProbe OnCollisionExit", 0) == 0; }), 0);
    EXPECT_NEAR(s_RestingHeight, 1.5f, 0.02f) << "at rest on the floor, the Transform with it";
}
