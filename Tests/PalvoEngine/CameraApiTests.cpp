// Camera, GUILayer, CullingGroup and Gizmos through the runtime over real components: the camera
// list and its size check, the main camera, the mouse events' ray queries over test doubles of the
// physics interfaces, points, the GUI layer's hit test, releasing culling groups and the gizmos.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace camera_api_tests
{
using namespace kovra::vm::translated;

// Hits its target when the mask lets its layer bit through; records every query.
class RaycastDouble : public IRaycast
{
public:
    // Arguments are kept by value, so a test can inspect a query after the call that made it has
    // returned.
    struct Query
    {
        Vector3f origin, direction;
        uint32_t mask;
        int option;
        float distance;
    };
    // Answers zero hits and records nothing; only Raycast feeds the query list.
    int IntersectSegments(const RaycastSegment*, int, SegmentHit*, uint32_t, bool, int, int, bool) override { return 0; }
    // A hit needs a bit shared by the caller's mask and targetLayers. With the default
    // targetLayers of 1, a mask of 0x02 misses, because 0x02 & 1 is 0.
    bool Raycast(const Ray& ray, RaycastHit& hit, float distance, uint32_t layerMask, int option) override
    {
        // Recorded before the mask is looked at, so a query that misses still counts. That lets a
        // test tell a ray that was cast and hit nothing from one that was never cast.
        queries.push_back(Query{ray.m_Origin, ray.m_Direction, layerMask, option, distance});
        if ((layerMask & targetLayers) == 0)
            return false;
        // The number is only a token: GetHitGameObject returns the target just for a hit that
        // carries it, so a hit structure this method did not fill in leads to null.
        hit.faceID = 77;
        return true;
    }
    void RaycastAll(const Ray&, dynamic_array<RaycastHit, alignof(RaycastHit)>&, float, uint32_t, int) override {}
    Palvo::GameObject* GetHitGameObject(const RaycastHit& hit) override { return hit.faceID == 77 ? target : nullptr; }

    std::vector<Query> queries;
    // Borrowed from the test that sets it. While it is null, even a successful cast resolves to no
    // game object.
    Palvo::GameObject* target = nullptr;
    // Starts with only the lowest layer bit set; a test that wants every non-zero mask to hit has
    // to widen it.
    uint32_t targetLayers = 1;
};

// Counterpart for 2D that reports a hit for every ray, whatever the mask. A null answer in a test
// using it therefore comes from the code that calls the interface, as long as target is set.
class Physics2DDouble : public IPhysics2D
{
public:
    void StepFixed() override {}
    void Interpolate() override {}
    KovraObject* CreateCollision2D(const void*) override { return nullptr; }
    // The hit structure is left untouched, which is enough because GetHitGameObject here ignores
    // its argument. Mask and distance are appended together, so the same index in both vectors
    // belongs to the same query.
    bool RaycastIntersection(const Vector3f&, const Vector3f& direction, int layerMask, RaycastHit2D&, float distance) override
    {
        masks.push_back(layerMask);
        distances.push_back(distance);
        lastDirection = direction;
        return true;
    }
    Palvo::GameObject* GetHitGameObject(const RaycastHit2D&) override { return target; }
    int CircleCastBatch(const CircleCastCommand2D*, int, CircleCastResult2D*, int, int, int) override { return 0; }

    std::vector<int> masks;
    std::vector<float> distances;
    // Overwritten by each query, unlike the two vectors, so it describes only the latest ray.
    Vector3f lastDirection;
    Palvo::GameObject* target = nullptr;
};

// Fixture that gives each test a screen of known size and a fresh camera registry, and puts the
// physics interfaces back afterwards. The helpers pair a native camera with its script-side
// wrapper, so a test can write through one side and read through the other.
class ManagedCamera : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        // The factory has to be in place before CreateScreenManager runs. The 300 by 400 size is
        // what the expected pixel values rest on: a viewport starting at 0.5 across begins at
        // pixel 150.
        SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
        CreateScreenManager();
        // Replaced by an empty registry so that cameras registered earlier do not show up in the
        // counts and in the order the tests check.
        GetCameraRegistry() = CameraRegistry();
        // Kept so that TearDown can put it back after a test has installed its own double or null.
        savedPhysics2D = GetIPhysics2D();
    }
    void TearDown() override
    {
        // The doubles are locals of the test bodies and are gone by the time this runs. Clearing
        // the pointers here also covers a test that an ASSERT ended before its own reset.
        SetIRaycast(nullptr);
        SetIPhysics2D(savedPhysics2D);
        GetCameraRegistry() = CameraRegistry();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        EngineApiTest::TearDown();
    }

    // An active game object with a transform and a camera at that depth.
    static Camera* NewCamera(const char* name, float depth = 0.0f)
    {
        // The component names are a variable argument list, so the closing nullptr is needed to
        // mark its end.
        Palvo::GameObject* go = CreateGameObject(name, "Transform", "Camera", nullptr);
        auto* camera = static_cast<Camera*>(go->FindComponentOfExactClass(Camera::kClassID));
        camera->SetDepth(depth);
        // Joined again at its depth.
        go->SetActive(false);
        // Switching the object back on registers the camera anew, now with the depth set above.
        // Without the off and on, it would keep the place it took when it was created, before
        // SetDepth.
        go->SetActive(true);
        return camera;
    }
    // The tests compare these pointers directly, which relies on one native camera giving the same
    // wrapper each time it is asked for.
    static PalvoEngine_Camera* Managed(Camera* camera) { return Wrapper<PalvoEngine_Camera>(camera); }
    // The slots start out null, and tests use that to see which ones a call has written.
    static KovraArray* CameraArray(int32_t length) { return NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Camera), length); }

    IPhysics2D* savedPhysics2D = nullptr;
};

