#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;

// A batch of loaded, cloned or activated objects, woken (Object::OnAfterLoad) bucket by bucket so
// that each class can rely on those it depends on: managers, assets, canvases, rect transforms,
// components, animators, scripts.
class AwakeFromLoadQueue
{
public:
    static constexpr int kBucketCount = 10;

    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit AwakeFromLoadQueue(int32_t memoryLabel) : m_MemoryLabel(memoryLabel) {}

    static int BucketOfClass(int32_t classID);

    void Add(Object& object);
    void Reserve(size_t count);
    void Clear();
    bool IsEmpty() const;
    void RegisterAll();
    void AwakeAll(int mode);
    void AwakeWithExecutionOrder(int mode, bool checkConsistency);
    // Object::CheckConsistency on every queued object, bucket by bucket, before the awake: what
    // a damaged file left (a child that could not be loaded, a component list that does not
    // match) is repaired and said before anything relies on it.
    void CheckConsistencyAll();

    const std::vector<Item>& GetBucket(int index) const { return m_Buckets[index]; }
    int32_t GetMemoryLabel() const { return m_MemoryLabel; }

private:
    int32_t m_MemoryLabel;
    std::vector<Item> m_Buckets[kBucketCount];
};
