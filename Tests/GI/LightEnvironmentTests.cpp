// Realtime lights and the ambient environment on their way into the solver, and what the solver
// makes of them: the light hashes and set, the kit's light records, the environment's hash and
// faces, the direct light on clusters and the environment on texels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Radiosity/RadiosityLights.h"
#include "Platform/Radiosity/RadiositySolver.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/GI/Enlighten/GILights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/GI/GITestSupport.h"

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The axis must have unit length, or the result is no pure rotation. A light shines along its
// local +z, so AxisAngle(1, 0, 0, 1.5707964) turns (0, 0, 1) into (0, -1, 0) and points it
// straight down.
Quaternionf AxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f);
    Quaternionf q;
    q.x = x * s;
    q.y = y * s;
    q.z = z * s;
    q.w = std::cos(radians * 0.5f);
    return q;
}

class GILightTest : public GIRuntimeTest
{
protected:
    void SetUp() override
    {
        GIRuntimeTest::SetUp();
        render = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
        render->ResetToDefaults();
        SetManagerByIndex(kRenderSettings, render);
    }
    void TearDown() override
    {
        // The slot is emptied before the base teardown, the reverse of SetUp, so it does not name
        // the settings while the rest is taken down.
        SetManagerByIndex(kRenderSettings, nullptr);
        GIRuntimeTest::TearDown();
    }
    // The floor and the wall in the solver.
    void LoadScene()
    {
        const std::string gi = folder / "GI/Main";
        // The files are named by the radiosity hashes that the mapping lists, so both must be in
        // place before SyncSceneGI is given the folder.
        WriteBlocks(gi);
        MapBothSystems();
        manager->SyncSceneGI(gi);
        // ASSERT returns from this helper alone: after a failed load the calling test still runs
        // on.
        ASSERT_EQ(manager->GetSystemCount(), 2u);
    }
    Light* AddLight(int type, const Vector3f& position = Vector3f(0, 0, 0), const Quaternionf& rotation = Quaternionf())
    {
        Transform* t = Make("L");
        t->SetLocalPosition(position);
        t->SetLocalRotation(rotation);
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        light->GetLightData().m_Type = type;
        t->GetGameObject().AddComponentInternal(light);
        // Comes last so that it runs on a light that already has its type, place and game object.
        light->OnAfterLoad(0);
        return light;
    }
    std::vector<float> FloorInputLighting()
    {
        std::vector<float> rgb;
        // The vector is a local, so the flush has to stand between the request and the return:
        // nothing may still be writing to it once it is handed back.
        manager->GetUpdateManager()->CopyInputLighting(ToGuid(TwoSystems().input[0]), &rgb);
        manager->GetUpdateManager()->Flush();
        return rgb;
    }
    int SolverLights()
    {
        // The count is read after a flush so that it includes what the last Update handed over.
        manager->GetUpdateManager()->Flush();
        return manager->GetUpdateManager()->GetLightCount();
    }

    TestFolder folder;
    RenderSettings* render = nullptr;
};
}  // namespace

