// Hand-written translated code of mscorlib's reflection objects and value markers.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "Managed/mscorlib/Collections.h"
#include "libkovra/vm/Exception.h"

using namespace kovra::vm::translated;

void System_Reflection_MonoEvent__ctor(System_Reflection_MonoEvent*, const KovraMethodInfo*) {}
void System_Reflection_MonoProperty__ctor(System_Reflection_MonoProperty*, const KovraMethodInfo*) {}
void System_Reflection_MonoCMethod__ctor(System_Reflection_MonoCMethod*, const KovraMethodInfo*) {}
void System_Reflection_MonoGenericMethod__ctor(System_Reflection_MonoGenericMethod*, const KovraMethodInfo*) {}
void System_Reflection_MonoGenericCMethod__ctor(System_Reflection_MonoGenericCMethod*, const KovraMethodInfo*) {}

void System_DBNull__ctor(System_DBNull*, const KovraMethodInfo*) {}

void System_DBNull__cctor(const KovraMethodInfo*)
{
    KovraClass* klass = ClassOf(kovra::ids::kType_System_DBNull);
    auto* value = As<System_DBNull>(NewObjectOfClass(klass));
    System_DBNull__ctor(value, MethodOf(kovra::ids::kMethod_System_DBNull__ctor));
    static_cast<System_DBNull_StaticFields*>(klass->staticFields)->Value = value;
}

void System_Reflection_Missing__ctor(System_Reflection_Missing*, const KovraMethodInfo*) {}

void System_Reflection_Missing__cctor(const KovraMethodInfo*)
{
    KovraClass* klass = ClassOf(kovra::ids::kType_System_Reflection_Missing);
    auto* value = As<System_Reflection_Missing>(NewObjectOfClass(klass));
    System_Reflection_Missing__ctor(value, MethodOf(kovra::ids::kMethod_System_Reflection_Missing__ctor));
    static_cast<System_Reflection_Missing_StaticFields*>(klass->staticFields)->Value = value;
}

void System_Reflection_TargetException__ctor_0(System_Reflection_TargetException* __this, const KovraMethodInfo*)
{
    System_Exception__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_Exception__ctor_0));
}

void System_Reflection_TargetException__ctor_String(System_Reflection_TargetException* __this, System_String* message, const KovraMethodInfo*)
{
    System_Exception__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_Exception__ctor_String));
}

void System_Reflection_CustomAttributeData__ctor_ConstructorInfo_Object_Object(System_Reflection_CustomAttributeData* __this,
                                                                                System_Reflection_ConstructorInfo* ctorInfo,
                                                                                System_Object* ctorArgs, System_Object* namedArgs,
                                                                                const KovraMethodInfo*)
{
    __this->ctorInfo = ctorInfo;
    __this->ctorArgs = ctorArgs;
    __this->namedArgs = namedArgs;
}

// ---- invoking a method by name --------------------------------------------------------------------

