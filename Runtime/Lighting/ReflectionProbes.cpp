/*
 * Manages reflection probes: it packs them into per-type arrays for rendering, picks up to two
 * cube probes with a blend factor for a renderer, and re-renders realtime probes. RequestUpdate
 * only queues work; Update rebuilds the arrays, then runs the immediate requests and one queued
 * request through Execute. Execute renders into a pooled context, convolves cubes, and lets Finish
 * copy the result out and return the context. A probe's index links it to its array slot and is
 * renewed by Rebuild, so a change to the probe list shows in the arrays only after that.
 */
#include "Runtime/Lighting/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapPasses.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Graphics/TextureDecodeValues.h"

namespace
{
// Constant-initialised, so a file initialiser of the render loops may fill it in any order.
ReflectionProbeCameraRenderer s_CameraRenderer = {nullptr, nullptr};
}

// While a callback is null, the matching render method still sets up the camera but skips the
// draw.
void SetReflectionProbeCameraRenderer(const ReflectionProbeCameraRenderer& renderer) { s_CameraRenderer = renderer; }

namespace
{
// Null before Create and after Destroy, so users of GetReflectionProbes have to check it.
ReflectionProbes* s_ReflectionProbes = nullptr;
// RenderFaces raises this around its cubemap render, so code running inside can tell that a probe
// is being drawn.
int s_ReflectionProbeRenderDepth = 0;

// Probes refer to textures by instance ID and the ID is resolved on use. Callers take null as no
// texture and choose their own fallback.
Texture* ResolveReflectionTexture(int32_t instanceID)
{
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    return texture;
}

// A missing texture decodes as a plain gamma one; otherwise its encoding, its colour space only
// when rendering is linear, scaled by the intensity.
Vector4f ReflectionDecodeValues(const Texture* texture, float intensity)
{
    // The intensity plays no part here, so a probe without a texture decodes the same at any
    // intensity.
    if (texture == nullptr)
        return GetTextureDecodeValues(0, false);
    const bool linear = GetActiveColorSpace() == 1 && texture->GetStoredColorSpace() != 0;
    return GetTextureDecodeValuesWithIntensity(texture->GetLightmapFormat(), linear, intensity);
}

// Goes from an instance ID to the ID the device binds. The black fallback has to match the shape
// the shader samples: 2D for a card, a cube otherwise.
int32_t TextureIDOf(int32_t instanceID, bool card)
{
    if (const Texture* texture = ResolveReflectionTexture(instanceID))
        return texture->GetTextureID();
    return card ? GetBuiltinBlackTextureID() : GetBuiltinBlackCubeTextureID();
}

// Extents are half sizes, hence the 8: extents of 1, 2 and 3 give 48, the same as 2 * 4 * 6.
float Volume(const AABB& box) { return 8.0f * box.m_Extent.x * box.m_Extent.y * box.m_Extent.z; }

// The volume two boxes share; boxes that only touch share the minimum.
float OverlapVolume(const AABB& a, const AABB& b)
{
    float volume = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float lo = std::max(a.m_Center[i] - a.m_Extent[i], b.m_Center[i] - b.m_Extent[i]);
        const float hi = std::min(a.m_Center[i] + a.m_Extent[i], b.m_Center[i] + b.m_Extent[i]);
        // A negative length means a gap on that axis and counts as 0. Two boxes with extents of 1
        // whose centres are 1.5 apart on x share 0.5 * 2 * 2 = 2.
        volume *= std::max(hi - lo, 0.0f);
    }
    // The floor keeps a touching candidate's weight above zero, so BlendForRenderer's test of the
    // second weight holds whenever there is a second candidate.
    return std::max(volume, 1e-5f);
}

bool Touches(const AABB& a, const AABB& b)
{
    // Boxes are apart as soon as one axis separates them; an exact touch still counts as touching.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.m_Center[i] - b.m_Center[i]) > a.m_Extent[i] + b.m_Extent[i])
            return false;
    return true;
}

// Shared faces count as inside, so two equal boxes are each inside the other and the caller's
// first test decides.
bool Inside(const AABB& inner, const AABB& outer)
{
    for (int i = 0; i < 3; ++i)
    {
        if (inner.m_Center[i] - inner.m_Extent[i] < outer.m_Center[i] - outer.m_Extent[i] ||
            inner.m_Center[i] + inner.m_Extent[i] > outer.m_Center[i] + outer.m_Extent[i])
            return false;
    }
    return true;
}

