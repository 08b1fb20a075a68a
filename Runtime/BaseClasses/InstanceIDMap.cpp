#include "Runtime/BaseClasses/InstanceIDMap.h"

#include <cstring>
#include <limits>
#include <sparsehash/dense_hash_map>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/Hashes.h"

namespace
{
// The map's nodes live in labelled memory; sparsehash wants the older allocator interface.
template<class T>
struct IDMapAllocator
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    static constexpr size_t kAlignment = alignof(T) > 16 ? alignof(T) : 16;
    template<class U>
    struct rebind
    {
        typedef IDMapAllocator<U> other;
    };

    IDMapAllocator() = default;
    template<class U>
    IDMapAllocator(const IDMapAllocator<U>&) {}

    // A table of whole large pages (the first one, 131072 buckets, is 2 MiB) starts on a large page
    // of a labelled block one large page longer, with the hint to back it with large pages: filling
    // it with the empty key then faults once per large page instead of once per small page. The
    // word before such a table holds its block.
    pointer allocate(size_type n)
    {
        const size_t bytes = n * sizeof(T);
        const size_t large = PalvoLargePageSize();
        if (bytes < large)
            return static_cast<pointer>(NewLabelled(bytes, kMemBaseObject, kAlignment, __FILE__, __LINE__));
        void* block = NewLabelled(bytes + large + sizeof(void*), kMemBaseObject, kAlignment, __FILE__, __LINE__);
        if (block == nullptr)
            return nullptr;
        const uintptr_t table = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + large - 1) & ~static_cast<uintptr_t>(large - 1);
        std::memcpy(reinterpret_cast<void*>(table - sizeof(void*)), &block, sizeof(block));
        PalvoAdviseLargePages(reinterpret_cast<void*>(table), bytes);
        return reinterpret_cast<pointer>(table);
    }
    void deallocate(pointer p, size_type n)
    {
        void* block = p;
        if (p != nullptr && n * sizeof(T) >= PalvoLargePageSize())
            std::memcpy(&block, reinterpret_cast<const uint8_t*>(p) - sizeof(void*), sizeof(block));
        DeleteLabelled(block, kMemBaseObject);
    }
    size_type max_size() const { return std::numeric_limits<size_type>::max() / sizeof(T); }
    template<class U, class... Args>
    void construct(U* p, Args&&... args) { new (p) U(std::forward<Args>(args)...); }
    template<class U>
    void destroy(U* p) { p->~U(); }
    bool operator==(const IDMapAllocator&) const { return true; }
    bool operator!=(const IDMapAllocator&) const { return false; }
};

struct InstanceIDHasher
{
    size_t operator()(int32_t id) const { return InstanceIDHash(id); }
};

typedef google::dense_hash_map<int32_t, Object*, InstanceIDHasher, std::equal_to<int32_t>,
                               IDMapAllocator<std::pair<const int32_t, Object*>>> IDMap;

// Sized so that the map starts with 131072 buckets (at most half of them filled before growth).
constexpr size_t kInitialExpectedObjects = 65535;

IDMap* s_Map;
}

uint32_t InstanceIDHash(int32_t instanceID)
{
    return JenkinsIntegerHash(static_cast<uint32_t>(instanceID));
}

void CreateInstanceIDMap()
{
    if (s_Map != nullptr)
        return;
    s_Map = PALVO_NEW(IDMap, kMemBaseObject, kInitialExpectedObjects);
    s_Map->set_empty_key(-1);
    s_Map->set_deleted_key(-2);
}

void DestroyInstanceIDMap()
{
    PALVO_DELETE(s_Map, kMemBaseObject);
    s_Map = nullptr;
}

void InstanceIDMapInsert(int32_t instanceID, Object* object)
{
    CreateInstanceIDMap();
    s_Map->insert(IDMap::value_type(instanceID, object));
}

void InstanceIDMapErase(int32_t instanceID)
{
    if (s_Map != nullptr && instanceID != -1 && instanceID != -2)
        s_Map->erase(instanceID);
}

Object* InstanceIDMapFind(int32_t instanceID)
{
    if (s_Map == nullptr || instanceID == -1 || instanceID == -2)
        return nullptr;
    IDMap::const_iterator it = s_Map->find(instanceID);
    return it == s_Map->end() ? nullptr : it->second;
}

size_t InstanceIDMapSize()
{
    return s_Map == nullptr ? 0 : s_Map->size();
}

size_t InstanceIDMapBucketCount()
{
    return s_Map == nullptr ? 0 : s_Map->bucket_count();
}

void InstanceIDMapForEach(void (*visit)(int32_t, Object*, void*), void* userData)
{
    if (s_Map == nullptr)
        return;
    for (IDMap::const_iterator it = s_Map->begin(); it != s_Map->end(); ++it)
        visit(it->first, it->second, userData);
}

Object* LoadObjectByInstanceID(int32_t instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (pm == nullptr || pm->loadObject == nullptr)
        return nullptr;
    return pm->loadObject(instanceID);
}

Object* ResolveReferenceForLoading(int32_t instanceID, bool threadSafe)
{
    if (threadSafe)
    {
        const PersistentManagerHooks* pm = GetPersistentManagerHooks();
        if (pm != nullptr && pm->loadObjectThreadSafe != nullptr)
            return pm->loadObjectThreadSafe(instanceID);
        // Without serialized files only the id map can hold the object.
        ObjectRegistryLock lock;
        return InstanceIDMapFind(instanceID);
    }
    return ResolveInstanceID(instanceID);
}

Object* ResolveInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = InstanceIDMapFind(instanceID))
        return object;
    return LoadObjectByInstanceID(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID, unsigned options)
{
    if ((options & kTransferSerializedFile) == 0)
        return ResolveReferenceForLoading(instanceID, false);
    Object* found;
    {
        ObjectRegistryLock lock;
        found = InstanceIDMapFind(instanceID);
    }
    if (found != nullptr)
        return found;
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (pm != nullptr && pm->findObjectBeingLoaded != nullptr)
        return pm->findObjectBeingLoaded(instanceID);
    return nullptr;
}

bool IsObjectAvailable(int32_t instanceID)
{
    if (InstanceIDMapFind(instanceID) != nullptr)
        return true;
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (pm == nullptr || pm->isObjectLoadable == nullptr)
        return false;
    return pm->isObjectLoadable(instanceID);
}

void ClearIDsOfLoadedObjects(int32_t* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (InstanceIDMapFind(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

LocalSerializedObjectIdentifier InstanceIDToFileLocalID(int32_t instanceID)
{
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (instanceID == 0 || pm == nullptr || pm->instanceIDToLocalIdentifier == nullptr)
        return LocalSerializedObjectIdentifier{0, 0};
    return pm->instanceIDToLocalIdentifier(instanceID);
}

int32_t FileLocalIDToInstanceID(LocalSerializedObjectIdentifier identifier)
{
    const PersistentManagerHooks* pm = GetPersistentManagerHooks();
    if (identifier.pathID == 0 || pm == nullptr || pm->localIdentifierToInstanceID == nullptr)
        return 0;
    return pm->localIdentifierToInstanceID(identifier);
}
