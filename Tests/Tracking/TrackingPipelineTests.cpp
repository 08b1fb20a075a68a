// The tracker through its C entry points, on views the view maker draws of the poster: poses
// found to within a degree and a percent, nothing found where there is nothing, two targets
// told apart by name, the statuses of tracking, losing and finding again, and runs that do not
// depend on the threads' timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Tests/Tracking/TrackingTestSupport.h"

using trackingtest::ErrorOf;
using trackingtest::PoseOf;
using trackingtest::Tracker;
using trackingtest::View;

namespace
{
// Feeds drawn frames to a tracker and compares its statuses and poses with the poses the frames
// were drawn from. A frame goes in through See or the BGRA entry point, and the status and pose
// are read once that call has returned. The statuses read the same throughout: 0 before the first
// frame, 1 not found, 2 found afresh, 3 followed from an earlier frame. A tracker carries what it
// found from frame to frame, so a test that needs an independent search resets it or makes a new
// one.
struct PoseRow
{
    // Angles are in degrees and lengths in the poster's units, where its width is 1. The order
    // differs from PoseOf, which takes the distance last.
    double distance, yaw, pitch, roll, x, y;
    double blur;
    // The largest change of a pixel either way, in grey levels.
    int noise;
};

// Distance 1.5 to 4, yaw and pitch within 40 degrees, roll within 30, blur and noise.
const PoseRow kPoseRows[] = {
    {1.5, 0, 0, 0, 0.0, 0.0, 0.0, 0},
    {2.0, 30, 0, 0, 0.2, 0.0, 0.0, 4},
    {2.5, -40, 0, 10, 0.0, 0.1, 0.8, 4},
    {3.0, 0, 40, 0, 0.0, 0.0, 0.0, 8},
    {3.5, 0, -35, -30, 0.3, -0.3, 1.0, 4},
    {4.0, 25, 25, 0, 0.0, 0.0, 0.6, 4},
    {1.5, -20, 30, 30, 0.1, 0.2, 0.0, 6},
    {2.0, 40, -20, -15, -0.2, 0.0, 1.2, 4},
    {2.5, 10, 10, 20, 0.4, 0.5, 0.0, 8},
    {3.0, -30, -30, 0, -0.3, 0.2, 0.5, 4},
    {4.0, 0, 0, 0, 0.0, 0.0, 0.0, 4},
    {4.0, -35, 15, -25, 0.5, -0.6, 0.8, 6},
};

class TrackingPipelineTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, and the fixed seed gives the same poster each
    // time. View targets hold a pointer to it, so it has to outlive the drawing.
    tk::TargetImage poster = trackingtest::Poster();
};
}

TEST_F(TrackingPipelineTest, PosterFoundUnderEachPoseWithinADegreeAndAPercent)
{
    Tracker t({poster});
    int row = 0;
    for (const PoseRow& r : kPoseRows)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        const tk::Pose truth = PoseOf(r.yaw, r.pitch, r.roll, r.x, r.y, r.distance);
        // Without the reset a row could be followed from the one before it, giving status 3 and
        // testing no search from nothing.
        tk_tracker_reset(t.tracker);
        ASSERT_EQ(t.See(View({{&poster, truth}}, r.noise, 10 + row, r.blur)), 0);
        EXPECT_EQ(tk_tracker_status(t.tracker, 0), 2);
        float rotation[3], translation[3];
        ASSERT_EQ(tk_tracker_pose(t.tracker, 0, rotation, translation), 1);
        const trackingtest::PoseError e = ErrorOf(truth, rotation, translation);
        EXPECT_LT(e.degrees, 1.0);
        // Relative to the true distance: at distance 4 this allows an error of 0.04 units.
        EXPECT_LT(e.distance, 0.01);
        ++row;
    }
}

TEST_F(TrackingPipelineTest, BlankNoiseAndOtherPicturesAreNeverFound)
{
    Tracker t({poster});
    // Same size and same kind of rectangles, but another seed and so another picture: a likeness
    // in style must not be enough.
    const tk::TargetImage other = trackingtest::Poster("Other", 2);
    EXPECT_EQ(tk_tracker_status(t.tracker, 0), 0);  // no frame yet
    std::vector<std::vector<uint8_t>> frames{View({}, 0)};
    // Noise of 127 around the background of 128 spans 1 to 255, nearly the whole range of a pixel.
    for (uint32_t seed = 1; seed <= 4; ++seed)
        frames.push_back(View({}, 127, seed));
    frames.push_back(View({{&other, PoseOf(10, -10, 0, 0, 0, 1.5)}}));
    frames.push_back(View({{&other, PoseOf(-30, 20, 5, 0.1, 0, 2.5)}}, 8));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        // Twice each: a second frame would follow what a first one had found.
        for (int again = 0; again < 2; ++again)
        {
            ASSERT_EQ(t.See(frames[i]), 0);
            EXPECT_EQ(tk_tracker_status(t.tracker, 0), 1);
            // There is no pose to write, so null outputs serve here.
            EXPECT_EQ(tk_tracker_pose(t.tracker, 0, nullptr, nullptr), 0);
        }
    }
}

