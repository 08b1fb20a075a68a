#pragma once
// Script-facing walks over game objects: messages by name to scripts of a game object, its parents
// or its subtree, and component look-ups by managed type.
#include <cstdint>
#include <string>

#include "Runtime/Hooks/ScriptingTypes.h"

namespace Palvo
{
class GameObject;
}

bool SendMessageToGameObject(Palvo::GameObject& go, const char* name, ScriptingObject* argument);
bool SendMessageUpwardsFromGameObject(Palvo::GameObject& go, const char* name, ScriptingObject* argument);
bool BroadcastMessageToGameObject(Palvo::GameObject& go, const char* name, ScriptingObject* argument);
inline bool GameObjectSendMessage(Palvo::GameObject& go, const std::string& name, ScriptingObject* argument)
{
    return SendMessageToGameObject(go, name.c_str(), argument);
}
inline bool GameObjectSendMessageUpwards(Palvo::GameObject& go, const std::string& name, ScriptingObject* argument)
{
    return SendMessageUpwardsFromGameObject(go, name.c_str(), argument);
}
inline bool GameObjectBroadcastMessage(Palvo::GameObject& go, const std::string& name, ScriptingObject* argument)
{
    return BroadcastMessageToGameObject(go, name.c_str(), argument);
}

struct ComponentQuery
{
    Palvo::GameObject* gameObject = nullptr;
    ScriptingObject* type = nullptr;        // a System.Type
    ScriptingObject* resultList = nullptr;  // a List<T> to fill, or null
    uint8_t recursive = 0;
    uint8_t singleResult = 0;
    uint8_t includeInactive = 0;
    int32_t upwards = 0;
    uint8_t arrayOfSearchType = 0;
};

// The first match's wrapper (single result), a new array of the matches (no list), or null after
// filling the list. A null type raises System.ArgumentException.
ScriptingObject* RunComponentQuery(const ComponentQuery& query);
// Drops every game object's remembered "no match" answers (the managed classes of engine classes
// are about to change).
void ForgetComponentQueryAnswers();
ScriptingObject* FindComponentOfManagedType(Palvo::GameObject& go, ScriptingObject* type);
ScriptingObject* FindComponentByTypeName(Palvo::GameObject& go, const char* name);
