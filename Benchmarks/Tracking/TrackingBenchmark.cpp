// The tracking pipeline on one core: 120 views of 480 x 640 along the app's recording path (the
// poster found, lost, found again), through the kit's entry points (the frame handed to the
// tracker's thread and waited for), against OpenCV's ORB detectAndCompute, the matcher,
// findHomography and solvePnP called directly on every frame. Goals: at most 1.2 times the
// direct calls' time, and at least 60 frames a second.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <cstdio>
#include <memory>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include "Benchmarks/Common/RatioReport.h"
#include "Tests/Tracking/TrackingTestSupport.h"

namespace
{
// Renders a fixed sequence of camera views once and measures two ways of finding the poster in
// them: through the tracker, and with a hand-assembled chain of OpenCV calls. Both benchmarks walk
// the same frames in the same order and count the views in which the poster was found, so the
// counters show whether they did comparable work. The main function pins the process to one core
// before anything creates a thread, builds the views, runs the benchmarks and prints ratios from
// the medians.
struct Views
{
    tk::TargetImage poster = trackingtest::Poster();
    std::vector<std::vector<uint8_t>> frames;

    Views()
    {
        for (int frame = 0; frame < 120; ++frame)
        {
            tk::Pose pose;
            std::vector<tk::ViewTarget> targets;
            // When the path has no poster in view, targets stays empty and the frame is rendered
            // without it; such frames still go through both benchmarks.
            if (trackingtest::RecordingPathPose(frame, pose))
                targets.push_back({&poster, pose});
            // The last argument runs from 1 to 120, a different value for each view but the same
            // from run to run.
            frames.push_back(trackingtest::View(targets, 8, static_cast<uint32_t>(frame + 1)));
        }
    }
};

Views& GetViews()
{
    static Views views;
    return views;
}

void BM_TrackingPipeline(benchmark::State& state)
{
    Views& views = GetViews();
    trackingtest::Tracker t({views.poster});
    int found = 0;
    for (auto _ : state)
    {
        // Without the reset, a pass would begin with whatever state the last view of the previous
        // pass left behind.
        tk_tracker_reset(t.tracker);
        found = 0;
        for (const std::vector<uint8_t>& frame : views.frames)
        {
            t.See(frame);
            // The comparison adds 0 or 1, and found restarts at 0 each pass, so the counter
            // describes the last pass and cannot exceed 120.
            found += tk_tracker_status(t.tracker, 0) >= 2;
        }
    }
    state.counters["found"] = found;
    // The library multiplies this by the iteration count and divides by the time: passes of 1.5 s
    // over 120 views report 80.
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(views.frames.size()), benchmark::Counter::kIsIterationInvariantRate);
}
// Wall time is needed because the work happens on the tracker's thread, which the CPU time of this
// thread would miss.
BENCHMARK(BM_TrackingPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCVCalledDirectly(benchmark::State& state)
{
    Views& views = GetViews();
    cv::setNumThreads(1);
    // The pipeline's settings: 1000 features of the poster over 12 levels, 1500 of each frame.
    const cv::Mat picture(views.poster.imageHeight, views.poster.imageWidth, CV_8U, views.poster.pixels.data());
    std::vector<cv::KeyPoint> targetKeys;
    cv::Mat targetDescriptors;
    // The poster's features are extracted once, outside the timed loop.
    cv::ORB::create(1000, 1.2f, 12)->detectAndCompute(picture, cv::noArray(), targetKeys, targetDescriptors);
    // Maps poster pixels to units where the width is 1 and the origin is the centre. The half
    // pixel addresses pixel centres: on a 640 x 480 poster, (319.5, 239.5) lands on (0, 0). The
    // 0.375 is half of a 4:3 poster's height.
    const double s = 1.0 / views.poster.imageWidth;
    std::vector<cv::Point2f> onTarget;
    for (const cv::KeyPoint& k : targetKeys)
        onTarget.emplace_back(static_cast<float>((k.pt.x + 0.5) * s - 0.5), static_cast<float>((k.pt.y + 0.5) * s - 0.375));
    const cv::Ptr<cv::ORB> orb = cv::ORB::create(1500, 1.2f, 8);
    // ORB descriptors are bit strings, so their distance is the number of differing bits.
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    const tk::Intrinsics k = trackingtest::RecordingCamera();
    const cv::Matx33d camera(k.fx, 0, k.cx, 0, k.fy, k.cy, 0, 0, 1);
    // Same units as onTarget, and the same order as object below, because solvePnP pairs the
    // points by index.
    const std::vector<cv::Point2f> corners{{-0.5f, -0.375f}, {0.5f, -0.375f}, {0.5f, 0.375f}, {-0.5f, 0.375f}};
    const std::vector<cv::Point3f> object{{-0.5f, -0.375f, 0}, {0.5f, -0.375f, 0}, {0.5f, 0.375f, 0}, {-0.5f, 0.375f, 0}};
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (std::vector<uint8_t>& pixels : views.frames)
        {
            // Wraps the frame's bytes without copying, which is why the loop takes a non-const
            // reference.
            const cv::Mat frame(640, 480, CV_8U, pixels.data());
            std::vector<cv::KeyPoint> keys;
            cv::Mat descriptors;
            orb->detectAndCompute(frame, cv::noArray(), keys, descriptors);
            // The ratio test needs two neighbours for each poster feature.
            if (descriptors.rows < 2)
                continue;
            std::vector<std::vector<cv::DMatch>> matches;
            matcher.knnMatch(targetDescriptors, descriptors, matches, 2);
            std::vector<cv::Point2f> from, to;
            // Keeps a match when the best is clearly nearer than the second: 40 against 60 passes
            // (below 48), 50 against 60 does not. Both lists grow together, so equal positions
            // form a pair.
            for (const std::vector<cv::DMatch>& m : matches)
                if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance)
                    from.push_back(onTarget[static_cast<size_t>(m[0].queryIdx)]), to.push_back(keys[static_cast<size_t>(m[0].trainIdx)].pt);
            if (from.size() < 15)
                continue;
            std::vector<uint8_t> inliers;
            // The mapping runs from poster to frame, so the threshold of 3.0 is in frame pixels.
            const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, 3.0, inliers, 2000, 0.995);
            if (h.empty() || cv::countNonZero(inliers) < 15)
                continue;
            std::vector<cv::Point2f> seen;
            cv::perspectiveTransform(corners, seen, h);
            cv::Mat rotation, translation;
            // The IPPE solver needs coplanar points, which the corners at z = 0 are; success adds
            // 1.
            found += cv::solvePnP(object, seen, camera, cv::noArray(), rotation, translation, false, cv::SOLVEPNP_IPPE);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_OpenCVCalledDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    // One core: this thread and the tracker's thread, made after this, share it.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // A thread inherits the affinity of its creator, so this must precede the tracker's
    // construction.
    sched_setaffinity(0, sizeof(one), &one);
    GetViews();

    std::vector<char*> args(argv, argv + argc);
    // Static and writable, since the argument array holds char pointers to them.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool repetitionsGiven = false;
    // 23 is the length of the flag without its value, so --benchmark_repetitions=3 matches too and
    // switches off both defaults below.
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!repetitionsGiven)
    {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    // Counted before the closing null is added, as argc does not include it.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    BenchRatios::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    const double pipeline = reporter.Median("BM_TrackingPipeline");
    const double direct = reporter.Median("BM_OpenCVCalledDirectly");
    const double rate = reporter.Median("BM_TrackingPipeline", "frames_per_second");
    // A median of zero or less is treated as missing, which also avoids dividing by zero.
    if (pipeline > 0.0 && direct > 0.0)
        std::printf("120 views of 480 x 640, pipeline / OpenCV called directly: %.2f (goal <= 1.2)\n", pipeline / direct);
    else
        std::printf("120 views of 480 x 640, pipeline / OpenCV called directly: not measured (goal <= 1.2)\n");
    if (rate > 0.0)
        std::printf("pipeline frames per second: %.0f (goal >= 60)\n", rate);
    else
        std::printf("pipeline frames per second: not measured (goal >= 60)\n");
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
