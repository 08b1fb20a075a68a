// Canvases, canvas groups and canvas renderers: the tree of canvases and its lists, group alphas,
// the renderers' dirty flags and sync, the render records and absolute depths, and the canvas's
// stored form.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "Tests/UI/UITestSupport.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/Transform/TransformTestSupport.h"

using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

namespace
{
// Builds small trees of canvases, groups and renderers with the fixture's helpers, changes them
// through setters and compares what the canvas system reports with fixed values. Most tests follow
// one path: a setter marks dirty flags on a renderer, Update carries the change into the canvas's
// render records and draw data, and the flags go back to zero. Expectations on flags therefore
// stand before an Update and those on records, totals and depths after it. The list of canvases is
// shared state in the manager, which setters for order, override and enabling change at once. The
// tests of the stored form need no tree: they write and read single objects as bytes.
class CanvasObjectsTest : public CanvasTest
{
protected:
    // Registers the listener component before a test can create one. The test that moves the root
    // canvas adds it to an element's game object and reads its messages through Heard().
    void RegisterTestClasses() override { RegisterClassIDFor<TransformListener>(); }
    // Dereferences the global pointer without a check, so it may be called only while the fixture
    // has a canvas manager alive.
    UI::CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }
    // Returns a copy, a snapshot of the list at the time of the call. A test that changes order,
    // override or enabling must call it again to see the effect.
    std::vector<Canvas*> Listed() { return Manager().GetCanvases(); }
};
}  // namespace

TEST_F(CanvasObjectsTest, ACameraModeWithoutItsCameraIsAnOverlay)
{
    Canvas* canvas = MakeCanvas("Camera less", UI::kCanvasInFrontOfCamera);
    // Two values are kept apart here: the stored mode stays as it was set, while GetRenderMode
    // gives the mode in effect. Code that draws or sorts must ask for the second, since without a
    // camera the two differ.
    EXPECT_EQ(canvas->GetStoredRenderMode(), 1);
    EXPECT_EQ(canvas->GetRenderMode(), UI::kCanvasOverlay);
    EXPECT_EQ(canvas->GetWorldCamera(), nullptr);
    Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    Update(*canvas);
    EXPECT_EQ(canvas->GetDrawData().GetDrawGroups().size(), 1u);
    EXPECT_EQ(canvas->GetDrawData().GetSubBatchesInUse(), 1);
    // The update above may have left device calls of its own. Emptying the record first means the
    // count below covers nothing but the overlay draw.
    device.ClearCalls();
    Manager().DrawOverlayCanvases(0);
    EXPECT_EQ(device.CallsOf(kGfxOpDrawBuffers).size(), 1u) << "drawn over the screen";
}

TEST_F(CanvasObjectsTest, ScaleFactorAndReferencePixels)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    canvas->SetScaleFactor(0.0f);
    EXPECT_EQ(canvas->GetScaleFactor(), 0.0001f);
    // NaN compares false with every number, so a lower limit written as a plain less-than test
    // would let it through. The factor must still read as the minimum.
    canvas->SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(canvas->GetScaleFactor(), 0.0001f);
    canvas->SetScaleFactor(2.0f);
    Canvas* nested = MakeCanvas("N", UI::kCanvasInWorld, &TransformOf(*canvas));
    EXPECT_EQ(nested->GetParentCanvas(), canvas);
    EXPECT_EQ(nested->GetScaleFactor(), 2.0f) << "the top root's";
    // The value is set on the nested canvas and read from its root: the setter passes it up the
    // tree, and the lower limit applies there too, so -3 arrives as 0.0001.
    nested->SetReferencePixelsPerUnit(-3.0f);
    EXPECT_EQ(canvas->GetReferencePixelsPerUnit(), 0.0001f);
}

TEST_F(CanvasObjectsTest, OverlaysKeepTheirEnableOrderWithinASortingOrder)
{
    Canvas* a = MakeCanvas("A", UI::kCanvasOverlay);
    Canvas* b = MakeCanvas("B", UI::kCanvasOverlay);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{a, b}));
    // C is put together by hand so that its mode and its order of -1 are in place before it joins
    // a game object. It then enters the list already sorted to the front, ahead of a and b, which
    // share one order and so stay as they were enabled.
    Canvas* c = NewObjectWithInstanceID<Canvas>(kMemBaseObject);
    c->SetStoredRenderMode(UI::kCanvasOverlay);
    c->SetStoredSortingOrder(-1);
    Node("C")->GetGameObject().AddComponentInternal(c);
    c->OnAfterLoad(4);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{c, a, b}));
    // The render order is the position in the sorted list: c, a, b gives 0, 1, 2. It shifts
    // whenever another canvas moves in front, so it must not be kept across a change of order.
    EXPECT_EQ(c->GetRenderOrder(), 0);
    EXPECT_EQ(b->GetRenderOrder(), 2);
    // Sorting again by order: b raised above a.
    b->SetSortingOrder(5);
    // With c at -1, a at 3 and b at 5 the list reads c, a, b. The two raises end in the order the
    // list had before, so the next step, which moves a to the front, is the one that shows a
    // reorder.
    a->SetSortingOrder(3);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{c, a, b}));
    // The order is held in a signed 16-bit field, so 40000 becomes 40000 - 65536 = -25536. The
    // canvas is sorted by that wrapped value, which puts a before c at -1 instead of last.
    a->SetSortingOrder(40000);
    EXPECT_EQ(a->GetSortingOrder(), -25536) << "truncated to 16 bits";
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{a, c, b}));
    // World canvases go to the end and never move past others.
    Canvas* w = MakeCanvas("W", UI::kCanvasInWorld);
    Manager().SortCanvases();
    EXPECT_EQ(Listed().back(), w);
}

