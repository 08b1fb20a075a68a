/*
 * Shared fixture for asset bundle tests: it builds serialized files and archives, loads them as
 * bundles and cleans up after each test. The usual path is objects into SerializedBytes, those
 * bytes into Nodes, the Nodes into WriteArchive, and the returned path into LoadBundle, which runs
 * frames until the load operation is done. The persistent manager, the preload manager and the
 * object registry are shared state, so TearDown unloads bundles first, then destroys the preload
 * manager, then lets the base fixture finish.
 */
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/ArchiveStorageWriter.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

// Stands in for the script class: what the scripts-only preload pass picks by its class ID.
class TestScript : public NamedObject
{
    PALVO_DECLARE_CLASS(TestScript, NamedObject, 115)
    PALVO_DECLARE_TRANSFERS()
public:
    TestScript(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    static void Register()
    {
        // The base class has to be known before a class that names it as its parent. The check
        // keeps a base that is already registered from being registered twice.
        if (Object::GetClassInfo(NamedObject::kClassID) == nullptr)
            RegisterClassInfoFor<NamedObject>();
        Object::RegisterClassInfo(kClassID, NamedObject::kClassID, "MonoScript", sizeof(TestScript), &ProduceObjectOfClass<TestScript>, false);
    }
};

class AssetBundleTest : public PersistentManagerTest
{
protected:
    void RegisterTestClasses() override
    {
        PersistentManagerTest::RegisterTestClasses();
        RegisterClassID(TestScript::kClassID, &TestScript::Register, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        // The base fixture sets up first, because the next line already uses the persistent
        // manager.
        PersistentManagerTest::SetUp();
        pm().ReserveInstanceIDs();
    }
    void TearDown() override
    {
        // Loaded bundles go before the file systems they are mounted in.
        std::vector<Object*> bundles;
        // The bundles are gathered into a list first, so the unloading below does not run while
        // objects are still being searched.
        Object::CollectObjectsOfClass(AssetBundle::kClassID, bundles, true);
        for (Object* bundle : bundles)
        {
            // A bundle without an archive reader, such as one from NewBundle that was never given
            // one, has no archive to unload and is passed over.
            if (static_cast<AssetBundle*>(bundle)->m_ArchiveReader != nullptr)
                UnloadResourceFile(*static_cast<AssetBundle*>(bundle), true);
        }
        DestroyPreloadManager();
        PersistentManagerTest::TearDown();
    }

    AssetBundleManager& manager() { return GetAssetBundleManager(); }

    // Makes a bundle in memory with just a name; no archive is opened for it.
    AssetBundle* NewBundle(const char* name)
    {
        AssetBundle* bundle = NewObjectWithInstanceID<AssetBundle>(kMemBaseObject);
        bundle->m_AssetBundleName.Assign(name, kMemBaseObject);
        return bundle;
    }

    // The bytes of one serialized file holding the objects, which are destroyed afterwards.
    std::vector<uint8_t> SerializedBytes(std::vector<Entry> entries, bool typeTrees = true)
    {
        SerializedFileWriterOptions options;
        options.typeTrees = typeTrees;
        SerializedFileWriter writer(options);
        for (const Entry& e : entries)
            writer.AddObject(*e.object, e.pathID);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(writer.Write(bytes));
        // The objects are needed until Write has run. Afterwards the caller's pointers are dead,
        // and an object listed twice would be destroyed twice.
        for (const Entry& e : entries)
            DestroyObjectLowLevel(e.object);
        return bytes;
    }

    struct Node
    {
        std::string name;
        std::vector<uint8_t> bytes;
        uint32_t flags = kArchiveNodeSerializedFile;
    };
    // An uncompressed archive of the nodes under the data folder; answers its path.
    std::string WriteArchive(const std::string& name, const std::vector<Node>& nodes)
    {
        const std::string path = JoinPath(data, name);
        ArchiveStorageWriter writer;
        EXPECT_TRUE(writer.Open(path.c_str(), true, false));
        EXPECT_TRUE(writer.BeginBlock(false, kCompressionNone, 0, 64 * 1024));
        // Nodes lie back to back in the one block: with nodes of 100 and 40 bytes, the first gets
        // offset 0 and the second offset 100.
        uint64_t offset = 0;
        for (const Node& node : nodes)
        {
            EXPECT_TRUE(writer.AddData(node.bytes.data(), node.bytes.size()));
            EXPECT_TRUE(writer.AddNode(node.name.c_str(), node.flags, offset, node.bytes.size()));
            offset += node.bytes.size();
        }
        // Finish hands out a checksum, which is dropped here; a test that wants to pass a crc to
        // LoadBundle has to get it elsewhere.
        uint32_t crc = 0;
        EXPECT_TRUE(writer.Finish(&crc));
        return path;
    }

    // Starts a load and runs frames until it is done. The caller releases the answer.
    AssetBundleLoadFromAsyncOperation* LoadBundle(const std::string& path, uint32_t crc = 0, bool checks = true)
    {
        AssetBundleLoadFromAsyncOperation* operation = LoadAssetBundleFromFileAsync(path, crc);
        // Done before the first frame is run below, so the setting is in place when this thread
        // starts to drive the load.
        if (!checks)
            operation->DisableCompatibilityChecks();
        // The bound turns a load that never finishes into a failed expectation instead of a hang.
        // The operation is returned in that case too, so a caller cannot take it as done without
        // looking.
        for (int frame = 0; frame < 100000 && !operation->IsDone(); ++frame)
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
        EXPECT_TRUE(operation->IsDone());
        return operation;
    }
};