TEST_F(TrackingPipelineTest, TwoTargetsInOneFrameAreBothFoundByName)
{
    const tk::TargetImage flyer = trackingtest::Poster("Flyer", 2);
    // The order in the data set sets the indices: the poster is 0 and the flyer 1.
    Tracker t({poster, flyer});
    const int posterIndex = tk_tracker_find_target(t.tracker, "Sample", "Poster");
    const int flyerIndex = tk_tracker_find_target(t.tracker, "Sample", "Flyer");
    EXPECT_EQ(posterIndex, 0);
    EXPECT_EQ(flyerIndex, 1);
    EXPECT_EQ(tk_tracker_find_target(t.tracker, "Sample", "Leaflet"), -1);
    // Both names have to match; the right target under another data set's name is not found.
    EXPECT_EQ(tk_tracker_find_target(t.tracker, "Other", "Poster"), -1);

    // The centres lie 1.1 units apart across and each picture is 1 wide, so neither covers the
    // other.
    const tk::Pose posterPose = PoseOf(10, 0, 0, 0.55, 0.4, 3.0);
    const tk::Pose flyerPose = PoseOf(-15, 10, 5, -0.55, -0.3, 3.0);
    // Drawn in the opposite order to the data set, so an index cannot come out right by following
    // the drawing order.
    ASSERT_EQ(t.See(View({{&flyer, flyerPose}, {&poster, posterPose}})), 0);
    for (const auto& [index, truth] : {std::pair{posterIndex, posterPose}, std::pair{flyerIndex, flyerPose}})
    {
        SCOPED_TRACE(tk_dataset_target_name(t.dataset, index));
        EXPECT_EQ(tk_tracker_status(t.tracker, index), 2);
        float rotation[3], translation[3];
        ASSERT_EQ(tk_tracker_pose(t.tracker, index, rotation, translation), 1);
        const trackingtest::PoseError e = ErrorOf(truth, rotation, translation);
        EXPECT_LT(e.degrees, 1.0);
        EXPECT_LT(e.distance, 0.01);
    }
}

TEST_F(TrackingPipelineTest, TrackedThenLostAtACutAwayThenFoundAgain)
{
    Tracker t({poster});
    std::vector<int> statuses;
    double worst = 0.0;
    // A failed ASSERT in here leaves the lambda only, not the test. The status is then not
    // recorded, and the comparison of the whole list below fails as well.
    auto see = [&](const std::vector<tk::ViewTarget>& targets, uint32_t seed) {
        ASSERT_EQ(t.See(View(targets, 6, seed)), 0);
        statuses.push_back(tk_tracker_status(t.tracker, 0));
        float rotation[3], translation[3];
        // Measured only when a target was drawn and a pose was given; a pose that should have been
        // there shows up in the statuses instead.
        if (!targets.empty() && tk_tracker_pose(t.tracker, 0, rotation, translation) == 1)
            worst = std::max(worst, ErrorOf(targets[0].pose, rotation, translation).degrees);
    };
    // Each frame moves on by 2 degrees, 0.05 sideways and 0.05 away, steps small enough to be
    // followed.
    for (int i = 0; i < 6; ++i)
        see({{&poster, PoseOf(-10 + 2 * i, 5, 0, 0.05 * i, 0, 2.0 + 0.05 * i)}}, 1 + i);
    see({}, 20);  // the camera turned away: flat noise
    for (int i = 0; i < 3; ++i)
        see({{&poster, PoseOf(15, -5, 10, -0.2, 0.1, 2.5)}}, 30 + i);
    // Six frames, one blank, three more: 2 marks the first sight and the first one after the loss,
    // when the poster is back in another pose.
    EXPECT_EQ(statuses, (std::vector<int>{2, 3, 3, 3, 3, 3, 1, 2, 3, 3}));
    EXPECT_LT(worst, 1.0);
}

