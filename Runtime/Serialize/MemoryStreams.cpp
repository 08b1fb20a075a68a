/*
 * Round-trips an object's fields through bytes in memory. CopySerialized writes the source into a
 * temporary array, reads that into the destination and then wakes it. CollectReferencedObjects
 * instead walks references with a functor that starts another remap transfer for a newly met
 * object, so the ID set is both the result and the record of what was visited.
 */
#include "Runtime/Serialize/MemoryStreams.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Serialize/TypeTreeStorage.h"

namespace
{
constexpr unsigned kCopyFlags = kTransferNoGameObjectLinks;
constexpr int kAfterCopy = 4;
}

void WriteObjectToVector(Object& object, std::vector<uint8_t>& data, unsigned transferFlags)
{
    std::vector<uint8_t>().swap(data);
    MemoryCacheWriter sink(data);
    StreamedWriteTransfer transfer(transferFlags);
    transfer.GetCache().InitWrite(sink);
    object.TransferStreamedWrite(transfer);
    // Taken before completion, which trims the array to the written size, so that the two can be
    // compared.
    const size_t position = transfer.GetCache().GetPosition();
    if (!transfer.GetCache().CompleteWriting() || position != data.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const std::vector<uint8_t>& data, unsigned transferFlags)
{
    MemoryCacheReader source(data.data(), data.size());
    StreamedReadTransfer transfer(transferFlags, object.GetMemoryLabel());
    transfer.GetCache().InitRead(source, 0, data.size());
    object.TransferStreamedRead(transfer);
    const bool failed = transfer.GetCache().HasFailed();
    const size_t end = transfer.GetCache().End();
    // The byte layer stops at the end of the array; a read that wanted more marked it failed.
    if (failed || static_cast<uint32_t>(end) > static_cast<uint32_t>(data.size()))
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    if (source.GetClassIDFromHeader() != destination.GetClassIDFromHeader())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // The class check above cannot tell scripts apart, so the field layouts are compared before
    // any byte reaches the destination.
    if (source.IsScriptBehaviour())
    {
        // Two script behaviours can run different scripts.
        TypeTree sourceTree, destinationTree;
        GenerateTypeTree(source, sourceTree, kCopyFlags);
        GenerateTypeTree(destination, destinationTree, kCopyFlags);
        if (!EqualTypeTrees(TypeTreeCursor{&sourceTree, 0}, TypeTreeCursor{&destinationTree, 0}))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    std::vector<uint8_t> bytes;
    WriteObjectToVector(source, bytes, kCopyFlags);
    ReadObjectFromVector(destination, bytes, kCopyFlags);
    destination.OnAfterLoad(kAfterCopy);
}

void CollectReferencedObjects(Object& object, std::set<int32_t>& instanceIDs)
{
    IDCollectorFunctor collector(instanceIDs);
    // Entering through the functor with the strong flag puts the object itself in the set. IDs
    // already in the caller's set count as visited.
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaFlagStrongReference);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaFlagStrongReference) == 0)
        return instanceID;
    Object* object = ResolveInstanceID(instanceID);
    if (object == nullptr)
        return instanceID;
    // Inserting before descending ends cycles: with A -> B -> A, the second visit to A finds its
    // ID present and stops.
    if (!m_Output.insert(instanceID).second)
        return instanceID;
    RemapTransfer transfer(0, false, this);
    object->TransferRemap(transfer);
    return instanceID;
}
