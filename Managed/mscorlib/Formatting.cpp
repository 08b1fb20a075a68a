// Hand-written translated code of the class library's text forms: numbers in the current culture,
// composite formatting, string concatenation, the exception's text, the string builder and Math.
// Texts are built in managed char arrays and strings; fixed words come from the metadata file.
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Managed/mscorlib/Calendar.h"

using namespace kovra::vm::translated;

namespace kovra::mscorlib
{
// Both arguments are literal ids, one for the parameter's name and one for the message. Because it
// is marked noreturn, the string builder below can call it as a guard and go straight on with the
// valid case.
[[noreturn]] void RaiseArgumentOutOfRange(int32_t parameter, int32_t message);
}

namespace class_library_text
{
namespace culture = kovra::icalls::mscorlib::System::Globalization;

System_String* LiteralText(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// The text starts at start_char inside the string object, so the pointer belongs to the string and
// s must not be null. LengthOf is the helper that accepts null.
const char16_t* Units(System_String* s)
{
    return reinterpret_cast<const char16_t*>(&s->start_char);
}

int32_t LengthOf(System_String* s)
{
    return s ? s->length : 0;
}

// A growing text: a managed char array and the units used, turned into a string at the end.
struct TextBuilder
{
    // Stays null until the first append. The units from length up to the array's end are spare,
    // and only the first length units are text.
    KovraArray* chars = nullptr;
    int32_t length = 0;

    // Makes room for more units and returns the place to write them, without changing length; the
    // caller writes and then adds to length itself. A later Reserve may replace the array, so the
    // pointer must not be kept.
    char16_t* Reserve(int32_t more)
    {
        // The sum is taken in 64 bits, so a huge request reaches the size test below instead of
        // wrapping to a negative number.
        const int64_t needed = int64_t(length) + more;
        const int64_t capacity = chars ? int64_t(chars->length) : 0;
        if (needed > capacity)
        {
            // Doubling keeps repeated appends cheap, and a single large append gets exactly what
            // it needs. With 16 units used of 16 and 40 more wanted, doubling gives 32, which is
            // below the needed 56, so 56 is allocated.
            int64_t grown = capacity < 16 ? 16 : capacity * 2;
            if (grown < needed) grown = needed;
            if (grown > 0x7FEFFFFF) RaiseOverflow();
            KovraArray* bigger = NewArray(ClassOf(kovra::ids::kType_System_Char), int32_t(grown));
            // On the first allocation chars is still null and length is 0, so the test keeps the
            // copy from reading through null.
            if (length) std::memcpy(bigger->elements, chars->elements, sizeof(char16_t) * size_t(length));
            chars = bigger;
        }
        return reinterpret_cast<char16_t*>(chars->elements) + length;
    }

    void Append(char16_t unit)
    {
        *Reserve(1) = unit;
        // Counted only after the unit is written, so a Reserve that raises leaves the text as it
        // was.
        ++length;
    }

    void Append(const char16_t* units, int32_t count)
    {
        if (count <= 0) return;
        std::memcpy(Reserve(count), units, sizeof(char16_t) * size_t(count));
        length += count;
    }

    void Append(System_String* s)
    {
        // A null string adds nothing. The formatting code relies on this for null arguments and
        // for a ToString that returns null.
        if (s) Append(Units(s), s->length);
    }

    void AppendSpaces(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) Append(u' ');
    }

    System_String* ToText() const
    {
        // With nothing appended there may be no array at all, so this case must be answered before
        // chars is read.
        if (length == 0) return As<System_String>(Literal(kovra::ids::kLiteral_EmptyText));
        return As<System_String>(NewStringUtf16(reinterpret_cast<const char16_t*>(chars->elements), length));
    }
};

[[noreturn]] void RaiseFormat(int32_t message)
{
    auto* e = As<System_FormatException>(NewObject(kovra::ids::kType_System_FormatException));
    System_FormatException__ctor_String(e, LiteralText(message), MethodOf(kovra::ids::kMethod_System_FormatException__ctor_String));
    Raise(reinterpret_cast<KovraObject*>(e));
}

// The symbols numbers are written with: the process locale's culture, the invariant one when the
// locale names none the runtime knows.
struct NumberSymbols
{
    System_String* decimalSeparator;
    System_String* negativeSign;
    System_String* nan;
    System_String* positiveInfinity;
    System_String* negativeInfinity;
};

// An empty symbol counts as missing, just like null. Without this a culture with an empty decimal
// separator would run the integer and fraction digits together.
System_String* SymbolOr(System_String* given, int32_t fallback)
{
    return given && given->length > 0 ? given : LiteralText(fallback);
}

// Builds a culture object on each call and reads its number format. When the locale lookup fails,
// numbers stays null and each symbol falls back to its invariant literal.
NumberSymbols CurrentNumberSymbols()
{
    System_Globalization_NumberFormatInfo* numbers = nullptr;
    auto* info = As<System_Globalization_CultureInfo>(NewObject(kovra::ids::kType_System_Globalization_CultureInfo));
    // The order matters: the culture is identified first, and only then can its number format be
    // filled in and read from numInfo.
    if (culture::CultureInfo::FillFromProcessLocale(info))
    {
        culture::CultureInfo::FillNumberFormat(info);
        numbers = As<System_Globalization_NumberFormatInfo>(info->numInfo);
    }
    NumberSymbols symbols;
    symbols.decimalSeparator = SymbolOr(numbers ? numbers->numberDecimalSeparator : nullptr, kovra::ids::kLiteral_InvariantDecimalSeparator);
    symbols.negativeSign = SymbolOr(numbers ? numbers->negativeSign : nullptr, kovra::ids::kLiteral_InvariantNegativeSign);
    symbols.nan = SymbolOr(numbers ? numbers->nanSymbol : nullptr, kovra::ids::kLiteral_InvariantNaN);
    symbols.positiveInfinity = SymbolOr(numbers ? numbers->positiveInfinitySymbol : nullptr, kovra::ids::kLiteral_InvariantPositiveInfinity);
    symbols.negativeInfinity = SymbolOr(numbers ? numbers->negativeInfinitySymbol : nullptr, kovra::ids::kLiteral_InvariantNegativeInfinity);
    return symbols;
}

// Plain ASCII number text with '.' and '-' as printf writes them, put into the culture's symbols.
System_String* Localise(const char* text, const NumberSymbols& symbols)
{
    TextBuilder out;
    // The sign of an exponent is replaced too, so the '-' in "1E-05" becomes the culture's
    // negative sign. A '+' and the 'E' pass through unchanged.
    for (const char* c = text; *c; ++c)
    {
        if (*c == '.') out.Append(symbols.decimalSeparator);
        else if (*c == '-') out.Append(symbols.negativeSign);
        else out.Append(char16_t(*c));
    }
    return out.ToText();
}

// Digits of |value| rounded to `significant` digits (at most 17): the digits, their count and the
// decimal exponent of the first digit.
int SignificantDigits(double value, int significant, char (&digits)[32], int& exponent)
{
    char buffer[64];
    *std::to_chars(buffer, buffer + sizeof(buffer) - 1, std::fabs(value), std::chars_format::scientific, significant - 1).ptr = '\0';
    int count = 0;
    // The scan stops at the 'e', so the exponent's own digits are never mixed with the number's.
    // The point is skipped because it is no digit.
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && count < 31) digits[count++] = *p;
    digits[count] = '\0';
    // p stands on the 'e', and atoi accepts the sign after it: "+03" gives 3 and "-05" gives -5.
    exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return count;
}