// Grows the box just enough to hold the point: centre 0 and extent 1 with a point at 3 span -1..3,
// giving centre 1 and extent 2. The extents must be finite, since adding minus and plus infinity
// gives no number.
void Encapsulate(ReflectionProbeEntry& entry, const Vector3f& point)
{
    Vector3f lo = entry.boxCenter - entry.boxExtent, hi = entry.boxCenter + entry.boxExtent;
    for (int i = 0; i < 3; ++i)
    {
        lo[i] = std::min(lo[i], point[i]);
        hi[i] = std::max(hi[i], point[i]);
    }
    entry.boxCenter = (lo + hi) * 0.5f;
    entry.boxExtent = (hi - lo) * 0.5f;
}

int32_t CurrentFrame()
{
    // Without a time manager, frames are reported as 0.
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

int32_t ReflectionBounces()
{
    // The fallback of 1 selects the path in Execute that hides the probes from each other.
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->m_ReflectionBounces : 1;
}

// A card's axes and place from its unscaled local-to-world matrix, and its scale (each at least 0.01).
struct CardFrame
{
    Vector3f right, up, forward, position;
    float sx, sy;
};
CardFrame GetCardFrame(const ReflectionProbe& probe)
{
    Matrix4x4f m;
    m.SetIdentity();
    Vector3f scale(1, 1, 1);
    if (probe.transform != nullptr)
    {
        m = probe.transform->GetUnscaledLocalToWorld();
        scale = probe.transform->GetLossyScale();
    }
    // Columns 0 to 2 of the matrix are the axes and column 3 is the position.
    const auto column = [&](int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); };
    // The lower bound keeps later divisions by sx and sy finite. It also applies to mirrored
    // cards: a scale of -2 becomes 0.01.
    return CardFrame{column(0), column(1), column(2), column(3), std::max(scale.x, 0.01f), std::max(scale.y, 0.01f)};
}

// What the probe camera takes from the probe for cubes and cards alike; gives the shadow distance
// in effect before, for RestoreShadowDistance.
float ApplyProbeCameraSettings(Camera& camera, const ReflectionProbe& probe)
{
    // The shadow distance is a global quality setting, not a camera one, so it has to be
    // remembered and put back after the probe's render.
    QualitySettings* quality = GetQualitySettingsPtr();
    const float oldShadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    if (quality != nullptr)
        quality->SetShadowDistance(std::max(probe.shadowDistance, 0.0f));
    camera.SetNearClipPlane(probe.nearClip);
    camera.SetFarClipPlane(probe.farClip);
    camera.SetClearFlags(probe.clearFlags);
    // Going through 8-bit colour rounds the background to steps of 1/255; alpha is then forced to
    // 1 whatever the probe holds.
    const ColorRGBA32 background = ColorRGBAfToColorRGBA32(probe.backgroundColor);
    camera.SetBackgroundColor(ColorRGBAf(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f));
    camera.SetCullingMask(probe.cullingMask);
    camera.SetOcclusionCulling(probe.occlusionCulling);
    return oldShadowDistance;
}

// Takes the value ApplyProbeCameraSettings returned for the same render. Without quality settings
// both leave the distance alone.
void RestoreShadowDistance(float distance)
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->SetShadowDistance(distance);
}
}  // namespace

// A probe without a transform sits at the world origin.
Vector3f ReflectionProbe::GetPosition() const { return transform != nullptr ? transform->GetWorldPosition() : Vector3f(0, 0, 0); }

// The offset is added along the world axes and the box stays axis aligned, so turning or scaling
// the transform does not change it.
AABB ReflectionProbe::GetBox() const { return AABB(GetPosition() + boxOffset, GetBoxExtents()); }

Vector3f ReflectionProbe::GetBoxExtents() const
{
    // The absolute values keep extents from going negative, which the overlap tests rely on: a
    // size of (-4, 2, 2) gives (2, 1, 1).
    return Vector3f(std::fabs(boxSize.x), std::fabs(boxSize.y), std::fabs(boxSize.z)) * 0.5f;
}

Vector4f ReflectionProbe::GetTextureDecodeValues() const
{
    const ReflectionProbes* manager = GetReflectionProbes();
    // Without a manager the ID is 0, which resolves to no texture and so to the plain decode
    // values.
    const int32_t id = manager != nullptr ? manager->GetProbeTexture(*this) : 0;
    return ReflectionDecodeValues(ResolveReflectionTexture(id), intensity);
}

void ReflectionProbes::Create()
{
    if (s_ReflectionProbes == nullptr)
        s_ReflectionProbes = PALVO_NEW(ReflectionProbes, kMemDefault);
    // A repeated call keeps the existing manager and its probes but resets the depth and rebuilds
    // the arrays.
    s_ReflectionProbeRenderDepth = 0;
    s_ReflectionProbes->Rebuild();
}

