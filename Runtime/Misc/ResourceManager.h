#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"

// What the resource catalogues need of the persistent manager beyond loading an object: the
// instance ID of an object of a file (registered when new, not loaded), and the ClassID a file
// records for an object that is not loaded. Installed by the persistent manager; while it is
// absent, built-in entries have no instance ID and stored classes are unknown (-1).
struct ResourcePersistenceHooks
{
    int32_t (*lookupInstanceIDByPath)(const std::string& path, int64_t localFileID);
    int32_t (*getStoredClassID)(int32_t instanceID);
};
void SetResourcePersistenceHooks(const ResourcePersistenceHooks* hooks);
const ResourcePersistenceHooks* GetResourcePersistenceHooks();

// ---------------------------------------------------------------------------------------------
// The objects the engine ships in its resource file, found by ClassID and name.
class BuiltinResources
{
public:
    struct Entry
    {
        const char* name;
        int32_t classID;
        int64_t fileID;
        int32_t instanceID;
    };

    // Fills, sorts and readies the table.
    void Build();
    // The object, loaded when needed; null (with an error) when missing or of another class.
    Object* GetResource(int32_t classID, const char* name);
    // 0 when absent; never loads.
    int32_t GetInstanceID(int32_t classID, const char* name) const;
    // Destroys every loaded built-in object and empties the table.
    void UnloadAll();

    bool IsReady() const { return m_Ready != 0; }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    const std::string& GetPath() const { return m_Path; }

private:
    const Entry* Find(int32_t classID, const char* name) const;

    std::vector<Entry> m_Entries;
    std::string m_Path;
    uint8_t m_Ready = 0;
};

// Created and destroyed by the start-up registration table.
BuiltinResources& GetBuiltinResources();

// ---------------------------------------------------------------------------------------------
struct ResourceManager_Dependency
{
    static constexpr const char* kTransferTypeName = "ResourceManager_Dependency";

    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

// The assets scripts load by path, and what each of them depends on.
class ResourceManager : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(ResourceManager, GlobalGameManager, 147)
    PALVO_DECLARE_TRANSFERS()

public:
    typedef vector_map<std::string, PPtr<Object>> Container;
    typedef Container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    ResourceManager(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~ResourceManager() override = default;

    // The container never keeps its assets alive.
    bool HasNoObjectReferences() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_DependentAssets, "m_DependentAssets");
        if (transfer.IsReading())
            SortAfterRead();
    }

    // The elements whose path equals the ASCII-lowercased argument, in insertion order.
    range FindResourcesByPath(const std::string& path) const;
    // Loads the dependency closure of one container object: its scripts first, then the rest.
    void PreloadDependencies(int32_t instanceID);

    Container& GetContainer() { return m_Container; }
    std::vector<ResourceManager_Dependency>& GetDependentAssets() { return m_DependentAssets; }
    // Orders the container by path (stable) and the dependencies by object.
    void SortAfterRead();

private:
    const ResourceManager_Dependency* FindDependency(int32_t instanceID) const;

    std::vector<ResourceManager_Dependency> m_DependentAssets;
    Container m_Container;
};

ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();
