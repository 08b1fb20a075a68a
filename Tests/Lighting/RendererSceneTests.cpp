#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// A renderer that reports what the scene tells it.
class ProbeRenderer : public BaseRenderer
{
public:
    explicit ProbeRenderer(float x = 0.0f, int32_t layer = 0) : BaseRenderer(kRendererKindMesh), m_Bounds(Vector3f(x, 0, 0), Vector3f(1, 1, 1)), m_Layer(layer) {}
    // The bounds are taken whenever the scene refreshes a dirty renderer.
    void UpdateTransformInfo() override { SetWorldAABB(m_Bounds); }
    void MoveTo(float x)
    {
        m_Bounds.m_Center.x = x;
        m_BoundsDirty = 1;
    }
    void Render(int, const VertexChannelBindings&) override {}
    int32_t GetLayer() const override { return m_Layer; }
    void RendererBecameVisible() override { ++becameVisible; }
    void RendererBecameInvisible() override { ++becameInvisible; }

    AABB m_Bounds;
    int32_t m_Layer;
    int becameVisible = 0;
    int becameInvisible = 0;
};

class RendererSceneTest : public ::testing::Test
{
protected:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(const char* message, const char*, int, bool) { Lines().push_back(message); }
    static int Swallow(int, const char*, va_list) { return 0; }

    void SetUp() override
    {
        Lines().clear();
        SetConsoleLogCallback(&Swallow);
        GetGlobalCallbacks().logCallbacks.Register(&Record);
    }
    void TearDown() override
    {
        GetGlobalCallbacks().logCallbacks.Unregister(&Record);
        SetConsoleLogCallback(nullptr);
    }

    int32_t Add(ProbeRenderer& renderer)
    {
        const int32_t handle = scene.AddRenderer(&renderer);
        renderer.SetSceneHandle(handle);
        return handle;
    }
    void ExpectHandlesMatchSlots()
    {
        for (uint32_t i = 0; i < scene.GetCount(); ++i)
        {
            if (scene.GetNodes()[i].renderer != nullptr)
            {
                EXPECT_EQ(scene.GetNodes()[i].renderer->GetSceneHandle(), static_cast<int32_t>(i));
            }
        }
    }
    void Cull(std::vector<int32_t> dynamicIndices)
    {
        SceneCullingResult result = {nullptr, 0, dynamicIndices.data(), static_cast<uint32_t>(dynamicIndices.size())};
        scene.OnCullingFinished(result);
    }

    RendererScene scene;
};

TEST_F(RendererSceneTest, AddAppendsAnEntryWithBoundsAndLayer)
{
    ProbeRenderer a(2.0f, 9);
    EXPECT_EQ(Add(a), 0);
    ASSERT_EQ(scene.GetCount(), 1u);
    const SceneNode& node = scene.GetNodes()[0];
    EXPECT_EQ(node.renderer, &a);
    EXPECT_EQ(node.layer, 9);
    EXPECT_EQ(node.staticOrder, -1);
    EXPECT_EQ(node.lodMask, 0u);
    EXPECT_EQ(node.boundsDirty, 0);
    EXPECT_EQ(scene.GetBounds()[0].m_Center.x, 2.0f);
    EXPECT_EQ(scene.GetVisibility()[0], 0);
}

TEST_F(RendererSceneTest, RemoveMovesTheLastEntryIntoTheHoleAndTellsItsRenderer)
{
    ProbeRenderer a(0), b(1), c(2);
    Add(a);
    Add(b);
    Add(c);
    scene.MarkBoundsDirty(2);
    EXPECT_EQ(scene.RemoveRenderer(0), &a);
    ASSERT_EQ(scene.GetCount(), 2u);
    EXPECT_EQ(scene.GetNodes()[0].renderer, &c);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetBounds()[0].m_Center.x, 2.0f);
    // The moved entry was dirty: its new slot waits in the dirty list.
    EXPECT_EQ(scene.GetDirtyList()[scene.GetDirtyList().size() - 1], 0);
    ExpectHandlesMatchSlots();

    // The last entry goes without a move.
    EXPECT_EQ(scene.RemoveRenderer(1), &b);
    EXPECT_EQ(scene.GetCount(), 1u);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(RendererSceneTest, InvalidHandlesLogAndChangeNothing)
{
    ProbeRenderer a;
    Add(a);
    for (int32_t handle : {-1, 1, 100})
    {
        Lines().clear();
        EXPECT_EQ(scene.RemoveRenderer(handle), nullptr);
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_EQ(Lines()[0], "Invalid SceneHandle");
        EXPECT_EQ(scene.GetCount(), 1u);
    }
}

