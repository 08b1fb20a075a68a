#pragma once
// What every UI benchmark starts with: the main thread, the object model and the scripting runtime
// with the engine, UI and script-test assemblies and the tag manager, as the player has them; and
// the rect-transform objects and UI scripts its scene is made of.
#include <cstdlib>
#include <string>

#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tests/PalvoEngine.UI/GameClockSupport.h"

namespace UIBench
{
inline void StartUIScriptHost()
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    BenchStartup::StartObjectModel();
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv))
        std::abort();
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->m_AssemblyNames = {"PalvoEngine.dll", "PalvoEngine.UI.dll", "ScriptTests.dll"};
    SetManagerByIndex(kMonoManager, manager);
    manager->OnAfterLoad(0);
    auto* tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    tags->ResetToDefaults();
    SetManagerByIndex(kTagManager, tags);
}

// A game object with a rect transform, under the parent when there is one.
inline UI::RectTransform* NewRect(const char* name, UI::RectTransform* parent)
{
    Palvo::GameObject* go = CreateGameObject(name, "RectTransform", nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    if (parent != nullptr)
        rect->SetParent(parent, kKeepLocalValues);
    return rect;
}

// A PalvoEngine.UI script added to the object; its instance is pinned for the program's life.
inline KovraObject* AddUIScript(Palvo::GameObject& go, const char* className)
{
    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(
        AddComponentWithScriptClass(go, MonoBehaviour::kClassID, FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", className), &error));
    if (behaviour == nullptr)
        std::abort();
    KovraObject* instance = behaviour->GetInstance();
    ScriptingGCHandleNewPinned(instance);
    return instance;
}
}  // namespace UIBench