TEST_F(GILightTest, FalloffTableAndSpotRecordHoldTheEngineValues)
{
    const Radiosity::FalloffTable& table = manager->GetGIFalloffTable();
    EXPECT_EQ(&table, &manager->GetGIFalloffTable());  // made once
    // Entries run inwards: 8 stands at normalised distance 0.25 and 9 nearer the light at 0.218,
    // so the values grow with the index. Entry 8 fits 1 / (1 + 25 d^2): 1 / (1 + 25 x 0.0625) =
    // 0.390244.
    const struct
    {
        int entry;
        float value;
    } entries[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.07932f}, {3, 0.122807f}, {8, 0.390244f}, {14, 0.886878f}, {15, 1.0f}};
    for (const auto& e : entries)
        EXPECT_NEAR(table.values[e.entry], e.value, 2e-5f) << e.entry;
    // Linear between entries in normalised distance: halfway from entry 8 (0.25) to 9.
    EXPECT_NEAR(table.Evaluate((0.25f + 0.21821789f) / 2), (table.values[8] + table.values[9]) / 2, 1e-5f);
    EXPECT_EQ(table.Evaluate(1.0f), 0.0f);
    // NaN compares false with every number, so a range check written the wrong way round would let
    // it through to the table index; the required answer is 0.
    EXPECT_EQ(table.Evaluate(kNaN), 0.0f);

    Light* spot = AddLight(kLightSpot, Vector3f(1, 2, 3));
    spot->GetLightData().m_SpotAngle = 30.0f;
    spot->GetLightData().m_Color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    Radiosity::InputLight record;
    ASSERT_TRUE(BuildGIInputLight(HashOf(7, 9), *spot, table, record));
    EXPECT_EQ(record.type, Radiosity::Spotlight);
    // The record takes the full cone in radians, not half of it: 30 x pi / 180 = 0.5235988.
    EXPECT_NEAR(record.coneAngle, 0.5235988f, 1e-6f);
    EXPECT_NEAR(record.innerAngle, 0.3805f, 1e-4f);
    // The colour arrives in linear space: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4 = 0.21404 and
    // 0.25 becomes 0.050876, while 1 stays 1.
    EXPECT_NEAR(record.colour[0], 0.21404f, 1e-5f);
    EXPECT_NEAR(record.colour[1], 0.050876f, 1e-5f);
    EXPECT_NEAR(record.colour[2], 1.0f, 1e-6f);
    EXPECT_NEAR(record.colour[3], 1.0f, 1e-6f);
    EXPECT_EQ(record.position[0], 1.0f);
    EXPECT_EQ(record.position[3], 1.0f);
    EXPECT_EQ(record.guid, ToGuid(HashOf(7, 9)));
    EXPECT_EQ(record.falloff.values[8], table.values[8]);

    // A directional light has no position and its own field at -1; area lights make no record.
    Light* sun = AddLight(kLightDirectional, Vector3f(4, 5, 6));
    ASSERT_TRUE(BuildGIInputLight(HashOf(1, 1), *sun, table, record));
    EXPECT_EQ(record.type, Radiosity::DirectionalLight);
    EXPECT_EQ(record.directionalField, -1.0f);
    // The record is reused and held the spot's x of 1 until now, so 0 shows that the build
    // overwrites the position instead of leaving it, and that the sun's own 4 is not copied.
    EXPECT_EQ(record.position[0], 0.0f);
    EXPECT_EQ(record.direction[2], 1.0f);
    Light* area = AddLight(kLightArea);
    EXPECT_FALSE(BuildGIInputLight(HashOf(1, 2), *area, table, record));
}

TEST_F(GILightTest, OnlyRealtimeAndMixedLightsOfActiveObjectsTakePart)
{
    // By m_Lightmapping, 4 and 0 take part while 2 and 1 do not; an area light stays out even with
    // 4 or 0.
    const struct
    {
        int type, lightmapping;
        bool taken;
    } table[] = {{kLightPoint, 4, true}, {kLightPoint, 0, true}, {kLightPoint, 2, false}, {kLightPoint, 1, false},
        {kLightArea, 4, false}, {kLightArea, 0, false}};
    for (const auto& row : table)
    {
        Light* light = AddLight(row.type);
        light->GetLightData().m_Lightmapping = row.lightmapping;
        std::vector<Light*> taken;
        CollectGILights(4, taken);
        EXPECT_EQ(taken.size(), row.taken ? 1u : 0u) << row.type << " / " << row.lightmapping;
        // Takes this row's light out again, or the next row would count it along with its own.
        light->GetGameObject().Deactivate(0);
    }
    Light* off = AddLight(kLightPoint);
    off->SetEnabled(false);
    Light* inactive = AddLight(kLightPoint);
    inactive->GetGameObject().Deactivate(0);
    std::vector<Light*> taken;
    // The lights of the rows above are inactive by now, so the empty list speaks for the disabled
    // light and the inactive object.
    CollectGILights(4, taken);
    EXPECT_TRUE(taken.empty());
}