TEST_F(RendererSceneTest, LockedSceneRefusesAddsAndDefersRemovals)
{
    ProbeRenderer a(0), b(1), c(2), d(3), late(4);
    Add(a);
    Add(b);
    Add(c);
    Add(d);
    scene.LockForCulling(true);
    EXPECT_EQ(scene.AddRenderer(&late), -1);
    EXPECT_EQ(scene.RemoveRenderer(0), &a);
    EXPECT_EQ(scene.RemoveRenderer(2), &c);
    EXPECT_EQ(scene.GetCount(), 4u);
    EXPECT_EQ(scene.GetNodes()[0].removalPending, 1);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 2u);
    scene.LockForCulling(false);

    scene.ApplyPendingRemovals();
    ASSERT_EQ(scene.GetCount(), 2u);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
    // 2 goes first (d into it), then 0 (b... the last entry, d, moves into 0).
    EXPECT_EQ(scene.GetNodes()[0].renderer, &d);
    EXPECT_EQ(scene.GetNodes()[1].renderer, &b);
    EXPECT_EQ(scene.GetNodes()[0].removalPending, 0);
    ExpectHandlesMatchSlots();
    EXPECT_EQ(scene.AddRenderer(&late), 2);
}

TEST_F(RendererSceneTest, DirtyBoundsAreQueuedOnceAndRefreshed)
{
    ProbeRenderer a(0);
    Add(a);
    a.MoveTo(5.0f);
    scene.MarkBoundsDirty(0);
    scene.MarkBoundsDirty(0);
    EXPECT_EQ(scene.GetDirtyList().size(), 1u);
    scene.UpdateDirtyBounds();
    EXPECT_EQ(scene.GetBounds()[0].m_Center.x, 5.0f);
    EXPECT_EQ(scene.GetNodes()[0].boundsDirty, 0);
    EXPECT_TRUE(scene.GetDirtyList().empty());

    // An entry that left after being marked is skipped.
    scene.MarkBoundsDirty(0);
    scene.RemoveRenderer(0);
    scene.UpdateDirtyBounds();
    EXPECT_TRUE(scene.GetDirtyList().empty());
}

// More entries than the walk fetches ahead, one of them gone after it was queued (the last one
// moves into its hole and is queued again; its old handle is past the end by then).
TEST_F(RendererSceneTest, ARefreshOfManyEntriesReachesEachOnce)
{
    constexpr int kCount = 40;
    std::vector<std::unique_ptr<ProbeRenderer>> renderers;
    for (int i = 0; i < kCount; ++i)
    {
        renderers.push_back(std::make_unique<ProbeRenderer>(static_cast<float>(i)));
        Add(*renderers.back());
    }
    scene.UpdateDirtyBounds();
    for (int i = 0; i < kCount; ++i)
    {
        renderers[i]->MoveTo(static_cast<float>(i) + 0.5f);
        scene.MarkBoundsDirty(i);
    }
    scene.RemoveRenderer(3);
    renderers[3]->SetSceneHandle(-1);
    scene.UpdateDirtyBounds();
    EXPECT_TRUE(scene.GetDirtyList().empty());
    ASSERT_EQ(scene.GetCount(), static_cast<uint32_t>(kCount - 1));
    for (int i = 0; i < kCount; ++i)
    {
        if (i == 3)
            continue;
        const int32_t handle = renderers[i]->GetSceneHandle();
        EXPECT_EQ(scene.GetBounds()[handle].m_Center.x, static_cast<float>(i) + 0.5f) << i;
        EXPECT_EQ(scene.GetNodes()[handle].boundsDirty, 0) << i;
    }
    ExpectHandlesMatchSlots();
}

// The walk fetches the line a hint names, for writing when the refresh writes there.
TEST(RendererRefreshHintTest, NamesTheLineOfItsAddress)
{
    struct Case
    {
        uintptr_t address;
        bool written;
        uintptr_t line;
    };
    const Case cases[] = {
        {0x10000, false, 0x10000},
        {0x1003C, true, 0x10000},
        {0x1003F, false, 0x10000},
        {0x10040, true, 0x10040},
        {0x1007F, false, 0x10040},
        {0x7FFFFFFFFFC8, true, 0x7FFFFFFFFFC0},
    };
    for (const Case& c : cases)
    {
        const RendererRefreshHint hint(reinterpret_cast<const void*>(c.address), c.written);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(hint.Line()), c.line) << std::hex << c.address;
        EXPECT_EQ(hint.Written(), c.written) << std::hex << c.address;
    }
    EXPECT_EQ(RendererRefreshHint().bits, 0u);
}

