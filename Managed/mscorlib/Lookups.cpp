// Hand-written translated code of the class library's lookups: string searches and pieces, the
// string builder's capacity and characters, delegates made from reflected methods, the reflection
// queries of types, methods, constructors and parameters, the exception's hresult and trace, and the
// stack trace of the calling thread.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace class_library_lookups
{
// The characters lie inline in the string object from start_char on, so this points into the
// object itself and is valid only as long as the string is. There is no null check and no bounds
// check: callers check the string first and keep their index below its length.
const char16_t* Units(System_String* s)
{
    return &s->start_char;
}

// The argument is a literal number from the kLiteral_ ids, not text; the Raise helpers and
// FrameText get their wording through here.
System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// Nothing is checked here: callers must ensure 0 <= start, 0 <= count and start + count <=
// s->length, or units beyond the string would be read. A count of 0 is allowed, even with start at
// the end.
System_String* Piece(System_String* s, int32_t start, int32_t count)
{
    return As<System_String>(NewStringUtf16(Units(s) + start, count));
}

// Works on single UTF-16 units against a fixed set of ranges, so the result does not depend on a
// culture. The range ends matter: 0x200A counts as white space while 0x200B, just after it, does
// not. Trim and the default mode of Split share this test, so a change here alters both.
bool IsWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

System_String* Empty()
{
    // A real unit gives the call a valid address to take, although the count of 0 asks for none of
    // it.
    const char16_t none = 0;
    return As<System_String>(NewStringUtf16(&none, 0));
}

bool Separates(KovraArray* separator, char16_t c)
{
    // A missing list and a list of length 0 mean the same thing. Without this line an empty list
    // would match no character, and Split would return the whole text as one piece.
    if (!separator || separator->length == 0) return IsWhiteSpace(c);
    for (uint32_t k = 0; k < separator->length; ++k)
        if (LoadElement<char16_t>(separator, k) == c) return true;
    return false;
}

// Being noreturn, this lets callers use the checked argument straight after the test without an
// else branch. NewObject is followed by an explicit constructor call, which sets the parameter
// name before the exception is raised.
[[noreturn]] void RaiseArgumentNull(int32_t parameter)
{
    auto* e = As<System_ArgumentNullException>(NewObject(kovra::ids::kType_System_ArgumentNullException));
    System_ArgumentNullException__ctor_String(e, Text(parameter), MethodOf(kovra::ids::kMethod_System_ArgumentNullException__ctor_String));
    Raise(e);
}

// The parameter literal is optional: a negative number, as in the calls that pass -1, gives the
// constructor a null parameter name. Zero still counts as a literal number, hence the test for >=
// 0.
[[noreturn]] void RaiseArgument(int32_t message, int32_t parameter)
{
    auto* e = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
    System_ArgumentException__ctor_String_String(e, Text(message), parameter >= 0 ? Text(parameter) : nullptr,
                                                 MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
    Raise(e);
}

// The argument order is the reverse of RaiseArgument: here the parameter name comes first and the
// message second, as the exception's own constructor takes them. Both are plain int32_t, so
// swapping them would compile unnoticed.
[[noreturn]] void RaiseOutOfRange(int32_t parameter, int32_t message)
{
    auto* e = As<System_ArgumentOutOfRangeException>(NewObject(kovra::ids::kType_System_ArgumentOutOfRangeException));
    System_ArgumentOutOfRangeException__ctor_String_String(e, Text(parameter), Text(message),
                                                           MethodOf(kovra::ids::kMethod_System_ArgumentOutOfRangeException__ctor_String_String));
    Raise(e);
}

// Where `value` starts in `s` at or after `from`, -1 when nowhere; an empty value is found at once.
int32_t Find(System_String* s, System_String* value, int32_t from)
{
    const int32_t n = s->length, m = value->length;
    // The bound keeps i + k inside s, so the inner loop needs no check of its own. With s of
    // length 5 and value of length 2 the last start tried is 3. When value is longer than what
    // remains from `from`, the loop is not entered and -1 is returned.
    for (int32_t i = from; i + m <= n; ++i)
    {
        int32_t k = 0;
        while (k < m && Units(s)[i + k] == Units(value)[k]) ++k;
        // With an empty value k and m are both 0, so the first i is returned. That holds for from
        // == n too, where the result is n, one past the last character.
        if (k == m) return i;
    }
    return -1;
}

// Each call yields a joined string, so code that builds text must keep the returned value; the
// arguments are not used as buffers to append to.
System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}

System_Type* TypeOfObject(KovraObject* o)
{
    return System_Object_GetTypeObject(reinterpret_cast<System_Object*>(o), MethodOf(kovra::ids::kMethod_System_Object_GetTypeObject));
}

// NullCheck comes before the cast, so a null type is dealt with here and the callers that go
// through Mono need no check of their own.
System_MonoType* Mono(System_Type* t)
{
    return As<System_MonoType>(NullCheck(t));
}

bool SameType(System_Type* a, System_Type* b)
{
    // Two different objects can stand for the same type, so the records are compared when the
    // pointers differ. That comparison runs only with both non-null; a null equals only another
    // null.
    return a == b || (a && b && System_Type_SameTypeRecord(a, b, MethodOf(kovra::ids::kMethod_System_Type_SameTypeRecord)));
}

// The record of a reflected method or constructor: both keep it first.
intptr_t RecordOf(System_Reflection_MethodBase* m)
{
    // The cast is unchecked and serves constructors as well as methods, so it rests on mhandle
    // having the same offset in both classes. Moving that field in one of them would make this
    // read something else without any error.
    return reinterpret_cast<System_Reflection_MonoMethod*>(NullCheck(m))->mhandle;
}

// The result may be null for a method without parameters as far as callers are concerned: they
// treat null as a count of 0.
KovraArray* ParametersOf(System_Reflection_MethodBase* m)
{
    return System_Reflection_MonoMethod_ListParameters(RecordOf(m), m, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_ListParameters));
}

