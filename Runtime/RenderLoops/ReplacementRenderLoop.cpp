/*
 * Prepares two kinds of deferred drawing: objects drawn with a replacement shader's sub-shader,
 * and objects drawn with a shadow-caster pass for depth. An entry function allocates a pass, feeds
 * it renderer slots through AddObject, then calls Schedule, which copies the keywords, starts a
 * sort of the records and hands the pass to the device with the sort's fence. Execute later walks
 * the sorted records and batches neighbours that share state. Records refer to nodes in the pass's
 * own queue by index and by material pointer, so that queue has to stay filled until the last
 * batch is flushed.
 */
#include "Runtime/RenderLoops/ReplacementRenderLoop.h"

#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawCallBatcher.h"
#include "Runtime/RenderLoops/ObjectShaderParams.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderSort.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/RenderLoopHelpers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VozoreVarShader.h"

namespace
{
constexpr int kBuiltinVectorLightShadowBias = 50;

// Instance ID 0 marks an empty slot and gives null, as does an ID that resolves to no material.
// The two passes treat null differently: ReplacementPass falls back to the empty material,
// DepthPass skips the slot.
Material* ResolveSlot(const BaseRenderer& renderer, int slot)
{
    const int32_t id = renderer.GetMaterialID(slot);
    if (id == 0)
        return nullptr;
    PPtr<Material> reference;
    reference.SetInstanceID(id);
    return reference;
}

// Copies the bit pattern through memcpy, because reading a float through an integer pointer is
// undefined behaviour. 1.0f gives 0x3F800000.
uint32_t ReplacementFloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The renderer's sorting key outranks the packed key, so state grouping happens only within one
// sorting key. The last comparison is reversed: of two records equal in both keys, customSortKey 5
// draws before 2.
struct ReplacementLess
{
    bool operator()(const ReplacementRecord& a, const ReplacementRecord& b) const
    {
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.customSortKey > b.customSortKey;
    }
};

// Records with equal packed keys count as equivalent here even when their materials differ, since
// the key holds just five bits of the material's ID. Execute therefore compares the full state and
// never relies on the key.
struct DepthLess
{
    bool operator()(const DepthRecord& a, const DepthRecord& b) const { return a.sortKey < b.sortKey; }
};

// Falls back to the identity matrix when there is no camera registry or no current camera, so the
// view is always defined.
Matrix4x4f CurrentCameraView()
{
    Matrix4x4f view;
    view.SetIdentity();
    if (CameraRegistry* registry = GetCameraRegistryPtr())
        if (Camera* camera = registry->GetCurrentCamera())
            view = camera->GetWorldToCameraMatrix();
    return view;
}

// The third row of the column-major view matrix applied to the point, negated because view space
// looks down -z. With an identity view a centre at z = -5 gives 5; a point behind the camera gives
// a negative depth.
float ViewDepth(const Matrix4x4f& m, const Vector3f& c)
{
    return -(m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14]);
}

// A pass applied with the material's values over the command's keywords plus the material's.
const VertexChannelBindings* ApplyWithKeywords(VozoreVar::Pass& pass, SharedMaterialData& material, const ShaderKeywordSet& keywords,
                                               Shader* shader, int passIndex)
{
    GlobalShaderState& state = GetGlobalShaderState();
    // ApplyPass reads the global state, so the combined keywords are put there for this one call
    // and the saved set is put back afterwards. Without the restore, one record's material
    // keywords would leak into whatever is drawn next.
    const ShaderKeywordSet saved = state.keywords;
    state.keywords = keywords | material.keywords;
    GetGfxDevice().AddSetPassCall();
    const VertexChannelBindings* channels =
        pass.ApplyPass(static_cast<int32_t>(material.stateHash), &material.properties, state, shader, passIndex);
    state.keywords = saved;
    return channels;
}
}  // namespace

int32_t ChooseReplacementSubShader(const Shader* shader, const Shader* replacement, int32_t tag, int32_t materialTagValue)
{
    return GetReplacementSubShaderIndex(shader, replacement, tag, materialTagValue);
}

