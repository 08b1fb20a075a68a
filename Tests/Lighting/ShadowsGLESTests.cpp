// Shadows through the whole camera render on the GLES device of real headless contexts, read back:
// a unit box on a ground slab, lit by a spot, a point (cube map) or a directional light (one, two
// or four cascades, screen-space collection on and off, close and stable fit) at strength 0.75.
// Each picture with shadows is compared with the same one without: ground the box shadows reads a
// quarter of its light, everything else is unchanged. Which ground is in shadow is worked out
// here by tracing rays from the camera's pixels, past the box, to the light.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/GfxDeviceStats.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/RenderLoops/ScreenSpaceShadows.h"
#include "Runtime/Lighting/ShadowCasterDrawing.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Lighting/ShadowSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Lighting/LightingGLESFixture.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The picture is square, so Classify can use one tangent for both the horizontal and the vertical
// half angle.
constexpr int kSize = 128;
const float kR = 0.70710678f;

// The camera at (0, 6, -6) looking 45 degrees down at the origin, 60 degrees high and wide.
const Vector3f kCameraPosition(0, 6, -6);
// Unit length, and perpendicular to the up vector: the dot product is -0.5 + 0.5 = 0. Classify
// relies on this when it builds ray directions from the three axes.
const Vector3f kCameraForward(0, -kR, kR);
const Vector3f kCameraUp(0, kR, kR);
const Vector3f kCameraRight(1, 0, 0);

// Classify returns the last four only. kPixelMixed is ClassifyPixel's own value, both for "no
// sample seen yet" and for "samples disagree".
enum PixelKind
{
    kPixelMixed,
    kPixelBackground,
    kPixelBox,
    kPixelLitGround,
    kPixelShadowedGround,
};

// Where a ray leaves and enters the box [-0.5, 0.5] x [0, 1] x [-0.5, 0.5]; false when it misses.
bool RayHitsBox(const Vector3f& origin, const Vector3f& direction, float maxT, float& hit)
{
    const float lo[3] = {-0.5f, 0.0f, -0.5f}, hi[3] = {0.5f, 1.0f, 0.5f};
    // The stretch of the ray still inside the slabs tested so far; each axis can only shorten it.
    // From the ground at (1, 0, 0) along (-0.8, 0.6, 0), x leaves 0.625..1.875 and y cuts that to
    // 0.625..1.667, so the ray hits at 0.625.
    float t0 = 0.0f, t1 = maxT;
    for (int a = 0; a < 3; ++a)
    {
        // A ray parallel to this pair of faces is between them for its whole length or not at all,
        // so the origin alone decides. This also keeps a near-zero divisor out of the divisions
        // below.
        if (std::fabs(direction[a]) < 1e-9f)
        {
            if (origin[a] < lo[a] || origin[a] > hi[a])
                return false;
            continue;
        }
        float near = (lo[a] - origin[a]) / direction[a], far = (hi[a] - origin[a]) / direction[a];
        // With a negative direction the ray meets the high face first, so the two distances come
        // out in reverse order.
        if (near > far)
            std::swap(near, far);
        t0 = std::fmax(t0, near);
        t1 = std::fmin(t1, far);
        // Only an interval that has turned inside out is a miss; a ray that just touches an edge,
        // with both ends equal, still hits. A box behind the origin also ends here, because its
        // far distance is below the starting 0.
        if (t0 > t1)
            return false;
    }
    // Stays 0 when the origin is already inside the box. On a miss the caller's value is left
    // untouched.
    hit = t0;
    return true;
}

// One value goes both to MakeLight, which puts the light in the scene, and to Classify, which
// traces rays to it. That keeps the rendered shadow and the expected one in step.
struct ShadowLight
{
    int type;
    Vector3f position;  // local lights
    Vector3f forward;  // directional lights: where the light goes
};

