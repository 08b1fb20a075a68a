#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Allocator/NonCopyable.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Hooks/ScriptingTypes.h"

class Object;

// How an object is being created: 0 the plain case; 1 on the loading thread (kept out of the id
// map until the loader enters it); 2 by a caller that already holds the object registry lock.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,
    kCreateObjectFromNonMainThread = 1,
    kCreateObjectDefaultNoLock = 2,
};

// The hide-flag values the object model itself relies on (six bits in all).
enum HideFlagValues : int32_t
{
    kHideFlagsDontSave = 4,
    kHideFlagsHideAndDontSave = 61,
    kHideFlagsMask = 0x3F,
};

// Object event kinds handed to event callbacks.
enum ObjectEventKind : int32_t
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimatorClearBindings = 3,
};

// Modes of Object::OnAfterLoad.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

constexpr int kClassCount = 327;  // ClassIDs 0 to 326
constexpr int kNoClassID = -1;

typedef Object* (*ObjectFactoryFunction)(int32_t memoryLabel, ObjectCreationMode mode);
typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventKind);

struct ClassInfo
{
    ClassInfo* base;
    ObjectFactoryFunction factory;
    int32_t classID;
    const char* name;
    int32_t size;
    uint8_t isAbstract;
};

// Per-class start-up and shutdown callbacks, indexed by ClassID.
typedef void (*ClassCallback)();
struct ClassRegistration
{
    ClassCallback registerClass;
    ClassCallback unused;
    ClassCallback initializeClass;
    ClassCallback postInitializeClass;
    ClassCallback cleanupClass;
};

struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
};

// Declares a registered class: its ClassID, name and base, and its answer to GetClassID.
#define PALVO_DECLARE_CLASS_COMMON(Class, BaseClass, ID, Abstract)        \
public:                                                                  \
    typedef BaseClass Super;                                             \
    static constexpr int32_t kClassID = (ID);                            \
    static constexpr bool kIsAbstract = (Abstract);                      \
    static constexpr const char* kClassName = #Class;                    \
    int32_t GetClassID() const override { return kClassID; }            \
                                                                         \
private:

#define PALVO_DECLARE_CLASS(Class, BaseClass, ID) PALVO_DECLARE_CLASS_COMMON(Class, BaseClass, ID, false)
#define PALVO_DECLARE_ABSTRACT_CLASS(Class, BaseClass, ID) PALVO_DECLARE_CLASS_COMMON(Class, BaseClass, ID, true)

// The root of every engine object. The virtual operations below are declared in their fixed
// slot order; derived classes override them and append their own after slot 22.
class Object : private NonCopyable
{
public:
    typedef void Super;
    static constexpr int32_t kClassID = 0;
    static constexpr bool kIsAbstract = true;
    static constexpr const char* kClassName = "Object";

    Object(int32_t memoryLabel, ObjectCreationMode mode);

    // slots 0 and 1
    virtual ~Object();
    // slot 2: drops links to managers, lists and shared data just before deletion
    virtual void CleanupBeforeDestroy() {}
    // slot 3
    virtual void OnAfterLoad(int mode) { (void)mode; }
    // slot 4
    virtual void PrepareAfterLoad() {}
    // slot 5
    virtual void CheckConsistency() {}
    // slot 6
    virtual void ResetToDefaults() {}
    // slot 7
    virtual void ResetFromContext() {}
    // slot 8
    virtual const char* GetName() const { return ""; }
    // slot 9
    virtual void SetName(const char* name) { (void)name; }
    // slot 10
    virtual bool HasNoObjectReferences() const { return false; }
    // slot 11
    virtual void SetHideFlags(int flags);
    // slot 12: extra run-time memory owned by the object, in bytes
    virtual size_t GetAllocatedMemorySize() const { return 0; }
    // slot 13
    virtual int32_t GetClassID() const { return 0; }
    // slot 14
    virtual void SetManagedWrapper(ScriptingObject* wrapper);
    // slot 15
    virtual bool IsScriptBehaviour() const { return false; }
    // slots 16-21: one entry per stream kind
    virtual void TransferStreamedWrite(StreamedWriteTransfer& stream) { (void)stream; }
    virtual void TransferStreamedRead(StreamedReadTransfer& stream) { (void)stream; }
    virtual void TransferRemap(RemapTransfer& stream) { (void)stream; }
    virtual void TransferTypeTree(TypeTreeTransfer& stream) { (void)stream; }
    virtual void TransferStreamedReadSwapped(StreamedReadSwappedTransfer& stream) { (void)stream; }
    virtual void TransferChecked(CheckedReadTransfer& stream) { (void)stream; }
    // slot 22
    virtual void EmptyHook() {}

