// Hand-written translated code of the engine's attribute classes: constructors store their
// arguments after the base constructor; the GUI target lookup reads a method's attributes.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace
{
void AttributeBase(void* self)
{
    System_Attribute__ctor(static_cast<System_Attribute*>(self), MethodOf(kovra::ids::kMethod_System_Attribute__ctor));
}
}

void PalvoEngine_DisallowMultipleInclusionAttribute__ctor(PalvoEngine_DisallowMultipleInclusionAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_EditModeScriptAttribute__ctor(PalvoEngine_EditModeScriptAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_ComponentMenuAttribute__ctor_String(PalvoEngine_ComponentMenuAttribute* __this, System_String* menuName, const KovraMethodInfo*)
{
    AttributeBase(__this);
    __this->m_AddComponentMenu = menuName;
    __this->m_Ordering = 0;
}

void PalvoEngine_ComponentMenuAttribute__ctor_String_Int32(PalvoEngine_ComponentMenuAttribute* __this, System_String* menuName, int32_t order,
                                                          const KovraMethodInfo*)
{
    AttributeBase(__this);
    __this->m_AddComponentMenu = menuName;
    __this->m_Ordering = order;
}

System_String* PalvoEngine_ComponentMenuAttribute_get_componentMenu(PalvoEngine_ComponentMenuAttribute* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_AddComponentMenu;
}

int32_t PalvoEngine_ComponentMenuAttribute_get_componentOrder(PalvoEngine_ComponentMenuAttribute* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Ordering;
}

void PalvoEngine_GUITargetAttribute__ctor(PalvoEngine_GUITargetAttribute* __this, int32_t displayMask, const KovraMethodInfo*)
{
    AttributeBase(__this);
    __this->displayMask = displayMask;
}

// MethodInfo method = klass.GetMethod(methodName, Instance | Public | NonPublic);
// if (method == null) return -1;
// object[] attributes = method.GetCustomAttributes(true);
// foreach (object a in attributes) if (a.GetType() == typeof(GUITargetAttribute)) return ((GUITargetAttribute)a).displayMask;
// return -1;
int32_t PalvoEngine_GUITargetAttribute_GetGUITargetAttrValue(System_Type* klass, System_String* methodName, const KovraMethodInfo*)
{
    constexpr int32_t kInstancePublicNonPublic = 4 | 16 | 32;
    KovraArray* methods = System_MonoType_ListMethods(As<System_MonoType>(NullCheck(klass)), methodName, kInstancePublicNonPublic, false, nullptr,
                                                      MethodOf(kovra::ids::kMethod_System_MonoType_ListMethods));
    if (methods == nullptr || methods->length == 0)
        return -1;
    auto* method = LoadElement<System_Reflection_MonoMethod*>(methods, 0);
    // An override's attributes, then those of the method it overrides.
    System_Reflection_MonoMethod* owners[2] = {method, nullptr};
    auto* base = As<System_Reflection_MonoMethod>(System_Reflection_MonoMethod_GetBaseDefinition(
        method, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_GetBaseDefinition)));
    if (base != nullptr && base != method && base->mhandle != method->mhandle)
        owners[1] = base;
    KovraClass* target = ClassOf(kovra::ids::kType_PalvoEngine_GUITargetAttribute);
    for (System_Reflection_MonoMethod* owner : owners)
    {
        if (owner == nullptr)
            continue;
        KovraArray* attributes = System_CustomAttributes_CreateAttributeObjects(owner, nullptr,
                                                                                MethodOf(kovra::ids::kMethod_System_CustomAttributes_CreateAttributeObjects));
        for (uint32_t i = 0; attributes != nullptr && i < attributes->length; ++i)
        {
            KovraObject* attribute = LoadElement<KovraObject*>(attributes, static_cast<int32_t>(i));
            if (attribute != nullptr && attribute->klass == target)
                return reinterpret_cast<PalvoEngine_GUITargetAttribute*>(attribute)->displayMask;
        }
    }
    return -1;
}

void PalvoEngine_NativeCallMarkerAttribute__ctor(PalvoEngine_NativeCallMarkerAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_OneValueMarkerAttribute__ctor(PalvoEngine_OneValueMarkerAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
    __this->value = 1;
}

void PalvoEngine_KitFieldMarkerAttribute__ctor(PalvoEngine_KitFieldMarkerAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_HideInInspector__ctor(PalvoEngine_HideInInspector* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_ImageEffectOpaque__ctor(PalvoEngine_ImageEffectOpaque* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_ImageEffectTransformsToLDR__ctor(PalvoEngine_ImageEffectTransformsToLDR* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_InspectorPropertyAttribute__ctor(PalvoEngine_InspectorPropertyAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_InspectorTooltipAttribute__ctor(PalvoEngine_InspectorTooltipAttribute* __this, System_String* tooltip, const KovraMethodInfo*)
{
    PalvoEngine_InspectorPropertyAttribute__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_InspectorPropertyAttribute__ctor));
    __this->tooltip = tooltip;
}

void PalvoEngine_InspectorSpaceAttribute__ctor_0(PalvoEngine_InspectorSpaceAttribute* __this, const KovraMethodInfo*)
{
    PalvoEngine_InspectorPropertyAttribute__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_InspectorPropertyAttribute__ctor));
    __this->height = 8.0f;
}

void PalvoEngine_InspectorSpaceAttribute__ctor_Single(PalvoEngine_InspectorSpaceAttribute* __this, float height, const KovraMethodInfo*)
{
    PalvoEngine_InspectorPropertyAttribute__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_InspectorPropertyAttribute__ctor));
    __this->height = height;
}

void PalvoEngine_InspectorRangeAttribute__ctor(PalvoEngine_InspectorRangeAttribute* __this, float min, float max, const KovraMethodInfo*)
{
    PalvoEngine_InspectorPropertyAttribute__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_InspectorPropertyAttribute__ctor));
    __this->min = min;
    __this->max = max;
}

