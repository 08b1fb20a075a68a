#pragma once

// Stands in for the phone's motion manager: an accelerometer whose samples the driver (the
// headless event script) produces and that reach the application's handler on an operation
// queue's own thread. There is no gyroscope and no device motion; the windowed backend has no
// accelerometer either.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs its operations one after the other on a thread of its own.
class PlatformOperationQueue
{
public:
    PlatformOperationQueue();
    // Runs what is queued, then ends the thread.
    ~PlatformOperationQueue();
    PlatformOperationQueue(const PlatformOperationQueue&) = delete;
    PlatformOperationQueue& operator=(const PlatformOperationQueue&) = delete;

    void AddOperation(std::function<void()> operation);
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Operations;
    bool m_Running = false;  // an operation is executing
    bool m_Stopping = false;
    std::thread m_Thread;
};

struct PlatformAccelerometerData
{
    double x, y, z;   // in g
    double timestamp;  // seconds of system uptime
};

typedef std::function<void(const PlatformAccelerometerData&)> PlatformAccelerometerHandler;

class PlatformMotionManager
{
public:
    PlatformMotionManager() = default;
    ~PlatformMotionManager();  // stops its updates
    PlatformMotionManager(const PlatformMotionManager&) = delete;
    PlatformMotionManager& operator=(const PlatformMotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const { return false; }
    bool IsDeviceMotionAvailable() const { return false; }

    void SetAccelerometerUpdateInterval(double seconds) { m_Interval = seconds; }
    double AccelerometerUpdateInterval() const { return m_Interval; }
    // Samples go to the handler on the queue (not owned) until stopped.
    void StartAccelerometerUpdates(PlatformOperationQueue* queue, PlatformAccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const;
    // Never available here, so never started.
    void StartGyroUpdates(double) {}
    void StartDeviceMotionUpdates(double) {}
    void StopGyroUpdates() {}
    void StopDeviceMotionUpdates() {}

private:
    double m_Interval = 0.0;
};

// Whether the device has an accelerometer (true unless the backend says otherwise).
void PlatformSetAccelerometerAvailable(bool available);
// The device moved: the sample goes to every running accelerometer handler's queue.
void PlatformDeliverAcceleration(const PlatformAccelerometerData& sample);
// Returns once every queue that samples went to has run them.
void PlatformWaitForMotionQueues();

// The location service's reports: fixes, compass headings and failures, delivered on the main
// thread to the one delegate the application sets.
struct PlatformLocation
{
    double timestamp;  // seconds since 1970
    double latitude, longitude, altitude;
    double horizontalAccuracy, verticalAccuracy;
};

struct PlatformHeading
{
    double magneticHeading, trueHeading;  // degrees
    double x, y, z;                       // raw magnetometer values
    double timestamp;                     // seconds since 1970
};

class PlatformLocationDelegate
{
public:
    virtual ~PlatformLocationDelegate() {}
    virtual void DidUpdateLocations(const std::vector<PlatformLocation>& locations) = 0;
    virtual void DidUpdateHeading(const PlatformHeading& heading) = 0;
    virtual bool ShouldDisplayHeadingCalibration() = 0;
    virtual void DidFail() = 0;
};

void PlatformSetLocationDelegate(PlatformLocationDelegate* delegate);
PlatformLocationDelegate* PlatformGetLocationDelegate();
