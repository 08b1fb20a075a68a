#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/CallbackArray.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// The 44 player-loop hooks through which optional modules take part in a frame. A module that
// is absent leaves its hooks null and is skipped. Hooks 13 and 42 get the display index; the
// others get 0.
typedef void (*PlayerLoopHook)(int argument);

constexpr int kPlayerLoopHookCount = 44;

struct PlayerLoopHooks
{
    PlayerLoopHook hooks[kPlayerLoopHookCount];

    void Call(int slot, int argument = 0) const
    {
        if (hooks[slot] != nullptr)
            hooks[slot](argument);
    }
};

PlayerLoopHooks& GetPlayerLoopHooks();

// Module interfaces: process-wide pointers set once by the module at registration; null while
// the module is absent.
class Object;
struct KovraObject;
struct KovraClass;
struct KovraMethodInfo;

class IAudio
{
public:
    virtual ~IAudio() {}
    virtual void SetListenerPause(bool paused) { (void)paused; }    // 1
    virtual void SetApplicationPause(bool paused) = 0;               // 2
    virtual void FixedUpdate() = 0;                                  // 3
    virtual void Update() = 0;                                       // 4
    virtual void StopVideoTextures() = 0;                            // 5
    virtual void UpdateVideoTextures() = 0;                          // 6
    virtual void PauseVideoTextures() {}                             // 7
    virtual void VideoTextureHookA() {}                              // 8
    virtual void VideoTextureHookB() {}                              // 9
    virtual Object* CreateAudioClipFromProducer(void* producer, int a, int b, int c)  // 10
    {
        (void)producer; (void)a; (void)b; (void)c;
        return nullptr;
    }
    virtual bool IsURLTypeSupported(const char* url) { (void)url; return false; }     // 11
    // A script's custom filter (OnAudioFilterRead) and its DSP; a module without them answers null.
    virtual void* GetCustomFilterDSP(void* filter) { (void)filter; return nullptr; }  // 12
    virtual void* CreateAudioCustomFilter(Object* behaviour) { (void)behaviour; return nullptr; }  // 13
    virtual void DestroyAudioCustomFilter(void* filter) { (void)filter; }             // 14
    virtual void* GetExistingCustomFilterDSP(void* filter) { (void)filter; return nullptr; }  // 15
    virtual void SetDSPBypass(void* dsp, bool bypass) { (void)dsp; (void)bypass; }    // 16
    virtual void ApplyAudioSettings(int mode) { (void)mode; }                         // 17
};

// One animated property bound to a place in an object: the field's address (kinds 5, 6 and 9) or
// a custom binding's data word (kinds 20-25), how it is read and written, the custom binding and
// the object that owns the property (null when unbound).
class IAnimationBinding;
struct GenericBinding;
struct BoundProperty
{
    uintptr_t target = 0;
    int32_t kind = 0;
    // Kind 9: the ClassID the referenced objects must derive from (kept in the padding).
    int32_t valueClassID = 0;
    const IAnimationBinding* binding = nullptr;
    Object* targetObject = nullptr;

    uint32_t GetCustomData() const { return static_cast<uint32_t>(target); }
    void SetCustomData(uint32_t word) { target = word; }
};
static_assert(sizeof(BoundProperty) == 32);

// How the animation system reads and writes the properties of one module's classes that a
// plain field write cannot reach. Its implementations live as long as the engine runs and are
// deleted by their modules, never through this interface.
class IAnimationBinding
{
public:
    virtual float GetFloat(const BoundProperty& bound) const = 0;
    virtual void SetFloat(const BoundProperty& bound, float value) const = 0;
    virtual void SetObjectReference(const BoundProperty& bound, int32_t instanceID) const = 0;
    virtual int32_t GetObjectReference(const BoundProperty& bound) const = 0;
    // True when the name is one of this binding's attributes for the curve kind; then out's
    // attribute is set.
    virtual bool ParseAttribute(const std::string& attribute, bool objectReferenceCurve, GenericBinding& out) const = 0;
    // The value type code (-1 when it cannot be bound); on success out's data word is written.
    virtual int32_t BindProperty(Object& target, const GenericBinding& binding, BoundProperty& out) const = 0;
    virtual std::string PropertyPathToAttribute(Object& target, const char* path) const = 0;
    virtual std::string AttributeToPropertyPath(const BoundProperty& bound) const = 0;

protected:
    ~IAnimationBinding() = default;
};

