// Hand-written translated code of BehaviourProbe and its coroutine.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <string>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace
{
// Exercises transforms, messages, touches and coroutines from a script and prints what it sees
// through Probe. Start returns a BehaviourProbeSteps object, whose MoveNext does the work in
// stages: each call runs the case chosen by step and leaves in current what to wait for next.
// Update works apart from it, printing touches and turning objects named "Cube". PositionStepper
// is independent of both and moves transforms by an offset.
System_String* ProbeText(const std::string& text)
{
    return As<System_String>(kovra::vm::String::NewFromUtf8(text.data(), static_cast<uint32_t>(text.size())));
}

void Print(const std::string& text)
{
    ScriptTests_Probe_Print(ProbeText("BehaviourProbe " + text), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

// Null becomes an empty string. Only a pointer to the first character is passed, without the
// length, so the text ends at its first zero character.
std::string Utf8(System_String* text)
{
    return text != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&text->start_char)) : std::string();
}

// Lets results with small floating-point errors print as whole numbers: 0.9999999 gives 1.
int32_t Rounded(float value)
{
    return PalvoEngine_Mathf_RoundToInt(value, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_RoundToInt));
}

// new GameObject(name).transform
PalvoEngine_Transform* NewTransform(const char* name)
{
    auto* go = As<PalvoEngine_GameObject>(NewObject(kovra::ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(go, ProbeText(name), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject__ctor_String));
    return PalvoEngine_GameObject_get_transform(go, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_transform));
}
}

void ScriptTests_BehaviourProbe__ctor(ScriptTests_BehaviourProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Runs none of the steps itself. It only creates the enumerator, and the work begins with the
// first MoveNext call. The constructor takes no owner, so owner must be set before the object is
// returned; step 0 sends its message to it.
KovraObject* ScriptTests_BehaviourProbe_Start(ScriptTests_BehaviourProbe* __this, const KovraMethodInfo*)
{
    auto* steps = As<ScriptTests_BehaviourProbeSteps>(NewObject(kovra::ids::kType_ScriptTests_BehaviourProbeSteps));
    ScriptTests_BehaviourProbeSteps__ctor(steps, MethodOf(kovra::ids::kMethod_ScriptTests_BehaviourProbeSteps__ctor));
    steps->owner = __this;
    return reinterpret_cast<KovraObject*>(steps);
}

// Called by name through SendMessage in step 0, where the argument "hi" gives the line
// "BehaviourProbe echo hi".
void ScriptTests_BehaviourProbe_Echo(ScriptTests_BehaviourProbe*, System_String* text, const KovraMethodInfo*)
{
    Print("echo " + Utf8(text));
}

void ScriptTests_BehaviourProbe_Update(ScriptTests_BehaviourProbe*, const KovraMethodInfo*)
{
    const int32_t count = PalvoEngine_Input_get_touchCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_touchCount));
    for (int32_t i = 0; i < count; ++i)
    {
        // A local copy of the touch; the getters below are instance methods of a value type and
        // take its address.
        PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(i, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetTouch));
        const int32_t finger = PalvoEngine_Touch_get_fingerId(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_fingerId));
        const int32_t phase = PalvoEngine_Touch_get_phase(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_phase));
        const PalvoEngine_Vector2 at = PalvoEngine_Touch_get_position(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_position));
        Print("touch " + std::to_string(finger) + " phase " + std::to_string(phase) + " at " + std::to_string(Rounded(at.x)) + " " +
              std::to_string(Rounded(at.y)));
        // Each touch is printed, but only finger 0 in phase 3 goes on to the search through all
        // transforms.
        if (finger != 0 || phase != 3)
            continue;
        // The body is the one for Object, while the method record names the Transform version. The
        // record is what carries the element type, so it cannot be left out here as it is in Step.
        KovraArray* transforms = PalvoEngine_Object_FindObjectsOfType_Object(MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Transform));
        // A null array counts as empty.
        for (uint32_t t = 0; transforms != nullptr && t < transforms->length; ++t)
        {
            auto* transform = LoadElement<PalvoEngine_Transform*>(transforms, t);
            if (Utf8(PalvoEngine_Object_get_name(transform, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name))) != "Cube")
                continue;
            // Turns about a vertical axis through a fixed point, not about the object's own
            // centre. An object placed at that point turns on the spot, and four such touches add
            // up to 360 degrees. There is no break, so each transform named "Cube" is turned.
            PalvoEngine_Transform_RotateAround(transform, PalvoEngine_Vector3{0.0f, 0.5f, -1.5f},
                                               PalvoEngine_Vector3_get_up(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_up)), 90.0f,
                                               MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_RotateAround));
        }
    }
}