TEST_F(GILightTest, HashFollowsWhatTheSolverUses)
{
    Light* sun = AddLight(kLightDirectional, Vector3f(0, 3, 0));
    const Hash128 h = ComputeGILightHash(*sun);
    Transform& t = *static_cast<Transform*>(sun->GetGameObject().FindTransform());
    t.SetLocalPosition(Vector3f(10, -4, 2));
    EXPECT_EQ(ComputeGILightHash(*sun), h);  // a directional light has no place
    t.SetLocalRotation(AxisAngle(1, 0, 0, 0.5f));
    EXPECT_NE(ComputeGILightHash(*sun), h);

    // Far away or NaN places hash as the clamped and zeroed values, the same every time.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e30f, kNaN, -1e30f, 1};
    float clamped[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3e9f, 0, -3e9f, 1};
    EXPECT_EQ(QuantisedMatrixHash(matrix), QuantisedMatrixHash(clamped));
    Light* far = AddLight(kLightPoint, Vector3f(1e30f, 0, 0));
    Light* nan = AddLight(kLightPoint, Vector3f(kNaN, 0, 0));
    EXPECT_EQ(ComputeGILightHash(*far), ComputeGILightHash(*far));
    EXPECT_EQ(ComputeGILightHash(*nan), ComputeGILightHash(*nan));
    // The two stay apart after the clean-up: x is 3e9 for the far light and 0 for the NaN one.
    EXPECT_NE(ComputeGILightHash(*far), ComputeGILightHash(*nan));
}