// Fixed notation with `decimals` digits (at most 99) after the point, from the value's significant
// digits rounded half away from zero, as the class library rounds its digit strings. A finite
// double has at most 309 integer digits, so the text fits its buffer.
void FixedText(double value, int significant, int decimals, char (&out)[512])
{
    // Negative zero compares equal to zero, so this assignment replaces it with positive zero.
    if (value == 0) value = 0;  // no "-0"
    char digits[32];
    int exponent = 0;
    const int count = SignificantDigits(value, significant, digits, exponent);
    // The integer part, then decimals + 1 digits (the last one decides the rounding).
    char number[480];
    int n = 0;
    // An exponent of 3 means four integer digits. With a negative exponent the loop does not run,
    // and the block below supplies the single leading '0'.
    for (int i = 0; i <= exponent; ++i) number[n++] = i < count ? digits[i] : '0';
    int integral = n;
    if (integral == 0)
    {
        number[n++] = '0';
        integral = 1;
    }
    // Index exponent + 1 is the first place after the point. For 0.05 the exponent is -2, so i
    // starts at -1, which yields the leading '0', and then 0, which yields the '5'.
    for (int i = exponent + 1, taken = 0; taken < decimals + 1; ++i, ++taken) number[n++] = i >= 0 && i < count ? digits[i] : '0';
    // Takes the extra digit off the end again and keeps only its verdict. Nothing after it counts,
    // so a 5 alone rounds up: 2.5 with no decimals becomes "3".
    const bool roundUp = number[--n] >= '5';
    int start = 1;  // number[0] is kept free for a carry out of the first digit
    // Moves the digits one place right, from the end backwards so that none is overwritten before
    // it is copied. From here on the integer part ends at integral + 1.
    for (int i = n; i > 0; --i) number[i] = number[i - 1];
    number[0] = '0';
    ++n;
    if (roundUp)
    {
        // The carry runs left over nines, and the '0' in front guarantees that it stops. 9.96 with
        // one decimal is held as "099" here, becomes "100" with start at 0, and is written as
        // "10.0".
        int i = n - 1;
        while (number[i] == '9') number[i--] = '0';
        ++number[i];
        if (i == 0) start = 0;
    }
    // A negative value that rounds to nothing must lose its sign: -0.001 with two decimals gives
    // "0.00". This can be decided only after rounding.
    bool allZero = true;
    for (int i = start; i < n; ++i)
        if (number[i] >= '1' && number[i] <= '9') allZero = false;
    int o = 0;
    if (value < 0 && !allZero) out[o++] = '-';
    for (int i = start; i < integral + 1; ++i) out[o++] = number[i];
    if (decimals > 0)
    {
        out[o++] = '.';
        for (int i = integral + 1; i < n; ++i) out[o++] = number[i];
    }
    out[o] = '\0';
}