    // The Object part serializes nothing.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { (void)transfer; }

    int32_t GetInstanceID() const { return m_InstanceID; }
    // The ClassID recorded in the header when the object was registered.
    int32_t GetClassIDFromHeader() const { return static_cast<int32_t>(m_Bits >> 21); }
    int GetHideFlags() const { return static_cast<int>((m_Bits >> 14) & kHideFlagsMask); }
    bool IsPersistent() const { return ((m_Bits >> 20) & 1u) != 0; }
    int32_t GetMemoryLabel() const { return static_cast<int32_t>(m_Bits & 0xFFFu); }
    uint32_t GetGCHandle() const { return m_GCHandle; }
    // Read without the registry lock by threads that bind wrappers under it: published with release.
    ScriptingObject* GetManagedWrapper() const { return __atomic_load_n(&m_ManagedWrapper, __ATOMIC_ACQUIRE); }

    bool IsDerivedFromClassID(int32_t classID) const { return IsDerivedFrom(GetClassIDFromHeader(), classID); }
    template<class T>
    bool IsDerivedFrom() const { return IsDerivedFromClassID(T::kClassID); }

    // Registry.
    static const ClassInfo* RegisterClassInfo(int32_t classID, int32_t baseClassID, const char* name, int32_t size,
                                              ObjectFactoryFunction factory, bool isAbstract);
    static const ClassInfo* GetClassInfo(int32_t classID);
    static const char* GetClassNameByID(int32_t classID);
    static int32_t GetClassIDByName(const char* name);
    static int32_t GetClassIDByName(const std::string& name) { return GetClassIDByName(name.c_str()); }
    static const char* GetTypeName(const Object* object);
    static int32_t GetSuperClassID(int32_t classID);
    static bool IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID);
    static void CollectDerivedClasses(int32_t classID, std::vector<int32_t>& out, bool onlyConcrete);

    // Objects.
    static Object* Produce(int32_t classID, int32_t instanceID, int32_t memoryLabel, ObjectCreationMode mode);
    static void AssignNewInstanceID(Object* object);
    static void RegisterInstanceID(Object* object);          // caller holds the registry lock
    static void RegisterInstanceIDLocked(Object* object);    // takes the lock, only enters the object
    static void SetIsPersistent(Object* object, bool persistent);
    static int32_t GetAllocationLabel(const Object* object) { return object->GetMemoryLabel(); }
    static void DeleteObjectInternal(Object* object);
    // Clean-up steps of destruction (events, id map, slot 2, instance ID, managed wrapper),
    // without the destructor; the caller holds the registry lock.
    static void CleanupForDestroy(Object* object);
    // Sets the run-time counter to -10000 when it is above it (after the global managers load).
    static void ReserveRuntimeInstanceIDs();
    // The next run-time ID without the registry lock (scene handles; mode-2 creators hold the lock).
    static int32_t NextRuntimeInstanceIDNoLock();

    // Lookups through the id map (main thread, no lock).
    static Object* IDToPointer(int32_t instanceID);
    static void CollectObjectIDsOfClass(int32_t classID, std::vector<int32_t>& out, bool sorted);
    static void CollectObjectsOfClass(int32_t classID, std::vector<Object*>& out, bool sorted);

    // Event callbacks.
    static void AddEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData);
    static void InvokeEventCallbacks(Object* object, int eventKind);

