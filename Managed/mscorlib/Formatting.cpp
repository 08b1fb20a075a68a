// Hand-written translated code of the class library's text forms: numbers in the current culture,
// composite formatting, string concatenation, the exception's text, the string builder and Math.
#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Methods.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace kovra::vm::translated;

namespace kovra::mscorlib
{
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameter, const char* message);
}

namespace class_library_text
{
namespace culture = kovra::icalls::mscorlib::System::Globalization;

std::u16string TextOf(System_String* s)
{
    return s ? std::u16string(reinterpret_cast<const char16_t*>(&s->start_char), size_t(s->length)) : std::u16string();
}

System_String* NewText(const std::u16string& text)
{
    return As<System_String>(NewStringUtf16(text.data(), int32_t(text.size())));
}

[[noreturn]] void RaiseFormat(const char* message)
{
    auto* e = As<System_FormatException>(NewObject(kovra::ids::kType_System_FormatException));
    System_FormatException__ctor_String(e, As<System_String>(NewString(message)),
                                        MethodOf(kovra::ids::kMethod_System_FormatException__ctor_String));
    Raise(reinterpret_cast<KovraObject*>(e));
}

// The symbols numbers are written with: the process locale's culture, the invariant one when the
// locale names none the runtime knows.
struct NumberSymbols
{
    std::u16string decimalSeparator = u".";
    std::u16string negativeSign = u"-";
    std::u16string nan = u"NaN";
    std::u16string positiveInfinity = u"Infinity";
    std::u16string negativeInfinity = u"-Infinity";
};

NumberSymbols CurrentNumberSymbols()
{
    NumberSymbols symbols;
    auto* info = As<System_Globalization_CultureInfo>(NewObject(kovra::ids::kType_System_Globalization_CultureInfo));
    if (!culture::CultureInfo::FillFromProcessLocale(info)) return symbols;
    culture::CultureInfo::FillNumberFormat(info);
    auto* numbers = As<System_Globalization_NumberFormatInfo>(info->numInfo);
    if (!numbers) return symbols;
    auto take = [](std::u16string& into, System_String* from) {
        if (from && from->length > 0) into = TextOf(from);
    };
    take(symbols.decimalSeparator, numbers->numberDecimalSeparator);
    take(symbols.negativeSign, numbers->negativeSign);
    take(symbols.nan, numbers->nanSymbol);
    take(symbols.positiveInfinity, numbers->positiveInfinitySymbol);
    take(symbols.negativeInfinity, numbers->negativeInfinitySymbol);
    return symbols;
}

// Plain ASCII number text with '.' and '-' as printf writes them, put into the culture's symbols.
std::u16string Localise(const std::string& text, const NumberSymbols& symbols)
{
    std::u16string out;
    for (char c : text)
    {
        if (c == '.') out += symbols.decimalSeparator;
        else if (c == '-') out += symbols.negativeSign;
        else out += char16_t(c);
    }
    return out;
}

// Digits of |value| rounded to `significant` digits: the digit text and the decimal exponent of
// its first digit.
void SignificantDigits(double value, int significant, std::string& digits, int& exponent)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*e", significant - 1, std::fabs(value));
    digits.clear();
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    exponent = *p == 'e' ? std::atoi(p + 1) : 0;
}

// Fixed notation with `decimals` digits after the point, from the value's significant digits
// rounded half away from zero, as the class library rounds its digit strings.
std::string FixedText(double value, int significant, int decimals)
{
    if (value == 0) value = 0;  // no "-0"
    std::string digits;
    int exponent = 0;
    SignificantDigits(value, significant, digits, exponent);
    // Place the digits: integer part, then decimals, padded with zeros.
    std::string integral, fraction;
    for (int i = 0; i <= exponent; ++i) integral += i < int(digits.size()) ? digits[size_t(i)] : '0';
    if (integral.empty()) integral = "0";
    for (int i = exponent + 1, n = 0; n < decimals + 1; ++i, ++n)
        fraction += i >= 0 && i < int(digits.size()) ? digits[size_t(i)] : '0';
    const bool roundUp = fraction.back() >= '5';
    fraction.pop_back();
    std::string number = integral + fraction;
    if (roundUp)
    {
        int i = int(number.size()) - 1;
        while (i >= 0 && number[size_t(i)] == '9') number[size_t(i--)] = '0';
        if (i < 0) number.insert(number.begin(), '1');
        else ++number[size_t(i)];
    }
    std::string out = number.substr(0, number.size() - size_t(decimals));
    if (decimals > 0) out += "." + number.substr(number.size() - size_t(decimals));
    bool allZero = true;
    for (char c : out)
        if (c >= '1' && c <= '9') allZero = false;
    return (value < 0 && !allZero ? "-" : "") + out;
}