// General notation: `precision` significant digits, trailing zeros dropped, scientific below
// 1e-5 and from 10^precision on ("1E+10", "1E-05").
void GeneralText(double value, int precision, char (&out)[512])
{
    // Turns negative zero into positive zero, which to_chars would otherwise write with a sign.
    if (value == 0) value = 0;  // no "-0"
    char* end = std::to_chars(out, out + sizeof(out) - 1, value, std::chars_format::general, precision).ptr;
    *end = '\0';
    // to_chars writes a lower-case exponent mark. In a finite number no other letter occurs, so
    // replacing every 'e' touches only that mark.
    for (char* c = out; c != end; ++c)
        if (*c == 'e') *c = 'E';
}

// True for a one-letter format in either case. Adding 32 turns an ASCII capital into its small
// letter, so upper must be a capital from A to Z.
bool FormatIs(System_String* format, char16_t upper)
{
    return format && format->length == 1 && (Units(format)[0] == upper || Units(format)[0] == char16_t(upper + 32));
}

// The shared path for Single (7 significant digits) and Double (15). Accepted formats are none,
// empty, G, and F with up to two digits; for finite values the rest raise a FormatException. The
// text is first built in ASCII and then passed through Localise.
System_String* FloatingText(double value, int significant, System_String* format)
{
    const NumberSymbols symbols = CurrentNumberSymbols();
    // NaN and the infinities leave here because they have no digits, so the code below sees only
    // finite values.
    if (std::isnan(value)) return symbols.nan;
    if (std::isinf(value)) return value > 0 ? symbols.positiveInfinity : symbols.negativeInfinity;
    char text[512];
    if (LengthOf(format) == 0 || FormatIs(format, u'G'))
    {
        GeneralText(value, significant, text);
        return Localise(text, symbols);
    }
    const char16_t* units = Units(format);
    // At most three units means at most two digits after the F. That holds decimals to 99, the
    // limit the buffers in FixedText are sized for.
    if ((units[0] == u'F' || units[0] == u'f') && format->length <= 3)
    {
        int decimals = 0;
        for (int32_t i = 1; i < format->length; ++i)
        {
            if (units[i] < u'0' || units[i] > u'9') RaiseFormat(kovra::ids::kLiteral_InvalidFormatString);
            decimals = decimals * 10 + (units[i] - u'0');
        }
        // A bare F means two decimals, so 1.5 gives "1.50". This is told apart by the length,
        // since "F0" also leaves decimals at 0 but asks for none.
        if (format->length == 1) decimals = 2;
        FixedText(value, significant, decimals, text);
        return Localise(text, symbols);
    }
    RaiseFormat(kovra::ids::kLiteral_InvalidFormatString);
}

System_String* IntegerText(int64_t value)
{
    const NumberSymbols symbols = CurrentNumberSymbols();
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the buffer always
    // has room for it and the terminator.
    char text[32];
    *std::to_chars(text, text + sizeof(text) - 1, value).ptr = '\0';
    return Localise(text, symbols);
}

// The text of one formatted argument: numbers with their format, others through ToString.
System_String* ArgumentText(System_Object* argument, System_String* format)
{
    // The null result is handled by the caller: it has length 0 for padding and appends nothing,
    // so "{0,4}" with a null argument gives four spaces.
    if (!argument) return nullptr;
    KovraClass* klass = reinterpret_cast<KovraObject*>(argument)->klass;
    // A boxed value lies directly after the object header, so stepping one KovraObject forward
    // reaches it.
    void* value = reinterpret_cast<KovraObject*>(argument) + 1;
    if (klass == ClassOf(kovra::ids::kType_System_Single))
        return FloatingText(*static_cast<float*>(value), 7, format);
    if (klass == ClassOf(kovra::ids::kType_System_Double))
        return FloatingText(*static_cast<double*>(value), 15, format);
    using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<ToStringFunction>(reinterpret_cast<KovraObject*>(argument), kovra::ids::kSlot_System_Object_ToString);
    return call.function(call.receiver, call.method);
}