System_Type* ParameterTypeAt(KovraArray* parameters, int32_t i)
{
    return System_Reflection_ParameterInfo_get_ParameterType(LoadElement<System_Reflection_ParameterInfo*>(parameters, i),
                                                             MethodOf(kovra::ids::kMethod_System_Reflection_ParameterInfo_get_ParameterType));
}

// 0: the parameters are not these types, 1: each accepts its type, 2: exactly these types.
int32_t ParameterMatch(System_Reflection_MethodBase* m, KovraArray* types)
{
    KovraArray* parameters = ParametersOf(m);
    const int32_t count = parameters ? int32_t(parameters->length) : 0;
    // The counts must agree before anything is compared, which also keeps the index valid for both
    // arrays in the loop below. Two empty lists skip the loop and give 2, an exact match.
    if (count != int32_t(types->length)) return 0;
    int32_t match = 2;
    // The result can only go down. For declared (Object, Int32) and wanted (String, Int32) the
    // first pair lowers it to 1, the second is the same type and leaves it at 1, so the whole is
    // 1. A pair that does not fit sets 0 and ends the loop.
    for (int32_t i = 0; i < count && match != 0; ++i)
    {
        System_Type* wanted = LoadElement<System_Type*>(types, i);
        System_Type* declared = ParameterTypeAt(parameters, i);
        if (SameType(wanted, declared)) continue;
        // Assignability is asked of the declared type about the wanted one, since an argument
        // flows into the parameter; the other direction would accept base types where derived ones
        // are needed. A null wanted type gives 0 unless the declared type is null as well.
        match = wanted && System_Type_IsAssignableFrom(declared, wanted, MethodOf(kovra::ids::kMethod_System_Type_IsAssignableFrom)) ? 1 : 0;
    }
    return match;
}
}

using namespace class_library_lookups;

// ---- String --------------------------------------------------------------------------------------
System_String* System_String_Trim(System_String* __this, const KovraMethodInfo*)
{
    // The two scans narrow the range [start, end). For "  ab " of length 5, start stops at 2 and
    // end at 4, which gives a piece of 2 units. In a string of white space alone start reaches
    // end, the second loop does nothing, and the piece is empty.
    int32_t start = 0, end = NullCheck(__this)->length;
    while (start < end && IsWhiteSpace(Units(__this)[start])) ++start;
    while (end > start && IsWhiteSpace(Units(__this)[end - 1])) --end;
    // When nothing was trimmed the same object comes back, so callers cannot count on receiving a
    // new string.
    return start == 0 && end == __this->length ? __this : Piece(__this, start, end - start);
}

bool System_String_StartsWith(System_String* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!value) RaiseArgumentNull(kovra::ids::kLiteral_CorlibValue);
    // The length test must come before the loop, which indexes both strings up to value->length.
    // The comparison is unit by unit, without case folding or culture rules, and an empty value
    // matches any string.
    if (value->length > __this->length) return false;
    for (int32_t i = 0; i < value->length; ++i)
        if (Units(__this)[i] != Units(value)[i]) return false;
    return true;
}

bool System_String_EndsWith(System_String* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!value) RaiseArgumentNull(kovra::ids::kLiteral_CorlibValue);
    // The offset is where value would have to begin: for "abc" and "bc" it is 3 - 2 = 1. A longer
    // value makes it negative, and that case has to leave before the loop uses it as an index.
    const int32_t offset = __this->length - value->length;
    if (offset < 0) return false;
    for (int32_t i = 0; i < value->length; ++i)
        if (Units(__this)[offset + i] != Units(value)[i]) return false;
    return true;
}

bool System_String_Contains(System_String* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!value) RaiseArgumentNull(kovra::ids::kLiteral_CorlibValue);
    // An empty value is found at index 0, so every string contains it, the empty one included.
    return Find(__this, value, 0) >= 0;
}