ReflectionProbes::~ReflectionProbes()
{
    // The manager owns the contexts and a probe's renderContext is only borrowed from here. The
    // probes themselves are not deleted.
    for (ReflectionProbeRenderContext* context : m_RenderContexts)
        PALVO_DELETE(context, kMemDefault);
}

void ReflectionProbes::Destroy()
{
    PALVO_DELETE(s_ReflectionProbes, kMemDefault);
    // Clearing the pointer lets Create make a new manager and shows others that there is none.
    s_ReflectionProbes = nullptr;
}

ReflectionProbes* GetReflectionProbes() { return s_ReflectionProbes; }

void ReflectionProbes::SetDefaultReflection(int32_t textureInstanceID, float intensity)
{
    m_DefaultTexture = textureInstanceID;
    m_DefaultIntensity = intensity;
    // Rebuilding at once brings the default blend data in line with the new texture and intensity.
    Rebuild();
}

void ReflectionProbes::Rebuild()
{
    // The arrays are refilled in list order and each type counts its own slots: a cube, a card and
    // a cube get the indices 0, 0 and 1. An index therefore means something only together with the
    // probe's type.
    m_CubeBoxes.clear();
    m_CubeData.clear();
    m_CardAxes.clear();
    m_CardData.clear();
    m_CubeBoxes.reserve(m_Probes.size());
    m_CubeData.reserve(m_Probes.size());

    const float inf = std::numeric_limits<float>::infinity();
    const Texture* texture = ResolveReflectionTexture(m_DefaultTexture);
    ReflectionProbeEntry entry;
    // Infinite extents let the default reflection cover every place.
    entry.boxExtent = Vector3f(inf, inf, inf);
    entry.textureID = texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackCubeTextureID();
    entry.hdr = ReflectionDecodeValues(texture, m_DefaultIntensity);
    m_DefaultData = ReflectionProbeBlendData();
    // Both slots hold the default, so a renderer without probes reads the same reflection whatever
    // its blend factor.
    m_DefaultData.probes[0] = entry;
    m_DefaultData.probes[1] = entry;

    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->type == ReflectionProbe::kCard)
        {
            // The empty slot is added before UpdateProbeData runs, because that method only writes
            // to slots that exist.
            probe->index = static_cast<int32_t>(m_CardData.size());
            m_CardAxes.emplace_back();
            m_CardData.emplace_back();
        }
        else if (probe->type == ReflectionProbe::kCube)
        {
            probe->index = static_cast<int32_t>(m_CubeData.size());
            m_CubeBoxes.emplace_back();
            m_CubeData.emplace_back();
        }
        else
        {
            probe->index = 0;
            // Other types get no slot, and the type checks elsewhere keep this index from being
            // used.
            continue;
        }
        UpdateProbeData(*probe);
    }
}

// Refreshes one slot in place, without a full Rebuild. A probe whose index is -1 or past the end,
// as after RemoveProbe, is left out.
void ReflectionProbes::UpdateProbeData(ReflectionProbe& probe)
{
    const int32_t texture = GetProbeTexture(probe);
    const Vector4f hdr = ReflectionDecodeValues(ResolveReflectionTexture(texture), probe.intensity);
    const size_t i = static_cast<size_t>(probe.index);
    if (probe.type == ReflectionProbe::kCube && probe.index >= 0 && i < m_CubeData.size())
    {
        m_CubeBoxes[i] = probe.GetBox();
        m_CubeData[i] = ReflectionProbeCubeData{TextureIDOf(texture, false), hdr, probe.GetPosition(),
                                                probe.boxProjection ? 1.0f : 0.0f, probe.importance};
    }
    else if (probe.type == ReflectionProbe::kCard && probe.index >= 0 && i < m_CardData.size())
    {
        const CardFrame f = GetCardFrame(probe);
        m_CardAxes[i] = ReflectionProbeCardAxes{f.position, f.forward};
        // Dividing the axes by the scale makes a dot product with an offset from the card run from
        // -1 to 1 across it: with sx = 2, a point 2 units to the right gives 1.
        m_CardData[i] = ReflectionProbeCardData{f.right / f.sx, f.up / f.sy, TextureIDOf(texture, true), hdr};
    }
}

void ReflectionProbes::AddProbe(ReflectionProbe* probe)
{
    // Listing a probe twice would give it two slots while its index could name only one.
    if (probe == nullptr || std::find(m_Probes.begin(), m_Probes.end(), probe) != m_Probes.end())
        return;
    // The list does not own the probe, which must be removed before it is destroyed. Its slot
    // appears with the next Rebuild.
    m_Probes.push_back(probe);
}

