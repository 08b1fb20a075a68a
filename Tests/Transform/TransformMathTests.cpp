/*
 * Checks world-space values of transforms against results worked out separately. Matrices are
 * compared with a product of local matrices taken from the root, and rotations with products of
 * axis-angle quaternions. Further tests cover the scale classification along a chain, the scale
 * seen from world space, and the rules for storing rotations. Parents are rotated, unevenly scaled
 * or mirrored where a shortcut could otherwise give the right answer by chance.
 */
#include <cmath>

#include "Tests/Transform/TransformTestSupport.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

// q and -q are the same rotation, hence the absolute value. Both must be of unit length. The
// tolerance of 1e-5 on the cosine of the half angle lets through a difference of about half a
// degree.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-5f);
}

// The world matrix multiplied out from the root, without any cache.
Matrix4x4f Reference(const Transform& t)
{
    const Matrix4x4f local = t.GetLocalMatrix();
    // The recursion ends at the root, whose local matrix is its world matrix.
    if (t.GetParent() == nullptr)
        return local;
    Matrix4x4f out;
    // The parent's matrix goes on the left, so a point passes through the local matrix first.
    MultiplyMatrices3x4(Reference(*t.GetParent()), local, out);
    return out;
}

// A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives h = pi / 4, with sine
// and cosine both 0.7071. The axis may have any length but zero.
Quaternionf Axis(float x, float y, float z, float degrees)
{
    const Vector3f a = Normalize(Vector3f(x, y, z));
    const float h = degrees * kPi / 360.0f;
    return Quaternionf(a.x * std::sin(h), a.y * std::sin(h), a.z * std::sin(h), std::cos(h));
}
}

TEST_F(TransformTest, WorldValuesThroughAHierarchyAgreeWithEveryPath)
{
    Transform* a = Make("a");
    Transform* b = Make("b", a);
    Transform* c = Make("c", b);
    a->SetLocalTRS(Vector3f(1, 2, 3), Axis(0, 1, 0, 90), Vector3f(2, 2, 2));
    // Uneven scale above c's own rotation shears c's world matrix, so paths that treat scale and
    // rotation as separable would disagree here.
    b->SetLocalTRS(Vector3f(0, 1, 0), Axis(1, 0, 0, 30), Vector3f(1, 3, 0.5f));
    c->SetLocalTRS(Vector3f(4, -1, 2), Axis(1, 1, 0, -45), Vector3f(1, 1, 1));

    // a rotates +x onto -z and doubles: b sits at (1, 4, 3)
    ExpectNear(b->GetWorldPosition(), Vector3f(1, 4, 3));
    const Matrix4x4f m = c->GetLocalToWorldMatrix();
    ExpectNear(c->GetWorldPosition(), m.GetPosition());
    ExpectNear(c->GetWorldPosition(), Reference(*c).GetPosition());
    ExpectNear(c->TransformPointToWorld(Vector3f(1, 2, 3)), m.MultiplyPoint3(Vector3f(1, 2, 3)));
    ExpectNear(c->InverseTransformPoint(c->TransformPointToWorld(Vector3f(1, 2, 3))), Vector3f(1, 2, 3));
    ExpectNear(c->ComputeWorldToLocalMatrix().MultiplyPoint3(m.MultiplyPoint3(Vector3f(-3, 5, 1))), Vector3f(-3, 5, 1));
    // The world rotation is the product of the local ones, root first; the scales have no part in
    // it.
    ExpectSameRotation(c->GetWorldRotation(), Axis(0, 1, 0, 90) * Axis(1, 0, 0, 30) * Axis(1, 1, 0, -45));

    Vector3f p;
    Quaternionf q;
    c->GetWorldPositionAndRotation(p, q);
    ExpectNear(p, c->GetWorldPosition());
    ExpectSameRotation(q, c->GetWorldRotation());
    ExpectNear(c->InverseTransformDirection(c->RotateDirectionToWorld(Vector3f(0, 0, 1))), Vector3f(0, 0, 1));

    // World setters land where they were asked to, below rotated and scaled parents.
    c->SetWorldPosition(Vector3f(7, 8, 9));
    // The tolerance is wider because the position is carried into the parent's space and back,
    // which adds rounding.
    ExpectNear(c->GetWorldPosition(), Vector3f(7, 8, 9), 1e-3f);
    c->SetWorldRotation(Axis(0, 0, 1, 10));
    ExpectSameRotation(c->GetWorldRotation(), Axis(0, 0, 1, 10));
    c->SetWorldPositionAndRotation(Vector3f(-1, 0, 0), Axis(0, 1, 0, 20));
    ExpectNear(c->GetWorldPosition(), Vector3f(-1, 0, 0), 1e-3f);
    ExpectSameRotation(c->GetWorldRotation(), Axis(0, 1, 0, 20));
}

