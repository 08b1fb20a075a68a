#pragma once
// The script manager: opens the listed assemblies, keeps the classes the engine calls by name and
// the two-way map between engine ClassIDs and managed classes.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Hooks/ScriptingTypes.h"

struct ScriptingCoreTypes
{
    const ScriptingImage* engineImage = nullptr;
    ScriptingClass* enumClass = nullptr;
    ScriptingClass* ienumerator = nullptr;
    ScriptingClass* object = nullptr;
    ScriptingClass* intPtr = nullptr;
    ScriptingClass* uint16 = nullptr;
    ScriptingClass* uint32 = nullptr;
    ScriptingClass* int16 = nullptr;
    ScriptingClass* int64 = nullptr;
    ScriptingClass* boolean = nullptr;
    ScriptingClass* multicastDelegate = nullptr;
    ScriptingClass* hashtable = nullptr;
    ScriptingClass* arrayList = nullptr;
    ScriptingClass* dateTime = nullptr;
    ScriptingClass* idictionary = nullptr;
    ScriptingClass* ilist = nullptr;
    ScriptingClass* byteClass = nullptr;
    ScriptingClass* charClass = nullptr;
    ScriptingClass* int32 = nullptr;
    ScriptingClass* string = nullptr;
    ScriptingClass* single = nullptr;
    ScriptingClass* floatArray = nullptr;
    ScriptingClass* doubleClass = nullptr;
    const ScriptingMethod* ienumeratorMoveNext = nullptr;
    const ScriptingMethod* ienumeratorCurrent = nullptr;
    const ScriptingMethod* idisposableDispose = nullptr;
};

class MonoScript;
struct MonoScriptCache;

// The engine-assembly classes and methods native code calls by name; a missing entry is null.
struct CommonScriptingClasses
{
    enum Kind : uint8_t
    {
        kOptionalClass,
        kRequiredClass,
        kRequiredMethod,
        kOptionalMethod,
    };
    struct Entry
    {
        Kind kind;
        const char* namespaze;
        const char* className;
        const char* methodName;
    };
    static const Entry kEntries[];
    static const int kEntryCount;

    std::vector<const void*> found;  // one per entry: a class or a method

    ScriptingClass* Class(const char* namespaze, const char* name) const;
    const ScriptingMethod* Method(const char* className, const char* methodName) const;
};

class MonoManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(MonoManager, GlobalGameManager, 116)
    PALVO_DECLARE_TRANSFERS()

public:
    MonoManager(int32_t memoryLabel, ObjectCreationMode mode);
    ~MonoManager() override;

    void OnAfterLoad(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Scripts, "m_Scripts");
        if (transfer.IsReading())
            SortScripts();
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    }

    // The script set, by ascending instance ID.
    typedef vector_set<PPtr<MonoScript>> ScriptSet;
    const ScriptSet& GetScripts() const { return m_Scripts; }
    void AddScript(const MonoScript& script);
    // The first script of the set that matches, in ascending instance-ID order; IDs that no longer
    // resolve to a script are dropped on the way.
    template<class Predicate>
    MonoScript* FindScript(Predicate matches)
    {
        for (size_t i = 0; i < m_Scripts.size();)
        {
            MonoScript* script = m_Scripts[i];
            if (script == nullptr)
            {
                m_Scripts.erase(m_Scripts.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (matches(*script))
                return script;
            ++i;
        }
        return nullptr;
    }

    // The script-cache registry, by the hash of the class's full name.
    MonoScriptCache* FindScriptCache(int32_t key) const;
    void RegisterScriptCache(MonoScriptCache* cache);
    void ReleaseScriptCache(int32_t key);

    const ScriptingImage* GetAssemblyImage(int index) const;
    int GetAssemblyIndex(const ScriptingImage* image) const;
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyImages.size()); }

    void OpenListedAssemblies();
    void RefreshCaches();
    void RebuildClassTables();

    ScriptingClass* GetScriptingClassForClassID(int classID) const { return m_ClassIDToClass[static_cast<size_t>(classID)]; }
    int GetClassIDForScriptingClass(ScriptingClass* klass) const;
    size_t GetClassIDTableSize() const { return m_ClassIDToClass.size(); }
    const ScriptingCoreTypes& GetCoreTypes() const { return m_CoreTypes; }
    KovraObject* CreateObjectOfClass(ScriptingClass* klass) const;

    std::vector<std::string> m_AssemblyNames;
    ScriptSet m_Scripts;

    // The engine's queries beyond those of a game manager; none is answered yet.
    virtual bool ReservedQuery() const { return false; }

private:
    void SortScripts();

    std::vector<const ScriptingImage*> m_AssemblyImages;
    ScriptingCoreTypes m_CoreTypes;
    std::vector<ScriptingClass*> m_ClassIDToClass;
    std::vector<std::pair<ScriptingClass*, int>> m_ClassToClassID;
    std::map<int32_t, MonoScriptCache*> m_ScriptCaches;
};

// The script manager is the MonoManager under its general name.
typedef MonoManager ScriptingManager;

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();
inline ScriptingManager& GetScriptingManager() { return GetMonoManager(); }

// Lookups by name: the core library first, then each opened assembly in order. The assembly name is
// only used in messages. Require* log a missing class or method as an error.
ScriptingClass* FindScriptingClass(const char* assembly, const char* namespaze, const char* name);
ScriptingClass* RequireScriptingClass(const char* assembly, const char* namespaze, const char* name);
const ScriptingMethod* FindScriptingMethod(const char* assembly, const char* namespaze, const char* className, const char* methodName);
const ScriptingMethod* RequireScriptingMethod(const char* assembly, const char* namespaze, const char* className, const char* methodName);
// The engine class of that name in the engine's namespaces, tried in order.
ScriptingClass* FindEngineScriptingClass(const char* name);

const CommonScriptingClasses& GetCommonScriptingClasses();
void ClearCommonScriptingClasses();

typedef void (*ScriptingCacheCallback)();
void RegisterScriptingCacheCallbacks(ScriptingCacheCallback refill, ScriptingCacheCallback clear);
// Forgets every cache of classes and methods registered above: they name the runtime's records, so
// the runtime's shut-down runs it and a runtime started again looks them up afresh.
void ClearScriptingCaches();
