// System.Text.RegularExpressions.Regex over the C library's POSIX regular expressions: the texts
// cross as UTF-8, so match offsets are byte offsets into that copy.
#include <regex.h>

#include <string>

#include "KovraSet/InternalCalls.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/String.h"

namespace kovra::icalls::mscorlib::System::Text::RegularExpressions::Regex
{
    namespace
    {
        // Replaces every match of a pattern in a text. All three strings are converted to UTF-8,
        // the pattern is compiled as an extended POSIX expression, and a loop then copies the text
        // between matches and expands the replacement for each one. Match offsets are made
        // absolute before use, so all copying works on the one subject string. The result is
        // converted back to a managed string at the end.
        std::string Utf8(System_String* s) { return utils::ConvertUtf16ToUtf8(CharsOf(s)); }

        // The replacement with "$n" taken from the match's groups; other text as it is.
        void AppendReplacement(std::string& out, const std::string& replacement, const std::string& subject, const regmatch_t* groups, size_t groupCount)
        {
            for (size_t i = 0; i < replacement.size(); ++i)
            {
                const char c = replacement[i];
                // A "$" at the very end has nothing to refer to and is kept as text.
                if (c != '$' || i + 1 >= replacement.size())
                {
                    out += c;
                    continue;
                }
                const char next = replacement[i + 1];
                if (next == '$')
                {
                    out += '$';
                    ++i;
                }
                else if (next >= '0' && next <= '9' && size_t(next - '0') < groupCount)
                {
                    // One digit is read, so "$12" is group 1 followed by the character 2. A group
                    // that took no part in the match has rm_so at -1 and adds nothing, though its
                    // "$n" is still consumed.
                    const regmatch_t& g = groups[next - '0'];
                    if (g.rm_so >= 0) out.append(subject, size_t(g.rm_so), size_t(g.rm_eo - g.rm_so));
                    ++i;
                }
                else
                    out += c;
            }
        }
    }

    System_String* ReplaceMatches(System_String* input, System_String* pattern, System_String* replacement)
    {
        const std::string subject = Utf8(input), expression = Utf8(pattern), with = Utf8(replacement);
        regex_t compiled;
        if (const int error = regcomp(&compiled, expression.c_str(), REG_EXTENDED))
        {
            char reason[256];
            regerror(error, &compiled, reason, sizeof reason);
            regfree(&compiled);
            const std::string message = "Invalid pattern '" + expression + "': " + reason;
            vm::Exception::Raise(vm::Exception::GetArgumentException("pattern", message.c_str()));
        }
        // Ten entries cover the whole match, group 0, and the groups 1 to 9 that a single digit
        // can name.
        constexpr size_t kGroups = 10;
        regmatch_t groups[kGroups];
        std::string out;
        size_t at = 0;
        // REG_NOTBOL after the first match: "^" anchors at the text's start only.
        int flags = 0;
        // Using <= and not < allows one more search at the end of the text, where an empty match
        // is still possible.
        while (at <= subject.size() && regexec(&compiled, subject.c_str() + at, kGroups, groups, flags) == 0)
        {
            for (regmatch_t& g : groups)
                if (g.rm_so >= 0)
                {
                    // regexec counts from the position it was given: with at = 4, a match at 2
                    // really starts at byte 6 of the subject. Unused groups keep their -1.
                    g.rm_so += regoff_t(at);
                    g.rm_eo += regoff_t(at);
                }
            out.append(subject, at, size_t(groups[0].rm_so) - at);
            AppendReplacement(out, with, subject, groups, kGroups);
            if (groups[0].rm_eo == groups[0].rm_so)
            {
                // An empty match moves on by one character (a whole UTF-8 sequence).
                if (size_t(groups[0].rm_eo) >= subject.size())
                {
                    // One past the size marks the text as used up, so that the tail copy after the
                    // loop is skipped.
                    at = subject.size() + 1;
                    break;
                }
                // Without this step an empty match would be found at the same place for ever. The
                // character passed over is copied to the output: "x*" replaced by "-" in "ab"
                // gives "-a-b-".
                size_t next = size_t(groups[0].rm_eo) + 1;
                while (next < subject.size() && (uint8_t(subject[next]) & 0xC0) == 0x80) ++next;
                out.append(subject, size_t(groups[0].rm_eo), next - size_t(groups[0].rm_eo));
                at = next;
            }
            else
                at = size_t(groups[0].rm_eo);
            flags = REG_NOTBOL;
        }
        regfree(&compiled);
        // Copies what follows the last match, or the whole text if nothing matched.
        if (at < subject.size()) out.append(subject, at, std::string::npos);
        return reinterpret_cast<System_String*>(vm::String::NewFromUtf8(out.data(), uint32_t(out.size())));
    }
}
