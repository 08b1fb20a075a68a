/*
 * Lets a test build a small scene by hand and see what is drawn from it, in which order. Renderers
 * are added first, then MakeResults turns them into visible nodes, and draw calls that reach a
 * renderer end up as lines in one shared log. The nodes point to renderers the fixture owns, so
 * the results must go before the renderers do. The log, the global shader keywords and the error
 * shader's ID outlive a single test, and the fixture resets them around each one.
 */
#pragma once
// Render-loop tests on the recording device: renderers that log what they are asked to draw,
// shaders of chosen light modes and tags, and cull results made by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Camera/RecordingCameraFixture.h"

// What the test renderers were asked to draw, in order: "render <name> <subset>" and
// "batch <name> <count> <dynamic flag>".
inline std::vector<std::string>& DrawLog()
{
    // A static inside an inline function is one object for the whole program, so each source file
    // that includes this header sees the same log.
    static std::vector<std::string> log;
    return log;
}

// Answers the render loop's questions from public fields, which a test may change between adding
// the renderer and drawing. It draws nothing and only records the calls.
class TestRenderer : public BaseRenderer
{
public:
    // Places a box of the same size around the origin and around the centre, so the local and
    // world bounds agree with a pure translation. The dirty marks are cleared last, so that the
    // bounds set by hand count as current.
    TestRenderer(const std::string& name, const Vector3f& center, uint8_t kind = kRendererKindMesh) : BaseRenderer(kind), m_Name(name)
    {
        SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        Matrix4x4f m;
        m.SetTranslate(center);
        SetWorldMatrix(m, 0);
        SetWorldAABB(AABB(center, Vector3f(0.5f, 0.5f, 0.5f)));
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    void Render(int subsetIndex, const VertexChannelBindings&) override
    {
        DrawLog().push_back("render " + m_Name + " " + std::to_string(subsetIndex));
    }
    void RenderBatch(const BatchRenderRequest& request, const VertexChannelBindings&) override
    {
        // The line has the count, the dynamic flag and then the names in batch order: two
        // renderers A and B with dynamic batching allowed give "batch 2 1 A B". The cast is
        // unchecked, so a batch may hold nothing but TestRenderers.
        std::string line = "batch " + std::to_string(request.count) + " " + std::to_string(request.allowDynamicBatching);
        for (uint32_t i = 0; i < request.count; ++i)
            line += " " + static_cast<TestRenderer*>(request.entries[i].renderer)->m_Name;
        DrawLog().push_back(line);
    }
    bool GetRenderNodeFlag() const override { return batchable; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    // The index isn't checked and must be below GetMaterialCount. An ID of 0 stands for an empty
    // slot.
    int32_t GetMaterialID(int index) const override { return materials[static_cast<size_t>(index)]; }
    int GetStaticBatchMeshID() const override { return staticBatchID; }
    float GetSortingDistanceBias() const override { return sortingBias; }
    uint16_t GetCustomSortKey() const override { return customSortKey; }
    int32_t GetLayer() const override { return layer; }

    // Writes the base class members directly, as do the two setters below, so a test can choose
    // values without going through loaded data.
    void SetLightmaps(uint16_t index, uint16_t dynamicIndex, const Vector4f& st, const Vector4f& dynamicST)
    {
        m_LightmapIndex = index;
        m_LightmapIndexDynamic = dynamicIndex;
        m_LightmapST = st;
        m_LightmapSTDynamic = dynamicST;
    }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }
    const std::string& GetName() const { return m_Name; }

    std::vector<int32_t> materials;
    bool batchable = true;
    int staticBatchID = 0;
    float sortingBias = 0.0f;
    uint16_t customSortKey = 0;
    int32_t layer = 0;

private:
    std::string m_Name;
};

class RenderLoopTest : public RecordingCameraFixture
{
protected:
    // The base fixture goes first, as it sets up the object system and the device. Keywords are
    // global and could otherwise leak in from an earlier test.
    void SetUp() override
    {
        RecordingCameraFixture::SetUp();
        scene = GetRuntimeSceneManager()->CreateInitialScene();
        DrawLog().clear();
        GetGlobalShaderState().keywords.Reset();
    }
    void TearDown() override
    {
        // The visible nodes hold plain pointers to the renderers, so the results are dropped
        // first.
        results.reset();
        renderers.clear();
        DrawLog().clear();
        // Runs only if a test installed the error shader. The hooks are removed while
        // m_Persistence still exists, and the table is unloaded so that the next test doesn't find
        // this shader.
        if (s_ErrorShaderID != 0)
        {
            SetResourcePersistenceHooks(nullptr);
            GetBuiltinResources().UnloadAll();
            s_ErrorShaderID = 0;
        }
        RecordingCameraFixture::TearDown();
    }