int32_t System_String_IndexOf_String(System_String* __this, System_String* value, const KovraMethodInfo*)
{
    // The receiver and value are not checked here, because the overload with a start index does
    // both before it searches.
    return System_String_IndexOf_String_Int32(__this, value, 0, MethodOf(kovra::ids::kMethod_System_String_IndexOf_String_Int32));
}

int32_t System_String_IndexOf_String_Int32(System_String* __this, System_String* value, int32_t startIndex, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!value) RaiseArgumentNull(kovra::ids::kLiteral_CorlibValue);
    // A start equal to the length is allowed: the search then finds only an empty value, at that
    // index, and otherwise gives -1. A larger start is refused instead of being reported as not
    // found.
    if (startIndex < 0 || startIndex > __this->length) RaiseOutOfRange(kovra::ids::kLiteral_CorlibStartIndex, kovra::ids::kLiteral_CorlibIndexRange);
    return Find(__this, value, startIndex);
}

int32_t System_String_LastIndexOf(System_String* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!value) RaiseArgumentNull(kovra::ids::kLiteral_CorlibValue);
    // Starts at the last position where value still fits and walks left, so the first hit is the
    // rightmost one. For "abcab" and "ab" it begins at 5 - 2 = 3 and returns 3. A longer value
    // makes i negative at once and gives -1; an empty value gives the length of the string.
    for (int32_t i = __this->length - value->length; i >= 0; --i)
    {
        int32_t k = 0;
        while (k < value->length && Units(__this)[i + k] == Units(value)[k]) ++k;
        if (k == value->length) return i;
    }
    return -1;
}

System_String* System_String_Substring_Int32(System_String* __this, int32_t startIndex, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (startIndex < 0 || startIndex > __this->length) RaiseOutOfRange(kovra::ids::kLiteral_CorlibStartIndex, kovra::ids::kLiteral_CorlibIndexRange);
    // A start of 0 hands back the receiver itself, and a start equal to the length gives an empty
    // piece.
    return startIndex == 0 ? __this : Piece(__this, startIndex, __this->length - startIndex);
}

System_String* System_String_Substring_Int32_Int32(System_String* __this, int32_t startIndex, int32_t length, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (startIndex < 0) RaiseOutOfRange(kovra::ids::kLiteral_CorlibStartIndex, kovra::ids::kLiteral_CorlibIndexRange);
    // The sum is formed in 64 bits: with startIndex 2 and length 0x7FFFFFFF a 32-bit sum would
    // overflow and could slip past the test. As startIndex has only been tested for being
    // negative, a start beyond the end is caught here too and reported against the length
    // argument.
    if (length < 0 || int64_t(startIndex) + length > __this->length) RaiseOutOfRange(kovra::ids::kLiteral_CorlibLength, kovra::ids::kLiteral_CorlibSubstringRange);
    return Piece(__this, startIndex, length);
}

System_String* System_String_Remove(System_String* __this, int32_t startIndex, int32_t count, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (startIndex < 0) RaiseOutOfRange(kovra::ids::kLiteral_CorlibStartIndex, kovra::ids::kLiteral_CorlibIndexRange);
    // As in Substring, the 64-bit sum keeps a huge count from overflowing. After this test
    // startIndex + count is at most the length, so the 32-bit arithmetic in the next line stays in
    // range.
    if (count < 0 || int64_t(startIndex) + count > __this->length) RaiseOutOfRange(kovra::ids::kLiteral_CorlibCount, kovra::ids::kLiteral_CorlibSubstringRange);
    // Joins what lies before the gap to what lies after it. Removing 3 units at 2 from "abcdef"
    // takes "ab" and the single unit at 5, since 6 - 2 - 3 = 1, and gives "abf".
    return Concat(Piece(__this, 0, startIndex), Piece(__this, startIndex + count, __this->length - startIndex - count));
}

// Each match from the left, the search going on after the replaced text.
System_String* System_String_Replace_String_String(System_String* __this, System_String* oldValue, System_String* newValue, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!oldValue) RaiseArgumentNull(kovra::ids::kLiteral_CorlibOldValue);
    // An empty oldValue has to be refused: Find would report it at once at the place just
    // searched, `from` would not advance, and the loop below would not end.
    if (oldValue->length == 0) RaiseArgument(kovra::ids::kLiteral_CorlibZeroLengthString, kovra::ids::kLiteral_CorlibOldValue);
    int32_t at = Find(__this, oldValue, 0);
    // Without a match the receiver itself is returned and nothing is built.
    if (at < 0) return __this;
    System_String* result = Empty();
    int32_t from = 0;
    // The search runs over the receiver, not over the result, so inserted text is not searched
    // again and replacing "a" by "aa" ends. Matches do not overlap: in "aaa", replacing "aa" by
    // "b" matches at 0, sets from to 2, finds nothing more and yields "ba".
    while (at >= 0)
    {
        result = Concat(Concat(result, Piece(__this, from, at - from)), newValue);
        from = at + oldValue->length;
        at = Find(__this, oldValue, from);
    }
    // Adds the text after the last match, which is empty when that match ended the string.
    return Concat(result, Piece(__this, from, __this->length - from));
}

