// Hand-written translated code of the animator wrappers, its state records, state-machine scripts
// and the animation event record. The animator's calls are internal calls of the animation module.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cstddef>

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

// The animator writes these records in place.
static_assert(sizeof(PalvoEngine_AnimatorStateInfo) == 36 && offsetof(PalvoEngine_AnimatorStateInfo, m_Tag) == 28 && offsetof(PalvoEngine_AnimatorStateInfo, m_Loop) == 32);
static_assert(sizeof(PalvoEngine_AnimatorTransitionInfo) == 24 && offsetof(PalvoEngine_AnimatorTransitionInfo, m_AnyState) == 16 &&
              offsetof(PalvoEngine_AnimatorTransitionInfo, m_TransitionType) == 20);
static_assert(sizeof(PalvoEngine_AnimatorClipInfo) == 8 && sizeof(PalvoEngine_HumanLimit) == 44);

namespace palvo_animation
{
int32_t Hash(System_String* name)
{
    return PalvoEngine_Animator_StringToHash(name, MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_StringToHash));
}

void LogError(int32_t literal)
{
    PalvoEngine_Debug_LogError_Object(As<System_Object>(Literal(literal)), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogError_Object));
}
}

using namespace palvo_animation;

void PalvoEngine_RuntimeAnimatorController__ctor(PalvoEngine_RuntimeAnimatorController* __this, const KovraMethodInfo*)
{
    PalvoEngine_Object__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Object__ctor));
}

void PalvoEngine_Animator__ctor(PalvoEngine_Animator* __this, const KovraMethodInfo*)
{
    PalvoEngine_Behaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Behaviour__ctor));
}

void PalvoEngine_Animator_SetTrigger(PalvoEngine_Animator* __this, System_String* name, const KovraMethodInfo*)
{
    PalvoEngine_Animator_SetTriggerString(__this, name, MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_SetTriggerString));
}

void PalvoEngine_Animator_ResetTrigger(PalvoEngine_Animator* __this, System_String* name, const KovraMethodInfo*)
{
    PalvoEngine_Animator_ResetTriggerString(__this, name, MethodOf(kovra::ids::kMethod_PalvoEngine_Animator_ResetTriggerString));
}

// ---- AnimatorStateInfo ---------------------------------------------------------------------------
bool PalvoEngine_AnimatorStateInfo_IsName(PalvoEngine_AnimatorStateInfo* __this, System_String* name, const KovraMethodInfo*)
{
    const int32_t hash = Hash(name);
    return hash == __this->m_FullPath || hash == __this->m_Name || hash == __this->m_Path;
}

bool PalvoEngine_AnimatorStateInfo_IsTag(PalvoEngine_AnimatorStateInfo* __this, System_String* tag, const KovraMethodInfo*)
{
    return Hash(tag) == __this->m_Tag;
}

bool PalvoEngine_AnimatorStateInfo_get_loop(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Loop != 0;
}

// ---- AnimatorTransitionInfo ----------------------------------------------------------------------
bool PalvoEngine_AnimatorTransitionInfo_IsName(PalvoEngine_AnimatorTransitionInfo* __this, System_String* name, const KovraMethodInfo*)
{
    const int32_t hash = Hash(name);
    return hash == __this->m_Name || hash == __this->m_FullPath;
}

bool PalvoEngine_AnimatorTransitionInfo_IsUserName(PalvoEngine_AnimatorTransitionInfo* __this, System_String* name, const KovraMethodInfo*)
{
    return Hash(name) == __this->m_UserName;
}

bool PalvoEngine_AnimatorTransitionInfo_get_entry(PalvoEngine_AnimatorTransitionInfo* __this, const KovraMethodInfo*)
{
    return (__this->m_TransitionType & 2) != 0;
}

bool PalvoEngine_AnimatorTransitionInfo_get_exit(PalvoEngine_AnimatorTransitionInfo* __this, const KovraMethodInfo*)
{
    return (__this->m_TransitionType & 4) != 0;
}

int32_t PalvoEngine_AnimatorStateInfo_get_fullPathHash(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_FullPath;
}

int32_t PalvoEngine_AnimatorStateInfo_get_nameHash(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Path;
}

int32_t PalvoEngine_AnimatorStateInfo_get_shortNameHash(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Name;
}

float PalvoEngine_AnimatorStateInfo_get_normalizedTime(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_NormalizedTime;
}

float PalvoEngine_AnimatorStateInfo_get_length(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Length;
}

float PalvoEngine_AnimatorStateInfo_get_speed(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Speed;
}

