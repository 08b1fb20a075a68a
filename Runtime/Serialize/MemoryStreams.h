#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/TransferStreams.h"

class Object;

// An object's fields to and from a byte array, copies of serialized state between objects of
// one class, and the set of objects an object reaches through its owned references.

// Replaces the array's contents with the object's streamed form.
void WriteObjectToVector(Object& object, std::vector<uint8_t>& data, unsigned transferFlags);
void ReadObjectFromVector(Object& object, const std::vector<uint8_t>& data, unsigned transferFlags);
// Copies the serialized state of `source` into `destination` and wakes it (mode 4).
void CopySerialized(Object& source, Object& destination);
// Every object reachable from `object` through references declared with meta flag 0x40, the
// object itself included.
void CollectReferencedObjects(Object& object, std::set<int32_t>& instanceIDs);

constexpr uint32_t kMetaFlagStrongReference = 0x40;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& output) : m_Output(output) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    std::set<int32_t>& m_Output;
};