// Value type codes of a binding: on/off and float properties; any other positive code is the
// ClassID that referenced objects derive from.
constexpr int32_t kBindingTypeBool = 100001;
constexpr int32_t kBindingTypeFloat = 100002;

class Matrix4x4f;
struct JobFence;
// What the script host asks of the animation module.
class IAnimation
{
public:
    virtual ~IAnimation() {}
    virtual void RegisterBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) = 0;
    void RegisterAnimationBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) { RegisterBinding(classID, bindingKind, binding); }
    // Skeleton binding of skinned renderers. The skeleton index of a bone-path hash in the
    // animator's avatar; false when it has none.
    virtual bool GetSkeletonBoneIndex(Object* animator, uint32_t pathHash, uint16_t& index)
    {
        (void)animator, (void)pathHash, (void)index;
        return false;
    }
    // Every hash mapped; false (the module reports the mismatch) when one is missing.
    virtual bool GetSkeletonBoneIndices(Object* animator, const uint32_t* hashes, size_t count, uint16_t* indices)
    {
        (void)animator, (void)hashes, (void)count, (void)indices;
        return false;
    }
    bool GetSkinningBoneIndices(Object* animator, const uint32_t* hashes, size_t count, uint16_t* indices)
    {
        return GetSkeletonBoneIndices(animator, hashes, count, indices);
    }
    // The bones' matrices from the animator's pose: world matrices, or (world false) skin matrices
    // relative to the root bone times the bind poses. False when there is no pose.
    virtual bool ComputeSkeletonMatrices(Object* animator, const uint16_t* indices, size_t count, uint16_t rootIndex,
                                         const Matrix4x4f* bindPoses, bool world, Matrix4x4f* out)
    {
        (void)animator, (void)indices, (void)count, (void)rootIndex, (void)bindPoses, (void)world, (void)out;
        return false;
    }
    // Where the jobs that read or write the animator's pose leave their completion; null without one.
    virtual JobFence* GetAnimatorJobFence(Object* animator)
    {
        (void)animator;
        return nullptr;
    }
};

// What the script host asks of the immediate-mode GUI module, in slot order.
struct BehaviourGUIState;
class IIMGUI
{
public:
    virtual ~IIMGUI() {}
    // Runs one behaviour's OnGUI for the current event of the display; true when it used the event.
    virtual bool CallBehaviourOnGUI(int displayIndex, BehaviourGUIState* state, bool useLayout, int skinMode, const KovraMethodInfo* method,
                                    void* methodContext, int32_t instanceID) = 0;
    // `node` is the behaviour's GUI list node (a BehaviourListNode).
    virtual void AddGUIBehaviour(void* node) = 0;
    // The managed "PalvoEngine.GUIStyle" class; its instances point at a native GUIStyle with their first field.
    virtual KovraClass* GetGUIStyleClass() = 0;
    virtual void* Unused4(void* object) { return object; }
    virtual void* Unused5(void* object) { return object; }
    virtual int Unused6() { return 0; }
    // Bit n = display n; 1 when the managed query is missing, fails or answers -1.
    virtual int32_t GetGUITargetDisplayMask(KovraClass* scriptClass) = 0;
    // Older names of slots 1 and 7.
    int32_t QueryClassGUIValue(KovraClass* scriptClass) { return GetGUITargetDisplayMask(scriptClass); }
};

