// Hand-written translated code of the text widget (the images are in Core/Images.cpp): it builds
// its mesh through the vertex helper, as every graphic class of the UI does.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;

void PalvoEngine_UI_Text__ctor(PalvoEngine_UI_Text* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_MaskableGraphic__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_MaskableGraphic__ctor));
    __this->m_UseLegacyMeshGeneration = false;
}

System_String* PalvoEngine_UI_Text_get_text(PalvoEngine_UI_Text* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Text;
}

void PalvoEngine_UI_Text_set_text(PalvoEngine_UI_Text* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Text = value;
}

// Its glyphs come with the text generator's step; until then it draws nothing, not a box.
void PalvoEngine_UI_Text_OnPopulateMesh(PalvoEngine_UI_Text*, PalvoEngine_UI_VertexHelper* toFill, const KovraMethodInfo*)
{
    PalvoEngine_UI_VertexHelper_Clear(toFill, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_VertexHelper_Clear));
}
