// Hand-written translated code of materials, shaders and sprites beyond their internal calls and
// struct forms: the constructors, the name-keyed property members (the name's property id first),
// the main texture and the sprite's minimum size.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
int32_t PropertyID(System_String* name)
{
    return PalvoEngine_Shader_PropertyToID(name, MethodOf(kovra::ids::kMethod_PalvoEngine_Shader_PropertyToID));
}

// if (s_MainTextureName == null) s_MainTextureName = "_MainTex"; return s_MainTextureName;
System_String* MainTextureName()
{
    auto* statics = StaticFields<PalvoEngine_Material_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Material));
    if (statics->s_MainTextureName == nullptr)
        statics->s_MainTextureName = As<System_String>(Literal(kovra::ids::kLiteral_MainTextureName));
    return statics->s_MainTextureName;
}
}

// ---- Material ------------------------------------------------------------------------------------

void PalvoEngine_Material__ctor_String(PalvoEngine_Material* __this, System_String* contents, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_Material_Internal_CreateWithString(__this, contents, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_Internal_CreateWithString));
}

void PalvoEngine_Material__ctor_Shader(PalvoEngine_Material* __this, PalvoEngine_Shader* shader, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_Material_Internal_CreateWithShader(__this, shader, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_Internal_CreateWithShader));
}

void PalvoEngine_Material__ctor_Material(PalvoEngine_Material* __this, PalvoEngine_Material* source, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
    PalvoEngine_Material_Internal_CreateWithMaterial(__this, source, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_Internal_CreateWithMaterial));
}

PalvoEngine_Texture* PalvoEngine_Material_get_mainTexture(PalvoEngine_Material* __this, const KovraMethodInfo*)
{
    return PalvoEngine_Material_GetTexture_String(__this, MainTextureName(), MethodOf(kovra::ids::kMethod_PalvoEngine_Material_GetTexture_String));
}

void PalvoEngine_Material_set_mainTexture(PalvoEngine_Material* __this, PalvoEngine_Texture* value, const KovraMethodInfo*)
{
    PalvoEngine_Material_SetTexture_String_Texture(__this, MainTextureName(), value, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_SetTexture_String_Texture));
}

PalvoEngine_Texture* PalvoEngine_Material_GetTexture_String(PalvoEngine_Material* __this, System_String* propertyName, const KovraMethodInfo*)
{
    return PalvoEngine_Material_GetTexture_Int32(__this, PropertyID(propertyName), MethodOf(kovra::ids::kMethod_PalvoEngine_Material_GetTexture_Int32));
}

void PalvoEngine_Material_SetTexture_String_Texture(PalvoEngine_Material* __this, System_String* propertyName, PalvoEngine_Texture* texture,
                                                    const KovraMethodInfo*)
{
    PalvoEngine_Material_SetTexture_Int32_Texture(__this, PropertyID(propertyName), texture, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_SetTexture_Int32_Texture));
}

void PalvoEngine_Material_SetFloat_String_Single(PalvoEngine_Material* __this, System_String* propertyName, float value, const KovraMethodInfo*)
{
    PalvoEngine_Material_SetFloat_Int32_Single(__this, PropertyID(propertyName), value, MethodOf(kovra::ids::kMethod_PalvoEngine_Material_SetFloat_Int32_Single));
}

// SetFloat(propertyName, (float)value)
void PalvoEngine_Material_SetInt(PalvoEngine_Material* __this, System_String* propertyName, int32_t value, const KovraMethodInfo*)
{
    PalvoEngine_Material_SetFloat_String_Single(__this, propertyName, static_cast<float>(value),
                                               MethodOf(kovra::ids::kMethod_PalvoEngine_Material_SetFloat_String_Single));
}

bool PalvoEngine_Material_HasProperty_String(PalvoEngine_Material* __this, System_String* propertyName, const KovraMethodInfo*)
{
    return PalvoEngine_Material_HasProperty_Int32(__this, PropertyID(propertyName), MethodOf(kovra::ids::kMethod_PalvoEngine_Material_HasProperty_Int32));
}

// ---- Shader, Sprite ------------------------------------------------------------------------------

void PalvoEngine_Shader__ctor(PalvoEngine_Shader* __this, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
}

void PalvoEngine_Sprite__ctor(PalvoEngine_Sprite* __this, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
}

// Vector2 v; Internal_GetMinSize(sprite, out v); return v;
PalvoEngine_Vector2 PalvoEngine_Sprites_DataUtility_GetMinSize(PalvoEngine_Sprite* sprite, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 output = {};
    PalvoEngine_Sprites_DataUtility_Internal_GetMinSize(sprite, &output, MethodOf(kovra::ids::kMethod_PalvoEngine_Sprites_DataUtility_Internal_GetMinSize));
    return output;
}