// What a point of the picture shows: ndc in -1..1 with y up.
PixelKind Classify(float x, float y, const ShadowLight& light)
{
    // Half of the 60 degree view, about 0.577: at x = 1 the ray leans that far to the right for
    // each unit forward.
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    Vector3f direction = kCameraForward + kCameraRight * (x * t) + kCameraUp * (y * t);
    // Unit length makes the ray parameters real distances, so the box hit and the ground hit below
    // can be compared directly.
    direction = direction / Magnitude(direction);
    float boxHit = 0.0f;
    const bool box = RayHitsBox(kCameraPosition, direction, 1e9f, boxHit);
    // A level or rising ray never reaches the ground plane, and returning here keeps a zero out of
    // the division below.
    if (direction.y >= 0.0f)
        return box ? kPixelBox : kPixelBackground;
    // Distance to the plane y = 0. In the middle of the picture direction.y is -0.7071, which
    // gives 6 / 0.7071 = 8.485 and lands on the origin.
    const float groundT = -kCameraPosition.y / direction.y;
    if (box && boxHit < groundT)
        return kPixelBox;
    const Vector3f ground = kCameraPosition + direction * groundT;
    // The slab reaches 5 units from the origin along x and z; past its edge the ray shows the
    // clear colour.
    if (std::fabs(ground.x) > 5.0f || std::fabs(ground.z) > 5.0f)
        return kPixelBackground;
    float hit = 0.0f;
    // The sun has no position that matters, so the ray runs back against its direction without a
    // real limit. The distance found is not used, only whether there is a hit.
    if (light.type == kLightDirectional)
        return RayHitsBox(ground, -light.forward, 1e9f, hit) ? kPixelShadowedGround : kPixelLitGround;
    // A spot's cone and a light's range are not tested. Ground they leave black reads 0 with and
    // without shadows, and a quarter of 0 is still 0, so either answer passes the comparison.
    const Vector3f toLight = light.position - ground;
    const float length = Magnitude(toLight);
    // The ray stops at the light: a box beyond it would cast no shadow on this point. For the spot
    // at (-2, 3, 0), the ground at (1, 0, 0) sees its ray enter the box at (0.5, 0.5, 0) and
    // counts as shadowed.
    return RayHitsBox(ground, toLight / length, length, hit) ? kPixelShadowedGround : kPixelLitGround;
}

// A pixel whose whole neighbourhood shows one thing; row 0 of the picture is its bottom. The
// neighbourhood reaches 2.5 pixels: a far cascade's texels, filtered, reach about that far here.
PixelKind ClassifyPixel(int column, int row, const ShadowLight& light)
{
    // Stands for "nothing sampled yet" until the first of the 25 samples replaces it. Classify
    // never returns this value, so the two meanings cannot collide.
    PixelKind kind = kPixelMixed;
    for (float dy : {-2.5f, -1.25f, 0.0f, 1.25f, 2.5f})
        for (float dx : {-2.5f, -1.25f, 0.0f, 1.25f, 2.5f})
        {
            // The added 0.5 moves to the pixel's centre. Column 0 gives 0.5 / 64 - 1 = -0.992, and
            // with dx = -2.5 it gives -1.031: border pixels also sample a little outside the
            // picture, which Classify handles like other rays.
            const float x = (static_cast<float>(column) + 0.5f + dx) / (kSize * 0.5f) - 1.0f;
            const float y = (static_cast<float>(row) + 0.5f + dy) / (kSize * 0.5f) - 1.0f;
            const PixelKind k = Classify(x, y, light);
            if (kind == kPixelMixed)
                kind = k;
            else if (k != kind)
                return kPixelMixed;
        }
    return kind;
}

// Builds the rotation that turns the z axis to the given direction. The vector may have any length
// except zero, since it is divided by its magnitude.
Quaternionf LookAlong(const Vector3f& forward)
{
    const Vector3f z = forward / Magnitude(forward);
    // A direction close to vertical would be almost parallel to the y axis, and the cross product
    // below would shrink towards zero, so z serves as the helper axis instead.
    const Vector3f up = std::fabs(z.y) > 0.99f ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0);
    Vector3f x = Cross(up, z);
    x = x / Magnitude(x);
    Matrix4x4f m;
    // z and x are perpendicular unit vectors here, so their cross product is already a unit y axis
    // and needs no normalising.
    m.SetPositionAndBasis(Vector3f(0, 0, 0), x, Cross(z, x), z);
    return MatrixToQuaternion(m);
}

// SetUp builds one scene without a light; a test adds its light with MakeLight and hands it to
// ExpectShadows or ExpectUnshadowed, which render twice and compare. Settings are changed through
// Level() and graphics between renders, and each render culls again, so the next picture uses
// them.
class ShadowsGLESTest : public LightingGLESTest
{
protected:
    // A shadow map's format (3); ES 2.0 takes none, so its map is a colour target (0) with depth.
    static int MapFormat() { return GetGLESTestContext().name == "gles2" ? 0 : 3; }
    void SetUp() override
    {
        LightingGLESTest::SetUp();
        // A fatal assertion in the base only returns from the base's own SetUp. Without this check
        // the code below would go on without a working device.
        if (HasFatalFailure())
            return;
        InitializeBuiltinTextures();
        CreateTempBufferPool();
        quality = NewObjectWithInstanceID<QualitySettings>(kMemBaseObject);
        quality->ResetToDefaults();
        SetManagerByIndex(kQualitySettings, quality);
        graphics = NewObjectWithInstanceID<GraphicsSettings>(kMemBaseObject);
        SetManagerByIndex(kGraphicsSettings, graphics);
        // The collector shader is registered under its name here. A test that wants it missing
        // installs an empty mapper in place of this one.
        ScriptMapper* mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
        std::string text;
        Bytes blob;
        // A failed ASSERT leaves SetUp at once, with the members not reached yet still null.
        // Tear-down code must allow for that.
        ASSERT_TRUE(GetBakedShader("Hidden/Internal-PrePassCollectShadows", text, blob));
        mapper->GetShaders().Add(LoadStoredShader(text, blob)->GetInstanceID(), "Hidden/Internal-PrePassCollectShadows");
        ASSERT_TRUE(GetBakedShader("Sample/Lit Color", text, blob));
        material = Material::CreateMaterial(LoadStoredShader(text, blob), 0);
        material->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(1, 1, 1, 1));