TEST_F(CanvasObjectsTest, DisablingAParentMovesItsNestedCanvasesToTheListAndBack)
{
    Canvas* parent = MakeCanvas("Parent", UI::kCanvasOverlay);
    Canvas* nested = MakeCanvas("Nested", UI::kCanvasInWorld, &TransformOf(*parent));
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{parent}));
    EXPECT_EQ(parent->GetNestedCanvases(), (std::vector<Canvas*>{nested}));
    EXPECT_EQ(nested->GetRenderOrder(), 1) << "not listed: the list's length";

    // A disabled canvas can't act as a parent, so the nested one loses its parent pointer and
    // becomes a root in the manager's list. Enabling the parent has to undo both halves, or the
    // nested canvas would be held in two places or in none.
    parent->SetEnabled(false);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{nested}));
    EXPECT_EQ(nested->GetParentCanvas(), nullptr);
    EXPECT_TRUE(nested->IsRootCanvas());
    parent->SetEnabled(true);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{parent}));
    EXPECT_EQ(nested->GetParentCanvas(), parent);
    EXPECT_EQ(parent->GetNestedCanvases(), (std::vector<Canvas*>{nested}));
}

TEST_F(CanvasObjectsTest, OverrideSortingGivesANestedCanvasARenderOrderOfItsOwn)
{
    Canvas* parent = MakeCanvas("Parent", UI::kCanvasOverlay);
    Canvas* nested = MakeCanvas("Nested", UI::kCanvasInWorld, &TransformOf(*parent));
    parent->SetOverrideSorting(true);
    EXPECT_FALSE(parent->GetOverrideSorting()) << "a root canvas has nothing to override";
    // Without the override the order reads as 0 whatever was set, because the parent decides where
    // the nested canvas goes.
    nested->SetSortingOrder(7);
    EXPECT_EQ(nested->GetSortingOrder(), 0) << "a nested canvas sorts with its parent";
    // The override moves the canvas from its parent's nested list to the manager's list. At each
    // step of this test it is in exactly one of the two, which is why both are checked after the
    // switch on and again after the switch off.
    nested->SetOverrideSorting(true);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{parent, nested}));
    EXPECT_EQ(nested->GetRenderOrder(), 1);
    EXPECT_TRUE(parent->GetNestedCanvases().empty());
    // The nested canvas was made with the world mode, yet it is sorted among the overlays because
    // its root is one. At -2 it goes ahead of its own parent.
    nested->SetSortingOrder(-2);
    EXPECT_EQ(nested->GetSortingOrder(), -2);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{nested, parent})) << "overlays sort by order";
    nested->SetOverrideSorting(false);
    EXPECT_EQ(Listed(), (std::vector<Canvas*>{parent}));
    EXPECT_EQ(parent->GetNestedCanvases(), (std::vector<Canvas*>{nested}));
}

TEST_F(CanvasObjectsTest, ConsistencyAddsALayoutRectangleAndClampsTheScale)
{
    // The game object is assembled by hand because Node would give it a RectTransform from the
    // start. Here it begins with a plain Transform, so the component found at the end can have
    // come only from what follows.
    Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
    Transform* plain = NewObjectWithInstanceID<Transform>(kMemBaseObject);
    plain->ResetToDefaults();
    go->AddComponentInternal(plain);
    go->Activate();
    Canvas* canvas = NewObjectWithInstanceID<Canvas>(kMemBaseObject);
    go->AddComponentInternal(canvas);
    // Called directly, with no Update, so the layout rectangle has to be there as soon as the
    // check returns.
    canvas->CheckConsistency();
    EXPECT_NE(go->FindComponentOfExactClass(UI::RectTransform::kClassID), nullptr);
}

TEST_F(CanvasObjectsTest, SortingLayersAreRefusedOnOverlaysAndUnknownIdsBecomeZero)
{
    Canvas* overlay = MakeCanvas("O", UI::kCanvasOverlay);
    overlay->SetSortingLayerID(12345);
    EXPECT_EQ(overlay->GetSortingLayerID(), 0);
    Canvas* world = MakeCanvas("W", UI::kCanvasInWorld);
    world->SetSortingLayerID(12345);
    EXPECT_EQ(world->GetSortingLayerID(), 0) << "no sorting layer has that id";
}

