// Shadow-map jobs of a sun over four cascades and of eight spots, all scheduled before any is
// waited for, on seven workers and without: the same casters, parts, cascade masks and matrices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Lighting/ShadowTestSupport.h"

namespace
{
// A box drawn with one material.
class MaterialBox : public BoxRenderer
{
public:
    MaterialBox(const Vector3f& center, int32_t material) : BoxRenderer(center, 0.25f, 0), m_Material(material) {}
    int GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int) const override { return m_Material; }

private:
    int32_t m_Material;
};

// What a finished job left in its header.
struct JobOutcome
{
    int32_t lightType = -1, width = 0, height = 0, cascadeCount = 0;
    std::vector<int64_t> casters;  // node index, mask, first and end part of each
    std::vector<int32_t> parts;  // sub-mesh and sub-shader of each
    std::vector<float> matrices;  // the four shadow matrices, then the five split distances
    bool operator==(const JobOutcome&) const = default;
};

class ShadowMapJobThreadTest : public ShadowTest
{
protected:
    void SetUp() override
    {
        ShadowTest::SetUp();
        GraphicsCapabilities& caps = GetGraphicsCaps();
        caps.videoMemoryMB = 1024.0f;
        caps.maxRenderTextureSize = caps.maxCubeMapSize = 4096;
        SetScreenSpaceShadows(true);
        Level().shadowCascades = 4;
        camera = MakeCamera("Camera");
        const std::string programs = "Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } }";
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        ASSERT_TRUE(shader->SetScript("Shader \"Test/Caster\" { SubShader { Pass { " + programs + " } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } " +
                                      programs + " } } }"));
        const int32_t material = Material::CreateMaterial(shader, 0)->GetInstanceID();
        // A 40 x 40 grid of boxes on the ground from 2 to 80 ahead, 2 apart.
        for (int row = 0; row < 40; ++row)
            for (int column = 0; column < 40; ++column)
            {
                boxes.push_back(std::make_unique<MaterialBox>(Vector3f(-39.0f + 2.0f * static_cast<float>(column), -2.0f,
                                                                       2.0f + 2.0f * static_cast<float>(row)),
                                                              material));
                GetRendererScene().AddRenderer(boxes.back().get());
            }
        // The sun turned 60 degrees about x shines along (0, -0.866, 0.5); the spots look straight
        // down onto the grid from 6 above it, 10 to 66 ahead.
        MakeShadowLight(kLightDirectional, Vector3f(0, 10, 0), Quaternionf(0.5f, 0, 0, 0.8660254f));
        for (int i = 0; i < 8; ++i)
        {
            Light* spot = MakeShadowLight(kLightSpot, Vector3f(-3.0f + static_cast<float>(i), 4.0f, 10.0f + 8.0f * static_cast<float>(i)),
                                          Quaternionf(kR, 0, 0, kR), 1, 10.0f);
            spot->GetLightData().m_SpotAngle = 60.0f;
            spot->GetLightData().Precalc();
        }
    }

    // Culls, schedules a job for every shadowed light and only then waits for them.
    std::vector<JobOutcome> RunJobs(int workers)
    {
        CreateJobQueue(workers);
        std::vector<JobOutcome> outcomes;
        {
            CullResults results;
            camera->Cull(results);
            EXPECT_TRUE(results.valid);
            const MinMaxAABB receivers(Vector3f(-40, -3, 0), Vector3f(40, -1, 82));
            std::vector<ShadowMapJobHeader*> headers;
            for (const ActiveLight& light : results.activeLights->lights)
                if (light.shadowCasterEntry != nullptr)
                    headers.push_back(PrepareShadowMapJob(results, light, receivers));
            for (ShadowMapJobHeader* header : headers)
            {
                JobOutcome o;
                if (header != nullptr)
                {
                    SyncJobFence(header->fence);
                    o.lightType = header->lightType;
                    o.width = header->width;
                    o.height = header->height;
                    o.cascadeCount = header->cascadeCount;
                    for (const ShadowCasterData& c : header->casters)
                        o.casters.insert(o.casters.end(), {c.nodeIndex, c.mask, c.firstPart, c.endPart});
                    for (const ShadowCasterPartData& p : header->parts)
                        o.parts.insert(o.parts.end(), {p.subMeshIndex, p.subShaderIndex});
                    for (const Matrix4x4f& m : header->shadowMatrices)
                        o.matrices.insert(o.matrices.end(), m.m_Data, m.m_Data + 16);
                    o.matrices.insert(o.matrices.end(), header->splitDistances, header->splitDistances + 5);
                    ReleaseShadowMapJob(header);
                }
                outcomes.push_back(o);
            }
            SyncJobFence(results.lightListFence);
            results.shadowCasters.clear();
        }
        DestroyJobQueue();
        return outcomes;
    }

    Camera* camera = nullptr;
};

TEST_F(ShadowMapJobThreadTest, NineJobsGiveTheSameMapsWithAndWithoutWorkers)
{
    // The engine's allocators, as at start-up: job records are freed on the workers.
    SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(0);
    const std::vector<JobOutcome> alone = RunJobs(0);
    const std::vector<JobOutcome> workers = RunJobs(7);
    GetMemoryManager().ThreadCleanup();
    ASSERT_EQ(alone.size(), 9u);
    ASSERT_EQ(workers.size(), 9u);
    for (size_t i = 0; i < alone.size(); ++i)
    {
        EXPECT_FALSE(alone[i].casters.empty()) << i;
        EXPECT_EQ(alone[i].parts.size(), alone[i].casters.size() / 2) << i << ": one part, two numbers, per caster";
        EXPECT_TRUE(workers[i] == alone[i]) << i;
    }
    // The sun's casters spread over its four cascades: some reach only some of them.
    int suns = 0;
    for (const JobOutcome& o : alone)
    {
        EXPECT_EQ(o.lightType, o.cascadeCount == 4 ? kLightDirectional : kLightSpot);
        if (o.lightType != kLightDirectional)
            continue;
        ++suns;
        int masks = 0;  // bit m: some caster has mask m
        for (size_t c = 1; c < o.casters.size(); c += 4)
            masks |= 1 << o.casters[c];
        EXPECT_NE(masks & ~1 & ~(1 << 15), 0);
    }
    EXPECT_EQ(suns, 1);
}
}  // namespace
