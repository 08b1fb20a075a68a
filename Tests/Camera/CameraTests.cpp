// The camera component: stored form, load repairs, matrices, viewport, validity, point
// conversions, targets and the registry lists it joins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/AppBridge/ScreenManagerIPhone.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Camera/CameraTestSupport.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace
{
// Gives the four bytes of a float, lowest byte first, as the stream stores them. F32(1.0f) has the
// bits 0x3F800000 and yields 0, 0, 0x80, 0x3F.
Bytes F32(float v)
{
    // Copying the bits through memcpy keeps them exact. A cast to uint32_t would convert the value
    // instead, and reading through a cast pointer would break the aliasing rules.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return Bytes{uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// The integer counterpart of F32. The casts to uint8_t keep the low eight bits of each shifted
// value, so U32(0x0102) yields 2, 1, 0, 0.
Bytes U32(uint32_t v)
{
    return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Compares element by element with an absolute tolerance, so large entries get no extra slack. A
// mismatch doesn't stop the loop, so one run reports all differing elements by index. A NaN on
// either side fails.
void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}
}

// Pins the exact byte layout of a default camera, then patches single fields at fixed offsets and
// reads them back. Adding, removing or reordering a stored field shifts those offsets, so both
// halves must change together.
TEST_F(CameraTest, StoredFormOfADefaultCamera)
{
    Camera* camera = MakeCamera("Main Camera");
    // Without the game object link the stream begins directly with m_Enabled, which the offsets
    // below count from.
    const Bytes bytes = WriteObjectStream(*camera, kTransferNoGameObjectLinks);
    Bytes expected;
    // Running offsets: flags at 4, colour at 8, viewport at 24, near plane at 40, orthographic at
    // 52, size at 56, depth at 60, culling mask at 64, target texture at 72, HDR at 92, stereo at
    // 96. The last bool has no padding, which makes 105 bytes in all.
    for (const Bytes& b : {Bytes{1, 0, 0, 0},                                                    // m_Enabled, aligned
                           U32(1),                                                               // m_ClearFlags
                           F32(49.0f / 255.0f), F32(77.0f / 255.0f), F32(121.0f / 255.0f), F32(5.0f / 255.0f),
                           F32(0), F32(0), F32(1), F32(1),                                       // viewport
                           F32(0.3f), F32(1000.0f), F32(60.0f),                                  // near, far, field of view
                           Bytes{0, 0, 0, 0},                                                    // orthographic, aligned
                           F32(5.0f), F32(0.0f),                                                 // size, depth
                           U32(0xFFFFFFFFu), U32(0xFFFFFFFFu),                                   // culling mask, path -1
                           U32(0), U32(0), U32(0),                                               // target texture
                           U32(0), U32(3),                                                       // display, eye
                           Bytes{0, 1, 0, 0},                                                    // HDR, occlusion, aligned
                           F32(10.0f), F32(0.022f), Bytes{0}})                                   // stereo
        expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(bytes, expected);

    // Changed values read back.
    Bytes stored = expected;
    // Low byte of m_ClearFlags, just past the four bytes of m_Enabled. The three bytes above it
    // are already 0, so the field becomes 2.
    stored[4] = 2;                                          // solid colour
    const Bytes size = F32(2.5f);
    // 56 = 4 enabled + 4 flags + 16 colour + 16 viewport + 12 for near, far and field of view + 4
    // for the padded orthographic flag.
    std::copy(size.begin(), size.end(), stored.begin() + 56);  // orthographic size
    stored[52] = 1;                                         // orthographic
    // A second camera starts from the defaults, so the values checked below can only come from the
    // patched stream.
    Camera* read = MakeCamera("Read");
    ReadObjectStream<StreamedReadTransfer>(*read, stored, kTransferNoGameObjectLinks);
    EXPECT_EQ(read->GetClearFlags(), 2);
    EXPECT_TRUE(read->GetOrthographic());
    EXPECT_FLOAT_EQ(read->GetOrthographicSize(), 2.5f);
}

// Checks the names, types, flags and order of the stored fields, then that a tree using an older
// field name still loads into the orthographic flag.
TEST_F(CameraTest, TypeTreeAndTheOldOrthographicName)
{
    Camera* camera = MakeCamera("Main Camera");
    TypeTree tree;
    GenerateTypeTree(*camera, tree, kTransferNoGameObjectLinks);
    typedef std::tuple<std::string, std::string, uint32_t> N;
    std::vector<N> level1;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // Level 1 holds the camera's direct fields, and the parts of compound ones such as the
        // colour lie deeper. The align bit is masked out here because it gets its own check below.
        if (node.level == 1)
            level1.emplace_back(node.type, node.name, node.metaFlags & ~static_cast<uint32_t>(kMetaFlagAlignBytes));
    }
    // The order is the order in the stream, so this list has to agree with the byte layout in
    // StoredFormOfADefaultCamera.
    const std::vector<N> expected = {{"UInt8", "m_Enabled", 257},
                                     {"unsigned int", "m_ClearFlags", 0x800},
                                     {"ColorRGBA", "m_BackGroundColor", 0x800},
                                     {"Rectf", "m_NormalizedViewPortRect", 0},
                                     {"float", "near clip plane", 0},
                                     {"float", "far clip plane", 0},
                                     {"float", "field of view", 0x800},
                                     {"bool", "orthographic", 0},
                                     {"float", "orthographic size", 0},
                                     {"float", "m_Depth", 0},
                                     {"BitField", "m_CullingMask", 0x400001},
                                     {"int", "m_RenderingPath", 0},
                                     {"PPtr<RenderTexture>", "m_TargetTexture", 0},
                                     {"int", "m_TargetDisplay", 0},
                                     {"int", "m_TargetEye", 0},
                                     {"bool", "m_HDR", 0},
                                     {"bool", "m_OcclusionCulling", 0},
                                     {"float", "m_StereoConvergence", 0},
                                     {"float", "m_StereoSeparation", 0},
                                     {"bool", "m_StereoMirrorMode", 0}};
    EXPECT_EQ(level1, expected);
    ASSERT_FALSE(tree.Nodes().empty());
    EXPECT_EQ(tree.Nodes()[0].version, 2);
    std::vector<std::string> aligned;
    for (const TypeTreeNode& node : tree.Nodes())
    {
        if (node.level == 1 && (node.metaFlags & kMetaFlagAlignBytes) != 0)
            aligned.push_back(node.name);
    }
    // These are the three places where the stored form pads to four bytes. HDR and occlusion share
    // one padded group, so only the second of them carries the flag.
    EXPECT_EQ(aligned, (std::vector<std::string>{"m_Enabled", "orthographic", "m_OcclusionCulling"}));

    // A stored tree with a single one-byte field under the older name. A default camera is not
    // orthographic, so the flag can only turn true if the reader matches that name to the current
    // field.
    const TypeTree stored = MakeStoredTree({{0, "Camera", "Base", -1, 0, false, 2}, {1, "bool", "is ortho graphic", 1}});
    const Bytes bytes = {1};
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer transfer(kTransferNoGameObjectLinks);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(*camera, transfer, TypeTreeCursor{&stored, 0}, 0, bytes.size(), 0);
    EXPECT_TRUE(camera->GetOrthographic());
}

