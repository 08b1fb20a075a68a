#pragma once

#include "Runtime/BaseClasses/TransferStreams.h"

class Object;

// The type tree of an object's class: a root "Base" node of the class's name and every field
// its transfer declares, with offsets inside the object.
void GenerateTypeTree(Object& object, TypeTree& tree, unsigned transferFlags);
// Reads an object against a stored tree whose root node is `root`; the caller has attached the
// transfer's reader to the bytes.
void ReadObjectChecked(Object& object, CheckedReadTransfer& transfer, TypeTreeCursor root, size_t start, size_t byteSize,
                       unsigned transferFlags);