TEST_F(GILightTest, AChangedLightLeavesUnderItsOldHashAndEntersUnderItsNew)
{
    LoadScene();
    // Hangs 3 above the floor's middle, (-2, 0, 4), and shines straight down on it.
    Light* spot = AddLight(kLightSpot, Vector3f(-2, 3, 4), AxisAngle(1, 0, 0, 1.5707964f));
    manager->Update();
    ASSERT_EQ(manager->GetLightSet().size(), 1u);
    const Hash128 before = manager->GetLightSet()[0].hash;
    EXPECT_EQ(manager->GetLightSet()[0].instanceID, spot->GetInstanceID());
    EXPECT_EQ(SolverLights(), 1);

    spot->SetColor(ColorRGBAf(0, 1, 0, 1));
    manager->Update();
    ASSERT_EQ(manager->GetLightSet().size(), 1u);
    // The hash is the light's key in the solver, so a new colour means a new entry. The count of 1
    // below shows that the old entry went: had it stayed, there would be 2.
    EXPECT_NE(manager->GetLightSet()[0].hash, before);
    EXPECT_EQ(SolverLights(), 1);

    // Bounce 0: in the set, never in the solver, and nothing said.
    Light* quiet = AddLight(kLightPoint, Vector3f(-2, 1, 4));
    quiet->SetBounceIntensity(0.0f);
    // Emptied here so that the check below covers just the update that meets the bounce 0 light.
    LoggedLines().clear();
    manager->Update();
    EXPECT_EQ(manager->GetLightSet().size(), 2u);
    EXPECT_EQ(SolverLights(), 1);
    EXPECT_TRUE(LoggedLines().empty());

    // Disabled lights leave the next frame.
    spot->SetEnabled(false);
    quiet->SetEnabled(false);
    manager->Update();
    EXPECT_TRUE(manager->GetLightSet().empty());
    EXPECT_EQ(SolverLights(), 0);

    // Lights at 1e30 and NaN: no report, and an unchanged frame changes nothing.
    AddLight(kLightPoint, Vector3f(1e30f, 0, 0));
    AddLight(kLightPoint, Vector3f(kNaN, kNaN, kNaN));
    manager->Update();
    // A copy, not a reference: the next Update may rewrite the manager's own set, and the
    // comparison would then be of the set with itself.
    const std::vector<GILightRecord> set = manager->GetLightSet();
    manager->Update();
    ASSERT_EQ(manager->GetLightSet().size(), 2u);
    // Compared by index, so the order of the set has to hold between unchanged frames as well as
    // the hashes.
    EXPECT_EQ(manager->GetLightSet()[0].hash, set[0].hash);
    EXPECT_EQ(manager->GetLightSet()[1].hash, set[1].hash);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(GILightTest, DirectLightOnClustersIsCosineWeightedAndShadowed)
{
    LoadScene();
    // Shining along (sin 60, -cos 60, 0): 60 degrees from the floor's normal, away from the wall.
    Light* sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), AxisAngle(0.5f, 0.8660254f, 0, 1.5707964f));
    manager->Update();
    std::vector<float> rgb = FloorInputLighting();
    ASSERT_FALSE(rgb.empty());
    for (size_t i = 0; i < rgb.size(); ++i)
        EXPECT_NEAR(rgb[i], 0.5f, 1e-4f) << i;
    // Switched off, or its 0.5 would hide whether the lamp reaches the floor.
    sun->SetEnabled(false);

    // A point light behind the wall, level with its middle, lights none of the floor; in front
    // of it, every cluster.
    Light* lamp = AddLight(kLightPoint, Vector3f(-2, 0.5f, 6));
    manager->Update();
    rgb = FloorInputLighting();
    ASSERT_FALSE(rgb.empty());
    for (float v : rgb)
        EXPECT_EQ(v, 0.0f);
    // Now on the floor's side of the wall and above its middle, with nothing in between.
    static_cast<Transform*>(lamp->GetGameObject().FindTransform())->SetLocalPosition(Vector3f(-2, 0.5f, 4));
    manager->Update();
    rgb = FloorInputLighting();
    for (size_t i = 0; i < rgb.size(); ++i)
        EXPECT_GT(rgb[i], 0.0f) << i;
}

TEST_F(GILightTest, AmbientHashDecidesWhenTheEnvironmentIsRebuilt)
{
    // Flat black still hashes: the intensity, then the constant.
    render->m_AmbientMode = 3;
    render->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    render->m_AmbientIntensity = 1.0f;
    Hash128 expected;
    const float one = 1.0f;
    const uint32_t constant = 0x0C02C18Au;
    // The second call continues from the first one's result, so the order counts: swapping
    // intensity and constant would give another hash.
    SpookyHashInto(expected, &one, 4);
    SpookyHashInto(expected, &constant, 4);
    EXPECT_EQ(ComputeAmbientHash(*render, false), expected);
    // Intensity 0: no environment.
    render->m_AmbientIntensity = 0.0f;
    // An invalid hash is the sign for no environment, which is why black at intensity 1 must still
    // have a valid one.
    EXPECT_FALSE(ComputeAmbientHash(*render, false).IsValid());

    // The colour space counts once there is a colour.
    render->m_AmbientIntensity = 1.0f;
    render->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
    EXPECT_NE(ComputeAmbientHash(*render, false), ComputeAmbientHash(*render, true));

    // Trilight: only the ground colour changed still changes it.
    render->m_AmbientMode = 1;
    // The reference for two checks: the changed ground colour just below, and the skybox mode
    // further down.
    const Hash128 tri = ComputeAmbientHash(*render, false);
    render->m_AmbientGroundColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    EXPECT_NE(ComputeAmbientHash(*render, false), tri);

    // A skybox: its tint and the sun count, nothing else of the scene.
    Material* sky = NewObjectWithInstanceID<Material>(kMemBaseObject);
    sky->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Tint")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    render->m_SkyboxMaterial = sky;
    render->m_AmbientMode = 0;
    const Hash128 skybox = ComputeAmbientHash(*render, false);
    EXPECT_NE(skybox, tri);
    // An object added between two hashes of the same settings; the hash must not notice it.
    Transform* camera = Make("Main Camera");
    camera->SetLocalPosition(Vector3f(5, 5, 5));
    EXPECT_EQ(ComputeAmbientHash(*render, false), skybox);
    sky->GetSavedPropertiesForWriting().m_Colors[FastPropertyName::FromString("_Tint")] = ColorRGBAf(0.6f, 0.5f, 0.5f, 0.5f);
    EXPECT_NE(ComputeAmbientHash(*render, false), skybox);
}