// Calls the ToString of the object's actual class. The object must not be null, and callers must
// cope with a null result.
System_String* VirtualToString(KovraObject* object)
{
    using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<ToStringFunction>(object, kovra::ids::kSlot_System_Object_ToString);
    return call.function(call.receiver, call.method);
}

System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}
}

using namespace class_library_text;

// Only a boxed Single can be equal; a boxed Double or Int32 with the same number gives false. NaN
// is tested apart because == says NaN differs from itself, while here two NaNs are equal.
bool System_Single_Equals(float* __this, System_Object* obj, const KovraMethodInfo*)
{
    if (!obj || reinterpret_cast<KovraObject*>(obj)->klass != ClassOf(kovra::ids::kType_System_Single)) return false;
    const float other = *reinterpret_cast<float*>(reinterpret_cast<KovraObject*>(obj) + 1);
    return *__this == other || (std::isnan(*__this) && std::isnan(other));
}

int32_t System_Single_GetHashCode(float* __this, const KovraMethodInfo*)
{
    int32_t bits;
    std::memcpy(&bits, __this, sizeof(bits));
    return bits;
}

System_String* System_Single_ToString_0(float* __this, const KovraMethodInfo*)
{
    return FloatingText(*__this, 7, nullptr);
}

System_String* System_Single_ToString_String(float* __this, System_String* format, const KovraMethodInfo*)
{
    return FloatingText(*__this, 7, format);
}

// The same rules as for Single: the box must be exactly a Double, and NaN equals NaN.
bool System_Double_Equals(double* __this, System_Object* obj, const KovraMethodInfo*)
{
    if (!obj || reinterpret_cast<KovraObject*>(obj)->klass != ClassOf(kovra::ids::kType_System_Double)) return false;
    const double other = *reinterpret_cast<double*>(reinterpret_cast<KovraObject*>(obj) + 1);
    return *__this == other || (std::isnan(*__this) && std::isnan(other));
}

int32_t System_Double_GetHashCode(double* __this, const KovraMethodInfo*)
{
    int64_t bits;
    std::memcpy(&bits, __this, sizeof(bits));
    return int32_t(bits) ^ int32_t(bits >> 32);
}

System_String* System_Double_ToString_0(double* __this, const KovraMethodInfo*)
{
    return FloatingText(*__this, 15, nullptr);
}

System_String* System_Double_ToString_String(double* __this, System_String* format, const KovraMethodInfo*)
{
    return FloatingText(*__this, 15, format);
}

bool System_Int32_Equals(int32_t* __this, System_Object* obj, const KovraMethodInfo*)
{
    // The order of the tests matters: the class is read only from a non-null object, and the boxed
    // number only once the class is known to be Int32.
    return obj && reinterpret_cast<KovraObject*>(obj)->klass == ClassOf(kovra::ids::kType_System_Int32) &&
           *reinterpret_cast<int32_t*>(reinterpret_cast<KovraObject*>(obj) + 1) == *__this;
}

int32_t System_Int32_GetHashCode(int32_t* __this, const KovraMethodInfo*)
{
    return *__this;
}

System_String* System_Int32_ToString(int32_t* __this, const KovraMethodInfo*)
{
    return IntegerText(*__this);
}

System_String* System_Boolean_ToString(bool* __this, const KovraMethodInfo*)
{
    return LiteralText(*__this ? kovra::ids::kLiteral_BooleanTrue : kovra::ids::kLiteral_BooleanFalse);
}

// The byte is widened to a number, so 65 gives "65" and not the letter A.
System_String* System_Byte_ToString(uint8_t* __this, const KovraMethodInfo*)
{
    return IntegerText(*__this);
}

System_String* System_String_ToString(System_String* __this, const KovraMethodInfo*)
{
    return __this;
}

// A null operand counts as empty; the result is always a new string.
System_String* System_String_Concat_String_String(System_String* str0, System_String* str1, const KovraMethodInfo*)
{
    // LengthOf turns a null operand into length 0, and the copies below are skipped at 0, so Units
    // is never called on null.
    const int32_t first = LengthOf(str0), second = LengthOf(str1);
    System_String* joined = System_String_AllocateZeroed(AddChecked(first, second), MethodOf(kovra::ids::kMethod_System_String_AllocateZeroed));
    auto* units = reinterpret_cast<char16_t*>(&joined->start_char);
    if (first) std::memcpy(units, Units(str0), sizeof(char16_t) * size_t(first));
    // The second text starts where the first ends: for "ab" and "cde" it is written from unit 2,
    // filling units 2 to 4 of 5.
    if (second) std::memcpy(units + first, Units(str1), sizeof(char16_t) * size_t(second));
    return joined;
}