void ReflectionProbes::RemoveProbe(ReflectionProbe* probe)
{
    m_Probes.erase(std::remove(m_Probes.begin(), m_Probes.end(), probe), m_Probes.end());
    // Waiting requests hold the probe's pointer and Execute follows it unchecked, so they must
    // leave both queues together with the probe.
    auto same = [probe](const ReflectionProbeRequest& r) { return r.probe == probe; };
    m_Immediate.erase(std::remove_if(m_Immediate.begin(), m_Immediate.end(), same), m_Immediate.end());
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), same), m_Queue.end());
    if (probe != nullptr)
    {
        // An unfinished render gives its context back to the pool for other probes.
        if (probe->renderContext != nullptr)
            probe->renderContext->free = 1;
        probe->renderContext = nullptr;
        probe->updatePending = false;
        // The old array slot stays until the next Rebuild; -1 keeps UpdateProbeData from writing
        // to it.
        probe->index = -1;
    }
}

int32_t ReflectionProbes::GetProbeTexture(const ReflectionProbe& probe) const
{
    switch (probe.mode)
    {
        case ReflectionProbe::kCustom: return probe.customTexture;
        case ReflectionProbe::kRealtime:
        {
            // The texture may exist without a finished render in it; until Finish sets
            // realtimeValid the black cube stands in.
            if (probe.realtimeTexture != nullptr && probe.realtimeValid)
                return probe.realtimeTexture->GetInstanceID();
            const Cubemap* black = GetBuiltinBlackCubeTexture();
            return black != nullptr ? black->GetInstanceID() : 0;
        }
        case ReflectionProbe::kBaked: return probe.bakedTexture;
        // An unknown mode is logged and treated like a probe without a texture.
        default: ErrorString(FormatString("Unknown probe mode: %d", probe.mode).c_str()); return 0;
    }
}

bool CompareProbeCandidates(const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b, const std::vector<AABB>& boxes,
                            const Vector3f& center)
{
    // Importance outranks overlap: a probe of importance 2 that barely touches the bounds comes
    // before one of importance 1 that covers them.
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float d = a.weight - b.weight;
    if (d * d > 1e-5f)
        return a.weight > b.weight;
    // The nearer box centre goes first; squared distances give the same order without a square
    // root.
    return SqrMagnitude(boxes[static_cast<size_t>(a.probe)].m_Center - center) <
           SqrMagnitude(boxes[static_cast<size_t>(b.probe)].m_Center - center);
}