private:
    void SetClassIDBits(int32_t classID);
    void SetInstanceIDInternal(int32_t id) { m_InstanceID = id; }
    friend void DestroyObjectLowLevel(Object* object);
    friend void UnloadObjectByInstanceID(int32_t instanceID);

    int32_t m_InstanceID;
    // label 12 bits | 2 unused | hide flags 6 | persistent 1 | ClassID 11
    uint32_t m_Bits;
    ObjectEventEntry* m_EventIndex;
    uint32_t m_GCHandle;
    ScriptingObject* m_ManagedWrapper;
};

// Start-up and shutdown passes of the class registry.
void RegisterClassID(int32_t classID, ClassCallback registerClass, ClassCallback initializeClass,
                     ClassCallback postInitializeClass, ClassCallback cleanupClass);
void BuildClassRegistry();
void InitializeAllClasses();
void PostInitializeAllClasses();
void CleanupAllClasses();

void DestroyObjectLowLevel(Object* object);
void UnloadObjectByInstanceID(int32_t instanceID);

// The object registry mutex: guards the run-time ID counter and every change of the id map.
void LockObjectRegistry();
void UnlockObjectRegistry();
struct ObjectRegistryLock
{
    ObjectRegistryLock() { LockObjectRegistry(); }
    ~ObjectRegistryLock() { UnlockObjectRegistry(); }
    ObjectRegistryLock(const ObjectRegistryLock&) = delete;
    ObjectRegistryLock& operator=(const ObjectRegistryLock&) = delete;
};

void SetDisallowImmediateDestroy(int value);
int IsImmediateDestroyDisallowed();

// Every live instance ID (in id-map order): what the shutdown passes walk.
void CollectAllLiveInstanceIDs(std::vector<int32_t>& out);

// Registration of one class: enters its base chain first, then the class itself.
template<class T>
Object* ProduceObjectOfClass(int32_t memoryLabel, ObjectCreationMode mode);

template<class T>
void RegisterClassInfoFor()
{
    if constexpr (!std::is_void_v<typename T::Super>)
    {
        if (Object::GetClassInfo(T::Super::kClassID) == nullptr)
            RegisterClassInfoFor<typename T::Super>();
        Object::RegisterClassInfo(T::kClassID, T::Super::kClassID, T::kClassName, sizeof(T),
                                  T::kIsAbstract ? nullptr : &ProduceObjectOfClass<T>, T::kIsAbstract);
    }
    else
    {
        Object::RegisterClassInfo(0, -1, "Object", sizeof(Object), nullptr, true);
    }
}

template<class T>
ClassCallback InitializeCallbackOf()
{
    if constexpr (requires { T::InitializeClass(); })
        return &T::InitializeClass;
    else
        return nullptr;
}
template<class T>
ClassCallback PostInitializeCallbackOf()
{
    if constexpr (requires { T::PostInitializeClass(); })
        return &T::PostInitializeClass;
    else
        return nullptr;
}
template<class T>
ClassCallback CleanupCallbackOf()
{
    if constexpr (requires { T::CleanupClass(); })
        return &T::CleanupClass;
    else
        return nullptr;
}

// Registers a class under its ClassID with whichever per-class callbacks it defines.
template<class T>
void RegisterClassIDFor()
{
    RegisterClassID(T::kClassID, &RegisterClassInfoFor<T>, InitializeCallbackOf<T>(), PostInitializeCallbackOf<T>(),
                    CleanupCallbackOf<T>());
}

#include "Runtime/Core/Allocator/MemoryManager.h"

template<class T>
Object* ProduceObjectOfClass(int32_t memoryLabel, ObjectCreationMode mode)
{
    if constexpr (T::kIsAbstract)
    {
        (void)memoryLabel;
        (void)mode;
        return nullptr;
    }
    else
    {
        void* mem = NewLabelled(sizeof(T), memoryLabel, alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment,
                                __FILE__, __LINE__);
        return new (mem) T(memoryLabel, mode);
    }
}

// Creates an object of a known class outside the registry's factory (tests, engine code that
// knows the class), registered with a fresh run-time instance ID.
template<class T>
T* NewObjectWithInstanceID(int32_t memoryLabel)
{
    T* object = static_cast<T*>(ProduceObjectOfClass<T>(memoryLabel, kCreateObjectDefault));
    Object::AssignNewInstanceID(object);
    return object;
}
