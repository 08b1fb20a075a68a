#pragma once

#include <string>

#include "Runtime/Graphics/NativePlugins.h"

// A native plug-in library given on the command line, opened before the engine starts and
// registered once graphics have started. Its entry functions are found by the exported names
// "PalvoPluginLoad", "PalvoPluginDeviceEvent", "PalvoPluginRenderEvent" and
// "PalvoPluginQueryAudioEffects" (docs/native-plugins.md).
struct NativePluginLibrary
{
    void* handle = nullptr;
    NativePluginEntryPoints entries = {};
};

// Opens the library and finds its entries; false with a message naming the path when the file
// cannot be opened or exports none of the entry functions (nothing stays open then).
bool OpenNativePluginLibrary(const std::string& path, NativePluginLibrary& library, std::string& error);
// Registers an opened library with its handle.
void RegisterNativePluginLibrary(const NativePluginLibrary& library);
// Closes the library once nothing can call it any more (after engine shutdown).
void CloseNativePluginLibrary(NativePluginLibrary& library);

// The library given on the player's command line (null: none); the application controller
// registers it once graphics have started.
void SetCommandLineNativePlugin(const NativePluginLibrary* library);
void RegisterCommandLineNativePlugin();
