// Hand-written translated code of the engine API's fixtures and of ApiProbe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <string>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm::translated;

namespace api_scripts
{
// Runs a series of engine API calls from translated code and turns their results into lines of
// text. The helpers make managed strings, box values and format them with the managed
// String.Format, so numbers and truth values appear as scripts would see them. The probe's Start
// does all its checks in one pass and in a fixed order: the log filter set near the top stays set,
// and the cube is replaced last. The log and camera callbacks are independent of it and emit one
// labelled line per call.
System_String* ApiText(const char* text)
{
    return reinterpret_cast<System_String*>(kovra::vm::String::New(text));
}

// Null becomes an empty string. Otherwise the conversion starts at the first UTF-16 unit stored
// inside the string object; no length is passed, so it depends on the terminator.
std::string Utf8Of(System_String* text)
{
    return text ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&text->start_char)) : std::string();
}

// Boxing needs an address to read from, which the by-value parameter provides.
System_Object* BoxBool(bool value)
{
    return reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_System_Boolean), &value));
}

// String.Format of the format and the boxed values, printed as a probe line.
void PrintFormatted(const char* format, std::initializer_list<System_Object*> values)
{
    // The array holds object references, so callers must box numbers and truth values first. It
    // needs as many entries as the format has placeholders.
    KovraArray* args = NewArray(ClassOf(kovra::ids::kType_System_Object), int32_t(values.size()));
    int32_t i = 0;
    // The index advances with each store, so the first value fills {0}, the second {1} and so on.
    for (System_Object* v : values) StoreReference(args, i++, reinterpret_cast<KovraObject*>(v));
    System_String* text = System_String_Format(ApiText(format), args, MethodOf(kovra::ids::kMethod_System_String_Format));
    ScriptTests_Probe_Print(text, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

// Both log callbacks end here and the slot tells them apart: slot main, condition x and type 2
// give "main: x 2". A null condition leaves its place empty.
void Record(const char* slot, System_String* condition, int32_t type)
{
    ProbeLines().push_back(std::string(slot) + ": " + Utf8Of(condition) + " " + std::to_string(type));
}

// The struct is uninitialised until the constructor call fills it through its address.
PalvoEngine_Vector3 Vector(float x, float y, float z)
{
    PalvoEngine_Vector3 v;
    PalvoEngine_Vector3__ctor_Single_Single_Single(&v, x, y, z, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3__ctor_Single_Single_Single));
    return v;
}
}

using namespace api_scripts;

int32_t ScriptTests_BindingFixtures_Answer_Int32(int32_t a, const KovraMethodInfo*)
{
    // The one-argument overload supplies 7 as the second argument, so Answer(5) gives the result
    // of Answer(5, 7).
    return ScriptTests_BindingFixtures_Answer_Int32_Int32(a, 7, MethodOf(kovra::ids::kMethod_ScriptTests_BindingFixtures_Answer_Int32_Int32));
}

void ScriptTests_LogRecorder_OnMain(System_String* condition, System_String*, int32_t type, const KovraMethodInfo*)
{
    // The second string of the callback is unnamed and left out of the line; only the condition
    // and the type are kept.
    Record("main", condition, type);
}

void ScriptTests_LogRecorder_OnAny(System_String* condition, System_String*, int32_t type, const KovraMethodInfo*)
{
    Record("any", condition, type);
}

