/*
 * Registers the engine class that adds nothing beyond its base.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

#include "Runtime/BaseClasses/ClassTable.h"

PALVO_IMPLEMENT_CLASS(EditorExtension)