TEST_F(TrackingPipelineTest, TwoRunsOfTheRecordingPathGiveTheSameResults)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int frame = 0; frame < 120; ++frame)
    {
        tk::Pose pose;
        std::vector<tk::ViewTarget> targets;
        if (trackingtest::RecordingPathPose(frame, pose))
            targets.push_back({&poster, pose});
        // Drawn once and shared by the runs, so they all see the same bytes and can differ only in
        // how the tracker worked.
        frames.push_back(View(targets, 8, static_cast<uint32_t>(frame + 1)));
    }
    struct Result
    {
        std::vector<int> statuses;
        std::vector<float> poses;
    };
    // Each run makes its own tracker, so nothing is carried over from another run.
    auto run = [&](Result& result) {
        Tracker t({poster});
        for (const std::vector<uint8_t>& frame : frames)
        {
            t.See(frame);
            result.statuses.push_back(tk_tracker_status(t.tracker, 0));
            // The zeros stand in where no pose is given. That keeps six floats for every frame, so
            // the pose of a frame can be found at frame * 6 later.
            float pose[6] = {0, 0, 0, 0, 0, 0};
            tk_tracker_pose(t.tracker, 0, pose, pose + 3);
            result.poses.insert(result.poses.end(), pose, pose + 6);
        }
    };
    Result first, second, third;
    run(first);
    // Again with two runs at once, so the threads take turns differently.
    std::thread other([&] { run(second); });
    // Runs beside the other thread; both only read the frames and the poster, and each writes to
    // its own result.
    run(third);
    // Joined before the second result is read.
    other.join();

    // Along the path: nothing at 0-9, found at 10, followed to 49, nothing at 50-59, found at 60,
    // followed to the end.
    std::vector<int> expected;
    for (int frame = 0; frame < 120; ++frame)
        expected.push_back(frame < 10 ? 1 : frame == 10 ? 2 : frame < 50 ? 3 : frame < 60 ? 1 : frame == 60 ? 2 : 3);
    EXPECT_EQ(first.statuses, expected);
    // Every found frame within a degree and a percent of the path's pose.
    double worstDegrees = 0.0, worstDistance = 0.0;
    for (int frame = 0; frame < 120; ++frame)
    {
        tk::Pose truth;
        // Frames without a found target hold zeros and are left out; the statuses checked above
        // already say which those may be.
        if (trackingtest::RecordingPathPose(frame, truth) && first.statuses[static_cast<size_t>(frame)] >= 2)
        {
            const float* pose = &first.poses[static_cast<size_t>(frame) * 6];
            const trackingtest::PoseError e = ErrorOf(truth, pose, pose + 3);
            worstDegrees = std::max(worstDegrees, e.degrees);
            worstDistance = std::max(worstDistance, e.distance);
        }
    }
    EXPECT_LT(worstDegrees, 1.0);
    EXPECT_LT(worstDistance, 0.01);
    EXPECT_EQ(second.statuses, first.statuses);
    EXPECT_EQ(third.statuses, first.statuses);
    // Compared bit for bit in effect, with no tolerance, so even the smallest influence of timing
    // would show.
    EXPECT_EQ(second.poses, first.poses);
    EXPECT_EQ(third.poses, first.poses);
}

TEST_F(TrackingPipelineTest, BottomUpBgraFrameGivesWhatTheGreyFrameGives)
{
    // Through the default camera of a 320 x 240 frame (60 degrees vertically, centred).
    const int width = 320, height = 240;
    tk::ViewSettings settings;
    settings.width = width;
    settings.height = height;
    settings.noise = 4;
    const tk::Pose truth = PoseOf(20, -10, 5, 0.1, 0.05, 1.6);
    const std::vector<uint8_t> grey = tk::MakeView(settings, {{&poster, truth}});
    std::vector<uint8_t> bgra(grey.size() * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The BGRA rows run from the bottom: its row 0 takes grey row 239, its row 239 takes
            // grey row 0.
            const uint8_t g = grey[static_cast<size_t>(height - 1 - y) * width + x];
            uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = g;
            p[3] = 255;
        }
    // Neither tracker is given intrinsics, and the view settings were left at theirs too, so the
    // two defaults must agree for the true pose to come out.
    Tracker fromGrey({poster}, false), fromBgra({poster}, false);
    ASSERT_EQ(fromGrey.See(grey, width, height), 0);
    ASSERT_EQ(tk_tracker_process_bgra(fromBgra.tracker, bgra.data(), width, height), 0);
    float a[6], b[6];
    ASSERT_EQ(tk_tracker_pose(fromGrey.tracker, 0, a, a + 3), 1);
    ASSERT_EQ(tk_tracker_pose(fromBgra.tracker, 0, b, b + 3), 1);
    // With the three colours equal, weights that add up to one give the grey back, so the poses
    // can be compared exactly.
    EXPECT_EQ(std::vector<float>(a, a + 6), std::vector<float>(b, b + 6));
    const trackingtest::PoseError e = ErrorOf(truth, a, a + 3);
    EXPECT_LT(e.degrees, 1.0);
    EXPECT_LT(e.distance, 0.01);
}

