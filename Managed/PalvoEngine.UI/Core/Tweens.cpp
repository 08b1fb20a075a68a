// Hand-written translated code of the colour and float tweens and their runners. Each runner
// instance has a body of its own (its tween is a value type); both come from one template.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
// Limits a progress ratio to the range 0 to 1. MoveNext needs it because a frame's delta time can
// carry elapsedTime past the duration.
float Clamp01(float value)
{
    // 1.2 gives 1, -0.1 gives 0 and 0.4 stays 0.4. A NaN fails both comparisons and comes back
    // unchanged, so this does not filter NaN.
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
}

// Runs only the constructor of the Color event it builds on; the callback type has no setup of its
// own. AddOnChangedCallback calls it right after allocating the object, before any listener is
// added.
void PalvoEngine_UI_ColorTweenCallback__ctor(PalvoEngine_UI_ColorTweenCallback* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color__ctor));
}

// Float counterpart of the colour callback's constructor: only the Single event's constructor
// runs.
void PalvoEngine_UI_FloatTweenCallback__ctor(PalvoEngine_UI_FloatTweenCallback* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_System_Single__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single__ctor));
}

// ---- ColorTween ----------------------------------------------------------------------------------
PalvoEngine_Color PalvoEngine_UI_ColorTween_get_startColor(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_StartColor; }
// Changes this record only. StartTween takes the tween by value and Start copies it into the
// iterator, so a setter called after that does not affect the running tween.
void PalvoEngine_UI_ColorTween_set_startColor(PalvoEngine_UI_ColorTween* __this, PalvoEngine_Color value, const KovraMethodInfo*) { __this->m_StartColor = value; }
PalvoEngine_Color PalvoEngine_UI_ColorTween_get_targetColor(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_TargetColor; }
void PalvoEngine_UI_ColorTween_set_targetColor(PalvoEngine_UI_ColorTween* __this, PalvoEngine_Color value, const KovraMethodInfo*) { __this->m_TargetColor = value; }
int32_t PalvoEngine_UI_ColorTween_get_tweenMode(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_TweenMode; }
// Stored unchecked. TweenValue gives special treatment to 1 and 2 only; any other number blends
// all four channels.
void PalvoEngine_UI_ColorTween_set_tweenMode(PalvoEngine_UI_ColorTween* __this, int32_t value, const KovraMethodInfo*) { __this->m_TweenMode = value; }
float PalvoEngine_UI_ColorTween_get_duration(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_Duration; }
// No range check here. MoveNext copes with a zero, negative or NaN duration by applying the end
// value on its first step.
void PalvoEngine_UI_ColorTween_set_duration(PalvoEngine_UI_ColorTween* __this, float value, const KovraMethodInfo*) { __this->m_Duration = value; }
bool PalvoEngine_UI_ColorTween_get_ignoreTimeScale(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_IgnoreTimeScale; }
// True makes MoveNext advance by unscaled delta time, false by scaled delta time. The field is
// read again on each step, from the iterator's copy.
void PalvoEngine_UI_ColorTween_set_ignoreTimeScale(PalvoEngine_UI_ColorTween* __this, bool value, const KovraMethodInfo*) { __this->m_IgnoreTimeScale = value; }
// Reads the same field as get_ignoreTimeScale. The runner template reads m_IgnoreTimeScale and
// m_Duration directly, so a change to this method or to GetDuration would not reach the animation.
bool PalvoEngine_UI_ColorTween_GetIgnoreTimescale(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_IgnoreTimeScale; }
float PalvoEngine_UI_ColorTween_GetDuration(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_Duration; }
// Tells whether the callback event exists, not how many listeners it has. The event is created by
// the first AddOnChangedCallback, so a tween without callbacks is invalid and MoveNext ends it on
// the first step.
bool PalvoEngine_UI_ColorTween_ValidTarget(PalvoEngine_UI_ColorTween* __this, const KovraMethodInfo*) { return __this->m_Target != nullptr; }

// RGB keeps the start alpha, Alpha the start red, green and blue.
void PalvoEngine_UI_ColorTween_TweenValue(PalvoEngine_UI_ColorTween* __this, float floatPercentage, const KovraMethodInfo*)
{
    // The runner's path for an inactive host calls this without asking ValidTarget first, so the
    // null test has to be here as well.
    if (!__this->m_Target) return;
    // All four channels are blended first, then the mode puts back those that must not move. From
    // (1, 0, 0, 1) to (0, 0, 1, 0) at 0.5 the blend is (0.5, 0, 0.5, 0.5); mode 1 turns it into
    // (0.5, 0, 0.5, 1) and mode 2 into (1, 0, 0, 0.5).
    PalvoEngine_Color c = PalvoEngine_Color_Lerp(__this->m_StartColor, __this->m_TargetColor, floatPercentage, MethodOf(kovra::ids::kMethod_PalvoEngine_Color_Lerp));
    if (__this->m_TweenMode == 1)
        c.a = __this->m_StartColor.a;
    else if (__this->m_TweenMode == 2)
    {
        c.r = __this->m_StartColor.r;
        c.g = __this->m_StartColor.g;
        c.b = __this->m_StartColor.b;
    }
    // Listeners are the only output: the computed colour is not stored in the tween, and
    // m_StartColor stays as it was, so each step blends from the same start.
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_Invoke(__this->m_Target, c, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_Invoke));
}