void ScriptTests_PositionStepper__ctor(ScriptTests_PositionStepper* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// transform.position = transform.position + d;
// The callees are not shared generic code: none reads the method record, so none is looked up.
void ScriptTests_PositionStepper_Step(ScriptTests_PositionStepper* __this, PalvoEngine_Vector3 d, const KovraMethodInfo*)
{
    // With the position at (1, 2, 3) and d as (0, 0, 1), the transform ends at (1, 2, 4).
    PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(NullCheck(__this), nullptr);
    const PalvoEngine_Vector3 position = PalvoEngine_Transform_get_position(NullCheck(transform), nullptr);
    const PalvoEngine_Vector3 moved = PalvoEngine_Vector3_op_Addition(position, d, nullptr);
    transform = PalvoEngine_Component_get_transform(__this, nullptr);
    PalvoEngine_Transform_set_position(NullCheck(transform), moved, nullptr);
}

// Works in array order. A stepper listed twice moves twice, and a null element stops the loop at
// the check in Step, with the earlier ones already moved.
void ScriptTests_PositionStepper_StepAll(KovraArray* steppers, PalvoEngine_Vector3 d, const KovraMethodInfo*)
{
    // Looked up once, outside the loop, as it is the same for each element.
    const KovraMethodInfo* step = MethodOf(kovra::ids::kMethod_ScriptTests_PositionStepper_Step);
    for (int32_t i = 0; i < static_cast<int32_t>(NullCheck(steppers)->length); ++i)
        ScriptTests_PositionStepper_Step(LoadElement<ScriptTests_PositionStepper*>(steppers, i), d, step);
}

void ScriptTests_BehaviourProbeSteps__ctor(ScriptTests_BehaviourProbeSteps* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// True means that current holds something to wait for, false that the sequence is over. Each case
// sets step before it returns, so the next call resumes one case further; after step 3 the default
// case keeps returning false.
bool ScriptTests_BehaviourProbeSteps_MoveNext(ScriptTests_BehaviourProbeSteps* __this, const KovraMethodInfo*)
{
    switch (__this->step)
    {
    case 0:
    {
        PalvoEngine_Transform* turned = NewTransform("Turned");
        PalvoEngine_Transform_Rotate_Single_Single_Single(turned, 0.0f, 90.0f, 0.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Rotate_Single_Single_Single));
        const PalvoEngine_Vector3 forward = PalvoEngine_Transform_get_forward(turned, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_forward));
        Print("forward " + std::to_string(Rounded(forward.x)) + " " + std::to_string(Rounded(forward.y)) + " " + std::to_string(Rounded(forward.z)));

        PalvoEngine_Transform* parent = NewTransform("Parent");
        // A is attached before B, so enumeration in order of attachment prints "children A B".
        for (const char* name : {"A", "B"})
            PalvoEngine_Transform_SetParent_Transform(NewTransform(name), parent, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_SetParent_Transform));
        std::string children = "children";
        auto* enumerator = As<PalvoEngine_Transform_Enumerator>(
            PalvoEngine_Transform_GetEnumerator(parent, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_GetEnumerator)));
        // MoveNext comes before each get_Current, as the enumerator starts in front of the first
        // child.
        while (PalvoEngine_Transform_Enumerator_MoveNext(enumerator, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Enumerator_MoveNext)))
        {
            auto* child = reinterpret_cast<PalvoEngine_Object*>(
                PalvoEngine_Transform_Enumerator_get_Current(enumerator, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Enumerator_get_Current)));
            children += " " + Utf8(PalvoEngine_Object_get_name(child, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name)));
        }
        Print(children);

        // The method is found by its name, so this text has to match Echo on the owner's class.
        PalvoEngine_Component_SendMessage_String_Object(__this->owner, ProbeText("Echo"), reinterpret_cast<System_Object*>(ProbeText("hi")),
                                                        MethodOf(kovra::ids::kMethod_PalvoEngine_Component_SendMessage_String_Object));
        auto* wait = As<PalvoEngine_WaitForSeconds>(NewObject(kovra::ids::kType_PalvoEngine_WaitForSeconds));
        PalvoEngine_WaitForSeconds__ctor(wait, 0.5f, MethodOf(kovra::ids::kMethod_PalvoEngine_WaitForSeconds__ctor));
        // Handed to whoever drives the coroutine through get_Current: a wait of half a second.
        __this->current = reinterpret_cast<System_Object*>(wait);
        __this->step = 1;
        return true;
    }
    case 1:
        Print("waited");
        // current serves two ends here: it is what the caller waits for, and it keeps the load
        // operation for case 2.
        __this->current = reinterpret_cast<System_Object*>(PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync(
            1, 1, MethodOf(kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadSceneAsync)));
        __this->step = 2;
        return true;
    case 2:
    {
        // Picks up the operation stored by case 1, so it must be read before current is cleared
        // below. A null operation is printed as "False".
        auto* operation = reinterpret_cast<PalvoEngine_AsyncOperation*>(__this->current);
        const bool done = operation != nullptr && PalvoEngine_AsyncOperation_get_isDone(operation, MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_get_isDone));
        Print(std::string("load done ") + (done ? "True" : "False"));
        __this->current = nullptr;
        __this->step = 3;
        return false;
    }
    default:
        return false;
    }
}

System_Object* ScriptTests_BehaviourProbeSteps_get_Current(ScriptTests_BehaviourProbeSteps* __this, const KovraMethodInfo*)
{
    return __this->current;
}

// Starts the sequence over but keeps owner. The next MoveNext runs case 0 again and creates a new
// set of game objects.
void ScriptTests_BehaviourProbeSteps_Reset(ScriptTests_BehaviourProbeSteps* __this, const KovraMethodInfo*)
{
    __this->step = 0;
    __this->current = nullptr;
}