// --- Canvas groups -------------------------------------------------------------------------------------

namespace
{
// Follows the renderer's handle to its record in the list. The handle must be attached, so a test
// calls this after an Update; before that there is no list to follow. The tests call it afresh for
// each expectation, since a rebuild can give the renderer another record index and a kept
// reference could then show another element's record.
const UI::CanvasRenderRecord& MainRecord(CanvasRenderer& renderer)
{
    UI::RenderRecordHandle& handle = renderer.GetMainHandle();
    return *handle.list->RecordOf(handle);
}
}  // namespace

// The setter compares the number as given with the stored alpha and clamps it afterwards. So 2
// against a stored 1 marks the renderers below the group though the alpha stays 1, while 1 against
// 1 marks nothing.
TEST_F(CanvasObjectsTest, GroupAlphaIsClampedAndNotifiesWhenItDiffers)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    UI::RectTransform* groupNode = Node("Group", &TransformOf(*canvas));
    CanvasGroup* group = Add<CanvasGroup>(*groupNode);
    CanvasRenderer* element = Element("E", *groupNode, Rectf(0, 0, 10, 10));
    Update(*canvas);
    // The checks that follow compare whole flag values, so the renderer has to start from zero.
    // Flags pile up until an Update takes them away, which is why the updates between the setters
    // are needed.
    ASSERT_EQ(element->GetDirtyFlags(), 0);

    group->SetAlpha(2.0f);
    EXPECT_EQ(group->GetAlpha(), 1.0f);
    EXPECT_EQ(element->GetDirtyFlags(), UI::kRendererGroupAlpha | UI::kRendererRebuild) << "2 differs from the 1 stored: it notifies";
    Update(*canvas);
    group->SetAlpha(1.0f);
    EXPECT_EQ(element->GetDirtyFlags(), 0) << "the value stored: nothing";
    group->SetAlpha(0.25f);
    Update(*canvas);
    EXPECT_EQ(MainRecord(*element).groupAlpha, 0.25f);
    // The group still holds 0.25, but the record goes back to 1: disabling it takes its factor out
    // of the product without changing the stored alpha.
    group->SetEnabled(false);
    Update(*canvas);
    EXPECT_EQ(MainRecord(*element).groupAlpha, 1.0f) << "a disabled group is skipped";

    // A group on an inactive game object says nothing.
    UI::RectTransform* hidden = Node("Hidden", &TransformOf(*canvas), false);
    CanvasGroup* hiddenGroup = Add<CanvasGroup>(*hidden);
    CanvasRenderer* below = Element("Below", *hidden, Rectf(0, 0, 10, 10));
    // A renderer on an inactive game object holds on to its flags, so zero can't be expected here.
    // The value is sampled first and compared after the setter.
    const uint16_t before = below->GetDirtyFlags();
    hiddenGroup->SetAlpha(0.5f);
    EXPECT_EQ(below->GetDirtyFlags(), before);
}

// Element groups stop after one that ignores its parents; the canvas's own inherited alpha still
// multiplies every element, unless its own game object's group ignores the parents.
TEST_F(CanvasObjectsTest, IgnoringParentGroupsCutsTheProduct)
{
    Canvas* root = MakeCanvas("Root", UI::kCanvasOverlay);
    CanvasGroup* rootGroup = Add<CanvasGroup>(TransformOf(*root));
    rootGroup->SetAlpha(0.5f);
    UI::RectTransform* outer = Node("Outer", &TransformOf(*root));
    Add<CanvasGroup>(*outer)->SetAlpha(0.5f);
    UI::RectTransform* inner = Node("Inner", outer);
    CanvasGroup* innerGroup = Add<CanvasGroup>(*inner);
    innerGroup->SetAlpha(0.8f);
    innerGroup->SetStoredIgnoreParentGroups(true);
    CanvasRenderer* element = Element("E", *inner, Rectf(0, 0, 10, 10));
    Update(*root);
    // The product starts at the element and ends with the group that ignores its parents: 0.8
    // alone, not 0.8 x 0.5 = 0.4. The root's own 0.5 isn't in the record either; it is reported
    // separately as the canvas's inherited alpha.
    EXPECT_EQ(MainRecord(*element).groupAlpha, 0.8f) << "Outer is cut off";
    EXPECT_EQ(UI::GetInheritedAlpha(*root), 0.5f) << "the root's own group";

    Canvas* nested = MakeCanvas("Nested", UI::kCanvasInWorld, &TransformOf(*root));
    EXPECT_EQ(UI::GetInheritedAlpha(*nested), 0.5f) << "the parent canvas's alpha";
    CanvasGroup* nestedGroup = Add<CanvasGroup>(TransformOf(*nested));
    nestedGroup->SetAlpha(0.75f);
    // 0.5 from the parent canvas times 0.75 from the nested canvas's own group gives 0.375. No
    // Update runs between these reads, so the inherited alpha follows the groups as they stand at
    // the call, unlike the alpha in a record.
    EXPECT_EQ(UI::GetInheritedAlpha(*nested), 0.375f);
    nestedGroup->SetStoredIgnoreParentGroups(true);
    EXPECT_EQ(UI::GetInheritedAlpha(*nested), 0.75f) << "independent of the parent canvas";
}

