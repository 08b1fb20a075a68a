/*
 * Wraps an object's own transfer in a root node named "Base", once to describe its fields as a
 * type tree and once to read them against a stored one.
 */
#include "Runtime/Serialize/ObjectStreams.h"

#include "Runtime/BaseClasses/BaseObject.h"

void GenerateTypeTree(Object& object, TypeTree& tree, unsigned transferFlags)
{
    const ClassInfo* info = Object::GetClassInfo(object.GetClassID());
    // A class without class info is described with size 0 rather than refused.
    TypeTreeTransfer transfer(transferFlags, tree, &object, info != nullptr ? static_cast<size_t>(info->size) : 0);
    transfer.BeginNode("Base", Object::GetClassNameByID(object.GetClassID()), nullptr, 0);
    object.TransferTypeTree(transfer);
    transfer.EndNode();
}

void ReadObjectChecked(Object& object, CheckedReadTransfer& transfer, TypeTreeCursor root, size_t start, size_t byteSize,
                       unsigned transferFlags)
{
    transfer.Setup(root, start, byteSize, transferFlags, object.GetMemoryLabel());
    transfer.BeginNode("Base", Object::GetClassNameByID(object.GetClassID()), nullptr, true);
    object.TransferChecked(transfer);
    transfer.EndNode();
}
