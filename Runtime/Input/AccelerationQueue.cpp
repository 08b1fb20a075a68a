#include "Runtime/Input/SensorInput.h"

// The acceleration queue alone: filled from the motion queue's thread, so it stays free of the
// engine's objects.

#include <atomic>
#include <mutex>

namespace
{
std::atomic<uint32_t> s_FrameCounter{1};

// Recursive: queueing resets the queue while it holds the lock. Lock and state outlive the
// motion queue's thread, which may still deliver while the process exits.
std::recursive_mutex& AccelerationLock()
{
    static auto* lock = new std::recursive_mutex();
    return *lock;
}

struct AccelerationState
{
    std::vector<AccelerationEvent> events;
    float last[3] = {0, 0, 0};
    double lastTime = -1.0;
    uint32_t lastFrame = 0;
};

AccelerationState& Acceleration()
{
    static auto* state = new AccelerationState();
    return *state;
}

void StoreAcceleration(float* out, float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
}

uint32_t GetInputFrameCounter()
{
    return s_FrameCounter.load(std::memory_order_relaxed);
}

void SetInputFrameCounter(uint32_t frame)
{
    s_FrameCounter.store(frame, std::memory_order_relaxed);
}

void ResetAccelerationEvents()
{
    std::lock_guard<std::recursive_mutex> lock(AccelerationLock());
    AccelerationState& state = Acceleration();
    state.events.clear();
    StoreAcceleration(state.last, 0, 0, 0);
}

void PalvoSetAcceleration(float x, float y, float z, double timestamp)
{
    std::lock_guard<std::recursive_mutex> lock(AccelerationLock());
    AccelerationState& state = Acceleration();
    const uint32_t frame = GetInputFrameCounter();
    if (state.lastFrame != frame)
        ResetAccelerationEvents();
    const float deltaTime = state.lastTime > 0.0 ? static_cast<float>(timestamp - state.lastTime) : 0.0f;
    if (state.events.size() < static_cast<size_t>(kMaxAccelerationEventsPerFrame))
        state.events.push_back(AccelerationEvent{x, y, z, deltaTime});
    StoreAcceleration(state.last, x, y, z);
    state.lastTime = timestamp;
    state.lastFrame = frame;
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    std::lock_guard<std::recursive_mutex> lock(AccelerationLock());
    return Acceleration().events;
}

void GetLastAcceleration(float& x, float& y, float& z)
{
    std::lock_guard<std::recursive_mutex> lock(AccelerationLock());
    const AccelerationState& state = Acceleration();
    x = state.last[0];
    y = state.last[1];
    z = state.last[2];
}

