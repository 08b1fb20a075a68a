#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// One reflection a renderer samples: its box, cube texture and decode values.
struct ReflectionProbeEntry
{
    Vector3f boxCenter{0, 0, 0};
    Vector3f boxExtent{0, 0, 0};
    int32_t textureID = 0;
    Vector4f hdr{0, 0, 0, 0};
    Vector3f probePosition{0, 0, 0};
    float boxProjection = 0.0f;
};

// What a renderer receives: two reflections and the weight of the first.
struct ReflectionProbeBlendData
{
    ReflectionProbeEntry probes[2];
    float blendFactor = 0.0f;
};

class Transform;
class RenderTexture;
class Camera;
struct AABB;

// A render target pair shared by every probe of one key: the render texture and the
// convolution texture.
struct ReflectionProbeRenderContext
{
    Hash128 key;
    uint8_t free = 0;
    RenderTexture* target = nullptr;
    RenderTexture* convolution = nullptr;
};

// The values the manager reads from a reflection probe. There is no probe component: probes join
// the manager's list through AddProbe and leave it through RemoveProbe.
struct ReflectionProbe
{
    enum Type { kCube = 0, kCard = 1 };
    enum Mode { kBaked = 0, kRealtime = 1, kCustom = 2 };

    Transform* transform = nullptr;
    int32_t type = kCube;
    int32_t mode = kBaked;
    int32_t refreshMode = 0;
    int32_t timeSlicing = 0;
    int32_t resolution = 128;
    int32_t importance = 1;
    Vector3f boxSize{10, 10, 10};
    Vector3f boxOffset{0, 0, 0};
    float blendDistance = 1.0f;  // how far outside its box the probe fades out
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 100.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t clearFlags = 1;
    ColorRGBAf backgroundColor{0.192157f, 0.301961f, 0.47451f, 0.0f};
    int32_t bakedTexture = 0;   // instance IDs
    int32_t customTexture = 0;
    float intensity = 1.0f;
    bool hdr = true;
    bool boxProjection = false;
    bool occlusionCulling = true;
    RenderTexture* realtimeTexture = nullptr;
    bool realtimeValid = false;
    bool updatePending = false;
    int32_t lastFinishedFrame = -1;
    int32_t lastRequestedFrame = -1;
    int32_t index = -1;
    bool immediateUpdate = false;
    ReflectionProbeRenderContext* renderContext = nullptr;
    int32_t targetTexture = 0;  // instance ID of a render texture
    std::string name = "Reflection Probe";

    // Centre (position + offset) and extent |size| / 2.
    AABB GetBox() const;
    Vector3f GetBoxExtents() const;
    Vector3f GetPosition() const;
    Vector4f GetTextureDecodeValues() const;
};

struct ReflectionProbeRequest
{
    enum Kind { kRenderFaces = 0, kFirstConvolution = 1, kFinish = 2, kEverything = 3 };
    ReflectionProbe* probe;
    int32_t faceMask;
    int32_t kind;
};

struct ReflectionProbeCubeData
{
    int32_t textureID;
    Vector4f hdr;
    Vector3f position;
    float boxProjection;
    int32_t importance;
};

struct ReflectionProbeCardAxes
{
    Vector3f position;
    Vector3f forward;
};

struct ReflectionProbeCardData
{
    Vector3f right;  // axis / scale x
    Vector3f up;     // axis / scale y
    int32_t textureID;
    Vector4f hdr;
};

struct ReflectionProbeCandidate
{
    int32_t probe;
    float weight;
    int32_t importance;
};

// The reflection-probe manager: the default reflection the render settings give it, the probes'
// lookup arrays, each renderer's blend of up to two probes, and realtime probes rendered through
// one hidden camera, convolved and spread over frames as their time slicing asks.
class ReflectionProbes
{
public:
    ~ReflectionProbes();
    // Made and destroyed with the render settings' class.
    static void Create();
    static void Destroy();

