#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

// The second level of the class tree: the common base of named objects, game objects and components.
class EditorExtension : public Object
{
    PALVO_DECLARE_CLASS(EditorExtension, Object, 18)

public:
    EditorExtension(int32_t memoryLabel, ObjectCreationMode mode) : Object(memoryLabel, mode) {}
    ~EditorExtension() override = default;
};