TEST_F(GILightTest, EnvironmentFacesFromTheAmbientColours)
{
    LoadScene();
    render->m_AmbientMode = 3;
    render->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    render->m_AmbientIntensity = 1.0f;
    manager->Update();
    // In bytes: 6 faces x 64 texels x 4 floats x 4 bytes = 6144, which makes 1536 floats, or 256
    // for a face.
    ASSERT_EQ(manager->GetEnvironmentBufferSize(), 6144);
    const float* buffer = manager->GetEnvironmentBuffer();
    for (int i = 0; i < 6144 / 4; i += 4)
    {
        EXPECT_EQ(buffer[i] + buffer[i + 1] + buffer[i + 2], 0.0f);
        EXPECT_EQ(buffer[i + 3], 1.0f);
    }
    manager->GetUpdateManager()->Flush();
    // Black still counts as an environment in the solver; the end of this test shows intensity 0
    // taking it away.
    EXPECT_EQ(manager->GetUpdateManager()->GetEnvironmentCount(), 1);

    // Trilight faces: 0, 1, 4, 5 the equator, 2 the sky, 3 the ground, through 8-bit texels.
    render->m_AmbientMode = 1;
    render->m_AmbientSkyColor = ColorRGBAf(1, 0, 0, 1);
    render->m_AmbientEquatorColor = ColorRGBAf(0, 1, 0, 1);
    render->m_AmbientGroundColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    manager->Update();
    // Fetched again after each Update, so the test does not rely on the buffer staying at one
    // address.
    buffer = manager->GetEnvironmentBuffer();
    // Texels lie face after face with four floats each. Blue of texel 37 on face 3 is float (3 x
    // 64 + 37) x 4 + 2 = 918.
    auto texel = [&](int face, int t, int k) { return buffer[(face * 64 + t) * 4 + k]; };
    // The 8-bit step shows: 0.5 converted directly would be 0.21404, off by 0.0018 and far outside
    // the tolerance of 1e-4.
    const float half = 0.21586f;  // 128 / 255 to linear
    const float want[6][3] = {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {half, half, half}, {0, 1, 0}, {0, 1, 0}};
    for (int f = 0; f < 6; ++f)
        for (int t : {0, 37, 63})
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(texel(f, t, k), want[f][k], 1e-4f) << f << " " << t << " " << k;
    // Keeps the old floats by value, since the next Update may write into the same buffer.
    std::vector<float> old(buffer, buffer + 6144 / 4);
    render->m_AmbientGroundColor = ColorRGBAf(0, 0, 1, 1);
    manager->Update();
    buffer = manager->GetEnvironmentBuffer();
    for (int f = 0; f < 6; ++f)
    {
        // Each face is 256 floats, and the ground colour feeds face 3, so that one must differ and
        // the other five must match exactly.
        const bool same = std::equal(old.begin() + f * 256, old.begin() + (f + 1) * 256, buffer + f * 256);
        EXPECT_EQ(same, f != 3) << f;
    }

    // Intensity 0 clears the solver's environment.
    render->m_AmbientIntensity = 0.0f;
    manager->Update();
    EXPECT_FALSE(manager->GetEnvironmentHash().IsValid());
    manager->GetUpdateManager()->Flush();
    EXPECT_EQ(manager->GetUpdateManager()->GetEnvironmentCount(), 0);
}