namespace reflection_invoke
{
using namespace kovra::mscorlib;

constexpr int32_t kIgnoreCase = 1, kInstance = 4, kStatic = 8, kPublic = 16, kLookupMask = 0xFF, kInvokeMethod = 256;

// TypeCode values of the primitives.
enum : int32_t { kChar = 4, kSByte = 5, kByte = 6, kInt16 = 7, kUInt16 = 8, kInt32 = 9, kUInt32 = 10, kInt64 = 11, kUInt64 = 12, kSingle = 13, kDouble = 14 };

System_Type* TypeOfObject(System_Object* o)
{
    return System_Object_GetTypeObject(o, MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
}

int32_t TypeCodeOf(System_Type* t)
{
    return System_Type_GetLibraryTypeCode(t, MethodOf(kovra::ids::kMethod_System_Type_GetLibraryTypeCode));
}

bool IsPrimitive(System_Type* t)
{
    return System_MonoType_TestPrimitive(As<System_MonoType>(t), MethodOf(kovra::ids::kMethod_System_MonoType_TestPrimitive));
}

bool IsAssignable(System_Type* to, System_Type* from)
{
    return System_Type_TestAssignable(to, from, MethodOf(kovra::ids::kMethod_System_Type_TestAssignable));
}

bool IsValueType(System_Type* t)
{
    auto* valueType = As<System_Type>(TypeObject(kovra::ids::kType_System_ValueType));
    auto* enumType = As<System_Type>(TypeObject(kovra::ids::kType_System_Enum));
    return t != enumType && System_Type_TestSubclass(t, valueType, false, MethodOf(kovra::ids::kMethod_System_Type_TestSubclass));
}

// The class library's widening conversions between primitive type codes.
bool Widens(int32_t from, int32_t to)
{
    switch (from)
    {
    case kChar: return to == kUInt16 || to == kInt32 || to == kUInt32 || to == kInt64 || to == kUInt64 || to == kSingle || to == kDouble;
    case kSByte: return to == kInt16 || to == kInt32 || to == kInt64 || to == kSingle || to == kDouble;
    case kByte: return to == kChar || (to >= kInt16 && to <= kDouble);
    case kInt16: return to == kInt32 || to == kInt64 || to == kSingle || to == kDouble;
    case kUInt16: return to == kChar || (to >= kInt32 && to <= kDouble);
    case kInt32: return to == kInt64 || to == kSingle || to == kDouble;
    case kUInt32: return to == kInt64 || to == kUInt64 || to == kSingle || to == kDouble;
    case kInt64: case kUInt64: return to == kSingle || to == kDouble;
    case kSingle: return to == kDouble;
    default: return false;
    }
}

bool WidensTo(System_Type* parameter, System_Type* argument)
{
    return IsPrimitive(parameter) && IsPrimitive(argument) && Widens(TypeCodeOf(argument), TypeCodeOf(parameter));
}

// How an argument fits a parameter: not at all, by widening a primitive, or as it is.
enum Fit { kNoFit = 0, kWidened = 1, kAsItIs = 2 };

Fit FitOf(System_Object* argument, System_Type* parameter)
{
    if (!argument) return IsValueType(parameter) ? kNoFit : kAsItIs;
    System_Type* type = TypeOfObject(argument);
    if (IsAssignable(parameter, type)) return kAsItIs;
    return WidensTo(parameter, type) ? kWidened : kNoFit;
}

System_Type* ParameterType(KovraArray* parameters, int32_t i)
{
    return LoadElement<System_Reflection_ParameterInfo*>(parameters, i)->ClassImpl;
}

KovraArray* ParametersOf(System_Reflection_MethodBase* method)
{
    using GetParameters = KovraArray* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<GetParameters>(reinterpret_cast<KovraObject*>(method), kovra::ids::kSlot_System_Reflection_MethodBase_GetParameters);
    return call.function(call.receiver, call.method);
}

// 1 when every parameter of a is at least as specific as b's (a's type assignable to b's) and
// one is more; -1 the other way round; 0 when neither or both.
int32_t CompareSpecificity(KovraArray* a, KovraArray* b)
{
    bool aMore = false, bMore = false;
    for (uint32_t i = 0; i < a->length; ++i)
    {
        System_Type* pa = ParameterType(a, int32_t(i));
        System_Type* pb = ParameterType(b, int32_t(i));
        if (System_Type_SameTypeRecord(pa, pb, MethodOf(kovra::ids::kMethod_System_Type_SameTypeRecord))) continue;
        if (IsAssignable(pb, pa) || WidensTo(pb, pa)) aMore = true;
        else if (IsAssignable(pa, pb) || WidensTo(pa, pb)) bMore = true;
        else return 0;
    }
    return aMore == bMore ? 0 : aMore ? 1 : -1;
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}

System_String* LiteralText(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// "Method 'Namespace.Type.name' not found."
[[noreturn]] void RaiseMissingMethod(System_MonoType* type, System_String* name)
{
    System_String* typeName = System_MonoType_FormatTypeName(type, true, false, MethodOf(kovra::ids::kMethod_System_MonoType_FormatTypeName));
    System_String* text = Concat(LiteralText(kovra::ids::kLiteral_MethodNotFoundStart), typeName);
    text = Concat(Concat(text, LiteralText(kovra::ids::kLiteral_MemberSeparator)), name);
    text = Concat(text, LiteralText(kovra::ids::kLiteral_MethodNotFoundEnd));
    auto* e = As<System_MissingMethodException>(NewObject(kovra::ids::kType_System_MissingMethodException));
    System_MissingMethodException__ctor_String(e, text, MethodOf(kovra::ids::kMethod_System_MissingMethodException__ctor_String));
    Raise(reinterpret_cast<KovraObject*>(e));
}
}

using namespace reflection_invoke;

void System_Reflection_Binder__ctor(System_Reflection_Binder* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

void System_Reflection_DefaultBinder__ctor(System_Reflection_DefaultBinder* __this, const KovraMethodInfo*)
{
    System_Reflection_Binder__ctor(__this, MethodOf(kovra::ids::kMethod_System_Reflection_Binder__ctor));
}

// One binder for the process, made on first use.
System_Reflection_DefaultBinder* System_Reflection_DefaultBinder_get_Instance(const KovraMethodInfo*)
{
    auto* statics = StaticFields<System_Reflection_DefaultBinder_StaticFields>(ClassOf(kovra::ids::kType_System_Reflection_DefaultBinder));
    System_Reflection_DefaultBinder* current = __atomic_load_n(&statics->s_Instance, __ATOMIC_ACQUIRE);
    if (current) return current;
    auto* made = As<System_Reflection_DefaultBinder>(NewObject(kovra::ids::kType_System_Reflection_DefaultBinder));
    System_Reflection_DefaultBinder__ctor(made, MethodOf(kovra::ids::kMethod_System_Reflection_DefaultBinder__ctor));
    if (__atomic_compare_exchange_n(&statics->s_Instance, &current, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return made;
    return current;
}

System_Reflection_Binder* System_Type_get_DefaultBinder(const KovraMethodInfo*)
{
    return System_Reflection_DefaultBinder_get_Instance(MethodOf(kovra::ids::kMethod_System_Reflection_DefaultBinder_get_Instance));
}

// The method whose parameters take the arguments: those that take them as they are before those
// that need a primitive widened, then the most specific parameter types, then the most derived
// declaring type (a method hiding one of its base). Widened arguments are replaced in a new array.
System_Reflection_MethodBase* System_Reflection_DefaultBinder_BindToMethod(System_Reflection_DefaultBinder* __this, int32_t, KovraArray* match,
                                                                          KovraArray** args, KovraArray*, System_Globalization_CultureInfo* culture,
                                                                          KovraArray*, System_Object** state, const KovraMethodInfo*)
{
    *state = nullptr;
    KovraArray* given = *args;
    const uint32_t count = given ? given->length : 0;
    System_Reflection_MethodBase* chosen = nullptr;
    KovraArray* chosenParameters = nullptr;
    Fit chosenFit = kNoFit;
    bool ambiguous = false;
    for (uint32_t m = 0; match && m < match->length; ++m)
    {
        auto* candidate = LoadElement<System_Reflection_MethodBase*>(match, m);
        if (!candidate) continue;
        KovraArray* parameters = ParametersOf(candidate);
        if ((parameters ? parameters->length : 0) != count) continue;
        Fit fit = kAsItIs;
        for (uint32_t i = 0; i < count && fit != kNoFit; ++i)
        {
            const Fit one = FitOf(LoadElement<System_Object*>(given, i), ParameterType(parameters, int32_t(i)));
            if (one < fit) fit = one;
        }
        if (fit == kNoFit || fit < chosenFit) continue;
        if (fit > chosenFit || !chosen)
        {
            chosen = candidate;
            chosenParameters = parameters;
            chosenFit = fit;
            ambiguous = false;
            continue;
        }
        const int32_t order = count ? CompareSpecificity(parameters, chosenParameters) : 0;
        if (order < 0) continue;
        if (order > 0)
        {
            chosen = candidate;
            chosenParameters = parameters;
            ambiguous = false;
            continue;
        }
        ambiguous = true;
    }
    if (!chosen) return nullptr;
    if (ambiguous)
    {
        auto* e = As<System_Reflection_AmbiguousMatchException>(NewObject(kovra::ids::kType_System_Reflection_AmbiguousMatchException));
        System_Reflection_AmbiguousMatchException__ctor_String(e, LiteralText(kovra::ids::kLiteral_AmbiguousMatch),
                                                               MethodOf(kovra::ids::kMethod_System_Reflection_AmbiguousMatchException__ctor_String));
        Raise(reinterpret_cast<KovraObject*>(e));
    }
    if (chosenFit == kWidened)
    {
        KovraArray* converted = NewArray(ClassOf(kovra::ids::kType_System_Object), int32_t(count));
        for (uint32_t i = 0; i < count; ++i)
        {
            System_Object* argument = LoadElement<System_Object*>(given, i);
            System_Type* parameter = ParameterType(chosenParameters, int32_t(i));
            if (FitOf(argument, parameter) == kWidened)
            {
                using ChangeType = System_Object* (*)(void*, System_Object*, System_Type*, System_Globalization_CultureInfo*, const KovraMethodInfo*);
                auto call = VirtualCall<ChangeType>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_System_Reflection_Binder_ChangeType);
                argument = call.function(call.receiver, argument, parameter, culture, call.method);
            }
            StoreReference(converted, i, reinterpret_cast<KovraObject*>(argument));
        }
        *args = converted;
    }
    return chosen;
}

namespace reflection_invoke
{
// The boxed primitive as a double, an unsigned 64-bit or a signed 64-bit value, by its type code.
struct Number
{
    double real;
    uint64_t unsignedValue;
    int64_t signedValue;
};

Number ReadNumber(System_Object* value, int32_t code)
{
    const void* data = reinterpret_cast<KovraObject*>(value) + 1;
    Number n{};
    switch (code)
    {
    case kChar: n.unsignedValue = *static_cast<const char16_t*>(data); break;
    case kSByte: n.signedValue = *static_cast<const int8_t*>(data); break;
    case kByte: n.unsignedValue = *static_cast<const uint8_t*>(data); break;
    case kInt16: n.signedValue = *static_cast<const int16_t*>(data); break;
    case kUInt16: n.unsignedValue = *static_cast<const uint16_t*>(data); break;
    case kInt32: n.signedValue = *static_cast<const int32_t*>(data); break;
    case kUInt32: n.unsignedValue = *static_cast<const uint32_t*>(data); break;
    case kInt64: n.signedValue = *static_cast<const int64_t*>(data); break;
    case kUInt64: n.unsignedValue = *static_cast<const uint64_t*>(data); break;
    case kSingle: n.real = *static_cast<const float*>(data); break;
    default: n.real = *static_cast<const double*>(data); break;
    }
    return n;
}
}

// Widens a boxed primitive to the parameter's primitive type; anything else is refused.
System_Object* System_Reflection_DefaultBinder_ChangeType(System_Reflection_DefaultBinder*, System_Object* value, System_Type* type,
                                                          System_Globalization_CultureInfo*, const KovraMethodInfo*)
{
    if (!value || !type || !WidensTo(type, TypeOfObject(value))) RaiseArgument(kNoText, kovra::ids::kLiteral_NoWidening);
    const int32_t from = TypeCodeOf(TypeOfObject(value));
    const int32_t to = TypeCodeOf(type);
    const Number n = ReadNumber(value, from);
    const bool isSigned = from == kSByte || from == kInt16 || from == kInt32 || from == kInt64;
    const bool isReal = from == kSingle || from == kDouble;
    switch (to)
    {
    case kChar: { const char16_t v = char16_t(n.unsignedValue); return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_Char), v)); }
    case kInt16: { const int16_t v = int16_t(isSigned ? n.signedValue : int64_t(n.unsignedValue)); return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_Int16), v)); }
    case kUInt16: { const uint16_t v = uint16_t(n.unsignedValue); return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_UInt16), v)); }
    case kInt32: { const int32_t v = int32_t(isSigned ? n.signedValue : int64_t(n.unsignedValue)); return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_Int32), v)); }
    case kUInt32: { const uint32_t v = uint32_t(n.unsignedValue); return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_UInt32), v)); }
    case kInt64: { const int64_t v = isSigned ? n.signedValue : int64_t(n.unsignedValue); return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_Int64), v)); }
    case kUInt64: { const uint64_t v = n.unsignedValue; return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_UInt64), v)); }
    case kSingle:
    {
        const float v = isReal ? float(n.real) : isSigned ? float(n.signedValue) : float(n.unsignedValue);
        return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_Single), v));
    }
    default:
    {
        const double v = isReal ? n.real : isSigned ? double(n.signedValue) : double(n.unsignedValue);
        return As<System_Object>(BoxValue(ClassOf(kovra::ids::kType_System_Double), v));
    }
    }
}

