// The character property tables the class library indexes itself.
#include "KovraSet/InternalCalls.h"
#include "libkovra/utils/CharacterTables.h"
#include "libkovra/utils/LowerCaseTables.h"

namespace kovra::icalls::mscorlib::System::Char
{
    void GetPropertyTableAddresses(intptr_t* category, intptr_t* numericIndex, intptr_t* numericValues, intptr_t* lowerLow, intptr_t* lowerHigh,
                                   intptr_t* upperLow, intptr_t* upperHigh)
    {
        *category = reinterpret_cast<intptr_t>(utils::kCategoryTable);
        *numericIndex = reinterpret_cast<intptr_t>(utils::kNumericIndexTable);
        *numericValues = reinterpret_cast<intptr_t>(utils::kNumericValueTable);
        *lowerLow = reinterpret_cast<intptr_t>(utils::kLowerTableA);
        *lowerHigh = reinterpret_cast<intptr_t>(utils::kLowerTableB);
        *upperLow = reinterpret_cast<intptr_t>(utils::kUpperTableA);
        *upperHigh = reinterpret_cast<intptr_t>(utils::kUpperTableB);
    }
}
