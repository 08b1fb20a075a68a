#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tools/ContentLib/SerializedFileWriter.h"

// What the stored test objects did, in order: "awake <name> <mode>", "deref <name> <found>".
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

// A stored asset with a value and two references: one kept as an ID, one resolved on reading.
class StoredAsset : public NamedObject
{
    PALVO_DECLARE_CLASS(StoredAsset, NamedObject, 311)
    PALVO_DECLARE_TRANSFERS()
public:
    StoredAsset(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    int32_t m_Value = 0;
    PPtr<Object> m_Ref;
    ImmediatePtr<Object> m_Immediate;

    // Dereference m_Ref while it is being read, or when woken.
    static inline bool s_DereferenceWhileReading = false;
    static inline bool s_DereferenceOnAwake = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Ref, "m_Ref");
        transfer.Transfer(m_Immediate, "m_Immediate");
        if constexpr (std::is_same_v<TransferFunction, StreamedReadTransfer>)
        {
            if (s_DereferenceWhileReading && m_Ref.GetInstanceID() != 0)
                Dereference();
        }
    }
    void OnAfterLoad(int mode) override
    {
        Events().push_back(std::string("awake ") + GetName() + " " + std::to_string(mode));
        if (s_DereferenceOnAwake && m_Ref.GetInstanceID() != 0)
            Dereference();
    }
    void Dereference()
    {
        Object* found = m_Ref;
        Events().push_back(std::string("deref ") + GetName() + " " + (found != nullptr ? found->GetName() : "null"));
    }
};

// A stored class the build cannot produce: registered without a factory.
class UnproducibleAsset : public NamedObject
{
    PALVO_DECLARE_CLASS(UnproducibleAsset, NamedObject, 312)
    PALVO_DECLARE_TRANSFERS()
public:
    UnproducibleAsset(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    static void RegisterWithoutFactory()
    {
        if (Object::GetClassInfo(NamedObject::kClassID) == nullptr)
            RegisterClassInfoFor<NamedObject>();
        Object::RegisterClassInfo(kClassID, NamedObject::kClassID, kClassName, sizeof(UnproducibleAsset), nullptr, false);
    }
};

// The object model, the file system with a fresh data folder, and the persistent manager.
class PersistentManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        RegisterClassIDFor<StoredAsset>();
        RegisterClassID(UnproducibleAsset::kClassID, &UnproducibleAsset::RegisterWithoutFactory, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        CreateFileSystem();
        ObjectModelTest::SetUp();
        const char* base = std::getenv("PALVO_TEST_TMP");
        root = std::string(base != nullptr ? base : "/tmp") + "/pm-" + std::to_string(::getpid());
        DeleteFileOrDirectory(root);
        data = root + "/Data";
        CreateDirectoryRecursive(data);
        SetPlayerDataFolder(data);
        CreatePathNamePersistentManager();
        StoredAsset::s_DereferenceWhileReading = StoredAsset::s_DereferenceOnAwake = false;
        Events().clear();
        LoggedLines().clear();
    }
    void TearDown() override
    {
        DestroyPersistentManager();
        ObjectModelTest::TearDown();
        DeleteFileOrDirectory(root);
        DestroyFileSystem();
    }

    PersistentManager& pm() { return GetPersistentManager(); }

    StoredAsset* NewAsset(const char* name, int32_t value, Object* ref = nullptr, Object* immediate = nullptr)
    {
        StoredAsset* asset = NewObjectWithInstanceID<StoredAsset>(kMemBaseObject);
        asset->SetName(name);
        asset->m_Value = value;
        asset->m_Ref = PPtr<Object>(ref);
        asset->m_Immediate = ImmediatePtr<Object>(immediate);
        return asset;
    }

    struct Entry
    {
        Object* object;
        int64_t pathID;
    };
    // A reference to an object of another file: the instance ID the referring object holds.
    struct External
    {
        int32_t instanceID;
        const char* file;
        int64_t pathID;
    };
    // Writes the objects as one serialized file under the data folder, then destroys them so
    // that only the file holds them.
    void WriteFile(const std::string& name, std::vector<Entry> entries, std::vector<External> externals = {})
    {
        SerializedFileWriter writer;
        for (const Entry& e : entries)
            writer.AddObject(*e.object, e.pathID);
        for (const External& e : externals)
        {
            ExternalFileReference file;
            file.path = e.file;
            writer.AddExternalObject(e.instanceID, file, e.pathID);
        }
        ASSERT_TRUE(writer.WriteToFile(JoinPath(data, name)));
        for (const Entry& e : entries)
            DestroyObjectLowLevel(e.object);
    }

    // The object of (file, local identifier), loaded through a reference as scripts do.
    StoredAsset* Deref(const std::string& file, int64_t local)
    {
        PPtr<StoredAsset> reference;
        reference.SetInstanceID(pm().LookupInstanceIDByPath(file, local));
        return reference;
    }

    std::string root;
    std::string data;
};