KovraArray* System_Reflection_MonoMethod_GetParameters(System_Reflection_MonoMethod* __this, const KovraMethodInfo*)
{
    return System_Reflection_MonoMethod_ListParameters(NullCheck(__this)->mhandle, __this, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_ListParameters));
}

KovraArray* System_Reflection_MonoCMethod_GetParameters(System_Reflection_MonoCMethod* __this, const KovraMethodInfo*)
{
    return System_Reflection_MonoMethod_ListParameters(NullCheck(__this)->mhandle, __this, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_ListParameters));
}

// An exception raised by the invoked method travels inside a TargetInvocationException.
System_Object* System_Reflection_MonoMethod_Invoke(System_Reflection_MonoMethod* __this, System_Object* obj, int32_t, System_Reflection_Binder*,
                                                   KovraArray* parameters, System_Globalization_CultureInfo*, const KovraMethodInfo*)
{
    System_Exception* failed = nullptr;
    System_Object* result = nullptr;
    try
    {
        result = System_Reflection_MonoMethod_InvokeReflected(NullCheck(__this), obj, parameters, &failed,
                                                              MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_InvokeReflected));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        auto* e = As<System_Reflection_TargetInvocationException>(NewObject(kovra::ids::kType_System_Reflection_TargetInvocationException));
        System_Reflection_TargetInvocationException__ctor(e, As<System_Exception>(raised.exception()),
                                                          MethodOf(kovra::ids::kMethod_System_Reflection_TargetInvocationException__ctor));
        Raise(reinterpret_cast<KovraObject*>(e));
    }
    if (failed) Raise(reinterpret_cast<KovraObject*>(failed));
    return result;
}