// Out-of-range paths clamp to -1..3. A perspective near plane of 0 is raised to 0.01, while an
// orthographic one may stay 0. A far plane below the near plane moves to near + 0.01, so 0.3 and
// 0.2 become 0.3 and 0.31.
TEST_F(CameraTest, LoadRepairsPathAndClipPlanes)
{
    struct Case
    {
        int path;
        bool ortho;
        float nearPlane, farPlane;
        int expectedPath;
        float expectedNear, expectedFar;
    } cases[] = {
        {7, false, 0.3f, 1000.0f, 3, 0.3f, 1000.0f},
        {-5, false, 0.3f, 1000.0f, -1, 0.3f, 1000.0f},
        {1, false, 0.0f, 1000.0f, 1, 0.01f, 1000.0f},
        {1, true, 0.0f, 1000.0f, 1, 0.0f, 1000.0f},
        {1, false, 0.3f, 0.2f, 1, 0.3f, 0.31f},
    };
    for (const Case& c : cases)
    {
        Camera* camera = MakeCamera("Loaded");
        camera->SetRenderingPath(c.path);
        camera->SetOrthographic(c.ortho);
        camera->SetNearClipPlane(c.nearPlane);
        camera->SetFarClipPlane(c.farPlane);
        // Called directly, since the load step inside MakeCamera ran before these values were set.
        camera->CheckConsistency();
        EXPECT_EQ(camera->GetRenderingPath(), c.expectedPath);
        EXPECT_FLOAT_EQ(camera->GetNear(), c.expectedNear);
        EXPECT_FLOAT_EQ(camera->GetFar(), c.expectedFar);
    }
}