namespace
{
// A lone open floor of 4 x 4 texels and its blocks read back, for the solver alone.
struct LoneFloor
{
    // U x V is (0, 0, 1) x (1, 0, 0) = (0, 1, 0), so the floor faces up. A constructor cannot use
    // ASSERT, which returns a value-less result, so failures are recorded with EXPECT and the
    // tests check the pointers.
    LoneFloor()
    {
        Radiosity::PrecomputeScene scene;
        Radiosity::PrecomputeSystem floor;
        floor.guid = ToGuid(HashOf(0xF1, 0));
        floor.outputWidth = floor.outputHeight = 4;
        Radiosity::PrecomputeQuad q;
        q.origin = {0, 0, 0};
        q.edgeU = {0, 0, 1};
        q.edgeV = {1, 0, 0};
        q.albedo[0] = q.albedo[1] = q.albedo[2] = 1;
        q.texelWidth = q.texelHeight = 4;
        floor.quads.push_back(q);
        scene.systems.push_back(floor);
        std::string error;
        EXPECT_TRUE(Radiosity::Precompute(scene, blocks, error)) << error;
        const Radiosity::PrecomputedSystem& b = blocks.systems[0];
        Radiosity::MemoryStream c(b.core.data(), b.core.size()), i(b.inputWorkspace.data(), b.inputWorkspace.size()),
            v(b.visibility.data(), b.visibility.size()), m(b.materials.data(), b.materials.size());
        core = Radiosity::ReadSystemCore(c, Radiosity::kCoreSectionEnvironment);
        input = Radiosity::ReadInputWorkspace(i);
        visibility = Radiosity::ReadVisibilityData(v);
        materials = Radiosity::ReadMaterialData(m);
    }
    // The object owns the four blocks read above and frees them here. It must not be copied, as
    // both copies would free the same pointers.
    ~LoneFloor()
    {
        Radiosity::FreeBlock(core);
        Radiosity::FreeBlock(input);
        Radiosity::FreeBlock(visibility);
        Radiosity::FreeBlock(materials);
    }
    Radiosity::PrecomputedScene blocks;
    Radiosity::SystemCore* core = nullptr;
    Radiosity::InputWorkspace* input = nullptr;
    Radiosity::VisibilityData* visibility = nullptr;
    Radiosity::MaterialData* materials = nullptr;
};
}  // namespace

TEST_F(GIRuntimeTest, AnOpenFloorUnderAUniformEnvironmentGetsIt)
{
    // Declared before the kit, so it is destroyed after it: the system is built on these blocks
    // and they have to outlast it.
    LoneFloor floor;
    ASSERT_NE(floor.core, nullptr);
    Radiosity::UpdateManagerProperties properties;
    // Without worker threads the results can be read straight after Update, with no flush.
    properties.multithreaded = false;
    Radiosity::CpuUpdateManager kit(properties);
    Radiosity::CpuSystem* system = kit.AllocateSystem(floor.core, floor.input, floor.visibility, floor.materials, 0);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(kit.AddSystem(system));
    const Radiosity::Guid environment = ToGuid(HashOf(0, 8));
    kit.SetEnvironmentParameter(system->GetGuid(), environment);
    // 6 faces of 2 x 2 texels with 4 floats each, matching the resolution 2 passed below.
    std::vector<float> faces(6 * 4 * 4, 0.0f);
    // Three different values reveal swapped channels, and 2.0 reveals a clamp at 1.
    const float L[3] = {0.0331f, 0.5f, 2.0f};
    for (size_t t = 0; t < faces.size(); t += 4)
    {
        faces[t] = L[0];
        faces[t + 1] = L[1];
        faces[t + 2] = L[2];
        faces[t + 3] = 1;
    }
    // A resolution of 0 is refused, although the same data is accepted with 2.
    EXPECT_FALSE(kit.UpdateEnvironment(environment, 0, faces.data()));
    ASSERT_TRUE(kit.UpdateEnvironment(environment, 2, faces.data()));
    kit.EnvironmentChanged();
    kit.Update();
    // Nothing hides the sky from any of the 4 x 4 texels, so each one's value is the environment's
    // own L, with no factor of pi left in it.
    for (uint32_t t = 0; t < 16; ++t)
    {
        float rgb[3];
        system->GetTexelValue(t, rgb);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[k], L[k], 1e-5f) << t << " " << k;
    }
    // With its environment cleared the floor has no light source left, so the next Update must
    // bring the texel back to 0 instead of keeping the old value.
    kit.ClearEnvironment(environment);
    kit.Update();
    float rgb[3];
    system->GetTexelValue(5, rgb);
    EXPECT_EQ(rgb[1], 0.0f);
    kit.Shutdown();
}

