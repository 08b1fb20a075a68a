/*
 * Gives each GI test an empty log, a file system, a recording device in both device slots and
 * default lightmap settings in their manager slot. The scene helpers map and write the shared two
 * systems, and AtlasTexture finds their atlas by the hash that the mapping uses. Teardown must
 * follow even a short test, since the manager and the slots are shared by the whole process.
 */
#pragma once
// The GI tests' fixture: the scene of GIScene.h with lightmap settings, the recording device and
// the GI manager solving synchronously.

#include "Tests/GI/GIScene.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Transform/TransformTestSupport.h"

class GIRuntimeTest : public TransformTest
{
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        SetConsoleLogCallback(&RecordConsole);
        ClearConsoleLines();
        LoggedLines().clear();
        CreateFileSystem();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        settings = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        SetManagerByIndex(kLightmapSettings, settings);
        manager = GetEnlightenRuntimeManager();
        ASSERT_NE(manager, nullptr);
        manager->SetSynchronousUpdate(true);
        // Four processors at the default 25 %: one worker, whatever machine runs the tests.
        manager->SetProcessorCountForTesting(4);
    }
    void TearDown() override
    {
        // Systems go first, while the settings, device and file system still stand.
        manager->RemoveAllSystems();
        SetManagerByIndex(kLightmapSettings, nullptr);
        TransformTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        DestroyFileSystem();
        ClearConsoleLines();
        LoggedLines().clear();
    }

    void MapBothSystems() { MapTwoSystems(*settings); }
    void WriteBlocks(const std::string& folder) { WriteTwoSystemBlocks(folder); }
    Texture2D* AtlasTexture()
    {
        AtlasTextureSet* set = manager->GetAtlases().Find(HashOf(0xA7, 0));
        // Null when no atlas has that hash.
        return set != nullptr ? dynamic_cast<Texture2D*>(Object::IDToPointer(set->textures[0])) : nullptr;
    }

    RecordingGfxDevice device;
    LightmapSettings* settings = nullptr;
    EnlightenRuntimeManager* manager = nullptr;
};
