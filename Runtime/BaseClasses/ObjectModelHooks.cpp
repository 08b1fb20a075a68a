/*
 * Keeps one pointer per hook table, installed through the setters and fetched through the getters.
 */
#include "Runtime/BaseClasses/ObjectModelHooks.h"

namespace
{
// These start as null, so a getter called before its setter returns null.
const PersistentManagerHooks* s_Persistent;
const ScriptingHooks* s_Scripting;
const TransformHierarchyHooks* s_Transform;
const GameObjectOperationHooks* s_GameObjectOps;
}

// Only the pointer is stored, so the table must outlive its use; passing null uninstalls it.
void SetPersistentManagerHooks(const PersistentManagerHooks* hooks) { s_Persistent = hooks; }
void SetScriptingHooks(const ScriptingHooks* hooks) { s_Scripting = hooks; }
void SetTransformHierarchyHooks(const TransformHierarchyHooks* hooks) { s_Transform = hooks; }
void SetGameObjectOperationHooks(const GameObjectOperationHooks* hooks) { s_GameObjectOps = hooks; }

const PersistentManagerHooks* GetPersistentManagerHooks() { return s_Persistent; }
const ScriptingHooks* GetScriptingHooks() { return s_Scripting; }
const TransformHierarchyHooks* GetTransformHierarchyHooks() { return s_Transform; }
const GameObjectOperationHooks* GetGameObjectOperationHooks() { return s_GameObjectOps; }