float PalvoEngine_AnimatorStateInfo_get_speedMultiplier(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_SpeedMultiplier;
}

int32_t PalvoEngine_AnimatorStateInfo_get_tagHash(PalvoEngine_AnimatorStateInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Tag;
}

int32_t PalvoEngine_AnimatorTransitionInfo_get_fullPathHash(PalvoEngine_AnimatorTransitionInfo* __this, const KovraMethodInfo*)
{
    return __this->m_FullPath;
}

int32_t PalvoEngine_AnimatorTransitionInfo_get_nameHash(PalvoEngine_AnimatorTransitionInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Name;
}

int32_t PalvoEngine_AnimatorTransitionInfo_get_userNameHash(PalvoEngine_AnimatorTransitionInfo* __this, const KovraMethodInfo*)
{
    return __this->m_UserName;
}

float PalvoEngine_AnimatorTransitionInfo_get_normalizedTime(PalvoEngine_AnimatorTransitionInfo* __this, const KovraMethodInfo*)
{
    return __this->m_NormalizedTime;
}

bool PalvoEngine_AnimatorTransitionInfo_get_anyState(PalvoEngine_AnimatorTransitionInfo* __this, const KovraMethodInfo*)
{
    return __this->m_AnyState;
}

System_String* PalvoEngine_HumanBone_get_boneName(PalvoEngine_HumanBone* __this, const KovraMethodInfo*)
{
    return __this->m_BoneName;
}

void PalvoEngine_HumanBone_set_boneName(PalvoEngine_HumanBone* __this, System_String* value, const KovraMethodInfo*)
{
    __this->m_BoneName = value;
}

System_String* PalvoEngine_HumanBone_get_humanName(PalvoEngine_HumanBone* __this, const KovraMethodInfo*)
{
    return __this->m_HumanName;
}

void PalvoEngine_HumanBone_set_humanName(PalvoEngine_HumanBone* __this, System_String* value, const KovraMethodInfo*)
{
    __this->m_HumanName = value;
}

void PalvoEngine_AnimatorControllerPlayable__ctor(PalvoEngine_AnimatorControllerPlayable* __this, const KovraMethodInfo*)
{
    PalvoEngine_Experimental_Director_Playable__ctor_0(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Experimental_Director_Playable__ctor_0));
}

void PalvoEngine_StateMachineBehaviour__ctor(PalvoEngine_StateMachineBehaviour* __this, const KovraMethodInfo*)
{
    PalvoEngine_ScriptableObject__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_ScriptableObject__ctor));
}