// The calls as the camera's documentation names them, parameter lists included.
TEST_F(ManagedCamera, EveryCallIsDeclaredWithItsSignatureAndRegistered)
{
    // Matching is on the whole text, so a changed parameter type or a missing & counts as a
    // different call. The INTERNAL_CALL_ entries on a camera or GUI layer list the object itself
    // as their first parameter, while the plain get_ and set_ entries do not.
    const char* const names[] = {
        "PalvoEngine.Camera::get_fieldOfView()", "PalvoEngine.Camera::set_fieldOfView(System.Single)", "PalvoEngine.Camera::get_nearClipPlane()",
        "PalvoEngine.Camera::set_nearClipPlane(System.Single)", "PalvoEngine.Camera::get_farClipPlane()", "PalvoEngine.Camera::set_farClipPlane(System.Single)",
        "PalvoEngine.Camera::set_orthographicSize(System.Single)", "PalvoEngine.Camera::set_orthographic(System.Boolean)", "PalvoEngine.Camera::get_depth()",
        "PalvoEngine.Camera::set_aspect(System.Single)", "PalvoEngine.Camera::get_cullingMask()", "PalvoEngine.Camera::set_cullingMask(System.Int32)",
        "PalvoEngine.Camera::get_eventMask()", "PalvoEngine.Camera::INTERNAL_get_rect(PalvoEngine.Rect&)", "PalvoEngine.Camera::INTERNAL_set_rect(PalvoEngine.Rect&)",
        "PalvoEngine.Camera::INTERNAL_get_pixelRect(PalvoEngine.Rect&)", "PalvoEngine.Camera::INTERNAL_set_pixelRect(PalvoEngine.Rect&)",
        "PalvoEngine.Camera::get_targetTexture()", "PalvoEngine.Camera::set_targetTexture(PalvoEngine.RenderTexture)",
        "PalvoEngine.Camera::INTERNAL_get_projectionMatrix(PalvoEngine.Matrix4x4&)", "PalvoEngine.Camera::INTERNAL_set_projectionMatrix(PalvoEngine.Matrix4x4&)",
        "PalvoEngine.Camera::get_clearFlags()", "PalvoEngine.Camera::get_stereoSeparation()",
        "PalvoEngine.Camera::INTERNAL_CALL_SetStereoProjectionMatrices(PalvoEngine.Camera,PalvoEngine.Matrix4x4&,PalvoEngine.Matrix4x4&)",
        "PalvoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(PalvoEngine.Camera,PalvoEngine.Vector3&,PalvoEngine.Vector3&)",
        "PalvoEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(PalvoEngine.Camera,PalvoEngine.Vector3&,PalvoEngine.Vector3&)",
        "PalvoEngine.Camera::INTERNAL_CALL_ScreenPointToRay(PalvoEngine.Camera,PalvoEngine.Vector3&,PalvoEngine.Ray&)", "PalvoEngine.Camera::get_main()",
        "PalvoEngine.Camera::get_current()", "PalvoEngine.Camera::get_allCamerasCount()", "PalvoEngine.Camera::GetAllCameras(PalvoEngine.Camera[])",
        "PalvoEngine.Camera::Render()",
        "PalvoEngine.Camera::INTERNAL_CALL_RaycastTry(PalvoEngine.Camera,PalvoEngine.Ray&,System.Single,System.Int32,PalvoEngine.QueryTriggerInteraction)",
        "PalvoEngine.Camera::INTERNAL_CALL_RaycastTry2D(PalvoEngine.Camera,PalvoEngine.Ray&,System.Single,System.Int32)",
        "PalvoEngine.GUILayer::INTERNAL_CALL_HitTest(PalvoEngine.GUILayer,PalvoEngine.Vector3&)", "PalvoEngine.CullingGroup::FinalizerFailure()",
        "PalvoEngine.CullingGroup::Dispose()", "PalvoEngine.Gizmos::INTERNAL_CALL_DrawLine(PalvoEngine.Vector3&,PalvoEngine.Vector3&)",
        "PalvoEngine.Gizmos::INTERNAL_CALL_DrawWireCube(PalvoEngine.Vector3&,PalvoEngine.Vector3&)",
        "PalvoEngine.Gizmos::INTERNAL_CALL_DrawCube(PalvoEngine.Vector3&,PalvoEngine.Vector3&)", "PalvoEngine.Gizmos::INTERNAL_set_color(PalvoEngine.Color&)",
        "PalvoEngine.Gizmos::INTERNAL_set_matrix(PalvoEngine.Matrix4x4&)",
    };
    std::set<std::string> declared;
    // The table has no length; a null entry ends it.
    for (const char* const* name = kovra::icalls::kInternalCallNames; *name != nullptr; ++name)
        declared.insert(*name);
    for (const char* name : names)
    {
        // Being listed in the table and having a function behind the name are separate conditions,
        // so both are checked. EXPECT rather than ASSERT lets one run report every name that
        // fails.
        EXPECT_TRUE(declared.count(name) != 0) << "not declared: " << name;
        EXPECT_NE(kovra::vm::InternalCalls::Resolve(name), nullptr) << "not registered: " << name;
    }
}

