// Hand-written translated code of the engine's managed assembly. The methods whose subsystems are
// not built yet raise System.NotSupportedException naming themselves.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/StackTrace.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace
{
[[noreturn]] void RaiseNotImplemented(const char* method)
{
    std::string message = "Not implemented yet: ";
    message += method;
    kovra::vm::Exception::Raise(kovra::vm::Exception::GetNotSupportedException(message.c_str()));
}
}

void PalvoEngine_Object__ctor(PalvoEngine_Object*, const KovraMethodInfo*)
{
}

void PalvoEngine_Component__ctor(PalvoEngine_Component*, const KovraMethodInfo*)
{
}

void PalvoEngine_Behaviour__ctor(PalvoEngine_Behaviour*, const KovraMethodInfo*)
{
}

void PalvoEngine_MonoBehaviour__ctor(PalvoEngine_MonoBehaviour*, const KovraMethodInfo*)
{
}

void PalvoEngine_ScriptableObject__ctor(PalvoEngine_ScriptableObject*, const KovraMethodInfo*)
{
}

void PalvoEngine_Camera__ctor(PalvoEngine_Camera*, const KovraMethodInfo*)
{
}

void PalvoEngine_Texture__ctor(PalvoEngine_Texture*, const KovraMethodInfo*)
{
}

void PalvoEngine_RenderTexture__ctor(PalvoEngine_RenderTexture*, const KovraMethodInfo*)
{
}

// No script listens for camera events yet: firing one does nothing.
void PalvoEngine_Camera_FireOnPreCull(PalvoEngine_Camera*, const KovraMethodInfo*)
{
}

void PalvoEngine_Camera_FireOnPreRender(PalvoEngine_Camera*, const KovraMethodInfo*)
{
}

void PalvoEngine_Camera_FireOnPostRender(PalvoEngine_Camera*, const KovraMethodInfo*)
{
}

void PalvoEngine_TextAsset__ctor(PalvoEngine_TextAsset*, const KovraMethodInfo*)
{
}

void PalvoEngine_MonoScript__ctor(PalvoEngine_MonoScript*, const KovraMethodInfo*)
{
}

namespace
{
// The chain of a script class: the class and its bases, most derived first, up to the behaviour base.
std::vector<System_Type*> ScriptChain(System_Type* type)
{
    System_Type* behaviour = As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_MonoBehaviour));
    std::vector<System_Type*> chain;
    for (System_Type* t = type; t != nullptr && t != behaviour;
         t = System_MonoType_GetParentType(As<System_MonoType>(t), MethodOf(kovra::ids::kMethod_System_MonoType_GetParentType)))
        chain.push_back(t);
    return chain;
}

// t.IsDefined(attribute, false): declared on the class itself, the attribute class or a subclass.
bool DeclaresAttribute(System_Type* type, int32_t attributeType)
{
    KovraArray* attributes = System_CustomAttributes_CreateAttributeObjects(type, As<System_Type>(TypeObject(attributeType)),
                                                                            MethodOf(kovra::ids::kMethod_System_CustomAttributes_CreateAttributeObjects));
    return attributes != nullptr && attributes->length != 0;
}
}

// Stack<Type> stack = the chain, most derived pushed first;
// while (stack.Count > 0) { Type t = stack.Pop(); if (t.IsDefined(typeof(DisallowMultipleInclusionAttribute), false)) return t; }
// return null;
System_Type* PalvoEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(System_Type* type, const KovraMethodInfo*)
{
    const std::vector<System_Type*> chain = ScriptChain(type);
    for (auto t = chain.rbegin(); t != chain.rend(); ++t)
        if (DeclaresAttribute(*t, kovra::ids::kType_PalvoEngine_DisallowMultipleInclusionAttribute))
            return *t;
    return nullptr;
}

void PalvoEngine_RequiredComponentsAttribute__ctor(PalvoEngine_RequiredComponentsAttribute* __this, System_Type* requiredComponent,
                                                  const KovraMethodInfo*)
{
    System_Attribute__ctor(__this, MethodOf(kovra::ids::kMethod_System_Attribute__ctor));
    __this->m_Type0 = requiredComponent;
}