TEST_F(CanvasObjectsTest, ReparentingUnderAGroupChangesTheAlphaAtTheNextUpdate)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    UI::RectTransform* groupNode = Node("Group", &TransformOf(*canvas));
    Add<CanvasGroup>(*groupNode)->SetAlpha(0.5f);
    CanvasRenderer* element = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    Update(*canvas);
    EXPECT_EQ(MainRecord(*element).groupAlpha, 1.0f);
    // No group setter runs in this test after the first update, so the change of parent itself has
    // to make the next Update work out the alpha again, on the way in and on the way out.
    TransformOf(*element).SetParent(groupNode);
    Update(*canvas);
    EXPECT_EQ(MainRecord(*element).groupAlpha, 0.5f);
    TransformOf(*element).SetParent(&TransformOf(*canvas));
    Update(*canvas);
    EXPECT_EQ(MainRecord(*element).groupAlpha, 1.0f);
}

// --- Canvas renderers ------------------------------------------------------------------------------------

TEST_F(CanvasObjectsTest, RendererSettersMarkTheirFlags)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    CanvasRenderer* r = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    EXPECT_EQ(r->GetAbsoluteDepth(), -1) << "before the first rebuild";
    Update(*canvas);
    EXPECT_EQ(r->GetAbsoluteDepth(), 0);
    EXPECT_EQ(r->GetDirtyFlags(), 0);
    EXPECT_FALSE(Manager().IsRendererDirty(canvas, *r));

    // The colour setter marks its flags without comparing, unlike the setters for materials and
    // clipping in the table below, where repeating a value marks nothing.
    r->SetColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(r->GetDirtyFlags(), UI::kRendererColor | UI::kRendererRebuild) << "the colour held, and still marked";
    EXPECT_TRUE(Manager().IsRendererDirty(canvas, *r));
    Update(*canvas);

    struct Case
    {
        const char* what;
        std::function<void(CanvasRenderer&)> change;
        uint16_t flags;
    };
    // A second material, so that setting it in slot 1 is a real change. That slot exists only
    // because an earlier case raised the count to 2.
    Material* other = NewUIMaterial();
    // The cases run in order on one renderer and build on each other: each "same" case for count,
    // material and clipping repeats the value set just before it. Moving or removing an entry can
    // change what the next one should expect. The pop instruction marks no flag of its own, though
    // a later rebuild does take it up.
    const Case cases[] = {
        {"mesh", [](CanvasRenderer& c) { c.SetMesh(nullptr); }, UI::kRendererMeshData | UI::kRendererLocalBounds | UI::kRendererRecalcBounds | UI::kRendererRebuild},
        {"material count", [](CanvasRenderer& c) { c.SetMaterialCount(2); }, UI::kRendererMaterials | UI::kRendererRebuild},
        {"same count", [](CanvasRenderer& c) { c.SetMaterialCount(2); }, 0},
        {"material", [other](CanvasRenderer& c) { c.SetMaterial(other, 1); }, UI::kRendererMaterials | UI::kRendererRebuild},
        {"same material", [other](CanvasRenderer& c) { c.SetMaterial(other, 1); }, 0},
        {"clipping", [](CanvasRenderer& c) { c.EnableRectClipping(Rectf(1, 2, 3, 4)); }, UI::kRendererClipping | UI::kRendererRebuild},
        {"same clipping", [](CanvasRenderer& c) { c.EnableRectClipping(Rectf(1, 2, 3, 4)); }, 0},
        {"no clipping", [](CanvasRenderer& c) { c.DisableRectClipping(); }, UI::kRendererClipping | UI::kRendererRebuild},
        {"cull", [](CanvasRenderer& c) { c.SetCull(true); }, UI::kRendererCull | UI::kRendererRebuild},
        {"same texture", [](CanvasRenderer& c) { c.SetTexture(nullptr); }, 0},
        {"pop instruction", [](CanvasRenderer& c) { c.SetHasPopInstruction(true); }, 0},
    };
    for (const Case& c : cases)
    {
        c.change(*r);
        // Compared as a whole and not under a mask, so a setter that marks too much fails as well
        // as one that marks too little. The update after it returns the flags to zero for the next
        // case.
        EXPECT_EQ(r->GetDirtyFlags(), c.flags) << c.what;
        Update(*canvas);
    }
    r->Clear();
    // Clear may mark more than these three, so just the ones that matter here are picked out
    // before comparing.
    EXPECT_EQ(r->GetDirtyFlags() & (UI::kRendererCleared | UI::kRendererColor | UI::kRendererMaterials), UI::kRendererCleared | UI::kRendererColor | UI::kRendererMaterials);
    EXPECT_TRUE(r->HasMoved());
}