// The field of view is vertical: the aspect divides only the x scale, 1.7320508 / 0.75 = 2.3094,
// and leaves the y scale alone.
TEST_F(CameraTest, DefaultProjectionOnAThreeByFourScreen)
{
    Camera* camera = MakeCamera("Main Camera");
    EXPECT_FLOAT_EQ(camera->GetAspect(), 0.75f);
    // cot(30 degrees) = 1.7320508; near 0.3, far 1000.
    Matrix4x4f expected;
    expected.SetZero();
    expected.Get(0, 0) = 1.7320508f / 0.75f;
    expected.Get(1, 1) = 1.7320508f;
    // With near n and far f this is -(f + n) / (f - n), and the next element is -2fn / (f - n),
    // where 2 * 1000 * 0.3 = 600.
    expected.Get(2, 2) = -1000.3f / 999.7f;
    expected.Get(2, 3) = -600.0f / 999.7f;
    // Puts the negated view-space z into w, so the later divide by w is a divide by the distance
    // in front of the camera.
    expected.Get(3, 2) = -1.0f;
    ExpectMatrixNear(camera->GetProjectionMatrix(), expected);

    // A new screen size reaches the implicit aspect when the application layer reports it.
    SetScreenSize(400, 400);
    // The screen manager already reports 400 x 400, but the camera keeps the aspect it worked out
    // earlier until the next call announces the change.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 0.75f);
    PalvoSetScreenSize(400, 400);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
    EXPECT_FLOAT_EQ(camera->GetProjectionMatrix().Get(0, 0), 1.7320508f);
}

