// Hand-written translated code of the UI widgets.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// m_Color = Color.white;
void PalvoEngine_UI_Graphic__ctor(PalvoEngine_UI_Graphic* __this, const KovraMethodInfo*)
{
    __this->m_Color = PalvoEngine_Color_get_white(MethodOf(kovra::ids::kMethod_PalvoEngine_Color_get_white));
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

PalvoEngine_Color PalvoEngine_UI_Graphic_get_color(PalvoEngine_UI_Graphic* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Color;
}

// Compared channel by channel, as floats: a NaN channel is always a change.
void PalvoEngine_UI_Graphic_set_color(PalvoEngine_UI_Graphic* __this, PalvoEngine_Color value, const KovraMethodInfo*)
{
    PalvoEngine_Color& current = NullCheck(__this)->m_Color;
    if (current.r == value.r && current.g == value.g && current.b == value.b && current.a == value.a)
        return;
    current = value;
}

void PalvoEngine_UI_Image__ctor(PalvoEngine_UI_Image* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic__ctor));
}

void PalvoEngine_UI_Text__ctor(PalvoEngine_UI_Text* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_Graphic__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_Graphic__ctor));
}

System_String* PalvoEngine_UI_Text_get_text(PalvoEngine_UI_Text* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Text;
}

void PalvoEngine_UI_Text_set_text(PalvoEngine_UI_Text* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Text = value;
}
