// Hand-written translated code of the character queries: the runtime's property tables, one entry
// per UTF-16 unit (categories in the class library's numbering: 0 upper, 1 lower, 2-4 other letters).
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace class_library_chars
{
struct Tables
{
    intptr_t category, numericIndex, numericValues, lowerLow, lowerHigh, upperLow, upperHigh;
};

Tables Read()
{
    Tables t;
    System_Char_GetPropertyTableAddresses(&t.category, &t.numericIndex, &t.numericValues, &t.lowerLow, &t.lowerHigh, &t.upperLow, &t.upperHigh,
                                          MethodOf(kovra::ids::kMethod_System_Char_GetPropertyTableAddresses));
    return t;
}

uint8_t Category(char16_t c)
{
    return reinterpret_cast<const uint8_t*>(Read().category)[c];
}

// Table "low" covers 0 up to lowSize, "high" 0xFF21 to 0xFFFF; the units between map to themselves.
char16_t Mapped(char16_t c, intptr_t low, uint32_t lowSize, intptr_t high)
{
    if (c < lowSize) return reinterpret_cast<const uint16_t*>(low)[c];
    if (c >= 0xFF21) return reinterpret_cast<const uint16_t*>(high)[c - 0xFF21];
    return c;
}
}

using namespace class_library_chars;

bool System_Char_IsLetter(char16_t c, const KovraMethodInfo*) { return Category(c) <= 4; }
bool System_Char_IsUpper(char16_t c, const KovraMethodInfo*) { return Category(c) == 0; }
bool System_Char_IsLower(char16_t c, const KovraMethodInfo*) { return Category(c) == 1; }

char16_t System_Char_ToUpper(char16_t c, const KovraMethodInfo*)
{
    const Tables t = Read();
    return Mapped(c, t.upperLow, 0x24EA, t.upperHigh);
}

char16_t System_Char_ToLower(char16_t c, const KovraMethodInfo*)
{
    const Tables t = Read();
    return Mapped(c, t.lowerLow, 0x24D0, t.lowerHigh);
}