void PalvoEngine_StateMachineBehaviour_OnStateEnter_Animator_AnimatorStateInfo_Int32(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, PalvoEngine_AnimatorStateInfo, int32_t,
                                                                  const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateEnter_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*,
                                                                                                     PalvoEngine_AnimatorStateInfo, int32_t,
                                                                                                     PalvoEngine_AnimatorControllerPlayable*, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateUpdate_Animator_AnimatorStateInfo_Int32(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, PalvoEngine_AnimatorStateInfo, int32_t,
                                                                  const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateUpdate_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*,
                                                                                                     PalvoEngine_AnimatorStateInfo, int32_t,
                                                                                                     PalvoEngine_AnimatorControllerPlayable*, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateExit_Animator_AnimatorStateInfo_Int32(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, PalvoEngine_AnimatorStateInfo, int32_t,
                                                                  const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateExit_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*,
                                                                                                     PalvoEngine_AnimatorStateInfo, int32_t,
                                                                                                     PalvoEngine_AnimatorControllerPlayable*, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateMove_Animator_AnimatorStateInfo_Int32(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, PalvoEngine_AnimatorStateInfo, int32_t,
                                                                  const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateMove_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*,
                                                                                                     PalvoEngine_AnimatorStateInfo, int32_t,
                                                                                                     PalvoEngine_AnimatorControllerPlayable*, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateIK_Animator_AnimatorStateInfo_Int32(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, PalvoEngine_AnimatorStateInfo, int32_t,
                                                                  const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateIK_Animator_AnimatorStateInfo_Int32_AnimatorControllerPlayable(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*,
                                                                                                     PalvoEngine_AnimatorStateInfo, int32_t,
                                                                                                     PalvoEngine_AnimatorControllerPlayable*, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateMachineEnter_Animator_Int32(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, int32_t, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateMachineEnter_Animator_Int32_AnimatorControllerPlayable(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, int32_t,
                                                                                    PalvoEngine_AnimatorControllerPlayable*, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateMachineExit_Animator_Int32(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, int32_t, const KovraMethodInfo*)
{
}

void PalvoEngine_StateMachineBehaviour_OnStateMachineExit_Animator_Int32_AnimatorControllerPlayable(PalvoEngine_StateMachineBehaviour*, PalvoEngine_Animator*, int32_t,
                                                                                    PalvoEngine_AnimatorControllerPlayable*, const KovraMethodInfo*)
{
}

void PalvoEngine_AnimationState__ctor(PalvoEngine_AnimationState* __this, const KovraMethodInfo*)
{
    PalvoEngine_NativeHandleReference__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_NativeHandleReference__ctor));
}

// ---- AnimationEvent ------------------------------------------------------------------------------
void PalvoEngine_AnimationEvent__ctor(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    const char16_t none = 0;
    __this->m_Time = 0.0f;
    __this->m_FunctionName = As<System_String>(NewStringUtf16(&none, 0));
    __this->m_StringParameter = As<System_String>(NewStringUtf16(&none, 0));
}

System_String* PalvoEngine_AnimationEvent_get_data(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_StringParameter;
}

void PalvoEngine_AnimationEvent_set_data(PalvoEngine_AnimationEvent* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_StringParameter = value;
}

System_String* PalvoEngine_AnimationEvent_get_stringParameter(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_StringParameter;
}

void PalvoEngine_AnimationEvent_set_stringParameter(PalvoEngine_AnimationEvent* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_StringParameter = value;
}

float PalvoEngine_AnimationEvent_get_floatParameter(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_FloatParameter;
}

void PalvoEngine_AnimationEvent_set_floatParameter(PalvoEngine_AnimationEvent* __this, float value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_FloatParameter = value;
}

int32_t PalvoEngine_AnimationEvent_get_intParameter(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_IntParameter;
}

void PalvoEngine_AnimationEvent_set_intParameter(PalvoEngine_AnimationEvent* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_IntParameter = value;
}

PalvoEngine_Object* PalvoEngine_AnimationEvent_get_objectReferenceParameter(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ObjectReferenceParameter;
}

void PalvoEngine_AnimationEvent_set_objectReferenceParameter(PalvoEngine_AnimationEvent* __this, PalvoEngine_Object* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_ObjectReferenceParameter = value;
}

System_String* PalvoEngine_AnimationEvent_get_functionName(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_FunctionName;
}

void PalvoEngine_AnimationEvent_set_functionName(PalvoEngine_AnimationEvent* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_FunctionName = value;
}

float PalvoEngine_AnimationEvent_get_time(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Time;
}

void PalvoEngine_AnimationEvent_set_time(PalvoEngine_AnimationEvent* __this, float value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Time = value;
}

int32_t PalvoEngine_AnimationEvent_get_messageOptions(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_MessageOptions;
}

void PalvoEngine_AnimationEvent_set_messageOptions(PalvoEngine_AnimationEvent* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_MessageOptions = value;
}

bool PalvoEngine_AnimationEvent_get_isFiredByLegacy(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Source == 1;
}

bool PalvoEngine_AnimationEvent_get_isFiredByAnimator(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Source == 2;
}

// What was stored is returned either way; the wrong source only logs.
PalvoEngine_AnimationState* PalvoEngine_AnimationEvent_get_animationState(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Source != 1) LogError(kovra::ids::kLiteral_AnimationEventNotLegacy);
    return __this->m_StateSender;
}

PalvoEngine_AnimatorStateInfo PalvoEngine_AnimationEvent_get_animatorStateInfo(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Source != 2) LogError(kovra::ids::kLiteral_AnimationEventNoStateInfo);
    return __this->m_AnimatorStateInfo;
}

PalvoEngine_AnimatorClipInfo PalvoEngine_AnimationEvent_get_animatorClipInfo(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Source != 2) LogError(kovra::ids::kLiteral_AnimationEventNoClipInfo);
    return __this->m_AnimatorClipInfo;
}

// functionName.GetHashCode() * 33 + time.GetHashCode()
int32_t PalvoEngine_AnimationEvent_GetHash(PalvoEngine_AnimationEvent* __this, const KovraMethodInfo*)
{
    System_String* name = NullCheck(NullCheck(__this)->m_FunctionName);
    using Hash = int32_t (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<Hash>(name, kovra::ids::kSlot_System_Object_GetHashCode);
    const int32_t nameHash = call.function(call.receiver, call.method);
    float time = __this->m_Time;
    return nameHash * 33 + System_Single_GetHashCode(&time, MethodOf(kovra::ids::kMethod_System_Single_GetHashCode));
}