TEST_F(CanvasObjectsTest, BadMaterialIndicesAndTooManySubMeshesAreSaid)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    CanvasRenderer* r = Add<CanvasRenderer>(*Node("E", &TransformOf(*canvas)));
    r->SetMaterialCount(1);
    LoggedLines().clear();
    r->SetMaterial(material, -1);
    // No pop material count was set, so even index 0 is out of range. Pop materials have slots of
    // their own, apart from the one slot made above.
    r->SetPopMaterial(material, 0);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Failed setting material. Index is out of bounds.",
                                                        "Failed setting material. Index is out of bounds."}));
    // Neither refused call may reach the slot that does exist: it still holds no material.
    EXPECT_EQ(r->GetMaterialID(0), 0);

    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    // Nine sub-meshes, one more than a renderer takes, all drawing the same three vertices.
    mesh->SetSubMeshCount(9, false);
    const uint16_t triangle[3] = {0, 1, 2};
    for (int i = 0; i < 9; ++i)
        mesh->SetIndices(triangle, 3, i, kPrimitiveTriangles, true);
    LoggedLines().clear();
    r->SetMesh(mesh);
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message, "Mesh has more than the 8 submeshes. Extra submeshes will be ignored.");
    EXPECT_EQ(LoggedLines()[0].mode, kLogScriptingWarning);
    // Nine material slots as well, so that the limit of 8 comes from the renderer and not from a
    // shortage of materials. Vertices are counted once per sub-mesh even though they are shared,
    // which gives 8 x 3 = 24 and not 3.
    r->SetMaterialCount(9);
    for (int i = 0; i < 9; ++i)
        r->SetMaterial(material, i);
    Update(*canvas);
    EXPECT_EQ(MainRecord(*r).slotCount, 8);
    EXPECT_EQ(canvas->GetRenderRecords().vertexTotal, 8 * 3) << "the first 8 sub-meshes count";
    EXPECT_EQ(canvas->GetDrawData().GetSubBatchesInUse(), 1) << "eight elements of one state";
}

TEST_F(CanvasObjectsTest, CullAndPopInstructionChangeTheTotals)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    CanvasRenderer* r = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    Update(*canvas);
    // A reference, not a copy, so the totals read after each Update are the current ones.
    const UI::CanvasRenderRecordList& list = canvas->GetRenderRecords();
    EXPECT_EQ(list.vertexTotal, 4);
    EXPECT_EQ(list.indexTotal, 6);
    r->SetCull(true);
    Update(*canvas);
    EXPECT_EQ(list.vertexTotal, 0);
    EXPECT_EQ(list.indexTotal, 0);
    // Culling is undone and the pop instruction set before a single update, which has to bring
    // back the quad's 4 vertices and 6 indices and then count them twice: 8 and 12.
    r->SetCull(false);
    r->SetHasPopInstruction(true);
    Update(*canvas);
    EXPECT_EQ(list.vertexTotal, 8) << "the pop slot doubles them once the rebuild attached it";
    EXPECT_EQ(list.indexTotal, 12);
    EXPECT_TRUE(r->GetPopHandle().IsAttached());
}

TEST_F(CanvasObjectsTest, AnInactiveRendererKeepsItsFlagsUntilItIsActiveOrCleared)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    UI::RectTransform* node = Node("E", &TransformOf(*canvas));
    CanvasRenderer* r = Add<CanvasRenderer>(*node);
    // Deactivated before the mesh is set, so the mesh is a change made while the renderer is
    // inactive and has to wait.
    node->GetGameObject().Deactivate(0);
    r->SetMesh(ui_test::MakeQuadMesh(Rectf(0, 0, 10, 10)));
    Update(*canvas);
    EXPECT_TRUE(r->GetMainHandle().IsAttached()) << "the rebuild attaches it";
    EXPECT_EQ(MainRecord(*r).meshData, nullptr) << "its record stays empty";
    EXPECT_NE(r->GetDirtyFlags(), 0);
    // Green is set so that Clear has something to undo: the record must end up white, neither
    // green nor untouched.
    r->SetColor(ColorRGBAf(0, 1, 0, 1));
    r->Clear();
    Update(*canvas);
    EXPECT_EQ(r->GetDirtyFlags(), 0) << "cleared: the empty state reaches the records at once";
    EXPECT_EQ(MainRecord(*r).color, ColorRGBAf(1, 1, 1, 1));
    // After a clear, a change made while inactive waits again. The mesh reaches the record at the
    // first update after activation.
    r->SetMesh(ui_test::MakeQuadMesh(Rectf(0, 0, 10, 10)));
    node->GetGameObject().Activate();
    Update(*canvas);
    EXPECT_NE(MainRecord(*r).meshData, nullptr);
}