TEST_F(TransformTest, LongChainsWithColdCachesMatchTheReference)
{
    std::vector<Transform*> chain{Make("0")};
    for (int i = 1; i < 80; ++i)
    {
        Transform* t = Make(std::to_string(i).c_str(), chain.back());
        // The axis has y = 1 before it is normalised, so it can't be zero. Scales near 1 keep the
        // product over 79 levels between about 0.45 and 2.2, and each fifth level mirrors z.
        t->SetLocalTRS(Vector3f(0.1f * i, 0.5f, -0.2f), Axis(i % 3, 1, i % 2, 7.0f * i), Vector3f(1.01f, 0.99f, i % 5 == 0 ? -1.0f : 1.0f));
        chain.push_back(t);
    }
    // Starting at the end reads the whole chain cold; starting at 40 leaves the upper part read
    // and the lower part still cold when 79 is asked for.
    for (Transform* start : {chain[79], chain[40]})
    {
        chain[0]->SetLocalPosition(chain[0]->GetLocalPosition() + Vector3f(1, 0, 0));  // every cache cold
        // The result is dropped: the call is there for what it leaves in the caches.
        start->GetLocalToWorldMatrix();
        EXPECT_TRUE(CompareApproximately(chain[79]->GetLocalToWorldMatrix(), Reference(*chain[79]), 1e-3f));
        EXPECT_TRUE(CompareApproximately(chain[40]->GetLocalToWorldMatrix(), Reference(*chain[40]), 1e-3f));
    }
}

TEST_F(TransformTest, ScaleKindsAndTransformTypes)
{
    struct Case
    {
        Vector3f scale;
        int kind;
    };
    // Kind 0 is no scale, 1 uniform and 2 non-uniform; 4 is added for an odd number of negative
    // axes, so (-1, -1, 1) is 2 and (-1, 1, 1) is 6. 1.00005 still counts as 1, while 2.001 beside
    // 2 is already non-uniform. A NaN equals nothing and ends as non-uniform.
    const Case kinds[] = {
        {{1, 1, 1}, 0},       {{1.00005f, 1, 1}, 0}, {{2, 2, 2}, 1},       {{2, 2, 2.001f}, 2},
        {{-2, -2, -2}, 6},    {{-1, 1, 1}, 6},       {{-1, -1, 1}, 2},      {{NAN, 1, 1}, 2},
    };
    Transform* t = Make("t");
    for (const Case& c : kinds)
    {
        t->SetLocalScale(c.scale);
        EXPECT_EQ(t->GetScaleKind(), c.kind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }

    Transform* a = Make("a");
    Transform* b = Make("b", a);
    Transform* c = Make("c", b);
    // Declared outside the loop because the determinant check after it reads the last chain's
    // matrix.
    Matrix4x4f m;
    struct Chain
    {
        Vector3f a, b, c;
        int type;
    };
    // Along a chain the non-uniform bit stays once set, while the negative bit flips at each
    // mirrored level: 6 under 6 gives 2.
    const Chain chains[] = {
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0},
        {{-2, -2, -2}, {1, 1, 1}, {1, 1, 1}, 6},  // a negative scale counts as non-uniform
        {{-2, -2, -2}, {-2, -2, -2}, {1, 1, 1}, 2},
        {{2, 2, 2}, {1, 3, 1}, {1, 1, 1}, 2},
        {{-2, -2, -2}, {1, 1, 1}, {1, -1, 2}, 2},
    };
    for (const Chain& ch : chains)
    {
        a->SetLocalScale(ch.a);
        b->SetLocalScale(ch.b);
        c->SetLocalScale(ch.c);
        EXPECT_EQ(c->GetCachedLocalToWorld(m), ch.type);
        Vector3f p;
        Quaternionf q;
        // The path without a matrix must report the same type as the one with it.
        EXPECT_EQ(c->GetWorldPositionRotationAndType(p, q), ch.type);
    }
    EXPECT_EQ(m.GetDeterminant() < 0.0f, false);  // the last chain has two negative levels
}