        QualitySetting& level = Level();
        level.shadows = 1;
        level.shadowResolution = 3;
        // The slab's farthest corners are sqrt(25 + 36 + 121), about 13.5 units, from the camera,
        // so all the ground lies within the shadow distance.
        level.shadowDistance = 20.0f;
        level.shadowNearPlaneOffset = 2.0f;
        level.pixelLightCount = 4;

        // The ground slab's top is y = 0; the box stands on it.
        MakeRenderer(MakeBox(Vector3f(5, 0.05f, 5)), material, Vector3f(0, -0.05f, 0), false);
        // Half size 0.5 centred at height 0.5 gives exactly the box that RayHitsBox has written
        // in. Moving or resizing one without the other makes the expected shadows wrong. Only this
        // box casts; the slab is created with casting off.
        MakeRenderer(MakeBox(Vector3f(0.5f, 0.5f, 0.5f)), material, Vector3f(0, 0.5f, 0), true);

        target = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        target->SetWidth(kSize);
        target->SetHeight(kSize);
        target->SetDepthFormat(2);
        ASSERT_TRUE(target->Create());
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        t->SetLocalPosition(kCameraPosition);
        // A turn of 45 degrees about x: the components are sin 22.5 and cos 22.5 degrees. It must
        // match kCameraForward and kCameraUp, which the ray tracing uses instead of reading the
        // transform.
        t->SetLocalRotation(Quaternionf(0.38268343f, 0, 0, 0.92387953f));
        // The field of view is not set anywhere here, so the 30 degree half angle in Classify
        // depends on the value a new camera starts with.
        camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        go->AddComponentInternal(camera);
        go->Activate();
        camera->OnAfterLoad(0);
        camera->SetTargetTexture(target);
        camera->SetFarClipPlane(50.0f);
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0.5f, 0, 1));
    }
    void TearDown() override
    {
        // The collector test makes this fixture's camera the current one, so the registry is
        // cleared before the objects go away.
        GetCameraRegistry().SetCurrentCamera(nullptr);
        SetManagerByIndex(kQualitySettings, nullptr);
        SetManagerByIndex(kGraphicsSettings, nullptr);
        SetManagerByIndex(kScriptMapper, nullptr);
        // The pool goes before the base fixture is torn down, while the built-in textures and the
        // shader runtime are cleaned up after it.
        DestroyTempBufferPool();
        LightingGLESTest::TearDown();
        CleanupBuiltinTextures();
        Shader::CleanupShaderRuntime();
    }
    // Returns a reference into the settings object, so a write through it changes the current
    // level in place, with nothing to reinstall.
    QualitySetting& Level() { return quality->m_QualitySettings[static_cast<size_t>(quality->GetCurrentIndex())]; }

    // A box of those half sizes with outward normals.
    static Mesh* MakeBox(const Vector3f& half)
    {
        // Each face gets four vertices of its own, 24 in all with 36 indices, because a corner
        // shared by three faces would need three different normals.
        std::vector<Vector3f> positions, normals;
        std::vector<uint16_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                Vector3f n(0, 0, 0);
                n[axis] = sign;
                // The two axes that span the face, taken in cyclic order: for axis 1 they are 2
                // and 0.
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                const uint16_t first = static_cast<uint16_t>(positions.size());
                static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const float* c : kCorners)
                {
                    // Starting from the normal keeps the sign on the face's own axis; the other
                    // two coordinates are then overwritten. The slab's top face starts at (-1, 1,
                    // -1), which scales to (-5, 0.05, -5).
                    Vector3f p = n;
                    p[u] = c[0];
                    p[v] = c[1];
                    positions.push_back(Vector3f(p.x * half.x, p.y * half.y, p.z * half.z));
                    normals.push_back(n);
                }
                // Two triangles that share the diagonal from corner 0 to corner 2. The second face
                // starts at vertex 4 and so adds 4, 5, 6, 4, 6, 7.
                for (uint16_t i : {0, 1, 2, 0, 2, 3})
                    indices.push_back(static_cast<uint16_t>(first + i));
            }
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
        return mesh;
    }
    // A second material only adds another slot on the same mesh. The pass-sharing test passes the
    // same material twice to get two parts with identical material data.
    MeshRenderer* MakeRenderer(Mesh* mesh, Material* material, const Vector3f& position, bool casts, Material* second = nullptr)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        t->SetLocalPosition(position);
        MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        renderer->ResetToDefaults();
        go->AddComponentInternal(renderer);
        renderer->SetSharedMesh(mesh->GetInstanceID());
        renderer->SetMaterialCount(second != nullptr ? 2 : 1);
        PPtr<Material> slot;
        slot.SetInstanceID(material->GetInstanceID());
        renderer->SetMaterial(slot, 0);
        if (second != nullptr)
        {
            slot.SetInstanceID(second->GetInstanceID());
            renderer->SetMaterial(slot, 1);
        }
        renderer->SetCastShadows(casts ? 1 : 0);
        renderer->SetReceiveShadows(true);
        go->Activate();
        renderer->OnAfterLoad(0);
        return renderer;
    }
    // Leaves the shadow type alone, since the comparing methods switch it themselves. l.forward
    // must not be zero even for a point light, because LookAlong divides by its length.
    Light* MakeLight(const ShadowLight& l)
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        t->SetLocalPosition(l.position);
        t->SetLocalRotation(LookAlong(l.forward));
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        SharedLightData& d = light->GetLightData();
        d.m_Type = l.type;
        // Covers the whole slab from the local lights used here: the spot at (-2, 3, 0) is about
        // 9.1 units from the farthest corner and the point light about 8.6.
        d.m_Range = 12.0f;
        d.m_SpotAngle = 120.0f;
        // What remains in shadow is 1 - 0.75 = 0.25 of the light, the factor ExpectShadows
        // multiplies by. The two must change together.
        d.m_Shadows.m_Strength = 0.75f;
        go->AddComponentInternal(light);
        go->Activate();
        light->OnAfterLoad(0);
        light->SetColor(ColorRGBAf(1, 1, 1, 1));
        return light;
    }

    // The camera's picture, rows from the bottom.
    std::vector<uint8_t> Render()
    {
        // The names must be set up before the parameter is looked up by name.
        InitBuiltinParamNames();
        int ambient = -1;
        EXPECT_TRUE(FindBuiltinVectorParam("palvo_AmbientSky", &ambient));
        // Ambient light would not be dimmed by the shadow and would spoil the expected ratio: with
        // 100 from the light and 20 ambient, shadowed ground would read 45 where a quarter of 120
        // is 30.
        device->GetBuiltinParamValues().GetVector(ambient) = Vector4f(0, 0, 0, 0);
        CullResults results;
        camera->Cull(results);
        // EXPECT is used here because gtest's fatal assertions cannot be used in a function that
        // returns a value. Rendering goes on after a failure.
        EXPECT_TRUE(results.valid);
        camera->RenderWithCullResults(results, GetGlobalShaderState(), kRenderFlagSetupTarget);
        // The readback takes its pixels from the active target, so the camera's texture is made
        // active again after rendering.
        RenderTexture::SetActive(target);
        std::vector<uint8_t> rows(static_cast<size_t>(kSize) * kSize * 4, 0xCD);
        ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, rows.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kSize, kSize, 0, 0));
        return rows;
    }

    // With and without the light's shadows: every pure pixel compared.
    void ExpectShadows(Light& light, const ShadowLight& l, const std::string& what)
    {
        // Only the shadow type changes between the two renders, so a difference between the
        // pictures comes from the shadows and not from lighting or shading.
        light.GetLightData().m_Shadows.m_Type = 0;
        const std::vector<uint8_t> plain = Render();
        light.GetLightData().m_Shadows.m_Type = 1;
        const std::vector<uint8_t> shadowed = Render();
        const bool es2 = GetGLESTestContext().name == "gles2";
        int shadowPixels = 0, failures = 0;
        for (int row = 0; row < kSize; ++row)
            for (int column = 0; column < kSize; ++column)
            {
                const PixelKind kind = ClassifyPixel(column, row, l);
                // Near an edge, filtering and the map's resolution decide the result, so those
                // pixels have no exact expectation and are left out.
                if (kind == kPixelMixed)
                    continue;
                // Four bytes per pixel, with rows counted from the bottom in both the buffer and
                // ClassifyPixel. The loop below compares the three colour channels and leaves
                // alpha out.
                const size_t at = (static_cast<size_t>(row) * kSize + static_cast<size_t>(column)) * 4;
                for (int c = 0; c < 3; ++c)
                {
                    const int without = plain[at + static_cast<size_t>(c)], with = shadowed[at + static_cast<size_t>(c)];
                    // On ES 2.0 no shadow is drawn, so ground the rays find shadowed is expected
                    // to keep its full light.
                    const bool inShadow = kind == kPixelShadowedGround && !es2;
                    // Ground that reads 200 without shadows should read 50 with them, and 47 to 53
                    // is accepted. Elsewhere the value may move by at most 2.
                    const int want = inShadow ? static_cast<int>(std::lround(0.25 * without)) : without;
                    const int tolerance = inShadow ? 3 : 2;
                    // The counter is raised only for a value outside the tolerance, and only the
                    // first six are printed. It keeps counting after that, so the total checked at
                    // the end is complete.
                    if (std::abs(with - want) > tolerance && ++failures <= 6)
                        ADD_FAILURE() << what << ": pixel (" << column << ", " << row << ") kind " << kind << " channel " << c << ": " << with
                                      << " with shadows, " << without << " without";
                }
                // Counts shadowed ground that was clearly lit before. Black pictures would satisfy
                // the comparison above, and this count is what makes them fail.
                if (kind == kPixelShadowedGround && plain[at] > 40)
                    ++shadowPixels;
            }
        EXPECT_EQ(failures, 0) << what;
        for (const std::string& error : LoggedErrors())
            ADD_FAILURE() << what << ": " << error;
        // Empties the log so that errors from this case are not reported again by the next one,
        // when a test calls this in a loop.
        LoggedLines().clear();
        EXPECT_GT(shadowPixels, 20) << what << ": the shadow must cover lit ground";
    }

    // What the light's shadows leave, as ExpectShadows would compare it, when they cannot render:
    // the picture without them, and no error.
    void ExpectUnshadowed(Light& light, const std::string& what)
    {
        // No pixel is classified here: all bytes are compared, alpha and edges included, because
        // nothing in the picture may change.
        light.GetLightData().m_Shadows.m_Type = 0;
        const std::vector<uint8_t> plain = Render();
        light.GetLightData().m_Shadows.m_Type = 1;
        const std::vector<uint8_t> shadowed = Render();
        int differences = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            differences += std::abs(plain[i] - shadowed[i]) > 2 ? 1 : 0;
        EXPECT_EQ(differences, 0) << what;
        for (const std::string& error : LoggedErrors())
            ADD_FAILURE() << what << ": " << error;
        LoggedLines().clear();
    }

    QualitySettings* quality = nullptr;
    GraphicsSettings* graphics = nullptr;
    Material* material = nullptr;
    RenderTexture* target = nullptr;
    Camera* camera = nullptr;
};