// Walks the format once, copying plain text and filling each item as it is met. For "{1,-5:F1}"
// the index is 1, the alignment -5 and the item format "F1"; a Double of 2.25 becomes "2.3"
// followed by two spaces where the separator is '.'.
System_String* System_String_Format(System_String* format, KovraArray* args, const KovraMethodInfo*)
{
    if (!format) Raise(reinterpret_cast<KovraObject*>(NewObject(kovra::ids::kType_System_ArgumentNullException)));
    const char16_t* text = Units(format);
    const int32_t size = format->length;
    TextBuilder out;
    for (int32_t i = 0; i < size; ++i)
    {
        const char16_t c = text[i];
        if (c == u'}')
        {
            // Outside an item a closing brace is valid only when doubled. Stepping over the second
            // one here keeps it from being seen as a lone brace in the next round.
            if (i + 1 < size && text[i + 1] == u'}') { out.Append(u'}'); ++i; continue; }
            RaiseFormat(kovra::ids::kLiteral_FormatInputIncorrect);
        }
        if (c != u'{') { out.Append(c); continue; }
        if (i + 1 < size && text[i + 1] == u'{') { out.Append(u'{'); ++i; continue; }
        ++i;
        int64_t index = 0;
        int digits = 0;
        // Nine digits at most are read, so the index stays small. A tenth digit is left in place
        // and fails the test for the closing brace below.
        for (; i < size && text[i] >= u'0' && text[i] <= u'9' && digits < 9; ++i, ++digits) index = index * 10 + (text[i] - u'0');
        if (digits == 0) RaiseFormat(kovra::ids::kLiteral_FormatInputIncorrect);
        int64_t alignment = 0;
        if (i < size && text[i] == u',')
        {
            ++i;
            // A minus means left-aligned and is kept as a negative alignment; the padding code
            // below decides the side from that sign.
            const bool left = i < size && text[i] == u'-';
            if (left) ++i;
            int width = 0;
            for (; i < size && text[i] >= u'0' && text[i] <= u'9' && width < 6; ++i, ++width) alignment = alignment * 10 + (text[i] - u'0');
            if (width == 0) RaiseFormat(kovra::ids::kLiteral_FormatInputIncorrect);
            if (left) alignment = -alignment;
        }
        System_String* itemFormat = nullptr;
        if (i < size && text[i] == u':')
        {
            // The item format runs up to the first closing brace, so it cannot contain one. "{0:}"
            // gives an empty format, which floating values treat like no format.
            const int32_t from = ++i;
            while (i < size && text[i] != u'}') ++i;
            itemFormat = As<System_String>(NewStringUtf16(text + from, i - from));
        }
        // All the optional parts must have ended exactly at the brace. This also catches a format
        // that stops in the middle of an item.
        if (i >= size || text[i] != u'}') RaiseFormat(kovra::ids::kLiteral_FormatInputIncorrect);
        // A missing argument array raises the same error as an index past its end. The check must
        // come before the element is loaded.
        if (!args || index >= int64_t(args->length)) RaiseFormat(kovra::ids::kLiteral_FormatIndexOutOfRange);
        System_String* item = ArgumentText(LoadElement<System_Object*>(args, index), itemFormat);
        const int32_t width = int32_t(alignment < 0 ? -alignment : alignment);
        // Alignment is a minimum width and never cuts: "abc" in width 6 gets 3 spaces, while in
        // width 2 it gets none and stays whole.
        const int32_t pad = width > LengthOf(item) ? width - LengthOf(item) : 0;
        if (alignment > 0) out.AppendSpaces(pad);
        out.Append(item);
        if (alignment < 0) out.AppendSpaces(pad);
    }
    return out.ToText();
}

// The type's full name and the message, then " ---> " and each inner exception's own text.
System_String* System_Exception_ToString(System_Exception* __this, const KovraMethodInfo*)
{
    // Calls Object's version directly. A virtual call could lead back into this method and never
    // end.
    System_String* text = System_Object_ToString(reinterpret_cast<System_Object*>(__this), MethodOf(kovra::ids::kMethod_System_Object_ToString));
    using MessageFunction = System_String* (*)(void*, const KovraMethodInfo*);
    // The message is read through its virtual getter, so an exception class that overrides it
    // decides the text.
    auto message = VirtualCall<MessageFunction>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_System_Exception_get_Message);
    System_String* said = message.function(message.receiver, message.method);
    if (LengthOf(said) > 0) text = Concat(Concat(text, LiteralText(kovra::ids::kLiteral_ExceptionMessageSeparator)), said);
    // The inner exception writes itself, including its own inner one, so a chain of three comes
    // out from the outermost to the innermost by recursion.
    if (System_Exception* inner = __this->inner_exception)
        text = Concat(Concat(text, LiteralText(kovra::ids::kLiteral_ExceptionInnerSeparator)), VirtualToString(reinterpret_cast<KovraObject*>(inner)));
    return text;
}