TEST_F(TrackingPipelineTest, FrameOfAnotherSizeMidRunStartsAfresh)
{
    Tracker t({poster});
    const tk::Pose truth = PoseOf(0, 0, 0, 0, 0, 2.0);
    ASSERT_EQ(t.See(View({{&poster, truth}})), 0);
    ASSERT_EQ(t.See(View({{&poster, truth}}, 4, 2)), 0);
    // Followed by now, so there are points to drop when the size changes.
    EXPECT_EQ(tk_tracker_status(t.tracker, 0), 3);
    // The points followed belong to the other size: found afresh, or not, never followed.
    std::vector<uint8_t> small(240 * 320, 128);
    ASSERT_EQ(t.See(small, 240, 320), 0);
    EXPECT_EQ(tk_tracker_status(t.tracker, 0), 1);
    // Back at the first size the status is 2 and not 3: nothing from before the change is taken up
    // again.
    ASSERT_EQ(t.See(View({{&poster, truth}}, 4, 3)), 0);
    EXPECT_EQ(tk_tracker_status(t.tracker, 0), 2);
}

TEST_F(TrackingPipelineTest, FramesAreWorkedOnTheTrackersOwnThread)
{
    Tracker t({poster});
    // The thread names itself before it takes its first frame.
    ASSERT_EQ(t.See(View({})), 0);
    int named = 0;
    // Linux lists each thread of the process as a folder here, with its name in the file comm.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        named += name == "TrackingKit";
    }
    // Exactly one: this tracker has a single thread of that name, and trackers destroyed in
    // earlier tests must have ended theirs.
    EXPECT_EQ(named, 1);
}

TEST_F(TrackingPipelineTest, BadCallsAnswerWithoutTouchingTheTracker)
{
    Tracker t({poster});
    const std::vector<uint8_t> frame(480 * 640, 128);
    EXPECT_EQ(tk_tracker_process_grey(t.tracker, nullptr, 480, 640, 0), -1);
    EXPECT_EQ(tk_tracker_process_grey(t.tracker, frame.data(), 0, 640, 0), -1);
    EXPECT_EQ(tk_tracker_process_grey(t.tracker, frame.data(), 480, 16385, 0), -1);
    // Rows 479 bytes apart would overlap at a width of 480. The 0 passed elsewhere means rows
    // without gaps.
    EXPECT_EQ(tk_tracker_process_grey(t.tracker, frame.data(), 480, 640, 479), -1);
    EXPECT_EQ(tk_tracker_process_bgra(t.tracker, nullptr, 4, 4), -1);
    EXPECT_EQ(tk_tracker_process_grey(nullptr, frame.data(), 480, 640, 0), -1);
    // Still 0, as before any frame: none of the refused calls counted as one.
    EXPECT_EQ(tk_tracker_status(t.tracker, 0), 0);
    // An index outside the single target also gives 0, so 0 alone does not tell a bad index from a
    // tracker without frames.
    EXPECT_EQ(tk_tracker_status(t.tracker, 1), 0);
    EXPECT_EQ(tk_tracker_status(t.tracker, -1), 0);
    EXPECT_EQ(tk_tracker_pose(t.tracker, 5, nullptr, nullptr), 0);
    EXPECT_EQ(tk_tracker_add_dataset(t.tracker, nullptr), -1);
    // The refused null data set added no target.
    EXPECT_EQ(tk_tracker_target_count(t.tracker), 1);
    EXPECT_EQ(tk_dataset_target_name(t.dataset, 1), nullptr);
    EXPECT_EQ(tk_dataset_target_width(t.dataset, -1), 0.0f);
}

TEST(TrackingKitMath, RotationMatrixOfAQuarterTurnAboutY)
{
    const float rotation[3] = {0.0f, static_cast<float>(CV_PI / 2), 0.0f};
    float m[9];
    tk_rotation_matrix(rotation, m);
    // Row by row: the x axis goes to -z and z goes to x. The signs of entries 2 and 6 tell this
    // apart from the turn the other way, and so from a matrix laid out by columns.
    const float expected[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    // A float cannot hold a quarter turn exactly, so the zeros come out as tiny numbers and need a
    // tolerance.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6f) << i;
}