// Creates the event on first use and adds later callbacks to that same event. Add callbacks before
// handing the tween to StartTween: a copy of the record copies the m_Target pointer, so copies
// made after the event exists share it, while a copy made earlier still holds null and never sees
// it.
void PalvoEngine_UI_ColorTween_AddOnChangedCallback(PalvoEngine_UI_ColorTween* __this, PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_Color* callback, const KovraMethodInfo*)
{
    if (!__this->m_Target)
    {
        auto* target = As<PalvoEngine_UI_ColorTweenCallback>(NewObject(kovra::ids::kType_PalvoEngine_UI_ColorTweenCallback));
        PalvoEngine_UI_ColorTweenCallback__ctor(target, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ColorTweenCallback__ctor));
        // Assigned only after the constructor has run, so m_Target never points to an event that
        // is not yet constructed.
        __this->m_Target = target;
    }
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_AddListener(__this->m_Target, callback,
                                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Color_AddListener));
}

// ---- FloatTween ----------------------------------------------------------------------------------
float PalvoEngine_UI_FloatTween_get_startValue(PalvoEngine_UI_FloatTween* __this, const KovraMethodInfo*) { return __this->m_StartValue; }
// As with the colour tween, this affects only the record it is called on, not a copy that an
// iterator already holds.
void PalvoEngine_UI_FloatTween_set_startValue(PalvoEngine_UI_FloatTween* __this, float value, const KovraMethodInfo*) { __this->m_StartValue = value; }
float PalvoEngine_UI_FloatTween_get_targetValue(PalvoEngine_UI_FloatTween* __this, const KovraMethodInfo*) { return __this->m_TargetValue; }
void PalvoEngine_UI_FloatTween_set_targetValue(PalvoEngine_UI_FloatTween* __this, float value, const KovraMethodInfo*) { __this->m_TargetValue = value; }
float PalvoEngine_UI_FloatTween_get_duration(PalvoEngine_UI_FloatTween* __this, const KovraMethodInfo*) { return __this->m_Duration; }
void PalvoEngine_UI_FloatTween_set_duration(PalvoEngine_UI_FloatTween* __this, float value, const KovraMethodInfo*) { __this->m_Duration = value; }
bool PalvoEngine_UI_FloatTween_get_ignoreTimeScale(PalvoEngine_UI_FloatTween* __this, const KovraMethodInfo*) { return __this->m_IgnoreTimeScale; }
void PalvoEngine_UI_FloatTween_set_ignoreTimeScale(PalvoEngine_UI_FloatTween* __this, bool value, const KovraMethodInfo*) { __this->m_IgnoreTimeScale = value; }
bool PalvoEngine_UI_FloatTween_GetIgnoreTimescale(PalvoEngine_UI_FloatTween* __this, const KovraMethodInfo*) { return __this->m_IgnoreTimeScale; }
float PalvoEngine_UI_FloatTween_GetDuration(PalvoEngine_UI_FloatTween* __this, const KovraMethodInfo*) { return __this->m_Duration; }
// False until AddOnChangedCallback has created the event; MoveNext uses it to drop a tween nobody
// listens to.
bool PalvoEngine_UI_FloatTween_ValidTarget(PalvoEngine_UI_FloatTween* __this, const KovraMethodInfo*) { return __this->m_Target != nullptr; }

// Same path as the colour version without the channel modes: blend, then hand the result to the
// listeners. From 2 to 6 at 0.25 they receive 3. A tween without an event does nothing.
void PalvoEngine_UI_FloatTween_TweenValue(PalvoEngine_UI_FloatTween* __this, float floatPercentage, const KovraMethodInfo*)
{
    if (!__this->m_Target) return;
    float value = PalvoEngine_Mathf_Lerp(__this->m_StartValue, __this->m_TargetValue, floatPercentage, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Lerp));
    PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke(__this->m_Target, value, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_Invoke));
}

