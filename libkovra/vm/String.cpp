#include "libkovra/vm/String.h"

#include <emmintrin.h>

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

    namespace
    {
        constexpr uint64_t kStringHighBits = 0x8080808080808080ull;

        uint64_t LoadStringWord(const char* bytes)
        {
            uint64_t word;
            std::memcpy(&word, bytes, sizeof(word));
            return word;
        }

        // Text of 8 to 16 bytes, read as two words that may overlap: true when all of it is ASCII.
        bool ShortTextIsAscii(const char* bytes, uint32_t count)
        {
            return ((LoadStringWord(bytes) | LoadStringWord(bytes + count - 8)) & kStringHighBits) == 0;
        }

        // Widens 8 to 16 ASCII bytes with the same two overlapping words; the overlap is written twice
        // with the same units.
        void WidenShortAscii(const char* bytes, uint32_t count, char16_t* out)
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
            const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + count - 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(head, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count - 8), _mm_unpacklo_epi8(tail, zero));
        }
    }

    namespace
    {
        // Everything but short ASCII text, out of line: the common path keeps no registers for it.
        [[gnu::noinline]] KovraString* NewFromAnyUtf8(const char* bytes, uint32_t count)
        {
            // Most other text is ASCII too: counted and widened without decoding.
            size_t ascii = utils::AsciiPrefix(bytes, count);
            size_t units = ascii == count ? ascii : ascii + utils::CountUtf8AsUtf16(bytes + ascii, count - ascii);
            KovraString* string = NewSize(int32_t(units));
            utils::WidenAscii(bytes, ascii, string->chars);
            if (ascii != count) utils::WriteUtf8AsUtf16(bytes + ascii, count - ascii, string->chars + ascii);
            return string;
        }

        // Reported from a call of its own, the last: the string need not be kept across it.
        [[gnu::noinline, gnu::cold]] KovraString* Watched(KovraString* string)
        {
            Profiler::Allocation(string, string->klass);
            return string;
        }
    }

    KovraString* NewFromUtf8(const char* bytes, uint32_t count)
    {
        // Short ASCII text (names, keys, literals) is the common case: one check and one widening.
        if (count >= 8 && count <= 16 && ShortTextIsAscii(bytes, count))
        {
            // No size check is needed for so short a text.
            auto* string = reinterpret_cast<KovraString*>(Object::AllocatePointerFree(size_t(SizeOf(int32_t(count))), g_CoreClasses.stringClass));
            // Only the text and its length are kept across the allocation; what follows from them
            // is worked out again, which costs less than saving more registers.
            asm("" : "+r"(bytes), "+r"(count));
            string->length = int32_t(count);
            WidenShortAscii(bytes, count, string->chars);
            string->chars[count] = 0;
            if (__builtin_expect(Profiler::AllocationsWatched(), 0)) return Watched(string);
            return string;
        }
        return NewFromAnyUtf8(bytes, count);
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
