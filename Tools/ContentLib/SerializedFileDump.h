#pragma once

#include <string>
#include <vector>

class SerializedFile;

// The inspector's text of an opened serialized file: header, types with their trees, objects,
// script references and externals.
std::string DumpSerializedFile(const SerializedFile& file);

// What is wrong in a file opened for inspection, one line each: object entries whose class is not
// their type's or out of path-ID order, type-tree nodes of a plain type whose size is not that
// type's.
std::vector<std::string> FindSerializedFileDamage(const SerializedFile& file);