System_String* System_String_Replace_Char_Char(System_String* __this, char16_t oldChar, char16_t newChar, const KovraMethodInfo*)
{
    // The replacements are written in place through the new string's own characters, not through
    // the receiver's. Unlike the string overload, this one goes through Piece even when oldChar
    // does not occur.
    System_String* copy = Piece(NullCheck(__this), 0, __this->length);
    for (int32_t i = 0; i < copy->length; ++i)
        if ((&copy->start_char)[i] == oldChar) (&copy->start_char)[i] = newChar;
    return copy;
}

// A null or empty separator list splits at white space.
KovraArray* System_String_Split(System_String* __this, KovraArray* separator, const KovraMethodInfo*)
{
    NullCheck(__this);
    // The first pass counts, because the array needs its length up front: one piece more than
    // there are separators. Both passes must use the same test, or the second would store too many
    // or too few pieces.
    int32_t pieces = 1;
    for (int32_t i = 0; i < __this->length; ++i) pieces += Separates(separator, Units(__this)[i]) ? 1 : 0;
    KovraArray* result = NewArray(ClassOf(kovra::ids::kType_System_String), pieces);
    int32_t start = 0, piece = 0;
    // The loop runs one step past the last character, so the end of the string closes the final
    // piece just as a separator does. For "a,b," split at ',' the pieces are "a", "b" and "".
    // Neighbouring separators likewise give empty pieces, and an empty string gives one empty
    // piece.
    for (int32_t i = 0; i <= __this->length; ++i)
    {
        // The length test must stand first, since at i == length there is no character to examine.
        if (i < __this->length && !Separates(separator, Units(__this)[i])) continue;
        StoreReference(result, piece++, Piece(__this, start, i - start));
        start = i + 1;
    }
    return result;
}

// ---- StringBuilder -------------------------------------------------------------------------------
void System_Text_StringBuilder__ctor_Int32(System_Text_StringBuilder* __this, int32_t capacity, const KovraMethodInfo*)
{
    if (capacity < 0) RaiseOutOfRange(kovra::ids::kLiteral_CorlibCapacity, kovra::ids::kLiteral_CorlibNegativeCapacity);
    NullCheck(__this)->_maxCapacity = 0x7FFFFFFF;
    // With a capacity of 0 no buffer is allocated and _str stays as it was. Nothing here sets
    // _length either: room is reserved, but no text is counted.
    if (capacity > 0) __this->_str = System_String_AllocateZeroed(capacity, MethodOf(kovra::ids::kMethod_System_String_AllocateZeroed));
}

System_Text_StringBuilder* System_Text_StringBuilder_Append_Char(System_Text_StringBuilder* __this, char16_t value, const KovraMethodInfo*)
{
    // The character becomes a string of one unit, so growing the buffer and updating the length
    // are left to Append_String alone.
    System_String* one = As<System_String>(NewStringUtf16(&value, 1));
    return System_Text_StringBuilder_Append_String(__this, one, MethodOf(kovra::ids::kMethod_System_Text_StringBuilder_Append_String));
}

int32_t System_Text_StringBuilder_get_Length(System_Text_StringBuilder* __this, const KovraMethodInfo*)
{
    // Reads the separate count of characters in use. The length of _str would not do, since the
    // constructor may have allocated it for capacity alone.
    return NullCheck(__this)->_length;
}

// ---- Delegate ------------------------------------------------------------------------------------
System_Object* System_Delegate_get_Target(System_Delegate* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_target;
}

// One reflected object per method: the runtime keeps it, and the delegate remembers it.
System_Reflection_MethodInfo* System_Delegate_get_Method(System_Delegate* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    // The reflected object is looked up on first use and then kept in method_info, so later calls
    // return the same one. A delegate with neither a kept object nor a method record gives null.
    if (!__this->method_info && __this->method != 0)
        __this->method_info = As<System_Reflection_MethodInfo>(System_Reflection_MonoMethod_FromMethodRecord(
            __this->method, 0, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_FromMethodRecord)));
    return __this->method_info;
}

