#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Serialize/LoadedObjectTable.h"
#include "Runtime/Utilities/CaseInsensitiveLess.h"

class AwakeFromLoadQueue;
class Object;
class SerializedFile;
class TypeTree;
struct ResourceImageSlots;
struct ScriptTypeReference;

// What a batch load reports as it goes: a fraction written to `destination` (scaled by
// `weight`) and callbacks run on every object read.
struct LoadProgress
{
    typedef void (*ObjectCallback)(Object& object, void* userData);

    float* destination = nullptr;
    float weight = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    std::vector<std::pair<ObjectCallback, void*>> callbacks;

    void Step();
    void RunCallbacks(Object& object);
};


// Connects the objects in memory with the objects stored in serialized files: gives every stored
// object a stable instance ID, opens files on demand, reads objects when their ID is
// dereferenced, loads whole files for the loading thread and closes files nothing needs.
//
// Locks, in nesting order: the loading lock (streams, ID maps, reading), then the integration
// lock (the table of objects read but not yet registered), then the object registry lock.
class PersistentManager
{
public:
    PersistentManager();
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // The global index of a path; -1 when it is unknown and `create` is false.
    virtual int InsertPathName(const char* path, bool create) = 0;
    virtual int InsertPathName(const std::string& path, bool create) = 0;
    // The spelling the path was first registered with ("" for an unknown index).
    virtual std::string GetPathName(int index) const = 0;

    // ---- instance IDs ----
    int32_t LookupInstanceIDByPath(const std::string& path, int64_t localIdentifier);
    bool InstanceIDToFileIdentifier(int32_t instanceID, int& fileIndex, int64_t& localIdentifier);
    int32_t GetStoredClassID(int32_t instanceID);
    int32_t GetClassIDByPath(const std::string& path, int64_t localIdentifier);
    void GetLocalIDsOfFile(const std::string& path, std::vector<int64_t>& out);
    void GetLocalIDsAndClassIDsOfFile(const std::string& path, std::vector<int64_t>& localIDs, std::vector<int32_t>& classIDs);
    // The IDs of the file's objects that are live in the object registry; nothing is loaded.
    void GetInstanceIDsOfPath(const std::string& path, std::set<int32_t>& out);
    void CollectFileObjectIDs(const std::string& path, std::set<int32_t>& out) { GetInstanceIDsOfPath(path, out); }
    bool ForgetFileIdentifiers(const std::string& path);
    bool IsStoredObjectOfConcreteClass(int32_t instanceID);
    // Raises later file IDs above 10000 and lowers run-time IDs below -10000.
    void ReserveInstanceIDSpace();
    void ReserveInstanceIDs() { ReserveInstanceIDSpace(); }

    // References of the file being read or written, in both directions.
    int32_t LocalToInstanceID(LocalSerializedObjectIdentifier identifier);
    LocalSerializedObjectIdentifier InstanceIDToLocal(int32_t instanceID);
    // The file whose references InstanceIDToLocal writes (-1: none).
    void SetFileBeingWritten(int fileIndex);

    // ---- loading ----
    // Dereferencing an ID on the main thread: reads, registers and wakes the object.
    Object* ReadAndActivateObject(int32_t instanceID);
    Object* LoadObject(int32_t instanceID) { return ReadAndActivateObject(instanceID); }
    // Takes the integration lock when it is free, for ActivateLoadedObject.
    bool TryLockIntegration() { return m_IntegrationMutex.TryLock(); }
    // Called with the integration lock held; releases it.
    Object* ActivateLoadedObject(int32_t instanceID);
    // The live object, the loading one, or a new placeholder to be read later.
    Object* FindOrProduceObject(int32_t instanceID);
    Object* FindLoadingObject(int32_t instanceID);
    void LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // The same on the main thread, then every object read is registered and woken.
    void LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // Bit 0 of `flags`: IDs come from a preallocated range and the objects are not persistent.
    // `localIDs` null with count -1 loads every object of the file. 0 when the file was found.
    int LoadFileCompletelyThreaded(const std::string& path, const int64_t* localIDs, int32_t* instanceIDs, int count, uint32_t flags,
                                   LoadProgress* progress);
    int LoadFileCompletely(const std::string& path);
    void IntegrateAllThreadedObjects();
    void MoveObjectsToAwakeQueue(const int32_t* instanceIDs, int count, AwakeFromLoadQueue& queue);
    void PublishLoadingInstanceIDs(std::vector<int32_t>& out);
    bool ReloadObjectFromDisk(Object& object);
    // The read alone, for measuring a load against it: the stored bytes of one object of the file
    // at `path` go into `object` by its transfer (the stored type tree compared as a load does),
    // references resolved against that file; nothing follows (no preparing, no after-load, no
    // registration). False when the file or the object is not there or the bytes were not read whole.
    bool ReadStoredBytesInto(const std::string& path, int64_t localIdentifier, Object& object);
    // Whether the last read of the stored object behind the ID stopped short of its stored bytes
    // (damaged data): the object exists, but holds only what could be read.
    bool WasReadIncomplete(int32_t instanceID);
    // Mode 1 also records the object as destroyed in its file.
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    void MakeFileObjectsUnpersistent(const std::string& path);

    // ---- files ----
    bool LoadExternalStream(const std::string& path, const std::string& filePath, uint32_t options, uint32_t startOffset = 0,
                            int64_t length = -1);
    bool IsExternalStream(const std::string& path);
    bool IsStreamLoaded(const std::string& path);
    SerializedFile* GetSerializedFileByPath(const std::string& path);
    std::string GetLoadError(const std::string& path);
    // Whether the last attempt to open the registered path failed; opens nothing.
    bool HasFailedToOpen(const std::string& path);
    // "The file 'x' was not found." when no file is at the path (after remapping) and none is
    // open under it; "" otherwise, also for a file that failed to open (opening said why). Opens
    // nothing.
    std::string DescribeMissingFile(const std::string& path);
    void UnloadSerializedFile(const std::string& path, bool freeDestroyedList);
    void UnloadStreams();

