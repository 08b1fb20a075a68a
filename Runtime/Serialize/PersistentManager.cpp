/*
 * Turns objects stored in serialized files into live ones and keeps the mapping between instance
 * IDs and places in files. A load opens the file, produces an object, reads its fields and parks
 * it in m_Loaded; references met on the way can leave unread placeholders there, which are read in
 * turn before the batch is registered and woken. The loading mutex covers streams, ID maps and the
 * file being read, the integration mutex covers m_Loaded. A thread that needs both takes the
 * loading mutex first, and both are re-entered by the thread that holds them.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <climits>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileRead.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
PersistentManager* s_PersistentManager;

constexpr size_t kReadBlockSize = 7168;
constexpr int32_t kReservedInstanceIDs = 10000;

// Folds A to Z whatever the locale, so the bytes of non-ASCII characters pass through and a path
// gives the same key everywhere.
char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLowerString(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool IsBuiltinResourcePath(const std::string& path)
{
    const std::string lower = AsciiLowerString(path);
    return lower == "library/palvo default resources" || lower == "library/palvo editor resources";
}

// Binary search, so the map must stay sorted by key. On a miss `value` is left as the caller set
// it.
bool FindFileNumber(const std::vector<std::pair<int32_t, int32_t>>& map, int32_t key, int32_t& value)
{
    auto it = std::lower_bound(map.begin(), map.end(), key, [](const std::pair<int32_t, int32_t>& e, int32_t k) { return e.first < k; });
    if (it == map.end() || it->first != key)
        return false;
    value = it->second;
    return true;
}

// Inserts at the sorted position that FindFileNumber relies on. A key already present keeps its
// first value.
void InsertFileNumber(std::vector<std::pair<int32_t, int32_t>>& map, int32_t key, int32_t value)
{
    auto it = std::lower_bound(map.begin(), map.end(), key, [](const std::pair<int32_t, int32_t>& e, int32_t k) { return e.first < k; });
    if (it == map.end() || it->first != key)
        map.insert(it, std::make_pair(key, value));
}

bool IsFile(const std::string& path)
{
    FileEntry entry(path.c_str());
    return entry.Exists() && !entry.IsDirectory();
}

constexpr int32_t kScriptBehaviourClassID = 114;
ProducedScriptBehaviourBinder s_ScriptBinder;

// Takes the registry lock for the lookup alone, so it must not be assumed to be held once the
// pointer is returned.
Object* FindLiveObject(int32_t instanceID)
{
    ObjectRegistryLock lock;
    return InstanceIDMapFind(instanceID);
}

// Expects `path` to be normalized already; only the folder is normalized here. An empty folder
// contains nothing, so an unset data or cache folder admits no path.
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    std::string root;
    if (folder.empty() || !NormalizePathName(folder, root))
        return false;
    // The root already ends in a slash, so the separator test below would look one character too
    // far: "/a" has 'a' at index 1.
    if (root == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash. For the folder "/data", the path
    // "/database/x" shares the prefix but has 'b' at index 5 and is rejected.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

void LogRecursiveSerialization()
{
    ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# classes "
                "may not load objects either eg. EditorGUIUtility.TextContent should be moved to OnEnable. See stacktrace.)");
}

// ---- the object model's entries ----

void HookMakeObjectUnpersistent(int32_t instanceID, bool recordAsDestroyed)
{
    if (s_PersistentManager != nullptr)
        s_PersistentManager->MakeObjectUnpersistent(instanceID, recordAsDestroyed ? 1 : 0);
}
// Returns an object that has been read and woken, whereas the thread-safe entry below may return
// one whose fields are still unread.
Object* HookLoadObject(int32_t instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->ReadAndActivateObject(instanceID) : nullptr;
}
Object* HookLoadObjectThreadSafe(int32_t instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->FindOrProduceObject(instanceID) : nullptr;
}
Object* HookFindObjectBeingLoaded(int32_t instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->FindLoadingObject(instanceID) : nullptr;
}
bool HookIsObjectLoadable(int32_t instanceID)
{
    return s_PersistentManager != nullptr && s_PersistentManager->IsStoredObjectOfConcreteClass(instanceID);
}
LocalSerializedObjectIdentifier HookInstanceIDToLocal(int32_t instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->InstanceIDToLocal(instanceID) : LocalSerializedObjectIdentifier{0, 0};
}
int32_t HookLocalToInstanceID(LocalSerializedObjectIdentifier identifier)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->LocalToInstanceID(identifier) : 0;
}

// Filled by position, so the order must match the fields of PersistentManagerHooks. Three
// neighbouring entries share one signature, and the compiler would accept them swapped.
const PersistentManagerHooks s_Hooks = {
    &HookMakeObjectUnpersistent, &HookLoadObject,         &HookLoadObjectThreadSafe, &HookFindObjectBeingLoaded,
    &HookIsObjectLoadable,       &HookInstanceIDToLocal, &HookLocalToInstanceID,
};
}  // namespace

// With a total of 4 and a weight of 0.5, the first step writes 1 * 0.5 / 4 = 0.125 and the fourth
// writes 0.5. Steps beyond the total are clamped to it, and a total of zero reports 1.
void LoadProgress::Step()
{
    done = std::min(done + 1.0f, total);
    if (destination != nullptr)
        *destination = total == 0.0f ? 1.0f : done * weight / total;
}

void LoadProgress::RunCallbacks(Object& object)
{
    for (const auto& callback : callbacks)
        callback.first(object, callback.second);
}

// Returns the path to open, or an empty string when it is not allowed. With "/app/Data" as current
// and data folder, "a/../b" becomes "/app/Data/b", while "../b" becomes "/app/b" and is refused
// unless a user folder contains it.
std::string ResolveSerializedFilePath(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    FileSystem* fs = GetFileSystemPtr();
    std::string normalized;
    if (fs != nullptr && p[0] != '/' && p[0] != '~' && fs->IsAbsolutePath(p.c_str()))
    {
        // A mounted file system's own path ("archive:/", "mem:"): it never reaches local folders,
        // as long as it does not climb out of its own root.
        const size_t root = p.find(':');
        // The part after the colon is normalized just to test it; the path itself is returned with
        // its prefix. Without a colon npos + 1 wraps to 0 and the whole path is tested.
        return NormalizePathName(p.substr(root + 1), normalized) ? p : std::string();
    }

    std::string base = fs != nullptr ? fs->GetCurrentDirectory() : std::string();
    const std::string dataFolder = fs != nullptr ? fs->GetPlayerDataFolder() : std::string();
    // Relative paths start at the current directory, or at the data folder when there is none.
    if (base.empty())
        base = dataFolder;
    std::string absolute;
    if (p[0] == '/')
        absolute = p;
    else if (p[0] == '~')
        absolute = fs != nullptr ? fs->ToAbsolutePath(p.c_str()) : std::string();
    else if (!base.empty())
        absolute = JoinPath(base, p);
    else
        return NormalizePathName(p, normalized) ? normalized : std::string();   // below the process's folder

    if (absolute.empty() || !NormalizePathName(absolute, normalized))
        return std::string();
    // Tested after normalization, so ".." segments have been resolved and cannot hide where the
    // path ends up.
    if (IsInsideFolder(normalized, base) || IsInsideFolder(normalized, dataFolder))
        return normalized;
    if (fs != nullptr)
    {
        LocalFileSystemHandler& local = fs->GetLocalFileSystem();
        if (IsInsideFolder(normalized, local.GetUserConfigPath()) || IsInsideFolder(normalized, local.GetCachesPath()))
            return normalized;
    }
    return std::string();
}

// ---------------------------------------------------------------------------------------------

PersistentManager::PersistentManager() : m_Remapper(new InstanceIDRemapper())
{
    CheckedReadTransfer::RegisterPrimitiveConverters();
    // Publishing the pointer here is what makes the instance reachable; the accessors at the end
    // of the file and the hooks read it.
    s_PersistentManager = this;
    SetPersistentManagerHooks(&s_Hooks);
}

// Streams close first and parked objects are deleted next, while the hooks and the global pointer
// are still in place. Those are withdrawn last.
PersistentManager::~PersistentManager()
{
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        for (size_t i = 0; i < m_Streams.size(); ++i)
        {
            if (m_Streams[i].file != nullptr)
                CloseStream(static_cast<int>(i), true);
        }
        m_Remapper.reset();
        // Objects read but never handed to the registry belong to no one else.
        Mutex::AutoLock integration(m_IntegrationMutex);
        for (const auto& entry : m_Loaded)
        {
            if (entry.second.object != nullptr)
                Object::DeleteObjectInternal(entry.second.object);
        }
        m_Loaded.clear();
    }
    CheckedReadTransfer::ClearConverters();
    // Another set of hooks may have been installed since, and that one is left alone.
    if (GetPersistentManagerHooks() == &s_Hooks)
        SetPersistentManagerHooks(nullptr);
    if (s_PersistentManager == this)
        s_PersistentManager = nullptr;
}

// ---- streams ----

PersistentManager::StreamRecord& PersistentManager::Record(int fileIndex)
{
    // Grows the table up to the index, so a record exists for any registered path even if its file
    // was never opened. Growth may move the records: fetch a reference again after a call that can
    // register a path. The index must not be negative.
    if (m_Streams.size() <= static_cast<size_t>(fileIndex))
        m_Streams.resize(static_cast<size_t>(fileIndex) + 1);
    return m_Streams[static_cast<size_t>(fileIndex)];
}

// Returns the open file, opening it on first use, or null. A negative index is accepted, so the
// result of a failed path lookup can be passed straight in. Opening also registers the paths of
// the file's externals, but does not open those.
SerializedFile* PersistentManager::GetStream(int fileIndex)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    if (fileIndex < 0)
        return nullptr;
    if (SerializedFile* file = Record(fileIndex).file)
        return file;
    const std::string registered = GetPathName(fileIndex);
    if (registered.empty())
        return nullptr;
    const std::string resolved = ResolveSerializedFilePath(RemapPathName(registered));
    if (resolved.empty())
    {
        StreamRecord& record = Record(fileIndex);
        // A refused path is asked for again with each reference into it, so the message appears
        // just while no result has been recorded.
        if (record.result == 0)
            ErrorString(FormatString("Refusing to open '%s': the path leads outside the data and user folders.", registered.c_str()).c_str());
        record.result = -1;
        return nullptr;
    }
    // A missing file leaves the result untouched, which lets DescribeMissingFile tell it from one
    // that was found but could not be opened. A later call simply looks again.
    if (!IsFile(resolved))
        return nullptr;
    ResourceImageSlots slots;
    static const char* const kCompanions[2] = {"resG", "res"};
    for (int i = 0; i < 2; ++i)
    {
        const std::string companion = resolved + "." + kCompanions[i];
        // For "level0" these are "level0.resG" and "level0.res". Either may be missing, and its
        // slot is then left as constructed.
        if (IsFile(companion))
            slots.images[i] = new FileCacherRead(companion, kReadBlockSize, m_CacheSetting);
    }
    // Judged by the registered name, not the resolved one, so a built-in file remapped elsewhere
    // still gets the option.
    const uint32_t options = IsBuiltinResourcePath(registered) ? uint32_t(kSerializedFileBuiltinResources) : 0u;
    OpenStream(fileIndex, resolved, slots, options, 0, -1);
    return Record(fileIndex).file;
}

// Opens the file and installs it in its record only on success. On failure the result code is kept
// for the error queries and the new file object is released.
bool PersistentManager::OpenStream(int fileIndex, const std::string& resolvedPath, const ResourceImageSlots& slots, uint32_t options,
                                   uint32_t startOffset, int64_t length)
{
    SerializedFile* file = new SerializedFile();
    const int result = file->Open(resolvedPath, slots, kReadBlockSize, m_CacheSetting, options, startOffset, length);
    // Read before being overwritten, since the message below depends on whether an earlier attempt
    // had already failed.
    const int previous = Record(fileIndex).result;
    Record(fileIndex).result = result;
    if (result != kSerializedFileOpened)
    {
        // Said once per file, however often it is asked for again.
        if (previous == kSerializedFileOpened)
            ErrorString(FormatString("The serialized file '%s' cannot be loaded: %s.", resolvedPath.c_str(), file->GetOpenFailure().c_str()).c_str());
        file->Release();
        return false;
    }
    Record(fileIndex).file = file;
    BuildFileNumberMaps(fileIndex);
    return true;
}

// Inside a file, number 0 is the file itself and number n + 1 is its external n. Should file 7
// list externals registered as 9 and 4, the local map is 0->7, 1->9, 2->4 and the global map is
// 4->2, 7->0, 9->1.
void PersistentManager::BuildFileNumberMaps(int fileIndex)
{
    FileNumberMap localToGlobal{{0, fileIndex}};
    FileNumberMap globalToLocal{{fileIndex, 0}};
    const std::deque<ExternalFileReference>& externals = Record(fileIndex).file->GetExternals();
    for (size_t n = 0; n < externals.size(); ++n)
    {
        // Registering a path can add an index but leaves the stream table alone, and the list
        // being walked belongs to the file, not to the record.
        const int global = InsertPathName(externals[n].path, true);
        InsertFileNumber(localToGlobal, static_cast<int32_t>(n + 1), global);
        // If two externals name the same path, both local numbers lead to it and the first one is
        // used for the way back.
        InsertFileNumber(globalToLocal, global, static_cast<int32_t>(n + 1));
    }
    StreamRecord& record = Record(fileIndex);
    record.localToGlobal.swap(localToGlobal);
    record.globalToLocal.swap(globalToLocal);
}

// Leaves the path index and the instance IDs of the file valid, so it can be opened again under
// the same IDs. The destroyed list is dropped on request; if kept, those objects stay hidden after
// reopening.
void PersistentManager::CloseStream(int fileIndex, bool freeDestroyedList)
{
    StreamRecord& record = Record(fileIndex);
    if (record.file != nullptr)
        record.file->Release();
    record.file = nullptr;
    if (freeDestroyedList)
        record.destroyed.reset();
    // Swapping with an empty map frees the memory, which clear() need not do.
    FileNumberMap().swap(record.localToGlobal);
    FileNumberMap().swap(record.globalToLocal);
}

// The list is allocated with the first destroyed object, so null means that none was recorded.
bool PersistentManager::IsDestroyed(int fileIndex, int64_t localIdentifier)
{
    const StreamRecord& record = Record(fileIndex);
    return record.destroyed != nullptr && std::find(record.destroyed->begin(), record.destroyed->end(), localIdentifier) != record.destroyed->end();
}

// Returns the file when the ID maps to a place, the file opens, it holds the object and the object
// was not destroyed. `identifier` is filled in even when a later check fails. Callers hold the
// loading lock.
SerializedFile* PersistentManager::FindStoredObject(int32_t instanceID, FileIdentifier& identifier)
{
    if (!InstanceIDToFileIdentifier(instanceID, identifier.fileIndex, identifier.localIdentifier))
        return nullptr;
    SerializedFile* file = GetStream(identifier.fileIndex);
    if (file == nullptr || !file->HasObject(identifier.localIdentifier) || IsDestroyed(identifier.fileIndex, identifier.localIdentifier))
        return nullptr;
    return file;
}

void PersistentManager::LoadableLocalIDs(int fileIndex, SerializedFile& file, std::vector<int64_t>& out)
{
    file.ListLoadableObjects(out);
    // Objects destroyed at run time are still in the file and would otherwise come back with a
    // full load.
    out.erase(std::remove_if(out.begin(), out.end(), [&](int64_t local) { return IsDestroyed(fileIndex, local); }), out.end());
}

// Opens `filePath` under the name `path`, so that references to `path` find it. `startOffset` and
// `length` select a part of the file, with a negative length meaning no explicit end.
bool PersistentManager::LoadExternalStream(const std::string& path, const std::string& filePath, uint32_t options, uint32_t startOffset,
                                           int64_t length)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    if (index < 0)
        return false;
    if (Record(index).file != nullptr)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    const std::string resolved = ResolveSerializedFilePath(filePath);
    if (resolved.empty())
    {
        ErrorString(FormatString("Refusing to open '%s': the path leads outside the data and user folders.", filePath.c_str()).c_str());
        return false;
    }
    // The file's reader measures its end from the start of what it opens.
    const int64_t end = length < 0 ? -1 : int64_t(startOffset) + length;
    // An offset of 4096 and a length of 100 give an end of 4196, while a negative length is passed
    // on as -1.
    if (!IsFile(resolved) || !OpenStream(index, resolved, ResourceImageSlots(), options, startOffset, end))
        return false;
    // Keeps UnloadStreams from closing it: GetStream would reopen the registered path from offset
    // 0, not from this file and offset.
    Record(index).file->openedAsExternalStream = true;
    Mutex::AutoLock names(m_StreamNameMutex);
    m_ExternalStreamNames.insert(AsciiLowerString(path));
    return true;
}

bool PersistentManager::IsExternalStream(const std::string& path)
{
    Mutex::AutoLock names(m_StreamNameMutex);
    return m_ExternalStreamNames.count(AsciiLowerString(path)) != 0;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    return index >= 0 && Record(index).file != nullptr;
}

SerializedFile* PersistentManager::GetSerializedFileByPath(const std::string& path)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    return GetStream(InsertPathName(path, true));
}

// Tries to open the file first, so the answer reflects a real attempt. A file that is missing
// gives an empty string here; DescribeMissingFile covers that case.
std::string PersistentManager::GetLoadError(const std::string& path)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    if (index < 0)
        return std::string();
    GetStream(index);
    switch (Record(index).result)
    {
        case kSerializedFileTooNew:
            return FormatString("Failed to load '%s' because its serialized file version is higher than what this version of Palvo supports.",
                                path.c_str());
        case kSerializedFileInvalid:
            return FormatString("Unknown error occurred while loading '%s'.", path.c_str());
        default:
            return std::string();
    }
}

bool PersistentManager::HasFailedToOpen(const std::string& path)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    return index >= 0 && Record(index).result != kSerializedFileOpened;
}

// Returns text only for a file that has no open stream, no recorded failure and nothing at its
// resolved path. Does not open anything.
std::string PersistentManager::DescribeMissingFile(const std::string& path)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    if (index >= 0 && (Record(index).file != nullptr || Record(index).result != kSerializedFileOpened))
        return std::string();
    const std::string resolved = ResolveSerializedFilePath(RemapPathName(path));
    if (!resolved.empty() && IsFile(resolved))
        return std::string();
    return FormatString("The file '%s' was not found.", path.c_str());
}

// Closes the file even if UnloadStreams would keep it. Pass false for `freeDestroyedList` when the
// file will be opened again and its destroyed objects must stay gone.
void PersistentManager::UnloadSerializedFile(const std::string& path, bool freeDestroyedList)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    if (index < 0 || Record(index).file == nullptr)
        return;
    CloseStream(index, freeDestroyedList);
    Mutex::AutoLock names(m_StreamNameMutex);
    m_ExternalStreamNames.erase(AsciiLowerString(path));
}

void PersistentManager::UnloadStreams()
{
    Mutex::AutoLock loading(m_LoadingMutex);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamRecord& record = m_Streams[i];
        if (record.file == nullptr)
            continue;
        // A file with destroyed objects stays open because closing it here would also drop the
        // list, and those objects would reappear on the next load.
        const bool keep = record.file->keepLoaded || record.file->openedAsExternalStream || (record.destroyed != nullptr && !record.destroyed->empty());
        if (keep)
        {
            ++kept;
            continue;
        }
        CloseStream(static_cast<int>(i), true);
        ++closed;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

// An empty target removes the entry. A remap is consulted when a stream is opened, so a file that
// is already open is unaffected.
void PersistentManager::SetPathRemap(const std::string& pathName, const std::string& target)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    if (target.empty())
        m_Remaps.erase(pathName);
    else
        m_Remaps[pathName] = target;
}

std::string PersistentManager::RemapPathName(const std::string& pathName) const
{
    Mutex::AutoLock loading(m_LoadingMutex);
    auto it = m_Remaps.find(pathName);
    return it != m_Remaps.end() ? it->second : pathName;
}

// ---- instance IDs ----

int32_t PersistentManager::FileIdentifierToInstanceID(int fileIndex, int64_t localIdentifier)
{
    // -1 is what a failed path lookup returns, and it maps to 0, the ID for no object. Otherwise
    // the same place in a file keeps giving the same ID until the mapping is removed. Callers hold
    // the loading lock.
    if (fileIndex == -1)
        return 0;
    InstanceIDRemapper& r = *m_Remapper;
    // While a file is loaded with a preallocated range, its IDs are computed and no map entries
    // are made. This must come before the map lookup so that references and the load itself agree.
    if (fileIndex == r.preallocatedFile && localIdentifier >= 1 && localIdentifier <= r.preallocatedMaxLocal)
        return r.firstPreallocated + static_cast<int32_t>(2 * localIdentifier);
    const FileIdentifier key{fileIndex, localIdentifier};
    auto it = r.fileToID.find(key);
    if (it != r.fileToID.end())
        return it->second;
    // IDs advance in steps of two: with a highest ID of 10000 the next new object gets 10002. Both
    // maps are filled together, since each is needed for one direction.
    r.highestID += 2;
    r.fileToID.emplace(key, r.highestID);
    r.idToFile.emplace(r.highestID, key);
    return r.highestID;
}

bool PersistentManager::InstanceIDToFileIdentifier(int32_t instanceID, int& fileIndex, int64_t& localIdentifier)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const InstanceIDRemapper& r = *m_Remapper;
    // Undoes the computation in FileIdentifierToInstanceID. With a range starting at 10002, local
    // 3 has ID 10008, and (10008 - 10002) / 2 gives 3 again.
    if (r.preallocatedFile != -1 && instanceID >= r.firstPreallocated && instanceID <= r.lastPreallocated)
    {
        fileIndex = r.preallocatedFile;
        localIdentifier = (instanceID - r.firstPreallocated) / 2;
        return true;
    }
    auto it = r.idToFile.find(instanceID);
    if (it == r.idToFile.end())
    {
        // A miss overwrites the outputs with -1 and 0 instead of leaving old values behind.
        fileIndex = -1;
        localIdentifier = 0;
        return false;
    }
    fileIndex = it->second.fileIndex;
    localIdentifier = it->second.localIdentifier;
    return true;
}

// Forgets a mapping in both directions. If the same place is asked for later it gets a new ID, as
// the highest ID is not lowered.
void PersistentManager::RemoveInstanceID(int32_t instanceID)
{
    InstanceIDRemapper& r = *m_Remapper;
    auto it = r.idToFile.find(instanceID);
    if (it == r.idToFile.end())
        return;
    // The key is read from the entry that the next line erases, so this order matters.
    r.fileToID.erase(it->second);
    r.idToFile.erase(it);
}

// Hands out an ID without opening the file, so an ID does not prove that the object exists.
int32_t PersistentManager::LookupInstanceIDByPath(const std::string& path, int64_t localIdentifier)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    return FileIdentifierToInstanceID(InsertPathName(path, true), localIdentifier);
}

// Returns -1 when the ID is unmapped, the file cannot be opened or the object is not in it. May
// open the file, but does not produce the object.
int32_t PersistentManager::GetStoredClassID(int32_t instanceID)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    FileIdentifier id;
    if (!InstanceIDToFileIdentifier(instanceID, id.fileIndex, id.localIdentifier))
        return -1;
    SerializedFile* file = GetStream(id.fileIndex);
    return file != nullptr && file->HasObject(id.localIdentifier) ? file->GetClassIDOfObject(id.localIdentifier) : -1;
}

int32_t PersistentManager::GetClassIDByPath(const std::string& path, int64_t localIdentifier)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    SerializedFile* file = GetStream(InsertPathName(path, true));
    return file != nullptr && file->HasObject(localIdentifier) ? file->GetClassIDOfObject(localIdentifier) : -1;
}

void PersistentManager::GetLocalIDsOfFile(const std::string& path, std::vector<int64_t>& out)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    out.clear();
    if (SerializedFile* file = GetStream(index))
    {
        for (const ObjectEntry& entry : file->GetObjects())
        {
            if (!IsDestroyed(index, entry.pathID))
                out.push_back(entry.pathID);
        }
    }
}

// The two outputs run in parallel: classIDs[i] belongs to localIDs[i]. The loading lock spans both
// steps so the file cannot change in between, and both come back empty if it cannot be opened.
void PersistentManager::GetLocalIDsAndClassIDsOfFile(const std::string& path, std::vector<int64_t>& localIDs, std::vector<int32_t>& classIDs)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    GetLocalIDsOfFile(path, localIDs);
    classIDs.clear();
    if (SerializedFile* file = GetStream(InsertPathName(path, true)))
    {
        for (int64_t local : localIDs)
            classIDs.push_back(file->GetClassIDOfObject(local));
    }
}

// Adds the IDs of objects that are in the registry now; mapped but unloaded ones are left out. The
// set is not cleared first.
void PersistentManager::GetInstanceIDsOfPath(const std::string& path, std::set<int32_t>& out)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    if (index < 0)
        return;
    const InstanceIDRemapper& r = *m_Remapper;
    ObjectRegistryLock registry;
    // The map is ordered by file index and then by local identifier, so starting at the smallest
    // identifier visits the entries of this file in one run.
    for (auto it = r.fileToID.lower_bound(FileIdentifier{index, INT64_MIN}); it != r.fileToID.end() && it->first.fileIndex == index; ++it)
    {
        if (InstanceIDMapFind(it->second) != nullptr)
            out.insert(it->second);
    }
}

// Removes the ID mappings of one file in both directions and leaves live objects as they are.
// Returns false for a path that was never registered, true even when there was nothing to remove.
bool PersistentManager::ForgetFileIdentifiers(const std::string& path)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, false);
    if (index < 0)
        return false;
    InstanceIDRemapper& r = *m_Remapper;
    auto begin = r.fileToID.lower_bound(FileIdentifier{index, INT64_MIN});
    auto end = begin;
    // The reverse entries go while the forward range still holds their IDs; that range is erased
    // afterwards in one go.
    for (; end != r.fileToID.end() && end->first.fileIndex == index; ++end)
        r.idToFile.erase(end->second);
    r.fileToID.erase(begin, end);
    return true;
}

// Looks at the record directly instead of calling GetStream, so a query does not open a file. An
// object in a file that is not open therefore counts as not loadable here.
bool PersistentManager::IsStoredObjectOfConcreteClass(int32_t instanceID)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    FileIdentifier id;
    if (!InstanceIDToFileIdentifier(instanceID, id.fileIndex, id.localIdentifier))
        return false;
    SerializedFile* file = Record(id.fileIndex).file;
    if (file == nullptr || !file->HasObject(id.localIdentifier))
        return false;
    const ClassInfo* info = Object::GetClassInfo(file->GetClassIDOfObject(id.localIdentifier));
    return info != nullptr && !info->isAbstract;
}

void PersistentManager::ReserveInstanceIDSpace()
{
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        // The maximum keeps a late call from lowering the counter and handing out IDs already in
        // use.
        m_Remapper->highestID = std::max(m_Remapper->highestID, kReservedInstanceIDs);
    }
    Object::ReserveRuntimeInstanceIDs();
}

namespace
{
// References into files not opened yet are remembered up to this many, to be checked when those open.
constexpr size_t kMaxPendingReferences = 65536;
}

// Turns a reference stored in the file being read into an instance ID, producing no object. It
// depends on m_FileBeingRead, because file numbers mean something only within their own file. A
// path ID of 0 is the null reference and gives 0, as does a file number the map lacks.
int32_t PersistentManager::LocalToInstanceID(LocalSerializedObjectIdentifier identifier)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    if (identifier.pathID == 0 || m_FileBeingRead < 0)
        return 0;
    int32_t global = -1;
    if (!FindFileNumber(Record(m_FileBeingRead).localToGlobal, identifier.fileID, global))
        return 0;
    // A file that is open and lacks the object: damaged, or another file in its place.
    if (const SerializedFile* target = Record(global).file)
    {
        // The reference still gets its ID; it is merely counted here and reported after the load.
        if (!target->HasObject(identifier.pathID))
            ++m_UnresolvedReferences[{m_FileBeingRead, global}];
    }
    else if (m_PendingReferences.size() < kMaxPendingReferences && Record(global).result == kSerializedFileOpened)
        m_PendingReferences.push_back({m_FileBeingRead, global, identifier.pathID});  // checked once that file opens
    return FileIdentifierToInstanceID(global, identifier.pathID);
}

// Sorts out the remembered references, then warns about those without a target. Called at the end
// of a file load, once its placeholders are read and the files they needed have been opened.
void PersistentManager::ReportUnresolvedReferences()
{
    // Compacts the list in place: `kept` cannot pass the entry being read, so nothing is
    // overwritten before it was looked at. References into a file that failed to open are dropped.
    size_t kept = 0;
    for (const PendingReference& reference : m_PendingReferences)
    {
        const SerializedFile* target = Record(reference.to).file;
        if (target == nullptr)
        {
            if (Record(reference.to).result == kSerializedFileOpened)
                m_PendingReferences[kept++] = reference;  // still not opened
            continue;
        }
        if (!target->HasObject(reference.pathID))
            ++m_UnresolvedReferences[{reference.from, reference.to}];
    }
    m_PendingReferences.resize(kept);
    for (const auto& [files, count] : m_UnresolvedReferences)
    {
        // A pair of files is reported once in the life of the manager, so a later load with a
        // different count for the same pair adds no warning.
        if (m_ReportedUnresolved.insert(files).second)
            WarningString(FormatString("%d reference%s of %s into %s resolve%s to no object", count, count == 1 ? "" : "s",
                                       GetPathName(files.first).c_str(), GetPathName(files.second).c_str(), count == 1 ? "s" : "")
                              .c_str());
    }
    m_UnresolvedReferences.clear();
}

// The reverse of LocalToInstanceID, used while writing: it needs the file set by
// SetFileBeingWritten. An ID without a place in a file becomes the null reference {0, 0}.
LocalSerializedObjectIdentifier PersistentManager::InstanceIDToLocal(int32_t instanceID)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    FileIdentifier id;
    if (instanceID == 0 || m_FileBeingWritten < 0 || !InstanceIDToFileIdentifier(instanceID, id.fileIndex, id.localIdentifier))
        return LocalSerializedObjectIdentifier{0, 0};
    StreamRecord& written = Record(m_FileBeingWritten);
    int32_t local = 0;
    // The first reference into another file adds that file to the externals of the written one.
    // Without an open file there is no list to add to.
    if (!FindFileNumber(written.globalToLocal, id.fileIndex, local))
    {
        if (written.file == nullptr)
            return LocalSerializedObjectIdentifier{0, 0};
        ExternalFileReference external;
        external.path = GetPathName(id.fileIndex);
        written.file->AddExternal(external);
        // Read after the append, so that the third external gets number 3, matching the n + 1
        // numbering of BuildFileNumberMaps.
        local = static_cast<int32_t>(written.file->GetExternals().size());
        InsertFileNumber(written.globalToLocal, id.fileIndex, local);
        InsertFileNumber(written.localToGlobal, local, id.fileIndex);
    }
    return LocalSerializedObjectIdentifier{local, id.localIdentifier};
}

void PersistentManager::SetFileBeingWritten(int fileIndex)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    m_FileBeingWritten = fileIndex;
}

// ---- reading ----

Object* PersistentManager::ProduceObject(SerializedFile& file, int fileIndex, int64_t localIdentifier, int32_t instanceID)
{
    int32_t classID = 0;
    int32_t memoryLabel = kMemBaseObject;
    ScriptTypeReference script;
    // Fills in the class, the script reference and the memory label; without an entry for the
    // object there is nothing to produce.
    if (!file.GetObjectInfo(localIdentifier, classID, script, memoryLabel))
        return nullptr;
    // Kept out of the id map until it is integrated.
    Object* object = Object::Produce(classID, instanceID, memoryLabel, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        LogSerializeError("Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build even though "
                          "it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                          classID);
        return nullptr;
    }
    // Binding comes before the fields are read, so a script that is already available can be
    // attached to the behaviour first.
    if (script.pathID != 0 && Object::IsDerivedFrom(classID, kScriptBehaviourClassID))
        BindProducedScriptBehaviour(*object, fileIndex, script);
    return object;
}

void PersistentManager::BindProducedScriptBehaviour(Object& behaviour, int fileIndex, const ScriptTypeReference& script)
{
    // The script reference uses the file's own numbering and is translated like any other
    // reference. Without a binder or a known file number the behaviour stays unbound at this
    // point.
    int32_t global = -1;
    if (s_ScriptBinder == nullptr || !FindFileNumber(Record(fileIndex).localToGlobal, script.fileIndex, global))
        return;
    const int32_t scriptID = FileIdentifierToInstanceID(global, script.pathID);
    // Only a script whose data is read has a class: one still to be read binds the behaviour
    // when the behaviour's own data names it.
    Object* scriptObject = nullptr;
    // A script of the current load is in the table and not yet in the registry, so the table is
    // asked first. Callers hold the integration lock.
    auto it = m_Loaded.find(scriptID);
    if (it != m_Loaded.end())
        scriptObject = it->second.completed ? it->second.object : nullptr;
    else
        scriptObject = FindLiveObject(scriptID);
    if (scriptObject != nullptr)
        s_ScriptBinder(behaviour, scriptID, *scriptObject);
}

void SetProducedScriptBehaviourBinder(ProducedScriptBehaviourBinder binder)
{
    s_ScriptBinder = binder;
}

// Produces an object if needed and reads its fields, leaving it in m_Loaded for integration; it is
// neither registered nor woken here. If the read was already started or done, the same object is
// returned, which is what ends a cycle of references. Returns null if nothing is stored under the
// ID.
Object* PersistentManager::ReadObjectThreaded(int32_t instanceID, bool persistent)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    FileIdentifier id;
    SerializedFile* file = nullptr;
    Object* object = nullptr;
    {
        // One integration lock for the lookup and the production: finding the stored object only
        // takes the loading lock, held here already.
        Mutex::AutoLock integration(m_IntegrationMutex);
        auto it = m_Loaded.find(instanceID);
        if (it != m_Loaded.end() && it->second.requested)
            return it->second.object;
        file = FindStoredObject(instanceID, id);
        if (file == nullptr)
            return nullptr;
        if (it == m_Loaded.end())
        {
            object = ProduceObject(*file, id.fileIndex, id.localIdentifier, instanceID);
            if (object == nullptr)
                return nullptr;
            LoadedRecord record;
            record.object = object;
            // Set before the read starts, so that a reference back to this object finds it and
            // does not start a second read.
            record.requested = true;
            m_Loaded.emplace(instanceID, record);
        }
        else
        {
            // A placeholder made for a reference is now read into the same object, so pointers
            // handed out earlier remain right.
            it->second.requested = true;
            object = it->second.object;
        }
    }
    // The file stays open while it is read: closing it takes the loading lock held here.
    const TypeTree* tree = nullptr;
    bool converted = false;
    // LocalToInstanceID resolves the file numbers in the data against this, and
    // ReadAndActivateObject refuses to run while it is set.
    m_FileBeingRead = id.fileIndex;
    const bool whole = ReadObject(*file, id.localIdentifier, 1, persistent, &tree, &converted, *object);
    m_FileBeingRead = -1;

    Mutex::AutoLock integration(m_IntegrationMutex);
    // A partial read is noted, not treated as a failure: the object is still prepared, completed
    // and returned.
    NoteReadResult(instanceID, whole);
    object->PrepareAfterLoad();
    // Looked up again: the read may have added records and moved the table.
    auto it = m_Loaded.find(instanceID);
    if (it != m_Loaded.end())
    {
        it->second.typeTree = tree;
        it->second.typeTreeGenerated = converted;
        // Set last, because ActivateLoadedObject and the script binding take an object from the
        // table only once this is true.
        it->second.completed = true;
    }
    return object;
}

// A later complete read clears the mark of an earlier partial one. Callers hold the integration
// lock.
void PersistentManager::NoteReadResult(int32_t instanceID, bool whole)
{
    if (whole)
        m_IncompleteReads.erase(instanceID);
    else
        m_IncompleteReads.insert(instanceID);
}

bool PersistentManager::WasReadIncomplete(int32_t instanceID)
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    return m_IncompleteReads.count(instanceID) != 0;
}

// Reads the objects that were produced only because something referred to them. Their own
// references may add further placeholders, so the table is scanned again until none is left: with
// A -> B -> C, reading B leaves C for the next round.
void PersistentManager::ReadPlaceholders()
{
    Mutex::AutoLock loading(m_LoadingMutex);
    for (;;)
    {
        // The IDs are copied out because reading changes the table that is being walked.
        std::vector<int32_t> ids;
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            for (const auto& entry : m_Loaded)
            {
                if (!entry.second.requested)
                    ids.push_back(entry.first);
            }
        }
        if (ids.empty())
            return;
        // Table order is no basis for a load order; ascending IDs make it repeatable.
        std::sort(ids.begin(), ids.end());
        for (int32_t id : ids)
        {
            if (ReadObjectThreaded(id, true) != nullptr)
                continue;
            // Its file went away since the reference was met: the object keeps its defaults
            // rather than being read again forever.
            Mutex::AutoLock integration(m_IntegrationMutex);
            auto it = m_Loaded.find(id);
            if (it != m_Loaded.end())
                it->second.requested = it->second.completed = true;
        }
    }
}

// Empties m_Loaded, then registers and wakes its objects. Placeholders must have been read before,
// as the queue takes each object whatever its state.
void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        for (const auto& entry : m_Loaded)
        {
            if (entry.second.object != nullptr)
                queue.Add(*entry.second.object);
        }
        // Cleared before waking, so that objects loaded from a wake-up callback enter a fresh
        // table and are not lost.
        m_Loaded.clear();
    }
    // The whole batch is registered before the first object wakes, so a callback can find the
    // others by ID.
    queue.RegisterAll();
    queue.AwakeAll(kDidLoadFromDisk);
}

void PersistentManager::IntegratePending()
{
    Mutex::AutoLock loading(m_LoadingMutex);
    Mutex::AutoLock integration(m_IntegrationMutex);
    // Waking objects can load more, so this repeats until a round leaves the table empty.
    while (!m_Loaded.empty())
    {
        ReadPlaceholders();
        IntegrateAllThreadedObjects();
    }
}

// Entered with the integration lock held and releases it on each way out, so the caller must not
// unlock it again. Returns null, changing nothing, if the object is not in the table or not fully
// read.
Object* PersistentManager::ActivateLoadedObject(int32_t instanceID)
{
    auto it = m_Loaded.find(instanceID);
    if (it == m_Loaded.end() || !it->second.completed || it->second.object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = it->second.object;
    // Leaves the table before it is registered, so a later integration will not wake it a second
    // time.
    m_Loaded.erase(it);
    {
        ObjectRegistryLock registry;
        InstanceIDMapInsert(instanceID, object);
    }
    // Unlocked before waking, so that other threads are not blocked on the table while the
    // object's callback runs.
    m_IntegrationMutex.Unlock();
    object->OnAfterLoad(kDidLoadFromDisk);
    return object;
}

// The route for loading on demand. An object that a threaded load has already completed is woken
// at once without waiting for the loading lock; otherwise it is read here together with what it
// refers to.
Object* PersistentManager::ReadAndActivateObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // ActivateLoadedObject releases this lock, found or not, so the loading lock below is not
    // requested while it is held.
    m_IntegrationMutex.Lock();
    if (Object* object = ActivateLoadedObject(instanceID))
        return object;

    Mutex::AutoLock loading(m_LoadingMutex);
    // The loading lock lets its own thread in again, so a load started from inside a read gets
    // this far and is stopped here. Going on would replace the file being read and break the
    // remaining references.
    if (m_FileBeingRead != -1)
    {
        LogRecursiveSerialization();
        return nullptr;
    }
    // Another thread may have finished it while this one waited for the lock.
    if (Object* live = FindLiveObject(instanceID))
        return live;
    Object* object = ReadObjectThreaded(instanceID, true);
    // Registers and wakes the object with everything it pulled in, so the caller gets one that is
    // ready for use.
    if (object != nullptr)
        IntegratePending();
    return object;
}

// Gives a reference a pointer without reading the target: an unknown object is produced and parked
// as a placeholder for ReadPlaceholders. The caller must not count on its fields being loaded.
Object* PersistentManager::FindOrProduceObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // The reading thread (it holds the loading lock) mostly meets objects of its own load, still in
    // the table: it looks there first and in the registry after. Any other thread finds a live
    // object without waiting for a load to end.
    const bool reader = m_LoadingMutex.TryLock();
    if (!reader)
    {
        if (Object* live = FindLiveObject(instanceID))
            return live;
        m_LoadingMutex.Lock();
    }
    // TryLock and Lock both end with the mutex held, and this gives it back on each return. It is
    // declared before the integration lock and is therefore released after it.
    struct Release
    {
        Mutex& mutex;
        ~Release() { mutex.Unlock(); }
    } loading{m_LoadingMutex};
    Mutex::AutoLock integration(m_IntegrationMutex);
    auto it = m_Loaded.find(instanceID);
    if (it != m_Loaded.end())
        return it->second.object;
    if (reader)
    {
        if (Object* live = FindLiveObject(instanceID))
            return live;
    }
    FileIdentifier id;
    SerializedFile* file = FindStoredObject(instanceID, id);
    if (file == nullptr)
        return nullptr;
    Object* object = ProduceObject(*file, id.fileIndex, id.localIdentifier, instanceID);
    if (object == nullptr)
        return nullptr;
    LoadedRecord record;
    record.object = object;
    // `requested` is not set here, and that is how ReadPlaceholders recognizes the record.
    m_Loaded.emplace(instanceID, record);
    return object;
}

// Finds objects that the registry does not know yet. The result may still be unread.
Object* PersistentManager::FindLoadingObject(int32_t instanceID)
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    auto it = m_Loaded.find(instanceID);
    return it != m_Loaded.end() ? it->second.object : nullptr;
}

// Reads the listed objects and what they refer to, and leaves them in m_Loaded; LoadObjects or an
// awake queue finishes the job. A negative count is treated as an empty list.
void PersistentManager::LoadObjectsThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    std::vector<int32_t> ids(instanceIDs, instanceIDs + std::max(count, 0));
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        ObjectRegistryLock registry;
        for (int32_t& id : ids)
        {
            // Objects that are parked or live are marked with 0 and removed below, so they are not
            // counted as work. In the list {5, 5, 7} with nothing loaded, 5 stays twice: it is
            // read once but counts for two steps.
            if (m_Loaded.count(id) != 0 || InstanceIDMapFind(id) != nullptr)
                id = 0;
        }
    }
    ids.erase(std::remove(ids.begin(), ids.end(), 0), ids.end());
    if (progress != nullptr)
        progress->total += static_cast<float>(ids.size());
    for (int32_t id : ids)
    {
        // Stepped before the read, so an object that cannot be loaded still moves the progress on.
        if (progress != nullptr)
            progress->Step();
        Object* object = ReadObjectThreaded(id, true);
        if (object != nullptr && progress != nullptr)
            progress->RunCallbacks(*object);
    }
    ReadPlaceholders();
}

// Holds the loading lock across both halves, so no other load comes in between reading and waking.
void PersistentManager::LoadObjects(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    LoadObjectsThreaded(instanceIDs, count, progress);
    IntegratePending();
}

// Reads a whole file, or the listed objects of it, into m_Loaded without waking them. Returns 1 if
// the file cannot be opened and 0 otherwise, even if single objects failed. Bit 0 of `flags` asks
// for a contiguous range of IDs instead of map entries.
int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const int64_t* localIDs, int32_t* instanceIDs, int count,
                                                  uint32_t flags, LoadProgress* progress)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    SerializedFile* file = GetStream(index);
    if (file == nullptr)
        return 1;
    std::vector<int64_t> locals;
    if (count < 0 || localIDs == nullptr)
        LoadableLocalIDs(index, *file, locals);
    else
        locals.assign(localIDs, localIDs + count);
    if (progress != nullptr)
        progress->total += static_cast<float>(locals.size());

    const bool preallocate = (flags & 1u) != 0;
    InstanceIDRemapper& r = *m_Remapper;
    if (preallocate && !locals.empty())
    {
        // IDs first + 2 x local stay unique only for positive identifiers whose range fits;
        // other files take their IDs from the maps.
        const int64_t smallest = *std::min_element(locals.begin(), locals.end());
        const int64_t largest = *std::max_element(locals.begin(), locals.end());
        if (smallest >= 1 && int64_t(r.highestID) + 2 + 2 * largest <= INT32_MAX)
        {
            // With a highest ID of 10000 and a largest identifier of 5, the range is 10002 to
            // 10012 and local 3 gets 10008. The highest ID moves to 10012, so IDs given to other
            // files during the load start at 10014.
            r.firstPreallocated = r.highestID + 2;
            r.lastPreallocated = r.firstPreallocated + static_cast<int32_t>(2 * largest);
            r.highestID = r.lastPreallocated;
            r.preallocatedFile = index;
            r.preallocatedMaxLocal = largest;
        }
    }
    std::vector<int32_t> ids(locals.size());
    for (size_t i = 0; i < locals.size(); ++i)
        ids[i] = FileIdentifierToInstanceID(index, locals[i]);
    {
        // Room for every record of the file at once: the table is not rehashed object by object.
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_Loaded.reserve(m_Loaded.size() + ids.size());
    }
    // Objects that are already parked or live are skipped, so a repeated load does not read them
    // again.
    if (!preallocate)
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        ObjectRegistryLock registry;
        for (int32_t& id : ids)
        {
            if (m_Loaded.count(id) != 0 || InstanceIDMapFind(id) != nullptr)
                id = 0;
        }
    }

    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (progress != nullptr)
            progress->Step();
        // An explicit list gets its IDs back in the same positions, with 0 for an object skipped
        // because it was already there. With a negative count the caller cannot know the length,
        // so nothing is written.
        if (instanceIDs != nullptr && count >= 0)
            instanceIDs[i] = ids[i];
        if (ids[i] == 0)
            continue;
        Object* object = ReadObjectThreaded(ids[i], !preallocate);
        if (object != nullptr && progress != nullptr)
            progress->RunCallbacks(*object);
    }
    m_FileBeingRead = -1;
    // Must run while the preallocated range is still set, because the IDs of placeholders in this
    // file are mapped back to it through that range.
    ReadPlaceholders();
    ReportUnresolvedReferences();
    // From here on the IDs of the range no longer lead back to the file. They are not given out
    // again, since the highest ID has moved past them.
    if (preallocate)
    {
        r.firstPreallocated = r.lastPreallocated = 0;
        r.preallocatedFile = -1;
        r.preallocatedMaxLocal = 0;
    }
    return 0;
}

// Integrates even if the file could not be opened, which also finishes objects that an earlier
// threaded load left in the table.
int PersistentManager::LoadFileCompletely(const std::string& path)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, 0, nullptr);
    IntegratePending();
    return result;
}

// Takes the listed objects out of the table so that the owner of the queue can register and wake
// them. Unknown IDs are skipped, and objects not listed stay for a later integration.
void PersistentManager::MoveObjectsToAwakeQueue(const int32_t* instanceIDs, int count, AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    for (int i = 0; i < count; ++i)
    {
        auto it = m_Loaded.find(instanceIDs[i]);
        if (it == m_Loaded.end())
            continue;
        if (it->second.object != nullptr)
            queue.Add(*it->second.object);
        m_Loaded.erase(it);
    }
}

// Appends to the caller's list, unread placeholders included.
void PersistentManager::PublishLoadingInstanceIDs(std::vector<int32_t>& out)
{
    Mutex::AutoLock integration(m_IntegrationMutex);
    for (const auto& entry : m_Loaded)
        out.push_back(entry.first);
}

// Reads the stored fields over an existing object, which keeps its address and ID, and then wakes
// it again. Returns false only if nothing is stored for it; a partial read returns true and shows
// up in WasReadIncomplete.
bool PersistentManager::ReloadObjectFromDisk(Object& object)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int32_t instanceID = object.GetInstanceID();
    FileIdentifier id;
    if (!InstanceIDToFileIdentifier(instanceID, id.fileIndex, id.localIdentifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", instanceID);
        return false;
    }
    SerializedFile* file = GetStream(id.fileIndex);
    if (file == nullptr || !file->HasObject(id.localIdentifier))
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", instanceID);
        return false;
    }
    m_FileBeingRead = id.fileIndex;
    const bool whole = ReadObject(*file, id.localIdentifier, 1, true, nullptr, nullptr, object);
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        NoteReadResult(instanceID, whole);
    }
    object.PrepareAfterLoad();
    // Cleared before waking, since a callback that loads an object would otherwise be refused as
    // recursive.
    m_FileBeingRead = -1;
    object.OnAfterLoad(kDidLoadFromDisk);
    // References met in the read may have produced placeholders, and these are read and woken
    // here.
    IntegratePending();
    return true;
}

// Reads fields stored at one place into an object that may have a different ID. Unlike a reload it
// neither prepares nor wakes the object and does not record a partial read, but returns false for
// one.
bool PersistentManager::ReadStoredBytesInto(const std::string& path, int64_t localIdentifier, Object& object)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const int index = InsertPathName(path, true);
    SerializedFile* file = index < 0 ? nullptr : GetStream(index);
    if (file == nullptr || !file->HasObject(localIdentifier))
        return false;
    m_FileBeingRead = index;
    const bool whole = ReadObject(*file, localIdentifier, 1, true, nullptr, nullptr, object);
    m_FileBeingRead = -1;
    return whole;
}

// Cuts the tie between an object and its file. Mode 1 also marks the stored object as destroyed,
// so that it is not loaded from the file again, while other modes leave it loadable under a new
// ID. Works for an ID with no live object too.
void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* live = FindLiveObject(instanceID);
    if (live != nullptr && !live->IsPersistent())
        return;
    Mutex::AutoLock loading(m_LoadingMutex);
    FileIdentifier id;
    if (mode == 1 && InstanceIDToFileIdentifier(instanceID, id.fileIndex, id.localIdentifier))
    {
        StreamRecord& record = Record(id.fileIndex);
        if (record.destroyed == nullptr)
            record.destroyed.reset(new std::vector<int64_t>());
        record.destroyed->push_back(id.localIdentifier);
    }
    // Comes after the lookup above, which needs the mapping to find the stored object.
    RemoveInstanceID(instanceID);
    if (live != nullptr)
        Object::SetIsPersistent(live, false);
}

void PersistentManager::MakeFileObjectsUnpersistent(const std::string& path)
{
    // The IDs are gathered first, because each call below removes entries from the map they come
    // from.
    std::set<int32_t> ids;
    GetInstanceIDsOfPath(path, ids);
    for (int32_t id : ids)
        MakeObjectUnpersistent(id, 0);
}

// ---------------------------------------------------------------------------------------------

int PathNamePersistentManager::InsertPathName(const char* path, bool create)
{
    return InsertPathName(std::string(path != nullptr ? path : ""), create);
}

// Gives a path its index, which is also its place in the stream table. Paths differing only in
// ASCII case share one index. With `create` false an unknown path gives -1 and nothing is added.
int PathNamePersistentManager::InsertPathName(const std::string& path, bool create)
{
    Mutex::AutoLock loading(m_LoadingMutex);
    const std::string key = AsciiLowerString(path);
    auto it = m_Indices.find(key);
    if (it != m_Indices.end())
        return it->second;
    if (!create)
        return -1;
    const int index = static_cast<int>(m_PathNames.size());
    // The first spelling is the one that is kept; GetPathName returns it, and opening uses it.
    m_PathNames.push_back(path);
    m_Indices.emplace(key, index);
    return index;
}

// An index out of range, -1 included, gives an empty string, which GetStream takes to mean that
// there is no file.
std::string PathNamePersistentManager::GetPathName(int index) const
{
    Mutex::AutoLock loading(m_LoadingMutex);
    return index >= 0 && static_cast<size_t>(index) < m_PathNames.size() ? m_PathNames[static_cast<size_t>(index)] : std::string();
}

void CreatePathNamePersistentManager()
{
    // The result is not stored here because the base constructor records it in
    // s_PersistentManager. A second call does nothing.
    if (s_PersistentManager == nullptr)
        new PathNamePersistentManager();
}

// Harmless without a manager, as deleting null does nothing.
void DestroyPersistentManager()
{
    delete s_PersistentManager;
    s_PersistentManager = nullptr;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

// Requires an existing manager; code that may run before creation or after destruction should use
// the pointer form and test it.
PersistentManager& GetPersistentManager()
{
    return *s_PersistentManager;
}

PersistentManager* GetPersistentManagerInstance()
{
    return s_PersistentManager;
}