// Moving the top root with pixel perfect off refreshes the records without a new batch build; with
// it on each renderer asks for one and its game object hears of new dimensions.
TEST_F(CanvasObjectsTest, MovingTheRootCanvasAndPixelPerfect)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasInWorld);
    CanvasRenderer* r = Element("E", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    r->GetGameObject().AddComponentInternal(NewObjectWithInstanceID<TransformListener>(kMemBaseObject));
    Update(*canvas);
    TransformOf(*canvas).SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(r->GetDirtyFlags(), UI::kRendererRecalcBounds | UI::kRendererMatrix | UI::kRendererClipping);
    // The batch flag is taken away by hand and the sync is run alone instead of a full Update. If
    // the flag is there afterwards, the sync itself has asked for a new build.
    canvas->GetRenderRecords().ClearFlags(UI::kCanvasBatchesDirty);
    UI::GetCanvasManagerPtr()->SyncDirtyRenderers(*canvas);
    EXPECT_FALSE(canvas->GetRenderRecords().HasFlags(UI::kCanvasBatchesDirty));

    canvas->SetStoredRenderMode(UI::kCanvasOverlay);
    canvas->SetStoredPixelPerfect(true);
    // The placement and the update use up the flags left by the switch of mode, and the heard
    // messages are emptied after them. What is seen below then comes from the move alone.
    UI::GetCanvasManagerPtr()->UpdateCanvasPlacement();
    Update(*canvas);
    Heard().clear();
    TransformOf(*canvas).SetLocalPosition(Vector3f(9, 0, 0));
    EXPECT_EQ(r->GetDirtyFlags() & UI::kRendererRebuild, UI::kRendererRebuild);
    EXPECT_NE(std::find(Heard().begin(), Heard().end(), "E dimensions"), Heard().end());
}

// --- Records and depths ------------------------------------------------------------------------------------

