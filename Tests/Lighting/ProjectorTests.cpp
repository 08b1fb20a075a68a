// Projectors: repairs, the queue they register at, older field names and their matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingUtility.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Camera/RenderLoopTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

namespace
{
// Gives each test projectors that sit on a game object with a transform of its own, so a test can
// move or turn one without touching the others.
class ProjectorTest : public TransformTest
{
protected:
    // The material goes in before the projector joins its object and before OnAfterLoad, because
    // the queue is read from it at registration. Set later, it would leave the projector listed at
    // the queue for no material.
    Projector* MakeProjector(Material* material = nullptr)
    {
        Transform* t = Make("Projector");
        Projector* p = NewObjectWithInstanceID<Projector>(kMemBaseObject);
        p->ResetToDefaults();
        p->m_Material = PPtr<Material>(material);
        t->GetGameObject().AddComponentInternal(p);
        p->OnAfterLoad(0);
        return p;
    }
    Material* QueueMaterial(int queue)
    {
        Material* m = NewObjectWithInstanceID<Material>(kMemBaseObject);
        m->SetCustomRenderQueue(queue);
        return m;
    }
    // The cast is unchecked; it holds because MakeProjector adds the projector to an object that
    // Make built around a Transform.
    static Transform& TransformOf(Projector& p) { return *static_cast<Transform*>(p.GetGameObject().FindTransform()); }
};

// Multiplies the matrix by the point with w = 1 and leaves the result undivided. Callers divide by
// w for texture coordinates and read x directly for the distance and clip matrices.
Vector4f Apply(const Matrix4x4f& m, const Vector3f& p)
{
    Vector4f r;
    for (int row = 0; row < 4; ++row)
        r[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    return r;
}
}

TEST_F(ProjectorTest, ConsistencyRepairs)
{
    struct Case
    {
        bool ortho;
        float nearPlane, farPlane, aspect;
        float wantNear, wantFar, wantAspect;
    };
    // Far must end at least 0.01 from near, on the side it was already on: 5.005 becomes 5.01,
    // 4.999 becomes 4.99, and equal planes move far up. Without orthographic, near 0 is first
    // raised to 0.01 and far then follows to 0.02, so near has to be repaired before far. The
    // aspect keeps its sign and a magnitude of at least 1e-8, with 0 going positive.
    const Case cases[] = {
        {true, 5, 5.005f, 1, 5, 5.01f, 1},
        {true, 5, 4.999f, 1, 5, 4.99f, 1},
        {true, 5, 5, 1, 5, 5.01f, 1},
        {false, 0, 0, 1, 0.01f, 0.02f, 1},
        {false, 1, 100, -1e-9f, 1, 100, -1e-8f},
        {false, 1, 100, 0, 1, 100, 1e-8f},
        {false, 1, 100, -2, 1, 100, -2},
    };
    for (const Case& c : cases)
    {
        // A new projector per row keeps one row's repaired values out of the next.
        Projector* p = MakeProjector();
        p->m_Orthographic = c.ortho;
        p->m_NearClipPlane = c.nearPlane;
        p->m_FarClipPlane = c.farPlane;
        p->m_AspectRatio = c.aspect;
        // The size starts at zero in each row, so its lower limit of 1e-8 is checked in both
        // projection modes.
        p->m_OrthographicSize = 0;
        p->CheckConsistency();
        EXPECT_FLOAT_EQ(p->m_NearClipPlane, c.wantNear) << c.ortho << " " << c.nearPlane << " " << c.farPlane;
        EXPECT_FLOAT_EQ(p->m_FarClipPlane, c.wantFar) << c.ortho << " " << c.nearPlane << " " << c.farPlane;
        EXPECT_EQ(p->m_AspectRatio, c.wantAspect);
        EXPECT_EQ(p->m_OrthographicSize, 1e-8f);
    }
}

TEST_F(ProjectorTest, RegistersAtItsMaterialsQueue)
{
    struct Case
    {
        int materialQueue;  // -2: no material
        int expected;
    };
    // 1999 is kept while 2000 moves to 2501, the queue a projector without a material also gets;
    // 3000 is kept.
    for (const Case c : {Case{2000, 2501}, Case{3000, 3000}, Case{-2, 2501}, Case{1999, 1999}})
    {
        Projector* p = MakeProjector(c.materialQueue == -2 ? nullptr : QueueMaterial(c.materialQueue));
        EXPECT_EQ(p->GetRegisteredQueue(), c.expected) << c.materialQueue;
        bool listed = false;
        // Registry entries pair a queue with a renderable. Both halves must match, since
        // projectors from earlier rows can still be listed.
        for (const auto& entry : GetCameraRegistry().GetRenderables())
            listed = listed || (entry.second == p && entry.first == c.expected);
        EXPECT_TRUE(listed);
        // The queue is taken at registration: a new material counts once it registers again.
        p->m_Material = PPtr<Material>(QueueMaterial(2600));
        EXPECT_EQ(p->GetRegisteredQueue(), c.expected);
        // Disabling takes the projector off its queue, reported as -1. Enabling registers it
        // afresh, and only then is the new material's 2600 read.
        p->SetEnabled(false);
        EXPECT_EQ(p->GetRegisteredQueue(), -1);
        p->SetEnabled(true);
        EXPECT_EQ(p->GetRegisteredQueue(), 2600);
        // Exactly one entry shows that the old queue's entry went away instead of staying beside
        // the new one.
        size_t entries = 0;
        for (const auto& entry : GetCameraRegistry().GetRenderables())
            entries += entry.second == p ? 1 : 0;
        EXPECT_EQ(entries, 1u);
    }
}

TEST_F(ProjectorTest, OlderFieldNamesAndStoredForm)
{
    Projector* p = MakeProjector();
    const TypeTree stored = MakeStoredTree({{0, "Projector", "Base", -1, 0, false, 1},
                                            {1, "bool", "m_IsOrthoGraphic", 1, 0x4000},
                                            {1, "float", "m_OrthoGraphicSize", 4, 0}});
    // One byte for the bool, three of padding, then the float at offset 4. A reader that skipped
    // the padding step would take the size from the wrong bytes.
    const Bytes bytes = {1, 0, 0, 0, 0, 0, 0x20, 0x40};
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(0);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    // The cursor starts at the root of the stored tree, so the older names found there have to be
    // matched to today's fields.
    ReadObjectChecked(*p, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
    EXPECT_TRUE(p->m_Orthographic);
    EXPECT_EQ(p->m_OrthographicSize, 2.5f);

    TypeTree tree;
    GenerateTypeTree(*p, tree, 0);
    // Level 1 holds the direct children of the root, which leaves out the inner nodes of compound
    // fields. The mask prints 2048 where the flag is set and 0 elsewhere, and comparing the whole
    // vector pins the field order too.
    std::vector<std::string> names;
    for (const TypeTreeNode& node : tree.Nodes())
        if (node.level == 1)
            names.push_back(node.name + " " + std::to_string(node.metaFlags & 0x800));
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject 0", "m_Enabled 0", "m_NearClipPlane 2048", "m_FarClipPlane 2048",
                                                "m_FieldOfView 2048", "m_AspectRatio 0", "m_Orthographic 0", "m_OrthographicSize 0",
                                                "m_Material 2048", "m_IgnoreLayers 0"}));
    EXPECT_EQ(tree.Nodes()[0].version, 2);
}