// Follows the same create-on-first-use rule as the colour tween, with the same effect on copies:
// those taken before the first callback have no event.
void PalvoEngine_UI_FloatTween_AddOnChangedCallback(PalvoEngine_UI_FloatTween* __this, PalvoEngine_Events_ListenerDelegate_1_System_Single* callback, const KovraMethodInfo*)
{
    if (!__this->m_Target)
    {
        auto* target = As<PalvoEngine_UI_FloatTweenCallback>(NewObject(kovra::ids::kType_PalvoEngine_UI_FloatTweenCallback));
        PalvoEngine_UI_FloatTweenCallback__ctor(target, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_FloatTweenCallback__ctor));
        __this->m_Target = target;
    }
    PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener(__this->m_Target, callback,
                                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener));
}

// ---- TweenRunner<T> ------------------------------------------------------------------------------
namespace
{
// Tween: the tween record's functions; Runner and Iterator: the instance's layouts.
template <typename T, typename Runner, typename Iterator, void (*TweenValue)(T*, float, const KovraMethodInfo*), bool (*ValidTarget)(T*, const KovraMethodInfo*),
          int32_t kIteratorType>
struct TweenRunnerCode
{
    // Builds the iterator but runs no step and starts no coroutine; StartTween does that. The
    // iterator owns its copy of info. Its state is not set here, so MoveNext relies on a new
    // object's fields starting at zero.
    static KovraObject* Start(T info)
    {
        auto* iterator = As<Iterator>(NewObject(kIteratorType));
        System_Object__ctor(iterator, MethodOf(kovra::ids::kMethod_System_Object__ctor));
        iterator->tweenInfo = info;
        return iterator;
    }

    // A host that is missing warns; an inactive one gets the end value at once.
    static void StartTween(Runner* runner, T info)
    {
        // NullCheck covers the runner once, and the lines below use the pointer directly, so this
        // must stay the first access.
        PalvoEngine_MonoBehaviour* host = NullCheck(runner)->m_CoroutineContainer;
        if (!IsLive(host))
        {
            PalvoEngine_Debug_LogWarning_Object(Text(kovra::ids::kLiteral_UITweenNoHost), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogWarning_Object));
            // Leaves before m_Tween is touched and without calling any listener, so the target
            // value is not applied in this case.
            return;
        }
        // A runner drives one tween at a time. m_Tween is not cleared when an iterator finishes by
        // itself, so non-null means that one was started, not that it is still running.
        if (runner->m_Tween)
        {
            PalvoEngine_MonoBehaviour_StopCoroutine_IEnumerator(host, runner->m_Tween, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StopCoroutine_IEnumerator));
            runner->m_Tween = nullptr;
        }
        PalvoEngine_GameObject* go = PalvoEngine_Component_get_gameObject(host, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject));
        // Tested after the old tween was stopped. With the order reversed, the early return would
        // leave the old iterator registered, and it could later overwrite the end value applied
        // here.
        if (!PalvoEngine_GameObject_get_activeInHierarchy(go, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_activeInHierarchy)))
        {
            // Works on the local copy and calls the listeners before StartTween returns. No
            // iterator is created and m_Tween stays null. The null method argument is fine because
            // both TweenValue functions ignore it.
            TweenValue(&info, 1.0f, nullptr);
            return;
        }
        // The iterator is stored before it is started, so the next StartTween has the exact object
        // it must pass to StopCoroutine.
        runner->m_Tween = Start(info);
        PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(host, runner->m_Tween, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
    }

    // One step a frame; the last value applied is always the end value.
    static bool MoveNext(Iterator* it)
    {
        // Points into the iterator, so all steps read the private copy that Start made.
        T* tween = &NullCheck(it)->tweenInfo;
        // state is 0 before the first step, 1 while running and -1 once finished or disposed. This
        // block runs once, then falls through, so the first call already applies a value.
        if (it->state == 0)
        {
            if (!ValidTarget(tween, nullptr))
            {
                it->state = -1;
                return false;
            }
            it->elapsedTime = 0.0f;
            it->state = 1;
        }
        // Catches a finished or disposed iterator: further calls return false and no listener is
        // called.
        if (it->state != 1) return false;
        // Tested before time is added. The negated form also ends the tween when the duration is
        // NaN, and a zero duration ends here, so the division below never sees it.
        if (!(it->elapsedTime < tween->m_Duration))
        {
            TweenValue(tween, 1.0f, nullptr);
            it->state = -1;
            return false;
        }
        // Time is added before the value is applied, so the first step is normally past the start
        // value already. With duration 0.25 and 0.1 per frame, the steps give 0.4, 0.8 and 1
        // (clamped from 1.2); the fourth call applies 1 again and returns false.
        it->elapsedTime = it->elapsedTime + (tween->m_IgnoreTimeScale ? PalvoEngine_Time_get_unscaledDeltaTime(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_unscaledDeltaTime))
                                                                      : PalvoEngine_Time_get_deltaTime(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_deltaTime)));
        TweenValue(tween, Clamp01(it->elapsedTime / tween->m_Duration), nullptr);
        // get_Current hands this null to whoever drives the iterator; no wait object is ever
        // yielded.
        it->current = nullptr;
        return true;
    }
};

