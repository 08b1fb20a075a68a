/*
 * Gives the math tests readable matrix input, tolerance comparisons and a recorder for field
 * names. The comparisons return an AssertionResult instead of asserting, so a test wraps them in
 * EXPECT_TRUE and gets the offending values in its message.
 */
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

constexpr float kTestPI = 3.14159265358979323846f;

// Returns radians. Quaternion tests pass half the turn: Deg(45) goes into sin and cos for a 90
// degree rotation.
inline float Deg(float degrees) { return degrees * kTestPI / 180.0f; }

// A matrix from 16 values written row by row, as they read on paper.
inline Matrix4x4f MatrixFromRows(std::initializer_list<float> rows)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rows)
    {
        // Value 7 lands in row 1, column 3. Going through Get keeps this independent of storage
        // order. The list must hold 16 values: more would run past row 3, and fewer leave elements
        // unset.
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

inline ::testing::AssertionResult MatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float eps)
{
    // The test is written as a negated <= so that NaN, which fails any comparison, is reported as
    // a mismatch. An eps of 0 asks for equality.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(actual.Get(r, c) - expected.Get(r, c)) <= eps))
                return ::testing::AssertionFailure() << "element (" << r << ", " << c << ") is " << actual.Get(r, c)
                                                     << ", expected " << expected.Get(r, c);
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult VectorNear(const Vector3f& actual, const Vector3f& expected, float eps)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= eps))
            return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
                                                 << expected.x << ", " << expected.y << ", " << expected.z << ")";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult QuaternionNear(const Quaternionf& actual, const Quaternionf& expected, float eps)
{
    // Compares signs too, so q and -q do not match here.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= eps))
            return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
                                                 << ") expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
                                                 << expected.w << ")";
    return ::testing::AssertionSuccess();
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float eps)
{
    if (QuaternionNear(a, b, eps))
        return ::testing::AssertionSuccess();
    // If both signs fail, the message comes from this second try and shows the negated b as
    // expected.
    return QuaternionNear(a, -b, eps);
}

inline Matrix4x4f Identity4()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

#include <string>
#include <vector>

// Records the field names a Transfer member declares, in order; Align shows as "<align>".
struct RecordingTransfer
{
    bool reading = false;
    std::vector<std::string> names;

    // Records the name without descending into the value, so a nested color leaves one entry. The
    // defaulted third parameter also admits calls that pass an extra integer.
    template<class T>
    void Transfer(T&, const char* name, int = 0) { names.push_back(name); }
    void Align() { names.push_back("<align>"); }
    // Accepted but not recorded, so a version call does not disturb the expected name list.
    void SetVersion(int) {}
    bool IsReading() const { return reading; }
};
