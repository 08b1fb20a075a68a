/*
 * Keeps the class table and governs the identity and lifetime of objects. RegisterClassID collects
 * callbacks by ClassID; BuildClassRegistry runs them to fill the class maps and then derives a bit
 * matrix for fast ancestry tests, after which the initialize passes can run. Produce makes an
 * object through its class's factory, gives it an instance ID and, except for loading-thread
 * objects with a given ID, enters it in the id map. Destruction undoes this under the registry
 * mutex: callbacks, map entry, clean-up, then memory.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Compares the text, not the pointers, so a name held in another buffer still finds its class.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Map nodes do not move when others are added, so the ClassInfo pointers handed out and the base
// links stay valid until the map is deleted.
typedef std::map<int32_t, ClassInfo> ClassInfoMap;
typedef std::map<const char*, int32_t, CStringLess> ClassNameMap;

// These start as null before any constructor runs, so the tables can be created on first use.
// CleanupObjectCore frees the two maps, CleanupAllClasses the registrations.
ClassInfoMap* s_ClassInfos;
ClassNameMap* s_ClassNames;
std::vector<ClassRegistration>* s_Registrations;
// Bit (base + derived * kClassCount) is set when `derived` is `base` or derives from it.
std::vector<uint32_t> s_DerivedFrom;
std::vector<uint32_t> s_Registered;
// Stays 0 until BuildClassRegistry has run, which makes IsDerivedFrom answer false.
int32_t s_ClassCountInMatrix;

// Recursive, because destruction holds it while callbacks and destructors run, and these may
// create or destroy further objects on the same thread. The local static is built at first use.
std::recursive_mutex& RegistryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Steps down by 2 before use, so the first run-time ID is -12 and the next -14.
int32_t s_RuntimeIDCounter = -10;
std::atomic<int> s_DisallowImmediateDestroy{0};

// Can be called repeatedly: whichever of class registration and core start-up comes first creates
// the maps, the other finds them.
void CreateClassMaps()
{
    if (s_ClassInfos == nullptr)
        s_ClassInfos = PALVO_NEW(ClassInfoMap, kMemBaseObject);
    if (s_ClassNames == nullptr)
        s_ClassNames = PALVO_NEW(ClassNameMap, kMemBaseObject);
}

void InitializeObjectCore(void*)
{
    CreateInstanceIDMap();
    CreateClassMaps();
}

void CleanupObjectCore(void*)
{
    DestroyInstanceIDMap();
    PALVO_DELETE(s_ClassInfos, kMemBaseObject);
    PALVO_DELETE(s_ClassNames, kMemBaseObject);
    s_ClassInfos = nullptr;
    s_ClassNames = nullptr;
    std::vector<uint32_t>().swap(s_DerivedFrom);
    std::vector<uint32_t>().swap(s_Registered);
    s_ClassCountInMatrix = 0;
}

InitCleanupRegistrar s_ObjectCoreRegistrar(&InitializeObjectCore, &CleanupObjectCore, 0, nullptr);

int32_t NextRuntimeInstanceID()
{
    s_RuntimeIDCounter -= 2;
    return s_RuntimeIDCounter;
}

// An index past the end reads as a clear bit. Index 70, for example, is bit 6 of word 2.
bool TestBit(const std::vector<uint32_t>& bits, uint32_t index)
{
    return (index >> 5) < bits.size() && ((bits[index >> 5] >> (index & 31)) & 1u) != 0;
}

void FreeEventEntries(Object* object, ObjectEventEntry*& head)
{
    (void)object;
    while (head != nullptr)
    {
        // The link is read before its entry is freed. The head ends up null, so the object holds
        // no stale list.
        ObjectEventEntry* next = head->next;
        FreeLabelled(head, kMemPoolAlloc);
        head = next;
    }
}
}

// ---------------------------------------------------------------------------------------------
// Object

Object::Object(int32_t memoryLabel, ObjectCreationMode mode)
    : m_InstanceID(0), m_EventIndex(nullptr), m_GCHandle(0), m_ManagedWrapper(nullptr)
{
    (void)mode;
    // The ClassID bits are written when the object is registered; until then they read 0.
    m_Bits = static_cast<uint32_t>(memoryLabel) & 0xFFFu;
}

Object::~Object() = default;

void Object::SetHideFlags(int flags)
{
    // Bits above the lowest six are dropped, so they cannot spill into the persistent bit. Flags
    // 61 are stored as 0xF4000.
    m_Bits = (m_Bits & ~(0x3Fu << 14)) | ((static_cast<uint32_t>(flags) & 0x3Fu) << 14);
}

void Object::SetClassIDBits(int32_t classID)
{
    // The mask keeps the low 21 bits: label, hide flags and persistent bit. Eleven bits hold up to
    // 2047, enough for the highest ClassID, 326.
    m_Bits = (m_Bits & 0x1FFFFFu) | ((static_cast<uint32_t>(classID) & 0x7FFu) << 21);
}

void Object::SetManagedWrapper(ScriptingObject* wrapper)
{
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (wrapper != nullptr)
    {
        // The handle is stored before the release store of the wrapper, so a thread that reads the
        // wrapper with acquire also sees its handle.
        m_GCHandle = scripting != nullptr && scripting->gcHandleNewPinned != nullptr ? scripting->gcHandleNewPinned(wrapper) : 0;
        __atomic_store_n(&m_ManagedWrapper, wrapper, __ATOMIC_RELEASE);
        return;
    }
    if (m_ManagedWrapper == nullptr)
        return;
    // The wrapper's link to this object is cleared while the handle still keeps the wrapper alive;
    // freeing the handle first would allow it to be collected.
    if (scripting != nullptr && scripting->setCachedPtr != nullptr)
        scripting->setCachedPtr(m_ManagedWrapper, nullptr);
    if (scripting != nullptr && scripting->gcHandleFree != nullptr && m_GCHandle != 0)
        scripting->gcHandleFree(m_GCHandle);
    m_GCHandle = 0;
    __atomic_store_n(&m_ManagedWrapper, static_cast<ScriptingObject*>(nullptr), __ATOMIC_RELEASE);
}

// ---------------------------------------------------------------------------------------------
// Class registry

void RegisterClassID(int32_t classID, ClassCallback registerClass, ClassCallback initializeClass,
                     ClassCallback postInitializeClass, ClassCallback cleanupClass)
{
    if (classID < 0 || classID >= kClassCount)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is outside the class range [0...%d]", classID, kClassCount - 1);
        ErrorString(buffer);
        return;
    }
    if (s_Registrations == nullptr)
        s_Registrations = PALVO_NEW(std::vector<ClassRegistration>, kMemBaseObject);
    // The table is indexed by ClassID: registering 114 first makes 115 entries. Gaps hold null
    // callbacks, which the passes skip. Growth moves the entries, so a reference into the table
    // lasts only until the next registration.
    if (s_Registrations->size() < static_cast<size_t>(classID) + 1)
        s_Registrations->resize(static_cast<size_t>(classID) + 1, ClassRegistration{});
    ClassRegistration& r = (*s_Registrations)[classID];
    // A second registration is reported and then replaces the first.
    if (r.registerClass != nullptr || r.initializeClass != nullptr || r.postInitializeClass != nullptr || r.cleanupClass != nullptr)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ErrorString(buffer);
    }
    r = ClassRegistration{registerClass, nullptr, initializeClass, postInitializeClass, cleanupClass};
}

// The first registration of a ClassID wins; later calls return the stored entry unchanged. The
// name is kept as a pointer, so its text must outlive the maps.
const ClassInfo* Object::RegisterClassInfo(int32_t classID, int32_t baseClassID, const char* name, int32_t size,
                                           ObjectFactoryFunction factory, bool isAbstract)
{
    CreateClassMaps();
    ClassInfoMap::iterator existing = s_ClassInfos->find(classID);
    if (existing != s_ClassInfos->end())
        return &existing->second;
    ClassInfo info{};
    ClassInfoMap::iterator base = s_ClassInfos->find(baseClassID);
    // The base must be registered already, or the chain ends here; RegisterClassInfoFor sees to
    // this by entering the base first.
    info.base = base == s_ClassInfos->end() ? nullptr : &base->second;
    info.factory = factory;
    info.classID = classID;
    info.name = name;
    info.size = size;
    info.isAbstract = isAbstract ? 1 : 0;
    ClassInfo& stored = (*s_ClassInfos)[classID] = info;
    (*s_ClassNames)[name] = classID;
    return &stored;
}

void BuildClassRegistry()
{
    CreateClassMaps();
    if (s_Registrations != nullptr)
    {
        // Registration functions may grow the table; index, never iterate by reference.
        for (size_t i = 0; i < s_Registrations->size(); ++i)
        {
            if (ClassCallback f = (*s_Registrations)[i].registerClass)
                f();
        }
    }

    s_ClassCountInMatrix = kClassCount;
    // 327 * 327 gives 106929 bits, rounded up to 3342 words. This comes after the callbacks, since
    // the matrix is a snapshot: a class registered later is not in it.
    const uint32_t bits = static_cast<uint32_t>(kClassCount) * kClassCount;
    s_DerivedFrom.assign((bits + 31) / 32, 0u);
    s_Registered.assign((kClassCount + 31) / 32, 0u);
    for (int32_t i = 0; i < kClassCount; ++i)
    {
        const ClassInfo* derived = Object::GetClassInfo(i);
        if (derived == nullptr)
            continue;
        s_Registered[i >> 5] |= 1u << (i & 31);
        // The walk starts at the class itself, so a registered class counts as derived from
        // itself. For base 0 and derived 3 the bit is 0 + 3 * 327 = 981, which is bit 21 of word
        // 30.
        for (const ClassInfo* c = derived; c != nullptr; c = c->base)
        {
            if (c->classID < 0 || c->classID >= kClassCount)
                continue;
            const uint32_t bit = static_cast<uint32_t>(c->classID) + static_cast<uint32_t>(i) * kClassCount;
            s_DerivedFrom[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

namespace
{
// The member pointer picks the callback to run. Classes run in ascending ClassID, not base before
// derived, so a callback cannot count on its base class having run.
template<ClassCallback ClassRegistration::*Member>
void RunClassCallbacks()
{
    if (s_Registrations == nullptr)
        return;
    for (size_t i = 0; i < s_Registrations->size(); ++i)
    {
        if (ClassCallback f = (*s_Registrations)[i].*Member)
            f();
    }
}
}

void InitializeAllClasses() { RunClassCallbacks<&ClassRegistration::initializeClass>(); }
void PostInitializeAllClasses() { RunClassCallbacks<&ClassRegistration::postInitializeClass>(); }

void CleanupAllClasses()
{
    // The callbacks can still query class information, as the class maps outlive this pass.
    RunClassCallbacks<&ClassRegistration::cleanupClass>();
    PALVO_DELETE(s_Registrations, kMemBaseObject);
    s_Registrations = nullptr;
}

const ClassInfo* Object::GetClassInfo(int32_t classID)
{
    if (s_ClassInfos == nullptr)
        return nullptr;
    ClassInfoMap::const_iterator it = s_ClassInfos->find(classID);
    return it == s_ClassInfos->end() ? nullptr : &it->second;
}

const char* Object::GetClassNameByID(int32_t classID)
{
    // An unknown class gives an empty string, never null.
    const ClassInfo* info = GetClassInfo(classID);
    return info == nullptr ? "" : info->name;
}

int32_t Object::GetClassIDByName(const char* name)
{
    if (s_ClassNames == nullptr || name == nullptr)
        return -1;
    ClassNameMap::const_iterator it = s_ClassNames->find(name);
    return it == s_ClassNames->end() ? -1 : it->second;
}

const char* Object::GetTypeName(const Object* object)
{
    return object == nullptr ? "" : GetClassNameByID(object->GetClassIDFromHeader());
}

int32_t Object::GetSuperClassID(int32_t classID)
{
    const ClassInfo* info = GetClassInfo(classID);
    // 0 is returned for an unknown class and for the root as well as for a direct child of ClassID
    // 0, so it does not prove that a base exists.
    return info == nullptr || info->base == nullptr ? 0 : info->base->classID;
}

// One bit test, whatever the depth of the hierarchy. Out-of-range IDs, including kNoClassID, give
// false.
bool Object::IsDerivedFrom(int32_t derivedClassID, int32_t baseClassID)
{
    if (derivedClassID < 0 || baseClassID < 0 || derivedClassID >= s_ClassCountInMatrix || baseClassID >= s_ClassCountInMatrix)
        return false;
    return TestBit(s_DerivedFrom, static_cast<uint32_t>(baseClassID) + static_cast<uint32_t>(derivedClassID) * s_ClassCountInMatrix);
}

void Object::CollectDerivedClasses(int32_t classID, std::vector<int32_t>& out, bool onlyConcrete)
{
    if (s_ClassInfos == nullptr)
        return;
    // Results are appended in ascending ClassID and include the class itself unless the concrete
    // filter drops it.
    for (const auto& entry : *s_ClassInfos)
    {
        if (!IsDerivedFrom(entry.first, classID))
            continue;
        if (onlyConcrete && entry.second.isAbstract)
            continue;
        out.push_back(entry.first);
    }
}

// ---------------------------------------------------------------------------------------------
// Instance IDs, production and destruction

void LockObjectRegistry() { RegistryMutex().lock(); }
void UnlockObjectRegistry() { RegistryMutex().unlock(); }

void Object::RegisterInstanceID(Object* object)
{
    // GetClassID is virtual, so the object must be fully constructed, or the header would record a
    // base class.
    object->SetClassIDBits(object->GetClassID());
    InstanceIDMapInsert(object->m_InstanceID, object);
}

// Leaves the ClassID bits alone, so they must be set already, as Produce does for an object with a
// given ID.
void Object::RegisterInstanceIDLocked(Object* object)
{
    ObjectRegistryLock lock;
    InstanceIDMapInsert(object->m_InstanceID, object);
}

void Object::AssignNewInstanceID(Object* object)
{
    // One lock spans drawing the number and entering the map, so two threads cannot draw the same
    // ID.
    ObjectRegistryLock lock;
    object->m_InstanceID = NextRuntimeInstanceID();
    RegisterInstanceID(object);
}

int32_t Object::NextRuntimeInstanceIDNoLock()
{
    return NextRuntimeInstanceID();
}

void Object::ReserveRuntimeInstanceIDs()
{
    ObjectRegistryLock lock;
    // The counter is only ever lowered. From -500 it moves to -10000 and the next ID is -10002; a
    // counter already below that stays, as raising it would repeat IDs.
    if (s_RuntimeIDCounter > -10000)
        s_RuntimeIDCounter = -10000;
}

void Object::SetIsPersistent(Object* object, bool persistent)
{
    if (persistent)
        object->m_Bits |= 1u << 20;
    else
        object->m_Bits &= ~(1u << 20);
}

Object* Object::Produce(int32_t classID, int32_t instanceID, int32_t memoryLabel, ObjectCreationMode mode)
{
    const ClassInfo* info = GetClassInfo(classID);
    // Abstract classes are registered without a factory, so they yield null just like unknown
    // ones.
    if (info == nullptr || info->factory == nullptr)
        return nullptr;
    Object* object = info->factory(memoryLabel, mode);
    if (object == nullptr)
        return nullptr;
    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        // Set in every mode, so that an object still outside the id map can already be sorted by
        // class in AwakeFromLoadQueue::Add.
        object->SetClassIDBits(classID);
        if (mode == kCreateObjectDefault)
        {
            ObjectRegistryLock lock;
            InstanceIDMapInsert(instanceID, object);
        }
        else if (mode == kCreateObjectDefaultNoLock)
        {
            InstanceIDMapInsert(instanceID, object);
        }
        return object;
    }
    // Without a given ID the object enters the id map in every mode, the loading-thread mode
    // included; this branch merely leaves out the lock its caller holds.
    if (mode == kCreateObjectDefaultNoLock)
    {
        object->m_InstanceID = NextRuntimeInstanceID();
        RegisterInstanceID(object);
    }
    else
    {
        AssignNewInstanceID(object);
    }
    return object;
}

Object* Object::IDToPointer(int32_t instanceID)
{
    return instanceID == 0 ? nullptr : InstanceIDMapFind(instanceID);
}

// The callbacks run first, while the ID still resolves to the object. CleanupBeforeDestroy runs
// after the map entry is gone but can still read its own ID. The wrapper is detached here, before
// the destructor, because SetManagedWrapper is virtual.
void Object::CleanupForDestroy(Object* object)
{
    if (object->m_EventIndex != nullptr)
    {
        InvokeEventCallbacks(object, kObjectEventWillDestroy);
        FreeEventEntries(object, object->m_EventIndex);
    }
    InstanceIDMapErase(object->m_InstanceID);
    object->CleanupBeforeDestroy();
    object->m_InstanceID = 0;
    if (object->m_ManagedWrapper != nullptr)
        object->SetManagedWrapper(nullptr);
}

void Object::DeleteObjectInternal(Object* object)
{
    // The label lives in the object's header, so it must be read before the destructor ends the
    // object; the memory goes back under the label it was allocated with.
    const int32_t label = object->GetMemoryLabel();
    object->~Object();
    DeleteLabelled(object, label);
}

void DestroyObjectLowLevel(Object* object)
{
    if (object == nullptr)
        return;
    // The persistent manager is told while the object still has its ID, and before the registry
    // lock is taken.
    if (object->IsPersistent())
    {
        const PersistentManagerHooks* pm = GetPersistentManagerHooks();
        if (pm != nullptr && pm->makeObjectUnpersistent != nullptr)
            pm->makeObjectUnpersistent(object->GetInstanceID(), true);
        Object::SetIsPersistent(object, false);
    }
    ObjectRegistryLock lock;
    Object::CleanupForDestroy(object);
    Object::DeleteObjectInternal(object);
}

void UnloadObjectByInstanceID(int32_t instanceID)
{
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    // The manager is told by ID even when no object is loaded under it.
    if (pm != nullptr && pm->makeObjectUnpersistent != nullptr)
        pm->makeObjectUnpersistent(instanceID, false);
    ObjectRegistryLock lock;
    Object* object = InstanceIDMapFind(instanceID);
    if (object == nullptr)
        return;
    Object::CleanupForDestroy(object);
    Object::DeleteObjectInternal(object);
}

// The destroy functions here do not consult this value; code that has to respect it asks
// IsImmediateDestroyDisallowed first.
void SetDisallowImmediateDestroy(int value) { s_DisallowImmediateDestroy.store(value); }
int IsImmediateDestroyDisallowed() { return s_DisallowImmediateDestroy.load(); }

namespace
{
// Either list may be null, which lets one visitor serve both collecting functions.
struct ClassCollect
{
    int32_t classID;
    std::vector<int32_t>* ids;
    std::vector<Object*>* objects;
};

void CollectVisit(int32_t id, Object* object, void* userData)
{
    ClassCollect& c = *static_cast<ClassCollect*>(userData);
    if (object == nullptr || !Object::IsDerivedFrom(object->GetClassIDFromHeader(), c.classID))
        return;
    if (c.ids != nullptr)
        c.ids->push_back(id);
    if (c.objects != nullptr)
        c.objects->push_back(object);
}

void CollectAllVisit(int32_t id, Object*, void* userData)
{
    static_cast<std::vector<int32_t>*>(userData)->push_back(id);
}
}

void Object::CollectObjectIDsOfClass(int32_t classID, std::vector<int32_t>& out, bool sorted)
{
    // Results are appended, and only the new tail is sorted; what the caller had in the list keeps
    // its place.
    const size_t start = out.size();
    ClassCollect c{classID, &out, nullptr};
    InstanceIDMapForEach(&CollectVisit, &c);
    if (sorted)
        std::sort(out.begin() + static_cast<ptrdiff_t>(start), out.end());
}

void Object::CollectObjectsOfClass(int32_t classID, std::vector<Object*>& out, bool sorted)
{
    const size_t start = out.size();
    ClassCollect c{classID, nullptr, &out};
    InstanceIDMapForEach(&CollectVisit, &c);
    if (sorted)
        std::sort(out.begin() + static_cast<ptrdiff_t>(start), out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void CollectAllLiveInstanceIDs(std::vector<int32_t>& out)
{
    // Gives IDs rather than pointers, so a caller that destroys objects as it walks can look each
    // one up again and get null for those already gone.
    InstanceIDMapForEach(&CollectAllVisit, &out);
}

// ---------------------------------------------------------------------------------------------
// Event callbacks

void Object::AddEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    ObjectEventEntry* entry = static_cast<ObjectEventEntry*>(
        AllocateLabelled(sizeof(ObjectEventEntry), kDefaultMemoryAlignment, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    entry->userData = userData;
    entry->callback = callback;
    // New entries go to the front, so the latest is called first. Adding the same pair twice makes
    // two entries and two calls.
    entry->next = object->m_EventIndex;
    object->m_EventIndex = entry;
}

void Object::RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    // Walking the links rather than the entries lets the head be removed like any other. One match
    // is removed per call, the most recently added.
    for (ObjectEventEntry** link = &object->m_EventIndex; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            FreeLabelled(entry, kMemPoolAlloc);
            return;
        }
    }
}

bool Object::HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData)
{
    for (const ObjectEventEntry* e = object->m_EventIndex; e != nullptr; e = e->next)
    {
        if (e->callback == callback && e->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEventCallbacks(Object* object, int eventKind)
{
    // An entry added during the round goes in front and is not called until the next. A callback
    // must not remove the entry after its own, which is already held in next.
    ObjectEventEntry* entry = object->m_EventIndex;
    while (entry != nullptr)
    {
        ObjectEventEntry* next = entry->next;  // a callback may remove its own entry
        entry->callback(entry->userData, object, eventKind);
        entry = next;
    }
}
