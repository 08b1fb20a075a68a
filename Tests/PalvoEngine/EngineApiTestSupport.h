#pragma once
// The script host with the engine's and the script tests' assemblies loaded and a tag manager, for
// the engine API's tests; engine objects are made natively and reached through their wrappers.
#include <string>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

class EngineApiTest : public ScriptingHostTest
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
    static std::string Text(System_String* s)
    {
        return s ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : "<null>";
    }

    TagManager* tags = nullptr;
};
