#pragma once

#include "Runtime/BaseClasses/GameManager.h"

// The scene's render settings; so far only their class, whose start-up makes the built-in
// textures once a graphics device exists.
class RenderSettings : public LevelGameManager
{
    PALVO_DECLARE_CLASS(RenderSettings, LevelGameManager, 104)
    PALVO_DECLARE_TRANSFERS()

public:
    RenderSettings(int32_t memoryLabel, ObjectCreationMode mode) : LevelGameManager(memoryLabel, mode) {}

    // The light manager lives as long as the class.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
