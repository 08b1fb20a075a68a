#pragma once
// The script host with the engine's and the script tests' assemblies loaded and a tag manager:
// engine objects are made natively and reached through their managed wrappers.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"

class EngineObjectsTest : public ScriptingHostTest
{
protected:
    void SetUp() override
    {
        ScriptingHostTest::SetUp();
        LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
        tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        tags->ResetToDefaults();
        SetManagerByIndex(kTagManager, tags);
        LoggedLines().clear();
    }
    void TearDown() override
    {
        SetManagerByIndex(kTagManager, nullptr);
        SetManagerByIndex(kResourceManager, nullptr);
        ScriptingHostTest::TearDown();
    }

    // A game object with its transform.
    static Palvo::GameObject* NewGameObject(const char* name)
    {
        return CreateGameObject(name, "Transform", nullptr);
    }
    template<class T>
    static T* Wrapper(Object* object)
    {
        return static_cast<T*>(GetOrCreateManagedWrapper(object));
    }

    TagManager* tags = nullptr;
};
