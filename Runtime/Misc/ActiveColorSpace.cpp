#include "Runtime/Hooks/PlayerLoopHooks.h"

#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/Core/InitCleanup.h"

// The colour space is the player settings' answer; it lives beside them so the engine-wide
// hooks below need no settings.
namespace
{
int s_CachedColorSpace = -1;

// The colour space last worked out is that engine's: a later start knows none until it asks.
void ForgetCachedColorSpace(void*)
{
    s_CachedColorSpace = -1;
}
InitCleanupRegistrar s_CachedColorSpaceCleanup(nullptr, &ForgetCachedColorSpace);
}

int GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return -1;
    s_CachedColorSpace = settings->GetDesiredColorSpace();
    return s_CachedColorSpace;
}

int GetCachedActiveColorSpace()
{
    return s_CachedColorSpace;
}
