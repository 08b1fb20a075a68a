#pragma once
// The facade over the managed runtime: the only engine code that includes the runtime's C API.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Hooks/ScriptingTypes.h"

enum ScriptingMethodSearchFlags : int
{
    kScriptingInstanceMethodsOnly = 1,
    kScriptingStaticMethodsOnly = 2,
    kScriptingNoParametersOnly = 4,
    kScriptingDoNotSearchBase = 8,
};

// The first method of that name declared by the class (then by each base unless flag 8) whose
// parameter count is `count` (-1: any); generic method definitions are skipped.
const ScriptingMethod* ScriptingFindMethodWithFlags(ScriptingClass* klass, const char* name, int count, int flags);
const ScriptingMethod* ScriptingFindMethod(ScriptingClass* klass, const char* name, int count);
ScriptingClass* ScriptingClassFromName(const ScriptingImage* image, const char* namespaze, const char* name);
bool ScriptingClassIsSubclassOf(ScriptingClass* klass, ScriptingClass* parent);
const char* ScriptingClassGetName(ScriptingClass* klass);
const char* ScriptingClassGetNamespace(ScriptingClass* klass);
ScriptingClass* ScriptingArrayClassOf(ScriptingClass* elementClass);
// The bytes an element of this class takes in an array: 0 void, 1, 2, 4 or 8 for primitives, 8 for
// every reference, a value type's fields, an enum's underlying type; -1 when it cannot be one.
int32_t ScriptingClassGetArrayElementSize(ScriptingClass* klass);

// Null gives ""; a lone surrogate is written as its own three-byte sequence.
std::string ScriptingStringToUtf8(ScriptingString* string);
ScriptingString* ScriptingStringNew(const char* utf8);

// The new object without its constructor; null when the class is null or allocation raised.
KovraObject* ScriptingObjectNew(ScriptingClass* klass);

