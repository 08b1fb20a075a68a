// The attribute lookups the host calls by name, walked over script classes of the fixtures; the
// descriptive attributes' stored values and equality; the native-call marker on exactly the
// engine's externs; calling a script method by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Image.h"
#include "libkovra/vm/Reflection.h"

namespace
{
using namespace kovra::vm::translated;
using Attributes = EngineApiTest;

// The lookups take managed type objects, while the tests name classes by their generated ids; this
// turns one into the other.
System_Type* TypeOf(int32_t type)
{
    return As<System_Type>(TypeObject(type));
}

// The class names of the types, "-" for a null entry.
std::vector<std::string> Entries(KovraArray* types)
{
    std::vector<std::string> entries;
    // A null array and an empty one both come out as an empty list, so a test that cares about the
    // difference checks the pointer itself first.
    for (uint32_t i = 0; types != nullptr && i < types->length; ++i)
    {
        auto* type = LoadElement<KovraObject*>(types, static_cast<int32_t>(i));
        entries.push_back(type != nullptr ? kovra_class_get_name(kovra_class_from_system_type(type)) : "-");
    }
    return entries;
}

// Compares whole lists, so the order of the types and the null gaps count as much as the types. A
// chain without the attribute, and a null type, give a null array and not an empty one.
TEST_F(Attributes, RequiredComponentsFollowTheChainFromTheScriptUpward)
{
    struct Case
    {
        int32_t script;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Right on the behaviour base with one attribute: all three slots, gaps included.
        {kovra::ids::kType_ScriptTests_NeedsCamera, {"Camera", "-", "-"}},
        // Two levels down: only the type that is there.
        {kovra::ids::kType_ScriptTests_NeedsCameraBelow, {"Camera"}},
        // The derived class's types before its base's.
        {kovra::ids::kType_ScriptTests_NeedsTransformToo, {"Transform", "Camera"}},
    };
    for (const Case& c : cases)
    {
        // The array's shape depends on where the attribute sits. NeedsCamera gives three entries
        // with two gaps, while the same single requirement seen from NeedsCameraBelow gives an
        // array of length one.
        KovraArray* found = PalvoEngine_AttributeHelperEngine_GetRequiredComponents(TypeOf(c.script), nullptr);
        ASSERT_NE(found, nullptr) << c.script;
        EXPECT_EQ(Entries(found), c.expected) << c.script;
    }
    EXPECT_EQ(PalvoEngine_AttributeHelperEngine_GetRequiredComponents(TypeOf(kovra::ids::kType_ScriptTests_PlainScript), nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_AttributeHelperEngine_GetRequiredComponents(nullptr, nullptr), nullptr);
}

TEST_F(Attributes, TheMostBasicClassDisallowingSeveralInstancesIsReturned)
{
    // The lookup does not stop at the nearest class that forbids several instances. From
    // OnlyOneDerived and from OnlyOneBelow it climbs on and ends at the same topmost type.
    System_Type* base = TypeOf(kovra::ids::kType_ScriptTests_OnlyOneBase);
    EXPECT_EQ(PalvoEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(TypeOf(kovra::ids::kType_ScriptTests_OnlyOneDerived), nullptr), base);
    EXPECT_EQ(PalvoEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(TypeOf(kovra::ids::kType_ScriptTests_OnlyOneBelow), nullptr), base);
    EXPECT_EQ(PalvoEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(TypeOf(kovra::ids::kType_ScriptTests_PlainScript), nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(nullptr, nullptr), nullptr);

    // The answer is true for the base and for the class derived from it. A null type gives false
    // and raises nothing, in line with the other lookups of the helper.
    EXPECT_TRUE(PalvoEngine_AttributeHelperEngine_CheckIsEditorScript(TypeOf(kovra::ids::kType_ScriptTests_EditModeDerived), nullptr));
    EXPECT_TRUE(PalvoEngine_AttributeHelperEngine_CheckIsEditorScript(TypeOf(kovra::ids::kType_ScriptTests_EditModeBase), nullptr));
    EXPECT_FALSE(PalvoEngine_AttributeHelperEngine_CheckIsEditorScript(TypeOf(kovra::ids::kType_ScriptTests_PlainScript), nullptr));
    EXPECT_FALSE(PalvoEngine_AttributeHelperEngine_CheckIsEditorScript(nullptr, nullptr));
}

TEST_F(Attributes, TheGuiTargetIsTheMethodsMaskOrMinusOne)
{
    System_Type* gui = TypeOf(kovra::ids::kType_ScriptTests_GuiScript);
    // The value is the mask stored on the method. The answer -1 stands both for a method without
    // the attribute and for a name that is not found, so a caller cannot tell the two apart.
    EXPECT_EQ(PalvoEngine_GUITargetAttribute_GetGUITargetAttrValue(gui, Str("OnGUI"), nullptr), 5);
    EXPECT_EQ(PalvoEngine_GUITargetAttribute_GetGUITargetAttrValue(gui, Str("DrawPlain"), nullptr), -1);
    EXPECT_EQ(PalvoEngine_GUITargetAttribute_GetGUITargetAttrValue(gui, Str("Missing"), nullptr), -1);
    // Static methods are not looked at.
    EXPECT_EQ(PalvoEngine_GUITargetAttribute_GetGUITargetAttrValue(gui, Str("StaticEcho"), nullptr), -1);
    // Unlike the helper's lookups, which answer null or false, this one dereferences the type, so
    // a null type raises.
    EXPECT_EQ(RaisedBy([] { PalvoEngine_GUITargetAttribute_GetGUITargetAttrValue(nullptr, Str("OnGUI"), nullptr); }).className,
              "NullReferenceException");
}

TEST_F(Attributes, DescriptiveAttributesStoreTheirArguments)
{
    // The object is allocated once and its constructors are called on it by hand, one after the
    // other. The second call overwrites the field the first one set: 8 by default, then 2.5.
    auto* space = As<PalvoEngine_InspectorSpaceAttribute>(NewObject(kovra::ids::kType_PalvoEngine_InspectorSpaceAttribute));
    PalvoEngine_InspectorSpaceAttribute__ctor_0(space, nullptr);
    EXPECT_EQ(space->height, 8.0f);
    PalvoEngine_InspectorSpaceAttribute__ctor_Single(space, 2.5f, nullptr);
    EXPECT_EQ(space->height, 2.5f);

    auto* marker = As<PalvoEngine_OneValueMarkerAttribute>(NewObject(kovra::ids::kType_PalvoEngine_OneValueMarkerAttribute));
    PalvoEngine_OneValueMarkerAttribute__ctor(marker, nullptr);
    EXPECT_EQ(marker->value, 1);

    auto* menu = As<PalvoEngine_ComponentMenuAttribute>(NewObject(kovra::ids::kType_PalvoEngine_ComponentMenuAttribute));
    PalvoEngine_ComponentMenuAttribute__ctor_String_Int32(menu, Str("UI/Button"), 30, nullptr);
    EXPECT_EQ(Text(PalvoEngine_ComponentMenuAttribute_get_componentMenu(menu, nullptr)), "UI/Button");
    EXPECT_EQ(PalvoEngine_ComponentMenuAttribute_get_componentOrder(menu, nullptr), 30);
    // Run on the object that already holds order 30, so the 0 expected below shows that the
    // constructor without an order writes one and does not leave the field as it was.
    PalvoEngine_ComponentMenuAttribute__ctor_String(menu, Str("Event/Event System"), nullptr);
    EXPECT_EQ(PalvoEngine_ComponentMenuAttribute_get_componentOrder(menu, nullptr), 0);

    auto* rule = As<PalvoEngine_TypeInferenceRuleAttribute>(NewObject(kovra::ids::kType_PalvoEngine_TypeInferenceRuleAttribute));
    // The rule is passed as its enum number and stored as the name of that enum value, which is
    // the text ToString gives back.
    PalvoEngine_TypeInferenceRuleAttribute__ctor_TypeInferenceRules(rule, 2, nullptr);
    EXPECT_EQ(Text(PalvoEngine_TypeInferenceRuleAttribute_ToString(rule, nullptr)), "ArrayOfTypeReferencedByFirstArgument");
}

TEST_F(Attributes, DefaultValueAttributesCompareByTheirValues)
{
    // A null text is passed on as a null value and not as an empty string, because the cases below
    // need an attribute whose value is null.
    auto make = [](const char* text) {
        auto* a = As<PalvoEngine_ParameterDefaultValueAttribute>(NewObject(kovra::ids::kType_PalvoEngine_ParameterDefaultValueAttribute));
        PalvoEngine_ParameterDefaultValueAttribute__ctor(a, text ? Str(text) : nullptr, nullptr);
        return a;
    };
    auto* none = make(nullptr);
    auto* noneToo = make(nullptr);
    auto* zero = make("0");
    auto* zeroToo = make("0");
    auto* up = make("Vector3.up");
    auto asObject = [](void* o) { return reinterpret_cast<System_Object*>(o); };
    // Null values are handled on both sides: null equals null, and null against "0" is false in
    // either direction without raising.
    EXPECT_TRUE(PalvoEngine_ParameterDefaultValueAttribute_Equals(none, asObject(noneToo), nullptr));
    EXPECT_FALSE(PalvoEngine_ParameterDefaultValueAttribute_Equals(none, asObject(zero), nullptr));
    EXPECT_FALSE(PalvoEngine_ParameterDefaultValueAttribute_Equals(zero, asObject(none), nullptr));
    EXPECT_TRUE(PalvoEngine_ParameterDefaultValueAttribute_Equals(zero, asObject(zeroToo), nullptr));
    EXPECT_FALSE(PalvoEngine_ParameterDefaultValueAttribute_Equals(zero, asObject(up), nullptr));
    // Only another default-value attribute can be equal, even to a null value.
    EXPECT_FALSE(PalvoEngine_ParameterDefaultValueAttribute_Equals(none, nullptr, nullptr));
    // The string has the same content as the attribute's value, yet it is no attribute, so it is
    // not equal.
    EXPECT_FALSE(PalvoEngine_ParameterDefaultValueAttribute_Equals(zero, asObject(Str("0")), nullptr));
    // Attributes that compare equal need equal hash codes, or hashed collections would miss them.
    // The two here are separate objects with the same text.
    EXPECT_EQ(PalvoEngine_ParameterDefaultValueAttribute_GetHashCode(zero, nullptr), PalvoEngine_ParameterDefaultValueAttribute_GetHashCode(zeroToo, nullptr));
    EXPECT_EQ(Text(As<System_String>(PalvoEngine_ParameterDefaultValueAttribute_get_Value(up, nullptr))), "Vector3.up");
}

// The default written in source, on the optional parameter of a full form, read through reflection.
TEST_F(Attributes, OptionalParametersOfFullFormsCarryTheirDefaultText)
{
    struct Case
    {
        uint32_t method;
        // Counted from zero over the managed parameters: Rotate takes three floats before the
        // Space, so the Space is number 3.
        int32_t parameter;
        const char* text;
    };
    const Case cases[] = {
        {kovra::ids::kMethod_PalvoEngine_Transform_Rotate_Single_Single_Single_Space, 3, "Space.Self"},
        {kovra::ids::kMethod_PalvoEngine_Component_SendMessage_String_Object_SendMessageOptions, 2, "SendMessageOptions.RequireReceiver"},
        {kovra::ids::kMethod_PalvoEngine_SceneManagement_SceneManager_LoadScene_Int32_LoadSceneMode, 1, "LoadSceneMode.Single"},
    };
    System_Type* defaultValue = TypeOf(kovra::ids::kType_PalvoEngine_ParameterDefaultValueAttribute);
    for (const Case& c : cases)
    {
        const KovraMethodInfo* method = MethodOf(c.method);
        // The parameter objects refer back to the member that declares them, so the method's
        // reflection object is made first and handed over along with the native method.
        auto* member = As<System_Reflection_MemberInfo>(kovra::vm::Reflection::GetMethodObject(method, nullptr));
        KovraArray* parameters = System_Reflection_MonoMethod_ListParameters(reinterpret_cast<intptr_t>(method), member, nullptr);
        ASSERT_NE(parameters, nullptr);
        // Asks for attributes of this one type, so other attributes on the parameter do not
        // disturb the count of one below.
        KovraArray* found = System_CustomAttributes_CreateAttributeObjects(LoadElement<System_Object*>(parameters, c.parameter), defaultValue, nullptr);
        ASSERT_NE(found, nullptr) << c.text;
        ASSERT_EQ(found->length, 1u) << c.text;
        auto* attribute = LoadElement<PalvoEngine_ParameterDefaultValueAttribute*>(found, 0);
        EXPECT_EQ(Text(As<System_String>(PalvoEngine_ParameterDefaultValueAttribute_get_Value(attribute, nullptr))), c.text);
        // The required parameters carry none.
        KovraArray* first = System_CustomAttributes_CreateAttributeObjects(LoadElement<System_Object*>(parameters, 0), defaultValue, nullptr);
        // No attributes may come back as null or as an empty array, and both count as none.
        // Parameter 0 is a required one in all three cases.
        EXPECT_EQ(first != nullptr ? first->length : 0u, 0u) << c.text;
    }
}

// Every method of the engine's assembly: the marker exactly where the method is an internal call.
TEST_F(Attributes, TheNativeCallMarkerSitsOnEveryEngineExternAndNothingElse)
{
    KovraClass* marker = ClassOf(kovra::ids::kType_PalvoEngine_NativeCallMarkerAttribute);
    // The assembly's image is reached through a class known to be in it, so no file name is
    // needed.
    const KovraImageRecord* engine = kovra_image_of_class(ClassOf(kovra::ids::kType_PalvoEngine_Object));
    int externs = 0, others = 0;
    for (uint32_t position = 0; position < kovra::vm::Image::TypeCount(engine); ++position)
    {
        KovraClass* klass = kovra::vm::Image::TypeAt(engine, position);
        // Entries without a class are skipped, and so are generic definitions; the counts below
        // cover the remaining classes.
        if (klass == nullptr || kovra_class_is_generic(klass))
            continue;
        // The iterator has to start at null for every class. The call advances it and returns null
        // after the last method, which ends the loop.
        void* iterator = nullptr;
        while (const KovraMethodInfo* method = kovra_class_get_methods(klass, &iterator))
        {
            // 0x1000 is the InternalCall bit of the method implementation flags. Comparing it with
            // the marker for equality checks both directions at once: an extern without the marker
            // fails, and so does a marker on an ordinary method.
            const bool internalCall = (method->iflags & 0x1000) != 0;
            EXPECT_EQ(kovra_method_has_attribute(method, marker), internalCall) << klass->name << "::" << method->name;
            ++(internalCall ? externs : others);
        }
    }
    // Floors for both counts, because the loop would also pass if the walk found few methods or
    // none.
    EXPECT_GT(externs, 100);
    EXPECT_GT(others, 100);
    // The script tests' own externs are not the engine's.
    void* iterator = nullptr;
    // These externs belong to another assembly, so the loop shows that the marker does not simply
    // follow the internal-call bit everywhere.
    KovraClass* fixtures = ClassOf(kovra::ids::kType_ScriptTests_BindingFixtures);
    while (const KovraMethodInfo* method = kovra_class_get_methods(fixtures, &iterator))
        EXPECT_FALSE(kovra_method_has_attribute(method, marker)) << method->name;
}

TEST_F(Attributes, InvokeMemberCallsTheInstanceMethodThatTakesTheArgument)
{
    auto* target = As<ScriptTests_InvokeTarget>(NewObject(kovra::ids::kType_ScriptTests_InvokeTarget));
    ScriptTests_InvokeTarget__ctor(target, nullptr);
    auto* asObject = reinterpret_cast<System_Object*>(target);

    // A null argument means a call without arguments, so Echo() runs; it is not passed on as a
    // null string to the overload that takes one.
    PalvoEngine_SetupCoroutine_InvokeMember(asObject, Str("Echo"), nullptr, nullptr);
    EXPECT_EQ(Text(target->heard), "no argument");
    PalvoEngine_SetupCoroutine_InvokeMember(asObject, Str("Echo"), reinterpret_cast<System_Object*>(Str("hi")), nullptr);
    EXPECT_EQ(Text(target->heard), "hi");

    // The instance flag without the static one: a static method of that name is not found.
    const Raised statics = RaisedBy([&] {
        PalvoEngine_SetupCoroutine_InvokeMember(asObject, Str("Shout"), reinterpret_cast<System_Object*>(Str("hi")), nullptr);
    });
    EXPECT_EQ(statics.className, "MissingMethodException");
    EXPECT_EQ(RaisedBy([] { PalvoEngine_SetupCoroutine_InvokeMember(nullptr, Str("Echo"), nullptr, nullptr); }).className, "NullReferenceException");
}

// The class library's Type.InvokeMember with the default binder: the overload whose parameters
// take the arguments as they are, the most specific among them, else one that widens a primitive;
// an exception of the invoked method inside a TargetInvocationException.
TEST_F(Attributes, TypeInvokeMemberBindsTheMostSpecificMethodAndWrapsWhatItRaises)
{
    auto* target = As<ScriptTests_InvokeTarget>(NewObject(kovra::ids::kType_ScriptTests_InvokeTarget));
    ScriptTests_InvokeTarget__ctor(target, nullptr);
    // InvokeMember is implemented on the runtime's concrete type class, so the general type object
    // is cast down to it.
    auto* type = As<System_MonoType>(TypeOf(kovra::ids::kType_ScriptTests_InvokeTarget));
    // InvokeMethod, NonPublic, Public, Instance.
    auto invoke = [&](const char* name, System_Object* argument, int32_t flags = 256 | 32 | 16 | 4) {
        // With no argument the array itself stays null. With one it is an object array of length
        // 1, which is why primitive arguments have to be boxed.
        KovraArray* arguments = nullptr;
        if (argument != nullptr)
        {
            arguments = NewArray(ClassOf(kovra::ids::kType_System_Object), 1);
            StoreReference(arguments, 0, reinterpret_cast<KovraObject*>(argument));
        }
        // Cleared before each call, so a value left by the previous case cannot pass for a new
        // one; "<null>" afterwards means that no method ran to the point of recording anything.
        target->heard = nullptr;
        return System_MonoType_InvokeMember(type, name ? Str(name) : nullptr, flags, nullptr, reinterpret_cast<System_Object*>(target), arguments, nullptr,
                                            nullptr, nullptr, nullptr);
    };
    // The C++ type of the value has to match the class it is boxed as, hence uint8_t(200) for the
    // byte: a bare 200 would be an int.
    auto boxed = [](int32_t type, auto value) { return reinterpret_cast<System_Object*>(BoxValue(ClassOf(type), value)); };
    struct Case
    {
        const char* what;
        const char* name;
        System_Object* argument;
        const char* heard;   // what the target heard, "<null>" when nothing ran
        const char* raised;  // the exception's text, "" for none
    };
    const Case cases[] = {
        {"no argument", "Echo", nullptr, "no argument", ""},
        {"a string: Echo(string) before Echo(object)", "Echo", reinterpret_cast<System_Object*>(Str("hi")), "hi", ""},
        {"an int: only Echo(object) takes it as it is", "Echo", boxed(kovra::ids::kType_System_Int32, 7), "object", ""},
        {"an int widened to the double parameter", "Wide", boxed(kovra::ids::kType_System_Int32, 3), "3", ""},
        {"a byte widened to the double parameter", "Wide", boxed(kovra::ids::kType_System_Byte, uint8_t(200)), "200", ""},
        {"a string fits no Wide", "Wide", reinterpret_cast<System_Object*>(Str("3")), "<null>",
         "MissingMethodException: Method 'ScriptTests.InvokeTarget.Wide' not found."},
        {"no method of the name", "Nothing", nullptr, "<null>", "MissingMethodException: Method 'ScriptTests.InvokeTarget.Nothing' not found."},
        {"the invoked method raises", "Fail", nullptr, "<null>",
         "TargetInvocationException: Exception has been thrown by the target of an invocation."},
    };
    // The cases cover both steps of the binding. The boxed int 7 fits Echo(object) unchanged and
    // is heard as "object". The int 3 fits no Wide as it is, so it is widened to a double and
    // heard as "3".
    for (const Case& c : cases)
    {
        const Raised raised = RaisedBy([&] { invoke(c.name, c.argument); });
        EXPECT_EQ(raised.Text(), c.raised) << c.what;
        EXPECT_EQ(Text(target->heard), c.heard) << c.what;
    }
    // The inner exception is the one the method raised.
    try
    {
        // Called outside RaisedBy, because the check needs the exception object and its inner
        // exception, not just the class name and text.
        invoke("Fail", nullptr);
        // Reached when nothing was thrown. Without it the checks in the handler would be skipped
        // and the test would pass.
        ADD_FAILURE() << "Fail raised nothing";
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        // The wrapper carries the managed TargetInvocationException; what Fail itself raised hangs
        // below it.
        auto* inner = reinterpret_cast<System_Exception*>(wrapper.exception())->inner_exception;
        ASSERT_NE(inner, nullptr);
        EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(reinterpret_cast<KovraObject*>(inner))), "InvalidOperationException");
        EXPECT_EQ(Text(inner->message), "failed inside");
    }

    // The flags: an invoke operation is required; no lookup flags mean public instance and static
    // members; a null name is refused.
    EXPECT_EQ(RaisedBy([&] { invoke("Echo", nullptr, 4 | 16 | 32); }).className, "ArgumentException");
    // With 256 alone the static Shout is found, although the coroutine's InvokeMember above does
    // not find it. Success shows as an empty exception text.
    EXPECT_EQ(RaisedBy([&] { invoke("Shout", reinterpret_cast<System_Object*>(Str("hi")), 256); }).Text(), "");
    EXPECT_EQ(RaisedBy([&] { invoke("Echo", nullptr, 256); }).className, "MissingMethodException") << "Echo is not public";
    // The name is checked before any lookup, so null gives an ArgumentNullException and not a
    // missing method.
    EXPECT_EQ(RaisedBy([&] { invoke(nullptr, nullptr); }).className, "ArgumentNullException");
    // One default binder.
    EXPECT_EQ(System_Type_get_DefaultBinder(nullptr), System_Type_get_DefaultBinder(nullptr));
}
}

