/*
 * Turns the system's touch reports into per-frame touch records and an emulated mouse.
 * ProcessTouchEvents folds changes into the live table, where several events of one frame merge in
 * one slot. UpdateTouches ages that table, copies the used slots to the frame table, advances the
 * input frame counter, frees finished slots and then drives mouse and joysticks. The functions
 * that hand out touches read the frame table, so events that arrive between two exports do not
 * alter their answers. The counter ties both halves together: a slot stamped lower than the
 * counter has had no event since the last export.
 */
#include "Classes/Palvo/TouchInput.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Classes/Palvo/FullscreenVideo.h"
#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/GameControllers.h"
#include "Classes/UI/PalvoView.h"
#include "Platform/Application/PlatformViews.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/System/PlatformDevice.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/SensorInput.h"
#include "Runtime/Core/Logging/LogAssert.h"

bool g_PalvoStylusEnabled = true;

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
    // An end phase held back for the next frame. Zero can mean "none" because 0 is kBegan, which
    // is not an end.
    int32_t pendingEnd;
};

TouchSlot s_Live[kMaxTouches];
// One past the highest slot in use, not the number of touches: a freed slot below it stays as a
// hole, because a finger's index must not change while it is down.
uint32_t s_LiveCount;
// The used live slots, packed. With live slots 0 and 2 in use, slot 2 is copied to index 1 and
// keeps fingerId 2, so an index here is not a finger id.
TouchSlot s_Frame[kMaxTouches];
uint32_t s_FrameCount;

// Kept for the whole process: views may drop themselves while statics are destroyed.
std::set<const PlatformView*>& IgnoredViews()
{
    static auto* views = new std::set<const PlatformView*>();
    return *views;
}

std::set<const PlatformView*>& MappedViews()
{
    static auto* views = new std::set<const PlatformView*>();
    return *views;
}

// Mouse emulation's memory of the previous export.
int s_PreviousActiveCount;
Vector2f s_PreviousMean;
// What the GUI queue was last told about the two buttons; a press or release is posted when this
// differs from the current state.
bool s_PostedButtonDown[2];

bool IsActive(const TouchRecord& touch)
{
    return touch.phase != kEnded && touch.phase != kCancelled;
}

// Starts a slot's new frame by clearing what RecordTouch sums up over the frame. Identity,
// position and lastEventTime stay, the last because the next deltaTime is measured from it.
// Pressure goes to 1, which is what a device without force reports.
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

// The view a touch's points are measured in: its own, or the main view for a mapped view.
struct ReferenceView
{
    double offsetX = 0, offsetY = 0;  // the touch's view's origin in the reference view
    double width = 1, height = 1;
};

ReferenceView ReferenceFor(const PlatformTouch& touch)
{
    ReferenceView reference;
    reference.width = touch.viewWidth;
    reference.height = touch.viewHeight;
    const PlatformView* view = static_cast<const PlatformView*>(touch.view);
    const PlatformView* main = PalvoGetMainView();
    if (view == nullptr || main == nullptr || MappedViews().count(view) == 0)
        return reference;
    double viewX, viewY, mainX, mainY;
    view->OriginInWindow(viewX, viewY);
    main->OriginInWindow(mainX, mainY);
    // With the view's origin at (100, 50) and the main view's at (0, 20) the offset is (100, 30),
    // so a touch at (10, 10) in the view counts as (110, 40) in the main view.
    reference.offsetX = viewX - mainX;
    reference.offsetY = viewY - mainY;
    reference.width = main->Bounds().width;
    reference.height = main->Bounds().height;
    return reference;
}

// Reference-view points (origin top left) to screen pixels (origin bottom left).
void ViewPointToScreen(const ReferenceView& reference, double x, double y, float& outX, float& outY)
{
    // On an 800 x 1600 screen with a 400 x 800 reference view, the point (100, 200) gives x = 800
    // * 100 / 400 = 200 and y = 1600 * (1 - 0.25) = 1200. Without a screen manager the scale is 1
    // and y is still flipped.
    const ScreenManager* screen = GetScreenManagerPtr();
    const double width = screen != nullptr ? screen->GetWidth() : reference.width;
    const double height = screen != nullptr ? screen->GetHeight() : reference.height;
    outX = static_cast<float>(width * x / reference.width);
    outY = static_cast<float>(height * (1.0 - y / reference.height));
}