// List<Type> list = null;
// for (Type t = klass; t != null && t != typeof(MonoBehaviour); t = t.BaseType) {
//     var attributes = (RequiredComponentsAttribute[])t.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
//     Type baseType = t.BaseType;
//     foreach (RequiredComponentsAttribute a in attributes) {
//         if (list == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
//             return new Type[] { a.m_Type0, a.m_Type1, a.m_Type2 };
//         if (list == null) list = new List<Type>();
//         if (a.m_Type0 != null) list.Add(a.m_Type0); ... m_Type1, m_Type2
//     }
// }
// return list == null ? null : list.ToArray();
KovraArray* PalvoEngine_AttributeHelperEngine_GetRequiredComponents(System_Type* klass, const KovraMethodInfo*)
{
    KovraClass* typeClass = ClassOf(kovra::ids::kType_System_Type);
    System_Type* behaviour = As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_MonoBehaviour));
    System_Type* attributeType = As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_RequiredComponentsAttribute));
    std::vector<KovraObject*> list;
    bool listed = false;
    for (System_Type* t = klass; t != nullptr && t != behaviour;)
    {
        KovraArray* attributes = System_CustomAttributes_CreateAttributeObjects(t, attributeType,
                                                                                MethodOf(kovra::ids::kMethod_System_CustomAttributes_CreateAttributeObjects));
        System_Type* baseType = System_MonoType_GetParentType(As<System_MonoType>(t), MethodOf(kovra::ids::kMethod_System_MonoType_GetParentType));
        const uint32_t count = attributes != nullptr ? attributes->length : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* attribute = CastClass<PalvoEngine_RequiredComponentsAttribute>(LoadElement<KovraObject*>(attributes, static_cast<int32_t>(i)),
                                                                                 ClassOf(kovra::ids::kType_PalvoEngine_RequiredComponentsAttribute));
            System_Type* slots[3] = {attribute->m_Type0, attribute->m_Type1, attribute->m_Type2};
            if (!listed && count == 1 && baseType == behaviour)
            {
                KovraArray* three = kovra::vm::Array::New(typeClass, 3);
                for (int32_t s = 0; s < 3; ++s)
                    StoreReference(three, s, slots[s]);
                return three;
            }
            listed = true;
            for (System_Type* slot : slots)
                if (slot != nullptr)
                    list.push_back(slot);
        }
        t = baseType;
    }
    if (!listed)
        return nullptr;
    KovraArray* result = kovra::vm::Array::New(typeClass, static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        StoreReference(result, static_cast<int64_t>(i), list[i]);
    return result;
}

bool PalvoEngine_AttributeHelperEngine_CheckIsEditorScript(System_Type* klass, const KovraMethodInfo*)
{
    for (System_Type* t : ScriptChain(klass))
        if (DeclaresAttribute(t, kovra::ids::kType_PalvoEngine_EditModeScriptAttribute))
            return true;
    return false;
}

// if (OnAudioConfigurationChanged != null) OnAudioConfigurationChanged(deviceWasChanged);
void PalvoEngine_AudioSettings_InvokeOnAudioConfigurationChanged(bool deviceWasChanged, const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_AudioSettings_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_AudioSettings));
    PalvoEngine_AudioSettings_AudioConfigurationChangeHandler* handler = statics->OnAudioConfigurationChanged;
    if (handler != nullptr)
        PalvoEngine_AudioSettings_AudioConfigurationChangeHandler_Invoke(
            handler, deviceWasChanged, MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSettings_AudioConfigurationChangeHandler_Invoke));
}

void PalvoEngine_CullingGroup_SendEvents(PalvoEngine_CullingGroup*, intptr_t, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.CullingGroup::SendEvents");
}

void PalvoEngine_Display_RecreateDisplayList(KovraArray*, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.Display::RecreateDisplayList");
}

void PalvoEngine_Display_FireDisplaysUpdated(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.Display::FireDisplaysUpdated");
}