TEST_F(ShadowsGLESTest, TheDeviceSupportsShadowsOnESThreeOnly)
{
    const bool es2 = GetGLESTestContext().name == "gles2";
    EXPECT_EQ(DeviceSupportsShadows(), !es2);
    EXPECT_EQ(GetGraphicsCaps().hasNativeShadowMaps, !es2);
    EXPECT_EQ(GetShadowsEnabled(true), !es2);
}

TEST_F(ShadowsGLESTest, ASpotLightsShadow)
{
    // The light passes the box's top edge at (0.5, 1) and meets the ground at x = 1.75, so the
    // shadow falls to the right of the box, in plain view of the camera.
    const ShadowLight l{kLightSpot, Vector3f(-2, 3, 0), Vector3f(1, -1, 0)};
    ExpectShadows(*MakeLight(l), l, "spot");
}

TEST_F(ShadowsGLESTest, APointLightsShadowFromACubeMap)
{
    // The direction has no part in Classify for a point light; it only has to be a non-zero vector
    // for LookAlong.
    const ShadowLight l{kLightPoint, Vector3f(-1.5f, 2.5f, 0), Vector3f(0, 0, 1)};
    ExpectShadows(*MakeLight(l), l, "point");
}

TEST_F(ShadowsGLESTest, DirectionalShadowsOfEachCascadeCountFitAndCollection)
{
    // A unit vector, as 0.64 + 0.36 = 1. The top edge's shadow lands at 0.5 + 0.8 / 0.6, about x =
    // 1.83.
    const ShadowLight l{kLightDirectional, Vector3f(0, 5, 0), Vector3f(0.8f, -0.6f, 0)};
    Light* light = MakeLight(l);
    const struct
    {
        bool screenSpace;
        int cascades;
        // Two and four cascades appear only together with screen-space collection; without it, one
        // cascade is tested with both fits.
        int projection;
    } cases[] = {{false, 1, 0}, {false, 1, 1}, {true, 1, 0}, {true, 1, 1}, {true, 2, 0}, {true, 2, 1}, {true, 4, 0}, {true, 4, 1}};
    for (const auto& c : cases)
    {
        graphics->m_ShaderSettings.useScreenSpaceShadows = c.screenSpace;
        Level().shadowCascades = c.cascades;
        Level().shadowProjection = c.projection;
        ExpectShadows(*light, l, std::string(c.screenSpace ? "screen space, " : "") + std::to_string(c.cascades) + " cascades, " +
                                     (c.projection == 1 ? "stable" : "close") + " fit");
    }
}
}  // namespace