    // Stores the default reflection (a texture's instance ID, 0 for none) and rebuilds.
    void SetDefaultReflection(int32_t textureInstanceID, float intensity);
    void Rebuild();

    ReflectionProbeBlendData GetDefaultReflectionData() const { return m_DefaultData; }
    // The default texture's instance ID when it resolves, else the built-in black cube's.
    int32_t GetDefaultReflectionTexture() const;
    Vector4f GetDefaultReflectionDecodeValues() const;
    int32_t GetDefaultReflectionTextureID() const { return m_DefaultTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultIntensity; }

    void AddProbe(ReflectionProbe* probe);
    // Also drops the probe's pending requests.
    void RemoveProbe(ReflectionProbe* probe);
    const std::vector<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    // The probe's texture instance ID by its mode; "Unknown probe mode: %d" and 0 for others.
    int32_t GetProbeTexture(const ReflectionProbe& probe) const;
    void UpdateProbeData(ReflectionProbe& probe);
    void BlendForRenderer(const AABB& worldBounds, int32_t probeAnchorID, int32_t usage, ReflectionProbeBlendData& out) const;

    int32_t RequestUpdate(ReflectionProbe& probe, int32_t timeSlicing, int32_t targetTexture, bool force);
    // Answers whether a probe finished this frame.
    bool Update();
    size_t GetQueuedRequestCount() const { return m_Queue.size(); }
    Camera* GetProbeCamera();

    const std::vector<AABB>& GetCubeBoxes() const { return m_CubeBoxes; }
    const std::vector<ReflectionProbeCubeData>& GetCubeData() const { return m_CubeData; }
    const std::vector<ReflectionProbeCardAxes>& GetCardAxes() const { return m_CardAxes; }
    const std::vector<ReflectionProbeCardData>& GetCardData() const { return m_CardData; }

private:
    bool Execute(const ReflectionProbeRequest& request);
    void RenderFaces(ReflectionProbe& probe, int32_t faceMask);
    void RenderCard(ReflectionProbe& probe);
    void Finish(ReflectionProbe& probe);
    ReflectionProbeRenderContext* AcquireRenderContext(const ReflectionProbe& probe);
    RenderTexture* MakeProbeTexture(const ReflectionProbe& probe, bool srgb);

    int32_t m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    int32_t m_ProbeCamera = 0;  // instance ID: the camera may be destroyed with its scene
    std::vector<ReflectionProbe*> m_Probes;
    int32_t m_RealtimeSetting = -1;
    std::vector<ReflectionProbeRenderContext*> m_RenderContexts;
    std::vector<ReflectionProbeRequest> m_Immediate;
    std::deque<ReflectionProbeRequest> m_Queue;
    std::vector<AABB> m_CubeBoxes;
    std::vector<ReflectionProbeCubeData> m_CubeData;
    std::vector<ReflectionProbeCardAxes> m_CardAxes;
    std::vector<ReflectionProbeCardData> m_CardData;
    ReflectionProbeBlendData m_DefaultData;
};

// Higher importance first; then, when the weights differ by more than 1e-5 squared, the larger;
// then the box centre nearer to the point.
bool CompareProbeCandidates(const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b, const std::vector<AABB>& boxes,
                            const Vector3f& center);

// The manager, or null outside the render settings' class set-up.
ReflectionProbes* GetReflectionProbes();

// Non-zero while a cube reflection probe is being rendered.
int GetReflectionProbeRenderDepth();
void SetReflectionProbeRenderDepth(int depth);

// How a realtime probe's camera renders: the render loops sit above this module and fill these at
// start-up; a probe renders nothing while they are empty.
class Texture;
struct ReflectionProbeCameraRenderer
{
    void (*renderToCubemap)(Camera& camera, Texture* target, int faceMask);
    void (*renderToTarget)(Camera& camera);
};
void SetReflectionProbeCameraRenderer(const ReflectionProbeCameraRenderer& renderer);