TEST_F(GIRuntimeTest, AProbeInAUniformEnvironmentTakesItAsItsConstantTerm)
{
    Radiosity::PrecomputeScene scene;
    Radiosity::PrecomputeProbeSet set;
    set.guid = ToGuid(HashOf(0x9B, 0));
    set.positions.push_back({0, 1, 0});
    // The scene holds no systems, so the environment is the probe's one source of light.
    scene.probeSets.push_back(set);
    Radiosity::PrecomputedScene blocks;
    std::string error;
    ASSERT_TRUE(Radiosity::Precompute(scene, blocks, error)) << error;
    Radiosity::MemoryStream stream(blocks.probeSets[0].data(), blocks.probeSets[0].size());
    Radiosity::ProbeSetCore* core = Radiosity::ReadProbeSetCore(stream);
    ASSERT_NE(core, nullptr);

    Radiosity::UpdateManagerProperties properties;
    properties.multithreaded = false;
    Radiosity::CpuUpdateManager kit(properties);
    // Handed to the probe set as the place for its results, so it has to live until the kit is
    // shut down: 3 channels x 4 coefficients.
    float output[12] = {};
    Radiosity::ProbeSet* probes = kit.AllocateProbeSet(core, output, 1);
    ASSERT_TRUE(kit.AddProbeSet(probes));
    const Radiosity::Guid environment = ToGuid(HashOf(0, 8));
    kit.SetEnvironmentParameter(probes->GetGuid(), environment);
    // One texel for each of the 6 faces. The fill with 1 also sets the fourth float, which the
    // loop leaves alone.
    std::vector<float> faces(6 * 4, 1.0f);
    for (int f = 0; f < 6; ++f)
    {
        faces[f * 4] = 0.25f;
        faces[f * 4 + 1] = 0.5f;
        faces[f * 4 + 2] = 2.0f;
    }
    ASSERT_TRUE(kit.UpdateEnvironment(environment, 1, faces.data()));
    kit.Update();
    // (constant, three first-order terms) per channel: the constant alone, so every normal sees L.
    const float want[12] = {0.25f, 0, 0, 0, 0.5f, 0, 0, 0, 2.0f, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(output[i], want[i], 1e-6f) << i;
    // The kit goes first, because its probe set was allocated over the core that is freed next.
    kit.Shutdown();
    Radiosity::FreeBlock(core);
}

TEST_F(GILightTest, AlbedoNeedsAGraphicsDeviceAndKeepsTheOldData)
{
    LoadScene();
    RadiosityData* data = manager->FindSystemData(TwoSystems().input[0]);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetAlbedoTextureData(), nullptr);
    const size_t bytes = static_cast<size_t>(data->systemCore->albedoWidth) * data->systemCore->albedoHeight * 4;
    // A pattern that the refused update must leave untouched; the first and last byte are checked
    // for it below.
    std::memset(data->albedoTextureData, 0x5A, bytes);
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    LoggedLines().clear();
    EXPECT_FALSE(manager->UpdateSystemAlbedoAndEmission(TwoSystems().input[0], true, false));
    // Put back before the ASSERT that follows: a failing ASSERT leaves the test, and teardown
    // would then run without a device.
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0], "Error: Global Illumination requires a graphics device to render albedo.");
    EXPECT_EQ(data->albedoTextureData[0], 0x5A);
    EXPECT_EQ(data->albedoTextureData[bytes - 1], 0x5A);
    // A GUID the solver does not hold has no data to update.
    EXPECT_FALSE(manager->UpdateSystemAlbedoAndEmission(HashOf(0xBAD, 0), true, false));
}