// The target is required exactly when the method is an instance method, and must be of its type.
System_Delegate* System_Delegate_CreateDelegate(System_Type* type, System_Object* firstArgument, System_Reflection_MethodInfo* method_,
                                                const KovraMethodInfo*)
{
    if (!type) RaiseArgumentNull(kovra::ids::kLiteral_CorlibType);
    if (!method_) RaiseArgumentNull(kovra::ids::kLiteral_CorlibMethod);
    System_Reflection_MonoMethodInfo info{};
    // Fills info from the method's record; the checks below depend on its attributes and declaring
    // type, so this has to come first.
    System_Reflection_MonoMethod_DescribeMethod(RecordOf(method_), &info, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_DescribeMethod));
    const bool isStatic = (info.attrs & 0x10) != 0;
    // The first test refuses both mismatches: a static method with a target and an instance method
    // without one. The type test runs only with a target present, so a static method bound to null
    // passes both.
    if (isStatic != (firstArgument == nullptr) ||
        (firstArgument && !System_Type_IsInstanceOfType(info.parent, firstArgument, MethodOf(kovra::ids::kMethod_System_Type_IsInstanceOfType))))
        RaiseArgument(kovra::ids::kLiteral_CorlibDelegateTarget, -1);
    System_Delegate* made = System_Delegate_CreateForTarget(type, firstArgument, method_, MethodOf(kovra::ids::kMethod_System_Delegate_CreateForTarget));
    // Keeps the caller's own reflected object, so get_Method returns that very object without a
    // lookup. The result of CreateForTarget may be null, which is passed on to the caller.
    if (made) made->method_info = method_;
    return made;
}

// ---- Type ----------------------------------------------------------------------------------------
System_String* System_Type_get_FullName(System_Type* __this, const KovraMethodInfo*)
{
    // The second flag is what separates this from the assembly-qualified name, which goes through
    // the same formatter with true in its place.
    return System_MonoType_FormatTypeName(Mono(__this), true, false, MethodOf(kovra::ids::kMethod_System_MonoType_FormatTypeName));
}

System_String* System_Type_get_Namespace(System_Type* __this, const KovraMethodInfo*)
{
    return System_MonoType_GetTypeNamespace(Mono(__this), MethodOf(kovra::ids::kMethod_System_MonoType_GetTypeNamespace));
}

System_String* System_Type_get_AssemblyQualifiedName(System_Type* __this, const KovraMethodInfo*)
{
    return System_MonoType_FormatTypeName(Mono(__this), true, true, MethodOf(kovra::ids::kMethod_System_MonoType_FormatTypeName));
}

System_String* System_Type_ToString(System_Type* __this, const KovraMethodInfo*)
{
    return System_Type_get_FullName(__this, MethodOf(kovra::ids::kMethod_System_Type_get_FullName));
}

System_Type* System_Type_get_BaseType(System_Type* __this, const KovraMethodInfo*)
{
    return System_MonoType_GetParentType(Mono(__this), MethodOf(kovra::ids::kMethod_System_MonoType_GetParentType));
}

bool System_Type_get_IsPrimitive(System_Type* __this, const KovraMethodInfo*)
{
    return System_MonoType_TestPrimitive(Mono(__this), MethodOf(kovra::ids::kMethod_System_MonoType_TestPrimitive));
}

bool System_Type_IsAssignableFrom(System_Type* __this, System_Type* c, const KovraMethodInfo*)
{
    // Only the receiver is checked; c goes on as it is. The receiver is the type to be assigned to
    // and c the type the value comes from.
    return System_Type_TestAssignable(NullCheck(__this), c, MethodOf(kovra::ids::kMethod_System_Type_TestAssignable));
}

bool System_Type_IsInstanceOfType(System_Type* __this, System_Object* o, const KovraMethodInfo*)
{
    return System_Type_TestInstance(NullCheck(__this), o, MethodOf(kovra::ids::kMethod_System_Type_TestInstance));
}

System_Type* System_Type_GetType(System_String* typeName, bool throwOnError, const KovraMethodInfo*)
{
    if (!typeName) RaiseArgumentNull(kovra::ids::kLiteral_CorlibTypeName);
    // A missing name is an error whatever throwOnError says; the flag is passed on for the lookup
    // itself.
    return System_Type_FromTypeNameText(typeName, throwOnError, false, MethodOf(kovra::ids::kMethod_System_Type_FromTypeNameText));
}

// Overloads with exactly the types win over those whose parameters merely accept them; among
// equals the first one listed (the most derived declaring type first) is taken.
System_Reflection_MethodInfo* System_Type_GetMethod(System_Type* __this, System_String* name, int32_t bindingAttr, System_Reflection_Binder*,
                                                    KovraArray* types, KovraArray*, const KovraMethodInfo*)
{
    // The binder and the last array are unnamed and have no effect on the choice. The arguments
    // are checked before the receiver, so a null name is reported first when both are null.
    if (!name) RaiseArgumentNull(kovra::ids::kLiteral_CorlibName);
    if (!types) RaiseArgumentNull(kovra::ids::kLiteral_CorlibTypes);
    KovraArray* methods = System_MonoType_ListMethods(Mono(__this), name, bindingAttr, false, __this, MethodOf(kovra::ids::kMethod_System_MonoType_ListMethods));
    System_Reflection_MethodInfo* accepting = nullptr;
    for (uint32_t i = 0; methods && i < methods->length; ++i)
    {
        auto* candidate = LoadElement<System_Reflection_MethodInfo*>(methods, i);
        const int32_t match = ParameterMatch(candidate, types);
        // An exact match ends the search at once, even if an accepting overload was seen earlier.
        // With F(Object) listed before F(String) and String wanted, the first is merely remembered
        // and the second is returned.
        if (match == 2) return candidate;
        // The test for an empty `accepting` keeps the first such overload; without it a later one,
        // from a less derived type, would replace it. If none fits, the method returns null.
        if (match == 1 && !accepting) accepting = candidate;
    }
    return accepting;
}

