/*
 * Loads a plug-in with dlopen, collects whichever entry functions it exports and passes them on to
 * RegisterNativePlugin. Opening and registering are separate steps, so a library can be opened
 * early, remembered through SetCommandLineNativePlugin and registered later.
 */
#include "Classes/NativePluginLibrary.h"

#include <dlfcn.h>

namespace
{
// Not owned: the library object must stay alive and in place until RegisterCommandLineNativePlugin
// has run.
const NativePluginLibrary* s_CommandLinePlugin = nullptr;

// Gives null for a name the library does not export, which is how an absent entry is recognised.
template<class Function>
Function Find(void* handle, const char* name)
{
    return reinterpret_cast<Function>(dlsym(handle, name));
}
}

bool OpenNativePluginLibrary(const std::string& path, NativePluginLibrary& library, std::string& error)
{
    // Any failure below leaves this empty value, which registering and closing both ignore. A
    // handle held before is overwritten without being closed, so close it first.
    library = NativePluginLibrary();
    // A bare name would be looked up in the library path: a path given here is opened as it is.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        // Called once and kept, because reading the message also clears it.
        const char* reason = dlerror();
        error = "cannot load plug-in '" + path + "': " + (reason != nullptr ? reason : "unknown error");
        return false;
    }
    NativePluginEntryPoints entries = {};
    entries.load = Find<PluginLoadFunc>(handle, "PalvoPluginLoad");
    entries.deviceEvent = Find<PluginDeviceEventFunc>(handle, "PalvoPluginDeviceEvent");
    entries.renderEvent = Find<PluginRenderEventFunc>(handle, "PalvoPluginRenderEvent");
    entries.queryAudioEffects = Find<PluginQueryAudioEffectsFunc>(handle, "PalvoPluginQueryAudioEffects");
    if (entries.load == nullptr && entries.deviceEvent == nullptr && entries.renderEvent == nullptr && entries.queryAudioEffects == nullptr)
    {
        dlclose(handle);
        error = "plug-in '" + path + "' exports none of the entry functions PalvoPluginLoad, PalvoPluginDeviceEvent, PalvoPluginRenderEvent, "
                "PalvoPluginQueryAudioEffects";
        return false;
    }
    library.handle = handle;
    library.entries = entries;
    return true;
}

void RegisterNativePluginLibrary(const NativePluginLibrary& library)
{
    if (library.handle != nullptr)
        RegisterNativePlugin(library.handle, library.entries);
}

void CloseNativePluginLibrary(NativePluginLibrary& library)
{
    if (library.handle != nullptr)
        dlclose(library.handle);
    // Emptied so that a second close does nothing.
    library = NativePluginLibrary();
}

void SetCommandLineNativePlugin(const NativePluginLibrary* library)
{
    s_CommandLinePlugin = library;
}

void RegisterCommandLineNativePlugin()
{
    if (s_CommandLinePlugin != nullptr)
        RegisterNativePluginLibrary(*s_CommandLinePlugin);
}