void PalvoEngine_InspectorTextAreaAttribute__ctor(PalvoEngine_InspectorTextAreaAttribute* __this, int32_t minLines, int32_t maxLines,
                                                 const KovraMethodInfo*)
{
    PalvoEngine_InspectorPropertyAttribute__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_InspectorPropertyAttribute__ctor));
    __this->minLines = minLines;
    __this->maxLines = maxLines;
}

void PalvoEngine_SelectionRootAttribute__ctor(PalvoEngine_SelectionRootAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

void PalvoEngine_ParameterDefaultValueAttribute__ctor(PalvoEngine_ParameterDefaultValueAttribute* __this, System_String* value, const KovraMethodInfo*)
{
    AttributeBase(__this);
    __this->DefaultValue = value;
}

System_Object* PalvoEngine_ParameterDefaultValueAttribute_get_Value(PalvoEngine_ParameterDefaultValueAttribute* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->DefaultValue;
}

// var other = obj as ParameterDefaultValueAttribute;
// if (other == null) return false;
// return DefaultValue == null ? other.Value == null : DefaultValue.Equals(other.Value);
bool PalvoEngine_ParameterDefaultValueAttribute_Equals(PalvoEngine_ParameterDefaultValueAttribute* __this, System_Object* obj, const KovraMethodInfo*)
{
    auto* other = reinterpret_cast<PalvoEngine_ParameterDefaultValueAttribute*>(
        IsInstance(reinterpret_cast<KovraObject*>(obj), ClassOf(kovra::ids::kType_PalvoEngine_ParameterDefaultValueAttribute)));
    if (other == nullptr)
        return false;
    System_Object* mine = NullCheck(__this)->DefaultValue;
    if (mine == nullptr)
        return other->DefaultValue == nullptr;
    using EqualsFunction = bool (*)(void*, System_Object*, const KovraMethodInfo*);
    auto call = VirtualCall<EqualsFunction>(reinterpret_cast<KovraObject*>(mine), kovra::ids::kSlot_System_Object_Equals);
    return call.function(call.receiver, other->DefaultValue, call.method);
}

int32_t PalvoEngine_ParameterDefaultValueAttribute_GetHashCode(PalvoEngine_ParameterDefaultValueAttribute* __this, const KovraMethodInfo*)
{
    System_Object* mine = NullCheck(__this)->DefaultValue;
    if (mine == nullptr)
        return System_Object_GetHashCode(__this, MethodOf(kovra::ids::kMethod_System_Object_GetHashCode));
    using HashFunction = int32_t (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<HashFunction>(reinterpret_cast<KovraObject*>(mine), kovra::ids::kSlot_System_Object_GetHashCode);
    return call.function(call.receiver, call.method);
}

void PalvoEngine_ExcludeFromDocumentationAttribute__ctor(PalvoEngine_ExcludeFromDocumentationAttribute* __this, const KovraMethodInfo*)
{
    AttributeBase(__this);
}

// _rule = rule.ToString(): the enumeration member's name.
void PalvoEngine_TypeInferenceRuleAttribute__ctor_TypeInferenceRules(PalvoEngine_TypeInferenceRuleAttribute* __this, int32_t rule, const KovraMethodInfo*)
{
    AttributeBase(__this);
    KovraObject* boxed = BoxValue(ClassOf(kovra::ids::kType_PalvoEngine_TypeInferenceRules), rule);
    using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<ToStringFunction>(boxed, kovra::ids::kSlot_System_Object_ToString);
    __this->_rule = call.function(call.receiver, call.method);
}

void PalvoEngine_TypeInferenceRuleAttribute__ctor_String(PalvoEngine_TypeInferenceRuleAttribute* __this, System_String* rule, const KovraMethodInfo*)
{
    AttributeBase(__this);
    __this->_rule = rule;
}

System_String* PalvoEngine_TypeInferenceRuleAttribute_ToString(PalvoEngine_TypeInferenceRuleAttribute* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->_rule;
}

void PalvoEngine_LayoutStack__ctor(PalvoEngine_LayoutStack* __this, const KovraMethodInfo*)
{
    System_Collections_Stack__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_Collections_Stack__ctor_0));
}
