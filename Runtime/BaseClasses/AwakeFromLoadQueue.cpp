/*
 * Sorts queued objects into ten buckets by ClassID, then runs its passes over the buckets in index
 * order, so a lower bucket is handled before a higher one. RegisterAll enters the stored pointers
 * in the id map; the awake and check passes look objects up again by instance ID and skip those
 * destroyed meanwhile. Objects still outside the id map therefore need RegisterAll before the
 * other passes can find them.
 */
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"

namespace
{
constexpr int32_t kComponentClassID = 2;
int ExecutionOrderOf(const AwakeFromLoadQueue::Item& item)
{
    if (item.classID != 114)
        return 0;
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (scripting == nullptr || scripting->getScriptExecutionOrder == nullptr)
        return 0;
    Object* object = Object::IDToPointer(item.instanceID);
    return object != nullptr ? scripting->getScriptExecutionOrder(object) : 0;
}
}

// The order of the tests decides: 95 returns 8 before the later test for classes derived from 2
// could return 7. The derived-class tests need the matrix made by BuildClassRegistry.
int AwakeFromLoadQueue::BucketOfClass(int32_t classID)
{
    if (classID == 95)
        return 8;
    if (classID == 114)
        return 9;
    if (classID == 156)
        return 1;
    if (classID == 50 || classID == 54)
        return 5;
    if (Object::IsDerivedFrom(classID, 53))
        return 6;
    if (classID == 1)
        return 7;
    if (classID == 223)
        return 3;
    if (classID == 224)
        return 4;
    if (Object::IsDerivedFrom(classID, 2))
        return 7;
    if (Object::IsDerivedFrom(classID, 9))
        return 0;
    return 2;
}

void AwakeFromLoadQueue::Add(Object& object)
{
    // The ClassID comes from the header bits, so they must be set by now; an unset header reads 0
    // and lands in bucket 2.
    const int32_t classID = object.GetClassIDFromHeader();
    m_Buckets[BucketOfClass(classID)].push_back(Item{&object, object.GetInstanceID(), classID});
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    // The count goes to each bucket, as the split between them is not known yet.
    for (std::vector<Item>& bucket : m_Buckets)
        bucket.reserve(count);
}

void AwakeFromLoadQueue::Clear()
{
    // Swapping with an empty vector releases the memory, which clear() would keep.
    for (std::vector<Item>& bucket : m_Buckets)
        std::vector<Item>().swap(bucket);
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    for (const std::vector<Item>& bucket : m_Buckets)
    {
        if (!bucket.empty())
            return false;
    }
    return true;
}

void AwakeFromLoadQueue::RegisterAll()
{
    ObjectRegistryLock lock;
    for (const std::vector<Item>& bucket : m_Buckets)
    {
        for (const Item& item : bucket)
            InstanceIDMapInsert(item.instanceID, item.object);
    }
}

void AwakeFromLoadQueue::AwakeAll(int mode)
{
    for (std::vector<Item>& bucket : m_Buckets)
    {
        // A file's objects are mostly queued in the order of their IDs already.
        const auto byID = [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; };
        if (!std::is_sorted(bucket.begin(), bucket.end(), byID))
            std::sort(bucket.begin(), bucket.end(), byID);
        // Index, never iterate: an awake may add to the queue.
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            // The ID is copied out before the call, so OnAfterLoad may make this vector grow.
            // Items it appends to this bucket are still reached by the loop.
            if (Object* object = Object::IDToPointer(bucket[i].instanceID))
                object->OnAfterLoad(mode);
        }
    }
}

void AwakeFromLoadQueue::CheckConsistencyAll()
{
    // Components first: one whose game object's list lost it joins that list again, so that the
    // game object's own check then finds its transform instead of adding a second one.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (std::vector<Item>& bucket : m_Buckets)
        {
            for (size_t i = 0; i < bucket.size(); ++i)
            {
                // Pass 0 takes the classes derived from kComponentClassID, pass 1 the rest.
                if (Object::IsDerivedFrom(bucket[i].classID, kComponentClassID) != (pass == 0))
                    continue;
                if (Object* object = Object::IDToPointer(bucket[i].instanceID))
                    object->CheckConsistency();
            }
        }
    }
}

void AwakeFromLoadQueue::AwakeWithExecutionOrder(int mode, bool checkConsistency)
{
    for (int b = 0; b < kBucketCount; ++b)
    {
        std::vector<Item>& bucket = m_Buckets[b];
        if (b == 9)
        {
            // Orders are fetched once per item, not in the comparison. Equal orders go by
            // descending ID: run-time IDs count down, so -12, handed out before -14, wakes first.
            std::vector<std::pair<int, Item>> keyed;
            keyed.reserve(bucket.size());
            for (const Item& item : bucket)
                keyed.emplace_back(ExecutionOrderOf(item), item);
            std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
                if (a.first != b.first)
                    return a.first < b.first;
                return a.second.instanceID > b.second.instanceID;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                bucket[i] = keyed[i].second;
        }
        // The whole bucket is checked before its first awake, but after lower buckets have woken.
        if (checkConsistency)
        {
            for (size_t i = 0; i < bucket.size(); ++i)
            {
                if (Object* object = Object::IDToPointer(bucket[i].instanceID))
                    object->CheckConsistency();
            }
        }
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            if (Object* object = Object::IDToPointer(bucket[i].instanceID))
                object->OnAfterLoad(mode);
        }
    }
}
