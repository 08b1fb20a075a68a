// Base64 text to bytes, white space allowed between characters.
#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/Runtime.h"

namespace kovra::icalls::mscorlib::System::Base64
{
    namespace
    {
        constexpr uint8_t kInvalid = 0xFF;

        struct DecodeTable
        {
            uint8_t values[128];
            constexpr DecodeTable() : values()
            {
                for (uint8_t& v : values) v = kInvalid;
                for (int i = 0; i < 26; ++i)
                {
                    values['A' + i] = uint8_t(i);
                    values['a' + i] = uint8_t(26 + i);
                }
                for (int i = 0; i < 10; ++i) values['0' + i] = uint8_t(52 + i);
                values[int('+')] = 62;
                values[int('/')] = 63;
                values[int('=')] = 0;
            }
        };
        constexpr DecodeTable kTable;

        bool IsWhite(char16_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

        [[noreturn]] void Fail(const char* message) { vm::Exception::Raise(vm::Exception::GetFormatException(message)); }
    }

    KovraArray* DecodeText(System_String* text, int32_t allowWhitespaceOnly)
    {
        const char16_t* units = CharsOf(text);
        const int32_t n = text->length;
        int32_t white = 0;
        char16_t last[3] = {0, 0, 0};  // last, second-last, third-last non-white characters
        for (int32_t i = 0; i < n; ++i)
        {
            const char16_t c = units[i];
            if (c > u'z') Fail("Invalid character found.");
            if (IsWhite(c))
            {
                ++white;
                continue;
            }
            last[2] = last[1];
            last[1] = last[0];
            last[0] = c;
        }
        if (white == n && allowWhitespaceOnly) return vm::Array::New(vm::g_CoreClasses.byteClass, 0);
        const int32_t m = n - white;
        if (m <= 0 || m % 4 != 0) Fail("Invalid length.");
        if (last[2] == u'=') Fail("Invalid format.");
        int32_t size = m / 4 * 3;
        if (last[0] == u'=') --size;
        if (last[1] == u'=') --size;
        KovraArray* bytes = vm::Array::New(vm::g_CoreClasses.byteClass, size);
        uint8_t* out = bytes->elements;
        int32_t written = 0;
        char16_t group[4];
        int32_t filled = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            if (IsWhite(units[i])) continue;
            group[filled++] = units[i];
            if (filled < 4) continue;
            filled = 0;
            uint8_t v[4];
            for (int k = 0; k < 4; ++k)
            {
                v[k] = kTable.values[group[k]];
                if (v[k] & 0x80) Fail("Invalid character found.");
            }
            // A '=' before the end of the text still counts as a padded group; never write past the array.
            if (written < size) out[written++] = uint8_t(v[0] << 2 | v[1] >> 4);
            if (group[2] != u'=' && written < size) out[written++] = uint8_t(v[1] << 4 | v[2] >> 2);
            if (group[3] != u'=' && written < size) out[written++] = uint8_t(v[2] << 6 | v[3]);
        }
        return bytes;
    }
}
