#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/TypeTree.h"

// The stored forms of a type tree inside a serialized file's metadata, name interning against
// the common string buffer, and tree comparison.

// Offset of a name for a stored string buffer: the common buffer's offset with bit 31 set, else
// the name's place in `ownBuffer`, appended once.
uint32_t InternTypeTreeString(std::vector<char>& ownBuffer, const char* text);
// The name a stored offset points at, or null when the offset lies outside its buffer.
const char* TypeTreeStringAt(uint32_t offset, const char* ownBuffer, size_t ownSize);

// Files of version 10 and 12 on store the binary form; the others the recursive form.
inline bool UsesBinaryTypeTree(int fileVersion) { return fileVersion == 10 || fileVersion >= 12; }

// Reads one stored tree at `position` (moved past it), never past `end`. Fails on a tree that
// does not fit, a name offset outside its buffer, or the recursive form's limits (more than
// 5000 children in a node, depth 50), which log "Fatal error while reading file. Header is invalid!".
bool ReadTypeTree(TypeTree& tree, const uint8_t*& position, const uint8_t* end, int fileVersion, bool swap);

bool EqualTypeTrees(TypeTreeCursor a, TypeTreeCursor b);
// The node reached from `cursor` by field names joined with '.', or an empty cursor.
TypeTreeCursor FindNodeByPath(TypeTreeCursor cursor, const char* path);
