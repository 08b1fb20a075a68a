#include "Classes/Palvo/TouchInput.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
enum TouchPhase
{
    kBegan = 0,
    kMoved = 1,
    kStationary = 2,
    kEnded = 3,
    kCancelled = 4,
};

struct TouchSlot
{
    TouchRecord touch;
    const void* identity;  // the system's touch; null when the slot is free
    uint32_t frameStamp;
    float lastEventTime;
    int32_t pendingEnd;
};

TouchSlot s_Live[kMaxTouches];
uint32_t s_LiveCount;
TouchSlot s_Frame[kMaxTouches];
uint32_t s_FrameCount;
uint32_t s_FrameCounter = 1;

bool IsActive(const TouchRecord& touch)
{
    return touch.phase != kEnded && touch.phase != kCancelled;
}

void ResetSlot(TouchSlot& slot, int phase)
{
    slot.touch.deltaX = slot.touch.deltaY = 0;
    slot.touch.deltaTime = 0;
    slot.touch.tapCount = 0;
    slot.touch.phase = phase;
    slot.pendingEnd = 0;
    slot.touch.pressure = slot.touch.maximumPossiblePressure = 1.0f;
    slot.touch.altitudeAngle = slot.touch.azimuthAngle = 0;
}

// View points (origin top left) to screen pixels (origin bottom left).
void ViewPointToScreen(const PlatformTouch& touch, double x, double y, float& outX, float& outY)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const double width = screen != nullptr ? screen->GetWidth() : touch.viewWidth;
    const double height = screen != nullptr ? screen->GetHeight() : touch.viewHeight;
    outX = static_cast<float>(width * x / touch.viewWidth);
    outY = static_cast<float>(height * (1.0 - y / touch.viewHeight));
}

int FindSlot(const void* identity)
{
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        const TouchSlot& slot = s_Live[i];
        if (slot.identity == identity && slot.pendingEnd == 0 && (slot.frameStamp < s_FrameCounter || IsActive(slot.touch)))
            return static_cast<int>(i);
    }
    for (int i = 0; i < kMaxTouches; ++i)
    {
        if (s_Live[i].identity == nullptr)
        {
            s_Live[i].identity = identity;
            s_LiveCount = std::max<uint32_t>(s_LiveCount, static_cast<uint32_t>(i) + 1);
            return i;
        }
    }
    return -1;
}

void RecordTouch(const PlatformTouch& touch)
{
    const int index = FindSlot(touch.identity);
    if (index < 0)
    {
        ErrorString("Out of free touches!");
        return;
    }
    TouchSlot& slot = s_Live[index];
    slot.touch.fingerId = index;
    if (touch.phase == kBegan)
    {
        slot.lastEventTime = static_cast<float>(touch.timestamp);
        ResetSlot(slot, touch.phase);
    }
    else if (slot.frameStamp < s_FrameCounter)
    {
        ResetSlot(slot, touch.phase);
    }
    else if (touch.phase == kMoved)
    {
        if (slot.touch.phase == kStationary)
            slot.touch.phase = kMoved;
    }
    else if (touch.phase == kEnded || touch.phase == kCancelled)
    {
        if (slot.touch.phase == kBegan)
            slot.pendingEnd = touch.phase;
        else
            slot.touch.phase = touch.phase;
    }

    float x, y, previousX, previousY;
    ViewPointToScreen(touch, touch.x, touch.y, x, y);
    ViewPointToScreen(touch, touch.previousX, touch.previousY, previousX, previousY);
    slot.touch.positionX = x;
    slot.touch.positionY = y;
    slot.touch.rawPositionX = static_cast<float>(touch.x);
    slot.touch.rawPositionY = static_cast<float>(touch.y);
    slot.touch.deltaX += x - previousX;
    slot.touch.deltaY += y - previousY;
    slot.touch.radius = static_cast<float>(touch.majorRadius);
    slot.touch.radiusVariance = static_cast<float>(touch.majorRadiusTolerance);
    slot.touch.type = touch.type;
    slot.touch.tapCount = touch.tapCount;
    slot.touch.deltaTime += std::max(0.0f, static_cast<float>(touch.timestamp) - slot.lastEventTime);
    slot.lastEventTime = static_cast<float>(touch.timestamp);
    slot.frameStamp = s_FrameCounter;
    slot.touch.deltaTime = std::max(0.0f, slot.touch.deltaTime);
    slot.lastEventTime = std::max(0.0f, slot.lastEventTime);
}
}

void InitInput()
{
    s_FrameCounter = 1;
    ResetTouches();
}

void ResetTouches()
{
    s_LiveCount = 0;
    s_FrameCount = 0;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchSlot& slot = s_Live[i];
        slot = TouchSlot{};
        slot.touch.fingerId = i;
        slot.touch.phase = kCancelled;
        s_Frame[i] = TouchSlot{};
    }
}

void ShutdownInput()
{
    ResetTouches();
}

void ProcessTouchEvents(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all)
{
    for (const PlatformTouch& touch : changed)
        RecordTouch(touch);
    // A touch the system stopped reporting without an end is cancelled.
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        TouchSlot& slot = s_Live[i];
        if (slot.identity == nullptr || !IsActive(slot.touch) || slot.pendingEnd != 0)
            continue;
        const bool known = std::any_of(all.begin(), all.end(), [&](const PlatformTouch& t) { return t.identity == slot.identity; });
        if (!known)
        {
            slot.touch.phase = kCancelled;
            ErrorString("Stale touch detected!");
        }
    }
}

void UpdateTouches()
{
    const uint32_t frame = s_FrameCounter;
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        TouchSlot& slot = s_Live[i];
        if (slot.frameStamp < frame && slot.identity != nullptr && IsActive(slot.touch) && slot.pendingEnd != 0)
        {
            slot.touch.phase = slot.pendingEnd;
            slot.pendingEnd = 0;
            slot.touch.deltaX = slot.touch.deltaY = 0;
            slot.frameStamp = frame;
        }
    }
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        TouchSlot& slot = s_Live[i];
        if (slot.frameStamp < frame && slot.identity != nullptr && IsActive(slot.touch))
        {
            slot.touch.phase = kStationary;
            slot.touch.deltaX = slot.touch.deltaY = 0;
            slot.frameStamp = frame;
        }
    }
    s_FrameCount = 0;
    for (uint32_t i = 0; i < s_LiveCount; ++i)
        if (s_Live[i].identity != nullptr)
            s_Frame[s_FrameCount++] = s_Live[i];
    ++s_FrameCounter;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        TouchSlot& slot = s_Live[i];
        if (slot.identity != nullptr && !IsActive(slot.touch))
            slot.identity = nullptr;
        if (slot.identity != nullptr)
            highest = i + 1;
    }
    s_LiveCount = highest;
}

int GetTouchCount()
{
    return static_cast<int>(s_FrameCount);
}

bool CopyTouch(int index, TouchRecord* destination)
{
    if (index < 0 || static_cast<uint32_t>(index) > s_FrameCount || index >= kMaxTouches)
        return false;
    *destination = s_Frame[index].touch;
    return true;
}

bool GetTouchRecord(int index, TouchRecord* destination)
{
    return CopyTouch(index, destination);
}

int CountActiveTouches()
{
    int count = 0;
    for (uint32_t i = 0; i < s_FrameCount; ++i)
        if (s_Frame[i].identity != nullptr && IsActive(s_Frame[i].touch) && s_Frame[i].touch.type != 1)
            ++count;
    return count;
}

bool IsMousePresent()
{
    return false;
}
