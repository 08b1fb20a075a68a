#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

// Singleton engine objects that hold project-wide (global) or per-scene (level) state, each in
// a fixed slot of the manager context.
class GameManager : public Object
{
    PALVO_DECLARE_ABSTRACT_CLASS(GameManager, Object, 9)
    PALVO_DECLARE_TRANSFERS()

public:
    GameManager(int32_t memoryLabel, ObjectCreationMode mode) : Object(memoryLabel, mode) {}
    ~GameManager() override = default;

    // Empties every context slot that holds this manager.
    void CleanupBeforeDestroy() override;

    // slot 23
    virtual bool GameManagerFlag() const { return true; }
    // slot 24
    virtual void NetworkShutdown() {}
    // slot 25: called each frame on the network managers
    virtual void NetworkUpdate() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class GlobalGameManager : public GameManager
{
    PALVO_DECLARE_ABSTRACT_CLASS(GlobalGameManager, GameManager, 6)
    PALVO_DECLARE_TRANSFERS()

public:
    GlobalGameManager(int32_t memoryLabel, ObjectCreationMode mode) : GameManager(memoryLabel, mode) {}
    ~GlobalGameManager() override = default;
    const char* GetName() const override { return Object::GetClassNameByID(GetClassID()); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

class LevelGameManager : public GameManager
{
    PALVO_DECLARE_ABSTRACT_CLASS(LevelGameManager, GameManager, 3)
    PALVO_DECLARE_TRANSFERS()

public:
    LevelGameManager(int32_t memoryLabel, ObjectCreationMode mode) : GameManager(memoryLabel, mode) {}
    ~LevelGameManager() override = default;
    const char* GetName() const override { return Object::GetClassNameByID(GetClassID()); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

// Manager slots: 0-22 global managers, 23-26 the current scene's level managers.
enum ManagerSlot : int
{
    kPlayerSettings = 0,
    kInputManager = 1,
    kTagManager = 2,
    kAudioManager = 3,
    kScriptMapper = 4,
    kMonoManager = 5,
    kGraphicsSettings = 6,
    kTimeManager = 7,
    kDelayedCallManager = 8,
    kPhysicsManager = 9,
    kBuildSettings = 10,
    kQualitySettings = 11,
    kResourceManager = 12,
    kNetworkManager = 13,
    kMasterServerInterface = 14,
    kNavMeshAreas = 15,
    kPhysics2DSettings = 16,
    kAdvertisingSettings = 17,
    kClusterInputManager = 18,
    kRuntimeInitializeOnLoadManager = 19,
    kHostedServicesManager = 20,
    kUsageAnalyticsManager = 21,
    kOnlineServicesSettings = 22,
    kGlobalManagerCount = 23,
    kSceneSettings = 23,
    kRenderSettings = 24,
    kLightmapSettings = 25,
    kNavMeshSettings = 26,
    kManagerCount = 27,
};

struct ManagerContext
{
    Object* managers[kManagerCount];
    int32_t classIDs[kManagerCount];
};

extern const char* const ManagerSlotNames[kManagerCount];

ManagerContext& GetManagerContext();
// Fills the slots' ClassIDs from their class names (after the class registry is built).
void InitializeManagerContext();

Object* GetManagerByIndex(int slot);
Object* GetManagerPointerByIndex(int slot);
Object* FindManagerByIndex(int slot);
bool HasManagerAtIndex(int slot);
void SetManagerByIndex(int slot, Object* manager);

// The same, by the names the player loop and start-up use.
inline Object* GetManagerPtrFromContext(int slot) { return GetManagerByIndex(slot); }
inline Object& GetManagerFromContext(int slot) { return *GetManagerByIndex(slot); }

// The player always runs in play mode.
bool IsPlayMode();

// The player settings' default cursor, kept as both the default and the current cursor.
struct DefaultCursor
{
    int32_t textureInstanceID;
    float hotspotX;
    float hotspotY;
};
struct CursorRecord
{
    DefaultCursor defaultCursor;
    DefaultCursor currentCursor;
    bool changed;
};
void SetDefaultCursor(int32_t textureInstanceID, float hotspotX, float hotspotY);
const CursorRecord* GetCursorRecord();
void CleanupCursorRecord();