namespace
{
// Same values as in the cascade test. The position only places the transform: Classify ignores it
// for a directional light.
const ShadowLight kSun{kLightDirectional, Vector3f(0, 5, 0), Vector3f(0.8f, -0.6f, 0)};

TEST_F(ShadowsGLESTest, BadSettingsStillRenderAndLightsWithoutAMapStayUnshadowed)
{
    Light* light = MakeLight(kSun);
    if (GetGLESTestContext().name == "gles2")
    {
        // Without shadow support the settings tried below would make no difference, so one
        // comparison covers ES 2.0.
        ExpectUnshadowed(*light, "ES 2.0");
        return;
    }
    graphics->m_ShaderSettings.useScreenSpaceShadows = true;
    // Levels changed at run time keep away from the five borders: 1000 takes four, 3 two.
    for (int cascades : {1000, 3})
    {
        Level().shadowCascades = cascades;
        ExpectShadows(*light, kSun, std::to_string(cascades) + " cascades");
    }
    // Stored resolutions outside -1..3 give the largest map and the smallest (too coarse here for
    // the pixel comparison: it renders without errors).
    light->GetLightData().m_Shadows.m_Resolution = 7;
    ExpectShadows(*light, kSun, "resolution 7");
    light->GetLightData().m_Shadows.m_Resolution = -100;
    // Errors this render logs are not lost: the next ExpectUnshadowed reads the log before it
    // clears it, and reports them under its own label.
    Render();
    light->GetLightData().m_Shadows.m_Resolution = -1;
    // A budget of 0: no map.
    const float memory = GetGraphicsCaps().videoMemoryMB;
    // The value is changed in the shared caps record and put back right after the comparison,
    // which uses no fatal assertion of its own and so always returns here.
    GetGraphicsCaps().videoMemoryMB = 0.0f;
    ExpectUnshadowed(*light, "a budget of 0");
    GetGraphicsCaps().videoMemoryMB = memory;
    for (const std::string& error : LoggedErrors())
        ADD_FAILURE() << error;
}

TEST_F(ShadowsGLESTest, APointLightWhoseCubeThePoolRefusesStaysUnshadowed)
{
    // A device claiming cube maps of at most 100 pixels: the map's size is no power of two, which
    // the pool refuses for a cube.
    // The device's caps outlive the test: the claim is taken back however the test ends.
    struct CubeSizeClaim
    {
        // Read when the object is constructed, before the smaller size is written below, so the
        // destructor puts back the real value even when an assertion ends the test early.
        int kept = GetGraphicsCaps().maxCubeMapSize;
        ~CubeSizeClaim() { GetGraphicsCaps().maxCubeMapSize = kept; }
    } claim;
    GetGraphicsCaps().maxCubeMapSize = 100;
    Light* light = MakeLight(ShadowLight{kLightPoint, Vector3f(-1.5f, 2.5f, 0), Vector3f(0, 0, 1)});
    ExpectUnshadowed(*light, "the pool refuses the map");
}

TEST_F(ShadowsGLESTest, WithoutTheCollectorShaderTheDefaultShaderDrawsTheMask)
{
    // Takes the place of the mapper that SetUp filled, so a look-up of the collector by name finds
    // nothing. TearDown clears the slot whichever mapper is in it.
    SetManagerByIndex(kScriptMapper, NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject));
    graphics->m_ShaderSettings.useScreenSpaceShadows = true;
    Light* light = MakeLight(kSun);
    // Whatever the default shader leaves in the mask, the frames render without errors.
    for (int shadows : {0, 1})
    {
        light->GetLightData().m_Shadows.m_Type = shadows;
        Render();
    }
    for (const std::string& error : LoggedErrors())
        ADD_FAILURE() << error;
}

