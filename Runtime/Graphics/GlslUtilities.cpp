/*
 * Splits named #ifdef sections out of GLSL source text and recognises the names of array uniforms.
 * The section search is plain text matching that counts nested conditionals to find the closing
 * #endif, so directives inside comments count as well. The bodies of all matching sections are
 * joined in the result, and the text around them goes to the optional remainder.
 */
#include "Runtime/Graphics/GlslUtilities.h"

#include <cstring>

namespace
{
bool IsGlslWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}
}

std::string ExtractGlslSection(const std::string& section, const std::string& source, std::string* remainder)
{
    const std::string opening = "#ifdef " + section;
    static const std::string kEndif = "#endif";
    static const std::string kIf = "#if";
    // The closing marker and the one character after it (normally the line break).
    constexpr size_t kAfterEndif = 7;

    // The remainder must not be the source string itself, which would be emptied here before it is
    // read.
    if (remainder != nullptr)
        remainder->clear();
    std::string result;
    size_t scan = 0;
    bool taken = false;
    size_t lastEndif = 0;
    for (;;)
    {
        const size_t open = source.find(opening, scan);
        if (open == std::string::npos)
            break;
        const size_t bodyStart = open + opening.size();
        // Whitespace must follow the name, so asking for VERTEX does not match "#ifdef
        // VERTEX_LIT".
        if (bodyStart >= source.size() || !IsGlslWhitespace(source[bodyStart]))
        {
            scan = bodyStart;
            continue;
        }
        int depth = 1;
        size_t cursor = bodyStart;
        size_t endif = std::string::npos;
        for (;;)
        {
            endif = source.find(kEndif, cursor);
            if (endif == std::string::npos)
                break;
            // "#if" also finds #ifdef and #ifndef, so each nested conditional opened before the
            // next #endif adds a level. It does not match within "#endif".
            const size_t nestedIf = source.find(kIf, cursor);
            if (nestedIf != std::string::npos && nestedIf < endif)
            {
                ++depth;
                cursor = nestedIf + 1;
                continue;
            }
            --depth;
            cursor = endif + 1;
            if (depth == 0)
                break;
        }
        // Sections taken earlier are kept, and the unclosed one stays in the remainder.
        if (endif == std::string::npos)
            break;  // unclosed: not taken
        result.append(source, bodyStart, endif - bodyStart);
        if (remainder != nullptr)
        {
            // The first section contributes everything before it; later ones contribute just the
            // gap since the previous #endif.
            if (!taken)
                remainder->append(source, 0, open);
            else if (lastEndif + kAfterEndif < open)
                remainder->append(source, lastEndif + kAfterEndif, open - (lastEndif + kAfterEndif));
        }
        taken = true;
        lastEndif = endif;
        scan = endif + 1;
    }
    if (remainder != nullptr)
    {
        if (!taken)
            *remainder = source;
        else if (lastEndif + kAfterEndif < source.size())
            remainder->append(source, lastEndif + kAfterEndif, std::string::npos);
    }
    return result;
}

bool IsGlslArrayUniformName(const char* name, uint32_t length, int32_t arraySize, bool* suffix)
{
    // At least one character must precede the suffix: "a[0]" counts, "[0]" alone does not. The
    // length bounds the comparison, so the name needs no terminator.
    const bool endsInZero = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (suffix != nullptr)
        *suffix = endsInZero;
    // A size above 1 marks an array even without the suffix, while the suffix output reports the
    // name's ending alone.
    return endsInZero || arraySize > 1;
}

