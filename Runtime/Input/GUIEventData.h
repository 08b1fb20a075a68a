#pragma once

#include <cstdint>

// One input event as the immediate-mode GUI sees it. The application layer fills it from
// touches and keys; the GUI event queue keeps copies.
struct GUIEventData
{
    static constexpr int32_t kTypeEmpty = 11;

    explicit GUIEventData(int32_t displayIndex = 0);
    GUIEventData(const GUIEventData& other);
    GUIEventData& operator=(const GUIEventData& other);
    ~GUIEventData();

    // Takes a copy of the text (null clears it).
    void SetCommandName(const char* name);
    const char* GetCommandName() const { return commandName; }

    int32_t type = kTypeEmpty;
    int32_t reserved = 0;
    float mousePositionX = 0.0f;  // y counts from the top of the screen
    float mousePositionY = 0.0f;
    float mouseDeltaX = 0.0f;
    float mouseDeltaY = 0.0f;
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;

private:
    char* commandName = nullptr;
};
