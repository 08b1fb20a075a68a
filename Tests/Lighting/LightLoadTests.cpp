// Lights read back from a hand-built level whose stored values cannot light: repaired on load,
// and light culling lists only the ones that can.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Lighting/LightTestSupport.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

namespace light_load_tests
{
// Writes a small level with five damaged lights and one sound one, loads it through the scene
// manager and checks both the repaired values and what culling lists. AddLight builds live objects
// and hands them to the writer; once the file is written they are destroyed, and from then on the
// test sees only what loading produced. The fixture supplies a data folder of its own and the
// managers that loading needs. The file system is created first and destroyed last, since the
// folder is made and deleted through it.
class LightLoadTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        ObjectModelTest::SetUp();
        const char* base = std::getenv("PALVO_TEST_TMP");
        // The process ID keeps test runs going at the same time out of each other's folder.
        root = std::string(base != nullptr ? base : "/tmp") + "/light-load-" + std::to_string(::getpid());
        // An earlier process with the same ID may have left its files behind.
        DeleteFileOrDirectory(root);
        CreateDirectoryRecursive(root + "/Data");
        SetPlayerDataFolder(root + "/Data");
        CreatePathNamePersistentManager();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        // The loaded scenes and the persistent manager go while the object model they rest on is
        // still up.
        GetRuntimeSceneManager()->ClearScenes();
        DestroyPersistentManager();
        ObjectModelTest::TearDown();
        DeleteFileOrDirectory(root);
        DestroyFileSystem();
    }

    // An active game object at (0, 0, 50) with a light, stored from path ID `first` on; `edit`
    // writes the bad values into the light's settings.
    template<class Edit>
    void AddLight(SerializedFileWriter& writer, std::vector<Palvo::GameObject*>& made, const char* name, int type, int64_t first, Edit edit)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        t->SetLocalPosition(Vector3f(0, 0, 50));
        go->AddComponentInternal(t);
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        go->AddComponentInternal(light);
        SharedLightData& d = light->GetLightData();
        d.m_Type = type;
        d.m_Range = 5.0f;
        // Runs after the type and range are set, so that an edit can replace those too, as the
        // type 9 light does.
        edit(d);
        go->SetActive(true);
        // A light takes three path IDs in a row, so the callers step by three: 1, 4, 7 and so on
        // to 16, whose light ends at 18. The cubemap at 40 stays clear of them.
        writer.AddObject(*go, first);
        writer.AddObject(*t, first + 1);
        writer.AddObject(*light, first + 2);
        made.push_back(go);
    }

    std::string root;
};
}

using namespace light_load_tests;

TEST_F(LightLoadTest, StoredValuesThatCannotLightAreRepairedAndOnlyLightsThatCanAreListed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        SerializedFileWriter writer;
        std::vector<Palvo::GameObject*> made;
        Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemTexture);
        ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, nullptr));
        // Stored with the lights so that the cookie reference has a real cubemap to lead to.
        writer.AddObject(*cube, 40);
        AddLight(writer, made, "NaN range", kLightPoint, 1, [&](SharedLightData& d) { d.m_Range = nan; });
        AddLight(writer, made, "NaN angle", kLightSpot, 4, [&](SharedLightData& d) { d.m_SpotAngle = nan; });
        AddLight(writer, made, "NaN intensity", kLightPoint, 7, [&](SharedLightData& d) { d.m_Intensity = nan; });
        AddLight(writer, made, "Type 9", kLightPoint, 10, [&](SharedLightData& d) { d.m_Type = 9; });
        AddLight(writer, made, "Cube cookie", kLightSpot, 13, [&](SharedLightData& d) { d.m_Cookie = cube->GetInstanceID(); });
        AddLight(writer, made, "Sound", kLightPoint, 16, [&](SharedLightData&) {});
        ASSERT_TRUE(writer.WriteToFile(root + "/Data/badlights"));
        // The originals bear the same names as the loaded lights. Left alive, they would also turn
        // up in the search by class below and could take the loaded lights' places in the map.
        for (Palvo::GameObject* go : made)
            DestroyGameObjectHierarchy(*go);
        DestroyObjectLowLevel(cube);
    }

    const uint8_t noIdentifier[16] = {};
    ASSERT_NE(GetRuntimeSceneManager()->LoadSceneSynchronously("Assets/badlights.level", "badlights", "", noIdentifier, 0,
                                                               LoadSceneOperation::kLoadFirstScene),
              nullptr);
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Light::kClassID, objects, false);
    std::map<std::string, Light*> byName;
    for (Object* object : objects)
        byName[static_cast<Light*>(object)->GetGameObject().GetName()] = static_cast<Light*>(object);
    // Has to hold before the lookups: operator[] on a missing name would insert a null pointer,
    // which the next lines would follow.
    ASSERT_EQ(byName.size(), 6u);
    EXPECT_EQ(byName["NaN range"]->GetRange(), 0.0f);
    EXPECT_EQ(byName["NaN angle"]->GetLightData().m_SpotAngle, 1.0f);
    EXPECT_FALSE(std::isnan(byName["NaN angle"]->GetLightData().m_SpotCotangent));
    EXPECT_EQ(byName["Type 9"]->GetType(), 3);
    EXPECT_EQ(byName["Cube cookie"]->GetLightData().m_Cookie, 0) << "a spot light takes no cube cookie";
    EXPECT_EQ(byName["Cube cookie"]->GetLightData().m_HasCookie, 0);

    ActiveLights out;
    CullLights(BoxCamera(), out);
    std::vector<std::string> listed;
    for (const ActiveLight& light : out.lights)
    {
        // A culled entry knows its light only by instance ID, so the name is found by going back
        // through the map.
        for (const auto& [name, l] : byName)
            if (l->GetInstanceID() == light.light->m_OwnerInstanceID)
                listed.push_back(name);
        EXPECT_FALSE(std::isnan(light.luminance));
        EXPECT_FALSE(std::isnan(light.positionAndRange.w));
    }
    // Culling orders the list by its own groups, so the names are sorted to compare them
    // regardless of that order.
    std::sort(listed.begin(), listed.end());
    // The cookie light loses only its cookie and the NaN angle became 1, so both can light. Range
    // 0, the NaN intensity and type 3 keep the other three out.
    EXPECT_EQ(listed, (std::vector<std::string>{"Cube cookie", "NaN angle", "Sound"}));
}