// Force is read only where the system reports it available.
bool ForceAvailable()
{
    // Worked out at the first call and kept for the process, including a "no" given while there is
    // no main view.
    static const bool available = [] {
        const PlatformView* main = PalvoGetMainView();
        return IsIOS90OrNewer && main != nullptr && main->ForceTouchCapability() == 2;
    }();
    return available;
}

// The two tablets whose stylus reports angles: "iPad6,7" and "iPad6,8".
bool StylusDevice()
{
    static const bool stylus = [] {
        const std::string model = PalvoGetDeviceModel();
        const std::string prefix = "iPad6,";
        if (!IsIOS91OrNewer || model.compare(0, prefix.size(), prefix) != 0)
            return false;
        // The whole number after the comma is compared, so "iPad6,11" gives 11 and is refused
        // although it shares the prefix.
        const int number = std::atoi(model.c_str() + prefix.size());
        return number == 7 || number == 8;
    }();
    return stylus;
}

// Finds the touch's slot or claims the lowest free one; -1 when the table is full. A slot whose
// touch ended in the current frame, or whose end is pending, is passed over although the identity
// matches: its end has still to be exported, so a new touch with the same identity gets a slot of
// its own.
int FindSlot(const void* identity)
{
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        const TouchSlot& slot = s_Live[i];
        if (slot.identity == identity && slot.pendingEnd == 0 && (slot.frameStamp < GetInputFrameCounter() || IsActive(slot.touch)))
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
    if (touch.view != nullptr && IgnoredViews().count(static_cast<const PlatformView*>(touch.view)) != 0)
        return;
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
        // The time base moves to this event before the sums below, so a new touch starts with a
        // deltaTime of 0.
        slot.lastEventTime = static_cast<float>(touch.timestamp);
        ResetSlot(slot, touch.phase);
    }
    else if (slot.frameStamp < GetInputFrameCounter())
    {
        // First event since the last export: the sums restart and the event's own phase is taken
        // as it is.
        ResetSlot(slot, touch.phase);
    }
    else if (touch.phase == kMoved)
    {
        // A touch that began in this frame stays kBegan when it also moves, otherwise scripts
        // would miss its start; the movement still shows in the delta.
        if (slot.touch.phase == kStationary)
            slot.touch.phase = kMoved;
    }
    else if (touch.phase == kEnded || touch.phase == kCancelled)
    {
        // A quick tap keeps both its phases. If it begins and ends at counter 10, that export
        // shows kBegan and pendingEnd holds kEnded; the export at counter 11 shows kEnded, and the
        // slot is freed after it.
        if (slot.touch.phase == kBegan)
            slot.pendingEnd = touch.phase;
        else
            slot.touch.phase = touch.phase;
    }

    const ReferenceView reference = ReferenceFor(touch);
    const double locationX = touch.x + reference.offsetX, locationY = touch.y + reference.offsetY;
    float x, y, previousX, previousY;
    ViewPointToScreen(reference, locationX, locationY, x, y);
    ViewPointToScreen(reference, touch.previousX + reference.offsetX, touch.previousY + reference.offsetY, previousX, previousY);
    slot.touch.positionX = x;
    slot.touch.positionY = y;
    slot.touch.rawPositionX = static_cast<float>(locationX);
    slot.touch.rawPositionY = static_cast<float>(locationY);
    // Summed, not set: two moves of 5 and 3 pixels within one frame export a delta of 8. ResetSlot
    // has cleared the sum at the frame's first event.
    slot.touch.deltaX += x - previousX;
    slot.touch.deltaY += y - previousY;
    if (IsIOS80OrNewer)
    {
        slot.touch.radius = static_cast<float>(touch.majorRadius);
        slot.touch.radiusVariance = static_cast<float>(touch.majorRadiusTolerance);
    }
    if (IsIOS90OrNewer)
        slot.touch.type = touch.type;
    slot.touch.tapCount = touch.tapCount;
    // Timestamps that run backwards add nothing instead of making the time negative.
    slot.touch.deltaTime += std::max(0.0f, static_cast<float>(touch.timestamp) - slot.lastEventTime);
    slot.lastEventTime = static_cast<float>(touch.timestamp);
    // Must come after the phase logic above, which compares the old stamp with the counter to tell
    // a frame's first event from a later one.
    slot.frameStamp = GetInputFrameCounter();
    if (ForceAvailable())
    {
        slot.touch.pressure = static_cast<float>(touch.force);
        slot.touch.maximumPossiblePressure = static_cast<float>(touch.maximumPossibleForce);
    }
    if (g_PalvoStylusEnabled && StylusDevice() && slot.touch.type == 2)
    {
        slot.touch.azimuthAngle = static_cast<float>(touch.azimuthAngle);
        slot.touch.altitudeAngle = static_cast<float>(touch.altitudeAngle);
        // Replaces the position stored above by the precise one; the raw position and the deltas
        // keep the ordinary coordinates.
        ViewPointToScreen(reference, touch.preciseX + reference.offsetX, touch.preciseY + reference.offsetY,
                          slot.touch.positionX, slot.touch.positionY);
    }
    slot.touch.deltaTime = std::max(0.0f, slot.touch.deltaTime);
    slot.lastEventTime = std::max(0.0f, slot.lastEventTime);
}
}