TEST_F(ShadowsGLESTest, CastersOfOneMaterialKeyAndFadeStepShareAPassSetUp)
{
    Mesh* mesh = MakeBox(Vector3f(0.5f, 0.5f, 0.5f));
    MeshRenderer* renderer = MakeRenderer(mesh, material, Vector3f(0, 0.5f, 0), true, material);
    RenderNodeQueue nodes;
    ASSERT_EQ(renderer->FillRenderNode(nodes, RenderNode::kNoSource, RenderNode::kNoSource, -1), 0u);
    ASSERT_EQ(nodes.GetNode(0).materialCount, 2);
    SharedMaterialData* shared = nodes.GetMaterials(0)[0].sharedMaterialData;
    // Both slots must point to the same material data, otherwise the casters below could not share
    // a set-up for a reason that has nothing to do with fade.
    ASSERT_EQ(shared, nodes.GetMaterials(0)[1].sharedMaterialData);
    Shader* shader = material->GetShader();
    const ShadowCasterPartData parts[2] = {{0, 0, shader, shared}, {0, 0, shader, shared}};
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    ShadowCullData cull;
    // The shape drawn into the map does not matter, only the pass and caster counts do, so an
    // identity matrix is enough.
    cull.shadowWorldToClip.SetIdentity();
    RenderTexture* map = GetTempBufferPool()->GetTempBuffer(64, 64, 1, MapFormat(), 0, 1, 1);
    ASSERT_NE(map, nullptr);
    RenderTexture::SetActive(map);
    const struct
    {
        float fades[2];
        int setUps;
    } cases[] = {{{0.0f, 0.0f}, 1}, {{-0.5f, -0.5000005f}, 1}, {{0.5f, 0.55f}, 1}, {{0.5f, 0.57f}, 2}};
    for (const auto& c : cases)
    {
        // One caster per fade, both parts of the one material in each.
        ShadowCasterData casters[2] = {{&bounds, c.fades[0], 0, 1, 0, 1}, {&bounds, c.fades[1], 0, 1, 1, 2}};
        ShaderKeywordSet keywords;
        GfxDeviceStats& stats = device->GetFrameStats();
        // The counters are running totals of the frame, so the test compares the difference around
        // the call. stats is a reference and shows the new totals afterwards.
        const int passesBefore = stats.GetDrawStats().setPassCalls;
        const int castersBefore = stats.GetClientStats().shadowCasters;
        RenderShadowCasters(0, cull, keywords, casters, 2, parts, nodes);
        EXPECT_EQ(stats.GetDrawStats().setPassCalls - passesBefore, c.setUps) << c.fades[0] << " " << c.fades[1];
        // Both casters are counted even when they share one pass set-up.
        EXPECT_EQ(stats.GetClientStats().shadowCasters - castersBefore, 2);
    }
    GetTempBufferPool()->ReleaseTempBuffer(map);
    nodes.Clear();
    for (const std::string& error : LoggedErrors())
        ADD_FAILURE() << error;
}