void ReflectionProbes::BlendForRenderer(const AABB& worldBounds, int32_t probeAnchorID, int32_t usage, ReflectionProbeBlendData& out) const
{
    // A local copy, because an anchor may move the centre while the size stays the renderer's own.
    AABB bounds = worldBounds;
    int32_t forced = -1;
    if (probeAnchorID != 0)
    {
        PPtr<Transform> anchorRef;
        anchorRef.SetInstanceID(probeAnchorID);
        if (Transform* anchor = anchorRef)
        {
            for (const ReflectionProbe* probe : m_Probes)
            {
                // The anchor picks a probe only if a cube probe sits on that very transform and
                // already has a slot. The first match in the list wins.
                if (probe->transform == anchor && probe->type == ReflectionProbe::kCube && probe->index != -1 &&
                    static_cast<size_t>(probe->index) < m_CubeData.size())
                {
                    forced = probe->index;
                    break;
                }
            }
            // No terrain service: an anchor without a probe moves the bounds.
            if (forced < 0)
                bounds.m_Center = anchor->GetWorldPosition();
        }
    }
    if (m_CubeData.empty())
    {
        out = m_DefaultData;
        return;
    }
    std::vector<ReflectionProbeCandidate> candidates;
    if (forced >= 0)
    {
        candidates.push_back({forced, 1.0f, m_CubeData[static_cast<size_t>(forced)].importance});
        // The forced probe is used alone, whether or not its box touches the bounds; usage 3 leads
        // to a blend factor of 1 below.
        usage = 3;
    }
    else
    {
        for (size_t i = 0; i < m_CubeBoxes.size(); ++i)
            if (Touches(m_CubeBoxes[i], bounds))
                candidates.push_back({static_cast<int32_t>(i), OverlapVolume(m_CubeBoxes[i], bounds), m_CubeData[i].importance});
        // Only the first two candidates are used, so this order decides which probes the renderer
        // sees.
        std::sort(candidates.begin(), candidates.end(), [&](const ReflectionProbeCandidate& a, const ReflectionProbeCandidate& b) {
            return CompareProbeCandidates(a, b, m_CubeBoxes, bounds.m_Center);
        });
    }
    if (candidates.empty())
    {
        out = m_DefaultData;
        return;
    }
    out = ReflectionProbeBlendData();
    for (int k = 0; k < 2; ++k)
    {
        if (static_cast<size_t>(k) >= candidates.size())
        {
            // With a single candidate the second slot takes the default reflection, which usage 2
            // then blends towards.
            out.probes[k] = m_DefaultData.probes[k];
            continue;
        }
        const size_t i = static_cast<size_t>(candidates[static_cast<size_t>(k)].probe);
        ReflectionProbeEntry& e = out.probes[k];
        e.boxCenter = m_CubeBoxes[i].m_Center;
        e.boxExtent = m_CubeBoxes[i].m_Extent;
        e.textureID = m_CubeData[i].textureID;
        e.hdr = m_CubeData[i].hdr;
        e.probePosition = m_CubeData[i].position;
        e.boxProjection = m_CubeData[i].boxProjection;
    }
    // The blend factor is the share of probe 0; probe 1 has the rest.
    if (usage == 3)
        out.blendFactor = 1.0f;
    else
    {
        // Flat bounds have no volume, and the floor keeps the divisions below finite.
        const float v = std::max(1e-5f, Volume(bounds));
        const float w0 = candidates[0].weight;
        const int32_t i0 = candidates[0].importance;
        const float w1 = candidates.size() > 1 ? candidates[1].weight : 0.0f;
        const int32_t i1 = candidates.size() > 1 ? candidates[1].importance : -1;
        if (w1 > 0.0f)
        {
            const AABB& box0 = m_CubeBoxes[static_cast<size_t>(candidates[0].probe)];
            const AABB& box1 = m_CubeBoxes[static_cast<size_t>(candidates[1].probe)];
            // The more important probe takes as much as it covers: with bounds of volume 8 and an
            // overlap of 6 it gets 0.75, and the other fills the rest.
            if (i0 > i1)
                out.blendFactor = w0 / v;
            else if (i1 > i0)
                out.blendFactor = 1.0f - w1 / v;
            else if (Inside(box0, box1))
                out.blendFactor = w0 / v;
            else if (Inside(box1, box0))
                out.blendFactor = 1.0f - w1 / v;
            else
                out.blendFactor = w0 / (w0 + w1);
        }
        else if (usage == 2)
            out.blendFactor = std::clamp(w0 / v, 0.0f, 1.0f);
        else
            out.blendFactor = 1.0f;
    }
    for (ReflectionProbeEntry& e : out.probes)
    {
        if (e.boxProjection > 0.0f)
        {
            // Box projection works from a point inside the box, so the box is widened to hold the
            // whole renderer. Only the output copy grows, not the stored boxes.
            Encapsulate(e, bounds.GetMin());
            Encapsulate(e, bounds.GetMax());
        }
    }
}

int32_t ReflectionProbes::RequestUpdate(ReflectionProbe& probe, int32_t timeSlicing, int32_t targetTexture, bool force)
{
    // A run in progress is not restarted unless forced; the caller gets the frame of the earlier
    // request.
    if (probe.updatePending && !force)
        return probe.lastRequestedFrame;
    probe.updatePending = false;
    if (probe.renderContext != nullptr)
        probe.renderContext->free = 1;
    probe.renderContext = nullptr;
    probe.targetTexture = targetTexture;
    const bool listed = std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
    if (timeSlicing == 2)
    {
        // Slicing mode 2 does all the work in one request, at the next Update that has realtime
        // probes enabled.
        probe.immediateUpdate = true;
        const bool queued = std::any_of(m_Immediate.begin(), m_Immediate.end(), [&](const ReflectionProbeRequest& r) { return r.probe == &probe; });
        if (probe.mode == ReflectionProbe::kRealtime && listed && !queued)
        {
            m_Immediate.push_back({&probe, 63, ReflectionProbeRequest::kEverything});
            probe.updatePending = true;
        }
    }
    else if (listed)
    {
        // Mode 1 uses the masks 1, 2, 4, 8, 16 and 32, one face each. With the two steps below
        // that makes eight requests, and as Update takes one per call, at least eight calls; the
        // other mode needs three.
        if (timeSlicing == 1)
            for (int face = 0; face < 6; ++face)
                m_Queue.push_back({&probe, 1 << face, ReflectionProbeRequest::kRenderFaces});
        else
            m_Queue.push_back({&probe, 63, ReflectionProbeRequest::kRenderFaces});
        // The order matters: convolution reads the rendered faces, and Finish releases the context
        // they are in.
        m_Queue.push_back({&probe, 63, ReflectionProbeRequest::kFirstConvolution});
        m_Queue.push_back({&probe, 63, ReflectionProbeRequest::kFinish});
        probe.updatePending = true;
    }
    // The frame is recorded even if nothing was queued, as for an unlisted probe.
    probe.lastRequestedFrame = CurrentFrame();
    return probe.lastRequestedFrame;
}

