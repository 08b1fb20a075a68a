#pragma once

#include <cstdint>
#include <string>

class Object;
class SerializedFile;
class TypeTree;
struct SerializedType;

// Fills `object` from its stored bytes in `file`. Objects whose class layout equals the stored
// one (compared once per file and type) take the streamed reader of the file's byte order; the
// others the converting reader against the stored tree, which sets `converted`. A path ID that
// is not in the file reads nothing and leaves `storedTree` untouched.
//
// Object references in the data are turned into instance IDs through the persistent manager's
// hooks (FileLocalIDToInstanceID), so the caller makes them answer for this file while it reads.
//
// False when the stored bytes could not be read whole: the data ran past the object's range or
// the file's end, or the object took another size than stored (the object keeps what was read).
bool ReadObject(SerializedFile& file, int64_t pathID, int mode, bool persistent, const TypeTree** storedTree, bool* converted,
                Object& object);

// 0 when the stored tree and the generated one are equal from their roots, else 1.
void UpdateLayoutState(SerializedType& type, const TypeTree* generated);
void ReportSizeMismatch(int32_t classID, uint32_t storedByteSize, int64_t bytesRead, Object& object);

// The script host names a script behaviour's script for the size-mismatch error: the full class
// name of the script the object's script reference resolves to, or "" when it does not resolve.
typedef std::string (*ScriptBehaviourNameCallback)(Object& behaviour);
void SetScriptBehaviourNameCallback(ScriptBehaviourNameCallback callback);