// What the engine core and other modules ask of the 3D physics module. Bodies, colliders and
// cloth are engine objects of the physics module; meshes, height fields and cooked data are the
// physics kit's objects, handed around as opaque handles.
struct RigidbodyState;
struct Vector3f;
class Matrix4x4f;
class Mesh;

class IPhysics
{
public:
    virtual ~IPhysics() {}
    virtual void SetRigidbodyState(Object* body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Object* body, RigidbodyState& state) = 0;
    virtual Vector3f GetRigidbodyVelocity(Object* body) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void SetCapsuleHeight(Object* capsuleCollider, float height) = 0;
    // A delivered collision record as a new managed Collision object.
    virtual KovraObject* CreateManagedCollision(const void* collision) = 0;
    virtual int32_t GetColliderMaterialID(Object* collider) = 0;
    virtual int32_t GetMeshColliderMeshID(Object* meshCollider) = 0;
    // A new convex (convex set) or triangle mesh, null on failure.
    virtual void* CreateMeshFromMesh(Mesh* mesh, bool convex, const Matrix4x4f& transform, int options) = 0;
    virtual void CookMeshToBytes(Mesh* mesh, int targetPlatform, std::vector<uint8_t>& bytes) = 0;
    virtual void UpdateClothFromSkin(Object* cloth, void* vertices, void* normals, void* stride, void* count, bool readBack) = 0;
    virtual void ReleaseHeightField(void* heightField) = 0;
    virtual void* CreateHeightField(const void* description) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
    virtual void ReleaseConvexMesh(void* mesh) = 0;
    virtual void* CreateMeshFromCookedData(bool convex, const void* data, int32_t byteCount) = 0;
    virtual void FreeCookedData(void* data) = 0;
    // A skinned renderer's cloth: its deformed vertices (normals and tangents, or null, at the same
    // stride), where the cloth later writes its simulated ones; reset re-initialises the particles.
    // A module without cloth takes nothing.
    virtual void SetClothSkinnedVertices(Object* cloth, void* positions, void* normals, void* tangents, int stride, bool reset)
    {
        (void)cloth, (void)positions, (void)normals, (void)tangents, (void)stride, (void)reset;
    }
    // The cloth's world bounds (centre and half-size); false when there are none.
    virtual bool GetClothWorldBounds(Object* cloth, Vector3f& center, Vector3f& extent)
    {
        (void)cloth, (void)center, (void)extent;
        return false;
    }

    // The script host's name for CreateManagedCollision.
    KovraObject* ConvertCollisionToManaged(const void* collision) { return CreateManagedCollision(collision); }
};

// The 2D physics module: its per-step and per-frame work, the managed form of a delivered
// contact, and the queries other modules ask of it.
struct Vector3f;
struct RaycastHit2D;
struct CircleCastCommand2D;
struct CircleCastResult2D;
namespace Palvo { class GameObject; }
class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void StepFixed() = 0;
    virtual void Interpolate() = 0;
    virtual KovraObject* CreateCollision2D(const void* contact) = 0;
    // A 3D ray (origin, normalised direction) against the 2D world; true when `hit` was written.
    virtual bool RaycastIntersection(const Vector3f& origin, const Vector3f& direction, int layerMask, RaycastHit2D& hit, float distance) = 0;
    virtual Palvo::GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
    // One result per command that hits, stopping after the result at index `limit` (so up to
    // limit + 1), never past `resultCapacity`; answers how many were written.
    virtual int CircleCastBatch(const CircleCastCommand2D* commands, int commandCount, CircleCastResult2D* results, int resultCapacity,
                                int layerMask, int limit) = 0;

    // Older names of the same operations.
    KovraObject* ConvertCollisionToManaged(const void* collision) { return CreateCollision2D(collision); }
    bool RaycastClosest(const Vector3f& origin, const Vector3f& direction, int layerMask, RaycastHit2D& hit, float distance)
    {
        return RaycastIntersection(origin, direction, layerMask, hit, distance);
    }
};