bool ReflectionProbes::Update()
{
    // Probes that refresh every time ask again here; without force, a sliced run still in progress
    // is left to complete.
    for (ReflectionProbe* probe : m_Probes)
        if (probe->refreshMode == 1 && probe->mode == ReflectionProbe::kRealtime)
            RequestUpdate(*probe, probe->timeSlicing, 0, false);
    // Picks up probes that moved, changed or joined the list since the last call, before anything
    // is rendered with the arrays.
    Rebuild();
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool realtime = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes;
    m_RealtimeSetting = realtime ? 1 : 0;
    // Requests stay queued while the setting is off and continue once it is on again.
    if (!realtime)
        return false;
    bool finished = false;
    std::vector<ReflectionProbeRequest> immediate;
    // Swapping leaves the member empty, so a request added during the loop waits for the next
    // Update and does not disturb the iteration.
    immediate.swap(m_Immediate);
    // Execute stands on the left of the || so that it runs even when an earlier request already
    // finished.
    for (const ReflectionProbeRequest& request : immediate)
        finished = Execute(request) || finished;
    if (!m_Queue.empty())
    {
        // Copied before the pop, which destroys the queue's own element.
        const ReflectionProbeRequest request = m_Queue.front();
        m_Queue.pop_front();
        finished = Execute(request) || finished;
    }
    return finished;
}

// Runs one step and returns true only for the kinds that end a probe's update, not for rendering
// or the first convolution.
bool ReflectionProbes::Execute(const ReflectionProbeRequest& request)
{
    ReflectionProbe& probe = *request.probe;
    switch (request.kind)
    {
        case ReflectionProbeRequest::kRenderFaces:
        {
            // The first face request takes a context and the later steps share it until Finish
            // returns it, which is how sliced faces end up in one cube.
            if (probe.renderContext == nullptr)
                probe.renderContext = AcquireRenderContext(probe);
            if (ReflectionBounces() == 1)
            {
                // Probes must not reflect each other on a single bounce.
                const Vector4f noTexture = GetTextureDecodeValues(0, false);
                // Blacks out every probe slot for the length of this render. The default
                // reflection is left alone, and Rebuild then restores the slots from the probes.
                for (ReflectionProbeCubeData& d : m_CubeData)
                    d.textureID = GetBuiltinBlackCubeTextureID(), d.hdr = noTexture;
                for (ReflectionProbeCardData& d : m_CardData)
                    d.textureID = GetBuiltinBlackTextureID(), d.hdr = noTexture;
                RenderFaces(probe, request.faceMask);
                Rebuild();
            }
            else
                RenderFaces(probe, request.faceMask);
            return false;
        }
        // Only cube textures have a convolution; a card keeps what it rendered.
        case ReflectionProbeRequest::kFirstConvolution:
            // Level 1 is done on its own here to spread the cost over two requests. Without mip
            // maps there is no level to fill.
            if (probe.type == ReflectionProbe::kCube && probe.renderContext != nullptr && probe.renderContext->target->HasMipMaps())
                ConvolveCubemap(probe.renderContext->target, probe.renderContext->convolution, true, 63, 1, 1, false);
            return false;
        case ReflectionProbeRequest::kFinish:
            if (probe.type == ReflectionProbe::kCube && probe.renderContext != nullptr && probe.renderContext->target->HasMipMaps())
                // The rest of the chain, every level from 2 on.
                ConvolveCubemap(probe.renderContext->target, probe.renderContext->convolution, true, 63, 2, 31, true);
            Finish(probe);
            return true;
        case ReflectionProbeRequest::kEverything:
        {
            const int32_t bounces = ReflectionBounces();
            // Each round ends in Finish, which publishes the result, so with two bounces the
            // second round can show the reflections of the first.
            for (int32_t b = 0; b < bounces; ++b)
            {
                // Finish gave the context back in the round before, so this step takes one from
                // the pool again.
                Execute({&probe, 63, ReflectionProbeRequest::kRenderFaces});
                Execute({&probe, 63, ReflectionProbeRequest::kFirstConvolution});
                Execute({&probe, 63, ReflectionProbeRequest::kFinish});
            }
            return true;
        }
        default: return false;
    }
}

