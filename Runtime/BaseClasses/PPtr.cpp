/*
 * Converts references between instance IDs and stored pairs, and resolves them, choosing the route
 * by transfer option bits. The two conversions test the same flag, so outside serialized files ID
 * 1234 is written as (1234, 0) and read back as 1234.
 */
#include "Runtime/BaseClasses/PPtr.h"

#include "Runtime/BaseClasses/ObjectTransfer.h"

LocalSerializedObjectIdentifier ReferenceToSerializedPair(int32_t instanceID, unsigned transferOptions)
{
    if ((transferOptions & kTransferSerializedFile) != 0)
        return InstanceIDToFileLocalID(instanceID);
    return LocalSerializedObjectIdentifier{instanceID, 0};
}

int32_t SerializedPairToInstanceID(LocalSerializedObjectIdentifier pair, unsigned transferOptions)
{
    if ((transferOptions & kTransferSerializedFile) != 0)
        return FileLocalIDToInstanceID(pair);
    return pair.fileID;
}

Object* ResolveImmediateReference(int32_t instanceID, unsigned transferOptions)
{
    if ((transferOptions & kTransferThreadSafeReferences) != 0)
        return ResolveReferenceForLoading(instanceID, true);
    return ResolveInstanceID(instanceID);
}
