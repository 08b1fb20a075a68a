#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

class RuntimeScene;
class AwakeFromLoadQueue;

// What the manager needs of the script host: find a class by namespace and name (core library
// first, then the script assemblies in load order), find a method by name in it or its bases,
// and invoke it as a static method without arguments (a managed exception is handled and
// logged by the invocation). While the script host is absent no class is found.
struct RuntimeInitializeScriptingHooks
{
    void* (*findClass)(const std::string& assembly, const std::string& nameSpace, const std::string& className);
    void* (*findMethod)(void* managedClass, const std::string& methodName);
    void (*invokeStatic)(void* method);
};
void SetRuntimeInitializeScriptingHooks(const RuntimeInitializeScriptingHooks* hooks);

template<class T>
using ManagerVector = std::vector<T, stl_allocator<T, kMemManager>>;

struct RuntimeInitializeClassInfo
{
    static constexpr const char* kTransferTypeName = "ClassInfo";

    int32_t m_AssemblyNameIndex = 0;
    int32_t m_NamespaceIndex = 0;
    std::string m_ClassName;
    int32_t m_NumOfMethods = 0;
    int32_t m_MethodIndex = 0;
    bool m_IsPalvoClass = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
        transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
        transfer.Align();
        transfer.Transfer(m_ClassName, "m_ClassName");
        transfer.Align();
        transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
        transfer.Transfer(m_MethodIndex, "m_MethodIndex");
        transfer.Align();
        transfer.Transfer(m_IsPalvoClass, "m_IsPalvoClass");
        transfer.Align();
    }
};

struct RuntimeInitializeClassMethodInfo
{
    static constexpr const char* kTransferTypeName = "ClassMethodInfo";

    int32_t m_ClassIndex = 0;
    std::string m_MethodName;
    int32_t m_OrderNumber = 0;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ClassIndex, "m_ClassIndex");
        transfer.Transfer(m_MethodName, "m_MethodName");
        transfer.Align();
        transfer.Transfer(m_OrderNumber, "m_OrderNumber");
        transfer.Align();
    }
};

// The static script methods the build lists to run around the wake-up of the first scene.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager, 300)
    PALVO_DECLARE_TRANSFERS()

public:
    RuntimeInitializeOnLoadManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~RuntimeInitializeOnLoadManager() override = default;

    // Hook into scene loading before and after the loaded objects wake.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
        transfer.Align();
        transfer.Transfer(m_ClassInfos, "m_ClassInfos");
        transfer.Align();
        transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
        transfer.Align();
        transfer.Transfer(m_BeforePalvoMethodExecutionOrders, "m_BeforePalvoMethodExecutionOrders");
        transfer.Transfer(m_AfterPalvoMethodExecutionOrders, "m_AfterPalvoMethodExecutionOrders");
        transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
        transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
        transfer.Align();
        transfer.Align();
    }

    // Runs the listed "before" or "after" methods in list order.
    void RunMethods(bool before);

    ManagerVector<std::string> m_AssemblyNames;
    ManagerVector<std::string> m_NamespaceNames;
    ManagerVector<RuntimeInitializeClassInfo> m_ClassInfos;
    ManagerVector<RuntimeInitializeClassMethodInfo> m_ClassMethodInfos;
    ManagerVector<int32_t> m_BeforePalvoMethodExecutionOrders;
    ManagerVector<int32_t> m_AfterPalvoMethodExecutionOrders;
    ManagerVector<int32_t> m_BeforeMethodExecutionOrders;
    ManagerVector<int32_t> m_AfterMethodExecutionOrders;

private:
    void RunMethod(int32_t index);
};

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr();

// The scene-load callbacks: act on load modes 2 (the first scene) and 4 only.
void RunBeforeSceneLoadCallback(RuntimeScene* scene, AwakeFromLoadQueue* loadedObjects, int loadMode);
void RunAfterSceneLoadCallback(RuntimeScene* scene, AwakeFromLoadQueue* loadedObjects, int loadMode);