void ReflectionProbes::Finish(ReflectionProbe& probe)
{
    // Without a context there is nothing to copy, but the slot is still refreshed.
    ReflectionProbeRenderContext* context = probe.renderContext;
    if (context != nullptr)
    {
        PPtr<RenderTexture> targetRef;
        targetRef.SetInstanceID(probe.targetTexture);
        // A cube is copied by a blend with itself, a card's 2D texture by a blit.
        auto copy = [&](RenderTexture* destination) {
            if (probe.type == ReflectionProbe::kCard)
                Graphics::Blit(context->target, destination);
            else
                CubeBlend(context->target, context->target, destination, 1.0f);
        };
        if (RenderTexture* target = targetRef)
        {
            copy(target);
            if (probe.realtimeTexture != nullptr)
                DestroyObjectImmediate(probe.realtimeTexture);
            probe.realtimeTexture = nullptr;
            probe.realtimeValid = false;
        }
        else
        {
            // Made on the first finished render and then kept, so later updates write into the
            // same texture.
            if (probe.realtimeTexture == nullptr)
                probe.realtimeTexture = MakeProbeTexture(probe, context->target->GetSRGB());
            copy(probe.realtimeTexture);
            probe.realtimeValid = true;
            probe.updatePending = false;
            probe.lastFinishedFrame = CurrentFrame();
        }
    }
    // Has to follow the copy: GetProbeTexture returns the new texture only once realtimeValid is
    // set.
    UpdateProbeData(probe);
    probe.immediateUpdate = false;
    // Released last, since another probe may draw into the target as soon as it is free.
    if (context != nullptr)
        context->free = 1;
    probe.renderContext = nullptr;
}

ReflectionProbeRenderContext* ReflectionProbes::AcquireRenderContext(const ReflectionProbe& probe)
{
    const int32_t colorSpace = GetActiveColorSpace();
    // sRGB conversion applies only to linear rendering into a non-HDR target.
    const bool srgb = colorSpace == 1 && !probe.hdr;
    Hash128 key;
    // The key covers whatever decides the textures' format and size, so a free context is shared
    // only between probes that would create equal ones.
    const uint64_t deviceKey = IsGfxDevice() ? reinterpret_cast<uintptr_t>(&GetGfxDevice()) : 0;
    SpookyHashInto(key, &deviceKey, 8);
    SpookyHashInto(key, &probe.type, 4);
    SpookyHashInto(key, &probe.resolution, 4);
    const uint8_t hdr = probe.hdr ? 1 : 0, srgbByte = srgb ? 1 : 0;
    SpookyHashInto(key, &hdr, 1);
    SpookyHashInto(key, &colorSpace, 4);
    SpookyHashInto(key, &srgbByte, 1);
    for (ReflectionProbeRenderContext* context : m_RenderContexts)
    {
        // The free flag has to be tested too: a context with the same key may still hold another
        // probe's unfinished faces.
        if (context->free != 0 && context->key == key)
        {
            context->free = 0;
            return context;
        }
    }
    ReflectionProbeRenderContext* context = PALVO_NEW(ReflectionProbeRenderContext, kMemDefault);
    context->key = key;
    context->target = MakeProbeTexture(probe, srgb);
    // A second texture of the same format, which ConvolveCubemap gets beside the target.
    context->convolution = MakeProbeTexture(probe, srgb);
    m_RenderContexts.push_back(context);
    return context;
}

RenderTexture* ReflectionProbes::MakeProbeTexture(const ReflectionProbe& probe, bool srgb)
{
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    texture->SetName(probe.name.c_str());
    texture->SetHideFlags(61);
    if (IsGfxDevice())
        texture->SetColorFormat(probe.hdr ? GetGfxDevice().GetDefaultHDRRTFormat() : GetGfxDevice().GetDefaultRTFormat());
    texture->SetDimension(probe.type == ReflectionProbe::kCard ? kTexDim2D : kTexDimCube);
    texture->SetWidth(probe.resolution);
    texture->SetHeight(probe.resolution);
    texture->SetDepthFormat(0);
    texture->SetSRGBReadWrite(srgb);
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const bool es2 = IsGfxDevice() && GetGfxDevice().GetRenderer() == kRendererOpenGLES2;
    // On OpenGL ES 2 mips are of use only if shaders can choose the level. Without them Execute
    // skips both convolutions.
    texture->SetMipMap(es2 ? caps.gles.hasShaderTextureLod : caps.shaderLevel > 20);
    // The lower levels are filled by convolution, and automatic generation would overwrite them.
    texture->SetGenerateMips(false);
    texture->Create();
    return texture;
}

Camera* ReflectionProbes::GetProbeCamera()
{
    // One camera serves all probes. It is kept by instance ID, so a new one is made if it was
    // destroyed; the result is null if that fails.
    PPtr<Camera> existing;
    existing.SetInstanceID(m_ProbeCamera);
    if (Camera* camera = existing)
        return camera;
    Palvo::GameObject* go = CreateGameObjectWithHideFlags("Reflection Probes Camera", true, 61, "Camera", nullptr);
    Camera* camera = go != nullptr ? static_cast<Camera*>(go->FindComponentOfClass(Camera::kClassID)) : nullptr;
    if (camera == nullptr)
        return nullptr;
    // Never renders on its own.
    camera->SetEnabled(false);
    m_ProbeCamera = camera->GetInstanceID();
    return camera;
}

