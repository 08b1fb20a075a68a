/*
 * Checks how orientations 1 to 4 turn under rotation transforms, first against a written table and
 * then by round trip, where the transform built for a pair must lead from one to the other. The
 * tests also pin the printed messages and the text of the failed assertion. They share no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Core/Logging/LogAssert.h"

TEST(Orientation, TransformsTurnOrientationsByTheTable)
{
    const PlatformAffineTransform quarter = PlatformAffineTransform::Rotation(M_PI / 2.0);
    const PlatformAffineTransform back = PlatformAffineTransform::Rotation(-M_PI / 2.0);
    const PlatformAffineTransform half = PlatformAffineTransform::Rotation(M_PI);
    const PlatformAffineTransform halfBack = PlatformAffineTransform::Rotation(-M_PI);
    const struct
    {
        PlatformAffineTransform transform;
        int after[5];  // for orientations 0 (kept) and 1 to 4
    } cases[] = {
        {PlatformAffineTransform::Identity(), {0, 1, 2, 3, 4}},
        {PlatformAffineTransform::Zero(), {0, 1, 2, 3, 4}},
        {quarter, {0, 3, 4, 2, 1}},
        {back, {0, 4, 3, 1, 2}},
        {half, {0, 2, 1, 4, 3}},
        {halfBack, {0, 2, 1, 4, 3}},
    };
    ::testing::internal::CaptureStdout();
    for (const auto& c : cases)
        for (int o = 0; o <= 4; ++o)
            EXPECT_EQ(OrientationAfterTransform(o, c.transform), c.after[o]) << o << " " << c.transform.a << "," << c.transform.b;
    // An orientation outside 1 to 4 with a rotation is kept, with a message.
    EXPECT_EQ(OrientationAfterTransform(7, quarter), 7);
    // The first four lines come from orientation 0 in the four rotated rows, in row order, and the
    // fifth from 7. Identity and Zero print nothing, even for 0.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "rotation unhandled: 90\nrotation unhandled: -90\nrotation unhandled: 180\n"
                                                        "rotation unhandled: -180\nrotation unhandled: 90\n");
}

TEST(Orientation, TransformsBetweenOrientationsLeadFromOneToTheOther)
{
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to) << from << "->" << to;
    EXPECT_EQ(ConvertToEngineOrientation(5), 1);
    EXPECT_EQ(ConvertToInterfaceOrientation(-1), 1);
    EXPECT_EQ(ConvertToEngineOrientation(4), 4);
}

TEST(OrientationDeathTest, ARotationThatIsNoQuarterTurnAborts)
{
    // An eighth turn, 45 degrees, matches none of the five allowed angles. The expected text is a
    // regular expression, so its bars are escaped.
    EXPECT_DEATH(OrientationAfterTransform(1, PlatformAffineTransform::Rotation(M_PI / 4.0)),
                 "rotDeg == 0 \\|\\| rotDeg == 90 \\|\\| rotDeg == -90 \\|\\| rotDeg == 180 \\|\\| rotDeg == -180");
}
