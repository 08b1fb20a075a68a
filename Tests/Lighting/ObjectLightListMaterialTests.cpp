// Which renderers the light pre-pass and deferred paths give a light list: those with a material
// drawn after the opaque queues or whose shader has no subshader for the path.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ObjectLightLists.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Lighting/LightTestSupport.h"
#include "Tests/Shaders/RecordingShaderFixture.h"

namespace object_light_materials
{
// A renderer with the given material slots (0 for an empty one).
class SlotRenderer : public BaseRenderer
{
public:
    // Slots hold material instance IDs. Without an argument the renderer reports a material count
    // of 0.
    explicit SlotRenderer(std::vector<int32_t> slots = {}) : BaseRenderer(kRendererKindMesh), m_Slots(std::move(slots)) {}
    int GetMaterialCount() const override { return static_cast<int>(m_Slots.size()); }
    void Render(int, const VertexChannelBindings&) override {}
    // The index isn't checked, so it must lie between 0 and GetMaterialCount() - 1.
    int32_t GetMaterialID(int index) const override { return m_Slots[static_cast<size_t>(index)]; }
    std::vector<int32_t> m_Slots;
};

class ObjectLightMaterialTest : public RecordingShaderFixture<Gles3RecordingDevice>
{
protected:
    void SetUp() override
    {
        RecordingShaderFixture::SetUp();
        // Set after the base SetUp, so nothing done there can overwrite it.
        GetGraphicsCaps().hasDeferredShading = true;
    }
    // One subshader whose passes have these light modes, at that queue.
    int32_t MakeMaterial(const std::vector<std::string>& lightModes, int queue)
    {
        // All passes go into one subshader. {"ForwardBase", "Deferred"} gives a single SubShader
        // block with two Pass blocks that differ in their LightMode tag.
        std::string text = "Shader \"Lit\" { SubShader {";
        for (const std::string& mode : lightModes)
            text += " Pass { Tags { \"LightMode\" = \"" + mode +
                    "\" } Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }";
        text += " } }";
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        // A helper that returns a value can't use ASSERT, so a parse failure is recorded with the
        // console text and the code runs on.
        EXPECT_TRUE(shader->SetScript(text)) << ShaderTestConsole();
        Material* material = Material::CreateMaterial(shader, 0);
        // The queue is set on the material, so a test can vary it without changing the shader
        // text.
        material->SetCustomRenderQueue(queue);
        return material->GetInstanceID();
    }
};
}

using namespace object_light_materials;

// Asks RendererNeedsObjectLights directly, without scheduling a job or creating a light. The
// answer depends on the path and the renderer's materials.
TEST_F(ObjectLightMaterialTest, PrePassAndDeferredPathsListWhatTheirLoopCannotDraw)
{
    const int32_t both = MakeMaterial({"ForwardBase", "PrePassBase", "PrePassFinal", "Deferred"}, 2000);
    const int32_t deferredOnly = MakeMaterial({"Deferred"}, 2000);
    const int32_t forwardOnly = MakeMaterial({"ForwardBase"}, 2000);
    // It has a Deferred pass, so the list expected for it on the deferred path comes from queue
    // 3000.
    const int32_t transparent = MakeMaterial({"ForwardBase", "PrePassBase", "Deferred"}, 3000);

    // prePass and deferred are the answers expected on those two paths. In the row {both,
    // forwardOnly} the first material alone would give false, so the check has to look beyond slot
    // 0.
    struct Case
    {
        const char* what;
        std::vector<int32_t> slots;
        bool prePass;
        bool deferred;
    } cases[] = {
        {"both subshaders, opaque", {both}, false, false},
        {"no pre-pass subshader", {deferredOnly}, true, false},
        {"forward only", {forwardOnly}, true, true},
        {"queue 3000", {transparent}, true, true},
        {"a later material decides", {both, forwardOnly}, true, true},
        {"no material", {}, false, false},
    };
    for (const Case& c : cases)
    {
        SlotRenderer renderer(c.slots);
        EXPECT_EQ(RendererNeedsObjectLights(renderer, kRenderPathLightPrePass), c.prePass) << c.what;
        EXPECT_EQ(RendererNeedsObjectLights(renderer, kRenderPathDeferredShading), c.deferred) << c.what;
        // The forward and vertex-lit paths need lists in each row, even for the renderer without
        // materials.
        EXPECT_TRUE(RendererNeedsObjectLights(renderer, kRenderPathForwardLit)) << c.what;
        EXPECT_TRUE(RendererNeedsObjectLights(renderer, kRenderPathVertexLit)) << c.what;
    }
}

TEST_F(ObjectLightMaterialTest, OnTheDeferredPathOnlyTheQueue3000RendererGetsAList)
{
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    t->ResetToDefaults();
    go->AddComponentInternal(t);
    go->Activate();
    Light* sun = NewObjectWithInstanceID<Light>(kMemBaseObject);
    // Defaults go in first, because a later reset could undo the directional type set below.
    sun->ResetToDefaults();
    sun->GetLightData().m_Type = kLightDirectional;
    go->AddComponentInternal(sun);
    sun->OnAfterLoad(0);
    ActiveLights lights;
    CullLights(BoxCamera(), lights);
    // Without an active light nothing would be scheduled and the offsets checked below would stay
    // empty.
    ASSERT_EQ(lights.directionalCount, 1);

    // Both shaders have just a Deferred pass, so the queue is what separates the two renderers.
    SlotRenderer late({MakeMaterial({"Deferred"}, 3000)});
    SlotRenderer opaque({MakeMaterial({"Deferred"}, 2000)});
    std::vector<ObjectLightNode> nodes(2);
    for (ObjectLightNode& n : nodes)
    {
        n.worldAABB = AABB(Vector3f(0, 0, 50), Vector3f(0.5f, 0.5f, 0.5f));
        n.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        n.lightmapIndex = 0xFFFF;
        // 7 is neither of the flag's results, 0 or 1, so reading 0 later proves that the build
        // wrote it.
        n.lightListFlag = 7;
    }
    // Nodes keep plain pointers, so both renderers must outlive the scheduled work.
    nodes[0].renderer = &late;
    nodes[1].renderer = &opaque;
    dynamic_array<ObjectLightEntry> entries;
    dynamic_array<int32_t> offsets;
    JobFence fence;
    ScheduleObjectLightLists(fence, kRenderPathDeferredShading, nodes.data(), 2, lights, entries, offsets);
    // The outputs may be read only after this sync. Nodes, lights and both arrays must stay alive
    // until then.
    SyncJobFence(fence);
    // Node i owns the entries from offsets[i] up to offsets[i + 1]. Here late has 0 to 1, one
    // light, and opaque has 1 to 1, none.
    EXPECT_EQ(std::vector<int32_t>(offsets.begin(), offsets.end()), (std::vector<int32_t>{0, 1, 1}));
    // The flag is reset to 0 for both nodes, including the one that gets no list.
    EXPECT_EQ(nodes[0].lightListFlag, 0);
    EXPECT_EQ(nodes[1].lightListFlag, 0);
}
