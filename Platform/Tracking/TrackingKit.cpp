/*
 * Implements the kit's C functions on top of the data set reader and the tracking pipeline.
 * Loading turns a set's pictures into shared features, and adding the set to a tracker hands those
 * features to its pipeline under running indices. Frames pass through Process and Run to the
 * tracker's thread while the caller waits. Adding, resetting and reading statuses or poses run on
 * the caller's own thread, so they belong between frames.
 */
#include "Platform/Tracking/TrackingKit.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/Threads/PlatformThreads.h"
#include "Platform/Tracking/TrackingPipeline.h"

struct tk_dataset
{
    std::string name;
    // Shared with every tracker the set is added to, which is why the set can be released while a
    // tracker still uses its targets.
    std::vector<std::shared_ptr<const tk::TargetFeatures>> targets;
};

struct tk_tracker
{
    tk::Pipeline pipeline;
    std::vector<std::string> dataSetNames;

    // The one job in hand: the caller waits for it, so the pipeline is never touched by two
    // threads at once and its results are read after the worker is done with them.
    std::mutex mutex;
    // Serves both directions, a new job for the worker and a finished one for the caller, so each
    // side waits on its own condition and is woken with notify_all.
    std::condition_variable wake;
    std::function<void()> job;
    bool quit = false;
    std::thread worker;

    // Blocks until the worker has emptied `job`. The work may therefore capture the caller's
    // locals by reference.
    void Run(const std::function<void()>& work)
    {
        std::unique_lock<std::mutex> lock(mutex);
        job = work;
        wake.notify_all();
        wake.wait(lock, [this] { return !job; });
    }

    // The worker's loop. It holds the mutex while a job runs and catches nothing, so a job must
    // not let an exception out: leaving the thread's function that way ends the program.
    void Serve()
    {
        PalvoSetCurrentThreadName("TrackingKit");
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return quit || job; });
            // Tests the job, not `quit`: a job handed over before quitting is still run, and the
            // loop ends once none is left.
            if (!job)
                return;
            job();
            // Run waits for this, so it must come after the job has returned.
            job = nullptr;
            wake.notify_all();
        }
    }
};

namespace
{
// Cuts the text to fit and always ends it with a zero: "no path" with capacity 5 arrives as "no
// p". The cut counts bytes, so it can fall inside a UTF-8 character.
void SetError(char* error, int capacity, const std::string& text)
{
    if (error == nullptr || capacity <= 0)
        return;
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

// Keeps the targets in the set's order, so their indices stay the same. The unique_ptr frees the
// half-built set when a target throws; on success the caller owns the result until
// tk_dataset_release.
tk_dataset* Prepare(const std::string& name, const tk::DataSet& set, char* error, int capacity)
{
    auto dataset = std::make_unique<tk_dataset>();
    dataset->name = name;
    try
    {
        for (const tk::TargetImage& target : set.targets)
            dataset->targets.push_back(tk::ComputeTargetFeatures(target));
    }
    catch (const std::exception& e)
    {
        SetError(error, capacity, std::string("the targets' features cannot be computed (") + e.what() + ")");
        return nullptr;
    }
    return dataset.release();
}

const tk::TargetFeatures* TargetOf(const tk_dataset* dataset, int index)
{
    if (dataset == nullptr || index < 0 || index >= static_cast<int>(dataset->targets.size()))
        return nullptr;
    return dataset->targets[static_cast<size_t>(index)].get();
}

// Pipeline::PoseOf indexes its targets without a check, so callers test the index here first.
bool ValidTarget(const tk_tracker* tracker, int target)
{
    return tracker != nullptr && target >= 0 && target < tracker->pipeline.TargetCount();
}

// `toGrey` runs on the worker too, inside the try, so a failing conversion gives -1 just as a
// failing pipeline does.
int Process(tk_tracker* tracker, const std::function<void(cv::Mat&)>& toGrey)
{
    int result = 0;
    tracker->Run([&] {
        // OpenCV reports bad input by exceptions: they end the frame, never the thread.
        try
        {
            cv::Mat grey;
            toGrey(grey);
            tracker->pipeline.Process(grey);
        }
        catch (const std::exception&)
        {
            result = -1;
        }
    });
    return result;
}

// The upper bound also keeps byte counts within an int: 16384 * 16384 * 4 is 2^30.
bool ValidSize(int width, int height)
{
    return width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
}
}

extern "C" {

tk_dataset* tk_dataset_load(const char* path, char* error, int capacity)
{
    if (path == nullptr)
    {
        SetError(error, capacity, "no path");
        return nullptr;
    }
    tk::DataSet set;
    std::string reason;
    if (!tk::LoadDataSetFile(path, set, reason))
    {
        SetError(error, capacity, reason);
        return nullptr;
    }
    // "sets/cards.tkds" becomes "cards". A file called just ".tkds" keeps that name, since
    // stripping needs more than five characters.
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".tkds") == 0)
        name.erase(name.size() - 5);
    return Prepare(name, set, error, capacity);
}