// _str is the builder's buffer: its first _length units are the text, the rest stay zero (so the
// platform-invoke copy ends where the text does). It grows by doubling, so appending is linear.
System_Text_StringBuilder* System_Text_StringBuilder_Append_String(System_Text_StringBuilder* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!value || value->length == 0) return __this;
    // Added in 64 bits, so a total above the int32 range is seen and raised before any buffer is
    // touched.
    const int64_t need = int64_t(__this->_length) + value->length;
    if (need > 0x7FFFFFFF) kovra::mscorlib::RaiseArgumentOutOfRange(kovra::ids::kLiteral_CorlibValue, kovra::ids::kLiteral_CorlibCapacityExceeded);
    if (!__this->_str || __this->_str->length < need)
    {
        // With 10 units used of 16, adding 10 needs 20 and gets 32, while adding 100 needs 110 and
        // gets exactly 110. The first buffer has at least 16.
        const int64_t doubled = __this->_str ? int64_t(__this->_str->length) * 2 : 16;
        const int32_t capacity = int32_t(std::min<int64_t>(0x7FFFFFFF, std::max(need, doubled)));
        System_String* grown = System_String_AllocateZeroed(capacity, MethodOf(kovra::ids::kMethod_System_String_AllocateZeroed));
        // Only the used units are copied; the new buffer is already zero after them, which keeps
        // the rule about the tail.
        if (__this->_str) std::memcpy(&grown->start_char, &__this->_str->start_char, size_t(__this->_length) * sizeof(char16_t));
        __this->_str = grown;
    }
    // Written over the zero units right after the text. _length is raised only afterwards, so it
    // never covers units that are not yet filled.
    std::memcpy(&__this->_str->start_char + __this->_length, &value->start_char, size_t(value->length) * sizeof(char16_t));
    __this->_length = int32_t(need);
    return __this;
}

System_String* System_Text_StringBuilder_ToString(System_Text_StringBuilder* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!__this->_str || __this->_length == 0) return LiteralText(kovra::ids::kLiteral_EmptyText);
    // The length is passed explicitly because the buffer string is usually longer than the text;
    // returning _str itself would expose the spare units.
    return As<System_String>(NewStringUtf16(&__this->_str->start_char, __this->_length));
}

void System_ParamArrayAttribute__ctor(System_ParamArrayAttribute*, const KovraMethodInfo*)
{
}

// These pass straight to the C++ library, so a value outside the domain gives NaN rather than an
// exception, as with Sqrt(-1) or Acos(2).
double System_Math_Sqrt(double d, const KovraMethodInfo*) { return std::sqrt(d); }
double System_Math_Sin(double a, const KovraMethodInfo*) { return std::sin(a); }
double System_Math_Cos(double d, const KovraMethodInfo*) { return std::cos(d); }
double System_Math_Acos(double d, const KovraMethodInfo*) { return std::acos(d); }
double System_Math_Pow(double x, double y, const KovraMethodInfo*) { return std::pow(x, y); }
double System_Math_Log_Double(double d, const KovraMethodInfo*) { return std::log(d); }
// Floor goes towards negative infinity, not towards zero: -2.5 gives -3, while Ceiling gives -2.
double System_Math_Floor(double d, const KovraMethodInfo*) { return std::floor(d); }
double System_Math_Ceiling(double a, const KovraMethodInfo*) { return std::ceil(a); }
// The default rounding mode rounds halves to even.
double System_Math_Round(double a, const KovraMethodInfo*) { return std::nearbyint(a); }
int32_t System_Math_Max(int32_t val1, int32_t val2, const KovraMethodInfo*) { return val1 > val2 ? val1 : val2; }

// The logarithm of a in base newBase: NaN for a base of 1 or below 0, as the class library gives.
double System_Math_Log_Double_Double(double a, double newBase, const KovraMethodInfo*)
{
    // The logarithm of 1 is 0, so without this test the division would mostly give an infinity. A
    // negative base needs no test, since its logarithm is already NaN.
    if (newBase == 1.0) return NAN;
    return std::log(a) / std::log(newBase);
}

System_String* System_Int64_ToString(int64_t* __this, const KovraMethodInfo*)
{
    return IntegerText(*__this);
}

System_String* System_UInt32_ToString(uint32_t* __this, const KovraMethodInfo*)
{
    // Widening to 64 bits keeps the upper half of the range positive: 4294967295 is written as
    // such and not as -1.
    return IntegerText(*__this);
}