// Settings go to the camera and come back from it, the pixel rectangle through the screen's size.
TEST_F(ManagedCamera, SettingsReachTheCamera)
{
    Camera* camera = NewCamera("Eye");
    PalvoEngine_Camera* eye = Managed(camera);
    // Values are set through the script calls, then read partly from the native camera and partly
    // through the script getters, so both directions are covered.
    PalvoEngine_Camera_set_fieldOfView(eye, 40.0f, nullptr);
    PalvoEngine_Camera_set_nearClipPlane(eye, 0.5f, nullptr);
    PalvoEngine_Camera_set_farClipPlane(eye, 80.0f, nullptr);
    PalvoEngine_Camera_set_cullingMask(eye, 0x0F, nullptr);
    EXPECT_EQ(camera->GetFov(), 40.0f);
    EXPECT_EQ(PalvoEngine_Camera_get_nearClipPlane(eye, nullptr), 0.5f);
    EXPECT_EQ(PalvoEngine_Camera_get_farClipPlane(eye, nullptr), 80.0f);
    EXPECT_EQ(camera->GetCullingMask(), 0x0Fu);
    // Set natively because the check here is on the getter alone.
    camera->SetEventMask(0x30);
    EXPECT_EQ(PalvoEngine_Camera_get_eventMask(eye, nullptr), 0x30);

    // The normalised rectangle is scaled by the 300 by 400 screen: 0.5 * 300 = 150 for both x and
    // width, and 1.0 * 400 = 400 for the height.
    PalvoEngine_Camera_set_rect(eye, PalvoEngine_Rect{0.5f, 0.0f, 0.5f, 1.0f}, nullptr);
    const PalvoEngine_Rect pixels = PalvoEngine_Camera_get_pixelRect(eye, nullptr);
    EXPECT_EQ((std::vector<float>{pixels.m_XMin, pixels.m_YMin, pixels.m_Width, pixels.m_Height}), (std::vector<float>{150.0f, 0.0f, 150.0f, 400.0f}));
    // The opposite conversion divides by the screen size: 30 / 300 = 0.1, 100 / 400 = 0.25, 150 /
    // 300 = 0.5 and 200 / 400 = 0.5.
    PalvoEngine_Camera_set_pixelRect(eye, PalvoEngine_Rect{30.0f, 100.0f, 150.0f, 200.0f}, nullptr);
    const Rectf& normalized = camera->GetNormalizedViewportRect();
    EXPECT_EQ((std::vector<float>{normalized.x, normalized.y, normalized.width, normalized.height}), (std::vector<float>{0.1f, 0.25f, 0.5f, 0.5f}));
}

