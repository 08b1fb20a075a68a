// The platform's character set named as the encoding classes' code page.
#include <cstring>
#include <string>

#include "KovraSet/InternalCalls.h"
#include "libkovra/os/Environment.h"
#include "libkovra/vm/String.h"

namespace kovra::icalls::mscorlib::System::Text
{
    namespace
    {
        // A number sets the code for the names after it; 0 ends the table.
        struct Entry
        {
            // In an entry with a null name this is the code for the names below it; in a named
            // entry it is not read.
            int code;
            const char* name;
        };
        const Entry kCodePageNames[] = {
            {1, nullptr}, {0, "ascii"}, {0, "us_ascii"}, {0, "us"}, {0, "ansi_x3.4_1968"}, {0, "ansi_x3.4_1986"}, {0, "cp367"}, {0, "csascii"},
            {0, "ibm367"}, {0, "iso_ir_6"}, {0, "iso646_us"}, {0, "iso_646.irv:1991"},
            {2, nullptr}, {0, "utf_7"}, {0, "csunicode11utf7"}, {0, "unicode_1_1_utf_7"}, {0, "unicode_2_0_utf_7"}, {0, "x_unicode_1_1_utf_7"},
            {0, "x_unicode_2_0_utf_7"},
            {3, nullptr}, {0, "utf_8"}, {0, "unicode_1_1_utf_8"}, {0, "unicode_2_0_utf_8"}, {0, "x_unicode_1_1_utf_8"}, {0, "x_unicode_2_0_utf_8"},
            {4, nullptr}, {0, "utf_16"}, {0, "UTF_16LE"}, {0, "ucs_2"}, {0, "unicode"}, {0, "iso_10646_ucs2"},
            {5, nullptr}, {0, "unicodefffe"}, {0, "utf_16be"},
            {6, nullptr}, {0, "iso_8859_1"},
        };
        constexpr int32_t kUtf8Bit = 0x10000000;
    }

    // The name is returned only when the caller asked (non-zero code page) and no code matched.
    System_String* GetPlatformCodePage(int32_t* codePage)
    {
        // The parameter carries the request in and the answer out, so the caller's value is kept
        // before -1, the mark for no match, replaces it.
        const int32_t incoming = *codePage;
        *codePage = -1;
        const char* charset = os::Locale::GetCharacterSetName();
        std::string name = charset;
        // The copy gets lower-case ASCII letters and underscores for hyphens, so UTF-8 compares
        // equal to utf_8. charset keeps the platform's own spelling for the string returned below.
        for (char& c : name)
        {
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c == '-') c = '_';
        }
        int code = 0;
        // For iso_8859_1, the nameless entry with code 6 sets the running code and the match then
        // stores 6.
        for (const Entry& e : kCodePageNames)
        {
            if (!e.name) code = e.code;
            else if (name == e.name)
            {
                *codePage = code;
                break;
            }
        }
        // For utf_8 the answer 3 becomes 0x10000003. An unmatched name stays -1 here, because -1
        // already has every bit set.
        if (name.find("utf_8") != std::string::npos) *codePage |= kUtf8Bit;
        if (incoming != 0 && *codePage == -1) return reinterpret_cast<System_String*>(vm::String::New(charset));
        return nullptr;
    }
}
