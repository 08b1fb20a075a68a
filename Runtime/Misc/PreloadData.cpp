/*
 * Invokes the class and transfer macros for PreloadData, whose members are defined inline.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/BaseClasses/ClassTable.h"

PALVO_IMPLEMENT_CLASS(PreloadData)
PALVO_IMPLEMENT_TRANSFERS(PreloadData)