// Each element's own text, a null element as nothing; a null array raises.
System_String* System_String_Concat_Object__(KovraArray* args, const KovraMethodInfo*)
{
    if (!args) Raise(reinterpret_cast<KovraObject*>(NewObject(kovra::ids::kType_System_ArgumentNullException)));
    TextBuilder out;
    for (uint32_t i = 0; i < args->length; ++i)
    {
        System_Object* item = LoadElement<System_Object*>(args, i);
        if (item) out.Append(VirtualToString(reinterpret_cast<KovraObject*>(item)));
    }
    return out.ToText();
}

// ---- DateTime's text ------------------------------------------------------------------------------

namespace class_library_text
{
// What one date needs from the culture, gathered once and used for both halves of the text. The
// four name arrays may be null, and the two designators may be null or empty.
struct DatePatterns
{
    System_String* shortDate;
    System_String* longTime;
    System_String* dateSeparator;
    System_String* timeSeparator;
    System_String* am;
    System_String* pm;
    KovraArray* dayNames;
    KovraArray* abbreviatedDayNames;
    KovraArray* monthNames;
    KovraArray* abbreviatedMonthNames;
};

DatePatterns CurrentDatePatterns()
{
    System_Globalization_DateTimeFormatInfo* dates = nullptr;
    auto* info = As<System_Globalization_CultureInfo>(NewObject(kovra::ids::kType_System_Globalization_CultureInfo));
    if (culture::CultureInfo::FillFromProcessLocale(info))
    {
        culture::CultureInfo::FillDateTimeFormat(info);
        dates = As<System_Globalization_DateTimeFormatInfo>(info->dateTimeInfo);
    }
    DatePatterns p;
    p.shortDate = SymbolOr(dates ? dates->shortDatePattern : nullptr, kovra::ids::kLiteral_InvariantShortDatePattern);
    p.longTime = SymbolOr(dates ? dates->longTimePattern : nullptr, kovra::ids::kLiteral_InvariantLongTimePattern);
    p.dateSeparator = SymbolOr(dates ? dates->dateSeparator : nullptr, kovra::ids::kLiteral_InvariantDateSeparator);
    p.timeSeparator = SymbolOr(dates ? dates->timeSeparator : nullptr, kovra::ids::kLiteral_InvariantTimeSeparator);
    // Unlike the patterns and separators, the designators do not go through SymbolOr: a culture
    // may have none, and an empty one must stay empty instead of turning into the invariant one.
    p.am = dates ? dates->amDesignator : LiteralText(kovra::ids::kLiteral_InvariantAMDesignator);
    p.pm = dates ? dates->pmDesignator : LiteralText(kovra::ids::kLiteral_InvariantPMDesignator);
    p.dayNames = dates ? dates->dayNames : nullptr;
    p.abbreviatedDayNames = dates ? dates->abbreviatedDayNames : nullptr;
    p.monthNames = dates ? dates->monthNames : nullptr;
    p.abbreviatedMonthNames = dates ? dates->abbreviatedMonthNames : nullptr;
    return p;
}

// The digits argument is a minimum: 7 with 2 digits gives "07", while 2024 with 2 digits stays
// "2024".
void AppendNumber(TextBuilder& out, int64_t value, int32_t digits)
{
    char text[24];
    char* end = std::to_chars(text, text + sizeof(text), value).ptr;
    for (int32_t pad = digits - int32_t(end - text); pad > 0; --pad) out.Append(u'0');
    for (const char* c = text; c != end; ++c) out.Append(char16_t(*c));
}

// A name of the culture's list, or the number when the culture has no list.
void AppendName(TextBuilder& out, KovraArray* names, int32_t index, int64_t number)
{
    // The unsigned cast makes a negative index fail the range test too. A missing list, a bad
    // index or an empty name all lead to the number instead.
    System_String* name = names && uint32_t(index) < names->length ? LoadElement<System_String*>(names, index) : nullptr;
    if (LengthOf(name) > 0) out.Append(name);
    else AppendNumber(out, number, 2);
}

// The date already split into fields. Month and day count from 1, and dayOfWeek counts from 0 for
// Sunday, as the name lists do.
struct DateParts
{
    int32_t year, month, day, hour, minute, second, dayOfWeek;
    int64_t fraction;  // ticks within the second
};

// The pattern's specifiers (d, M, y, h, H, m, s, f, t; quoted text, '\' escapes, '/' and ':' as the
// culture's separators) filled from the date's parts.
void AppendPattern(TextBuilder& out, System_String* pattern, const DateParts& d, const DatePatterns& p)
{
    const char16_t* text = Units(pattern);
    const int32_t size = pattern->length;
    for (int32_t i = 0; i < size;)
    {
        const char16_t c = text[i];
        // Counts how often the specifier repeats, since the count selects its form: "d" and "dd"
        // give the day's number, "ddd" the short name and "dddd" the full one.
        int32_t run = 1;
        while (i + run < size && text[i + run] == c) ++run;
        switch (c)
        {
            case u'd':
                if (run <= 2) AppendNumber(out, d.day, run);
                else AppendName(out, run == 3 ? p.abbreviatedDayNames : p.dayNames, d.dayOfWeek, d.day);
                break;
            case u'M':
                // Months count from 1 but the name list from 0, hence the index month - 1. The
                // plain month is passed as well, for the case without a name.
                if (run <= 2) AppendNumber(out, d.month, run);
                else AppendName(out, run == 3 ? p.abbreviatedMonthNames : p.monthNames, d.month - 1, d.month);
                break;
            // "yy" writes 2005 as "05" and "y" writes it as "5"; three or more letters write the
            // whole year with at least that many digits.
            case u'y': AppendNumber(out, run <= 2 ? d.year % 100 : d.year, run); break;
            // On the 12-hour clock the hours 0 and 12 are both written as 12, and 13 as 1.
            case u'h': AppendNumber(out, d.hour % 12 == 0 ? 12 : d.hour % 12, run > 2 ? 2 : run); break;
            case u'H': AppendNumber(out, d.hour, run > 2 ? 2 : run); break;
            case u'm': AppendNumber(out, d.minute, run > 2 ? 2 : run); break;
            case u's': AppendNumber(out, d.second, run > 2 ? 2 : run); break;
            case u'f':
            case u'F':
            {
                // A second holds seven digits of ticks, and each division drops one from the
                // right. For "fff" a fraction of 1234567 becomes 123, and 50000 becomes 5, which
                // is padded to "005".
                const int32_t digits = run > 7 ? 7 : run;
                int64_t scaled = d.fraction;
                for (int32_t k = digits; k < 7; ++k) scaled /= 10;
                AppendNumber(out, scaled, digits);
                break;
            }
            case u't':
            {
                System_String* designator = d.hour < 12 ? p.am : p.pm;
                // A single t takes just the first letter, so an empty designator must be tested
                // before its first unit is read.
                if (run == 1) { if (LengthOf(designator) > 0) out.Append(Units(designator)[0]); }
                else out.Append(designator);
                break;
            }
            case u'/': for (int32_t k = 0; k < run; ++k) out.Append(p.dateSeparator); break;
            case u':': for (int32_t k = 0; k < run; ++k) out.Append(p.timeSeparator); break;
            case u'\'':
            case u'"':
            {
                // Copies up to the matching quote, so the other kind of quote may stand inside. An
                // unclosed quote takes the rest of the pattern. The position is set here, and
                // continue skips the step by run, which would count neighbouring quotes.
                int32_t j = i + 1;
                while (j < size && text[j] != c) out.Append(text[j++]);
                i = j < size ? j + 1 : j;
                continue;
            }
            case u'\\':
                // The next unit is copied as it stands, even when it is a specifier. A backslash
                // at the very end writes nothing, and the step of 2 still ends the loop.
                if (i + 1 < size) out.Append(text[i + 1]);
                i += 2;
                continue;
            default: for (int32_t k = 0; k < run; ++k) out.Append(c); break;
        }
        i += run;
    }
}
}

