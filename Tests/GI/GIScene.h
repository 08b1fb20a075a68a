#pragma once
// The GI tests' scene: a floor of 8 x 8 texels lit by a red wall of 8 x 6 standing on its far
// edge (two systems, precomputed once), their blocks written as GI data files and mapped, and the
// console lines taken under a lock.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Radiosity/RadiosityPrecompute.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/EnlightenSceneMapping.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

// Worker threads print too: the lines are taken under a lock.
inline std::mutex& ConsoleMutex()
{
    static std::mutex m;
    return m;
}
inline std::vector<std::string>& ConsoleLinesLocked()
{
    static std::vector<std::string> lines;
    return lines;
}
inline std::vector<std::string> ConsoleLines()
{
    std::lock_guard<std::mutex> lock(ConsoleMutex());
    return ConsoleLinesLocked();
}
inline void ClearConsoleLines()
{
    std::lock_guard<std::mutex> lock(ConsoleMutex());
    ConsoleLinesLocked().clear();
}
inline int RecordConsole(int, const char* format, va_list args)
{
    char line[512];
    vsnprintf(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> lock(ConsoleMutex());
    ConsoleLinesLocked().push_back(line);
    return 0;
}

inline Hash128 HashOf(uint64_t a, uint64_t b)
{
    Hash128 h;
    h.SetHalves(a, b);
    return h;
}

inline void WriteRuntimeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    CreateDirectoryRecursive(GetParentPath(path));
    FileAccessor out;
    ASSERT_TRUE(out.Open(path.c_str(), kWritePermission));
    uint64_t written = 0;
    out.Write(bytes.size(), bytes.data(), &written);
    out.Close();
}

// A floor of 8 x 8 texels lit by a red wall of 8 x 6 standing on its far edge; two systems.
struct Scene
{
    Radiosity::PrecomputedScene blocks;
    Hash128 input[2] = {HashOf(0xA1, 1), HashOf(0xB2, 2)};
    Hash128 radiosity[2] = {HashOf(0x3fa0, 11), HashOf(0x0a, 12)};
};

inline const Scene& TwoSystems()
{
    static Scene* scene = [] {
        Scene* s = new Scene();
        Radiosity::PrecomputeScene input;
        Radiosity::PrecomputeSystem floor, wall;
        floor.guid = ToGuid(s->input[0]);
        floor.outputWidth = floor.outputHeight = 8;
        Radiosity::PrecomputeQuad f;
        f.origin = {-3, 0, 3};
        f.edgeU = {0, 0, 2};
        f.edgeV = {2, 0, 0};
        f.albedo[0] = f.albedo[1] = f.albedo[2] = 1;
        f.texelWidth = f.texelHeight = 8;
        floor.quads.push_back(f);
        wall.guid = ToGuid(s->input[1]);
        wall.outputWidth = 8;
        wall.outputHeight = 6;
        Radiosity::PrecomputeQuad w;
        w.origin = {-3, 0, 5};
        w.edgeU = {2, 0, 0};
        w.edgeV = {0, 1.5f, 0};
        // Facing -z: U x V points away from the floor unless reversed.
        w.origin = {-1, 0, 5};
        w.edgeU = {-2, 0, 0};
        w.emission[0] = 1;
        w.texelWidth = 8;
        w.texelHeight = 6;
        wall.quads.push_back(w);
        input.systems = {floor, wall};
        std::string error;
        EXPECT_TRUE(Radiosity::Precompute(input, s->blocks, error)) << error;
        return s;
    }();
    return *scene;
}

// Both systems in one atlas of 16: the floor at (0, 0), the wall at (8, 0).
inline void MapTwoSystems(LightmapSettings& settings)
{
    EnlightenSceneMapping& m = settings.GetEnlightenSceneMapping();
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 16;
    atlas.atlasHash = HashOf(0xA7, 0);
    m.GetSystemAtlases().push_back(atlas);
    for (int i = 0; i < 2; ++i)
    {
        EnlightenSystemInformation s;
        s.atlasIndex = 0;
        s.atlasOffsetX = i * 8;
        s.inputSystemHash = TwoSystems().input[i];
        s.radiositySystemHash = TwoSystems().radiosity[i];
        m.GetSystems().push_back(s);
    }
}

// The two systems' blocks as GI data files in the folder.
inline void WriteTwoSystemBlocks(const std::string& folder)
{
    for (int i = 0; i < 2; ++i)
    {
        const Radiosity::PrecomputedSystem& b = TwoSystems().blocks.systems[static_cast<size_t>(i)];
        const Hash128& h = TwoSystems().radiosity[i];
        WriteRuntimeFile(JoinPath(folder, GIDataFileName(h, "iws")), b.inputWorkspace);
        WriteRuntimeFile(JoinPath(folder, GIDataFileName(h, "vis")), b.visibility);
        WriteRuntimeFile(JoinPath(folder, GIDataFileName(h, "rsc")), b.core);
        WriteRuntimeFile(JoinPath(folder, GIDataFileName(h, "caw")), b.materials);
        WriteRuntimeFile(JoinPath(folder, GIDataFileName(h, "rgb")), b.directionality);
        WriteRuntimeFile(JoinPath(folder, GIDataFileName(h, "ecm")), std::vector<uint8_t>(8, 0));
    }
}