tk_dataset* tk_dataset_load_memory(const char* name, const void* bytes, size_t size, char* error, int capacity)
{
    tk::DataSet set;
    std::string reason;
    if (!tk::ReadDataSet(static_cast<const uint8_t*>(bytes), size, set, reason))
    {
        SetError(error, capacity, reason);
        return nullptr;
    }
    return Prepare(name != nullptr ? name : "", set, error, capacity);
}

void tk_dataset_release(tk_dataset* dataset) { delete dataset; }

const char* tk_dataset_name(const tk_dataset* dataset) { return dataset != nullptr ? dataset->name.c_str() : nullptr; }

int tk_dataset_target_count(const tk_dataset* dataset) { return dataset != nullptr ? static_cast<int>(dataset->targets.size()) : 0; }

const char* tk_dataset_target_name(const tk_dataset* dataset, int index)
{
    const tk::TargetFeatures* t = TargetOf(dataset, index);
    return t != nullptr ? t->name.c_str() : nullptr;
}

float tk_dataset_target_width(const tk_dataset* dataset, int index)
{
    const tk::TargetFeatures* t = TargetOf(dataset, index);
    return t != nullptr ? t->width : 0.0f;
}

float tk_dataset_target_height(const tk_dataset* dataset, int index)
{
    const tk::TargetFeatures* t = TargetOf(dataset, index);
    return t != nullptr ? t->height : 0.0f;
}

tk_tracker* tk_tracker_create(void)
{
    auto* tracker = new tk_tracker;
    // Started only after the tracker is fully built, because Serve uses its mutex, condition and
    // job at once.
    tracker->worker = std::thread([tracker] { tracker->Serve(); });
    return tracker;
}

void tk_tracker_destroy(tk_tracker* tracker)
{
    if (tracker == nullptr)
        return;
    {
        // `quit` changes under the mutex, so the worker cannot miss it between testing its
        // condition and falling asleep. The join must precede the delete, as Serve still uses the
        // members until it returns.
        std::lock_guard<std::mutex> lock(tracker->mutex);
        tracker->quit = true;
        tracker->wake.notify_all();
    }
    tracker->worker.join();
    delete tracker;
}

int tk_tracker_add_dataset(tk_tracker* tracker, const tk_dataset* dataset)
{
    if (tracker == nullptr || dataset == nullptr)
        return -1;
    const int setIndex = static_cast<int>(tracker->dataSetNames.size());
    tracker->dataSetNames.push_back(dataset->name);
    // Targets are appended, so a set's targets take consecutive indices: sets of 3 and 2 targets
    // answer 0 and 3. An empty set answers the count so far.
    const int first = tracker->pipeline.TargetCount();
    for (const auto& target : dataset->targets)
        tracker->pipeline.AddTarget(target, setIndex);
    return first;
}