    // A shader made the built-in error (default) shader: the resource table finds it as file object 17.
    Shader* InstallErrorShader()
    {
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        EXPECT_TRUE(shader->SetScript(R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass {
            Program "vp" { SubProgram "gles3 " { "v" } } Program "fp" { SubProgram "gles3 " { "f" } } } } })"));
        // The ID and the hooks must be in place before Build, because the lookups answer from
        // them. The result comes from GetErrorShader and not from the local pointer, so a test
        // gets what the engine itself would find.
        s_ErrorShaderID = shader->GetInstanceID();
        m_Persistence = {&ErrorShaderByFileID, &ErrorShaderClass};
        SetResourcePersistenceHooks(&m_Persistence);
        GetBuiltinResources().Build();
        return Shader::GetErrorShader();
    }
    static int32_t ErrorShaderByFileID(const std::string&, int64_t fileID) { return fileID == 17 ? s_ErrorShaderID : 0; }
    static int32_t ErrorShaderClass(int32_t id) { return id == s_ErrorShaderID ? 48 : -1; }
    // Static because the hooks are plain functions without access to the fixture. Zero means that
    // no error shader is installed.
    static inline int32_t s_ErrorShaderID = 0;
    // A member and not a local, since its address is handed over and must stay valid until
    // TearDown removes the hooks.
    ResourcePersistenceHooks m_Persistence{};

    // A shader of passes given as their "LightMode" tags ("" for none), each reading "_Color";
    // subShaderTags go on the only sub-shader.
    Shader* MakePassShader(const std::string& name, const std::vector<std::string>& lightModes, const std::string& subShaderTags = "",
                           const std::string& queue = "")
    {
        // The tags are pasted in as they are, so subShaderTags must already be in the form
        // "Name"="Value". The modes {"", "ForwardBase"} give two passes, the first without a Tags
        // block, and an empty list gives a sub-shader with no pass.
        std::string text = "Shader \"" + name + "\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } SubShader { Tags { " + subShaderTags;
        if (!queue.empty())
            text += " \"Queue\"=\"" + queue + "\"";
        text += " }";
        for (const std::string& mode : lightModes)
        {
            text += " Pass {";
            if (!mode.empty())
                text += " Tags { \"LightMode\"=\"" + mode + "\" }";
            text += " Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }";
        }
        text += " } }";
        return MakeDrawableShader(name, text);
    }
    // A shader from text whose passes get programs the recording device makes (text programs
    // have no program type it knows).
    Shader* MakeDrawableShader(const std::string& name, const std::string& text)
    {
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        EXPECT_TRUE(shader->SetScript(text)) << text;
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        VozoreVar::RuntimeShader* runtime = shader->GetRuntimeShader();
        // A text that failed to parse has been reported above. If it left no runtime shader, the
        // loop is skipped and the shader is returned without programs.
        for (int s = 0; runtime != nullptr && s < runtime->GetSubShaderCount(); ++s)
            for (int p = 0; p < runtime->GetSubShader(s).GetPassCount(); ++p)
                for (int stage : {kShaderStageVertex, kShaderStageFragment})
                {
                    VozoreVar::Program* program = PALVO_NEW(VozoreVar::Program, kMemShader, 1, stage);
                    program->AddSubProgram(new VozoreVar::SubProgram(kShaderGpuProgramGLES3, "x", 1, nullptr));
                    runtime->GetSubShader(s).GetPass(p).GetState().SetProgram(stage, program);
                    // Gives up the reference held since creation, leaving the program to the pass
                    // state it was just set on.
                    program->Release();
                }
        return shader;
    }
    Material* MakeMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        return material;
    }
    TestRenderer& AddRenderer(const std::string& name, const Vector3f& center, std::vector<Material*> slots)
    {
        // Each renderer is allocated on its own, so the returned reference stays valid when the
        // vector grows. A null material becomes ID 0 and keeps its place: with {a, nullptr, b}, b
        // is still slot 2.
        renderers.push_back(std::make_unique<TestRenderer>(name, center));
        TestRenderer& r = *renderers.back();
        for (Material* m : slots)
            r.materials.push_back(m != nullptr ? m->GetInstanceID() : 0);
        return r;
    }
    // Cull results holding every added renderer as visible, in order.
    CullResults& MakeResults(int renderPath = 1)
    {
        // Replaces earlier results, so a reference from a previous call is no longer valid.
        // Matrices and bounds are copied now, and a renderer moved later needs a new call.
        results = std::make_unique<CullResults>();
        results->parameters.renderPath = renderPath;
        for (const auto& r : renderers)
        {
            VisibleNode node{};
            node.renderer = r.get();
            node.worldMatrix = r->GetWorldMatrix();
            r->GetWorldAABB(node.worldAABB);
            node.localAABB = r->GetLocalAABB();
            node.transformType = r->GetTransformType();
            results->visibleNodes.push_back(node);
        }
        // No culling ran to set this, so it is marked by hand.
        results->valid = true;
        return *results;
    }
    // A camera on a game object at the origin looking along +z (its transform's forward).
    Camera* MakeSceneCamera(const char* name = "Camera")
    {
        // Builds the object in the order transform, camera, activation, then the load step called
        // by hand. The base fixture's cameraObject has no game object and is left as it is.
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        go->AddComponentInternal(camera);
        go->Activate();
        camera->OnAfterLoad(0);
        return camera;
    }

    RuntimeScene* scene = nullptr;
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    // Declared after the renderers, so it is also destroyed before them.
    std::unique_ptr<CullResults> results;
};