void ScriptTests_ApiProbe__ctor(ScriptTests_ApiProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_ApiProbe_Start(ScriptTests_ApiProbe*, const KovraMethodInfo*)
{
    // Logging: the filter drops plain messages and keeps warnings.
    PalvoEngine_Debug_Log(reinterpret_cast<System_Object*>(ApiText("api: message")), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_Log));
    KovraObject* logger = PalvoEngine_Debug_get_logger(MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_get_logger));
    using SetFilter = void (*)(void*, int32_t, const KovraMethodInfo*);
    // The setter belongs to an interface, so it is looked up by interface and slot on the logger's
    // actual class. The result holds function, receiver and method, which must be used together in
    // the call.
    auto filter = InterfaceCall<SetFilter>(logger, ClassOf(kovra::ids::kType_PalvoEngine_ILogger), kovra::ids::kSlot_PalvoEngine_ILogger_set_filterLogType);
    // The filter is not restored in this method, so it also applies to messages logged later.
    filter.function(filter.receiver, 2, filter.method);
    // The same call as for the first message, so if only one of the two appears, the filter is the
    // cause.
    PalvoEngine_Debug_Log(reinterpret_cast<System_Object*>(ApiText("api: dropped")), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_Log));
    PalvoEngine_Debug_LogWarning_Object(reinterpret_cast<System_Object*>(ApiText("api: warning")), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogWarning_Object));

    // A destroyed object equals null and is false, and keeps its instance ID.
    auto* doomed = As<PalvoEngine_GameObject>(NewObject(kovra::ids::kType_PalvoEngine_GameObject));
    PalvoEngine_GameObject__ctor_String(doomed, ApiText("Doomed"), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject__ctor_String));
    // The ID is read while the object is still alive, to have something to compare with after its
    // destruction.
    const int32_t id = PalvoEngine_Object_GetInstanceID(doomed, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_GetInstanceID));
    // Destruction has to be immediate because the checks that follow run in this same call.
    PalvoEngine_Object_DestroyImmediate_Object(doomed, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_DestroyImmediate_Object));
    // The C++ pointer itself is still not null, so comparing it with nullptr directly would give
    // false. The engine's own operator has to be asked.
    const bool equalsNull = PalvoEngine_Object_op_Equality(doomed, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Equality));
    const bool alive = PalvoEngine_Object_op_Implicit(doomed, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Implicit));
    const bool idKept = PalvoEngine_Object_GetInstanceID(doomed, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_GetInstanceID)) == id;
    PrintFormatted("ApiProbe destroyed equals null {0}, alive {1}, id kept {2}", {BoxBool(equalsNull), BoxBool(alive), BoxBool(idKept)});

    PalvoEngine_Vector3 v = Vector(1.0f, 2.0f, 3.0f);
    PrintFormatted("ApiProbe vector {0}", {reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), &v))});

    const KovraMethodInfo* equality = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Equality);
    // Neither pair is identical, so an exact comparison would give False twice. The two offsets
    // are close together to show where the operator's tolerance ends.
    const bool farApart = PalvoEngine_Vector3_op_Equality(Vector(0, 0, 0), Vector(0.00001f, 0, 0), equality);
    const bool close = PalvoEngine_Vector3_op_Equality(Vector(0, 0, 0), Vector(0.000009f, 0, 0), equality);
    PrintFormatted("ApiProbe equal at 0.00001 {0}, at 0.000009 {1}", {BoxBool(farApart), BoxBool(close)});

    const KovraMethodInfo* round = MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Round);
    KovraClass* single = ClassOf(kovra::ids::kType_System_Single);
    // All four inputs are exact halves, which shows the rounding rule: rounding to even gives 2,
    // 4, -2, -4, rounding away from zero 3, 4, -3, -4. The results go into an array because boxing
    // needs their addresses.
    float rounded[] = {PalvoEngine_Mathf_Round(2.5f, round), PalvoEngine_Mathf_Round(3.5f, round), PalvoEngine_Mathf_Round(-2.5f, round),
                       PalvoEngine_Mathf_Round(-3.5f, round)};
    // A half next to zero again separates the rules: to even gives 0, upwards gives 1.
    int32_t half = PalvoEngine_Mathf_RoundToInt(0.5f, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_RoundToInt));
    PrintFormatted("ApiProbe round {0} {1} {2} {3} {4}",
                   {reinterpret_cast<System_Object*>(Box(single, &rounded[0])), reinterpret_cast<System_Object*>(Box(single, &rounded[1])),
                    reinterpret_cast<System_Object*>(Box(single, &rounded[2])), reinterpret_cast<System_Object*>(Box(single, &rounded[3])),
                    reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_System_Int32), &half))});

    PalvoEngine_Color color;
    // 1.5 and -0.2 lie outside the range 0 to 1, and 0.5 times 255 is 127.5, between two byte
    // values. The line thus shows how the conversion treats both cases.
    PalvoEngine_Color__ctor_Single_Single_Single_Single(&color, 1.5f, -0.2f, 0.5f, 1.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Color__ctor_Single_Single_Single_Single));
    PalvoEngine_Color32 bytes = PalvoEngine_Color32_op_Implicit_Color(color, MethodOf(kovra::ids::kMethod_PalvoEngine_Color32_op_Implicit_Color));
    KovraClass* byteClass = ClassOf(kovra::ids::kType_System_Byte);
    PrintFormatted("ApiProbe color32 {0} {1} {2} {3}",
                   {reinterpret_cast<System_Object*>(Box(byteClass, &bytes.r)), reinterpret_cast<System_Object*>(Box(byteClass, &bytes.g)),
                    reinterpret_cast<System_Object*>(Box(byteClass, &bytes.b)), reinterpret_cast<System_Object*>(Box(byteClass, &bytes.a))});

    // The sample's cube, cloned a quarter turn about up around its own position; the original goes.
    KovraArray* transforms = PalvoEngine_Object_FindObjectsOfType_Object(MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Transform));
    // A null array simply skips the loop, and then no clone line is printed.
    for (uint32_t i = 0; transforms && i < transforms->length; ++i)
    {
        auto* transform = LoadElement<PalvoEngine_Transform*>(transforms, i);
        System_String* name = PalvoEngine_Object_get_name(transform, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name));
        if (Utf8Of(name) != "Cube") continue;
        PalvoEngine_Vector3 position = PalvoEngine_Transform_get_position(transform, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_position));
        PalvoEngine_Quaternion turn = PalvoEngine_Quaternion_AngleAxis(90.0f, PalvoEngine_Vector3_get_up(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_up)),
                                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_AngleAxis));
        // A quarter turn about up takes the offset (1.5, 0, 1.5) to (1.5, 0, -1.5). For a cube at
        // (0, 1, 0) the clone is therefore placed at (1.5, 1, -1.5).
        PalvoEngine_Vector3 offset = PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(turn, Vector(1.5f, 0.0f, 1.5f),
                                                                                          MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3));
        PalvoEngine_Vector3 at = PalvoEngine_Vector3_op_Addition(offset, position, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Addition));
        PalvoEngine_GameObject* cube = PalvoEngine_Component_get_gameObject(transform, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject));
        // The turn affects only the offset: the clone itself is created with the identity
        // rotation.
        PalvoEngine_Object* clone = PalvoEngine_Object_Instantiate_Object_Vector3_Quaternion(
            cube, at, PalvoEngine_Quaternion_get_identity(MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_get_identity)),
            MethodOf(kovra::ids::kMethod_PalvoEngine_Object_Instantiate_Object_Vector3_Quaternion));
        // The original is destroyed only after it has served as the source of the clone.
        PalvoEngine_Object_Destroy_Object(cube, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_Destroy_Object));
        PalvoEngine_Transform* cloned = PalvoEngine_GameObject_get_transform(As<PalvoEngine_GameObject>(NullCheck(clone)),
                                                                             MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_transform));
        // The position is read back from the clone instead of printing the computed one, so the
        // line shows what the engine actually applied.
        PalvoEngine_Vector3 where = PalvoEngine_Transform_get_position(cloned, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_position));
        PrintFormatted("ApiProbe clone {0} at {1}",
                       {reinterpret_cast<System_Object*>(PalvoEngine_Object_get_name(clone, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name))),
                        reinterpret_cast<System_Object*>(Box(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), &where))});
        // Only the first transform named Cube is replaced; others of that name stay as they are.
        break;
    }
}

// The camera callbacks differ only in their label. The camera is handed on unchecked, so any
// treatment of null is left to PrintOwner.
void ScriptTests_CameraWatcher_PreCull(PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    ScriptTests_Probe_PrintOwner(api_scripts::ApiText("PreCull"), cam, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintOwner));
}

void ScriptTests_CameraWatcher_PreRender(PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    ScriptTests_Probe_PrintOwner(api_scripts::ApiText("PreRender"), cam, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintOwner));
}

void ScriptTests_CameraWatcher_PostRender(PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    ScriptTests_Probe_PrintOwner(api_scripts::ApiText("PostRender"), cam, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintOwner));
}

// Takes the same argument as the other callbacks, so its label alone distinguishes its lines when
// several of them run for one camera.
void ScriptTests_CameraWatcher_Second(PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    ScriptTests_Probe_PrintOwner(api_scripts::ApiText("Second"), cam, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintOwner));
}