int tk_tracker_target_count(const tk_tracker* tracker) { return tracker != nullptr ? tracker->pipeline.TargetCount() : 0; }

int tk_tracker_find_target(const tk_tracker* tracker, const char* dataset, const char* target)
{
    if (tracker == nullptr || dataset == nullptr || target == nullptr)
        return -1;
    // When names repeat, the target added first wins.
    for (int i = 0; i < tracker->pipeline.TargetCount(); ++i)
    {
        if (tracker->dataSetNames[static_cast<size_t>(tracker->pipeline.DataSetOf(i))] == dataset && tracker->pipeline.Features(i).name == target)
            return i;
    }
    return -1;
}

void tk_tracker_set_intrinsics(tk_tracker* tracker, float fx, float fy, float cx, float cy)
{
    if (tracker == nullptr)
        return;
    // One unusable value discards all four and puts the default back; earlier intrinsics are not
    // kept.
    tk::Intrinsics k;
    if (fx > 0.0f && fy > 0.0f && std::isfinite(fx) && std::isfinite(fy) && std::isfinite(cx) && std::isfinite(cy))
        k = tk::Intrinsics{fx, fy, cx, cy};
    tracker->pipeline.SetIntrinsics(k);
}

int tk_tracker_process_grey(tk_tracker* tracker, const uint8_t* pixels, int width, int height, int stride)
{
    if (stride == 0)
        stride = width;
    if (tracker == nullptr || pixels == nullptr || !ValidSize(width, height) || stride < width)
        return -1;
    // Wraps the caller's pixels without copying. They need to last only for this call, because
    // Process waits and the pipeline copies the frame it keeps.
    return Process(tracker, [&](cv::Mat& grey) { grey = cv::Mat(height, width, CV_8U, const_cast<uint8_t*>(pixels), static_cast<size_t>(stride)); });
}

int tk_tracker_process_bgra(tk_tracker* tracker, const uint8_t* pixels, int width, int height)
{
    if (tracker == nullptr || pixels == nullptr || !ValidSize(width, height))
        return -1;
    return Process(tracker, [&](cv::Mat& grey) {
        const cv::Mat bgra(height, width, CV_8UC4, const_cast<uint8_t*>(pixels));
        cv::Mat upsideDown;
        cv::cvtColor(bgra, upsideDown, cv::COLOR_BGRA2GRAY);
        // The pipeline expects rows top first. Unflipped, a target's outline would look mirrored
        // and Convex would refuse it.
        cv::flip(upsideDown, grey, 0);
    });
}

int tk_tracker_status(const tk_tracker* tracker, int target) { return ValidTarget(tracker, target) ? tracker->pipeline.StatusOf(target) : 0; }

int tk_tracker_pose(const tk_tracker* tracker, int target, float rotation[3], float translation[3])
{
    tk::Pose pose;
    if (!ValidTarget(tracker, target) || !tracker->pipeline.PoseOf(target, pose))
        return 0;
    for (int i = 0; i < 3; ++i)
    {
        // Either output may be null when the caller wants only the other.
        if (rotation != nullptr)
            rotation[i] = static_cast<float>(pose.rotation[i]);
        if (translation != nullptr)
            translation[i] = static_cast<float>(pose.translation[i]);
    }
    return 1;
}

void tk_tracker_reset(tk_tracker* tracker)
{
    if (tracker != nullptr)
        tracker->pipeline.Reset();
}

void tk_rotation_matrix(const float rotation[3], float matrix[9])
{
    if (rotation == nullptr || matrix == nullptr)
        return;
    cv::Matx33d m;
    // `val` runs row by row: a quarter turn about z gives 0 -1 0, 1 0 0, 0 0 1.
    cv::Rodrigues(cv::Vec3d(rotation[0], rotation[1], rotation[2]), m);
    for (int i = 0; i < 9; ++i)
        matrix[i] = static_cast<float>(m.val[i]);
}
}
