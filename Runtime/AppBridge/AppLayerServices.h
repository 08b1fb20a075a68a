#pragma once

// What the script bindings ask of the application layer: touches, the system's on-screen
// keyboard, opening a URL and a display's system size. The application layer installs its
// functions at launch; until then there are no touches, no keyboard and no displays.

#include <cstdint>

// The touch input's per-frame record as scripts receive it: seventeen 4-byte words.
struct TouchRecord
{
    int32_t fingerId;
    float positionX, positionY;
    float rawPositionX, rawPositionY;
    float deltaX, deltaY;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;  // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t type;   // 0 direct, 1 indirect, 2 stylus
    float pressure;
    float maximumPossiblePressure;
    float radius;
    float radiusVariance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(TouchRecord) == 68, "the managed Touch is 17 words");

struct AppLayerServices
{
    int (*getTouchCount)();
    // False when the index is above the count.
    bool (*getTouchRecord)(int index, TouchRecord* destination);
    bool (*isMousePresent)();
    void (*keyboardCreate)(int type, int autocorrection, int multiline, int secure, int alert, const char* text, const char* placeholder);
    void (*keyboardShow)();
    void (*keyboardHide)();
    void (*keyboardSetText)(const char* text);
    // The text in UTF-8; valid until the next keyboard call.
    const char* (*keyboardGetText)();
    bool (*keyboardIsActive)();
    bool (*keyboardIsDone)();
    bool (*keyboardWasCanceled)();
    void (*keyboardSetInputHidden)(bool hidden);
    void (*openURL)(const char* url);
    // A null handle is the main display. Nothing is written for an unknown display.
    void (*displaySystemSize)(void* display, int* width, int* height);
    // The area the keyboard and its input cover (x, y, width, height in main-view points); zeros
    // without a keyboard. Only tests read it.
    void (*keyboardArea)(float* area);
    // Graphics are up: motion sensors and touch input start.
    void (*startInput)();
    // Once per running frame, before the scripts: motion, touches, the mouse and controllers.
    void (*updateInput)();
};

AppLayerServices& GetAppLayerServices();

// Engine side of a script's on-screen keyboard: what it asked for, and that it opened the one
// system keyboard. The keyboard is shown at the next repaint (PalvoShowPendingKeyboard).
struct TouchKeyboardRecord
{
    TouchKeyboardRecord(int keyboardType, const char* text, bool autocorrection, bool multiline, bool secure, bool alert, const char* placeholder);

    int32_t keyboardType;
    char* text;  // owned, released by the destructor
    bool autocorrection;
    bool multiline;
    bool secure;
    bool alert;
    ~TouchKeyboardRecord();
    TouchKeyboardRecord(const TouchKeyboardRecord&) = delete;
    TouchKeyboardRecord& operator=(const TouchKeyboardRecord&) = delete;
};