namespace
{
// The texts the engine answers with when a script's class check fails: the file-name mismatch
// first, then an editor script, then by result.
TEST(ScriptClassChecks, EachResultHasItsMessage)
{
    struct Case
    {
        // The number the class check returned. Values without a text of their own, such as -9, get
        // the same message as -2.
        int result;
        bool editor;
        const char* message;
    };
    const Case cases[] = {
        {-3, false, "Can't add script behaviour Probe. The scripts file name does not match the name of the class defined in the script!"},
        {-3, true, "Can't add script behaviour Probe. The scripts file name does not match the name of the class defined in the script!"},
        {-4, true, "Can't add script behaviour Probe because it is an editor script. To attach a script it needs to be outside the 'Editor' folder."},
        {-5, false, "Can't add script behaviour Probe. The script can't be an interface!"},
        {-4, false, "Can't add script behaviour Probe. The script class can't be abstract!"},
        {-1, false, "Script Probe has not finished compilation yet. Please wait until compilation of the script has finished and try again."},
        {-6, false, "Can't add script behaviour Probe. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour Probe. The script needs to derive from MonoBehaviour!"},
        {-9, false, "Can't add script behaviour Probe. The script needs to derive from MonoBehaviour!"},
    };
    // The order of the checks shows where two reasons apply: -3 with the editor flag still reports
    // the file name, while -4 with it reports the editor script and not the abstract class.
    for (const Case& c : cases)
        EXPECT_EQ(ScriptClassCheckMessage(c.result, c.editor, "Probe"), c.message) << c.result << (c.editor ? " editor" : "");
}

using ScriptAdding = EngineApiTest;

// Adding a script component through the API: its script's class is checked, then the most basic
// class of its chain that forbids several instances against the scripts already there.
TEST_F(ScriptAdding, TheClassCheckAndTheDisallowMultipleRuleRefuseWithTheirMessages)
{
    // Takes the managed route a script would take, so a refusal shows up as a null result and a
    // logged line, not as an error string.
    auto addByType = [](PalvoEngine_GameObject* go, int32_t type) {
        return PalvoEngine_GameObject_AddComponent_Type(go, As<System_Type>(TypeObject(type)), nullptr);
    };
    namespace ids = kovra::ids;
    struct Case
    {
        const char* what;
        std::vector<int32_t> present;  // scripts added first
        int32_t added;
        // A refusal names the script that is already there, which need not be the class that
        // forbids: with OnlyOneDerived present and OnlyOneBase added, the message names
        // OnlyOneDerived and a second line gives the limiting class.
        const char* refused;  // the logged reason, "" when the script is added
    };
    const Case cases[] = {
        {"a second script that forbids several", {ids::kType_ScriptTests_OnlyOneBase}, ids::kType_ScriptTests_OnlyOneBase,
         "Can't add 'OnlyOneBase' to Host because a 'OnlyOneBase' is already added to the game object!"},
        {"a derived script present, the forbidding base added", {ids::kType_ScriptTests_OnlyOneDerived}, ids::kType_ScriptTests_OnlyOneBase,
         "Can't add 'OnlyOneBase' to Host because a 'OnlyOneDerived' is already added to the game object!\nA GameObject can only contain one "
         "'OnlyOneBase' component."},
        {"a class below the forbidding ones, their base present", {ids::kType_ScriptTests_OnlyOneBase}, ids::kType_ScriptTests_OnlyOneBelow,
         "Can't add 'OnlyOneBelow' to Host because a 'OnlyOneBase' is already added to the game object!"},
        {"a forbidding script next to an unrelated one", {ids::kType_ScriptTests_PlainScript}, ids::kType_ScriptTests_OnlyOneBase, ""},
        {"a second script that forbids nothing", {ids::kType_ScriptTests_PlainScript}, ids::kType_ScriptTests_PlainScript, ""},
        {"an abstract script", {}, ids::kType_ScriptTests_AbstractBehaviour, "Can't add script behaviour AbstractBehaviour. The script class can't be abstract!"},
        {"a generic script", {}, ids::kType_ScriptTests_GenericBehaviour_1,
         "Can't add script behaviour GenericBehaviour`1. Generic MonoBehaviours are not supported!"},
    };
    for (const Case& c : cases)
    {
        // A new host for each case, since scripts added for one case would count against the next.
        auto* host = Wrapper<PalvoEngine_GameObject>(NewGameObject("Host"));
        // Adding the scripts of the setup has to succeed. If one were refused, the rule under test
        // would have nothing to compare against, so the test stops here.
        for (int32_t type : c.present)
            ASSERT_NE(addByType(host, type), nullptr) << c.what;
        // Cleared after the setup and before the add under test, so the count of one line below
        // belongs to that add.
        LoggedLines().clear();
        PalvoEngine_Component* added = addByType(host, c.added);
        // Checks both outcomes in one comparison: a component must be missing exactly when a
        // reason is expected.
        EXPECT_EQ(added == nullptr, c.refused[0] != '\0') << c.what;
        if (c.refused[0] != '\0')
        {
            // Fatal, because the next line reads the first entry and would run past the end of an
            // empty list.
            ASSERT_EQ(LoggedLines().size(), 1u) << c.what;
            EXPECT_EQ(LoggedLines()[0].message, c.refused) << c.what;
        }
        else
            EXPECT_TRUE(LoggedLines().empty()) << c.what;
    }
}

// Classes the managed AddComponent never plans, asked for by the engine with the script class: a
// ScriptableObject, an interface, a script whose name is not its class's, an editor script.
TEST_F(ScriptAdding, ScriptsThatAreNoBehaviourOrMisnamedAreRefused)
{
    namespace ids = kovra::ids;
    struct Case
    {
        const char* what;
        int32_t type;
        const char* name;  // the script's own name, null to keep its class's
        // Set on the script object and not on the class, so an ordinary runtime class can be
        // presented as an editor script. The flag wins over the abstract class in the last case.
        bool editor;
        const char* refused;
    };
    const Case cases[] = {
        {"a ScriptableObject", ids::kType_ScriptTests_NoteAsset, nullptr, false,
         "Can't add script behaviour NoteAsset. The script needs to derive from MonoBehaviour!"},
        {"an interface", ids::kType_ScriptTests_IProbeInterface, nullptr, false, "Can't add script behaviour IProbeInterface. The script can't be an interface!"},
        {"a script named otherwise", ids::kType_ScriptTests_EditModeDerived, "Renamed", false,
         "Can't add script behaviour Renamed. The scripts file name does not match the name of the class defined in the script!"},
        {"an abstract editor script", ids::kType_ScriptTests_AbstractBehaviour, nullptr, true,
         "Can't add script behaviour AbstractBehaviour because it is an editor script. To attach a script it needs to be outside the 'Editor' folder."},
    };
    for (const Case& c : cases)
    {
        KovraClass* klass = ClassOf(c.type);
        // The script object is made by hand so that its name and its editor flag can be changed
        // before the engine's class check reads them.
        MonoScript* script = MonoScript::CreateForClass(klass);
        ASSERT_NE(script, nullptr) << c.what;
        // Giving the script its class's own name avoids the file-name mismatch, which is reported
        // before the other reasons and would hide them.
        script->SetName(c.name != nullptr ? c.name : ScriptingClassGetName(klass));
        script->m_IsEditorScript = c.editor;
        // The engine looks the script up by class. If it found another object, the name and the
        // flag set above would have no effect on the check.
        ASSERT_EQ(FindMonoScriptForClass(klass), script) << c.what;
        Palvo::GameObject* host = NewGameObject("Host");
        std::string error;
        // This route returns the reason through the string and not through the log, so the text is
        // compared directly.
        EXPECT_EQ(AddComponentWithRequirements(*host, MonoBehaviour::kClassID, klass, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.refused) << c.what;
        // A refusal must leave the host as it was, with no half-added behaviour on it.
        EXPECT_EQ(host->GetComponentCount(), 1) << c.what << ": only the transform";
        // Removes the changed script, so that a later lookup for the same class does not find one
        // that is renamed or flagged as an editor script; AbstractBehaviour is used by the test
        // above as well.
        DestroyObjectImmediate(script);
    }
}
}