// Each row sets one condition that decides whether the camera may render. A viewport must overlap
// the target by a usable area: one starting at x = 1 or y = 1 only touches the edge, and a width
// of 0.00001 covers 0.003 of a pixel.
TEST_F(CameraTest, ValidToRender)
{
    const float nan = NAN;
    const float inf = INFINITY;
    struct Case
    {
        const char* what;
        Rectf viewport;
        bool ortho;
        float nearPlane, farPlane, fov, size;
        // Two results are easy to break: a near plane of 0 is accepted only for orthographic
        // cameras, and a negative field of view is accepted while 0 is not.
        bool valid;
    } cases[] = {
        {"default", Rectf(0, 0, 1, 1), false, 0.3f, 1000, 60, 5, true},
        {"thin viewport", Rectf(0, 0, 0.00001f, 1), false, 0.3f, 1000, 60, 5, false},
        {"low viewport", Rectf(0, 0, 1, 0.00001f), false, 0.3f, 1000, 60, 5, false},
        {"viewport right of the target", Rectf(1, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {"viewport left of the target", Rectf(-1, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {"viewport above the target", Rectf(0, 1, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {"far equals near", Rectf(0, 0, 1, 1), false, 5, 5, 60, 5, false},
        {"perspective near 0", Rectf(0, 0, 1, 1), false, 0, 1000, 60, 5, false},
        {"orthographic near 0", Rectf(0, 0, 1, 1), true, 0, 1000, 60, 5, true},
        {"orthographic size 0", Rectf(0, 0, 1, 1), true, 0.3f, 1000, 60, 0, false},
        {"field of view 0", Rectf(0, 0, 1, 1), false, 0.3f, 1000, 0, 5, false},
        {"negative field of view", Rectf(0, 0, 1, 1), false, 0.3f, 1000, -60, 5, true},
        {"infinite field of view", Rectf(0, 0, 1, 1), false, 0.3f, 1000, inf, 5, false},
        {"NaN near", Rectf(0, 0, 1, 1), false, nan, 1000, 60, 5, false},
        {"NaN viewport", Rectf(nan, 0, 1, 1), false, 0.3f, 1000, 60, 5, false},
        {"infinite size", Rectf(0, 0, 1, 1), true, 0.3f, 1000, 60, inf, false},
    };
    for (const Case& c : cases)
    {
        // A new camera per row keeps a NaN or infinity from one case out of the next.
        Camera* camera = MakeCamera(c.what);
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetOrthographic(c.ortho);
        camera->SetNearClipPlane(c.nearPlane);
        camera->SetFarClipPlane(c.farPlane);
        camera->SetFov(c.fov);
        camera->SetOrthographicSize(c.size);
        EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.what;
        // Whatever the values, the pixel rectangle converts without fault.
        (void)camera->GetScreenViewportRectInt();
    }
}

// Places one non-finite value in the transform, the projection and the view in turn, each on its
// own camera, so each source has to be caught by itself.
TEST_F(CameraTest, NonFiniteTransformAndMatricesAreInvalidAndLoggedOnce)
{
    Camera* moved = MakeCamera("NaN Transform");
    GetTransform(*moved).SetLocalPosition(Vector3f(NAN, 0, 0));
    Camera* projected = MakeCamera("NaN Projection");
    Matrix4x4f bad;
    bad.SetIdentity();
    bad.Get(0, 0) = NAN;
    projected->SetProjectionMatrix(bad);
    Camera* viewed = MakeCamera("Infinite View");
    Matrix4x4f far;
    far.SetIdentity();
    far.Get(0, 3) = INFINITY;
    viewed->SetWorldToCameraMatrix(far);
    // Drops whatever the setup above logged, so that the count below covers the validity checks
    // alone.
    LoggedLines().clear();
    // Asking twice shows that the answer stays false while the message is not repeated: six calls,
    // three errors.
    for (Camera* camera : {moved, projected, viewed})
    {
        EXPECT_FALSE(camera->IsValidToRender());
        EXPECT_FALSE(camera->IsValidToRender());
    }
    EXPECT_EQ(LoggedErrors().size(), 3u);
}

// The normalized rectangle spans x from -150 to 150 and y from 100 to 500 in pixels. Cutting it to
// 300 x 400 leaves 150 x 300 at (0, 100).
TEST_F(CameraTest, ViewportIsClippedToTheTarget)
{
    Camera* camera = MakeCamera("Main Camera");  // on 300 x 400
    camera->SetNormalizedViewportRect(Rectf(-0.5f, 0.25f, 1, 1));
    EXPECT_EQ(camera->GetScreenViewportRect(), Rectf(0, 100, 150, 300));
    EXPECT_EQ(camera->GetScreenViewportRectInt(), (RectInt{0, 100, 150, 300}));
    // The aspect comes from the clipped rectangle, 150 / 300. The unclipped one would give 300 /
    // 400 = 0.75.
    EXPECT_FLOAT_EQ(camera->GetAspect(), 0.5f);

    camera->SetScreenViewportRect(Rectf(30, 40, 150, 200));
    // Each pixel value is divided by the screen size on its axis: 30 / 300, 40 / 400, 150 / 300
    // and 200 / 400.
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.1f, 0.1f, 0.5f, 0.5f));

    // A height of 0 leaves nothing to divide by. The normalized rectangle then becomes all zero
    // and the aspect falls back to 1, so no infinity or NaN reaches the projection.
    SetScreenSize(300, 0);
    camera->SetScreenViewportRect(Rectf(30, 40, 150, 200));
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
}

TEST_F(CameraTest, PointConversionsAndRaysForOnePose)
{
    // At (0, 0, 10) looking along +z, 60 degrees on 300 x 400: at distance 10 the view is
    // 10 tan 30 = 5.7735 high above the centre and 4.3301 wide beside it.
    Camera* camera = MakeCamera("Main Camera");
    GetTransform(*camera).SetLocalPosition(Vector3f(0, 0, 10));
    bool ok = false;
    // The z of a screen point is the distance in front of the camera in world units, here 20 - 10,
    // and not a depth-buffer value.
    ExpectNear(camera->WorldToScreenPoint(Vector3f(0, 0, 20), &ok), Vector3f(150, 200, 10));
    EXPECT_TRUE(ok);
    ExpectNear(camera->WorldToScreenPoint(Vector3f(4.3301270f, 5.7735027f, 20)), Vector3f(300, 400, 10), 1e-3f);
    ExpectNear(camera->WorldToViewportPoint(Vector3f(0, 5.7735027f, 20)), Vector3f(0.5f, 1, 10));
    // Scales x and y only, 75 / 300 and 100 / 400, and passes z through. The camera's pose plays
    // no part.
    ExpectNear(camera->ScreenToViewportPoint(Vector3f(75, 100, 3)), Vector3f(0.25f, 0.25f, 3));
    ExpectNear(camera->ScreenToWorldPoint(Vector3f(150, 400, 10)), Vector3f(0, 5.7735027f, 20), 1e-3f);
    // At distance 20 the half width is 20 tan 30 * 0.75 = 8.6603, and z is 10 + 20.
    ExpectNear(camera->ViewportToWorldPoint(Vector3f(1, 0.5f, 20)), Vector3f(8.6602540f, 0, 30), 1e-3f);
    // The depth maps linearly to clip depth 2 (10 - 0.3) / 1000 - 1 = -0.9806, which un-projects
    // to a view distance of 0.60018 / (1.00060 + 0.9806) = 0.302937: y = 0.302937 tan 30.
    ExpectNear(camera->ViewportToCameraPoint(Vector3f(0.5f, 1, 10)), Vector3f(0, 0.174901f, 10), 1e-4f);
    // On the camera plane nothing projects.
    ExpectNear(camera->WorldToScreenPoint(Vector3f(1, 1, 10), &ok), Vector3f(0, 0, 0), 0.0f);
    // The flag was still true from the first conversion, so this also shows that a failed one
    // writes it.
    EXPECT_FALSE(ok);

    const CameraRay centre = camera->ScreenPointToRay(150, 200);
    // Rays start on the near plane, 10 + 0.3, and not at the camera's position.
    ExpectNear(centre.origin, Vector3f(0, 0, 10.3f));
    ExpectNear(centre.direction, Vector3f(0, 0, 1));
    const CameraRay corner = camera->ScreenPointToRay(300, 400);
    // Perspective rays fan out from the camera, so the corner ray points along the corner's offset
    // at distance 10, scaled to unit length.
    ExpectNear(corner.direction, Normalize(Vector3f(4.3301270f, 5.7735027f, 10)));

    camera->SetOrthographic(true);  // size 5: 3.75 wide beside the centre
    const CameraRay a = camera->ScreenPointToRay(0, 0);
    const CameraRay b = camera->ScreenPointToRay(300, 120);
    // In an orthographic view the pixel moves the origin, and the direction stays the same for
    // both rays.
    ExpectNear(a.origin, Vector3f(-3.75f, -5, 10.3f));
    ExpectNear(a.direction, Vector3f(0, 0, 1));
    ExpectNear(b.direction, Vector3f(0, 0, 1));
}

// Covers reading near and far back out of a custom matrix, and rebuilding a projection with
// another near plane from the last matrix that was not oblique.
TEST_F(CameraTest, CustomProjectionsNearFarAndTheNonObliqueOne)
{
    Camera* camera = MakeCamera("Main Camera");
    Matrix4x4f perspective;
    perspective.SetPerspective(90, 1, 2, 50);
    camera->SetProjectionMatrix(perspective);
    EXPECT_NEAR(camera->GetProjectionNear(), 2.0f, 1e-4f);
    // Looser than the near check: in a perspective matrix, far follows from an element close to -1
    // (here -52 / 48) plus 1, and that small difference magnifies rounding.
    EXPECT_NEAR(camera->GetProjectionFar(), 50.0f, 1e-2f);
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 3, 7);
    camera->SetProjectionMatrix(ortho);
    EXPECT_NEAR(camera->GetProjectionNear(), 3.0f, 1e-5f);
    EXPECT_NEAR(camera->GetProjectionFar(), 7.0f, 1e-5f);
    camera->ResetProjectionMatrix();
    // After the reset the planes come from the camera's own settings again, here the default near
    // plane.
    EXPECT_FLOAT_EQ(camera->GetProjectionNear(), 0.3f);

    // The oblique matrix does not replace the 60-degree one for near-plane rebuilds.
    camera->SetNearClipPlane(1);
    Matrix4x4f straight;
    straight.SetPerspective(60, 1, 1, 100);
    camera->SetProjectionMatrix(straight);
    Matrix4x4f oblique;
    oblique.SetPerspective(90, 1, 1, 100);
    // An x term in the depth row tilts the near plane, which makes the matrix oblique.
    oblique.Get(2, 0) = 0.5f;
    camera->SetProjectionMatrix(oblique);
    Matrix4x4f expected;
    // The 60 degrees and the aspect of 1 come from the straight matrix, near is the argument, and
    // far is the camera's own 1000 and not the matrix's 100.
    expected.SetPerspective(60, 1, 2, 1000);
    ExpectMatrixNear(camera->CalculateProjectionWithNear(2), expected, 1e-4f);
    // The rebuilt matrix is only returned. The oblique one stays in force as the camera's
    // projection.
    ExpectMatrixNear(camera->GetProjectionMatrix(), oblique);
}

// Path 3 holds only with deferred shading, render textures and a perspective view, and path 2
// needs pre-pass support. Where a requirement fails, the result drops to 1; a missing 3 does not
// step down to 2 even when pre-pass is available. A stored -1 also gives 1 here.
TEST_F(CameraTest, RenderingPathFollowsTheDeviceAndProjection)
{
    // A reference to the shared capabilities, so the writes in the loop reach the camera's
    // calculation without rebuilding it.
    GraphicsCapabilities& caps = GetGraphicsCaps();
    Camera* camera = MakeCamera("Main Camera");
    struct Case
    {
        int path;
        bool deferred, prePass, renderTextures, ortho;
        int expected;
    } cases[] = {
        {0, false, false, false, false, 0}, {1, true, true, true, false, 1}, {3, true, false, true, false, 3},
        {3, false, true, true, false, 1},   {3, true, false, false, false, 1}, {3, true, false, true, true, 1},
        {2, false, true, true, false, 2},   {2, true, false, true, false, 1}, {-1, true, true, true, false, 1},
    };
    for (const Case& c : cases)
    {
        caps.hasDeferredShading = c.deferred;
        caps.hasPrePassRenderLoop = c.prePass;
        caps.hasRenderToTexture = c.renderTextures;
        camera->SetRenderingPath(c.path);
        camera->SetOrthographic(c.ortho);
        EXPECT_EQ(camera->CalculateRenderingPath(), c.expected) << c.path << " " << c.deferred << c.prePass << c.renderTextures << c.ortho;
    }
    // Sets up the conditions under which path 3 was kept above, so the drop to 1 at the end comes
    // from the oblique projection.
    caps.hasDeferredShading = true;
    caps.hasRenderToTexture = true;
    camera->SetRenderingPath(3);
    camera->SetOrthographic(false);
    Matrix4x4f oblique;
    oblique.SetPerspective(60, 1, 1, 100);
    oblique.Get(2, 1) = 0.25f;
    camera->SetProjectionMatrix(oblique);
    EXPECT_EQ(camera->CalculateRenderingPath(), 1);
}

TEST_F(CameraTest, AFreshCameraHoldsItsEmptyResources)
{
    Camera* camera = MakeCamera("Main Camera");
    ASSERT_NE(camera->GetRenderLoop(), nullptr);
    // The loop points back at its camera, so the two must stay paired.
    EXPECT_EQ(camera->GetRenderLoop()->context.camera, camera);
    ASSERT_NE(camera->GetShadowCache(), nullptr);
    EXPECT_EQ(camera->GetShadowCache()->GetEntryCount(), 0u);
    // Stops the test on a different count, since the loop below indexes the lists by event number.
    ASSERT_EQ(camera->GetCommandBuffers().GetEventCount(), 23);
    for (int event = 0; event < 23; ++event)
        EXPECT_TRUE(camera->GetCommandBuffers().GetList(event).empty());
    EXPECT_TRUE(camera->GetIntermediateRenderers().empty());
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera->GetEventMask(), 0xFFFFFFFFu);
}

// Lists sort by rising depth, and equal depths keep the order in which cameras joined. A camera
// sits in the offscreen list while it has a target texture and in the onscreen list otherwise.
TEST_F(CameraTest, RegistryKeepsDepthOrderAndTargetsMoveCamerasBetweenLists)
{
    Camera* back = MakeCamera("Back", 1.0f);
    Camera* front = MakeCamera("Front", -1.0f);
    Camera* same = MakeCamera("Same", 1.0f);
    CameraRegistry& registry = GetCameraRegistry();
    EXPECT_EQ(registry.GetOnscreenCameras(), (std::vector<int32_t>{front->GetInstanceID(), back->GetInstanceID(), same->GetInstanceID()}));

    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemBaseObject);
    // Back is moved before Same. Both have depth 1, so this order of calls decides their order in
    // the offscreen list.
    back->SetTargetTexture(texture);
    same->SetTargetTexture(texture);
    EXPECT_EQ(registry.GetOffscreenCameras(), (std::vector<int32_t>{back->GetInstanceID(), same->GetInstanceID()}));
    // The same texture again: no new registration, so equal depths keep their order.
    back->SetTargetTexture(texture);
    // If setting an unchanged texture removed and added the camera again, Back would land behind
    // Same.
    EXPECT_EQ(registry.GetOffscreenCameras(), (std::vector<int32_t>{back->GetInstanceID(), same->GetInstanceID()}));
    back->SetTargetTexture(nullptr);
    EXPECT_EQ(registry.GetOffscreenCameras(), (std::vector<int32_t>{same->GetInstanceID()}));
    // Back rejoins last but still sorts after Front by depth, 1 against -1. Same is absent because
    // it still renders to the texture.
    EXPECT_EQ(registry.GetOnscreenCameras(), (std::vector<int32_t>{front->GetInstanceID(), back->GetInstanceID()}));

    back->SetEnabled(false);
    EXPECT_EQ(registry.GetOnscreenCameras(), (std::vector<int32_t>{front->GetInstanceID()}));
}

TEST_F(CameraTest, AMissingTargetDisplayDisablesTheCamera)
{
    for (int display : {-1, 7})
    {
        // Created inactive so that the display number is in place before activation. The load step
        // inside MakeCamera ran with the default display, so it is repeated below.
        Camera* camera = MakeCamera("Elsewhere", 0.0f, false);
        camera->SetTargetDisplay(display);
        camera->GetGameObject().Activate();
        camera->OnAfterLoad(0);
        EXPECT_FALSE(camera->GetEnabled()) << display;
        EXPECT_FALSE(camera->IsAddedToManager());
    }
    // Neither camera may leave an entry behind, even though each one's game object is active.
    EXPECT_TRUE(GetCameraRegistry().GetOnscreenCameras().empty());
}

// The last argument tells a destroyed texture from one that is merely released. The destroyed case
// runs first because it keeps the camera's reference, which the second case needs in order to find
// the camera.
TEST_F(CameraTest, AReleasedTargetTextureFallsBackToTheScreenUnlessItIsDestroyed)
{
    Camera* camera = MakeCamera("Main Camera");
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemBaseObject);
    camera->SetTargetTexture(texture);
    CameraRegistry& registry = GetCameraRegistry();
    ASSERT_EQ(registry.GetOffscreenCameras(), (std::vector<int32_t>{camera->GetInstanceID()}));

    LoggedLines().clear();
    registry.NotifyRenderTextureReleased(nullptr, texture, true);  // destroyed: forgotten silently
    EXPECT_TRUE(LoggedErrors().empty());
    EXPECT_EQ(camera->GetTargetTexture(), texture);
    // The reference to the texture survives, but the surface taken from it is dropped, so the
    // camera no longer holds a pointer into a texture that is going away.
    EXPECT_EQ(camera->GetTargetColorSurface(0), nullptr);

    registry.NotifyRenderTextureReleased(nullptr, texture, false);  // released while in use
    // Comparing the whole list checks both the text and that it is logged once.
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{"Releasing render texture that is set as Camera.targetTexture!"}));
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_TRUE(registry.GetOffscreenCameras().empty());
    // Clearing the target also moves the camera between the lists, so it goes on rendering, now to
    // the screen.
    EXPECT_EQ(registry.GetOnscreenCameras(), (std::vector<int32_t>{camera->GetInstanceID()}));
}