// A camera's image effects: the script host adds a behaviour's OnRenderImage to the camera it sits on.
struct ImageEffectRecord
{
    void* behaviour;
    void (*callback)(void* behaviour, Object* source, Object* destination);
    bool transformsToLDR;
    bool opaque;
};

class IImageEffects
{
public:
    virtual ~IImageEffects() {}
    virtual void AddImageEffect(Object* camera, const ImageEffectRecord& effect) = 0;
    virtual void RemoveImageEffect(Object* camera, void* behaviour) = 0;
};

class IVRInterface
{
public:
    virtual ~IVRInterface() {}
    virtual bool IsVREnabled() = 0;
};

struct ColorRGBA32;
struct Rectf;
namespace TextRendering { class Font; class TextMeshGenerator; }
// Laid-out text as cached meshes, caret queries and width fitting (the text module's).
class ITextRendering
{
public:
    virtual ~ITextRendering() {}
    // A null font is the built-in "Arial.ttf".
    virtual TextRendering::TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, TextRendering::Font* font, int32_t anchor,
                                                                   int32_t alignment, bool richText, bool pixelSnapping, const ColorRGBA32& color,
                                                                   float wrapWidth, float tabSize, float lineSpacing, float pixelsPerUnit,
                                                                   int32_t fontSize, int32_t fontStyle) = 0;
    virtual Vector2f GetCursorPosition(TextRendering::TextMeshGenerator& generator, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCursorIndex(TextRendering::TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point) = 0;
    virtual void FlushTextMeshGenerators() = 0;      // slot 3
    virtual int32_t GetCharacterIndexAtWidth(TextRendering::Font* font, const uint16_t* text, int32_t length, int32_t fontSize, int32_t fontStyle,
                                             float width) = 0;
};

// One animation state as a network view packs it: 12 bytes.
struct AnimationStateNetworkData
{
    uint8_t enabled;
    float weight;
    float time;
};

// What network views ask of the animation module about a legacy animation's states.
class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
    // The number of states of the animation (its state list once built).
    virtual int GetNetworkStateCount(Object& animation) = 0;
    // Fills `count` records, one per state in the animation's order.
    virtual void GetNetworkStates(Object& animation, AnimationStateNetworkData* states, int count) = 0;
    // Sets the states from such records (the time through the state's time setter).
    virtual void SetNetworkStates(Object& animation, const AnimationStateNetworkData* states, int count) = 0;
};

// What renderers ask of the realtime global illumination module.
struct ColorRGBAf;
class IEnlighten
{
public:
    virtual ~IEnlighten() {}
    // A renderer's animated emission colour changed.
    virtual bool UpdateRendererEmission(Object* renderer, const ColorRGBAf& emission) = 0;  // 0
    // The renderer's system re-renders its albedo and emission; false when it has none.
    virtual bool UpdateRendererMaterials(int32_t rendererInstanceID)
    {
        (void)rendererInstanceID;
        return false;
    }
    // A scene finished loading: its GI data folder is found and the systems rebuilt from it.
    virtual void LoadSceneGI(int32_t sceneHandle) { (void)sceneHandle; }
    // Brings the loaded systems and probe sets in line with the scene mapping (folder may be empty).
    virtual void RebuildSystems(const char* dataFolder) { (void)dataFolder; }
    // Every system re-renders its albedo and emission.
    virtual void UpdateAllMaterials() {}
};

// The 3D physics module's scene queries. A hit in the field order and widths of the managed
// RaycastHit (the collider pointer becomes the collider's wrapper there).
class Collider;
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    // The hit triangle's index in the mesh before cooking; -1 for shapes other than triangle meshes.
    int32_t faceID;
    float distance;
    Vector2f uv;
    Collider* collider;
};

// A segment of IntersectSegments: a leading word the query does not read, then the two ends.
struct RaycastSegment
{
    int32_t userData;
    Vector3f start;
    Vector3f end;
};