System_Reflection_ConstructorInfo* System_Type_GetConstructor(System_Type* __this, KovraArray* types, const KovraMethodInfo*)
{
    if (!types) RaiseArgumentNull(kovra::ids::kLiteral_CorlibTypes);
    KovraArray* constructors = System_MonoType_ListConstructors(Mono(__this), 4 | 16, __this, MethodOf(kovra::ids::kMethod_System_MonoType_ListConstructors));
    for (uint32_t i = 0; constructors && i < constructors->length; ++i)
    {
        auto* candidate = LoadElement<System_Reflection_ConstructorInfo*>(constructors, i);
        // Unlike GetMethod, this takes exact matches only: a constructor that merely accepts the
        // types gives 1 and is passed over. No match ends in null, not in an exception.
        if (ParameterMatch(candidate, types) == 2) return candidate;
    }
    return nullptr;
}

System_Type* System_Type_MakeGenericType(System_Type* __this, KovraArray* typeArguments, const KovraMethodInfo*)
{
    // Checks the array itself but not its elements, which go on to BuildGenericInstance as they
    // are.
    if (!typeArguments) RaiseArgumentNull(kovra::ids::kLiteral_CorlibTypeArguments);
    return System_Type_BuildGenericInstance(NullCheck(__this), typeArguments, MethodOf(kovra::ids::kMethod_System_Type_BuildGenericInstance));
}

// ---- Reflected methods ---------------------------------------------------------------------------
System_String* System_Reflection_MethodBase_get_Name(System_Reflection_MethodBase* __this, const KovraMethodInfo*)
{
    return System_Reflection_MonoMethod_GetMethodName(reinterpret_cast<System_Reflection_MonoMethod*>(NullCheck(__this)),
                                                      MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_GetMethodName));
}

System_Type* System_Reflection_MethodBase_get_DeclaringType(System_Reflection_MethodBase* __this, const KovraMethodInfo*)
{
    // The struct starts zeroed, so parent is null unless DescribeMethod sets it. Fetching the
    // declaring type thus describes the whole method anew on each call; nothing is cached here.
    System_Reflection_MonoMethodInfo info{};
    System_Reflection_MonoMethod_DescribeMethod(RecordOf(__this), &info, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_DescribeMethod));
    return info.parent;
}

System_Type* System_Reflection_ParameterInfo_get_ParameterType(System_Reflection_ParameterInfo* __this, const KovraMethodInfo*)
{
    // Returns the stored field without a lookup, so ParameterMatch and FrameText can ask for it in
    // their loops at little cost.
    return NullCheck(__this)->ClassImpl;
}

// A new object without its constructor, then the constructor run on it through reflection.
System_Object* System_Reflection_ConstructorInfo_Invoke(System_Reflection_ConstructorInfo* __this, KovraArray* parameters, const KovraMethodInfo*)
{
    // Comes first because it also covers a null receiver, through the NullCheck in RecordOf.
    System_Type* declaring = System_Reflection_MethodBase_get_DeclaringType(__this, MethodOf(kovra::ids::kMethod_System_Reflection_MethodBase_get_DeclaringType));
    KovraArray* declared = ParametersOf(__this);
    // Null and an empty array both count as no arguments, on either side. The test stands before
    // the object is created, so a wrong count costs no allocation and runs no constructor.
    if ((declared ? int32_t(declared->length) : 0) != (parameters ? int32_t(parameters->length) : 0))
    {
        auto* e = As<System_Reflection_TargetException>(NewObject(kovra::ids::kType_System_Reflection_TargetException));
        System_Reflection_TargetException__ctor_String(e, Text(kovra::ids::kLiteral_CorlibWrongParameterCount),
                                                       MethodOf(kovra::ids::kMethod_System_Reflection_TargetException__ctor_String));
        Raise(e);
    }
    System_Object* made = System_Activation_CreateObjectWithoutConstructor(declaring, MethodOf(kovra::ids::kMethod_System_Activation_CreateObjectWithoutConstructor));
    // A null here means no object of the declaring type could be made, and it must be caught
    // before the constructor is invoked on it.
    if (!made) RaiseArgument(kovra::ids::kLiteral_CorlibAbstractConstruction, -1);
    System_Exception* raised = nullptr;
    System_Reflection_MonoMethod_InvokeReflected(reinterpret_cast<System_Reflection_MonoMethod*>(__this), made, parameters, &raised,
                                                 MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_InvokeReflected));
    // The exception comes back through the out parameter instead of being raised by the call, so
    // it has to be raised here; otherwise a half-built object would be returned as if construction
    // had succeeded.
    if (raised) Raise(raised);
    return made;
}

