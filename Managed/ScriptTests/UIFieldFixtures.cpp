// Hand-written translated code of the input field's fixtures: their log is the probe lines.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <string>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// Writes the text an input field reports to the probe lines under the listener's id, and can act
// as a character filter that refuses one chosen character.
void ScriptTests_FieldListener__ctor(ScriptTests_FieldListener* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_FieldListener_OnText(ScriptTests_FieldListener* __this, System_String* value, const KovraMethodInfo*)
{
    // A null string is logged as 'null', so it differs from an empty one, which gives ''. Id 3
    // with the text ab gives "3 'ab'".
    const std::string text = value ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&value->start_char)) : std::string("null");
    ProbeLines().push_back(std::to_string(__this->id) + " '" + text + "'");
}

char16_t ScriptTests_FieldListener_Refuse(ScriptTests_FieldListener* __this, System_String*, int32_t, char16_t addedChar, const KovraMethodInfo*)
{
    // The refused character is answered with 0; any other comes back unchanged.
    return addedChar == __this->refused ? 0 : addedChar;
}