TEST_F(ProjectorTest, MatricesOfAnOrthographicProjectorLookingDown)
{
    // Size 0.5 at (1.5, 3, 2), its forward turned to -y; near 0.1, far 100.
    Projector* p = MakeProjector();
    p->m_Orthographic = true;
    p->m_OrthographicSize = 0.5f;
    TransformOf(*p).SetWorldPosition(Vector3f(1.5f, 3, 2));
    // The quaternion takes half the angle: a quarter of pi is 45 degrees, so this turns 90 degrees
    // about x. Forward +z goes to -y and the projector's own +y goes to world +z, which is why the
    // points below vary z to move along v.
    TransformOf(*p).SetWorldRotation(Quaternionf(std::sin(0.25f * 3.14159265f), 0, 0, std::cos(0.25f * 3.14159265f)));
    const ProjectorMatrices m = p->CalculateMatrices(nullptr);

    // (1.5, 0, 2) lies 3 along the view at its centre: texture (0.5, 0.5).
    const Vector4f centre = Apply(m.projector, Vector3f(1.5f, 0, 2));
    EXPECT_NEAR(centre.x / centre.w, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y / centre.w, 0.5f, 1e-5f);
    // (1.5, 0, 3.5) is 1.5 up the projector's y: v = 2, outside.
    const Vector4f off = Apply(m.projector, Vector3f(1.5f, 0, 3.5f));
    // Half the height is 0.5, so v = 0.5 + 1.5 / (2 x 0.5) = 2.
    EXPECT_NEAR(off.y / off.w, 2.0f, 1e-5f);
    EXPECT_NEAR(off.x / off.w, 0.5f, 1e-5f);
    // Distance 3 / 100; clip (3 - 0.1) / 99.9.
    EXPECT_NEAR(Apply(m.distance, Vector3f(1.5f, 0, 2)).x, 0.03f, 1e-6f);
    EXPECT_NEAR(Apply(m.clip, Vector3f(1.5f, 0, 2)).x, 2.9f / 99.9f, 1e-6f);
    EXPECT_NEAR(Apply(m.clip, Vector3f(1.5f, 2.9f, 2)).x, 0.0f, 1e-6f);  // the near plane

    Plane planes[6];
    ExtractFrustumPlanes(m.frustum, planes);
    // The volume spans x from 1 to 2 and z from 1.5 to 2.5. The first box lies inside; the second
    // starts at z = 3.4 and misses it.
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(1.5f, 0, 2), Vector3f(0.1f, 0.1f, 0.1f)), planes, 6));
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(1.5f, 0, 3.5f), Vector3f(0.1f, 0.1f, 0.1f)), planes, 6));
    // A box that only touches the volume's side at x = 2 counts.
    EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f(2.5f, 0, 2), Vector3f(0.5f, 0.5f, 0.5f)), planes, 6));
}

