#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

// The persistent class table of the engine: every class's ClassID, name, base and per-class
// callbacks. ClassIDs are stored in data files, so a row never changes its number. A class that
// exists in the build registers itself with PALVO_IMPLEMENT_CLASS in its source file; the macro
// checks the class against its row here.

enum ClassCallbackFlags : uint8_t
{
    kCallbacksNone = 0,
    kCallbackInit = 1,
    kCallbackPostInit = 2,
    kCallbackCleanup = 4,
};

struct ClassTableRow
{
    int32_t classID;
    const char* name;
    int32_t baseClassID;
    bool isAbstract;
    uint8_t callbacks;
};

inline constexpr uint8_t kIC = kCallbackInit | kCallbackCleanup;
inline constexpr uint8_t kIPC = kCallbackInit | kCallbackPostInit | kCallbackCleanup;

inline constexpr ClassTableRow kEngineClassTable[] = {
    {0, "Object", -1, true, kCallbacksNone},
    {1, "GameObject", 18, false, kIC},
    {2, "Component", 18, false, kCallbacksNone},
    {3, "LevelGameManager", 9, true, kCallbacksNone},
    {4, "Transform", 2, false, kCallbacksNone},
    {5, "TimeManager", 6, false, kCallbacksNone},
    {6, "GlobalGameManager", 9, true, kCallbacksNone},
    {8, "Behaviour", 2, true, kIC},
    {9, "GameManager", 0, true, kCallbacksNone},
    {11, "AudioManager", 6, false, kIC},
    {13, "InputManager", 6, false, kIC},
    {18, "EditorExtension", 0, false, kCallbacksNone},
    {19, "Physics2DSettings", 6, false, kIC},
    {20, "Camera", 8, false, kIC},
    {21, "Material", 130, false, kIC},
    {23, "MeshRenderer", 25, false, kCallbackInit},
    {25, "Renderer", 2, true, kIPC},
    {27, "Texture", 130, true, kIC},
    {28, "Texture2D", 27, false, kIC},
    {30, "GraphicsSettings", 6, false, kIC},
    {33, "MeshFilter", 2, false, kIC},
    {43, "Mesh", 130, false, kCallbacksNone},
    {47, "QualitySettings", 6, false, kIC},
    {48, "Shader", 49, false, kCallbacksNone},
    {49, "TextAsset", 130, false, kCallbacksNone},
    {53, "Collider2D", 8, true, kIC},
    {55, "PhysicsManager", 6, false, kIC},
    {56, "Collider", 2, true, kIC},
    {64, "MeshCollider", 56, false, kIC},
    {65, "BoxCollider", 56, false, kCallbacksNone},
    {74, "AnimationClip", 207, false, kIC},
    {78, "TagManager", 6, false, kCallbacksNone},
    {81, "AudioListener", 180, false, kIC},
    {82, "AudioSource", 180, false, kIC},
    {83, "AudioClip", 271, false, kIC},
    {84, "RenderTexture", 27, false, kCallbacksNone},
    {89, "Cubemap", 28, false, kCallbacksNone},
    {92, "GUILayer", 8, false, kIC},
    {93, "RuntimeAnimatorController", 130, true, kCallbacksNone},
    {94, "ScriptMapper", 6, false, kCallbacksNone},
    {95, "Animator", 320, false, kIC},
    {98, "DelayedCallManager", 6, false, kCallbacksNone},
    {104, "RenderSettings", 3, false, kIPC},
    {108, "Light", 8, false, kIC},
    {111, "Animation", 8, false, kIC},
    {114, "MonoBehaviour", 8, false, kIC},
    {115, "MonoScript", 49, false, kCallbacksNone},
    {116, "MonoManager", 6, false, kCallbacksNone},
    {117, "Texture3D", 27, false, kCallbacksNone},
    {119, "Projector", 8, false, kIC},
    {124, "FlareLayer", 8, false, kIC},
    {128, "Font", 130, false, kIC},
    {129, "PlayerSettings", 6, false, kIPC},
    {130, "NamedObject", 18, true, kCallbacksNone},
    {137, "SkinnedMeshRenderer", 25, false, kIC},
    {141, "BuildSettings", 6, false, kCallbacksNone},
    {142, "AssetBundle", 130, false, kCallbacksNone},
    {147, "ResourceManager", 6, false, kCallbacksNone},
    {148, "NetworkView", 8, false, kIC},
    {149, "NetworkManager", 6, false, kIC},
    {150, "PreloadData", 130, false, kCallbacksNone},
    {155, "MasterServerInterface", 6, false, kCallbacksNone},
    {157, "LightmapSettings", 3, false, kCallbacksNone},
    {158, "WebCamTexture", 27, false, kCallbacksNone},
    {180, "AudioBehaviour", 8, true, kCallbacksNone},
    {184, "SubstanceArchive", 130, false, kCallbacksNone},
    {185, "ProceduralMaterial", 21, false, kIC},
    {186, "ProceduralTexture", 27, false, kIC},
    {207, "Motion", 130, true, kCallbacksNone},
    {212, "SpriteRenderer", 25, false, kIC},
    {213, "Sprite", 130, false, kCallbacksNone},
    {222, "CanvasRenderer", 2, false, kIC},
    {223, "Canvas", 8, false, kIC},
    {224, "RectTransform", 4, false, kIC},
    {225, "CanvasGroup", 8, false, kIC},
    {258, "LightProbes", 130, false, kIC},
    {271, "SampleClip", 130, false, kIC},
    {300, "RuntimeInitializeOnLoadManager", 6, false, kIC},
    {320, "DirectorPlayer", 8, true, kCallbacksNone},
};

