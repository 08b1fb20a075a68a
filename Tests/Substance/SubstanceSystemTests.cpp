// The system's commands, queues, integration limits, waits and texture-input requests, with a kit
// double on the recording device.
#include <algorithm>
#include <cstring>
#include <thread>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Substance/SubstanceTestSupport.h"

namespace
{
// Steps a SubstanceSystem by hand and checks what lies in its two queues between the steps. Work
// goes from the main thread through the thread queue to the processing thread, and the answers
// come back through the result queue, which a later Update works off. Tests either alternate
// Update with WaitForThread to see each stage, or drain everything with WaitForAll. Where a fixed
// state is needed, they post hand-made commands into the result queue or hold the processing
// thread inside the kit's beforeCompute hook. Queues are compared as lists of kind numbers, which
// checks order and count together.
class SubstanceSystemTest : public SubstanceTest
{
protected:
    // The fields change meaning with the kind: 0 takes a handle and a material ID, 2 a message, a
    // material ID and an error code, 12 a material ID and a texture ID.
    SubstanceCommand Command(int kind, void* pointer = nullptr, int32_t value = 0, int32_t second = 0)
    {
        SubstanceCommand command;
        command.kind = kind;
        command.pointer = pointer;
        command.value = value;
        command.second = second;
        return command;
    }
    // A 2 x 2 texture takes 2 x 2 x 4 = 16 bytes. The buffer comes from the system's OnMalloc and
    // the test never frees it: it goes to the system with the posted command.
    SubstanceGeneratedTexture Pixels(int width, int height)
    {
        SubstanceGeneratedTexture texture;
        texture.width = static_cast<uint16_t>(width);
        texture.height = static_cast<uint16_t>(height);
        texture.mipCount = 1;
        texture.pixels = static_cast<uint8_t*>(system->OnMalloc(static_cast<size_t>(width * height * 4), 16));
        std::memset(texture.pixels, 0x7F, static_cast<size_t>(width * height * 4));
        return texture;
    }
    // Reads in place, removes nothing and takes no lock, so read the result queue this way only
    // while the processing thread is idle.
    std::vector<int> Kinds(const SubstanceCommandQueue& queue)
    {
        std::vector<int> kinds;
        for (size_t i = 0; i < queue.Size(); ++i)
            kinds.push_back(queue[i].kind);
        return kinds;
    }
    // Odd indices first, then the even ones: n = 5 gives 1, 3, 0, 2, 4.
    static std::vector<int> Interleaved(int n)
    {
        std::vector<int> order;
        for (int start : {1, 0})
            for (int i = start; i < n; i += 2)
                order.push_back(i);
        return order;
    }
    // Waits without calling Update, so the answers stay in the result queue for inspection. A
    // failed ASSERT leaves this helper, not the calling test.
    void WaitForThread() { ASSERT_TRUE(WaitUntil([&] { return !system->IsThreadBusy(); })); }
};

TEST_F(SubstanceSystemTest, ResultQueueCommandsAndUnknownKinds)
{
    // Loading behavior 0 queues no generation, so the commands counted below are the test's own.
    ProceduralMaterial* material = MakeMaterial(1, 0);
    const int32_t id = material->GetInstanceID();
    const int32_t texture = TextureOf(material)->GetInstanceID();
    material->AddPendingGenerations(2);
    void* handle = reinterpret_cast<void*>(0x77);
    device.ClearCalls();

    // Five bytes hold four letters and the terminating zero.
    char* boom = static_cast<char*>(system->OnMalloc(5, 1));
    std::memcpy(boom, "Boom", 5);
    // The true argument selects the result queue, as if the processing thread had posted the
    // command.
    system->PostCommand(Command(0, handle, id), true);
    system->PostCommand(Command(2, boom, id, 7), true);
    system->PostError("Gone", 999999, 3);
    system->PostCommand(Command(14, nullptr, id), true);
    SubstanceCommand result = Command(12, nullptr, id, texture);
    result.texture = Pixels(2, 2);
    system->PostCommand(result, true);
    // These kinds do nothing in the result queue but must still come off the pending count. 0x1 is
    // no usable address, so handling them must not dereference the pointer.
    for (int kind : {4, 15, 16, 1000})
        system->PostCommand(Command(kind, reinterpret_cast<void*>(0x1), id, texture), true);
    // Kinds 0, 2, 14 and 12, the one from PostError, and the four of the loop.
    EXPECT_EQ(system->GetPendingCommandCount(), 9);

    system->Update(false);
    EXPECT_EQ(system->GetPendingCommandCount(), 1);  // the fence that follows the integration
    EXPECT_EQ(system->GetRegisteredMaterials(handle), std::set<int32_t>{id});
    ASSERT_EQ(LoggedErrors().size(), 2u);
    EXPECT_EQ(LoggedErrors()[0], "Boom Material(M) Error Code (7)");
    EXPECT_EQ(LoggedLines()[0].instanceID, id);
    EXPECT_EQ(LoggedErrors()[1], "Gone Material(INVALID) Error Code (3)");
    // 14 and the integration each count one generation off.
    EXPECT_EQ(material->GetPendingGenerations(), 0);
    EXPECT_EQ(system->GetResultsWaiting(), 0);
    EXPECT_EQ(UploadedTextureIDs(), std::vector<int32_t>{TextureOf(material)->GetTextureID()});
    EXPECT_EQ(TextureOf(material)->GetState(), kProceduralTextureGenerated);
    // This Update queues the fence command but does not hand it over, so it is still visible here.
    EXPECT_EQ(Kinds(system->GetThreadQueue()), std::vector<int>{13});

    system->WaitForAll();
    EXPECT_FALSE(system->IsBusy());
    EXPECT_EQ(device.fenceWaits.load(), 1);
    system->UnregisterMaterial(handle, id);
    EXPECT_TRUE(system->GetRegisteredMaterials(handle).empty());
}

TEST_F(SubstanceSystemTest, FirstGenerationTravelsThroughBothQueues)
{
    ProceduralMaterial* material = MakeMaterial(2);
    // A generation covers the whole material: two outputs still count as one.
    EXPECT_EQ(material->GetPendingGenerations(), 1);
    EXPECT_EQ(Kinds(system->GetThreadQueue()), std::vector<int>{8});
    EXPECT_TRUE(system->AreComputationsEnabled());  // the command the start posted

    system->Update(false);  // posts 3 and hands the batch over
    EXPECT_TRUE(system->GetThreadQueue().Empty());
    // The result queue is read without a lock next, so the thread must have posted its last
    // answer.
    WaitForThread();
    EXPECT_EQ(Kinds(system->GetResultQueue()), (std::vector<int>{0, 9, 7}));

    system->Update(false);  // the record comes back linked; 6 and 1 go to the thread
    ASSERT_NE(material->GetData().package, nullptr);
    EXPECT_EQ(system->GetRegisteredMaterials(material->GetData().package->handle), std::set<int32_t>{material->GetInstanceID()});
    WaitForThread();
    // Kind 12 appears once per output, although the kit computes once for both.
    EXPECT_EQ(Kinds(system->GetResultQueue()), (std::vector<int>{11, 12, 12}));
    EXPECT_EQ(kit.computes.load(), 1);

    system->Update(false);
    EXPECT_EQ(TextureOf(material, 0)->GetState(), kProceduralTextureGenerated);
    EXPECT_EQ(TextureOf(material, 1)->GetState(), kProceduralTextureGenerated);
    EXPECT_EQ(material->GetPendingGenerations(), 0);
    // The link lasts only for the generation. Afterwards the flag is off and the package counts no
    // linked material, but the record keeps its package pointer.
    EXPECT_EQ(material->GetFlags() & kProceduralLinked, 0u);
    EXPECT_EQ(material->GetData().package->linkedMaterials.load(), 0);
    EXPECT_EQ(Kinds(system->GetThreadQueue()), std::vector<int>{13});
    system->WaitForAll();
    EXPECT_FALSE(system->IsBusy());
    EXPECT_EQ(device.fenceWaits.load(), 1);
}

TEST_F(SubstanceSystemTest, WithoutLinkerEveryRecordBreaks)
{
    // SetUp has already started the system, so the failure is met while the records are processed,
    // not during Start.
    kit.linkerWorks = false;
    ProceduralMaterial* first = MakeMaterial(1);
    ProceduralMaterial* second = MakeMaterial(1);
    system->WaitForAll();
    int said = 0;
    // Adds 1 per match, so the message has to appear once for the two materials together.
    for (const std::string& error : LoggedErrors())
        said += error == "Failed to initialize substance linker";
    EXPECT_EQ(said, 1);
    for (ProceduralMaterial* material : {first, second})
    {
        EXPECT_TRUE(material->IsBroken());
        EXPECT_EQ(TextureOf(material)->GetState(), kProceduralTexturePlaceholder);
    }
    EXPECT_EQ(kit.computes.load(), 0);
    EXPECT_FALSE(system->IsBusy());
}

TEST_F(SubstanceSystemTest, SecondSingleRequestWhileQueuedOnlyLowersThePendingCount)
{
    ProceduralMaterial* material = MakeMaterial(1);
    system->WaitForAll();
    ASSERT_EQ(material->GetPendingGenerations(), 0);
    material->RebuildTextures();
    EXPECT_EQ(material->GetPendingGenerations(), 1);
    // The queued command serves both requests, so the second one's count is taken back. Left at 2,
    // it would stop at 1 after the single generation.
    material->RebuildTextures();
    EXPECT_EQ(material->GetPendingGenerations(), 1);
    EXPECT_EQ(Kinds(system->GetThreadQueue()), std::vector<int>{6});
    system->WaitForAll();
    EXPECT_EQ(material->GetPendingGenerations(), 0);
    // One generation from loading and one for the two requests together.
    EXPECT_EQ(kit.computes.load(), 2);
}

TEST_F(SubstanceSystemTest, MaterialDestroyedBeforeIntegrationDropsItsResults)
{
    ProceduralMaterial* material = MakeMaterial(2);
    ProceduralMaterial* survivor = MakeMaterial(1);
    system->WaitForAll();
    material->RebuildTextures();
    // Hands the request over. Once the thread is idle, the results lie in the result queue, not
    // yet integrated.
    system->Update(false);
    WaitForThread();
    DestroyObjectLowLevel(material);
    // Forgets the uploads of the first generations, so the empty list below speaks for the
    // destroyed material's results.
    device.ClearCalls();
    system->Update(false);
    // Results without a material must still be counted off, or the system would stay busy.
    EXPECT_EQ(system->GetResultsWaiting(), 0);
    EXPECT_EQ(system->GetResultMaterialCount(), 0u);
    EXPECT_TRUE(UploadedTextureIDs().empty());
    system->WaitForAll();
    EXPECT_FALSE(system->IsBusy());
    EXPECT_EQ(survivor->GetPendingGenerations(), 0);
}

TEST_F(SubstanceSystemTest, FortyMaterialsPerUpdateInAscendingInstanceIDs)
{
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 50; ++i)
        materials.push_back(MakeMaterial(1, 0));
    device.ClearCalls();
    // Posted in creation order, with every other one first: the order of integration is the IDs'.
    for (int i : Interleaved(50))
    {
        // One result per material, so 50 results stand for 50 materials.
        SubstanceCommand result = Command(12, nullptr, materials[static_cast<size_t>(i)]->GetInstanceID(), TextureOf(materials[static_cast<size_t>(i)])->GetInstanceID());
        result.texture = Pixels(1, 1);
        system->PostCommand(result, true);
    }
    // The expected order is built from a sorted copy, so the test does not rely on IDs rising with
    // creation.
    std::vector<ProceduralMaterial*> byID = materials;
    std::sort(byID.begin(), byID.end(), [](ProceduralMaterial* a, ProceduralMaterial* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    std::vector<int32_t> expected;
    for (ProceduralMaterial* material : byID)
        expected.push_back(TextureOf(material)->GetTextureID());

    system->Update(false);
    EXPECT_EQ(UploadedTextureIDs(), std::vector<int32_t>(expected.begin(), expected.begin() + 40));
    // 50 less the 40 integrated; the remainder waits for the next Update.
    EXPECT_EQ(system->GetResultMaterialCount(), 10u);
    EXPECT_EQ(system->GetResultsWaiting(), 10);
    EXPECT_TRUE(system->GetThreadQueue().Empty());  // no fence while results wait
    device.ClearCalls();
    system->Update(false);
    EXPECT_EQ(UploadedTextureIDs(), std::vector<int32_t>(expected.begin() + 40, expected.end()));
    EXPECT_EQ(system->GetResultsWaiting(), 0);
    system->WaitForAll();
    EXPECT_FALSE(system->IsBusy());
}

TEST_F(SubstanceSystemTest, QueueStorageIsKeptUpToThirtyTwoCommands)
{
    // The second pass starts with the 32 slots kept by the first. Its 33rd command doubles them to
    // 64, which is over the limit, so Update gives the storage back.
    for (int count : {32, 33})
    {
        for (int i = 0; i < count; ++i)
            system->PostCommand(Command(4), true);
        EXPECT_EQ(system->GetResultQueue().Capacity(), count == 32 ? 32u : 64u);
        system->Update(false);
        EXPECT_EQ(system->GetResultQueue().Size(), 0u);
        EXPECT_EQ(system->GetResultQueue().Capacity(), count == 32 ? 32u : 0u) << count;
        EXPECT_EQ(system->GetPendingCommandCount(), 0);
    }
    // A bare queue shows the growth: 1 slot, then doubling when full. The fourth command still
    // fits in 4 and the fifth needs 8.
    SubstanceCommandQueue queue;
    std::vector<size_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        queue.Push(Command(4));
        capacities.push_back(queue.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
}

TEST_F(SubstanceSystemTest, HandleReleasedAfterTheBatchWhileTheThreadIsBusy)
{
    ProceduralMaterial* material = MakeMaterial(1);
    system->WaitForAll();
    std::atomic<bool> inside{false}, go{false};
    // Holds the processing thread inside a computation until go is set, which keeps the system
    // busy for as long as the test needs.
    kit.beforeCompute = [&](SubstanceSystem&, ProceduralMaterialData&) {
        inside = true;
        while (!go.load())
            std::this_thread::yield();
    };
    material->RebuildTextures();
    system->Update(false);
    ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
    void* handle = reinterpret_cast<void*>(0x99);
    system->ReleaseHandle(handle);
    // Keep this an EXPECT: returning here would leave the thread spinning in the hook while
    // TearDown waits for it.
    EXPECT_EQ(Kinds(system->GetThreadQueue()), std::vector<int>{10});
    // A baseline, since earlier work may already have released handles.
    const int released = kit.released.load();
    go = true;
    system->WaitForAll();
    // The hook refers to locals of this test, and TearDown still runs the system after they are
    // gone.
    kit.beforeCompute = nullptr;
    EXPECT_EQ(kit.released.load(), released + 1);
    // Idle, or off the main thread: at once.
    system->ReleaseHandle(handle);
    EXPECT_EQ(kit.released.load(), released + 2);
    EXPECT_TRUE(system->GetThreadQueue().Empty());
}

TEST_F(SubstanceSystemTest, MainThreadNeverWaitsForTheResultLock)
{
    ProceduralMaterial* material = MakeMaterial(1, 0);
    material->AddPendingGenerations(1);
    system->PostCommand(Command(14, nullptr, material->GetInstanceID()), true);
    // The test holds the lock in the processing thread's place. Update must return with the
    // command still queued, which the unchanged count of 1 shows, and the Update after the unlock
    // handles it.
    system->LockResultQueue();
    system->Update(false);
    EXPECT_EQ(material->GetPendingGenerations(), 1);
    system->UnlockResultQueue();
    system->Update(false);
    EXPECT_EQ(material->GetPendingGenerations(), 0);
}

TEST_F(SubstanceSystemTest, WaitForAllOnTheMainThreadRunsTheUpdate)
{
    ProceduralMaterial* material = MakeMaterial(1);
    // Starts outside the range of a fraction, so a missing write would show.
    float fraction = -1.0f;
    SubstanceProgress progress{&fraction, 1.0f, 0, 0};
    // The test makes no Update call, so the texture can only be finished by the updates that
    // WaitForAll runs itself.
    system->WaitForAll(&progress);
    EXPECT_FALSE(system->IsBusy());
    EXPECT_EQ(TextureOf(material)->GetState(), kProceduralTextureGenerated);
    EXPECT_FLOAT_EQ(fraction, 1.0f);
}

TEST_F(SubstanceSystemTest, WaitForAllOffTheMainThreadOnlyWaits)
{
    ProceduralMaterial* material = MakeMaterial(1);
    std::atomic<bool> done{false};
    // Off the main thread WaitForAll must not upload anything. It returns once the updates below
    // have done the work.
    std::thread waiter([&] {
        system->WaitForAll();
        done = true;
    });
    // Each check of the condition runs one Update on the main thread.
    ASSERT_TRUE(WaitUntil([&] {
        system->Update(false);
        return done.load();
    }));
    waiter.join();
    EXPECT_EQ(TextureOf(material)->GetState(), kProceduralTextureGenerated);
    EXPECT_EQ(device.uploadsOffMainThread.load(), 0);
}

TEST_F(SubstanceSystemTest, TextureInputRequests)
{
    Texture2D* withPixels = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(withPixels->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1, nullptr));
    ImageReference level;
    ASSERT_TRUE(withPixels->GetWriteImageReference(level, 0, 0));
    // Two rows of 8 bytes: pixels 1 and 2, then 3 and 4. The first case expects 3, 4, 1, 2, so the
    // answer arrives with its rows flipped.
    const uint8_t rows[16] = {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255};
    std::memcpy(level.GetData(), rows, 16);
    // InitTexture is not called on this one, so the object exists but has no pixels to read.
    Texture2D* withoutPixels = NewObjectWithInstanceID<Texture2D>(kMemTexture);

    struct Case
    {
        int32_t texture;
        std::vector<uint8_t> pixels;
        const char* error;
    };
    // Opaque red stands in for an input that cannot be read: silently for an ID without an object,
    // with an error for a texture without pixels.
    const std::vector<uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    const Case cases[] = {
        {withPixels->GetInstanceID(), {3, 3, 3, 255, 4, 4, 4, 255, 1, 1, 1, 255, 2, 2, 2, 255}, nullptr},
        {999999, red, nullptr},
        {withoutPixels->GetInstanceID(), red, "ProceduralMaterial(M): Unexpected error (Texture input is not in RAM), try a reimport"},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = MakeMaterial(1);
        system->WaitForAll();
        LoggedLines().clear();
        // The filler 0xCD occurs in no expected result, so bytes left unwritten show up.
        std::vector<uint8_t> pixels(16, 0xCD);
        // Runs on the processing thread during the generation that RebuildTextures starts. The
        // pitch of 8 is 2 pixels of 4 bytes, and the image points into the local vector, which
        // must therefore outlive WaitForAll.
        kit.beforeCompute = [&](SubstanceSystem& s, ProceduralMaterialData& record) {
            ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels.data());
            s.RequestTextureInput(record.materialInstanceID, c.texture, image);
        };
        material->RebuildTextures();
        system->WaitForAll();
        kit.beforeCompute = nullptr;
        EXPECT_EQ(pixels, c.pixels) << c.texture;
        if (c.error == nullptr)
            EXPECT_TRUE(LoggedErrors().empty()) << c.texture;
        else
        {
            ASSERT_EQ(LoggedErrors().size(), 1u);
            EXPECT_EQ(LoggedErrors()[0], c.error);
            // The line is tied to the texture's ID, although its text names the material.
            EXPECT_EQ(LoggedLines()[0].instanceID, c.texture);
        }
    }
}

}  // namespace