// A struct form works on its own copy: the caller's point stays as it was. The viewport point is
// the screen point relative to the pixel viewport (150, 0, 150, 400) with z kept:
// ((225 - 150) / 150, 100 / 400, 7).
TEST_F(ManagedCamera, PointsLeaveTheCallersPointAndKeepZ)
{
    PalvoEngine_Camera* eye = Managed(NewCamera("Eye"));
    PalvoEngine_Camera_set_rect(eye, PalvoEngine_Rect{0.5f, 0.0f, 0.5f, 1.0f}, nullptr);
    PalvoEngine_Vector3 point{225.0f, 100.0f, 7.0f};
    PalvoEngine_Vector3 out{};
    // This form takes pointers to the caller's own variables, so the check that point is unchanged
    // applies to the very memory that was passed in.
    PalvoEngine_Camera_INTERNAL_CALL_ScreenToViewportPoint(eye, &point, &out, nullptr);
    EXPECT_EQ((std::vector<float>{out.x, out.y, out.z}), (std::vector<float>{0.5f, 0.25f, 7.0f}));
    EXPECT_EQ((std::vector<float>{point.x, point.y, point.z}), (std::vector<float>{225.0f, 100.0f, 7.0f}));

    PalvoEngine_Vector3 world{1.0f, 2.0f, 30.0f};
    PalvoEngine_Camera_INTERNAL_CALL_WorldToScreenPoint(eye, &world, &out, nullptr);
    EXPECT_EQ((std::vector<float>{world.x, world.y, world.z}), (std::vector<float>{1.0f, 2.0f, 30.0f}));
    // No projected numbers are written down for this point. Instead the by-value form must agree
    // exactly with the pointer form, as both see the same camera in the same state.
    const PalvoEngine_Vector3 twin = PalvoEngine_Camera_WorldToScreenPoint(eye, world, nullptr);
    EXPECT_EQ((std::vector<float>{twin.x, twin.y, twin.z}), (std::vector<float>{out.x, out.y, out.z}));
}

// The on-screen cameras in depth order, then the off-screen ones; an array of exactly the count
// is enough, one shorter is refused with the documented message, null with "(null)".
TEST_F(ManagedCamera, AllCamerasFillAnArrayOfTheirCount)
{
    // Created before the camera that has to precede it, so a list in creation order would fail the
    // check below.
    Camera* late = NewCamera("Late", 1.0f);
    Camera* early = NewCamera("Early", 0.0f);
    // Its depth is the lowest of the three, so sorting by depth alone would put it first. Only its
    // render texture accounts for its place at the end.
    Camera* offscreen = NewCamera("Offscreen", -5.0f);
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    PalvoEngine_Camera_set_targetTexture(Managed(offscreen), Wrapper<PalvoEngine_RenderTexture>(texture), nullptr);
    // The same off and on as in NewCamera, this time after the target texture is set, so that the
    // camera registers again as an off-screen one.
    offscreen->GetGameObject().SetActive(false);
    offscreen->GetGameObject().SetActive(true);
    EXPECT_EQ(PalvoEngine_Camera_get_targetTexture(Managed(offscreen), nullptr), Wrapper<PalvoEngine_RenderTexture>(texture));

    // Fatal on failure, because the array sizes below (equal, one more, one fewer) are all chosen
    // around a count of 3.
    ASSERT_EQ(PalvoEngine_Camera_get_allCamerasCount(nullptr), 3);
    KovraArray* exact = CameraArray(3);
    EXPECT_EQ(PalvoEngine_Camera_GetAllCameras(exact, nullptr), 3);
    EXPECT_EQ((std::vector<PalvoEngine_Camera*>{LoadElement<PalvoEngine_Camera*>(exact, 0), LoadElement<PalvoEngine_Camera*>(exact, 1),
                                                LoadElement<PalvoEngine_Camera*>(exact, 2)}),
              (std::vector<PalvoEngine_Camera*>{Managed(early), Managed(late), Managed(offscreen)}));

    KovraArray* longer = CameraArray(4);
    // The result is the number of cameras written, not the array's length: 3 for 4 slots, with the
    // last slot left null.
    EXPECT_EQ(PalvoEngine_Camera_GetAllCameras(longer, nullptr), 3);
    EXPECT_EQ(LoadElement<PalvoEngine_Camera*>(longer, 3), nullptr);

    KovraArray* shorter = CameraArray(2);
    // The text is compared character by character, so its wording must stay exactly as it stands
    // here.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Camera_GetAllCameras(shorter, nullptr); }),
              "ArgumentException: Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get "
              "the needed size.");
    // The size is checked before anything is stored: two cameras would have fitted, yet the first
    // slot is still null.
    EXPECT_EQ(LoadElement<PalvoEngine_Camera*>(shorter, 0), nullptr);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_Camera_GetAllCameras(nullptr, nullptr); }), "NullReferenceException: (null)");

    // The current camera is set straight on the registry, so no rendering is needed to check the
    // getter. Clearing it must give a null reference and not the previous wrapper.
    GetCameraRegistry().SetCurrentCamera(late);
    EXPECT_EQ(PalvoEngine_Camera_get_current(nullptr), Managed(late));
    GetCameraRegistry().SetCurrentCamera(nullptr);
    EXPECT_EQ(PalvoEngine_Camera_get_current(nullptr), nullptr);
}

