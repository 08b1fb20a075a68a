// The core library's list for the engine's value types that canvas renderers and text generators
// fill: one instance each, on the class library's list templates.
#include "Managed/mscorlib/Collections.h"

using namespace kovra::mscorlib;

KOVRA_LIST(PalvoEngine_Vector2, PalvoEngine_Vector2, _OutOfLine)
KOVRA_LIST(PalvoEngine_Vector3, PalvoEngine_Vector3, _OutOfLine)
KOVRA_LIST(PalvoEngine_Vector4, PalvoEngine_Vector4, _OutOfLine)
KOVRA_LIST(PalvoEngine_Color32, PalvoEngine_Color32, _OutOfLine)
KOVRA_LIST(PalvoEngine_UIVertex, PalvoEngine_UIVertex, _OutOfLine)
KOVRA_LIST(PalvoEngine_UICharInfo, PalvoEngine_UICharInfo, _OutOfLine)
KOVRA_LIST(PalvoEngine_UILineInfo, PalvoEngine_UILineInfo, _OutOfLine)
