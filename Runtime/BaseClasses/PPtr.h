#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"

// "PPtr<" + class name + ">", appended piece by piece: a chain of + trips GCC 12's -Wrestrict at -O3.
inline std::string MakePPtrTypeString(const char* className)
{
    std::string text("PPtr<");
    text.append(className);
    text.push_back('>');
    return text;
}

// A persistent object reference: an instance ID in memory, ("m_FileID", "m_PathID") in files.
template<class T>
class PPtr
{
public:
    PPtr() = default;
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    operator T*() const
    {
        Object* object = ResolveInstanceID(m_InstanceID);
        return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return static_cast<T*>(*this); }
    T& operator*() const { return *static_cast<T*>(*this); }
    bool operator==(const PPtr& o) const { return m_InstanceID == o.m_InstanceID; }

    // The type name the reference has in type trees, e.g. "PPtr<Component>".
    static std::string GetTypeString() { return MakePPtrTypeString(T::kClassName); }

private:
    int32_t m_InstanceID = 0;
};

// A reference held as a pointer (a game object's components, a component's game object); it is
// serialized exactly like a PPtr and resolved as soon as it is read.
template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() = default;
    ImmediatePtr(T* object) : m_Ptr(object) {}

    T* Get() const { return m_Ptr; }
    operator T*() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }
    int32_t GetInstanceID() const { return m_Ptr != nullptr ? m_Ptr->GetInstanceID() : 0; }
    // Stores the object resolved for an instance ID (null when it cannot be found or loaded).
    void SetFromInstanceID(int32_t instanceID, unsigned transferOptions);

    static std::string GetTypeString() { return MakePPtrTypeString(T::kClassName); }

private:
    T* m_Ptr = nullptr;
};

// What a stream writes for a reference: file-local (file index, path ID) in serialized files,
// else the instance ID as the file ID and 0 as the path ID.
LocalSerializedObjectIdentifier ReferenceToSerializedPair(int32_t instanceID, unsigned transferOptions);
// The instance ID a stream stores for a read (file ID, path ID) pair.
int32_t SerializedPairToInstanceID(LocalSerializedObjectIdentifier pair, unsigned transferOptions);
// Resolution of a read immediate reference: thread-safe when the options ask for it.
Object* ResolveImmediateReference(int32_t instanceID, unsigned transferOptions);

template<class T>
void ImmediatePtr<T>::SetFromInstanceID(int32_t instanceID, unsigned transferOptions)
{
    Object* object = ResolveImmediateReference(instanceID, transferOptions);
    m_Ptr = object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}