// The main camera is the first enabled camera of the tagged game objects; untagged cameras never
// are, and a tagged one whose camera is disabled is passed over.
TEST_F(ManagedCamera, MainSkipsATaggedCameraThatIsDisabled)
{
    NewCamera("Untagged");
    // Asked while an enabled camera already exists, so the null can only be due to the missing
    // tag.
    EXPECT_EQ(PalvoEngine_Camera_get_main(nullptr), nullptr);
    Camera* cameras[] = {NewCamera("First"), NewCamera("Second")};
    for (Camera* camera : cameras)
        camera->GetGameObject().SetTag(kMainCameraTag);
    PalvoEngine_Camera* main = PalvoEngine_Camera_get_main(nullptr);
    // The order in which tagged objects are listed is not assumed. Either camera may be the
    // answer, and the next two lines name them by what was observed.
    ASSERT_TRUE(main == Managed(cameras[0]) || main == Managed(cameras[1]));
    Camera* listedFirst = main == Managed(cameras[0]) ? cameras[0] : cameras[1];
    Camera* listedSecond = listedFirst == cameras[0] ? cameras[1] : cameras[0];
    listedFirst->SetEnabled(false);
    EXPECT_EQ(PalvoEngine_Camera_get_main(nullptr), Managed(listedSecond));
    listedSecond->SetEnabled(false);
    EXPECT_EQ(PalvoEngine_Camera_get_main(nullptr), nullptr);
    // The other camera stays disabled, so this one is the sole candidate wherever it stands in the
    // list. It also shows that the null answer just before was not remembered.
    listedFirst->SetEnabled(true);
    EXPECT_EQ(PalvoEngine_Camera_get_main(nullptr), Managed(listedFirst));
}

