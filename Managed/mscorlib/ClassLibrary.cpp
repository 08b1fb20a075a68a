// Hand-written translated code of the class library's culture format classes.
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

// Filled by the culture calls; a new format object starts empty.
void System_Globalization_DateTimeFormatInfo__ctor(System_Globalization_DateTimeFormatInfo*, const KovraMethodInfo*)
{
}

void System_Globalization_NumberFormatInfo__ctor(System_Globalization_NumberFormatInfo*, const KovraMethodInfo*)
{
}