TEST_F(ShadowsGLESTest, TheCollectorLeavesTheMaskAndItsKeywords)
{
    Light* light = MakeLight(kSun);
    // The collector is called directly here, outside a camera render, so the test makes its camera
    // the current one itself.
    GetCameraRegistry().SetCurrentCamera(camera);
    TempBufferPool& pool = *GetTempBufferPool();
    for (int shadowType : {1, 2})
        for (int shaderLevel : {30, 25})
        {
            GetGraphicsCaps().shaderLevel = shaderLevel;
            Level().shadows = 2;
            // Nothing is drawn into this map. The test looks at which buffers change hands, the
            // mask's format and the keywords, not at the mask's pixels.
            RenderTexture* map = pool.GetTempBuffer(64, 64, 1, MapFormat(), 0, 1, 1);
            ASSERT_NE(map, nullptr);
            // Counted while the map is still out. The collector gives the map back and takes a
            // mask, one less and one more, so the count must come out the same.
            const size_t taken = pool.GetTakenCount();
            GlobalShaderState& state = GetGlobalShaderState();
            // Clears what the previous round left enabled. Otherwise the check for the screen
            // keyword would pass even if the collector never set it.
            SetNoShadowKeywords(state.keywords);
            RenderTexture* mask = CollectScreenSpaceShadows(*camera, light->GetLightData(), map, shadowType, state);
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(std::string(mask->GetName()), "Screenspace ShadowMap");
            // The mask is as wide as the camera's target, 128, and not as the 64 pixel shadow map.
            EXPECT_EQ(mask->GetWidth(), kSize);
            EXPECT_EQ(mask->GetColorFormat(), 0);
            EXPECT_EQ(pool.GetTakenCount(), taken) << "the map went back, the mask was taken";
            EXPECT_TRUE(state.keywords.IsEnabled(kKeywordShadowsScreen));
            EXPECT_FALSE(state.keywords.IsEnabled(kKeywordShadowsDepth));
            // Softness follows the shadow type alone: both shader levels must give the same
            // answer.
            EXPECT_EQ(state.keywords.IsEnabled(kKeywordShadowsSoft), shadowType == 2) << shadowType << " " << shaderLevel;
            // Only the mask is released here. The collector has already returned the map, so
            // releasing that as well would give it back twice.
            pool.ReleaseTempBuffer(mask);
        }
    for (const std::string& error : LoggedErrors())
        ADD_FAILURE() << error;
}
}  // namespace

