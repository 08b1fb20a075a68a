#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/ObjectModelHooks.h"

class Object;

// The process-wide map from instance ID to object. Inserts and erases happen under the object
// registry lock; plain lookups are main-thread reads without it.
void CreateInstanceIDMap();
void DestroyInstanceIDMap();
void InstanceIDMapInsert(int32_t instanceID, Object* object);   // keeps an existing entry
void InstanceIDMapErase(int32_t instanceID);
Object* InstanceIDMapFind(int32_t instanceID);
size_t InstanceIDMapSize();
size_t InstanceIDMapBucketCount();
// Visits every entry in bucket order.
void InstanceIDMapForEach(void (*visit)(int32_t instanceID, Object* object, void* userData), void* userData);

// Robert Jenkins' 32-bit integer hash, the map's hash function.
uint32_t InstanceIDHash(int32_t instanceID);

// Resolution of object references: 0 is none, then the id map, then a load.
Object* ResolveInstanceID(int32_t instanceID);
Object* LoadObjectByInstanceID(int32_t instanceID);
Object* ResolveReferenceForLoading(int32_t instanceID, bool threadSafe);
Object* InstanceIDToObjectThreadSafe(int32_t instanceID, unsigned options);
bool IsObjectAvailable(int32_t instanceID);
void ClearIDsOfLoadedObjects(int32_t* instanceIDs, int count);
LocalSerializedObjectIdentifier InstanceIDToFileLocalID(int32_t instanceID);
int32_t FileLocalIDToInstanceID(LocalSerializedObjectIdentifier identifier);