namespace
{
int s_ShutdownCount;

void PostMouseEvent(const GUIEventData& templ, int type, int button)
{
    GUIEventManager* queue = GetGUIEventManagerInstance();
    if (queue == nullptr)
        return;
    // Works on a copy, so one template can serve several events of the same frame.
    GUIEventData event(templ);
    event.type = type;
    event.button = button;
    queue->QueueEvent(event);
}

// The engine's mouse follows the touches: one button per finger, the position their mean.
void EmulateMouse()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // Buttons follow the number of fingers, not particular ones: with two fingers down buttons 0
    // and 1 are held, and lifting either finger releases button 1.
    const int active = CountActiveTouches();
    bool down[3];
    for (int i = 0; i < 3; ++i)
    {
        down[i] = i < active;
        if (!input->GetTouchesSimulateMouse())
            continue;
        // A release is sent just for buttons that the previous export held. With no finger down,
        // key states set by something else are therefore left alone.
        if (down[i])
            input->SetKeyState(kMouseButtonKeyCode + i, true);
        else if (i < s_PreviousActiveCount)
            input->SetKeyState(kMouseButtonKeyCode + i, false);
    }
    s_PreviousActiveCount = active;

    // With no touch in the frame table the mouse stays where the last one left it, and the
    // division by the count is avoided.
    if (s_FrameCount != 0)
    {
        Vector2f sum(0.0f, 0.0f);
        for (uint32_t i = 0; i < s_FrameCount; ++i)
        {
            if (s_Frame[i].touch.type != 1)
            {
                sum.x += s_Frame[i].touch.positionX;
                sum.y += s_Frame[i].touch.positionY;
            }
        }
        const Vector2f mean(sum.x / static_cast<float>(s_FrameCount), sum.y / static_cast<float>(s_FrameCount));
        input->SetMousePosition(mean);
        input->SetMouseDelta(Vector2f(mean.x - s_PreviousMean.x, mean.y - s_PreviousMean.y));
        s_PreviousMean = mean;
    }

    const ScreenManager* screen = GetScreenManagerPtr();
    const float screenHeight = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    GUIEventData templ(0);
    templ.mousePositionX = input->GetMousePosition().x;
    // Mouse positions count from the bottom, the event's from the top: on a 1600 pixel high screen
    // a mouse y of 1200 becomes 400.
    templ.mousePositionY = screenHeight - input->GetMousePosition().y;
    templ.mouseDeltaX = input->GetMouseDelta().x;
    templ.mouseDeltaY = input->GetMouseDelta().y;
    templ.pressure = 1.0f;
    int clicks = 1;
    for (int i = 0; i < active && i < static_cast<int>(s_FrameCount); ++i)
        clicks = std::max(clicks, s_Frame[i].touch.tapCount);
    templ.clickCount = clicks;

    const Vector2f& delta = input->GetMouseDelta();
    // Compares the squared length, so movement up to a thousandth of a pixel posts nothing.
    if (delta.x * delta.x + delta.y * delta.y > 1e-6f)
    {
        int type = 2, button = 0;
        // Type 3 needs a button that is down now and was already posted as down. In the frame of
        // the press the posted state is still false, so the movement goes out as type 2, ahead of
        // the press below. With both buttons held, button 1 is the one reported.
        if (down[0] && s_PostedButtonDown[0])
            type = 3;
        if (down[1] && s_PostedButtonDown[1])
        {
            type = 3;
            button = 1;
        }
        PostMouseEvent(templ, type, button);
    }
    // The GUI hears of two buttons; the third finger shows up in the key states alone.
    for (int b = 0; b < 2; ++b)
    {
        if (down[b] == s_PostedButtonDown[b])
            continue;
        PostMouseEvent(templ, down[b] ? 0 : 1, b);
        if (!down[b])
        {
            // The GUI takes a release far away as the end of any hover.
            GUIEventData away(templ);
            away.mousePositionX = away.mousePositionY = FLT_MAX;
            PostMouseEvent(away, 1, 0);
        }
        s_PostedButtonDown[b] = down[b];
    }
}
}