// General notation: `precision` significant digits, trailing zeros dropped, scientific below
// 1e-5 and from 10^precision on ("1E+10", "1E-05").
std::string GeneralText(double value, int precision)
{
    if (value == 0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*G", precision, value);
    return buffer;
}

std::u16string FloatingText(double value, int significant, const std::u16string& format)
{
    const NumberSymbols symbols = CurrentNumberSymbols();
    if (std::isnan(value)) return symbols.nan;
    if (std::isinf(value)) return value > 0 ? symbols.positiveInfinity : symbols.negativeInfinity;
    if (format.empty() || format == u"G" || format == u"g") return Localise(GeneralText(value, significant), symbols);
    if ((format[0] == u'F' || format[0] == u'f') && format.size() <= 3)
    {
        int decimals = 0;
        for (size_t i = 1; i < format.size(); ++i)
        {
            if (format[i] < u'0' || format[i] > u'9') RaiseFormat("Invalid format string");
            decimals = decimals * 10 + (format[i] - u'0');
        }
        if (format.size() == 1) decimals = 2;
        return Localise(FixedText(value, significant, decimals), symbols);
    }
    RaiseFormat("Invalid format string");
}

std::u16string IntegerText(int64_t value)
{
    const NumberSymbols symbols = CurrentNumberSymbols();
    return Localise(std::to_string(value), symbols);
}

// The text of one formatted argument: numbers with their format, others through ToString.
std::u16string ArgumentText(System_Object* argument, const std::u16string& format)
{
    if (!argument) return std::u16string();
    KovraClass* klass = reinterpret_cast<KovraObject*>(argument)->klass;
    void* value = reinterpret_cast<KovraObject*>(argument) + 1;
    if (klass == ClassOf(kovra::ids::kType_System_Single))
        return FloatingText(*static_cast<float*>(value), 7, format);
    if (klass == ClassOf(kovra::ids::kType_System_Double))
        return FloatingText(*static_cast<double*>(value), 15, format);
    using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<ToStringFunction>(reinterpret_cast<KovraObject*>(argument), kovra::ids::kSlot_System_Object_ToString);
    return TextOf(call.function(call.receiver, call.method));
}
}

using namespace class_library_text;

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
    return NewText(FloatingText(*__this, 7, u""));
}

System_String* System_Single_ToString_String(float* __this, System_String* format, const KovraMethodInfo*)
{
    return NewText(FloatingText(*__this, 7, TextOf(format)));
}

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
    return NewText(FloatingText(*__this, 15, u""));
}

System_String* System_Double_ToString_String(double* __this, System_String* format, const KovraMethodInfo*)
{
    return NewText(FloatingText(*__this, 15, TextOf(format)));
}

bool System_Int32_Equals(int32_t* __this, System_Object* obj, const KovraMethodInfo*)
{
    return obj && reinterpret_cast<KovraObject*>(obj)->klass == ClassOf(kovra::ids::kType_System_Int32) &&
           *reinterpret_cast<int32_t*>(reinterpret_cast<KovraObject*>(obj) + 1) == *__this;
}

int32_t System_Int32_GetHashCode(int32_t* __this, const KovraMethodInfo*)
{
    return *__this;
}

System_String* System_Int32_ToString(int32_t* __this, const KovraMethodInfo*)
{
    return NewText(IntegerText(*__this));
}

System_String* System_Boolean_ToString(bool* __this, const KovraMethodInfo*)
{
    return NewText(*__this ? u"True" : u"False");
}

System_String* System_Byte_ToString(uint8_t* __this, const KovraMethodInfo*)
{
    return NewText(IntegerText(*__this));
}

System_String* System_String_ToString(System_String* __this, const KovraMethodInfo*)
{
    return __this;
}

System_String* System_String_Concat(System_String* str0, System_String* str1, const KovraMethodInfo*)
{
    return NewText(TextOf(str0) + TextOf(str1));
}

System_String* System_String_Format(System_String* format, KovraArray* args, const KovraMethodInfo*)
{
    if (!format) Raise(reinterpret_cast<KovraObject*>(NewObject(kovra::ids::kType_System_ArgumentNullException)));
    const std::u16string text = TextOf(format);
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if (c == u'}')
        {
            if (i + 1 < text.size() && text[i + 1] == u'}') { out += u'}'; ++i; continue; }
            RaiseFormat("Input string was not in a correct format.");
        }
        if (c != u'{') { out += c; continue; }
        if (i + 1 < text.size() && text[i + 1] == u'{') { out += u'{'; ++i; continue; }
        ++i;
        int64_t index = 0;
        size_t digits = 0;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 9; ++i, ++digits) index = index * 10 + (text[i] - u'0');
        if (digits == 0) RaiseFormat("Input string was not in a correct format.");
        int64_t alignment = 0;
        if (i < text.size() && text[i] == u',')
        {
            ++i;
            const bool left = i < text.size() && text[i] == u'-';
            if (left) ++i;
            size_t width = 0;
            for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && width < 6; ++i, ++width) alignment = alignment * 10 + (text[i] - u'0');
            if (width == 0) RaiseFormat("Input string was not in a correct format.");
            if (left) alignment = -alignment;
        }
        std::u16string itemFormat;
        if (i < text.size() && text[i] == u':')
            for (++i; i < text.size() && text[i] != u'}'; ++i) itemFormat += text[i];
        if (i >= text.size() || text[i] != u'}') RaiseFormat("Input string was not in a correct format.");
        if (!args || index >= int64_t(args->length))
            RaiseFormat("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        std::u16string item = ArgumentText(LoadElement<System_Object*>(args, index), itemFormat);
        const size_t width = size_t(alignment < 0 ? -alignment : alignment);
        if (item.size() < width)
        {
            const std::u16string pad(width - item.size(), u' ');
            item = alignment < 0 ? item + pad : pad + item;
        }
        out += item;
    }
    return NewText(out);
}