// The query gets the normalised direction, the camera's culling and event layers without layer 2
// (whatever mask the script passed), trigger interaction 0 and the distance. A distance below the
// float epsilon (or not a number) and a direction of 1e-5 or less are answered null unasked; an
// event mask of 0 lets nothing through.
TEST_F(ManagedCamera, EventRaysAreCheckedNormalisedAndMaskedByTheCamera)
{
    RaycastDouble physics;
    physics.target = NewGameObject("Target");
    // Opened to all layers so that the double refuses a ray only when the mask it receives is 0.
    physics.targetLayers = 0xFFFFFFFFu;
    SetIRaycast(&physics);
    Camera* camera = NewCamera("Eye");
    camera->SetCullingMask(0x0Fu);
    // The two masks share the bits 0x06 (0x0F & 0x16). Taking out layer 2, which is bit 0x04,
    // leaves the 0x02 expected below.
    camera->SetEventMask(0x16u);
    PalvoEngine_Camera* eye = Managed(camera);
    // The direction has length 2, so the unit vector recorded by the double proves that it was
    // normalised. The distance must arrive as 10, not rescaled with it.
    const PalvoEngine_Ray ray{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 2.0f}};
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry(eye, ray, 10.0f, -1, nullptr), Wrapper<PalvoEngine_GameObject>(physics.target));
    ASSERT_EQ(physics.queries.size(), 1u);
    // A copy and not a reference, since later casts append to the vector and may move its
    // elements.
    const RaycastDouble::Query q = physics.queries[0];
    EXPECT_EQ(q.origin, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(q.direction, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(q.mask, 0x02u) << "0x0F & 0x16 without layer 2";
    EXPECT_EQ(q.option, 0);
    EXPECT_EQ(q.distance, 10.0f);

    struct Refused
    {
        PalvoEngine_Ray ray;
        float distance;
        const char* what;
    };
    // Each row spoils one thing and keeps the rest of the working ray, so a failure points to a
    // single check.
    const Refused refused[] = {
        {ray, 0.0f, "distance 0"},
        {ray, 1e-8f, "distance below epsilon"},
        {ray, std::nanf(""), "distance not a number"},
        {{{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}}, 10.0f, "zero direction"},
        {{{1.0f, 2.0f, 3.0f}, {1e-6f, 0.0f, 0.0f}}, 10.0f, "direction of 1e-6"},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(PalvoEngine_Camera_RaycastTry(eye, r.ray, r.distance, -1, nullptr), nullptr) << r.what;
    // Null alone could also mean a miss. The unchanged count shows that the rays were turned away
    // before they reached the interface.
    EXPECT_EQ(physics.queries.size(), 1u) << "refused rays are not cast";

    // Unlike the refused rays, this one is still cast: the count goes to 2 and the double misses
    // because the mask it gets is 0.
    camera->SetEventMask(0);
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry(eye, ray, 10.0f, -1, nullptr), nullptr);
    ASSERT_EQ(physics.queries.size(), 2u);
    EXPECT_EQ(physics.queries[1].mask, 0u);

    SetIRaycast(nullptr);
    // The event mask is opened again so that the null answer comes from the absent interface and
    // not from the mask of 0 set above.
    camera->SetEventMask(0xFFFFFFFFu);
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry(eye, ray, 10.0f, -1, nullptr), nullptr) << "no physics module";
}

// The script passes a mask of 0 and the query still carries 0xFB, which is the culling mask 0xFF
// without the layer 2 bit 0x04. So the script's mask plays no part here either. The direction (0,
// 3, 4) has length 5 and arrives as (0, 0.6, 0.8).
TEST_F(ManagedCamera, EventRaysIn2DFollowTheSameRules)
{
    Physics2DDouble physics;
    physics.target = NewGameObject("Flat");
    SetIPhysics2D(&physics);
    Camera* camera = NewCamera("Eye");
    camera->SetCullingMask(0xFFu);
    PalvoEngine_Camera* eye = Managed(camera);
    const PalvoEngine_Ray ray{{0.0f, 0.0f, -5.0f}, {0.0f, 3.0f, 4.0f}};
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry2D(eye, ray, 6.0f, 0, nullptr), Wrapper<PalvoEngine_GameObject>(physics.target));
    EXPECT_EQ(physics.masks, (std::vector<int>{0xFB}));
    EXPECT_EQ(physics.distances, (std::vector<float>{6.0f}));
    EXPECT_EQ(physics.lastDirection, Vector3f(0.0f, 0.6f, 0.8f));
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry2D(eye, ray, 0.0f, 0, nullptr), nullptr);
    // Still one entry, so the ray of distance 0 was refused before the double was asked; the
    // double itself would have reported a hit.
    EXPECT_EQ(physics.masks.size(), 1u);
    // Stands for a missing 2D module. TearDown later restores the pointer saved in SetUp.
    SetIPhysics2D(nullptr);
    EXPECT_EQ(PalvoEngine_Camera_RaycastTry2D(eye, ray, 6.0f, 0, nullptr), nullptr);
}

