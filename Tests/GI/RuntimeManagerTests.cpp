/*
 * Drives the realtime GI runtime from worker threads up to atlas textures. Most tests use the
 * GIRuntimeTest fixture: they write the blocks of two systems, map both into one 16 x 16 atlas,
 * let SyncSceneGI() load and add them, and let Update() run the solver. Systems, loaded data,
 * atlas sets and the update manager's list are counted separately, since one can be let go later
 * than another. The atlas sets are shared state, held by a use count that decides when their
 * textures may be released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

#include "Platform/Radiosity/RadiosityPrecompute.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/EnlightenSceneMapping.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tests/GI/GITestSupport.h"


// The count is processors * usage / 100, with usage held to at most 100 and the result to at least
// 1. So 8 at 25 % gives 2, 4 at 250 % gives 4, and no processors or a negative usage still give
// one worker.
TEST(GIRuntime, WorkerThreadCountFollowsTheCPUShare)
{
    const struct
    {
        int processors, usage, threads;
    } table[] = {{0, 25, 1}, {1, 100, 1}, {4, 0, 1}, {4, 100, 4}, {8, 25, 2}, {4, 25, 1}, {4, 250, 4}, {4, -5, 1}, {16, 50, 8}};
    for (const auto& row : table)
        EXPECT_EQ(ComputeGIWorkerThreadCount(row.processors, row.usage), row.threads) << row.processors << " x " << row.usage;
}

namespace
{
// Called on the thread that runs a task; asks it to stop at once, so no job is needed.
struct ThreadRecorder : Radiosity::IStopObject
{
    // Returning true stops the task at once, so the null pointers in the test's TaskRecord do no
    // harm. The name and thread are taken here because this call is made on the thread under test.
    bool ShouldStop() override
    {
        // Linux limits a thread name to 15 characters and a terminator, so 32 bytes are enough.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadName = name;
        thread = pthread_self();
        return true;
    }
    std::string threadName;
    pthread_t thread{};
};
}  // namespace

TEST_F(GIRuntimeTest, GroupOfOneRunsItsTaskOnItsWorker)
{
    HLRTThreadGroup* group = PALVO_NEW(HLRTThreadGroup, kMemGI, 1);
    ClearConsoleLines();
    group->Start();
    ThreadRecorder recorder;
    Radiosity::TaskRecord task{nullptr, &recorder, nullptr};
    // The recorder is a local read right after this call, so Execute() must not return before the
    // worker is done with the task.
    group->Execute(&task);
    EXPECT_FALSE(pthread_equal(recorder.thread, pthread_self()));
    // "EnlightenWorker" is exactly 15 characters long, so whatever follows it in a longer name
    // would not fit into a Linux thread name. Comparing 15 characters accepts both forms.
    EXPECT_EQ(recorder.threadName.substr(0, 15), std::string("EnlightenWorker").substr(0, 15));
    group->Stop();
    group->Stop();  // the entries are gone: harmless
    const std::vector<std::string> lines = ConsoleLines();
    // One heading and one line for the single thread; neither Stop() adds a line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Setting up 1 worker threads for Enlighten.\n");
    EXPECT_EQ(lines[1].substr(0, 16), "  Thread -> id: ");
    EXPECT_NE(lines[1].find(" -> priority: 1 \n"), std::string::npos);
    // The group ends through Release() and not through a delete, after its threads have been
    // stopped.
    group->Release();
}

TEST_F(GIRuntimeTest, SceneSystemsLoadOnceAndLeaveWithTheScene)
{
    TestFolder folder;
    const std::string gi = folder / "GI/Main";
    WriteBlocks(gi);
    // The mapping is set up before SyncSceneGI(), which finds there the systems to add and their
    // places in the atlas.
    MapBothSystems();
    manager->SyncSceneGI(gi);
    EXPECT_TRUE(LoggedErrors().empty()) << (LoggedErrors().empty() ? "" : LoggedErrors()[0]);
    ASSERT_EQ(manager->GetSystemCount(), 2u);
    EXPECT_EQ(manager->GetAtlasCount(), 1u);
    // The pointer is kept to show that the second sync leaves the same object in place and does
    // not build an equal one.
    AtlasedSystem* floor = manager->FindSystem(TwoSystems().input[0]);
    ASSERT_NE(floor, nullptr);

    // The same folder again: equal sets, nothing added or removed.
    manager->SyncSceneGI(gi);
    EXPECT_EQ(manager->GetSystemCount(), 2u);
    EXPECT_EQ(manager->FindSystem(TwoSystems().input[0]), floor);
    // The update manager keeps its own list, and its count is read after Flush() here and further
    // down.
    manager->GetUpdateManager()->Flush();
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 2);

    // The renderers' atlas gets the RGBM texture.
    const DynamicLightmapTextureIDs ids = settings->GetDynamicLightmapTextureIDs(0);
    ASSERT_NE(AtlasTexture(), nullptr);
    EXPECT_EQ(ids.ids[0], AtlasTexture()->GetTextureID());

    // The scene leaves: an empty folder with an empty mapping unloads and frees everything.
    settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
    // Both the mapping and the folder must be empty for this: the mapping names the systems and
    // the folder says where their data is.
    manager->SyncSceneGI("");
    EXPECT_EQ(manager->GetSystemCount(), 0u);
    EXPECT_EQ(manager->GetDataManager().GetSystemCount(), 0u);
    manager->GetUpdateManager()->Flush();
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 0);
    // The atlas count is checked after an Update(), not straight after the sync: the systems go
    // first and their textures afterwards.
    manager->Update();
    EXPECT_EQ(manager->GetAtlasCount(), 0u);
}

TEST_F(GIRuntimeTest, MissingDataIsSaidAndTheSystemLeftOut)
{
    TestFolder folder;
    MapBothSystems();
    // The folder exists but no blocks were written, so loading fails at the first file.
    manager->SyncSceneGI(folder / "GI/Main");
    const std::vector<std::string> errors = LoggedErrors();
    const std::string name = GIDataFileName(TwoSystems().radiosity[0], "iws");
    // Three layers report the same failure: the file, the system's data and the adding of the
    // system. The lines are searched for and not indexed, because the second system logs its own
    // in between. File and data errors name the radiosity hash, not the input hash used to find a
    // system.
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Failed opening GI file: '" + name + "'.\n"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Failed loading system data for hash: 0x" + Hash128ToString(TwoSystems().radiosity[0])),
        errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Error adding system: Data not available."), errors.end());
    EXPECT_EQ(manager->GetSystemCount(), 0u);
}

TEST_F(GIRuntimeTest, SystemsOfAnAtlasShareItsTexturesAndWriteTheirOwnRectangles)
{
    TestFolder folder;
    const std::string gi = folder / "GI/Main";
    WriteBlocks(gi);
    MapBothSystems();
    manager->SyncSceneGI(gi);
    manager->Update();
    EXPECT_GT(manager->GetUpdateCount(), 1);
    Texture2D* texture = AtlasTexture();
    ASSERT_NE(texture, nullptr);
    const uint8_t* pixels = texture->GetSharedData()->GetData();
    bool floorLit = false;
    // The atlas is 16 x 16 with 4 bytes per texel. The floor has the 8 x 8 texels at the origin
    // and the wall the 8 x 6 at x = 8, so (8, 6) belongs to neither and must stay zero.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint8_t* p = pixels + (y * 16 + x) * 4;
            const bool inside = (x < 8 && y < 8) || (x >= 8 && y < 6);
            if (!inside)
            {
                // Joining the four channels with OR makes one check cover them all, alpha
                // included.
                EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << x << ", " << y;
            }
            if (x < 8 && y < 8)
                floorLit = floorLit || p[0] > 0;
            EXPECT_EQ(p[1], 0) << x << ", " << y;  // red light only
        }
    EXPECT_TRUE(floorLit);

    // One of the two goes: the atlas keeps its textures while the other still writes.
    AtlasTextureSet* set = manager->GetAtlases().Find(HashOf(0xA7, 0));
    ASSERT_NE(set, nullptr);
    // One use for each of the two systems that write into the set.
    EXPECT_EQ(set->useCount.load(), 2);
    manager->RemoveSystemForTesting(TwoSystems().input[1]);
    // The use is given back during the removal itself, without waiting for an Update().
    EXPECT_EQ(set->useCount.load(), 1);
    manager->Update();
    EXPECT_EQ(manager->GetAtlasCount(), 1u);
    EXPECT_EQ(AtlasTexture(), texture);
    LoggedLines().clear();
    // With one use left the set must refuse: the result is false, one error is logged and the
    // texture stays.
    EXPECT_FALSE(manager->GetAtlases().ReleaseSet(set));
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0], "Attempting to release atlas texture that is in use. Cannot release texture.");
    EXPECT_EQ(AtlasTexture(), texture);
}

TEST_F(GIRuntimeTest, OutputsWithoutARecordOrPastTheAtlasGetNoPixels)
{
    MapBothSystems();
    GIAtlasTextures& atlases = manager->GetAtlases();
    // No SyncSceneGI() runs in this test, so the mapping and the data manager are handed over
    // directly.
    atlases.SetSources(&settings->GetEnlightenSceneMapping(), &manager->GetDataManager());
    int pitch = -1;
    AtlasTextureSet* set = nullptr;
    // This hash has no record in the mapping. The result is null, set stays null and no atlas set
    // is created on the way.
    EXPECT_EQ(atlases.AcquireAtlasTexture(HashOf(0xDEAD, 0), 0, 8, 8, pitch, set), nullptr);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(atlases.GetSetCount(), 0u);
    // The wall at x 8 with 9 texels would end at 17 of 16.
    LoggedLines().clear();
    EXPECT_EQ(atlases.AcquireAtlasTexture(TwoSystems().input[1], 0, 9, 6, pitch, set), nullptr);
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_NE(LoggedErrors()[0].find(Hash128ToString(TwoSystems().input[1])), std::string::npos);
    EXPECT_EQ(atlases.GetSetCount(), 0u);
    // Fitting: the rectangle's first byte, 8 texels in.
    uint8_t* p = atlases.AcquireAtlasTexture(TwoSystems().input[1], 0, 8, 6, pitch, set);
    ASSERT_NE(p, nullptr);
    // The pitch is that of the whole atlas row, 16 texels * 4 bytes = 64, and not of the 8-texel
    // rectangle.
    EXPECT_EQ(pitch, 64);
    ASSERT_NE(set, nullptr);
    Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(set->textures[0]));
    ASSERT_NE(texture, nullptr);
    // The wall starts at x = 8 in row 0, so its first byte is 8 * 4 = 32 bytes into the pixels.
    EXPECT_EQ(p, texture->GetSharedData()->GetData() + 32);
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_STREQ(texture->GetName(), "Palvo GI SystemTex RGBM");
    // Clamped, so the wall at the atlas's right edge never bleeds into the floor at its left.
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    // No system owns the use taken by the successful call above, so the test gives it back by
    // hand. ReleaseUnused() frees sets whose count has come down to zero.
    set->useCount.fetch_add(-1);
    atlases.ReleaseUnused();
    EXPECT_EQ(atlases.GetSetCount(), 0u);
}

TEST_F(GIRuntimeTest, UpdateRunsOnlyWithRealtimeGIAndFollowsTheWorkerCount)
{
    TestFolder folder;
    const std::string gi = folder / "GI/Main";
    WriteBlocks(gi);
    MapBothSystems();
    manager->SyncSceneGI(gi);
    ASSERT_EQ(manager->GetWorkerThreadCount(), 1);

    // Realtime lightmaps off and nothing forced: no update at all.
    settings->GetGISettingsForWriting().m_EnableRealtimeLightmaps = false;
    // The count is compared with its value from before, since the sync may already have run
    // updates.
    const int64_t before = manager->GetUpdateCount();
    manager->Update();
    EXPECT_EQ(manager->GetUpdateCount(), before);

    // On again, with eight processors at the default 25 %: two workers, the systems re-added.
    settings->GetGISettingsForWriting().m_EnableRealtimeLightmaps = true;
    // 8 * 25 / 100 = 2 workers, where there was one. The change takes effect in the next Update().
    manager->SetProcessorCountForTesting(8);
    ClearConsoleLines();
    manager->Update();
    EXPECT_GT(manager->GetUpdateCount(), before);
    EXPECT_EQ(manager->GetWorkerThreadCount(), 2);
    // Changing the workers must not lose a system, so both the manager's count and, after Flush(),
    // the update manager's are checked again.
    EXPECT_EQ(manager->GetSystemCount(), 2u);
    manager->GetUpdateManager()->Flush();
    EXPECT_EQ(manager->GetUpdateManager()->GetSystemCount(), 2);
    const std::vector<std::string> lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Setting up 2 worker threads for Enlighten.\n"), lines.end());
}
