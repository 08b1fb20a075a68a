// The sample bundle with ScriptTests.Contact2DProbe run by the player in this process, at a fixed
// 50 frames a second, with the 2D body and the test box classes registered: once level0 is
// loaded, "World" (the probe's game object) becomes a falling test box on a body over a wide test
// box named "Ground"; the probe hears the landing once, and its cast straight down through both
// finds them nearest first.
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
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Tests/Physics2D/Physics2DTestSupport.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
bool s_Dropped;

bool StartScriptsAndBodies(const char* managedFolder)
{
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(managedFolder, managedFolder, 1, argv))
        return false;
    InstallNativeMessageScripting();
    // Before the engine registers its classes: the 2D body and the test box join them.
    RegisterClassIDFor<Rigidbody2D>();
    RegisterClassIDFor<TestBoxCollider2D>();
    return true;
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

// Far from the sample's objects: World alone, a unit box on a dynamic body, over a 4-wide ground
// whose top is at y = 1.
void DropWorld()
{
    Palvo::GameObject* world = Palvo::FindActiveGameObject("World");
    Physics2DManager* manager = GetPhysics2DManagerForWorld();
    if (world == nullptr || manager == nullptr || s_Dropped)
        return;
    s_Dropped = true;
    const std::vector<int32_t>& classes = manager->GetColliderClasses();
    if (std::find(classes.begin(), classes.end(), TestBoxCollider2D::kClassID) == classes.end())
        manager->AddColliderClass(TestBoxCollider2D::kClassID);
    Transform& transform = *static_cast<Transform*>(world->FindTransform());
    while (transform.GetChildCount() > 0)
        transform.GetChild(0).SetParent(nullptr);
    transform.SetWorldPosition(Vector3f(100.0f, 10.0f, 0.0f));
    Palvo::GameObject* ground = MakeObject("Ground", Vector3f(100.0f, 0.5f, 0.0f));
    static_cast<Transform*>(ground->FindTransform())->SetLocalScale(Vector3f(4.0f, 1.0f, 1.0f));
    AddComponentWithScriptClass(*ground, TestBoxCollider2D::kClassID, nullptr, nullptr);
    auto* body = static_cast<Rigidbody2D*>(AddComponentWithScriptClass(*world, Rigidbody2D::kClassID, nullptr, nullptr));
    body->CreateBody(b2_dynamicBody);
    AddComponentWithScriptClass(*world, TestBoxCollider2D::kClassID, nullptr, nullptr);
}
}  // namespace

TEST(PlayerContact2D, ABodyDroppedOnGroundIsHeardOnceAndACastDownFindsBothNearestFirst)
{
    TestFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        RunInitCallbacks();
        RegisterAllClasses();
        RecipeOptions options;
        options.with = {"ScriptTests.Contact2DProbe"};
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
    GetGlobalCallbacks().didLoadLevel.Register(&DropWorld);
    ProbeLines().clear();
    s_Dropped = false;
    PlatformLaunchConfig config;
    config.backend = "headless";
    config.frames = 120;
    config.fixedFramesPerSecond = 50;
    std::string error;
    const int code = PlatformApplicationMain(g_PalvoAppControllerClassName, config, error);
    GetGlobalCallbacks().didLoadLevel.Unregister(&DropWorld);
    hooks = saved;
    EXPECT_EQ(code, 0) << error;
    EXPECT_TRUE(s_Dropped);

    const std::vector<std::string> lines = TakeProbeLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Contact2DProbe OnCollisionEnter2D Ground"), 1) << "the landing, once";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Contact2DProbe OnCollisionExit2D", 0) == 0; }), 0);
    // From (100, 20) down 100: the resting box's top near y 2 (fraction 0.18), the ground's at 1 (0.19).
    const auto all = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Contact2DProbe all ", 0) == 0; });
    ASSERT_NE(all, lines.end());
    EXPECT_EQ(*all, "Contact2DProbe all 2 World 0.180 Ground 0.190");
}