TEST_F(GILightTest, MaterialImagesReplaceTheClustersAlbedoAndEmission)
{
    LoadScene();
    render->m_AmbientIntensity = 0.0f;  // no environment: the wall's light alone
    manager->Update();
    AtlasedSystem* floor = manager->FindSystem(TwoSystems().input[0]);
    AtlasedSystem* wall = manager->FindSystem(TwoSystems().input[1]);
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(wall, nullptr);
    float before[3];
    // Texel 60 is column 4 of row 7 in the 8 wide output. The wall emits red alone, so red arrives
    // and green is exactly 0.
    floor->GetTexelValue(60, before);
    ASSERT_GT(before[0], 0.05f);
    EXPECT_EQ(before[1], 0.0f);

    // The wall's images: black albedo, covered everywhere, emitting green instead of red.
    std::vector<uint8_t> albedo(8 * 6 * 4, 0), emission(8 * 6 * 4, 0);
    // Four bytes per texel: alpha 255 in the albedo marks the texel as covered, and byte 1 of the
    // emission is green.
    for (size_t t = 0; t < albedo.size(); t += 4)
    {
        albedo[t + 3] = 255;
        emission[t + 1] = 255;
    }
    Radiosity::CpuUpdateManager& kit = *manager->GetUpdateManager();
    // The wall is 8 x 6, so an image of height 5 is refused.
    EXPECT_FALSE(kit.SetMaterialImages(*wall, albedo.data(), emission.data(), 8, 5));
    ASSERT_TRUE(kit.SetMaterialImages(*wall, albedo.data(), emission.data(), 8, 6));
    manager->Update();
    float after[3];
    floor->GetTexelValue(60, after);
    EXPECT_EQ(after[0], 0.0f);
    // Byte 255 is an emission of 1, the strength the red had, so green must now arrive as strongly
    // as red did before.
    EXPECT_NEAR(after[1], before[0], 1e-4f);

    // A core whose albedo texel names a cluster past its clusters is refused whole.
    const Radiosity::PrecomputedSystem& blocks = TwoSystems().blocks.systems[0];
    Radiosity::MemoryStream in(blocks.core.data(), blocks.core.size());
    Radiosity::SystemCore* core = Radiosity::ReadSystemCore(in, Radiosity::kCoreSectionAlbedoClusters);
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->albedoClusters.Size(), 64u);
    EXPECT_EQ(core->albedoClusters[9], 9u);  // texel (1, 1) on cluster (1, 1) of the 8 x 8
    // Valid indices end at clusterCount - 1, so this is the first one out of range. Writing
    // accepts it, which leaves the refusal to the read.
    core->albedoClusters[5] = core->clusterCount;
    Radiosity::MemoryStream out;
    ASSERT_TRUE(Radiosity::WriteSystemCore(out, *core));
    // The stream holds its own bytes, so the core can go before they are read back.
    Radiosity::FreeBlock(core);
    Radiosity::MemoryStream back(out.GetBytes().data(), out.GetBytes().size());
    EXPECT_EQ(Radiosity::ReadSystemCore(back, Radiosity::kCoreSectionAlbedoClusters), nullptr);
}