TEST_F(RendererSceneTest, ClearingTheStaticPartRemovesEveryPlaceholder)
{
    ProbeRenderer a(0), b(1);
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    scene.AddNode(nullptr, 0, unit);
    a.SetSceneHandle(scene.AddNode(&a, 0, unit));
    scene.AddNode(nullptr, 0, unit);
    b.SetSceneHandle(scene.AddNode(&b, 0, unit));
    scene.AddNode(nullptr, 0, unit);
    scene.AddNode(nullptr, 0, unit);
    scene.ClearStaticPart();
    ASSERT_EQ(scene.GetCount(), 2u);
    EXPECT_EQ(scene.GetStaticCount(), 0u);
    ExpectHandlesMatchSlots();
}

TEST_F(RendererSceneTest, BecameVisibleOncePerFrameAndInvisibleTwoFramesLater)
{
    ProbeRenderer a(0), b(1);
    Add(a);
    Add(b);
    // Frame n: two cameras see a.
    scene.EndFrameVisibility();
    Cull({0});
    Cull({0});
    EXPECT_EQ(a.becameVisible, 1);
    EXPECT_EQ(b.becameVisible, 0);
    // Frame n+1: still seen, no new notification; a is not seen.
    scene.EndFrameVisibility();
    Cull({1});
    EXPECT_EQ(a.becameVisible, 1);
    EXPECT_EQ(a.becameInvisible, 0);
    EXPECT_EQ(b.becameVisible, 1);
    // Frame n+2's rendering starts: a left the view in n+1.
    scene.EndFrameVisibility();
    EXPECT_EQ(a.becameInvisible, 1);
    EXPECT_EQ(b.becameInvisible, 0);
}

TEST_F(RendererSceneTest, AnEntryMovedAfterBeingSeenLastFrameIsNotifiedAgain)
{
    ProbeRenderer a(0), b(1);
    Add(a);
    Add(b);
    Cull({1});
    scene.EndFrameVisibility();  // b: seen last frame only
    EXPECT_EQ(scene.GetVisibility()[1], kSceneVisibleLastFrame);
    scene.RemoveRenderer(0);
    EXPECT_EQ(scene.GetVisibility()[0], 1);
    // The byte counts as seen now, so the next culling of the frame that sees it sends
    // became-visible again.
    Cull({0});
    EXPECT_EQ(b.becameVisible, 2);
}

TEST_F(RendererSceneTest, ScriptsRunFromBecameVisibleCannotAddOrMove)
{
    struct Adder : ProbeRenderer
    {
        RendererScene* scene = nullptr;
        ProbeRenderer* other = nullptr;
        int32_t addResult = 0;
        void RendererBecameVisible() override
        {
            ProbeRenderer::RendererBecameVisible();
            addResult = scene->AddRenderer(other);
            scene->RemoveRenderer(0);
        }
    };
    Adder a;
    ProbeRenderer b(1), other(2);
    a.scene = &scene;
    a.other = &other;
    Add(a);
    Add(b);
    Cull({0});
    EXPECT_EQ(a.addResult, -1);
    EXPECT_EQ(scene.GetCount(), 2u);
    EXPECT_FALSE(scene.IsLocked());
    scene.ApplyPendingRemovals();
    EXPECT_EQ(scene.GetCount(), 1u);
    EXPECT_EQ(scene.GetNodes()[0].renderer, &b);
    EXPECT_EQ(b.GetSceneHandle(), 0);
}

TEST_F(RendererSceneTest, IntermediateRenderersAreOwnedForOneFrame)
{
    struct Counted : IntermediateRenderer
    {
        int* deleted;
        explicit Counted(int* d) : deleted(d) {}
        ~Counted() override { ++*deleted; }
        void Render(int, const VertexChannelBindings&) override {}
    };
    int deleted = 0;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Counted* a = new Counted(&deleted);
    a->Initialize(matrix, unit, 77, 40, 1, 1);
    Counted* b = new Counted(&deleted);
    b->Initialize(matrix, unit, 78, 4, 0, 0);
    scene.AddIntermediateRenderer(a);
    scene.AddIntermediateRenderer(b);
    ASSERT_EQ(scene.GetIntermediateCount(), 2u);
    // Layer 40 is stored as 0; the bounds are the world bounds.
    EXPECT_EQ(scene.GetIntermediateNodes()[0].layer, 0);
    EXPECT_EQ(scene.GetIntermediateNodes()[1].layer, 4);
    EXPECT_EQ(scene.GetIntermediateBounds()[0].m_Center.z, 3.0f);
    EXPECT_EQ(a->IsVisibleByte(), 1);
    // One material, whatever index is asked for.
    EXPECT_EQ(a->GetMaterialCount(), 1);
    for (int index : {0, 1, 7, -1})
        EXPECT_EQ(a->GetMaterialID(index), 77);
    scene.ClearIntermediateRenderers();
    EXPECT_EQ(scene.GetIntermediateCount(), 0u);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(scene.GetCount(), 0u);
}
}  // namespace