namespace
{
// The content tool's light volumes and error shader as the built-in resources the light pre-pass
// finds them in.
int32_t s_PrePassShadowMeshes[3] = {0, 0, 0};
int32_t s_PrePassShadowErrorShader = 0;
// The hooks are plain function pointers and carry no object, so the ids they answer with sit in
// file-level variables that the fixture's SetUp fills.
int32_t PrePassShadowResourceByFileID(const std::string&, int64_t fileID)
{
    if (fileID == kErrorShaderFileID)
        return s_PrePassShadowErrorShader;
    // The mesh file ids are consecutive, so the distance from the first one is the index into the
    // array. An id outside the range gives 0, meaning no object.
    return fileID >= kIcosphereMeshFileID && fileID <= kPyramidMeshFileID ? s_PrePassShadowMeshes[fileID - kIcosphereMeshFileID] : 0;
}
// Entries not filled yet hold 0, so an id of 0 must not match them; it falls through to -1 like an
// unknown id.
int32_t PrePassShadowResourceClass(int32_t id)
{
    if (id != 0 && id == s_PrePassShadowErrorShader)
        return 48;
    for (int32_t mesh : s_PrePassShadowMeshes)
        if (mesh != 0 && mesh == id)
            return 43;
    return -1;
}
// SetResourcePersistenceHooks gets this object's address, so it has to outlive the fixture that
// installs it.
const ResourcePersistenceHooks kPrePassShadowResourceHooks{&PrePassShadowResourceByFileID, &PrePassShadowResourceClass};

// The same scene through the light pre-pass (rendering path 2) with the content tool's lighting
// shader: the light's volume drawn over the normals and depth, its map sampled at the position it
// rebuilds. ES 2.0 draws no shadows there either.
class PrePassShadowsGLESTest : public ShadowsGLESTest
{
protected:
    // The base builds the scene first. Then the shaders and meshes the pre-pass needs are loaded,
    // and only after that are the resource hooks installed and the camera switched to path 2.
    void SetUp() override
    {
        ShadowsGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        // The lit shader keeps its pre-pass passes only when it loads with the capability set.
        GetGraphicsCaps().hasPrePassRenderLoop = true;
        std::string text;
        Bytes blob;
        ASSERT_TRUE(GetBakedShader("Sample/Lit Color", text, blob));
        // The base SetUp loaded this shader before the capability was set, so the material gets a
        // freshly loaded copy here.
        material->SetShader(LoadStoredShader(text, blob));
        ASSERT_TRUE(GetBakedShader("Hidden/Internal-PrePassLighting", text, blob));
        graphics->m_LegacyDeferred.m_Shader.SetInstanceID(LoadStoredShader(text, blob)->GetInstanceID());
        ASSERT_TRUE(GetBakedShader("Hidden/InternalErrorShader", text, blob));
        s_PrePassShadowErrorShader = LoadStoredShader(text, blob)->GetInstanceID();
        ASSERT_TRUE(GetBakedShader("Hidden/BlitCopy", text, blob));
        GetScriptMapper().GetShaders().Add(LoadStoredShader(text, blob)->GetInstanceID(), "Hidden/BlitCopy");
        RecipeOptions options;
        // The meshes are the part needed from the built-in resources; the error shader was already
        // loaded above from its baked form.
        options.without = {"Shader", "Material", "Texture2D", "Font", "MonoScript", "MonoBehaviour"};
        RecipeFile file = BuildBuiltinResources(options);
        for (const RecipeFile::Entry& entry : file.objects)
            if (entry.pathID >= kIcosphereMeshFileID && entry.pathID <= kPyramidMeshFileID)
                s_PrePassShadowMeshes[entry.pathID - kIcosphereMeshFileID] = entry.object->GetInstanceID();
        // Installed after the ids are stored and before Build, so a look-up made while building
        // already finds the meshes and the error shader.
        SetResourcePersistenceHooks(&kPrePassShadowResourceHooks);
        GetBuiltinResources().Build();
        camera->SetRenderingPath(2);
    }
    void TearDown() override
    {
        // Render leaves the camera's target active, so it is let go before the textures are
        // released.
        RenderTexture::SetActive(nullptr);
        // The camera is still null when SetUp stopped early in the base class.
        if (camera != nullptr)
            RenderLoop::ReleaseBuiltinTextures(*camera->GetRenderLoop());
        SetResourcePersistenceHooks(nullptr);
        GetBuiltinResources().UnloadAll();
        GetGraphicsCaps().hasPrePassRenderLoop = false;
        // The error shader the empty material took stays with the shader runtime: freed while the
        // device that made its programs still exists.
        Shader::CleanupShaderRuntime();
        // Comes last because it tears down the buffer pool and the device, which the releases
        // above may still need.
        ShadowsGLESTest::TearDown();
    }
};

TEST_F(PrePassShadowsGLESTest, ASpotLightShadowsThroughTheLightPrePass)
{
    // If the camera fell back to another path, the shadows could still come out right and the test
    // would pass without touching the pre-pass.
    ASSERT_EQ(camera->CalculateRenderingPath(), 2);
    const ShadowLight spot{kLightSpot, Vector3f(-2, 3, 0), Vector3f(1, -1, 0)};
    ExpectShadows(*MakeLight(spot), spot, "spot");
}

TEST_F(PrePassShadowsGLESTest, APointLightShadowsFromItsCubeThroughTheLightPrePass)
{
    const ShadowLight point{kLightPoint, Vector3f(-1.5f, 2.5f, 0), Vector3f(0, 0, 1)};
    ExpectShadows(*MakeLight(point), point, "point");
}

TEST_F(PrePassShadowsGLESTest, TheSunShadowsThroughTheLightPrePassFromItsMapOrItsMask)
{
    Light* light = MakeLight(kSun);
    // With false the lighting shader samples the shadow map itself; with true the map is first
    // collected into a screen-space mask. Both must match the same traced shadow.
    for (const bool screenSpace : {false, true})
    {
        graphics->m_ShaderSettings.useScreenSpaceShadows = screenSpace;
        ExpectShadows(*light, kSun, screenSpace ? "collected in screen space" : "from the map");
    }
}
}  // namespace
