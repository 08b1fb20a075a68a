#include "libkovra/vm/String.h"

#include <cstring>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::vm::String
{
    KovraString* NewSize(int32_t count)
    {
        // 2 * count + 2 must fit a signed 32-bit integer.
        if (count < 0 || count >= (1 << 30) - 1) Exception::RaiseOutOfMemoryException();
        KovraClass* klass = g_CoreClasses.stringClass;
        auto* string = reinterpret_cast<KovraString*>(Object::AllocatePointerFree(size_t(SizeOf(count)), klass));
        string->length = count;
        string->chars[count] = 0;
        if (__builtin_expect(Profiler::AllocationsWatched(), 0)) Profiler::Allocation(string, klass);
        return string;
    }

    KovraString* NewFromUtf8(const char* bytes, uint32_t count)
    {
        // Most text is ASCII: counted and widened without decoding.
        size_t ascii = utils::AsciiPrefix(bytes, count);
        size_t units = ascii == count ? ascii : ascii + utils::CountUtf8AsUtf16(bytes + ascii, count - ascii);
        KovraString* string = NewSize(int32_t(units));
        utils::WidenAscii(bytes, ascii, string->chars);
        if (ascii != count) utils::WriteUtf8AsUtf16(bytes + ascii, count - ascii, string->chars + ascii);
        return string;
    }

    KovraString* New(const char* utf8) { return NewFromUtf8(utf8, uint32_t(std::strlen(utf8))); }

    KovraString* NewUtf16(const char16_t* units, int32_t count)
    {
        KovraString* string = NewSize(count);
        if (count > 0) std::memcpy(string->chars, units, size_t(count) * sizeof(char16_t));
        return string;
    }

    uint32_t GetHash(const KovraString* string)
    {
        uint32_t hash = 0;
        for (int32_t i = 0; i < string->length; ++i) hash = hash * 31 + string->chars[i];
        return hash;
    }
}
