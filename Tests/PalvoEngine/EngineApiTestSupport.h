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
#include "Runtime/Transform/RectTransform.h"
#include "Tests/Mono/EngineObjectsTestSupport.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

class EngineApiTest : public EngineObjectsTest
{
protected:
    // A layout rectangle on a game object of its own, under a parent when one is given.
    static UI::RectTransform* NewRect(const char* name, Transform* parent = nullptr)
    {
        Palvo::GameObject* go = CreateGameObject(name, "RectTransform", nullptr);
        auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
        if (parent != nullptr)
            rect->SetParent(parent, kKeepLocalValues);
        return rect;
    }

    static std::string Text(System_String* s)
    {
        return s ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&s->start_char)) : "<null>";
    }
};