// The type's full name and the message, then " ---> " and each inner exception's own text.
System_String* System_Exception_ToString(System_Exception* __this, const KovraMethodInfo*)
{
    System_String* name = System_Object_ToString(reinterpret_cast<System_Object*>(__this), MethodOf(kovra::ids::kMethod_System_Object_ToString));
    std::u16string text = TextOf(name);
    using MessageFunction = System_String* (*)(void*, const KovraMethodInfo*);
    auto message = VirtualCall<MessageFunction>(reinterpret_cast<KovraObject*>(__this), kovra::ids::kSlot_System_Exception_get_Message);
    const std::u16string said = TextOf(message.function(message.receiver, message.method));
    if (!said.empty()) text += u": " + said;
    if (System_Exception* inner = __this->inner_exception)
    {
        using ToStringFunction = System_String* (*)(void*, const KovraMethodInfo*);
        auto call = VirtualCall<ToStringFunction>(reinterpret_cast<KovraObject*>(inner), kovra::ids::kSlot_System_Object_ToString);
        text += u" ---> " + TextOf(call.function(call.receiver, call.method));
    }
    return NewText(text);
}

// _str is the builder's buffer: its first _length units are the text, the rest stay zero (so the
// platform-invoke copy ends where the text does). It grows by doubling, so appending is linear.
System_Text_StringBuilder* System_Text_StringBuilder_Append_String(System_Text_StringBuilder* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!value || value->length == 0) return __this;
    const int64_t need = int64_t(__this->_length) + value->length;
    if (need > 0x7FFFFFFF) kovra::mscorlib::RaiseArgumentOutOfRange("value", "Capacity exceeds maximum capacity.");
    if (!__this->_str || __this->_str->length < need)
    {
        const int64_t doubled = __this->_str ? int64_t(__this->_str->length) * 2 : 16;
        const int32_t capacity = int32_t(std::min<int64_t>(0x7FFFFFFF, std::max(need, doubled)));
        System_String* grown = System_String_AllocateZeroed(capacity, MethodOf(kovra::ids::kMethod_System_String_AllocateZeroed));
        if (__this->_str) std::memcpy(&grown->start_char, &__this->_str->start_char, size_t(__this->_length) * sizeof(char16_t));
        __this->_str = grown;
    }
    std::memcpy(&__this->_str->start_char + __this->_length, &value->start_char, size_t(value->length) * sizeof(char16_t));
    __this->_length = int32_t(need);
    return __this;
}

System_String* System_Text_StringBuilder_ToString(System_Text_StringBuilder* __this, const KovraMethodInfo*)
{
    NullCheck(__this);
    if (!__this->_str || __this->_length == 0) return NewText(u"");
    return As<System_String>(NewStringUtf16(&__this->_str->start_char, __this->_length));
}

void System_ParamArrayAttribute__ctor(System_ParamArrayAttribute*, const KovraMethodInfo*)
{
}

double System_Math_Sqrt(double d, const KovraMethodInfo*) { return std::sqrt(d); }
double System_Math_Sin(double a, const KovraMethodInfo*) { return std::sin(a); }
double System_Math_Cos(double d, const KovraMethodInfo*) { return std::cos(d); }
double System_Math_Acos(double d, const KovraMethodInfo*) { return std::acos(d); }
double System_Math_Pow(double x, double y, const KovraMethodInfo*) { return std::pow(x, y); }
double System_Math_Log_Double(double d, const KovraMethodInfo*) { return std::log(d); }
double System_Math_Floor(double d, const KovraMethodInfo*) { return std::floor(d); }
double System_Math_Ceiling(double a, const KovraMethodInfo*) { return std::ceil(a); }
int32_t System_Math_Max(int32_t val1, int32_t val2, const KovraMethodInfo*) { return val1 > val2 ? val1 : val2; }

// The logarithm of a in base newBase: NaN for a base of 1 or below 0, as the class library gives.
double System_Math_Log_Double_Double(double a, double newBase, const KovraMethodInfo*)
{
    if (newBase == 1.0) return std::nan("");
    return std::log(a) / std::log(newBase);
}