// ---- Exceptions ----------------------------------------------------------------------------------
void System_Exception__ctor_SerializationInfo_StreamingContext(System_Exception* __this, System_Runtime_Serialization_SerializationInfo* info,
                                                               System_Runtime_Serialization_StreamingContext, const KovraMethodInfo*)
{
    if (!info) RaiseArgumentNull(kovra::ids::kLiteral_CorlibName);
    System_Exception__ctor_0(__this, MethodOf(kovra::ids::kMethod_System_Exception__ctor_0));
}

void System_SystemException__ctor_String_Exception(System_SystemException* __this, System_String* message, System_Exception* innerException,
                                                   const KovraMethodInfo*)
{
    System_Exception__ctor_String_Exception(__this, message, innerException, MethodOf(kovra::ids::kMethod_System_Exception__ctor_String_Exception));
    // Must follow the base constructor, so that this value stands whatever that one stored in
    // hresult.
    __this->hresult = int32_t(0x80131501u);
}

void System_SystemException__ctor_SerializationInfo_StreamingContext(System_SystemException* __this, System_Runtime_Serialization_SerializationInfo* info,
                                                                     System_Runtime_Serialization_StreamingContext context, const KovraMethodInfo*)
{
    System_Exception__ctor_SerializationInfo_StreamingContext(__this, info, context,
                                                              MethodOf(kovra::ids::kMethod_System_Exception__ctor_SerializationInfo_StreamingContext));
}

void System_Runtime_Serialization_SerializationInfo__ctor(System_Runtime_Serialization_SerializationInfo* __this, System_Type* type, const KovraMethodInfo*)
{
    if (!type) RaiseArgumentNull(kovra::ids::kLiteral_CorlibType);
    __this->m_type = type;
}

int32_t System_Exception_get_HResult(System_Exception* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->hresult;
}

void System_Exception_set_HResult(System_Exception* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->hresult = value;
}

namespace class_library_lookups
{
// "Namespace.Type.Method (A,B)", marked as a wrapper for internal calls and delegate invocations.
System_String* FrameText(System_Reflection_MethodBase* m)
{
    System_Reflection_MonoMethodInfo info{};
    System_Reflection_MonoMethod_DescribeMethod(RecordOf(m), &info, MethodOf(kovra::ids::kMethod_System_Reflection_MonoMethod_DescribeMethod));
    System_String* name = System_Reflection_MethodBase_get_Name(m, MethodOf(kovra::ids::kMethod_System_Reflection_MethodBase_get_Name));
    System_String* text = Text(kovra::ids::kLiteral_CorlibTraceAt);
    System_Type* delegateType = As<System_Type>(TypeObject(kovra::ids::kType_System_MulticastDelegate));
    // At most one mark is added, and the internal-call test wins over the delegate one. The
    // delegate mark needs both conditions: a declaring type below MulticastDelegate and the name
    // Invoke, so other methods of a delegate type stay unmarked.
    if ((info.iattrs & 0x1000) != 0)
        text = Concat(text, Text(kovra::ids::kLiteral_CorlibTraceInternalCall));
    else if (info.parent && System_Type_TestSubclass(info.parent, delegateType, false, MethodOf(kovra::ids::kMethod_System_Type_TestSubclass)) &&
             System_String_op_Equality(name, Text(kovra::ids::kLiteral_CorlibInvoke), MethodOf(kovra::ids::kMethod_System_String_op_Equality)))
        text = Concat(text, Text(kovra::ids::kLiteral_CorlibTraceDelegateInvoke));
    // Without a declaring type both the type name and the dot are left out, so the line goes on
    // straight with the method's name.
    if (info.parent)
        text = Concat(Concat(text, System_Type_get_FullName(info.parent, MethodOf(kovra::ids::kMethod_System_Type_get_FullName))),
                      Text(kovra::ids::kLiteral_CorlibTraceDot));
    text = Concat(Concat(text, name), Text(kovra::ids::kLiteral_CorlibTraceOpen));
    KovraArray* parameters = ParametersOf(m);
    for (uint32_t i = 0; parameters && i < parameters->length; ++i)
    {
        // The comma goes before each parameter but the first, which leaves none trailing. A
        // parameter whose type is null keeps its comma but adds no name, so the number of places
        // still shows.
        if (i > 0) text = Concat(text, Text(kovra::ids::kLiteral_CorlibTraceComma));
        System_Type* type = ParameterTypeAt(parameters, int32_t(i));
        if (type) text = Concat(text, System_Type_get_FullName(type, MethodOf(kovra::ids::kMethod_System_Type_get_FullName)));
    }
    // The line break belongs to the frame's text, so the caller can join frames directly, and the
    // last line ends with a break too.
    return Concat(Concat(text, Text(kovra::ids::kLiteral_CorlibTraceTail)), Text(kovra::ids::kLiteral_CorlibTraceLineBreak));
}
}