namespace
{
// The projector drawing the culled renderers on the recording device.
class ProjectorRenderTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GetCameraRegistry().SetCurrentCamera(MakeSceneCamera());
    }
    // The camera is cleared before the base tears down, the reverse of SetUp.
    void TearDown() override
    {
        GetCameraRegistry().SetCurrentCamera(nullptr);
        RenderLoopTest::TearDown();
    }
    // Orthographic, size 1, near 0.1, far 10, at the origin looking along +z: |x|, |y| <= 1.
    Projector* MakeOrthographicProjector(Material* material)
    {
        // Unlike MakeProjector, this never calls OnAfterLoad: the test calls RenderRenderable
        // itself and does not depend on the registered queue.
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        Projector* p = NewObjectWithInstanceID<Projector>(kMemBaseObject);
        p->ResetToDefaults();
        p->m_Orthographic = true;
        p->m_OrthographicSize = 1.0f;
        p->m_FarClipPlane = 10.0f;
        p->m_Material = PPtr<Material>(material);
        go->AddComponentInternal(p);
        return p;
    }
};
}

TEST_F(ProjectorRenderTest, DrawsTheReceiversPassByPassSkippingIgnoredSlots)
{
    // Two passes here make each receiving slot show up twice in the draw log.
    Material* projected = MakeMaterial(MakePassShader("Test/Projected", {"", ""}));
    Material* plain = MakeMaterial(MakePassShader("Test/Plain", {""}));
    Material* ignoring = MakeMaterial(MakePassShader("Test/NoProjector", {""}, "\"IgnoreProjector\"=\"True\""));
    AddRenderer("A", Vector3f(0, 0, 2), {plain, ignoring});
    AddRenderer("Far", Vector3f(5, 0, 2), {plain});
    AddRenderer("Touching", Vector3f(1.5f, 0, 2), {plain});  // its box reaches x = 1 exactly
    CullResults& results = MakeResults();
    Projector* p = MakeOrthographicProjector(projected);
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    // An offset of -3 leaves a recognisable value in the view matrix, to be compared after the
    // projector has drawn.
    view.SetTranslate(Vector3f(0, 0, -3));
    device.SetViewMatrix(view);

    p->RenderRenderable(results, GetGlobalShaderState());
    // A's second slot is missing because its shader carries the IgnoreProjector tag, and Far lies
    // outside x = 1. Both passes run on one receiver before the next receiver starts.
    EXPECT_EQ(DrawLog(), (std::vector<std::string>{"render A 0", "render A 0", "render Touching 0", "render Touching 0"}));
    EXPECT_EQ(device.GetViewMatrix().Get(2, 3), -3.0f) << "the view is restored";

    // An ignored layer, a replacement shader or no material: nothing.
    DrawLog().clear();
    p->m_IgnoreLayers.m_Bits = 1;  // the renderers' layer 0
    p->RenderRenderable(results, GetGlobalShaderState());
    EXPECT_TRUE(DrawLog().empty());
    // Each condition is undone before the next is set, so every empty log has a single cause.
    p->m_IgnoreLayers.m_Bits = 0;
    results.replacementShaderID = plain->GetShader()->GetInstanceID();
    p->RenderRenderable(results, GetGlobalShaderState());
    EXPECT_TRUE(DrawLog().empty());
    results.replacementShaderID = 0;
    p->m_Material = PPtr<Material>();
    p->RenderRenderable(results, GetGlobalShaderState());
    EXPECT_TRUE(DrawLog().empty());
}
