/*
 * Runs the static script methods listed in serialized data before and after a scene awakes.
 * InitializeClass registers two global callbacks, which filter by load mode and hand over to
 * RunMethods; that walks two index lists and resolves each index through the method, class and
 * name tables to a call through the scripting hooks. A broken link on that path skips the one
 * method and the rest still run.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Hooks/GlobalCallbacks.h"

PALVO_IMPLEMENT_CLASS(RuntimeInitializeOnLoadManager)
PALVO_IMPLEMENT_TRANSFERS(RuntimeInitializeOnLoadManager)

namespace
{
const RuntimeInitializeScriptingHooks* s_InitializeScriptingHooks;

template<class V>
bool InRange(const V& list, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

// Load modes other than 2 and 4 run nothing, and neither does a context without a manager.
void RunForMode(int loadMode, bool before)
{
    if (loadMode != 2 && loadMode != 4)
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr())
        manager->RunMethods(before);
}
}

void SetRuntimeInitializeScriptingHooks(const RuntimeInitializeScriptingHooks* hooks)
{
    s_InitializeScriptingHooks = hooks;
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GetGlobalCallbacks().beforeSceneAwake.Register(&RunBeforeSceneLoadCallback);
    GetGlobalCallbacks().afterSceneAwake.Register(&RunAfterSceneLoadCallback);
}

// Must pass the same function pointers that InitializeClass registered.
void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GetGlobalCallbacks().beforeSceneAwake.Unregister(&RunBeforeSceneLoadCallback);
    GetGlobalCallbacks().afterSceneAwake.Unregister(&RunAfterSceneLoadCallback);
}

// The Palvo list runs to its end before the other one starts: with {2, 0} and {1} the order is 2,
// 0, 1.
void RuntimeInitializeOnLoadManager::RunMethods(bool before)
{
    // Each list is copied first: a method may reload or change the manager.
    const ManagerVector<int32_t> first = before ? m_BeforePalvoMethodExecutionOrders : m_AfterPalvoMethodExecutionOrders;
    for (int32_t index : first)
        RunMethod(index);
    // Copied only now, so changes made by the first list's methods are seen.
    const ManagerVector<int32_t> second = before ? m_BeforeMethodExecutionOrders : m_AfterMethodExecutionOrders;
    for (int32_t index : second)
        RunMethod(index);
}

void RuntimeInitializeOnLoadManager::RunMethod(int32_t index)
{
    // Indices come from data: one outside its list names nothing and is skipped.
    if (!InRange(m_ClassMethodInfos, index))
        return;
    // Method and class records are taken by value, so the later steps do not depend on the vectors
    // staying unchanged.
    const RuntimeInitializeClassMethodInfo method = m_ClassMethodInfos[static_cast<size_t>(index)];
    if (!InRange(m_ClassInfos, method.m_ClassIndex))
        return;
    const RuntimeInitializeClassInfo info = m_ClassInfos[static_cast<size_t>(method.m_ClassIndex)];
    if (!InRange(m_AssemblyNames, info.m_AssemblyNameIndex) || !InRange(m_NamespaceNames, info.m_NamespaceIndex))
        return;
    // All four pointers are needed, so a partly filled hook table runs nothing.
    if (s_InitializeScriptingHooks == nullptr || s_InitializeScriptingHooks->findClass == nullptr || s_InitializeScriptingHooks->findMethod == nullptr ||
        s_InitializeScriptingHooks->invokeStatic == nullptr)
        return;
    const std::string assembly = m_AssemblyNames[static_cast<size_t>(info.m_AssemblyNameIndex)];
    const std::string nameSpace = m_NamespaceNames[static_cast<size_t>(info.m_NamespaceIndex)];
    void* managedClass = s_InitializeScriptingHooks->findClass(assembly, nameSpace, info.m_ClassName);
    if (managedClass == nullptr)
        return;
    void* managedMethod = s_InitializeScriptingHooks->findMethod(managedClass, method.m_MethodName);
    if (managedMethod == nullptr)
        return;
    s_InitializeScriptingHooks->invokeStatic(managedMethod);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerPtrFromContext(kRuntimeInitializeOnLoadManager));
}

void RunBeforeSceneLoadCallback(RuntimeScene*, AwakeFromLoadQueue*, int loadMode)
{
    RunForMode(loadMode, true);
}

void RunAfterSceneLoadCallback(RuntimeScene*, AwakeFromLoadQueue*, int loadMode)
{
    RunForMode(loadMode, false);
}