using ColorRunner = TweenRunnerCode<PalvoEngine_UI_ColorTween, PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_ColorTween, PalvoEngine_UI_TweenRunner_1_TweenIterator_1_PalvoEngine_UI_ColorTween,
                                    &PalvoEngine_UI_ColorTween_TweenValue, &PalvoEngine_UI_ColorTween_ValidTarget,
                                    kovra::ids::kType_PalvoEngine_UI_TweenRunner_1_TweenIterator_1_PalvoEngine_UI_ColorTween>;
using FloatRunner = TweenRunnerCode<PalvoEngine_UI_FloatTween, PalvoEngine_UI_TweenRunner_1_PalvoEngine_UI_FloatTween, PalvoEngine_UI_TweenRunner_1_TweenIterator_1_PalvoEngine_UI_FloatTween,
                                    &PalvoEngine_UI_FloatTween_TweenValue, &PalvoEngine_UI_FloatTween_ValidTarget,
                                    kovra::ids::kType_PalvoEngine_UI_TweenRunner_1_TweenIterator_1_PalvoEngine_UI_FloatTween>;
}

#define PALVO_UI_TWEEN_RUNNER(I, CODE)                                                                                                    \
    void PalvoEngine_UI_TweenRunner_1_##I##__ctor(PalvoEngine_UI_TweenRunner_1_##I* __this, const KovraMethodInfo*)                     \
    {                                                                                                                                    \
        System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));                                                  \
    }                                                                                                                                    \
    KovraObject* PalvoEngine_UI_TweenRunner_1_##I##_Start(I tweenInfo, const KovraMethodInfo*)                                           \
    {                                                                                                                                    \
        return CODE::Start(tweenInfo);                                                                                                   \
    }                                                                                                                                    \
    void PalvoEngine_UI_TweenRunner_1_##I##_Init(PalvoEngine_UI_TweenRunner_1_##I* __this, PalvoEngine_MonoBehaviour* coroutineContainer, \
                                                 const KovraMethodInfo*)                                                                 \
    {                                                                                                                                    \
        NullCheck(__this)->m_CoroutineContainer = coroutineContainer;                                                                    \
    }                                                                                                                                    \
    void PalvoEngine_UI_TweenRunner_1_##I##_StartTween(PalvoEngine_UI_TweenRunner_1_##I* __this, I info, const KovraMethodInfo*)         \
    {                                                                                                                                    \
        CODE::StartTween(__this, info);                                                                                                  \
    }                                                                                                                                    \
    void PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I##__ctor(PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I* __this,            \
                                                                   const KovraMethodInfo*)                                               \
    {                                                                                                                                    \
        System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));                                                  \
    }                                                                                                                                    \
    bool PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I##_MoveNext(PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I* __this,         \
                                                                      const KovraMethodInfo*)                                            \
    {                                                                                                                                    \
        return CODE::MoveNext(__this);                                                                                                   \
    }                                                                                                                                    \
    System_Object* PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I##_get_Current(PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I* __this, \
                                                                                 const KovraMethodInfo*)                                 \
    {                                                                                                                                    \
        return NullCheck(__this)->current;                                                                                               \
    }                                                                                                                                    \
    void PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I##_Reset(PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I*, const KovraMethodInfo*) \
    {                                                                                                                                    \
        auto* e = As<System_NotSupportedException>(NewObject(kovra::ids::kType_System_NotSupportedException));                           \
        System_NotSupportedException__ctor_0(e, MethodOf(kovra::ids::kMethod_System_NotSupportedException__ctor_0));                         \
        Raise(e);                                                                                                                        \
    }                                                                                                                                    \
    void PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I##_Dispose(PalvoEngine_UI_TweenRunner_1_TweenIterator_1_##I* __this,          \
                                                                     const KovraMethodInfo*)                                             \
    {                                                                                                                                    \
        NullCheck(__this)->state = -1;                                                                                                   \
    }

// The tween type and the runner alias must belong together. No semicolon is needed, as the
// expansion ends with a function body. Another tween type needs its own alias above and a line
// here, plus a record with m_Duration and m_IgnoreTimeScale, which the template reads by name.
PALVO_UI_TWEEN_RUNNER(PalvoEngine_UI_ColorTween, ColorRunner)
PALVO_UI_TWEEN_RUNNER(PalvoEngine_UI_FloatTween, FloatRunner)
