// The matrix stack's depth limits and saved entries, and barycentric weights in each of the three
// coordinate planes.
#include <gtest/gtest.h>

#include "Runtime/Camera/MatrixStack.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

namespace
{
class MatrixStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoggedLines().clear();
        SetLogPreprocessCallback(&RecordLogLine);
        SetConsoleLogCallback(&QuietConsole);
    }
    void TearDown() override
    {
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
    }
};

Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, 0, 0));
    return m;
}

bool IsIdentity(const Matrix4x4f& m)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int i = 0; i < 16; ++i)
        if (m[i] != identity[i])
            return false;
    return true;
}
}

TEST_F(MatrixStackTest, FifteenPushesFitTheSixteenthIsRefused)
{
    MatrixStack stack;
    for (int i = 1; i <= 15; ++i)
    {
        stack.Push(Translation(static_cast<float>(i)));
        EXPECT_EQ(stack.GetDepth(), i + 1);
    }
    EXPECT_TRUE(LoggedErrors().empty());
    stack.Push(Translation(16.0f));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Matrix stack full depth reached"});
    EXPECT_EQ(stack.GetDepth(), 16);
    // Unwinding hands back every saved matrix, last first.
    for (int i = 15; i >= 1; --i)
    {
        stack.Pop();
        EXPECT_EQ(stack.GetTop().Get(0, 3), static_cast<float>(i));
    }
    EXPECT_EQ(stack.GetDepth(), 1);
}

TEST_F(MatrixStackTest, PopsReturnTheMatricesOfTheirPushes)
{
    MatrixStack stack;
    stack.Pop();
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"Matrix stack empty"});
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_TRUE(IsIdentity(stack.GetTop()));

    stack.Push(Translation(1.0f));  // A
    stack.Push(Translation(2.0f));  // B
    stack.Pop();
    EXPECT_EQ(stack.GetTop().Get(0, 3), 2.0f);
    stack.Pop();
    EXPECT_EQ(stack.GetTop().Get(0, 3), 1.0f);
    // An unmatched pop leaves the last completed pair's matrix on top.
    stack.Pop();
    EXPECT_EQ(stack.GetTop().Get(0, 3), 1.0f);
    stack.Reset();
    EXPECT_TRUE(IsIdentity(stack.GetTop()));
}

TEST(TriangleBarycentricTest, CornersAndCentroidOnEveryCoordinatePlane)
{
    struct Case
    {
        const char* plane;
        Vector3f p0, p1, p2;
    } cases[] = {
        // Normals mostly along x, y and z, in both orientations, and a tie between x and y.
        {"x", {0, 0, 0}, {0.1f, 1, 0}, {0, 0, 1}},
        {"x reversed", {0, 0, 0}, {0, 0, 1}, {0.1f, 1, 0}},
        {"y", {0, 0, 0}, {0, 0.1f, 1}, {1, 0, 0}},
        {"y reversed", {0, 0, 0}, {1, 0, 0}, {0, 0.1f, 1}},
        {"z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0.1f}},
        {"z reversed", {2, 3, 4}, {2, 5, 4.2f}, {6, 3, 4}},
        {"tie", {0, 0, 0}, {1, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plane);
        const Vector3f centroid = (c.p0 + c.p1 + c.p2) / 3.0f;
        const Vector3f w = TriangleBarycentric(c.p0, c.p1, c.p2, centroid);
        EXPECT_NEAR(w.x, 1.0f / 3.0f, 1e-5f);
        EXPECT_NEAR(w.y, 1.0f / 3.0f, 1e-5f);
        EXPECT_NEAR(w.z, 1.0f / 3.0f, 1e-5f);
        const Vector3f at0 = TriangleBarycentric(c.p0, c.p1, c.p2, c.p0);
        EXPECT_NEAR(at0.x, 1.0f, 1e-6f);
        EXPECT_NEAR(at0.y, 0.0f, 1e-6f);
        EXPECT_NEAR(at0.z, 0.0f, 1e-6f);
        const Vector3f at2 = TriangleBarycentric(c.p0, c.p1, c.p2, c.p2);
        EXPECT_NEAR(at2.z, 1.0f, 1e-6f);
    }
    // Outside the triangle: nothing is clamped. p = p1 + (p1 - p0) in the z plane.
    const Vector3f w = TriangleBarycentric({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0});
    EXPECT_FLOAT_EQ(w.x, -1.0f);
    EXPECT_FLOAT_EQ(w.y, 2.0f);
    EXPECT_FLOAT_EQ(w.z, 0.0f);
}