// What IntersectSegments writes for a segment with a hit.
struct SegmentHit
{
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    // The collider's attached body, or the collider itself without one.
    int32_t bodyInstanceID;
};

template<class T, size_t Align>
class dynamic_array;

class IRaycast
{
public:
    virtual ~IRaycast() {}
    // The closest hit of each segment against at most maxCandidates colliders whose bounds meet
    // the segments' bounds; writes one record per segment with a hit (room for `count` records)
    // and answers how many.
    virtual int IntersectSegments(const RaycastSegment* segments, int count, SegmentHit* hits, uint32_t layerMask, bool includeDynamic,
                                  int maxCandidates, int triggerInteraction, bool acceptZeroDistance) = 0;
    // The closest hit of the ray (normalised direction) within the distance on the layers of the
    // mask; trigger interaction 0 follows the physics settings, 1 ignores triggers, 2 reports them.
    virtual bool Raycast(const Ray& ray, RaycastHit& hit, float distance, uint32_t layerMask, int triggerInteraction) = 0;
    // Every collider the ray meets, appended in the order found (not by distance).
    virtual void RaycastAll(const Ray& ray, dynamic_array<RaycastHit, alignof(RaycastHit)>& hits, float distance, uint32_t layerMask,
                            int triggerInteraction) = 0;
    // The game object of the hit collider's attached rigid body, else the collider's; null
    // without a collider.
    virtual Palvo::GameObject* GetHitGameObject(const RaycastHit& hit) = 0;

    // The name the script host's calls use.
    bool RaycastClosest(const Ray& ray, RaycastHit& hit, float distance, uint32_t layerMask, int triggerInteraction)
    {
        return Raycast(ray, hit, distance, layerMask, triggerInteraction);
    }
};
class ITerrainManager;
class IOcclusionCulling;

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
ITextRendering* GetITextRendering();
void SetITextRendering(ITextRendering* module);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IImageEffects* GetIImageEffects();
void SetIImageEffects(IImageEffects* module);
// None in this system: getters only.
ITerrainManager* GetTerrainInterface();
IOcclusionCulling* GetOcclusionCullingInterface();
IVRInterface* GetVRInterface();

// Colour space: -1 until known (no player settings).
int GetActiveColorSpace();
int GetCachedActiveColorSpace();

// Start-up, shutdown and one-time lists of the optional modules.
struct ModuleCallbacks;
typedef void (*ModuleCallback)(ModuleCallbacks& callbacks);
struct ModuleCallbacks
{
    CallbackArray<ModuleCallback> startup;
    CallbackArray<ModuleCallback> shutdown;
    CallbackArray<ModuleCallback> oneTimeInitialize;
    CallbackArray<ModuleCallback> unused;
    uint8_t done;
};

ModuleCallbacks& GetModuleCallbacks();
void RunModuleStartupCallbacks();
void RunModuleShutdownCallbacks();

// The registration functions of the optional modules, in order; filled by the class table.
typedef void (*StaticModuleRegistration)();
void SetStaticModuleRegistrations(const StaticModuleRegistration* functions, int count);
// A module of the build adds its registration function at file initialisation; these run after
// the list above, in the order they were added.
struct StaticModuleRegistrar
{
    explicit StaticModuleRegistrar(StaticModuleRegistration function);
};

// Ticks spent per phase in the current frame (monotonic counter units) and the fixed steps run.
struct PlayerLoopTimings
{
    int64_t fixedBehaviourManager;
    int64_t physics;
    int64_t behaviourManager;
    int64_t delayedCalls;
    int64_t skinning;
    int64_t animation;
    int64_t render;
    int32_t fixedUpdateCount;
};

PlayerLoopTimings& GetPlayerLoopTimings();
int GetTargetFrameRate();
// The frame rate scripts ask for; 0 or less for none.
void SetTargetFrameRate(int rate);
int CalculateTargetFrameRate(int vSyncCount);
