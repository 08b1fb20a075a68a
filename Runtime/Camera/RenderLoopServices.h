#pragma once

// The camera subsystem's services that the player loop and start-up call.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Camera;
class RenderTexture;
struct GlobalShaderState;
struct CullResults;
struct RenderSurfaceBase;

// What the render loops draw at a render queue besides renderers (projectors, the halo manager).
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void RenderRenderable(const CullResults& results, GlobalShaderState& state) = 0;
};

enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 1,
    kTempBufferScript = 2,
    kTempBufferDepthOption = 4,
};

// Pool of temporary render textures; created empty at engine start-up. A texture taken from it
// stays the caller's until it is given back; given-back textures wait on a free list, oldest
// first, for an equal request and are destroyed when unused for too many frames. Entries hold
// textures by instance ID, so a texture someone else destroyed simply stops matching.
// Main thread only.
class TempBufferPool
{
public:
    TempBufferPool() = default;
    ~TempBufferPool();
    TempBufferPool(const TempBufferPool&) = delete;
    TempBufferPool& operator=(const TempBufferPool&) = delete;

    // A render texture of that description, or null for an invalid one. A width or height below 1
    // takes the current camera's pixel size (-n: divided by n). colorFormat 7 is the device's
    // default format, 9 its default HDR format; readWrite 0 follows the colour space, 1 linear, 2 sRGB.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite, int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame count and destroys the free textures unused for more than maxAge frames.
    void GarbageCollect(int maxAge);
    void ReleaseAll();

    size_t GetFreeCount() const { return m_FreeCount; }
    size_t GetTakenCount() const;
    // Textures the pool knows: free and handed out.
    size_t GetEntryCount() const { return GetFreeCount() + GetTakenCount(); }

private:
    struct FreeEntry
    {
        FreeEntry* prev;
        FreeEntry* next;
        int32_t frame;
        int32_t instanceID;
    };
    // Node of the ascending list of handed-out IDs.
    struct TakenNode
    {
        TakenNode* next;
        int32_t instanceID;
    };
    bool IsTaken(int32_t id) const;
    void InsertTaken(int32_t id);
    bool EraseTaken(int32_t id);
    void UnlinkFree(FreeEntry* entry);

    FreeEntry m_FreeHead{&m_FreeHead, &m_FreeHead, 0, 0};
    uint64_t m_FreeCount = 0;
    TakenNode* m_Taken = nullptr;
    int32_t m_CreatedCount = 0;
    int32_t m_Frame = 0;
};

// The scripts' entries: a depth-buffer bit count (0 or less none, up to 16 a 16-bit buffer, more a
// 24-bit one) and a temporary whose surfaces wait for first use; null without a pool.
RenderTexture* GetTemporaryForScript(int width, int height, int depthBuffer, int format, int readWrite, int antiAliasing);
void ReleaseTemporaryForScript(RenderTexture* texture);

void CreateTempBufferPool();
void DestroyTempBufferPool();
TempBufferPool* GetTempBufferPool();

// The GI subsystem's step after a camera rendered (explicitly or as an enabled camera), set by
// that subsystem at its start-up.
typedef void (*GIPerCameraHook)(Camera& camera);
void SetGIPerCameraHook(GIPerCameraHook hook);
bool HasGIPerCameraHook();
void RunGIPerCameraHook(Camera& camera);

// The cameras that render, each list in ascending depth (equal depths in the order added):
// cameras drawing to the screen and cameras drawing into a render texture. While a list is
// rendered, additions and removals wait and are applied after it. Built beside the renderer
// scene, which it culls.
class CameraRegistry
{
public:
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void ApplyPendingChanges();
    // Culls every enabled off-screen camera, then every enabled camera of the display.
    void RenderOffscreenCameras();
    void RenderCamerasForDisplay(int display);
    void NotifyScreenSizeChanged();
    void NotifyRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying);
    void ClearCameraIntermediateRenderers();
    // Script behaviours' "OnRenderObject", after a camera has rendered.
    void CallOnRenderObject();
    void InvokeOnRenderObject() { CallOnRenderObject(); }

    // Renderables by queue; equal queues keep the order they were added in.
    typedef std::multimap<int32_t, Renderable*> Renderables;
    void AddRenderable(Renderable* renderable, int32_t queue);
    // Every entry of it, whatever its queue.
    void RemoveRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // The camera rendering now; null outside camera rendering.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    // The first on-screen camera becomes current when the current one is gone.
    void PrepareCurrentCamera();
    // Every camera's frame without a present: off-screen cameras, then each display's.
    void RenderWithoutPresent();

    // Instance IDs in list order.
    const std::vector<int32_t>& GetOnscreenCameras() const { return m_Onscreen; }
    const std::vector<int32_t>& GetOffscreenCameras() const { return m_Offscreen; }
    bool IsRendering() const { return m_Rendering; }

private:
    void AddUnlocked(Camera* camera, int32_t id);

    int32_t m_CurrentCamera = 0;
    std::vector<int32_t> m_Onscreen;
    std::vector<int32_t> m_Offscreen;
    std::vector<int32_t> m_PendingAdditions;
    std::vector<int32_t> m_PendingRemovals;
    bool m_Rendering = false;
    Renderables m_Renderables;
};

// The graphics settings class makes and drops the registry; a registry asked for outside that
// span is made on demand.
void CreateCameraRegistry();
void DestroyCameraRegistry();
CameraRegistry* GetCameraRegistryPtr();
CameraRegistry& GetCameraRegistry();

// The vSync count of the current quality level; 0 without quality settings.
int GetCurrentVSyncCount();