TEST_F(TransformTest, LossyScaleAndScaleMatrices)
{
    Transform* a = Make("a");
    Transform* b = Make("b", a);
    EXPECT_TRUE(CompareApproximately(b->GetWorldScaleAndShearMatrix(), Matrix4x4f().SetIdentity(), 1e-6f));
    a->SetLocalTRS(Vector3f(5, 0, 0), Axis(0, 0, 1, 90), Vector3f(2, 3, 4));
    b->SetLocalRotation(Axis(0, 0, 1, -90));
    // b's axes line up with a's rotated ones: x sees a's y scale
    ExpectNear(b->GetLossyScale(), Vector3f(3, 2, 4));
    const Matrix4x4f shear = b->GetWorldScaleAndShearMatrix();
    // The point comes out without a's offset of 5 in x, so the matrix carries no translation.
    ExpectNear(shear.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 2, 4));
}

TEST_F(TransformTest, WorldScaleMatrixAndType)
{
    Transform* a = Make("a");
    Transform* b = Make("b", a);
    Matrix4x4f m;
    a->SetLocalRotation(Axis(0, 1, 0, 30));
    // The mask keeps the uniform and non-uniform bits; a rotation alone sets neither.
    EXPECT_EQ(b->GetWorldScaleMatrixAndType(m) & 3, 0);
    EXPECT_TRUE(CompareApproximately(m, Matrix4x4f().SetIdentity(), 0.0f)) << "no scale: the identity";

    a->SetLocalScale(Vector3f(-2, 3, 4));
    const int type = b->GetWorldScaleMatrixAndType(m);
    EXPECT_EQ(type & 6, 6) << "non-uniform and negative";
    // a's turn of 30 degrees is taken out again, which leaves its scale on the diagonal.
    ExpectNear(Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2)), Vector3f(-2, 3, 4));
    EXPECT_EQ(m.Get(0, 3), 0.0f);
    EXPECT_EQ(m.Get(3, 3), 1.0f);
}

TEST_F(TransformTest, RotatingAroundAWorldAxis)
{
    Transform* parent = Make("p");
    Transform* child = Make("c", parent);
    parent->SetLocalRotation(Axis(1, 0, 0, 90));
    child->SetLocalRotation(Axis(0, 0, 1, 30));
    const Quaternionf before = child->GetWorldRotation();
    // The angle is in radians here, while Axis takes degrees. The turn goes on the left of the old
    // world rotation, since its axis is a world axis and not one of the tilted parent's.
    child->RotateAroundWorldAxis(Vector3f(0, 1, 0), kPi / 2);
    ExpectSameRotation(child->GetWorldRotation(), Axis(0, 1, 0, 90) * before);
    EXPECT_NEAR(Magnitude(child->GetLocalRotation()), 1.0f, 1e-6f);
    const Quaternionf unchanged = child->GetLocalRotation();
    // A zero axis has no direction to turn about, so the rotation must stay exactly as it was.
    child->RotateAroundWorldAxis(Vector3f(0, 0, 0), 1.0f);
    EXPECT_EQ(child->GetLocalRotation(), unchanged);
}

TEST_F(TransformTest, RotationsAreNormalisedAndNearZeroBecomesIdentity)
{
    Transform* t = Make("t");
    // A length of 1e-6 is too short to normalise reliably, so the identity is stored instead.
    t->SetLocalRotation(Quaternionf(0, 0, 0, 1e-6f));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf::Identity());
    t->SetLocalRotation(Quaternionf(0, 2, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf(0, 1, 0, 0));
    // The raw setter stores what it gets, so unit length is up to its caller.
    t->SetLocalRotationRaw(Quaternionf(0, 2, 0, 0));
    EXPECT_EQ(t->GetLocalRotation(), Quaternionf(0, 2, 0, 0));
}
