#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Hash128.h"

class Object;
class StreamedWriteTransfer;

// Writes live objects as one serialized file: objects grouped by class, each class's type tree
// as its class generates it, object data from the streamed writer, references as (file index,
// path ID) pairs into this file or its externals, the object table sorted by path ID, and every
// object starting at a file offset that is a multiple of 8. The same input gives the same bytes.
struct SerializedFileWriterOptions
{
    int version = kCurrentSerializedFileVersion;   // 9 to 15; others are for tests of old readers
    bool bigEndian = false;
    bool typeTrees = true;
    std::string engineVersion = "5.3.1f1";
    int32_t buildTarget = kPlayerBuildTarget;
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(const SerializedFileWriterOptions& options = SerializedFileWriterOptions());

    // Stores the object under a path ID (not 0, unique in the file).
    void AddObject(Object& object, int64_t pathID);
    // Marks a stored script component: its type entry is the script's own (a negative type ID with
    // the script hash) and its script reference goes into the file's script-reference table.
    void SetObjectScript(int64_t pathID, int32_t scriptInstanceID, const Hash128& scriptHash);
    // Writes the object's data with write instead of its class's streamed writer (the same
    // fields: the class's type tree still describes them).
    void SetObjectWriter(int64_t pathID, std::function<void(StreamedWriteTransfer&)> write);
    // Changes the type tree stored for a class after it is generated (the objects' data is still
    // written by their class): for writing older stored forms. Edits of one class all run, in order.
    void SetTypeTreeEdit(int32_t classID, std::function<void(TypeTree&)> edit);
    // Lets references to an object stored in another file be written: they become (index of
    // that external, path ID). Externals are numbered in the order their paths first appear.
    void AddExternalObject(int32_t instanceID, const ExternalFileReference& file, int64_t pathID);

    // False, with an error, when an option cannot be written.
    bool Write(std::vector<uint8_t>& out);
    bool WriteToFile(const std::string& path);

private:
    friend struct WriterReferenceScope;
    LocalSerializedObjectIdentifier ToLocal(int32_t instanceID) const;

    struct Stored
    {
        Object* object;
        int64_t pathID;
    };
    SerializedFileWriterOptions m_Options;
    std::vector<Stored> m_Objects;
    struct ScriptInfo
    {
        int32_t instanceID;
        Hash128 hash;
    };
    std::map<int64_t, ScriptInfo> m_Scripts;   // path ID -> its script
    std::map<int64_t, std::function<void(StreamedWriteTransfer&)>> m_Writers;
    std::map<int32_t, std::function<void(TypeTree&)>> m_TreeEdits;
    std::map<int32_t, int64_t> m_LocalIDs;
    std::map<int32_t, std::pair<int32_t, int64_t>> m_ExternalIDs;   // instance ID -> (file index, path ID)
    std::vector<ExternalFileReference> m_Externals;
};

// The tree in its stored binary or recursive form, as a file of `fileVersion` holds it.
void WriteTypeTree(const TypeTree& tree, int fileVersion, bool bigEndian, std::vector<uint8_t>& out);
// Turns a little-endian streamed object into its big-endian twin by walking its type tree.
bool SwapObjectData(const TypeTree& tree, std::vector<uint8_t>& data);

// The hash a type entry carries: SpookyHash (128-bit, zero seeds) of the tree in its stored
// binary form (current file version, little-endian). The player's build settings list the same
// hash for each class a bundle holds; a bundle written without type trees loads only when they agree.
Hash128 ComputeTypeTreeHash(const TypeTree& tree);
// The hash of a registered class's type tree as it generates it now (zero for unknown classes).
Hash128 ComputeClassTypeHash(int32_t classID);
