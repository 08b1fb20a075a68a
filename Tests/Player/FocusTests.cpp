/*
 * Tests which application messages the player sends to components, depending on the version stored
 * in the build settings. Each test starts a whole engine with a chosen version and one listening
 * component, calls the player's focus or quit function and reads what the listener noted. The
 * version is decided once per start, so trying another one takes a full shutdown and a new start.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::vector<std::string> g_Heard;

class FocusListener : public Palvo::Component
{
    PALVO_DECLARE_CLASS(FocusListener, Palvo::Component, 319)
public:
    FocusListener(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    static void OnFocus(void*, int, MessageData& data)
    {
        // The message carries its flag as a 32-bit integer behind an untyped pointer; any value
        // but zero means focus.
        g_Heard.push_back(*static_cast<const int32_t*>(data.data) != 0 ? "focus" : "no focus");
    }
    static void OnQuit(void*, int, MessageData&) { g_Heard.push_back("quit"); }
    static void InitializeClass()
    {
        // Handlers are registered for the class, not for an object. The focus message declares a
        // bool payload, while quit declares none.
        RegisterClassMessage(kClassID, kOnApplicationFocus, &OnFocus, kMessageDataBool);
        RegisterClassMessage(kClassID, kOnApplicationQuit, &OnQuit, 0);
    }
};

class FocusTest : public ::testing::Test
{
protected:
    // This is not SetUp because the version differs by test and one test starts twice. Clearing
    // g_Heard here gives the second start an empty list.
    void StartWithVersion(const char* version)
    {
        g_Heard.clear();
        SetConsoleLogCallback(&QuietConsole);
        EngineStaticInitialize();
        // The listener's class is registered before the engine is initialised and before an object
        // of it is made.
        RegisterClassIDFor<FocusListener>();
        ASSERT_TRUE(InitializeEngine());
        ASSERT_TRUE(InitializeEngineGraphics());
        GetRuntimeSceneManager()->CreateInitialScene();

        BuildSettings* build = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
        // The version is assigned by hand, so OnAfterLoad is called by hand as well, before the
        // object is installed as manager.
        build->m_Version = version;
        build->OnAfterLoad(0);
        SetManagerByIndex(kBuildSettings, build);

        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* transform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        transform->ResetToDefaults();
        go->AddComponentInternal(transform);
        go->AddComponentInternal(NewObjectWithInstanceID<FocusListener>(kMemBaseObject));
        // Activation comes last, when both the transform and the listener are attached.
        go->Activate();
    }
    void TearDown() override
    {
        PlayerCleanup(true);
        EngineStaticCleanup();
        // The quiet console stays in place until the shutdown is over, so its messages are
        // swallowed too.
        SetConsoleLogCallback(nullptr);
    }
};
}

TEST_F(FocusTest, NewerDataGetsFocusMessages)
{
    StartWithVersion("5.0.0f1");
    SetPlayerFocus(false);
    SetPlayerFocus(true);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"no focus", "focus"}));
}

TEST_F(FocusTest, DataUpToTheOldVersionGetsNone)
{
    StartWithVersion("2.6.1f3");
    SetPlayerFocus(true);
    EXPECT_TRUE(g_Heard.empty());
}

// The version is looked at once in a start: the data's version changing afterwards changes nothing.
// A later start asks its own data again.
TEST_F(FocusTest, TheVersionIsDecidedOnceInAStartAndAgainInTheNext)
{
    StartWithVersion("5.0.0f1");
    SetPlayerFocus(true);
    GetBuildSettings().m_Version = "2.6.1f3";
    GetBuildSettings().OnAfterLoad(0);
    // The settings now name the old version, yet the message still arrives, because the first
    // focus call settled the matter for this start.
    SetPlayerFocus(false);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"focus", "no focus"}));
    // The first start is ended by hand in the order TearDown uses; TearDown then ends the second.
    PlayerCleanup(true);
    EngineStaticCleanup();

    StartWithVersion("2.6.1f3");
    SetPlayerFocus(true);
    EXPECT_TRUE(g_Heard.empty());
}

TEST_F(FocusTest, QuitIsSentOnlyWithPlayerSettings)
{
    StartWithVersion("5.0.0f1");
    // The fixture installs build settings but no player settings. The answer is then yes, and the
    // registered quit handler is not called.
    EXPECT_TRUE(PlayerSendQuit(false)) << "without player settings there is nobody to ask";
    EXPECT_TRUE(g_Heard.empty());
}