void PalvoSetViewTouchProcessing(PlatformView* view, int mode)
{
    // Removing the view from both sets first keeps it in at most one of them when its mode
    // changes.
    PalvoDropViewTouchProcessing(view);
    if (mode == 0)
        IgnoredViews().insert(view);
    else if (mode == 1)
        MappedViews().insert(view);
}

void PalvoDropViewTouchProcessing(PlatformView* view)
{
    // The sets hold bare pointers and do not own the views. A view has to be dropped before it
    // dies, or a later view at the same address would inherit its mode.
    IgnoredViews().erase(view);
    MappedViews().erase(view);
}

void InitInput()
{
    // Starts above the zero stamp of cleared slots, so that a slot's first event counts as the
    // first of its frame whatever its phase.
    SetInputFrameCounter(1);
    ResetTouches();
    ResetAccelerationEvents();
}

void ResetTouches()
{
    s_LiveCount = 0;
    s_FrameCount = 0;
    // The mouse the touches drove goes with them: a later start does not hear of its last export.
    s_PreviousActiveCount = 0;
    s_PreviousMean = Vector2f();
    s_PostedButtonDown[0] = s_PostedButtonDown[1] = false;
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchSlot& slot = s_Live[i];
        // Clearing the identity is what frees the slot.
        slot = TouchSlot{};
        slot.touch.fingerId = i;
        slot.touch.phase = kCancelled;
        s_Frame[i] = TouchSlot{};
    }
}

void ShutdownInput()
{
    ResetTouches();
    ResetAccelerationEvents();
    ++s_ShutdownCount;
}

int ShutdownInputCount()
{
    return s_ShutdownCount;
}

void ProcessTouchEvents(const std::vector<PlatformTouch>& changed, const std::vector<PlatformTouch>& all)
{
    // A full-screen movie's cancel view takes the touches on it; the engine does not see them.
    for (const PlatformTouch& touch : changed)
        if (!CancelOnTouchViewTakesTouch(touch))
            RecordTouch(touch);
    // A touch the system stopped reporting without an end is cancelled.
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        // Runs after the changes are recorded, so touches that just began or ended have their
        // final state. `all` must list the touches still on the screen, since an active slot
        // missing from it is cancelled here.
        TouchSlot& slot = s_Live[i];
        if (slot.identity == nullptr || !IsActive(slot.touch) || slot.pendingEnd != 0)
            continue;
        const bool known = std::any_of(all.begin(), all.end(), [&](const PlatformTouch& t) { return t.identity == slot.identity; });
        if (!known)
        {
            // The next UpdateTouches exports this phase once and then frees the slot; its ageing
            // pass skips the slot because it is no longer active.
            slot.touch.phase = kCancelled;
            ErrorString("Stale touch detected!");
        }
    }
}

void UpdateTouches()
{
    const uint32_t frame = GetInputFrameCounter();
    // Held-back ends have to go before the ageing pass. That pass stamps resting slots with the
    // current frame, after which this test would fail and the end would be put off again at each
    // export.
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
    // Active touches without an event since the last export are resting fingers. Their old delta
    // is cleared, or scripts would see the last movement repeated.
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
    // Copied before finished slots are freed below, so that scripts get to see the end phase for
    // one frame.
    for (uint32_t i = 0; i < s_LiveCount; ++i)
        if (s_Live[i].identity != nullptr)
            s_Frame[s_FrameCount++] = s_Live[i];
    // From here on the stamps of the live slots lie below the counter, and the next event of a
    // touch starts a new frame for it.
    SetInputFrameCounter(frame + 1);
    uint32_t highest = 0;
    for (uint32_t i = 0; i < s_LiveCount; ++i)
    {
        TouchSlot& slot = s_Live[i];
        // The bound shrinks to the last slot still held: if slots 0 and 2 were used and 2 has
        // ended, the count drops from 3 to 1.
        if (slot.identity != nullptr && !IsActive(slot.touch))
            slot.identity = nullptr;
        if (slot.identity != nullptr)
            highest = i + 1;
    }
    s_LiveCount = highest;
    // Has to follow the copy, because the button count and the mean position are taken from the
    // frame table.
    EmulateMouse();
    PalvoUpdateJoysticks();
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
    // Frame copies keep their identity even when the live slot has been freed, so an ended touch
    // is told apart by its phase.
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