System_String* System_Exception_get_StackTrace(System_Exception* __this, const KovraMethodInfo*)
{
    // An exception without trace_ips gives null, not an empty string; null therefore tells a
    // missing trace from one whose frames yield no text.
    if (!NullCheck(__this)->trace_ips) return nullptr;
    KovraArray* frames = System_Diagnostics_StackTrace_ListExceptionFrames(__this, 0, true, MethodOf(kovra::ids::kMethod_System_Diagnostics_StackTrace_ListExceptionFrames));
    System_String* text = Empty();
    for (uint32_t i = 0; frames && i < frames->length; ++i)
    {
        System_Diagnostics_StackFrame* frame = LoadElement<System_Diagnostics_StackFrame*>(frames, i);
        // Frames without a method are left out entirely, so the text may have fewer lines than the
        // array has frames.
        if (frame && frame->methodBase) text = Concat(text, FrameText(frame->methodBase));
    }
    return text;
}

// ---- Stack traces --------------------------------------------------------------------------------
void System_Diagnostics_StackFrame__ctor_MethodBase(System_Diagnostics_StackFrame* __this, System_Reflection_MethodBase* method_, const KovraMethodInfo*)
{
    NullCheck(__this)->methodBase = method_;
}

System_Reflection_MethodBase* System_Diagnostics_StackFrame_GetMethod(System_Diagnostics_StackFrame* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->methodBase;
}

System_String* System_Diagnostics_StackFrame_GetFileName(System_Diagnostics_StackFrame* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->fileName;
}

int32_t System_Diagnostics_StackFrame_GetFileLineNumber(System_Diagnostics_StackFrame* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->lineNumber;
}

void System_Diagnostics_StackTrace__ctor_Int32_Boolean(System_Diagnostics_StackTrace* __this, int32_t skipFrames, bool fNeedFileInfo, const KovraMethodInfo*)
{
    // Refused before the receiver is touched and before the stack is walked, so a negative count
    // leaves the object unchanged.
    if (skipFrames < 0) RaiseOutOfRange(kovra::ids::kLiteral_CorlibCount, kovra::ids::kLiteral_CorlibIndexRange);
    NullCheck(__this)->frames = System_Diagnostics_StackTrace_ListCurrentFrames(skipFrames, fNeedFileInfo,
                                                                                MethodOf(kovra::ids::kMethod_System_Diagnostics_StackTrace_ListCurrentFrames));
    __this->debug_info = fNeedFileInfo;
}

void System_Diagnostics_StackTrace__ctor_Exception_Boolean(System_Diagnostics_StackTrace* __this, System_Exception* e, bool fNeedFileInfo, const KovraMethodInfo*)
{
    if (!e) RaiseArgumentNull(kovra::ids::kLiteral_CorlibValue);
    // Takes the frames recorded in the exception, where the other constructor lists those of the
    // current call stack. Both store into the same field, so get_FrameCount and GetFrame work
    // alike for either.
    NullCheck(__this)->frames = System_Diagnostics_StackTrace_ListExceptionFrames(e, 0, fNeedFileInfo,
                                                                                  MethodOf(kovra::ids::kMethod_System_Diagnostics_StackTrace_ListExceptionFrames));
    __this->debug_info = fNeedFileInfo;
}

int32_t System_Diagnostics_StackTrace_get_FrameCount(System_Diagnostics_StackTrace* __this, const KovraMethodInfo*)
{
    KovraArray* frames = NullCheck(__this)->frames;
    // A trace without an array counts as 0 frames, which agrees with GetFrame returning null for
    // every index in that case.
    return frames ? int32_t(frames->length) : 0;
}

// Null outside the frames.
System_Diagnostics_StackFrame* System_Diagnostics_StackTrace_GetFrame(System_Diagnostics_StackTrace* __this, int32_t index, const KovraMethodInfo*)
{
    KovraArray* frames = NullCheck(__this)->frames;
    // The negative test has to precede the cast: the length is unsigned, and the index is compared
    // as unsigned once it is known not to be below 0. With 3 frames, indexes 0 to 2 pass and 3
    // gives null.
    if (!frames || index < 0 || uint32_t(index) >= frames->length) return nullptr;
    return LoadElement<System_Diagnostics_StackFrame*>(frames, index);
}