TEST_F(CanvasObjectsTest, APopInstructionDrawsAfterTheChildren)
{
    Canvas* canvas = MakeCanvas("C", UI::kCanvasOverlay);
    CanvasRenderer* a = Element("A", TransformOf(*canvas), Rectf(0, 0, 10, 10));
    a->SetHasPopInstruction(true);
    a->SetPopMaterialCount(1);
    a->SetPopMaterial(material, 0);
    CanvasRenderer* b = Element("B", TransformOf(*a), Rectf(0, 0, 5, 5));
    Update(*canvas);
    const UI::CanvasRenderRecordList& list = canvas->GetRenderRecords();
    ASSERT_EQ(list.records.size(), 3u);
    // A has two records, one on each side of its child: main record 0, then B at 1, then A's pop
    // record at 2. A's absolute depth is that of its main record.
    EXPECT_EQ(a->GetMainHandle().recordIndex, 0);
    EXPECT_EQ(b->GetMainHandle().recordIndex, 1);
    EXPECT_EQ(a->GetPopHandle().recordIndex, 2);
    EXPECT_EQ(a->GetAbsoluteDepth(), 0);
    EXPECT_EQ(b->GetAbsoluteDepth(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.records[static_cast<size_t>(i)].recordIndex, i);
}

TEST_F(CanvasObjectsTest, NestedCanvasesAreMarkedWhereTheirElementsBelong)
{
    Canvas* root = MakeCanvas("Root", UI::kCanvasOverlay);
    CanvasRenderer* first = Element("First", TransformOf(*root), Rectf(0, 0, 10, 10));
    Canvas* empty = MakeCanvas("Empty", UI::kCanvasInWorld, &TransformOf(*root));
    Canvas* nested = MakeCanvas("Nested", UI::kCanvasInWorld, &TransformOf(*root));
    CanvasRenderer* inside = Element("Inside", TransformOf(*nested), Rectf(0, 0, 10, 10));
    CanvasRenderer* last = Element("Last", TransformOf(*root), Rectf(0, 0, 10, 10));
    Update(*root);
    const UI::CanvasRenderRecordList& list = root->GetRenderRecords();
    ASSERT_EQ(list.records.size(), 3u);
    EXPECT_EQ(list.records[1].nestedCanvasMarker, 1);
    // Elements of a plain nested canvas go into the root's records in tree order: First, Inside,
    // Last. The marker on record 1 shows where Nested comes in, and its order index 0 makes it the
    // first such canvas.
    EXPECT_EQ(nested->GetOrderIndex(), 0.0f);
    EXPECT_EQ(empty->GetOrderIndex(), -1.0f) << "owns no renderer: no marker";
    EXPECT_EQ(root->GetNestedCanvases(), (std::vector<Canvas*>{nested, empty})) << "and sorts after those that do";
    EXPECT_EQ(first->GetAbsoluteDepth(), 0);
    EXPECT_EQ(inside->GetAbsoluteDepth(), 1);
    EXPECT_EQ(last->GetAbsoluteDepth(), 2);

    // An overriding canvas keeps its elements to itself and gets no marker while its index is not -1.
    nested->SetOverrideSorting(true);
    Update(*root);
    // Nested is now a sorting root with records of its own, so updating the root no longer reaches
    // its element. Both canvases need an update before the depths are read.
    Update(*nested);
    EXPECT_EQ(list.records.size(), 2u);
    EXPECT_EQ(inside->GetAbsoluteDepth(), 0) << "its own sorting root";

    // A detached renderer leaves an empty entry; the others keep their depths until the next rebuild.
    DestroyObjectImmediate(first);
    EXPECT_EQ(list.handles[0], nullptr);
    EXPECT_EQ(last->GetAbsoluteDepth(), 1);
    Update(*root);
    EXPECT_EQ(last->GetAbsoluteDepth(), 0);
}

// --- The stored form -------------------------------------------------------------------------------------------

namespace
{
// Enabled, mode 1, camera instance 600, plane 2.5, pixel perfect, no events, override sorting and
// pixel perfect, layer 0x01020304, order -2, display 3: fields in order, little end first.
const Bytes kCanvasBytes = {
    1, 0, 0, 0,                    // m_Enabled, aligned
    1, 0, 0, 0,                    // m_RenderMode
    0x58, 0x02, 0, 0,              // m_Camera.m_FileID: the instance ID 600
    0, 0, 0, 0, 0, 0, 0, 0,        // m_Camera.m_PathID
    0, 0, 0x20, 0x40,              // m_PlaneDistance 2.5
    1, 0, 1, 1,                    // m_PixelPerfect, m_ReceivesEvents, m_OverrideSorting, m_OverridePixelPerfect (aligned: no pad)
    4, 3, 2, 1,                    // m_SortingLayerID
    0xFE, 0xFF,                    // m_SortingOrder
    3,                             // m_TargetDisplay, nothing after it
};
// The same with every value's bytes reversed.
const Bytes kCanvasBytesSwapped = {
    1, 0, 0, 0,
    0, 0, 0, 1,
    0, 0, 0x02, 0x58,
    0, 0, 0, 0, 0, 0, 0, 0,
    0x40, 0x20, 0, 0,
    1, 0, 1, 1,
    1, 2, 3, 4,
    0xFF, 0xFE,
    3,
};

// Checks the read values through getters. The sorting layer and the two pixel perfect fields
// aren't looked at here; for the swapped read, the caller covers them by writing the object again
// and comparing bytes.
void ExpectStoredCanvas(const Canvas& c)
{
    EXPECT_EQ(c.GetStoredRenderMode(), 1);
    EXPECT_EQ(c.GetCameraReference().GetInstanceID(), 600);
    EXPECT_EQ(c.GetPlaneDistance(), 2.5f);
    EXPECT_FALSE(c.GetStoredReceivesEvents());
    EXPECT_TRUE(c.GetOverrideSorting());
    EXPECT_EQ(c.GetSortingOrder(), -2);
    EXPECT_EQ(c.GetTargetDisplay(), 3);
}
}  // namespace

TEST_F(CanvasObjectsTest, StoredBytesInBothByteOrders)
{
    Canvas* canvas = NewObjectWithInstanceID<Canvas>(kMemBaseObject);
    canvas->SetStoredRenderMode(1);
    // The reference is made from an instance ID alone. No camera with that ID is created, since
    // the test is about the number that gets stored.
    canvas->SetCameraReference([] {
        PPtr<Camera> camera;
        camera.SetInstanceID(600);
        return camera;
    }());
    canvas->SetPlaneDistance(2.5f);
    canvas->SetStoredPixelPerfect(true);
    canvas->SetStoredReceivesEvents(false);
    canvas->SetStoredOverrideSorting(true);
    canvas->SetStoredOverridePixelPerfect(true);
    canvas->SetStoredSortingLayerID(0x01020304);
    canvas->SetStoredSortingOrder(-2);
    canvas->SetStoredTargetDisplay(3);
    EXPECT_EQ(WriteObjectStream(*canvas, kTransferNoGameObjectLinks), kCanvasBytes);

    Canvas* read = NewObjectWithInstanceID<Canvas>(kMemBaseObject);
    ReadObjectStream<StreamedReadTransfer>(*read, kCanvasBytes, kTransferNoGameObjectLinks);
    ExpectStoredCanvas(*read);
    Canvas* swapped = NewObjectWithInstanceID<Canvas>(kMemBaseObject);
    ReadObjectStream<StreamedReadSwappedTransfer>(*swapped, kCanvasBytesSwapped, kTransferNoGameObjectLinks);
    ExpectStoredCanvas(*swapped);
    // Writing the object read from swapped bytes must give the unswapped ones, so a field swapped
    // wrongly or left out shows up even if no getter is checked for it.
    EXPECT_EQ(WriteObjectStream(*swapped, kTransferNoGameObjectLinks), kCanvasBytes);
}

TEST_F(CanvasObjectsTest, TypeTree)
{
    Canvas* canvas = NewObjectWithInstanceID<Canvas>(kMemBaseObject);
    TypeTree tree;
    GenerateTypeTree(*canvas, tree, kTransferNoGameObjectLinks);
    typedef std::tuple<int, std::string, std::string, int32_t, bool> N;  // level, type, name, size, aligned after
    std::vector<N> nodes;
    // The root's size is replaced by 0 before the comparison, so the test doesn't depend on it.
    // Nodes come parent first, which puts the two 4 and 8 byte parts of m_Camera right after its
    // own entry of 12.
    for (const TypeTreeNode& node : tree.Nodes())
        nodes.emplace_back(node.level, node.type, node.name, node.level == 0 ? 0 : node.byteSize, (node.metaFlags & 0x4000) != 0);
    const std::vector<N> expected = {
        {0, "Canvas", "Base", 0, false},
        {1, "UInt8", "m_Enabled", 1, true},
        {1, "int", "m_RenderMode", 4, false},
        {1, "PPtr<Camera>", "m_Camera", 12, false},
        {2, "int", "m_FileID", 4, false},
        {2, "SInt64", "m_PathID", 8, false},
        {1, "float", "m_PlaneDistance", 4, false},
        {1, "bool", "m_PixelPerfect", 1, false},
        {1, "bool", "m_ReceivesEvents", 1, false},
        {1, "bool", "m_OverrideSorting", 1, false},
        {1, "bool", "m_OverridePixelPerfect", 1, true},
        {1, "int", "m_SortingLayerID", 4, false},
        {1, "SInt16", "m_SortingOrder", 2, false},
        {1, "SInt8", "m_TargetDisplay", 1, false},
    };
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(tree.Nodes()[0].version, 2);
    // Index 3 is m_Camera because the root is node 0, followed by m_Enabled and m_RenderMode.
    EXPECT_EQ(tree.Nodes()[3].metaFlags & 2048u, 2048u) << "m_Camera";
    // The flag is checked inside a search by name, which would pass silently for a name that isn't
    // there. The comparison with the expected list above is what makes sure that all three exist.
    for (const char* name : {"m_SortingLayerID", "m_SortingOrder", "m_TargetDisplay"})
    {
        for (const TypeTreeNode& node : tree.Nodes())
        {
            if (node.name == name)
            {
                EXPECT_EQ(node.metaFlags & 1u, 1u) << name;
            }
        }
    }
}

// The checked reader finds fields by name: a stored tree without some keeps their values, and
// an order stored as an int is converted.
TEST_F(CanvasObjectsTest, CheckedReadByName)
{
    Canvas* canvas = NewObjectWithInstanceID<Canvas>(kMemBaseObject);
    // Three fields of 4, 4 and 1 bytes make up the 9 given for the root, the same as the number of
    // bytes read. The order is declared here as a 4 byte int, while the canvas writes it as a 2
    // byte SInt16.
    const TypeTree stored = MakeStoredTree({{0, "Canvas", "Base", 9, 0, false, 2},
                                            {1, "float", "m_PlaneDistance", 4},
                                            {1, "int", "m_SortingOrder", 4},
                                            {1, "SInt8", "m_TargetDisplay", 1}});
    const Bytes bytes = {0, 0, 0x80, 0x3F, 0xF9, 0xFF, 0xFF, 0xFF, 0xFF};  // 1, -7, -1
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(kTransferNoGameObjectLinks);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(*canvas, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
    EXPECT_EQ(canvas->GetPlaneDistance(), 1.0f);
    EXPECT_EQ(canvas->GetSortingOrder(), -7);
    EXPECT_EQ(canvas->GetTargetDisplay(), -1) << "sign-extended";
    EXPECT_EQ(canvas->GetStoredRenderMode(), UI::kCanvasInWorld) << "missing: the default kept";
}

TEST_F(CanvasObjectsTest, GroupStoredBytes)
{
    CanvasGroup* group = NewObjectWithInstanceID<CanvasGroup>(kMemBaseObject);
    group->SetAlpha(0.5f);
    group->SetStoredBlocksRaycasts(false);
    group->SetStoredIgnoreParentGroups(true);
    // Interactable isn't set above, so this also fixes its default, true. In the swapped input
    // below, the alpha's bytes change places while the single-byte fields stay as they are.
    const Bytes bytes = {1, 0, 0, 0, 0, 0, 0, 0x3F, 1, 0, 1, 0};
    EXPECT_EQ(WriteObjectStream(*group, kTransferNoGameObjectLinks), bytes);
    CanvasGroup* swapped = NewObjectWithInstanceID<CanvasGroup>(kMemBaseObject);
    ReadObjectStream<StreamedReadSwappedTransfer>(*swapped, Bytes{1, 0, 0, 0, 0x3F, 0, 0, 0, 1, 0, 1, 0}, kTransferNoGameObjectLinks);
    EXPECT_EQ(swapped->GetAlpha(), 0.5f);
    EXPECT_TRUE(swapped->GetInteractable());
    EXPECT_FALSE(swapped->GetBlocksRaycasts());
    EXPECT_TRUE(swapped->GetIgnoreParentGroups());
}
