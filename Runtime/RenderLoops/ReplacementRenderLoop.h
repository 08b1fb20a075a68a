#pragma once

// Objects drawn with shaders other than their own: every object with a sub-shader of a
// replacement shader chosen by tag (the depth-normals texture), or the shadow-caster pass of
// every opaque object into a depth texture. Each pass is prepared into a self-contained command
// (render nodes, sorted records, the keywords and view of the moment) that the device runs once
// the records' sort job is done.

#include <cstdint>
#include <string>

#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class Material;
class Shader;
class SharedMaterialData;
struct GlobalShaderState;
struct VisibleNode;

// The sub-shader of the replacement to draw an object with: without replacement the object
// shader's active one; without a tag 0; else the first whose tag has the material's value (or,
// without one, the object shader's); -1 none.
int32_t ChooseReplacementSubShader(const Shader* shader, const Shader* replacement, int32_t tag, int32_t materialTagValue);

// 32 bits, from the top: sub-shader (5), low byte of the static batch id (8), bits 22-31 of the
// distance (10), bits 1-5 of the material's instance id (5), 0 (4).
uint32_t PackReplacementSortKey(int subShader, int32_t staticBatchID, float distance, int32_t materialInstanceID);

struct ReplacementRecord
{
    uint32_t sortKey;
    uint32_t nodeIndex;
    int32_t subShader;
    Shader* shader;
    uint32_t materialSlot;
    int32_t subsetIndex;
    float lodFade;
    uint32_t sortingKey;
    uint16_t customSortKey;
    SharedMaterialData* material;  // the node's
};

struct DepthRecord
{
    uint32_t sortKey;
    uint32_t nodeIndex;
    int32_t subShader;
    Shader* shader;
    uint32_t materialSlot;
    int32_t subsetIndex;
    float lodFade;
    uint32_t customPropertiesHash;
    SharedMaterialData* material;  // the node's
};

// What both passes keep: the nodes they draw, the caller's keywords, their own sheet, the sort's
// fence and the view of the camera they draw for.
class RenderPassCommand : public GfxDeviceAsyncCommand::Arg
{
public:
    RenderPassCommand();
    ~RenderPassCommand() override;

    RenderNodeQueue& GetQueue() { return m_Queue; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    JobFence& GetFence() { return m_Fence; }
    const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }

protected:
    // The node of the renderer, made on first use with the visible transform; kNoNode when the
    // renderer makes none.
    uint32_t FindOrAddNode(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, uint32_t transformType, int32_t tag);
    // A slot's shared material data and sub-mesh as the node holds them (the node's reference).
    SharedMaterialData* GetNodeMaterial(uint32_t node, int slot) const;
    int32_t GetNodeSubset(uint32_t node, int slot) const;
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

    RenderNodeQueue m_Queue;
    ShaderKeywordSet m_Keywords;
    ShaderPropertySheet m_Properties;
    JobFence m_Fence;
    Matrix4x4f m_WorldToCamera;

private:
    // Renderer to node index, for this preparation only.
    struct NodeEntry
    {
        const BaseRenderer* renderer;
        uint32_t node;
    };
    dynamic_array<NodeEntry> m_Nodes;
};

class ReplacementPass : public RenderPassCommand
{
public:
    ~ReplacementPass() override;
    void AddObject(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, uint32_t transformType, int materialSlot, float distance, float lodFade);
    // Copies the keywords, sorts the records by a job and hands the drawing to the device.
    void Schedule(const GlobalShaderState& state);
    static void Execute(GfxDeviceAsyncCommand::Arg* argument);

    Shader* shader = nullptr;
    int32_t tag = -1;
    dynamic_array<ReplacementRecord> records{kMemTempJobAlloc};
};

class DepthPass : public RenderPassCommand
{
public:
    ~DepthPass() override;
    // visibleNodeInput: skip shadows-only renderers (records never hold them).
    void AddObject(BaseRenderer& renderer, const Matrix4x4f& worldMatrix, uint32_t transformType, int materialSlot, float distance, float lodFade,
                   bool visibleNodeInput);
    void Schedule(const GlobalShaderState& state);
    static void Execute(GfxDeviceAsyncCommand::Arg* argument);

    Shader* replacement = nullptr;
    int32_t tag = -1;
    bool noBatching = false;
    dynamic_array<DepthRecord> records{kMemTempJobAlloc};
};

void RenderReplacementPass(const VisibleNode* nodes, size_t count, Shader* shader, const std::string& tag, GlobalShaderState& state);
void RenderReplacementPassForRecords(const DrawRecordArray& records, Shader* shader, const std::string& tag, GlobalShaderState& state);
void RenderDepthPass(const VisibleNode* nodes, size_t count, const ReplacementData& replacement, bool noBatching, GlobalShaderState& state);
void RenderDepthPassForRecords(const DrawRecordArray& records, const ReplacementData& replacement, bool noBatching, GlobalShaderState& state);