void ReflectionProbes::RenderFaces(ReflectionProbe& probe, int32_t faceMask)
{
    if (probe.type == ReflectionProbe::kCard)
    {
        RenderCard(probe);
        return;
    }
    ReflectionProbeRenderContext* context = probe.renderContext;
    Camera* camera = GetProbeCamera();
    if (context == nullptr || camera == nullptr || probe.type != ReflectionProbe::kCube)
        return;
    // Colour may be thrown away only when all six faces are redrawn; a sliced request for one face
    // must keep those drawn before it.
    if (context->target->IsCreated())
        RenderTexture::DiscardContents(context->target, faceMask == 63, true);
    Palvo::GameObject* go = camera->GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    if (transform == nullptr)
        return;
    Transform& t = *transform;
    // Cube faces follow the world axes, so the probe's own rotation is not applied.
    t.SetWorldRotation(Quaternionf::Identity());
    // RenderCard leaves the shared camera orthographic.
    camera->SetOrthographic(false);
    // No return may come between this and the matching decrement, or the depth would stay raised.
    SetReflectionProbeRenderDepth(GetReflectionProbeRenderDepth() + 1);
    t.SetWorldPosition(probe.GetPosition());
    const float oldShadowDistance = ApplyProbeCameraSettings(*camera, probe);
    // Cube faces are square.
    camera->SetAspect(1.0f);
    if (s_CameraRenderer.renderToCubemap != nullptr)
        s_CameraRenderer.renderToCubemap(*camera, context->target, faceMask);
    RestoreShadowDistance(oldShadowDistance);
    SetReflectionProbeRenderDepth(GetReflectionProbeRenderDepth() - 1);
}

// A card sees what lies in front of it: from its near plane back along its -z, orthographic over
// its scaled extent, into the context's 2D texture.
void ReflectionProbes::RenderCard(ReflectionProbe& probe)
{
    ReflectionProbeRenderContext* context = probe.renderContext;
    Camera* camera = GetProbeCamera();
    Palvo::GameObject* go = camera != nullptr ? camera->GetGameObjectPtr() : nullptr;
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    if (context == nullptr || transform == nullptr)
        return;
    const CardFrame f = GetCardFrame(probe);
    // The camera stands the near distance in front of the card and looks back, so its near plane
    // falls on the card: with nearClip 0.3 it is 0.3 units away.
    transform->SetWorldPosition(f.position + f.forward * probe.nearClip);
    Quaternionf rotation = Quaternionf::Identity();
    // If no rotation can be made from the axes, the camera keeps the one it had.
    if (LookRotationToQuaternion(-f.forward, -f.up, rotation))
        transform->SetWorldRotation(rotation);
    const float oldShadowDistance = ApplyProbeCameraSettings(*camera, probe);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    // The size is half the height and the aspect adds the width: sx = 2 and sy = 1 cover 2 units
    // to each side and 1 up and down, the span UpdateProbeData scales the card's axes to.
    camera->SetOrthographicSize(f.sy);
    camera->SetAspect(f.sx / f.sy);
    camera->SetTargetTexture(context->target);
    if (s_CameraRenderer.renderToTarget != nullptr)
        s_CameraRenderer.renderToTarget(*camera);
    // The shared camera must not hold on to a pooled texture that another probe may take next.
    camera->SetTargetTexture(nullptr);
    RestoreShadowDistance(oldShadowDistance);
}

int32_t ReflectionProbes::GetDefaultReflectionTexture() const
{
    // Returns the stored ID only while it still names a texture, otherwise the black cube, or 0 if
    // even that is absent.
    if (ResolveReflectionTexture(m_DefaultTexture) != nullptr)
        return m_DefaultTexture;
    const Cubemap* black = GetBuiltinBlackCubeTexture();
    return black != nullptr ? black->GetInstanceID() : 0;
}

Vector4f ReflectionProbes::GetDefaultReflectionDecodeValues() const
{
    // Worked out from the texture on each call, not read from the data of the last Rebuild.
    return ReflectionDecodeValues(ResolveReflectionTexture(m_DefaultTexture), m_DefaultIntensity);
}

int GetReflectionProbeRenderDepth() { return s_ReflectionProbeRenderDepth; }
void SetReflectionProbeRenderDepth(int depth) { s_ReflectionProbeRenderDepth = depth; }
