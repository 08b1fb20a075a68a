#pragma once

#include <string>

class SerializedFile;

// The inspector's text of an opened serialized file: header, types with their trees, objects,
// script references and externals.
std::string DumpSerializedFile(const SerializedFile& file);
