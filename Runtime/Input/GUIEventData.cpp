/*
 * Implements the ownership of an event's command text, the one field of GUIEventData that lives on
 * the heap. Each event holds its own copy, made by DuplicateText and released through
 * SetCommandName, so a copy of an event can outlive its source.
 */
#include "Runtime/Input/GUIEventData.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
char* DuplicateText(const char* text)
{
    // Null stays null, while an empty text still gets a one-byte block.
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    // The extra byte is for the terminator: a four-letter name takes five bytes.
    char* copy = static_cast<char*>(PALVO_MALLOC(kMemInput, length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}
}

GUIEventData::GUIEventData(int32_t display) : displayIndex(display)
{
}

GUIEventData::GUIEventData(const GUIEventData& other)
    : type(other.type), reserved(other.reserved), mousePositionX(other.mousePositionX), mousePositionY(other.mousePositionY),
      mouseDeltaX(other.mouseDeltaX), mouseDeltaY(other.mouseDeltaY), button(other.button), modifiers(other.modifiers),
      pressure(other.pressure), clickCount(other.clickCount), character(other.character), keyCode(other.keyCode),
      displayIndex(other.displayIndex), commandName(DuplicateText(other.commandName))
{
}

GUIEventData& GUIEventData::operator=(const GUIEventData& other)
{
    // Self-assignment has to leave here, since other.commandName would be the very block freed
    // below.
    if (this == &other)
        return *this;
    char* name = DuplicateText(other.commandName);
    SetCommandName(nullptr);
    type = other.type;
    reserved = other.reserved;
    mousePositionX = other.mousePositionX;
    mousePositionY = other.mousePositionY;
    mouseDeltaX = other.mouseDeltaX;
    mouseDeltaY = other.mouseDeltaY;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    // Takes over the block duplicated above; going through SetCommandName would copy it a second
    // time.
    commandName = name;
    return *this;
}

GUIEventData::~GUIEventData()
{
    SetCommandName(nullptr);
}

void GUIEventData::SetCommandName(const char* name)
{
    // Copying before freeing lets a caller pass this event's own GetCommandName() result.
    char* copy = DuplicateText(name);
    if (commandName != nullptr)
        PALVO_FREE(kMemInput, commandName);
    commandName = copy;
}