// Grouping comes before distance: records order by sub-shader, then static batch, then a coarse
// depth, then material. The ten distance bits are the float's sign, exponent and top mantissa bit,
// so 2.0 and 2.9 share a step while 3.0 starts the next, and negative depths sort after positive
// ones. Sub-shader 1, batch 0, distance 1.0 and material ID 6 give 0x08000000 + (254 << 9) + (3 <<
// 4) = 0x0801FC30. Wrapped fields affect the order alone, because the record keeps the full
// sub-shader index.
uint32_t PackReplacementSortKey(int subShader, int32_t staticBatchID, float distance, int32_t materialInstanceID)
{
    return (static_cast<uint32_t>(subShader & 0x1F) << 27) | ((static_cast<uint32_t>(staticBatchID) & 0xFFu) << 19) |
           (((ReplacementFloatBits(distance) >> 22) & 0x3FFu) << 9) | (((static_cast<uint32_t>(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

// --- Both passes ---

RenderPassCommand::RenderPassCommand() : m_Properties(kMemTempJobAlloc), m_Nodes(kMemTempJobAlloc)
{
    // Taken while preparing, so a change of current camera before the device runs the command does
    // not alter it. The visible-node entries measure their sort distances with this same matrix.
    m_WorldToCamera = CurrentCameraView();
}

RenderPassCommand::~RenderPassCommand()
{
    // The sort has to be over before the members go away.
    SyncJobFence(m_Fence);
    m_Queue.Clear();
}

// A renderer with several material slots shares one node, found by a linear search over the
// renderers seen so far. The transform is the one passed on the first call; later calls for the
// same renderer ignore theirs.
uint32_t RenderPassCommand::FindOrAddNode(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, uint32_t transformType, int32_t tag)
{
    for (const NodeEntry& entry : m_Nodes)
        if (entry.renderer == &renderer)
            return entry.node;
    const uint32_t index = renderer.FillRenderNode(m_Queue, RenderNode::kNoSource, RenderNode::kNoSource, tag);
    if (index != kNoNode)
    {
        RenderNode& node = m_Queue.GetNode(index);
        node.worldMatrix = worldMatrix;
        node.transformType = transformType;
    }
    // Remembered even when the result is kNoNode, so a renderer that makes no node is not asked
    // again for its other slots.
    m_Nodes.push_back(NodeEntry{&renderer, index});
    return index;
}

// Null for a slot outside the node's own material count, which can differ from the slot the caller
// asked about. Both AddObject methods drop the object in that case.
SharedMaterialData* RenderPassCommand::GetNodeMaterial(uint32_t node, int slot) const
{
    const RenderNode& n = m_Queue.GetNode(node);
    return slot >= 0 && slot < n.materialCount ? m_Queue.GetMaterials(node)[slot].sharedMaterialData : nullptr;
}

// Returns 0 for a slot out of range. The callers check GetNodeMaterial for the same slot first, so
// that fallback does not reach their records.
int32_t RenderPassCommand::GetNodeSubset(uint32_t node, int slot) const
{
    const RenderNode& n = m_Queue.GetNode(node);
    return slot >= 0 && slot < n.materialCount ? m_Queue.GetSubsetIndices(node)[slot] : 0;
}

// --- Replacement ---

ReplacementPass::~ReplacementPass()
{
    // The records belong to this class and are destroyed before the base destructor runs, so
    // waiting there would be too late for a sort still moving them.
    SyncJobFence(m_Fence);
}

void ReplacementPass::AddObject(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, uint32_t transformType, int materialSlot, float distance,
                                float lodFade)
{
    Material* material = ResolveSlot(renderer, materialSlot);
    // An empty slot is still drawn, with the empty material standing in for it.
    if (material == nullptr)
        material = Material::GetEmptyMaterial();
    if (material == nullptr)
        return;
    // The sub-shader is chosen before the node is made, so an object the replacement has no match
    // for leaves nothing in the queue. The material's tag is read only for a real tag; -1 stands
    // for no value.
    const int32_t sub = ChooseReplacementSubShader(material->GetShader(), shader, tag, tag >= 0 ? material->GetTag(tag) : -1);
    if (sub < 0)
        return;
    const uint32_t node = FindOrAddNode(renderer, worldMatrix, transformType, tag);
    if (node == kNoNode || GetNodeMaterial(node, materialSlot) == nullptr)
        return;
    ReplacementRecord record;
    record.sortKey = PackReplacementSortKey(sub, renderer.GetStaticBatchMeshID(), distance, material->GetInstanceID());
    record.nodeIndex = node;
    record.subShader = sub;
    record.shader = shader;
    record.materialSlot = static_cast<uint32_t>(materialSlot);
    record.subsetIndex = GetNodeSubset(node, materialSlot);
    record.lodFade = lodFade;
    record.sortingKey = renderer.GetSortingKey();
    record.customSortKey = renderer.GetCustomSortKey();
    // Points at the shared data held through the node, so it is good only while the queue keeps
    // that node.
    record.material = GetNodeMaterial(node, materialSlot);
    records.push_back(record);
}

void ReplacementPass::Schedule(const GlobalShaderState& state)
{
    m_Keywords = state.keywords;
    // The job sorts the array in place through a raw pointer. Adding a record after this call
    // could move the storage under it, so every AddObject comes before Schedule.
    RenderSort::ScheduleSort(m_Fence, records.data(), records.size(), ReplacementLess());
    GetGfxDevice().ExecuteAsyncCommand(&ReplacementPass::Execute, this, m_Fence);
}

// Runs on the records once they are sorted, drawing every pass of the chosen sub-shader for one
// record before going on to the next.
void ReplacementPass::Execute(GfxDeviceAsyncCommand::Arg* argument)
{
    ReplacementPass& pass = *static_cast<ReplacementPass*>(argument);
    GfxDevice& device = GetGfxDevice();
    DrawCallBatcher batcher(&pass);
    batcher.SetRenderNodeQueue(&pass.m_Queue);
    device.SetViewMatrix(pass.m_WorldToCamera);
    // A null shader, or one without runtime data, makes the loop skip every record; the queue is
    // cleared all the same.
    const VozoreVar::RuntimeShader* runtime = pass.shader != nullptr ? pass.shader->GetRuntimeShader() : nullptr;
    // A pass is applied again only for another material or pass, so objects of one material batch.
    const SharedMaterialData* lastMaterial = nullptr;
    const VozoreVar::Pass* lastPass = nullptr;
    const VertexChannelBindings* lastChannels = nullptr;
    for (const ReplacementRecord& record : pass.records)
    {
        if (runtime == nullptr || record.subShader >= runtime->GetSubShaderCount())
            continue;
        const RenderNode& node = pass.m_Queue.GetNode(record.nodeIndex);
        const VozoreVar::SubShader& sub = runtime->GetSubShader(record.subShader);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            VozoreVar::Pass& shaderPass = sub.GetPass(p);
            const VertexChannelBindings* channels = lastChannels;
            // With two passes A and B, two objects of one material draw as A, B, A, B, so state
            // changes at each step and nothing is merged. A single-pass sub-shader lets neighbours
            // with one material share a batch.
            if (record.material != lastMaterial || &shaderPass != lastPass || sub.GetPassCount() > 1)
            {
                // Nodes already queued belong to the previous state, so they must be drawn before
                // the device state changes.
                batcher.Flush();
                SetLODFade(device, pass.m_Keywords, record.lodFade);
                SetWorldTransformSign(device, (node.transformType & 4u) != 0);
                channels = ApplyWithKeywords(shaderPass, *record.material, pass.m_Keywords, pass.shader, p);
                lastMaterial = record.material;
                lastPass = &shaderPass;
                lastChannels = channels;
            }
            // Null channels mean the pass could not be applied. The null is kept in lastChannels,
            // so following records with the same state are skipped too.
            if (channels != nullptr)
                batcher.AddNode(record.nodeIndex, record.subsetIndex, *channels);
        }
    }
    // The last batch is still pending after the loop, and the batcher reads its nodes from the
    // queue, so the flush has to precede the clear.
    batcher.Flush();
    pass.m_Queue.Clear();
}

// --- Depth ---

DepthPass::~DepthPass()
{
    // Same need as in ReplacementPass: the sort must finish while the records still exist.
    SyncJobFence(m_Fence);
}

void DepthPass::AddObject(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, uint32_t transformType, int materialSlot, float distance, float lodFade,
                          bool visibleNodeInput)
{
    if (visibleNodeInput && renderer.GetCastShadows() == 3)
        return;
    Material* material = ResolveSlot(renderer, materialSlot);
    // Unlike in the replacement pass, an empty slot is dropped here, and so is a material whose
    // queue lies beyond the opaque range.
    if (material == nullptr || material->GetActualRenderQueue() > kRenderQueueOpaqueLast)
        return;
    Shader* own = material->GetShader();
    const int32_t sub = ChooseReplacementSubShader(own, replacement, tag, tag >= 0 ? material->GetTag(tag) : -1);
    if (sub < 0)
        return;
    // Without a replacement the object draws with its own shader, and sub is then that shader's
    // own sub-shader index.
    Shader* drawn = replacement != nullptr ? replacement : own;
    int passIndex = 0;
    // Objects without a shadow-caster pass are rejected before a node is made. The pass index
    // found here is not stored; Execute looks it up again.
    if (drawn == nullptr || drawn->GetShadowCasterPassToUse(sub, passIndex) == nullptr)
        return;
    const uint32_t node = FindOrAddNode(renderer, worldMatrix, transformType, tag);
    if (node == kNoNode || GetNodeMaterial(node, materialSlot) == nullptr)
        return;
    DepthRecord record;
    record.sortKey = PackReplacementSortKey(sub, renderer.GetStaticBatchMeshID(), distance, material->GetInstanceID());
    record.nodeIndex = node;
    record.subShader = sub;
    record.shader = drawn;
    record.materialSlot = static_cast<uint32_t>(materialSlot);
    record.subsetIndex = GetNodeSubset(node, materialSlot);
    record.lodFade = lodFade;
    // Taken from the node so that Execute can split batches between renderers whose custom
    // properties differ.
    record.customPropertiesHash = m_Queue.GetNode(node).customPropertiesHash;
    record.material = GetNodeMaterial(node, materialSlot);
    records.push_back(record);
}

void DepthPass::Schedule(const GlobalShaderState& state)
{
    // A private copy: Execute changes the shadow keywords in it without touching the caller's
    // state.
    m_Keywords = state.keywords;
    RenderSort::ScheduleSort(m_Fence, records.data(), records.size(), DepthLess());
    GetGfxDevice().ExecuteAsyncCommand(&DepthPass::Execute, this, m_Fence);
}

void DepthPass::Execute(GfxDeviceAsyncCommand::Arg* argument)
{
    DepthPass& pass = *static_cast<DepthPass*>(argument);
    GfxDevice& device = GetGfxDevice();
    DrawCallBatcher batcher(&pass);
    batcher.SetRenderNodeQueue(&pass.m_Queue);
    device.SetViewMatrix(pass.m_WorldToCamera);
    // Sets the bias to zero for this command's draws, so a value set earlier does not carry over
    // to them.
    batcher.SetBuiltinVector(kBuiltinVectorLightShadowBias, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // A directional light's hard shadows, not collected in screen space.
    ClearShadowKeywords(pass.m_Keywords);
    // These changes have to follow the clear above, which would otherwise take the enabled
    // keywords away again.
    pass.m_Keywords.Disable(kKeywordShadowsOff);
    pass.m_Keywords.Enable(kKeywordShadowsDepth);
    if (GetGraphicsCaps().hasNativeShadowMaps)
        pass.m_Keywords.Enable(kKeywordShadowsNative);
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    // Without quality settings or a current level the split-spheres keyword stays off.
    if (level != nullptr && level->shadowProjection == 1)
        pass.m_Keywords.Enable(kKeywordShadowsSplitSpheres);

    // False until the first record has been applied, which forces that record to set up its state
    // whatever the last values hold.
    bool haveState = false;
    float lastFade = 0.0f;
    const SharedMaterialData* lastMaterial = nullptr;
    const Shader* lastShader = nullptr;
    int32_t lastSub = -1;
    uint32_t lastHash = 0;
    const VertexChannelBindings* channels = nullptr;
    for (const DepthRecord& record : pass.records)
    {
        const RenderNode& node = pass.m_Queue.GetNode(record.nodeIndex);
        // Compared in full because the sort key is lossy: material IDs 6 and 70 both give 3 in its
        // five material bits, so they can be neighbours with equal keys and still need separate
        // state.
        const bool same = haveState && record.material == lastMaterial && record.shader == lastShader && record.subShader == lastSub &&
                          record.customPropertiesHash == lastHash && LODFadesEqual(record.lodFade, lastFade);
        if (!same)
        {
            batcher.Flush();
            haveState = true;
            lastFade = record.lodFade;
            lastMaterial = record.material;
            lastShader = record.shader;
            lastSub = record.subShader;
            lastHash = record.customPropertiesHash;
            SetLODFade(device, pass.m_Keywords, record.lodFade);
            SetWorldTransformSign(device, (node.transformType & 4u) != 0);
            int passIndex = 0;
            VozoreVar::Pass* caster = record.shader->GetShadowCasterPassToUse(record.subShader, passIndex);
            // When no caster pass is found, channels becomes null and the records sharing this
            // state are skipped until the next change.
            channels = caster != nullptr ? ApplyWithKeywords(*caster, *record.material, pass.m_Keywords, record.shader, passIndex) : nullptr;
        }
        else if (pass.noBatching && node.staticBatchMeshID == 0)
        {
            batcher.Flush();
        }
        if (channels != nullptr)
            batcher.AddNode(record.nodeIndex, record.subsetIndex, *channels);
    }
    // Draws the batch left over from the loop while its nodes still exist.
    batcher.Flush();
    pass.m_Queue.Clear();
}

// --- Entries ---

void RenderReplacementPass(const VisibleNode* nodes, size_t count, Shader* shader, const std::string& tag, GlobalShaderState& state)
{
    ReplacementPass* pass = PALVO_NEW(ReplacementPass, kMemTempJobAlloc);
    pass->shader = shader;
    // An empty tag becomes -1, the value that makes the sub-shader choice ignore tags.
    pass->tag = tag.empty() ? -1 : VozoreVar::GetShaderTagID(tag);
    // A first guess at the size rather than a limit: 100 nodes reserve 26 records, and push_back
    // grows the array beyond that.
    pass->records.reserve(count / 4 + 1);
    const Matrix4x4f view = pass->GetWorldToCamera();
    for (size_t i = 0; i < count; ++i)
    {
        const VisibleNode& node = nodes[i];
        // Measured once from the centre of the world bounds, so all slots of a node share one
        // distance.
        const float distance = ViewDepth(view, node.worldAABB.m_Center);
        for (int slot = 0; slot < node.renderer->GetMaterialCount(); ++slot)
            pass->AddObject(*node.renderer, node.worldMatrix, node.transformType, slot, distance, node.lodFade);
    }
    pass->Schedule(state);
}

// Each draw record names a single slot and brings its own sort distance, so there is no loop over
// slots and no depth to compute. The pass still makes its own nodes from the record's renderer.
void RenderReplacementPassForRecords(const DrawRecordArray& records, Shader* shader, const std::string& tag, GlobalShaderState& state)
{
    ReplacementPass* pass = PALVO_NEW(ReplacementPass, kMemTempJobAlloc);
    pass->shader = shader;
    pass->tag = tag.empty() ? -1 : VozoreVar::GetShaderTagID(tag);
    pass->records.reserve(records.size() / 4 + 1);
    for (const DrawRecord& record : records)
        pass->AddObject(*record.node->renderer, record.node->worldMatrix, record.node->transformType, record.materialSlot, record.sortDistance,
                        record.node->lodFade);
    pass->Schedule(state);
}

void RenderDepthPass(const VisibleNode* nodes, size_t count, const ReplacementData& replacement, bool noBatching, GlobalShaderState& state)
{
    DepthPass* pass = PALVO_NEW(DepthPass, kMemTempJobAlloc);
    pass->replacement = replacement.shader;
    // The tag has meaning only together with a replacement shader; without one it is ignored.
    pass->tag = replacement.shader != nullptr ? replacement.tag : -1;
    pass->noBatching = noBatching;
    pass->records.reserve(count / 2 + 1);
    const Matrix4x4f view = pass->GetWorldToCamera();
    for (size_t i = 0; i < count; ++i)
    {
        const VisibleNode& node = nodes[i];
        const float distance = ViewDepth(view, node.worldAABB.m_Center);
        for (int slot = 0; slot < node.renderer->GetMaterialCount(); ++slot)
            pass->AddObject(*node.renderer, node.worldMatrix, node.transformType, slot, distance, node.lodFade, true);
    }
    pass->Schedule(state);
}

// Takes distance and slot from the records, and passes false for visibleNodeInput, which leaves
// out the cast-shadows test.
void RenderDepthPassForRecords(const DrawRecordArray& records, const ReplacementData& replacement, bool noBatching, GlobalShaderState& state)
{
    DepthPass* pass = PALVO_NEW(DepthPass, kMemTempJobAlloc);
    pass->replacement = replacement.shader;
    pass->tag = replacement.shader != nullptr ? replacement.tag : -1;
    pass->noBatching = noBatching;
    pass->records.reserve(records.size() / 2 + 1);
    for (const DrawRecord& record : records)
        pass->AddObject(*record.node->renderer, record.node->worldMatrix, record.node->transformType, record.materialSlot, record.sortDistance,
                        record.node->lodFade, false);
    pass->Schedule(state);
}