System_String* System_DateTime_ToString(System_DateTime* __this, const KovraMethodInfo*)
{
    const int64_t ticks = System_DateTime_get_Ticks(__this, MethodOf(kovra::ids::kMethod_System_DateTime_get_Ticks));
    // A day has 24 * 3600 seconds of 10000000 ticks each, which makes 864000000000. The quotient
    // counts whole days from 0001-01-01 and the remainder is the time of day.
    const int64_t days = ticks / 864000000000;
    const int64_t within = ticks % 864000000000;
    DateParts parts;
    // 0001-01-01 was a Monday; day names start with Sunday.
    parts.dayOfWeek = int32_t((days + 1) % 7);
    class_library_calendar::CivilFromDays(days, parts.year, parts.month, parts.day);
    // For 13:05:09 this is 47109 seconds: divided by 3600 it gives hour 13, its 785 whole minutes
    // leave 5 after division by 60, and 9 seconds remain.
    const int64_t seconds = within / 10000000;
    parts.fraction = within % 10000000;
    parts.hour = int32_t(seconds / 3600);
    parts.minute = int32_t(seconds / 60 % 60);
    parts.second = int32_t(seconds % 60);
    const DatePatterns patterns = CurrentDatePatterns();
    TextBuilder out;
    // The date and the time are filled by the same routine from the same parts, with a fixed
    // separator between them, so both halves follow one culture.
    AppendPattern(out, patterns.shortDate, parts, patterns);
    out.Append(LiteralText(kovra::ids::kLiteral_DateTimeSeparator));
    AppendPattern(out, patterns.longTime, parts, patterns);
    return out.ToText();
}
