// UILayoutProbe: what the canvas scaler and the vertical group of the --ui sample did.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cstdio>
#include <string>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{

// Narrows each UTF-16 unit of the managed string to one char, so the result is exact for ASCII
// names only. The NullCheck on the first access also covers the later reads of length.
std::string NameOf(KovraObject* object)
{
    System_String* name = PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(object), MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name));
    std::string text;
    const char16_t* chars = reinterpret_cast<const char16_t*>(&NullCheck(name)->start_char);
    for (int32_t i = 0; i < name->length; ++i) text += static_cast<char>(chars[i]);
    return text;
}

// The first live object of that engine type whose game object has the name.
KovraObject* Find(int32_t type, const char* name)
{
    // A null list skips the loop and gives the same null as a list without a match, so callers
    // test only the returned pointer.
    KovraArray* all = PalvoEngine_Object_FindObjectsOfType_Type(As<System_Type>(TypeObject(type)), MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Type));
    for (uint32_t i = 0; all && i < all->length; ++i)
    {
        KovraObject* o = LoadElement<KovraObject*>(all, i);
        if (NameOf(o) == name) return o;
    }
    return nullptr;
}

std::string Number(float v)
{
    // %g keeps six significant digits and drops trailing zeros: 160.0f gives "160" and 0.5f gives
    // "0.5". The longest such text is far below 32 chars.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}
}

void ScriptTests_UILayoutProbe__ctor(ScriptTests_UILayoutProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_UILayoutProbe_Update(ScriptTests_UILayoutProbe* __this, const KovraMethodInfo*)
{
    // The counter goes up on each Update, but only the second one reports, so a whole frame has
    // passed before the positions are read and the lines appear once.
    if (++NullCheck(__this)->m_Updates != 2) return;
    std::string line = "UILayoutProbe Menu";
    PalvoEngine_Vector2 size{};
    for (const char* item : {"Item 1", "Item 2", "Item 3"})
    {
        auto* rect = reinterpret_cast<PalvoEngine_RectTransform*>(Find(kovra::ids::kType_PalvoEngine_RectTransform, item));
        if (rect == nullptr)
        {
            // A missing item replaces the whole Menu line, positions already gathered included,
            // and the Label line is not written either.
            EmitProbeLine("UILayoutProbe Menu: no " + std::string(item));
            return;
        }
        PalvoEngine_Vector2 p = PalvoEngine_RectTransform_get_anchoredPosition(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_anchoredPosition));
        // A width of 0 means that no size has been taken yet. If "Item 1" is 160 wide, the sizes
        // of the other two are not read, and the line ends with the first item's size.
        if (size.x == 0) size = PalvoEngine_RectTransform_get_sizeDelta(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_sizeDelta));
        line += " (" + Number(p.x) + ", " + Number(p.y) + ")";
    }
    EmitProbeLine(line + ", " + Number(size.x) + " x " + Number(size.y));
    auto* label = reinterpret_cast<PalvoEngine_RectTransform*>(Find(kovra::ids::kType_PalvoEngine_RectTransform, "Label"));
    if (label == nullptr)
    {
        EmitProbeLine("UILayoutProbe Label: none");
        return;
    }
    PalvoEngine_Vector2 fitted = PalvoEngine_RectTransform_get_sizeDelta(label, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_sizeDelta));
    EmitProbeLine("UILayoutProbe Label " + Number(fitted.x) + " x " + Number(fitted.y));
}

void ScriptTests_UILayoutProbe_LateUpdate(ScriptTests_UILayoutProbe* __this, const KovraMethodInfo*)
{
    auto* canvas = reinterpret_cast<PalvoEngine_Canvas*>(Find(kovra::ids::kType_PalvoEngine_Canvas, "UI"));
    // Without the canvas nothing is marked as printed, so the next LateUpdate looks for it again.
    if (canvas == nullptr) return;
    float scale = PalvoEngine_Canvas_get_scaleFactor(canvas, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_get_scaleFactor));
    // The first scale found is printed whatever its value; after that only a change prints. The
    // comparison is exact while the text has two decimals, so going from 1.001 to 1.002 prints
    // "1.00" a second time.
    if (NullCheck(__this)->m_Printed && scale == __this->m_Scale) return;
    __this->m_Printed = true;
    __this->m_Scale = scale;
    char text[64];
    std::snprintf(text, sizeof text, "UILayoutProbe scale %.2f", static_cast<double>(scale));
    EmitProbeLine(text);
}