// The process-wide scene keeps its renderers' world matrices and bounds in its own array: they
// must follow an entry moved into a hole, survive the array growing, and go back to a renderer
// that leaves, also while the scene is locked.
TEST(ProcessRendererSceneTest, TransformDataFollowsTheEntries)
{
    RendererScene& shared = GetRendererScene();
    const uint32_t before = shared.GetCount();
    constexpr int kCount = 40;  // enough to grow the arrays more than once
    std::vector<std::unique_ptr<ProbeRenderer>> renderers;
    auto place = [](ProbeRenderer& renderer, float x) {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, 0, 0));
        renderer.SetWorldMatrix(matrix, static_cast<uint32_t>(x) & 7u);
        renderer.SetLocalAABB(AABB(Vector3f(0, x, 0), Vector3f(1, 1, 1)));
        renderer.MoveTo(x);
        AABB refreshed;
        renderer.GetWorldAABB(refreshed);
    };
    auto expectAt = [](const ProbeRenderer& renderer, float x) {
        EXPECT_EQ(renderer.GetWorldMatrix().Get(0, 3), x);
        EXPECT_EQ(renderer.GetTransformType(), static_cast<uint32_t>(x) & 7u);
        EXPECT_EQ(renderer.GetLocalAABB().m_Center.y, x);
        EXPECT_EQ(renderer.GetStoredWorldAABB().m_Center.x, x);
    };
    for (int i = 0; i < kCount; ++i)
    {
        renderers.push_back(std::make_unique<ProbeRenderer>());
        place(*renderers.back(), static_cast<float>(i));
        // The renderer's own values go into the entry as it joins.
        const int32_t handle = shared.AddRenderer(renderers.back().get());
        ASSERT_EQ(handle, static_cast<int32_t>(before) + i);
        EXPECT_EQ(renderers.back()->GetSceneHandle(), handle);
        EXPECT_EQ(shared.GetBounds()[handle].m_Center.x, static_cast<float>(i));
    }
    for (int i = 0; i < kCount; ++i)
        expectAt(*renderers[i], static_cast<float>(i));

    // The last entry (39) moves into 0's hole; 0 keeps its values once out, and writes its own.
    ProbeRenderer& first = *renderers[0];
    EXPECT_EQ(shared.RemoveRenderer(first.GetSceneHandle()), &first);
    first.SetSceneHandle(-1);
    EXPECT_EQ(renderers[kCount - 1]->GetSceneHandle(), static_cast<int32_t>(before));
    expectAt(*renderers[kCount - 1], 39.0f);
    expectAt(first, 0.0f);
    place(first, 100.0f);
    expectAt(first, 100.0f);
    expectAt(*renderers[kCount - 1], 39.0f);

    // Removed while locked: the entry stays until the pending removals, the renderer's values
    // are its own at once and a refresh of the entry's neighbours leaves them alone.
    ProbeRenderer& second = *renderers[1];
    const int32_t secondHandle = second.GetSceneHandle();
    shared.LockForCulling(true);
    EXPECT_EQ(shared.RemoveRenderer(secondHandle), &second);
    shared.LockForCulling(false);
    second.SetSceneHandle(-1);
    place(second, 200.0f);
    shared.ApplyPendingRemovals();
    expectAt(second, 200.0f);
    expectAt(*renderers[kCount - 2], 38.0f);
    for (int i = 2; i < kCount; ++i)
        expectAt(*renderers[i], static_cast<float>(i));

    // A refresh through the scene writes where each renderer reads, also for more entries than
    // the walk fetches ahead.
    for (int i = 2; i < kCount; ++i)
    {
        renderers[i]->MoveTo(static_cast<float>(i) + 0.25f);
        shared.MarkBoundsDirty(renderers[i]->GetSceneHandle());
    }
    shared.UpdateDirtyBounds();
    for (int i = 2; i < kCount; ++i)
    {
        EXPECT_EQ(renderers[i]->GetStoredWorldAABB().m_Center.x, static_cast<float>(i) + 0.25f) << i;
        EXPECT_EQ(shared.GetBounds()[renderers[i]->GetSceneHandle()].m_Center.x, static_cast<float>(i) + 0.25f) << i;
        renderers[i]->MoveTo(static_cast<float>(i));
        AABB refreshed;
        renderers[i]->GetWorldAABB(refreshed);
    }

    for (int i = 2; i < kCount; ++i)
    {
        EXPECT_NE(shared.RemoveRenderer(renderers[i]->GetSceneHandle()), nullptr);
        renderers[i]->SetSceneHandle(-1);
    }
    EXPECT_EQ(shared.GetCount(), before);
    expectAt(*renderers[kCount - 1], 39.0f);
}