// Outside the layer camera's viewport (the right half of the screen) nothing is hit.
TEST_F(ManagedCamera, TheGUILayerHitsNothingOutsideItsCamerasViewport)
{
    Palvo::GameObject* go = CreateGameObject("Layered", "Transform", "Camera", "GUILayer", nullptr);
    auto* camera = static_cast<Camera*>(go->FindComponentOfExactClass(Camera::kClassID));
    // On the 300 by 400 screen this covers x from 150 to 300 over the full height.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    auto* layer = Wrapper<PalvoEngine_GUILayer>(go->FindComponentOfExactClass(92));
    ASSERT_NE(layer, nullptr);
    // The first point is left of the viewport. The second lies within it across (200 is between
    // 150 and 300) but sits at y = 400, exactly on the upper bound, which already counts as
    // outside.
    for (const PalvoEngine_Vector3& p : {PalvoEngine_Vector3{10.0f, 10.0f, 0.0f}, PalvoEngine_Vector3{200.0f, 400.0f, 0.0f}})
        EXPECT_EQ(PalvoEngine_GUILayer_HitTest(layer, p, nullptr), nullptr) << p.x << " " << p.y;
    EXPECT_EQ(RaisedBy([] { PalvoEngine_GUILayer_HitTest(nullptr, PalvoEngine_Vector3{}, nullptr); }).className, "NullReferenceException");
}

// The calls must run without raising, for which RaisedText gives an empty string, and must leave
// the camera list and the camera's culling mask as they were.
TEST_F(ManagedCamera, GizmosAcceptTheirArgumentsAndChangeNothing)
{
    Camera* camera = NewCamera("Eye");
    const PalvoEngine_Vector3 from{1.0f, 2.0f, 3.0f}, to{4.0f, 5.0f, 6.0f};
    PalvoEngine_Matrix4x4 matrix{};
    matrix.m00 = 2.0f;
    EXPECT_EQ(RaisedText([&] {
                  PalvoEngine_Gizmos_DrawLine(from, to, nullptr);
                  PalvoEngine_Gizmos_DrawWireCube(from, to, nullptr);
                  PalvoEngine_Gizmos_DrawCube(from, to, nullptr);
                  PalvoEngine_Gizmos_set_color(PalvoEngine_Color{1.0f, 0.0f, 0.0f, 1.0f}, nullptr);
                  PalvoEngine_Gizmos_set_matrix(matrix, nullptr);
              }),
              "");
    EXPECT_EQ(PalvoEngine_Camera_get_allCamerasCount(nullptr), 1);
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
}

// Disposing releases the group (off the list, the pointer cleared) and a second dispose finds
// nothing. The finaliser's call on the main thread logs once and releases the same way; a
// finalised script object whose group was disposed says nothing.
TEST_F(ManagedCamera, CullingGroupsAreReleasedOnceAndTheFinaliserSaysWhy)
{
    // Builds the state of a live group by hand: a native group on the global list, with its
    // address stored as an integer in the script object. From then on the script object is the way
    // to release it, through Dispose or Finalize.
    auto newGroup = [] {
        auto* managed = As<PalvoEngine_CullingGroup>(NewObject(kovra::ids::kType_PalvoEngine_CullingGroup));
        CullingGroup* group = PALVO_NEW(CullingGroup, kMemCulling);
        AddCullingGroupToList(*group);
        managed->m_Ptr = reinterpret_cast<intptr_t>(group);
        return managed;
    };
    // Counts are compared with this starting size, so groups that may already be on the list do
    // not matter.
    const size_t before = GetCullingGroupList()->size();
    PalvoEngine_CullingGroup* disposed = newGroup();
    EXPECT_EQ(GetCullingGroupList()->size(), before + 1);
    PalvoEngine_CullingGroup_Dispose(disposed, nullptr);
    EXPECT_EQ(disposed->m_Ptr, 0);
    EXPECT_EQ(GetCullingGroupList()->size(), before);
    // The pointer is 0 by now, and the second call must accept that without raising.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_CullingGroup_Dispose(disposed, nullptr); }), "");
    // Finalising after a dispose also finds the pointer at 0 and must log nothing. This has to run
    // before the undisposed case below, which does log an error.
    PalvoEngine_CullingGroup_Finalize(disposed, nullptr);
    EXPECT_TRUE(LoggedErrors().empty());

    PalvoEngine_CullingGroup* forgotten = newGroup();
    PalvoEngine_CullingGroup_Finalize(forgotten, nullptr);
    // Comparing the whole list checks that the message was logged exactly once and that nothing
    // else was logged with it.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{
                                  "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash."}));
    // Logging does not replace the release: the pointer is cleared and the list is back to its
    // starting size, just as after Dispose.
    EXPECT_EQ(forgotten->m_Ptr, 0);
    EXPECT_EQ(GetCullingGroupList()->size(), before);
}
}