void System_Reflection_TargetInvocationException__ctor(System_Reflection_TargetInvocationException* __this, System_Exception* inner, const KovraMethodInfo*)
{
    System_Exception__ctor_String_Exception(__this, LiteralText(kovra::ids::kLiteral_TargetInvocation), inner,
                                            MethodOf(kovra::ids::kMethod_System_Exception__ctor_String_Exception));
}

void System_Reflection_AmbiguousMatchException__ctor_0(System_Reflection_AmbiguousMatchException* __this, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, LiteralText(kovra::ids::kLiteral_AmbiguousMatch), MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

void System_Reflection_AmbiguousMatchException__ctor_String(System_Reflection_AmbiguousMatchException* __this, System_String* message, const KovraMethodInfo*)
{
    System_SystemException__ctor_String(__this, message, MethodOf(kovra::ids::kMethod_System_SystemException__ctor_String));
}

// Only the invoke-method operation is built: the methods of that name the lookup flags select
// (no lookup flags: public instance and static ones), bound by the binder (the default binder
// when none is given), then invoked on the target.
System_Object* System_MonoType_InvokeMember(System_MonoType* __this, System_String* name, int32_t invokeAttr, System_Reflection_Binder* binder,
                                            System_Object* target, KovraArray* args, KovraArray* modifiers, System_Globalization_CultureInfo* culture,
                                            KovraArray* namedParameters, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!name) RaiseArgumentNullNamed(kovra::ids::kLiteral_ParameterName);
    if ((invokeAttr & kInvokeMethod) == 0) RaiseArgument(kovra::ids::kLiteral_ParameterInvokeAttr, kovra::ids::kLiteral_InvokeOperationRequired);
    if (namedParameters && namedParameters->length > 0) RaiseNotSupported(kovra::ids::kLiteral_NamedParametersUnsupported);
    if ((invokeAttr & kLookupMask) == 0) invokeAttr |= kInstance | kPublic | kStatic;
    KovraArray* methods = System_MonoType_ListMethods(__this, name, invokeAttr & kLookupMask, (invokeAttr & kIgnoreCase) != 0, __this,
                                                      MethodOf(kovra::ids::kMethod_System_MonoType_ListMethods));
    if (!binder) binder = System_Type_get_DefaultBinder(MethodOf(kovra::ids::kMethod_System_Type_get_DefaultBinder));
    System_Object* state = nullptr;
    KovraArray* arguments = args;
    using BindToMethod = System_Reflection_MethodBase* (*)(void*, int32_t, KovraArray*, KovraArray**, KovraArray*, System_Globalization_CultureInfo*,
                                                           KovraArray*, System_Object**, const KovraMethodInfo*);
    auto bind = VirtualCall<BindToMethod>(reinterpret_cast<KovraObject*>(binder), kovra::ids::kSlot_System_Reflection_Binder_BindToMethod);
    System_Reflection_MethodBase* chosen = bind.function(bind.receiver, invokeAttr, methods, &arguments, modifiers, culture, namedParameters, &state, bind.method);
    if (!chosen) RaiseMissingMethod(__this, name);
    auto* method = CastClass<System_Reflection_MethodInfo>(reinterpret_cast<KovraObject*>(chosen), ClassOf(kovra::ids::kType_System_Reflection_MethodInfo));
    using Invoke = System_Object* (*)(void*, System_Object*, int32_t, System_Reflection_Binder*, KovraArray*, System_Globalization_CultureInfo*,
                                      const KovraMethodInfo*);
    auto invoke = VirtualCall<Invoke>(reinterpret_cast<KovraObject*>(method), kovra::ids::kSlot_System_Reflection_MethodInfo_Invoke);
    return invoke.function(invoke.receiver, target, invokeAttr, binder, arguments, culture, invoke.method);
}