namespace
{
// ECMA-335 element types of the primitives.
enum PrimitiveCode : uint8_t
{
    kCodeBoolean = 2, kCodeChar, kCodeI1, kCodeU1, kCodeI2, kCodeU2, kCodeI4, kCodeU4, kCodeI8, kCodeU8, kCodeR4, kCodeR8,
};

bool IsPrimitiveCode(uint8_t code)
{
    return code >= kCodeBoolean && code <= kCodeR8;
}

// The class library's widening conversions between primitives, the ones its default binder makes
// when an argument's type differs from the parameter's.
bool Widens(uint8_t from, uint8_t to)
{
    switch (from)
    {
    case kCodeChar: return to == kCodeU2 || to == kCodeI4 || to == kCodeU4 || to == kCodeI8 || to == kCodeU8 || to == kCodeR4 || to == kCodeR8;
    case kCodeI1: return to == kCodeI2 || to == kCodeI4 || to == kCodeI8 || to == kCodeR4 || to == kCodeR8;
    case kCodeU1: return to == kCodeChar || (to >= kCodeI2 && to <= kCodeR8);
    case kCodeI2: return to == kCodeI4 || to == kCodeI8 || to == kCodeR4 || to == kCodeR8;
    case kCodeU2: return to == kCodeChar || (to >= kCodeI4 && to <= kCodeR8);
    case kCodeI4: return to == kCodeI8 || to == kCodeR4 || to == kCodeR8;
    case kCodeU4: return to == kCodeI8 || to == kCodeU8 || to == kCodeR4 || to == kCodeR8;
    case kCodeI8: case kCodeU8: return to == kCodeR4 || to == kCodeR8;
    case kCodeR4: return to == kCodeR8;
    default: return false;
    }
}

template<class T>
T ReadAs(const void* value, uint8_t code)
{
    switch (code)
    {
    case kCodeChar: return static_cast<T>(*static_cast<const char16_t*>(value));
    case kCodeI1: return static_cast<T>(*static_cast<const int8_t*>(value));
    case kCodeU1: return static_cast<T>(*static_cast<const uint8_t*>(value));
    case kCodeI2: return static_cast<T>(*static_cast<const int16_t*>(value));
    case kCodeU2: return static_cast<T>(*static_cast<const uint16_t*>(value));
    case kCodeI4: return static_cast<T>(*static_cast<const int32_t*>(value));
    case kCodeU4: return static_cast<T>(*static_cast<const uint32_t*>(value));
    case kCodeI8: return static_cast<T>(*static_cast<const int64_t*>(value));
    case kCodeU8: return static_cast<T>(*static_cast<const uint64_t*>(value));
    case kCodeR4: return static_cast<T>(*static_cast<const float*>(value));
    default: return static_cast<T>(*static_cast<const double*>(value));
    }
}

// A box of the parameter's type holding the widened value.
KovraObject* WidenBoxed(KovraObject* argument, uint8_t from, KovraClass* parameterClass, uint8_t to)
{
    const void* value = kovra::vm::Object::Unbox(argument);
    uint64_t storage = 0;
    switch (to)
    {
    case kCodeChar: case kCodeU2: { const uint16_t v = ReadAs<uint16_t>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    case kCodeI2: { const int16_t v = ReadAs<int16_t>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    case kCodeI4: { const int32_t v = ReadAs<int32_t>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    case kCodeU4: { const uint32_t v = ReadAs<uint32_t>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    case kCodeI8: { const int64_t v = ReadAs<int64_t>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    case kCodeU8: { const uint64_t v = ReadAs<uint64_t>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    case kCodeR4: { const float v = ReadAs<float>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    default: { const double v = ReadAs<double>(value, from); std::memcpy(&storage, &v, sizeof(v)); break; }
    }
    return kovra::vm::Object::Box(parameterClass, &storage);
}

enum ArgumentFit
{
    kNoFit,
    kWidened,
    kAssignable,
};

ArgumentFit FitOf(KovraObject* argument, const KovraType* parameter)
{
    KovraClass* parameterClass = kovra::vm::Class::FromType(parameter);
    if (argument == nullptr)
        return kovra::vm::Class::IsValueType(parameterClass) ? kNoFit : kAssignable;
    if (kovra::vm::Class::IsAssignableFrom(parameterClass, argument->klass))
        return kAssignable;
    const uint8_t from = argument->klass->byvalType->ElementType();
    const uint8_t to = parameter->ElementType();
    return IsPrimitiveCode(from) && IsPrimitiveCode(to) && Widens(from, to) ? kWidened : kNoFit;
}

// Type.InvokeMember with the invoke-method flag and the default binder: the method of that name
// among the target's methods the binding flags select, whose parameters take the arguments
// (assignable first, then by widening a primitive), called on the target.
System_Object* InvokeMethodByName(System_Object* target, System_String* name, int32_t bindingFlags, KovraArray* arguments)
{
    constexpr int32_t kInvokeMethod = 256;
    // target.GetType()
    System_Type* type = As<System_Type>(kovra::vm::Reflection::GetTypeObject(target->klass->byvalType));
    KovraArray* methods = System_MonoType_ListMethods(As<System_MonoType>(type), name, bindingFlags & ~kInvokeMethod, false, nullptr,
                                                      MethodOf(kovra::ids::kMethod_System_MonoType_ListMethods));
    const uint32_t count = arguments != nullptr ? arguments->length : 0;
    auto** items = arguments != nullptr ? reinterpret_cast<KovraObject**>(arguments->elements) : nullptr;
    System_Reflection_MonoMethod* chosen = nullptr;
    ArgumentFit chosenFit = kNoFit;
    for (uint32_t m = 0; methods != nullptr && m < methods->length; ++m)
    {
        auto* candidate = As<System_Reflection_MonoMethod>(reinterpret_cast<KovraObject**>(methods->elements)[m]);
        const KovraMethodInfo* record = reinterpret_cast<const KovraMethodInfo*>(candidate->mhandle);
        if (record == nullptr || record->parameterCount != count)
            continue;
        ArgumentFit fit = kAssignable;
        for (uint32_t i = 0; i < count && fit != kNoFit; ++i)
            fit = std::min(fit, FitOf(items[i], record->parameters[i].parameterType));
        if (fit > chosenFit)
        {
            chosen = candidate;
            chosenFit = fit;
        }
    }
    if (chosen == nullptr)
    {
        const KovraClass* klass = target->klass;
        std::string message = "Method '";
        if (klass->namespaze[0] != '\0')
        {
            message += klass->namespaze;
            message += '.';
        }
        message += klass->name;
        message += '.';
        message += kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<KovraString*>(NullCheck(name))->chars);
        message += "' not found.";
        Raise(kovra::vm::Exception::GetMissingMethodException(message.c_str()));
    }
    KovraArray* converted = arguments;
    if (chosenFit == kWidened)
    {
        const KovraMethodInfo* record = reinterpret_cast<const KovraMethodInfo*>(chosen->mhandle);
        converted = kovra::vm::Array::New(ClassOf(kovra::ids::kType_System_Object), static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count; ++i)
        {
            KovraObject* argument = items[i];
            const KovraType* parameter = record->parameters[i].parameterType;
            KovraClass* parameterClass = kovra::vm::Class::FromType(parameter);
            if (argument != nullptr && !kovra::vm::Class::IsAssignableFrom(parameterClass, argument->klass))
                argument = WidenBoxed(argument, argument->klass->byvalType->ElementType(), parameterClass, parameter->ElementType());
            StoreReference(converted, static_cast<int32_t>(i), argument);
        }
    }
    System_Exception* raised = nullptr;
    System_Object* result = System_Reflection_MonoMethod_InvokeReflected(chosen, target, converted, &raised,
                                                                          MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_InvokeReflected));
    if (raised != nullptr)
        Raise(raised);
    return result;
}
}

// object[] args = variable != null ? new object[] { variable } : null;
// return behaviour.GetType().InvokeMember(name, BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public |
//                                         BindingFlags.Instance, null, behaviour, args, null, null, null);
System_Object* PalvoEngine_SetupCoroutine_InvokeMember(System_Object* behaviour, System_String* name, System_Object* variable, const KovraMethodInfo*)
{
    NullCheck(behaviour);
    KovraArray* arguments = nullptr;
    if (variable != nullptr)
    {
        arguments = kovra::vm::Array::New(ClassOf(kovra::ids::kType_System_Object), 1);
        StoreReference(arguments, 0, variable);
    }
    return InvokeMethodByName(behaviour, name, 308, arguments);
}

void PalvoEngine_iOS_ADBannerView_FireBannerWasClicked(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.iOS.ADBannerView::FireBannerWasClicked");
}

void PalvoEngine_iOS_ADBannerView_FireBannerWasLoaded(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.iOS.ADBannerView::FireBannerWasLoaded");
}

void PalvoEngine_iOS_ADBannerView_FireBannerFailedToLoad(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.iOS.ADBannerView::FireBannerFailedToLoad");
}

void PalvoEngine_iOS_ADInterstitialAd_FireInterstitialWasLoaded(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.iOS.ADInterstitialAd::FireInterstitialWasLoaded");
}

void PalvoEngine_iOS_ADInterstitialAd_FireInterstitialWasViewed(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.iOS.ADInterstitialAd::FireInterstitialWasViewed");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearAchievementDescriptions(int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ClearAchievementDescriptions");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescription(PalvoEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetAchievementDescription");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescriptionImage(System_Object*, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetAchievementDescriptionImage");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerAchievementDescriptionCallback(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerAchievementDescriptionCallback");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AuthenticateCallbackWrapper(int32_t, System_String*, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::AuthenticateCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ClearFriends");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriends(PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetFriends");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriendImage(System_Object*, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetFriendImage");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerFriendsCallbackWrapper(int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerFriendsCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AchievementCallbackWrapper(KovraArray*, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::AchievementCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ProgressCallbackWrapper(bool, System_String*, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ProgressCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreCallbackWrapper(bool, System_String*, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ScoreCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreLoaderCallbackWrapper(KovraArray*, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ScoreLoaderCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::PopulateLocalUser");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LeaderboardCallbackWrapper(System_Object*, bool, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::LeaderboardCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearUsers(int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ClearUsers");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUser(PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetUser");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUserImage(System_Object*, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SetUserImage");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerUsersCallbackWrapper(const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerUsersCallbackWrapper");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage(System_Object*, System_Object*, int32_t, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::SafeSetUserImage");
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerResetAchievementCallback(bool, const KovraMethodInfo*)
{
    RaiseNotImplemented("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::TriggerResetAchievementCallback");
}

// The managed side's reference to the engine operation goes with the object. An object whose
// operation was already given back has nothing to release.
void PalvoEngine_AsyncOperation_Finalize(PalvoEngine_AsyncOperation* __this, const KovraMethodInfo*)
{
    if (__this->m_Ptr != 0)
    {
        try
        {
            PalvoEngine_AsyncOperation_InternalDestroy(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_InternalDestroy));
        }
        catch (const KovraExceptionWrapper& raised)
        {
            System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
            Raise(raised.exception());
        }
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ~Coroutine() { ReleaseCoroutine(); }
void PalvoEngine_Coroutine_Finalize(PalvoEngine_Coroutine* __this, const KovraMethodInfo*)
{
    try
    {
        PalvoEngine_Coroutine_ReleaseCoroutine(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Coroutine_ReleaseCoroutine));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(kovra::ids::kMethod_System_Object_Finalize));
}

// ---- Scenes, requests and waits ------------------------------------------------------------------

// SceneManager.LoadScene(index, LoadSceneMode.Single)
void PalvoEngine_Application_LoadLevel(int32_t index, const KovraMethodInfo*)
{
    PalvoEngine_SceneManagement_SceneManager_LoadScene_Int32_LoadSceneMode(
        index, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadScene_Int32_LoadSceneMode));
}

// return SceneManager.LoadSceneAsync(index, LoadSceneMode.Single);
PalvoEngine_AsyncOperation* PalvoEngine_Application_LoadLevelAsync(int32_t index, const KovraMethodInfo*)
{
    return PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync(index, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync));
}

// Loaded at every read: the answer is the engine's state at that moment.
PalvoEngine_Object* PalvoEngine_ResourceRequest_get_asset(PalvoEngine_ResourceRequest* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    return PalvoEngine_Resources_Load(__this->m_Path, __this->m_Type, MethodOf(kovra::ids::kMethod_PalvoEngine_Resources_Load));
}

PalvoEngine_Object* PalvoEngine_AssetBundleRequest_get_asset(PalvoEngine_AssetBundleRequest* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    return PalvoEngine_AssetBundle_LoadAsset(NullCheck(__this->m_AssetBundle), __this->m_Path, __this->m_Type,
                                            MethodOf(kovra::ids::kMethod_PalvoEngine_AssetBundle_LoadAsset));
}

KovraArray* PalvoEngine_AssetBundleRequest_get_allAssets(PalvoEngine_AssetBundleRequest* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    return PalvoEngine_AssetBundle_LoadAssetWithSubAssets_Internal(NullCheck(__this->m_AssetBundle), __this->m_Path, __this->m_Type,
                                                                  MethodOf(kovra::ids::kMethod_PalvoEngine_AssetBundle_LoadAssetWithSubAssets_Internal));
}

void PalvoEngine_YieldInstruction__ctor(PalvoEngine_YieldInstruction* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

void PalvoEngine_WaitForSeconds__ctor(PalvoEngine_WaitForSeconds* __this, float seconds, const KovraMethodInfo*)
{
    PalvoEngine_YieldInstruction__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_YieldInstruction__ctor));
    __this->m_Seconds = seconds;
}

// ---- Behaviours ----------------------------------------------------------------------------------

void PalvoEngine_MonoBehaviour_CancelInvoke_0(PalvoEngine_MonoBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour_Internal_CancelInvokeAll(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_Internal_CancelInvokeAll));
}

bool PalvoEngine_MonoBehaviour_IsInvoking_0(PalvoEngine_MonoBehaviour* __this, const KovraMethodInfo*)
{
    return PalvoEngine_MonoBehaviour_Internal_IsInvokingAll(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_Internal_IsInvokingAll));
}

PalvoEngine_Coroutine* PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(PalvoEngine_MonoBehaviour* __this, KovraObject* routine, const KovraMethodInfo*)
{
    return PalvoEngine_MonoBehaviour_StartCoroutine_Auto(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_Auto));
}

PalvoEngine_Coroutine* PalvoEngine_MonoBehaviour_StartCoroutine_String(PalvoEngine_MonoBehaviour* __this, System_String* methodName, const KovraMethodInfo*)
{
    return PalvoEngine_MonoBehaviour_StartCoroutine_String_Object(__this, methodName, nullptr,
                                                                 MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_String_Object));
}

void PalvoEngine_MonoBehaviour_StopCoroutine_IEnumerator(PalvoEngine_MonoBehaviour* __this, KovraObject* routine, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour_StopCoroutineViaEnumerator_Auto(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StopCoroutineViaEnumerator_Auto));
}

void PalvoEngine_MonoBehaviour_StopCoroutine_Coroutine(PalvoEngine_MonoBehaviour* __this, PalvoEngine_Coroutine* routine, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour_StopCoroutine_Auto(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StopCoroutine_Auto));
}

// Debug.Log(message)
void PalvoEngine_MonoBehaviour_print(System_Object* message, const KovraMethodInfo*)
{
    PalvoEngine_Debug_Log(message, MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_Log));
}

PalvoEngine_ScriptableObject* PalvoEngine_ScriptableObject_CreateInstance_Type(System_Type* type, const KovraMethodInfo*)
{
    return PalvoEngine_ScriptableObject_CreateInstanceFromType(type, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject_CreateInstanceFromType));
}

// return (T)CreateInstance(typeof(T));
System_Object* PalvoEngine_ScriptableObject_CreateInstance_Object(const KovraMethodInfo* method)
{
    System_Type* type = reinterpret_cast<System_Type*>(kovra::vm::Reflection::GetTypeObject(
        MethodContext<const KovraType>(method, kovra::ids::kContext_PalvoEngine_ScriptableObject_CreateInstance_0_Created)));
    PalvoEngine_ScriptableObject* created =
        PalvoEngine_ScriptableObject_CreateInstance_Type(type, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject_CreateInstance_Type));
    return CastClass<System_Object>(reinterpret_cast<KovraObject*>(created),
                                    MethodContext(method, kovra::ids::kContext_PalvoEngine_ScriptableObject_CreateInstance_0_Result));
}