inline constexpr int kEngineClassTableSize = sizeof(kEngineClassTable) / sizeof(kEngineClassTable[0]);

// The row of a ClassID; a row with ClassID -1 when the table has none.
constexpr ClassTableRow FindClassTableRow(int32_t classID)
{
    for (const ClassTableRow& row : kEngineClassTable)
    {
        if (row.classID == classID)
            return row;
    }
    return ClassTableRow{-1, "", -1, false, kCallbacksNone};
}

constexpr bool ClassNameEquals(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

template<class T>
constexpr uint8_t ClassCallbacksOf()
{
    return static_cast<uint8_t>((requires { T::InitializeClass(); } ? kCallbackInit : 0) |
                                (requires { T::PostInitializeClass(); } ? kCallbackPostInit : 0) |
                                (requires { T::CleanupClass(); } ? kCallbackCleanup : 0));
}

// Records a class of the build for RegisterEngineClassList.
struct EngineClassRegistrar
{
    EngineClassRegistrar(int32_t classID, const ClassRegistration& registration);
};

// Registers the class in the engine's class list, checked against its row of the table.
#define PALVO_IMPLEMENT_CLASS(Class)                                                                        \
    static_assert(FindClassTableRow(Class::kClassID).classID == Class::kClassID, #Class " has no row in the class table");  \
    static_assert(ClassNameEquals(FindClassTableRow(Class::kClassID).name, Class::kClassName),            \
                  #Class " is named differently in the class table");                                      \
    static_assert(FindClassTableRow(Class::kClassID).baseClassID == Class::Super::kClassID,               \
                  #Class " has another base in the class table");                                          \
    static_assert(FindClassTableRow(Class::kClassID).isAbstract == Class::kIsAbstract,                    \
                  #Class " is abstract in only one of the class and the table");                           \
    static_assert(FindClassTableRow(Class::kClassID).callbacks == ClassCallbacksOf<Class>(),              \
                  #Class " defines other per-class callbacks than the class table lists");                  \
    static EngineClassRegistrar s_EngineClassRegistrar_##Class(                                             \
        Class::kClassID, ClassRegistration{&RegisterClassInfoFor<Class>, nullptr, InitializeCallbackOf<Class>(), \
                                           PostInitializeCallbackOf<Class>(), CleanupCallbackOf<Class>()});

// Enters every class of the build that has registered itself (one RegisterClassID each).
void RegisterEngineClassList();

// Start-up: RegisterEngineClassList, then BuildClassRegistry.
void RegisterAllClasses();