// Raise a managed exception from native code; messages are cut at 5,119 characters. None returns.
// The class of ScriptingRaiseExceptionV is the core library's.
[[noreturn]] void ScriptingRaiseExceptionV(const char* namespaze, const char* name, const char* format, va_list args);
[[noreturn]] void ScriptingRaisePalvoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseNullReference(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// System.NullReferenceException with an empty message; the object is not consulted.
[[noreturn]] void ScriptingRaiseNullReferenceForObject(ScriptingObject* object);
// Raises an exception a managed call ended with again, into the calling script.
[[noreturn]] void ScriptingRaiseExceptionObject(KovraObject* exception);
template<class T>
T* ScriptingCheckNotNull(T* pointer)
{
    if (pointer == nullptr)
        ScriptingRaiseNullReference("(null)");
    return pointer;
}
// The message a raise of that format would carry (the cut included).
std::string ScriptingFormatExceptionMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

void ScriptingAddInternalCallUnchecked(const char* name, const void* function);

// Class, method, field and type queries: single forwards to the runtime.
const ScriptingImage* ScriptingClassGetImage(ScriptingClass* klass);
const char* ScriptingClassGetAssemblyName(ScriptingClass* klass);
ScriptingClass* ScriptingClassGetParent(ScriptingClass* klass);
ScriptingClass* ScriptingClassGetNestingClass(ScriptingClass* klass);
// Hierarchy only: the class itself or one of its bases.
bool ScriptingClassHasParent(ScriptingClass* klass, ScriptingClass* parent);
bool ScriptingClassIsValueType(ScriptingClass* klass);
bool ScriptingClassIsEnum(ScriptingClass* klass);
bool ScriptingClassIsAbstract(ScriptingClass* klass);
bool ScriptingClassIsInterface(ScriptingClass* klass);
bool ScriptingClassIsGenericDefinition(ScriptingClass* klass);
bool ScriptingClassIsGenericInstance(ScriptingClass* klass);
uint32_t ScriptingClassGetFlags(ScriptingClass* klass);
uint32_t ScriptingClassGetInstanceSize(ScriptingClass* klass);
uint32_t ScriptingClassGetElementSize(ScriptingClass* arrayClass);
const ScriptingType* ScriptingClassGetType(ScriptingClass* klass);
const ScriptingType* ScriptingClassGetElementType(ScriptingClass* klass);
ScriptingClass* ScriptingClassGetArrayClass(ScriptingClass* elementClass, uint32_t rank);
// Appends what the class itself declares, in declaration order.
void ScriptingClassGetMethods(ScriptingClass* klass, std::vector<const ScriptingMethod*>& out);
void ScriptingClassGetFields(ScriptingClass* klass, std::vector<const ScriptingField*>& out);
const ScriptingField* ScriptingClassGetFieldByName(ScriptingClass* klass, const char* name);
// "List`1" of the core library, and its items array (its second field).
bool ScriptingClassIsGenericList(ScriptingClass* klass);
const ScriptingField* ScriptingGenericListItemsField(ScriptingClass* klass);
// A List<T>'s _items, _size and _version in one walk over its fields; nulls for anything else.
void ScriptingGenericListFields(ScriptingClass* klass, const ScriptingField** items, const ScriptingField** size, const ScriptingField** version);
inline ScriptingClass* ScriptingClassFromRecord(ScriptingClass* record) { return record; }
ScriptingClass* ScriptingClassFromType(const ScriptingType* type);
// The System.Type of a class (one per type), and the class a System.Type stands for; null for null.
KovraObject* ScriptingClassGetTypeObject(ScriptingClass* klass);
ScriptingClass* ScriptingTypeObjectGetClass(KovraObject* typeObject);
ScriptingClass* ScriptingTypeGetClassOrElementClass(const ScriptingType* type);
int ScriptingTypeGetTypeCode(const ScriptingType* type);
// Newly allocated; free with kovra_release_memory through ScriptingFreeName.
char* ScriptingTypeGetName(const ScriptingType* type);
void ScriptingFreeName(char* name);

const char* ScriptingMethodGetName(const ScriptingMethod* method);
ScriptingClass* ScriptingMethodGetClass(const ScriptingMethod* method);
const ScriptingType* ScriptingMethodGetReturnType(const ScriptingMethod* method);
int ScriptingMethodGetParamCount(const ScriptingMethod* method);
// Null when the index is not below the count.
const ScriptingType* ScriptingMethodGetParamType(const ScriptingMethod* method, int index);
bool ScriptingMethodIsInstance(const ScriptingMethod* method);
// Whether the class, method or field carries an attribute of the attribute class (or derived from
// it); false for a null argument.
bool ScriptingClassHasAttribute(ScriptingClass* klass, ScriptingClass* attributeClass);
bool ScriptingMethodHasAttribute(const ScriptingMethod* method, ScriptingClass* attributeClass);
bool ScriptingFieldHasAttribute(ScriptingClass* klass, const ScriptingField* field, ScriptingClass* attributeClass);
inline const ScriptingMethod* ScriptingMethodFromRecord(const ScriptingMethod* record) { return record; }
// Null for a null class; any parameter count.
const ScriptingMethod* ScriptingFindMethodInHierarchy(ScriptingClass* klass, const char* name, int flags);
// The class, then each base alone, stopping before `stop` or the root.
const ScriptingMethod* ScriptingFindMethodBelowClass(const char* name, ScriptingClass* klass, ScriptingClass* stop);
// Walks to the bases while the class declares generic parameters and is not `stop`.
ScriptingClass* ScriptingClassSkipGenericDefinitions(ScriptingClass* klass, ScriptingClass* stop);

const char* ScriptingFieldGetName(const ScriptingField* field);
const ScriptingType* ScriptingFieldGetType(const ScriptingField* field);
ScriptingClass* ScriptingFieldGetParent(const ScriptingField* field);
int32_t ScriptingFieldGetOffset(const ScriptingField* field);
uint16_t ScriptingFieldGetFlags(const ScriptingField* field);
inline bool ScriptingFieldAttributesArePublic(uint16_t attributes) { return (attributes & 0xF) == 6; }
std::string FormatUnsupportedEnumFieldMessage(const ScriptingField* field);

// Objects and values.
ScriptingClass* ScriptingObjectGetClass(KovraObject* object);
const ScriptingMethod* ScriptingObjectGetVirtualMethod(KovraObject* object, const ScriptingMethod* method);
KovraObject* ScriptingValueBox(ScriptingClass* klass, void* value);
void* ScriptingObjectUnbox(KovraObject* object);
inline KovraObject* ScriptingNullObject() { return nullptr; }
// Runs ".ctor" of the object's class: the exception is dropped, handed back, or logged.
void ScriptingObjectRunDefaultConstructor(KovraObject* object);
void ScriptingObjectRunDefaultConstructorWithException(KovraObject* object, KovraObject** exception);
void ScriptingObjectConstruct(KovraObject* object);

ScriptingString* ScriptingStringNewWithLength(const char* utf8, int32_t byteCount);
// A managed string argument of an internal call.
struct ScriptingStringArg
{
    ScriptingString* string;
    bool IsNull() const { return string == nullptr; }
    std::string ToUtf8() const { return ScriptingStringToUtf8(string); }
    std::string ToStdString() const { return ToUtf8(); }
};

// Arrays; no operation checks the index.
ScriptingArray* ScriptingArrayNew(ScriptingClass* elementClass, int32_t elementSize, int32_t length);
int32_t GetScriptingArraySize(ScriptingArray* array);
int32_t ScriptingArrayLength(ScriptingArray* array);
void* ScriptingArrayElementAddress(ScriptingArray* array, int32_t index, int32_t elementSize);
KovraObject** ScriptingArrayRefElementAddress(ScriptingArray* array, int32_t index);
inline void ScriptingArraySetElement(ScriptingArray* array, int32_t index, KovraObject* value) { *ScriptingArrayRefElementAddress(array, index) = value; }
inline KovraObject* ScriptingArrayGetElement(ScriptingArray* array, int32_t index) { return *ScriptingArrayRefElementAddress(array, index); }
ScriptingArray* ScriptingArrayFromObjects(KovraObject* const* objects, int32_t count, ScriptingClass* elementClass);

// Invokes with the block's argument pointers as they are: the result, or null and the exception.
struct ScriptingArguments;
KovraObject* ScriptingMethodInvoke(const ScriptingMethod* method, KovraObject* target, ScriptingArguments& arguments, KovraObject** exception);

// GC handles and collection.
uint32_t ScriptingGCHandleNewPinned(KovraObject* object);
KovraObject* ScriptingGCHandleGetTarget(uint32_t handle);
void ScriptingGCHandleFree(uint32_t handle);
void ScriptingCollectGarbage();
inline int ScriptingCollectNothing() { return 0; }

// The walk that finds which objects of the filter class managed code reaches: from the statics and
// from root objects, reported in batches. The other managed threads stay stopped from Begin to End.
struct KovraReachabilityState;
typedef KovraReachabilityState ScriptingLivenessState;
typedef void (*ScriptingLivenessReport)(void** objects, int32_t count, void* userData);
typedef void (*ScriptingLivenessHook)();
ScriptingLivenessState* ScriptingLivenessBegin(ScriptingClass* filter, int32_t maxCount, ScriptingLivenessReport report, void* userData,
                                               ScriptingLivenessHook afterStart, ScriptingLivenessHook beforeStop);
void ScriptingLivenessFromRoot(KovraObject* root, ScriptingLivenessState* state);
void ScriptingLivenessFromStatics(ScriptingLivenessState* state);
void ScriptingLivenessEnd(ScriptingLivenessState* state);

// Domain and threads.
KovraDomainRecord* ScriptingGetCurrentDomain();
KovraObject* ScriptingGetCurrentThread();
KovraObject* ScriptingThreadAttach(KovraDomainRecord* domain);
void ScriptingThreadDetach(KovraObject* thread);
const ScriptingImage* ScriptingGetCorlib();
// Counted attachment for callbacks on foreign threads: four slots. Enter gives the managed thread
// (null: no free slot, not attached); leave is false for a thread that holds no slot.
KovraObject* ScriptingThreadAttachScopeEnter(KovraDomainRecord* domain);
bool ScriptingThreadAttachScopeLeave();