    // Adds or replaces the remap of a path name to a real path; an empty target removes it.
    void SetPathRemap(const std::string& pathName, const std::string& target);
    // The remapped path, or the path itself.
    std::string RemapPathName(const std::string& pathName) const;

    // Holds the loading lock across several calls (it is recursive).
    void Lock() { m_LoadingMutex.Lock(); }
    void Unlock() { m_LoadingMutex.Unlock(); }

    // The index of the file being read (-1 when none).
    int GetFileBeingRead() const { return m_FileBeingRead; }

protected:
    mutable Mutex m_LoadingMutex;

private:
    struct FileIdentifier
    {
        int fileIndex;
        int64_t localIdentifier;
        bool operator<(const FileIdentifier& o) const
        {
            return fileIndex != o.fileIndex ? fileIndex < o.fileIndex : localIdentifier < o.localIdentifier;
        }
    };
    typedef std::vector<std::pair<int32_t, int32_t>> FileNumberMap;   // sorted by key
    struct StreamRecord
    {
        SerializedFile* file = nullptr;
        std::unique_ptr<std::vector<int64_t>> destroyed;
        int result = 0;
        FileNumberMap localToGlobal;
        FileNumberMap globalToLocal;
    };
    struct LoadedRecord
    {
        Object* object = nullptr;
        const TypeTree* typeTree = nullptr;
        bool typeTreeGenerated = false;
        bool completed = false;
        bool requested = false;
    };
    struct InstanceIDRemapper
    {
        std::map<FileIdentifier, int32_t> fileToID;
        std::unordered_map<int32_t, FileIdentifier> idToFile;
        int32_t highestID = 0;
        int32_t firstPreallocated = 0;
        int32_t lastPreallocated = 0;
        int preallocatedFile = -1;
        int64_t preallocatedMaxLocal = 0;
    };

    StreamRecord& Record(int fileIndex);
    SerializedFile* GetStream(int fileIndex);
    bool OpenStream(int fileIndex, const std::string& resolvedPath, const ResourceImageSlots& slots, uint32_t options,
                    uint32_t startOffset, int64_t length);
    void CloseStream(int fileIndex, bool freeDestroyedList);
    void BuildFileNumberMaps(int fileIndex);
    bool IsDestroyed(int fileIndex, int64_t localIdentifier);
    // The file and the stored object of an ID, or null when it cannot be read.
    SerializedFile* FindStoredObject(int32_t instanceID, FileIdentifier& identifier);
    void LoadableLocalIDs(int fileIndex, SerializedFile& file, std::vector<int64_t>& out);

    int32_t FileIdentifierToInstanceID(int fileIndex, int64_t localIdentifier);
    void RemoveInstanceID(int32_t instanceID);

    Object* ProduceObject(SerializedFile& file, int fileIndex, int64_t localIdentifier, int32_t instanceID);
    // Binds a produced script component to its script when that is read already (integration lock held).
    void BindProducedScriptBehaviour(Object& behaviour, int fileIndex, const ScriptTypeReference& script);
    Object* ReadObjectThreaded(int32_t instanceID, bool persistent);
    // Called with the integration lock held.
    void NoteReadResult(int32_t instanceID, bool whole);
    void ReadPlaceholders();
    void IntegratePending();
    // Says once per pair of files how many references read from the first into the second
    // (open, yet without the object) resolved to nothing.
    void ReportUnresolvedReferences();

    std::map<std::string, std::string, AsciiCaseInsensitiveLess> m_Remaps;
    std::vector<StreamRecord> m_Streams;
    std::unique_ptr<InstanceIDRemapper> m_Remapper;
    LoadedObjectTable<LoadedRecord> m_Loaded;
    std::set<std::string> m_ExternalStreamNames;
    int m_FileBeingRead = -1;
    int m_FileBeingWritten = -1;
    int m_CacheSetting = 0;
    Mutex m_IntegrationMutex;
    Mutex m_StreamNameMutex;
    std::set<int32_t> m_IncompleteReads;   // under the integration lock
    std::map<std::pair<int, int>, int> m_UnresolvedReferences;  // (file read, file referred to): count; loading lock
    std::set<std::pair<int, int>> m_ReportedUnresolved;
    struct PendingReference
    {
        int from, to;
        int64_t pathID;
    };
    std::vector<PendingReference> m_PendingReferences;  // into files not open yet when read; loading lock
};

// The player's manager: keeps the path names in order of registration.
class PathNamePersistentManager : public PersistentManager
{
public:
    int InsertPathName(const char* path, bool create) override;
    int InsertPathName(const std::string& path, bool create) override;
    std::string GetPathName(int index) const override;

private:
    std::vector<std::string> m_PathNames;
    std::map<std::string, int> m_Indices;   // by the ASCII lower-cased path
};

// How the script host binds a script component the manager produced to its script object, read
// already (in the table of loaded objects or live). Without one, components bind when read.
typedef void (*ProducedScriptBehaviourBinder)(Object& behaviour, int32_t scriptInstanceID, Object& script);
void SetProducedScriptBehaviourBinder(ProducedScriptBehaviourBinder binder);

void CreatePathNamePersistentManager();
void DestroyPersistentManager();
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerInstance();

// Where a path of a serialized file (registered, remapped or stored in another file) may be
// opened: inside the data folder (the current folder when one is set) or the user's folders,
// or on a mounted file system. "" when it leads anywhere else.
std::string ResolveSerializedFilePath(const std::string& path);
