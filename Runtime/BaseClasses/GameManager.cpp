/*
 * Keeps the engine's manager objects in a fixed array of slots, together with the class ID for
 * each slot and a separate record of the mouse cursor. Start-up resolves the class IDs by name
 * once the classes are registered, after which managers are stored and fetched by slot number. A
 * manager takes itself out of the array before it is destroyed, so lookups then give null.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"

PALVO_IMPLEMENT_CLASS(GameManager)
PALVO_IMPLEMENT_TRANSFERS(GameManager)
PALVO_IMPLEMENT_CLASS(GlobalGameManager)
PALVO_IMPLEMENT_TRANSFERS(GlobalGameManager)
PALVO_IMPLEMENT_CLASS(LevelGameManager)
PALVO_IMPLEMENT_TRANSFERS(LevelGameManager)

const char* const ManagerSlotNames[kManagerCount] = {
    "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
    "GraphicsSettings", "TimeManager", "DelayedCallManager", "PhysicsManager", "BuildSettings",
    "QualitySettings", "ResourceManager", "NetworkManager", "MasterServerInterface", "NavMeshAreas",
    "Physics2DSettings", "AdvertisingSettings", "ClusterInputManager", "RuntimeInitializeOnLoadManager",
    "HostedServicesManager", "UsageAnalyticsManager", "OnlineServicesSettings", "SceneSettings",
    "RenderSettings", "LightmapSettings", "NavMeshSettings",
};

namespace
{
// Null pointers and "not in the build" until start-up fills the ClassIDs.
ManagerContext s_Context = [] {
    ManagerContext c{};
    for (int i = 0; i < kManagerCount; ++i)
        c.classIDs[i] = -1;
    return c;
}();

// Null until SetDefaultCursor is first called.
CursorRecord* s_Cursor;

bool ValidSlot(int slot) { return slot >= 0 && slot < kManagerCount; }
}

// Searches the whole array, because SetManagerByIndex does not stop one manager from filling
// several slots.
void GameManager::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    for (int i = 0; i < kManagerCount; ++i)
    {
        if (s_Context.managers[i] == this)
            s_Context.managers[i] = nullptr;
    }
}

ManagerContext& GetManagerContext() { return s_Context; }

void InitializeManagerContext()
{
    // Relies on ManagerSlotNames having the same order as the ManagerSlot enum.
    for (int i = 0; i < kManagerCount; ++i)
        s_Context.classIDs[i] = Object::GetClassIDByName(ManagerSlotNames[i]);
}

// An empty slot and a slot outside 0 to 26 both give null.
Object* GetManagerByIndex(int slot) { return ValidSlot(slot) ? s_Context.managers[slot] : nullptr; }
Object* GetManagerPointerByIndex(int slot) { return GetManagerByIndex(slot); }
Object* FindManagerByIndex(int slot) { return GetManagerByIndex(slot); }
bool HasManagerAtIndex(int slot) { return GetManagerByIndex(slot) != nullptr; }

// Stores the pointer without deleting the manager it replaces.
void SetManagerByIndex(int slot, Object* manager)
{
    if (ValidSlot(slot))
        s_Context.managers[slot] = manager;
}

bool IsPlayMode() { return true; }

void SetDefaultCursor(int32_t textureInstanceID, float hotspotX, float hotspotY)
{
    if (s_Cursor == nullptr)
        s_Cursor = PALVO_NEW(CursorRecord, kMemDefault);
    s_Cursor->defaultCursor = DefaultCursor{textureInstanceID, hotspotX, hotspotY};
    s_Cursor->currentCursor = s_Cursor->defaultCursor;
    // Set on each call, even when the values are the same as before.
    s_Cursor->changed = true;
}

const CursorRecord* GetCursorRecord() { return s_Cursor; }

void CleanupCursorRecord()
{
    PALVO_DELETE(s_Cursor, kMemDefault);
    s_Cursor = nullptr;
}
