/*
 * Tests how objects read by a load operation reach the main thread, from the queue underneath up
 * to the whole load. The chunked queue tests check order, growth and the release of drained
 * chunks, with one thread and with a producer and a consumer. The loading tests write small asset
 * files, look up instance IDs by path and let the operation read and integrate those objects. A
 * shared event list records each wake-up, and a gate can hold the loading thread inside one object
 * so that the state in mid-load can be checked.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Graphics/AsyncUpload.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Preload/ChunkedQueue.h"
#include "Runtime/Preload/LoadOperation.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Tests/SceneManager/ReadGateTestSupport.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"

PALVO_IMPLEMENT_TRANSFERS(StoredAsset)
PALVO_IMPLEMENT_TRANSFERS(UnproducibleAsset)

// Stand-ins for the classes whose objects are handed over while a load goes on: they record
// being woken like the stored test assets do.
#define PALVO_TEST_EARLY_ASSET(Name, ClassID)                                                    \
    class Name : public NamedObject                                                              \
    {                                                                                            \
        PALVO_DECLARE_CLASS(Name, NamedObject, ClassID)                                          \
        PALVO_DECLARE_TRANSFERS()                                                                \
    public:                                                                                      \
        Name(int32_t label, ObjectCreationMode mode) : NamedObject(label, mode) {}               \
        template<class TransferFunction>                                                         \
        void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }                 \
        void OnAfterLoad(int mode) override                                                      \
        {                                                                                        \
            Events().push_back(std::string("awake ") + GetName() + " " + std::to_string(mode)); \
        }                                                                                        \
    };                                                                                           \
    PALVO_IMPLEMENT_TRANSFERS(Name)

PALVO_TEST_EARLY_ASSET(TestTexture, 27)
PALVO_TEST_EARLY_ASSET(TestMesh, 43)
PALVO_TEST_EARLY_ASSET(TestAnimationClip, 74)

PALVO_IMPLEMENT_TRANSFERS(GatedAsset)

// ---- the chunked queue ----

TEST(ChunkedQueue, KeepsOrderWhileGrowingAndFreesDrainedChunks)
{
    // Four items first; each new chunk is as large as all before it: 4, 4, 8, 16, 32, 64.
    TypedChunkedQueue<int32_t> queue(16, kMemSerialization);
    // The first chunk size is given in bytes: 16 bytes hold 4 items of 4 bytes.
    EXPECT_EQ(queue.GetCapacity(), 4u);
    EXPECT_EQ(queue.GetChunkCount(), 1u);
    EXPECT_TRUE(queue.IsEmpty());

    // Each row gives the total pushed so far and the capacity and chunk count expected then. Push
    // 5 finds the first 4 places full and adds a chunk of 4, giving 8 in 2 chunks. Push 9 adds 8,
    // giving 16 in 3. Push 65 adds 64, giving 128 in 6, which still suffices for 100.
    const struct
    {
        int pushedSoFar;
        size_t capacity;
        size_t chunks;
    } growth[] = {{4, 4, 1}, {5, 8, 2}, {8, 8, 2}, {9, 16, 3}, {17, 32, 4}, {33, 64, 5}, {65, 128, 6}, {100, 128, 6}};
    int pushed = 0;
    for (const auto& step : growth)
    {
        while (pushed < step.pushedSoFar)
            queue.Push(pushed++);
        EXPECT_EQ(queue.GetCapacity(), step.capacity) << "after " << pushed << " pushes";
        EXPECT_EQ(queue.GetChunkCount(), step.chunks) << "after " << pushed << " pushes";
    }

    // The first five chunks hold 4 + 4 + 8 + 16 + 32 = 64 items, so these pops empty exactly those
    // and item 64 is the first of the last chunk.
    for (int expected = 0; expected < 64; ++expected)
    {
        ASSERT_NE(queue.Front(), nullptr);
        ASSERT_EQ(*queue.Front(), expected);
        queue.Pop();
    }
    // Every chunk before the last is drained: the consumer lets them go.
    ASSERT_NE(queue.Front(), nullptr);
    EXPECT_EQ(queue.GetChunkCount(), 1u);
    // Freed chunks no longer count towards the capacity: 128 - 64 = 64.
    EXPECT_EQ(queue.GetCapacity(), 64u);
    for (int expected = 64; expected < 100; ++expected)
    {
        ASSERT_EQ(*queue.Front(), expected);
        queue.Pop();
    }
    EXPECT_TRUE(queue.IsEmpty());
    // The last chunk has no successor, so it stays for later pushes.
    EXPECT_EQ(queue.GetChunkCount(), 1u);

    queue.FreeChunks();
    EXPECT_EQ(queue.GetChunkCount(), 0u);
    EXPECT_EQ(queue.GetCapacity(), 0u);
    EXPECT_TRUE(queue.IsEmpty());
    // A push after FreeChunks starts over with a chunk of the first size, 4 items, not with the
    // size reached before.
    queue.Push(7);
    ASSERT_NE(queue.Front(), nullptr);
    EXPECT_EQ(*queue.Front(), 7);
    EXPECT_EQ(queue.GetCapacity(), 4u);
}

// One thread pushes and one pops, with no lock around the queue in the test. Each item carries its
// number three times, once inverted, so an item seen half written or out of turn fails the
// comparison.
TEST(ChunkedQueue, AProducerThreadHandsManyItemsToAConsumerThreadInOrder)
{
    constexpr int kItems = 200000;
    // 48 bytes hold just 2 items of 24 bytes, so the queue has to grow while both threads are
    // using it if the consumer falls behind.
    TypedChunkedQueue<LoadOperation::UploadItem> queue(48, kMemSerialization);
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i)
            queue.Push(LoadOperation::UploadItem{{uint64_t(i), ~uint64_t(i)}, i});
    });
    // Both variables are plain because only the consumer touches them while it runs. The main
    // thread reads them after join.
    int received = 0;
    bool intact = true;
    std::thread consumer([&] {
        while (received < kItems)
        {
            // A null front means that the queue is empty for now, not that the producer is
            // finished, so the loop ends on the item count instead.
            const LoadOperation::UploadItem* item = queue.Front();
            if (item == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            intact = intact && item->instanceID == received && item->fence[0] == uint64_t(received) && item->fence[1] == ~uint64_t(received);
            queue.Pop();
            ++received;
        }
    });
    producer.join();
    consumer.join();
    EXPECT_EQ(received, kItems);
    EXPECT_TRUE(intact) << "items arrived out of order or torn";
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.GetChunkCount(), 1u);
}

TEST(ChunkedQueue, TheLoadOperationsQueuesStartWithTheirFirstChunkSizes)
{
    LoadOperation* operation = new LoadOperation();
    EXPECT_EQ(operation->GetIDQueue().GetCapacity(), 1024u);     // 4096 bytes of 4-byte IDs
    // The division rounds down: 682 items take 16368 bytes, and the remaining 16 are too few for
    // another.
    EXPECT_EQ(operation->GetUploadQueue().GetCapacity(), 682u);  // 16384 bytes of 24-byte items
    // Called directly here, with nothing loaded, to show that this step by itself frees the chunks
    // of both queues.
    operation->IntegrationFinished();
    EXPECT_EQ(operation->GetIDQueue().GetChunkCount(), 0u);
    EXPECT_EQ(operation->GetUploadQueue().GetChunkCount(), 0u);
    operation->Release();
}

// ---- loading ----

namespace
{
// Adds the early-woken and gated classes to the stored test assets and resets the gate for each
// test. Teardown also removes the global preload manager, so no queue or thread carries over to
// the next test.
class LoadOperationTest : public PersistentManagerTest
{
protected:
    // The classes must be registered under their IDs so that objects of these types can be created
    // again when a file is read.
    void RegisterTestClasses() override
    {
        PersistentManagerTest::RegisterTestClasses();
        RegisterClassIDFor<TestTexture>();
        RegisterClassIDFor<TestMesh>();
        RegisterClassIDFor<TestAnimationClip>();
        RegisterClassIDFor<GatedAsset>();
    }
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        pm().ReserveInstanceIDs();
        Gate().Reset();
    }
    // The order matters. The gate opens first, since a loading thread held in it could not run to
    // its end while the preload manager is destroyed. The device and the base's persistent manager
    // go only after that, when no load can still be using them.
    void TearDown() override
    {
        Gate().Open();
        DestroyPreloadManager();
        SetGfxDevice(nullptr);
        PersistentManagerTest::TearDown();
    }

    template<class T>
    T* NewNamed(const char* name)
    {
        T* object = NewObjectWithInstanceID<T>(kMemBaseObject);
        object->SetName(name);
        return object;
    }

    // Matches the exact text that OnAfterLoad records: for "mesh" it is "awake mesh 3". An object
    // woken with a mode other than 3 does not count.
    bool Woken(const std::string& name) { return std::find(Events().begin(), Events().end(), "awake " + name + " 3") != Events().end(); }
    // Tells whether the object stored under this local ID is registered in the instance ID map,
    // which is where it appears once integrated.
    bool Live(const char* file, int64_t local) { return InstanceIDMapFind(pm().LookupInstanceIDByPath(file, local)) != nullptr; }
};
}

TEST_F(LoadOperationTest, LoadsStoredObjectsThroughThePreloadManagerAndIntegratesThem)
{
    // "first" holds "third" directly, which is not in the list: it is read along and woken too.
    StoredAsset* third = NewAsset("third", 3);
    WriteFile("objects.assets", {{NewAsset("first", 1, nullptr, third), 1}, {NewAsset("second", 2), 2}, {third, 3}});

    LoadOperation* operation = new LoadOperation();
    // No object is stored under 99. The load must still finish and report full progress despite
    // this ID.
    operation->GetInstanceIDs() = {pm().LookupInstanceIDByPath("objects.assets", 1), pm().LookupInstanceIDByPath("objects.assets", 2),
                                   pm().LookupInstanceIDByPath("objects.assets", 99)};
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllOperations();

    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_TRUE(Woken("first") && Woken("second") && Woken("third")) << ::testing::PrintToString(Events());
    EXPECT_TRUE(Live("objects.assets", 1) && Live("objects.assets", 2) && Live("objects.assets", 3));
    EXPECT_TRUE(operation->GetInstanceIDs().empty());
    EXPECT_EQ(operation->GetIDQueue().GetChunkCount(), 0u) << "the queues are freed once integrated";
    EXPECT_EQ(operation->GetUploadQueue().GetChunkCount(), 0u);
    operation->Release();
}

// The gated object is last in the list, so the loading thread stops there with the other four
// already read. That leaves a stable point at which to see which classes are woken early.
TEST_F(LoadOperationTest, TexturesMeshesAndClipsOfALongLoadAreWokenBeforeTheLoadEnds)
{
    WriteFile("long.assets", {{NewNamed<TestTexture>("texture"), 1},
                              {NewNamed<TestMesh>("mesh"), 2},
                              {NewNamed<TestAnimationClip>("clip"), 3},
                              {NewAsset("plain", 4), 4},
                              {NewNamed<GatedAsset>("held"), 5}});
    // Closed before the operation is queued, or the loading thread could pass the gate before the
    // test looks.
    Gate().Close();
    LoadOperation* operation = new LoadOperation();
    for (int64_t local = 1; local <= 5; ++local)
        operation->GetInstanceIDs().push_back(pm().LookupInstanceIDByPath("long.assets", local));
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().UpdatePreloading();  // starts the loading thread
    // From here on the loading thread is inside the fifth object, so the load cannot end while the
    // frames below run.
    Gate().WaitUntilEntered();

    // The load is held on its last object; frames integrate what was handed over early.
    for (int frame = 0; frame < 100000 && !(Woken("texture") && Woken("mesh") && Woken("clip")); ++frame)
        GetPreloadManager().UpdatePreloading();
    // The loop's frame limit turns a missing wake-up into a failed check here instead of an
    // endless wait.
    EXPECT_TRUE(Woken("texture") && Woken("mesh") && Woken("clip"));
    EXPECT_FALSE(Woken("plain")) << "other objects wait for the end of the load";
    // The operation keeps the state kQueued while it is being performed, even with some of its
    // objects already integrated.
    EXPECT_EQ(operation->GetState(), PreloadManagerOperation::kQueued);

    // Must come before the wait, which would otherwise be waiting for a thread held at the gate.
    Gate().Open();
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(Woken("plain") && Woken("held"));
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "awake texture 3"), 1) << "woken once, not again when the load ends";
    operation->Release();
}

TEST_F(LoadOperationTest, AnUploadStillRunningHoldsBackTheUploadItemsBehindIt)
{
    WriteFile("textures.assets", {{NewAsset("uploading", 1), 1}, {NewAsset("ready", 2), 2}});
    const int32_t uploading = pm().LookupInstanceIDByPath("textures.assets", 1);
    const int32_t ready = pm().LookupInstanceIDByPath("textures.assets", 2);
    const int32_t ids[] = {uploading, ready};
    // Reads both objects without a preload manager, so that only the upload queue decides when
    // they are woken.
    pm().LoadObjectsThreaded(ids, 2, nullptr);

    // The fence of a running upload: the command and its counter when queued.
    AsyncUploadCommand upload;
    // A fence is the command's address plus a counter value. With the value 1 the upload counts as
    // running until the counter moves past 1. The command must outlive the queued item, which
    // holds its bare address.
    const uint64_t command = reinterpret_cast<uintptr_t>(&upload);
    LoadOperation* operation = new LoadOperation();
    operation->GetUploadQueue().Push(LoadOperation::UploadItem{{command, 1}, uploading});
    // The fence {0, 0} names no command, so there is nothing to wait for and only the item's place
    // in the queue can delay it.
    operation->GetUploadQueue().Push(LoadOperation::UploadItem{{0, 0}, ready});

    // False means that items remain. The budget is unlimited, so the unfinished upload is the sole
    // reason.
    EXPECT_FALSE(operation->IntegrateMainThread(PreloadManager::kUnlimitedBudget));
    EXPECT_FALSE(Woken("uploading"));
    EXPECT_FALSE(Woken("ready")) << "its upload is done, but it waits behind the running one";

    // 2 is past the fence value 1, so the next call integrates both items in one go.
    upload.counter.store(2);
    EXPECT_TRUE(operation->IntegrateMainThread(PreloadManager::kUnlimitedBudget));
    EXPECT_TRUE(Woken("uploading") && Woken("ready"));
    EXPECT_TRUE(Live("textures.assets", 1) && Live("textures.assets", 2));
    // No manager is involved here, so the test makes the closing call itself before giving up its
    // reference.
    operation->IntegrationFinished();
    operation->Release();
}
