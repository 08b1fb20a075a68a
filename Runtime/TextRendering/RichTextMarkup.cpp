/*
 * Turns the tags in UTF-16 text into a list of format changes, and replays such a list on a stack
 * of format states. ParseFormatChanges walks the text once: ParseTag recognizes a tag, the value
 * readers fill in the change, and a final check empties the whole list if the tags do not balance.
 * The user of the list starts a FormatStack with the base format and applies the changes in order
 * of position; the top of the stack is then the format in force.
 */
#include "Runtime/TextRendering/RichTextMarkup.h"

#include <cstdio>
#include <string>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Utilities/Word.h"

namespace RichTextMarkupParsing
{
// Tag names in matching order, with the flags an opening tag carries.
struct TagName
{
    const char* name;
    int32_t flags;
};
// The index in this table is the tag number used by kQuadTag and by the cases below, so the order
// must not change. The last four are quad attributes: they carry the pop flag, so one written as a
// tag of its own fails Validate.
constexpr TagName kTagNames[] = {{"b", kFormatBold},         {"i", kFormatItalic},        {"color", kFormatColor},
                                 {"size", kFormatSize},      {"material", kFormatMaterial}, {"quad", kFormatImage},
                                 {"x", kFormatPop},          {"y", kFormatPop},           {"width", kFormatPop},
                                 {"height", kFormatPop}};
constexpr int kQuadTag = 5;

char LowerByte(uint16_t unit)
{
    const char c = static_cast<char>(unit & 0xFF);
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name's letters against the text from position p; the position after the name on a match.
bool MatchName(const uint16_t* text, int32_t length, int32_t p, const char* name, int32_t& after)
{
    for (; *name != '\0'; ++name, ++p)
    {
        if (p >= length || LowerByte(text[p]) != *name)
            return false;
    }
    after = p;
    return true;
}

// The tag at position (its '<'): its number, or -1; position moves past the name.
int ParseTag(const uint16_t* text, int32_t length, int32_t& position, bool& closing)
{
    if (position >= length || text[position] != '<' || position + 1 >= length)
        return -1;
    int32_t p = position + 1;
    closing = text[p] == '/';
    if (closing)
        ++p;
    for (int tag = 0; tag < static_cast<int>(std::size(kTagNames)); ++tag)
    {
        int32_t after = 0;
        if (!MatchName(text, length, p, kTagNames[tag].name, after) || after >= length)
            continue;
        const uint16_t next = text[after];
        // The name must end here, so a longer word that begins with "b" is no bold tag. A value is
        // accepted on opening tags only, a space after quad only. position stays on this character
        // for ParseValue to read.
        if ((next == '=' && !closing) || next == '>' || (next == ' ' && tag == kQuadTag))
        {
            position = after;
            return tag;
        }
    }
    return -1;
}

std::string ParseValue(const uint16_t* text, int32_t length, int32_t& position, bool stopAtSpace)
{
    std::string value;
    if (position >= length || text[position] != '=')
        return value;
    ++position;
    // Stops on the closing bracket without consuming it, since the caller measures the tag's
    // length from there.
    while (position < length && text[position] != '>' && !(stopAtSpace && text[position] == ' '))
        value.push_back(static_cast<char>(text[position++] & 0xFF));
    // Strips one pair of equal quotes, and only around something: two quotes with nothing between
    // them stay as they are.
    if (value.size() > 2 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

void ReadQuadAttributes(const uint16_t* text, int32_t length, int32_t& p, FormatChange& change)
{
    while (p < length && text[p] != '>')
    {
        int found = -1;
        int32_t after = 0;
        for (int tag = 0; tag < static_cast<int>(std::size(kTagNames)); ++tag)
        {
            if (MatchName(text, length, p, kTagNames[tag].name, after) && after < length && text[after] == '=')
            {
                found = tag;
                break;
            }
        }
        // Spaces and unknown words are passed one character at a time until a known name followed
        // by '=' turns up.
        if (found < 0)
        {
            ++p;
            continue;
        }
        p = after;
        const std::string value = ParseValue(text, length, p, true);
        float number = 0.0f;
        switch (found)
        {
            case 2:
                change.flags |= kFormatColor;
                ParseColorString(value, change.color);
                break;
            case 3:
                change.flags |= kFormatSize;
                change.size = static_cast<int32_t>(StringToLong(value.c_str()));
                break;
            case 4:
                change.flags |= kFormatMaterial;
                change.material = static_cast<int32_t>(StringToLong(value.c_str()));
                break;
            case 6:
            case 7:
            case 8:
            case 9:
                // Text that is no number leaves the field at its default, 0 for x and y and 1 for
                // width and height.
                if (std::sscanf(value.c_str(), "%f", &number) == 1)
                    (found == 6 ? change.x : found == 7 ? change.y : found == 8 ? change.width : change.height) = number;
                break;
            default:
                break;  // "b", "i" and "quad" as attributes mean nothing
        }
    }
}

bool Validate(const std::vector<FormatChange>& changes)
{
    std::vector<int32_t> open;
    for (const FormatChange& change : changes)
    {
        // A closing tag must carry the same flags as the tag opened last. Bold, italic, then
        // closing bold compares 2 with 1 and fails.
        if ((change.flags & kFormatPop) == 0)
            open.push_back(change.flags);
        else if (open.empty() || open.back() != (change.flags & ~kFormatPop))
            return false;
        else
            open.pop_back();
    }
    return open.empty();
}
}  // namespace RichTextMarkupParsing

std::vector<FormatChange> ParseFormatChanges(const uint16_t* text, int32_t length)
{
    using namespace RichTextMarkupParsing;
    std::vector<FormatChange> changes;
    if (text == nullptr || length <= 0)
        return changes;
    for (int32_t p = 0; p < length;)
    {
        const int32_t start = p;
        bool closing = false;
        const int tag = ParseTag(text, length, p, closing);
        if (tag < 0)
        {
            ++p;
            continue;
        }
        FormatChange change;
        change.position = start;
        change.flags = kTagNames[tag].flags | (closing ? kFormatPop : 0);
        if (!closing)
        {
            if (tag == 2)
                ParseColorString(ParseValue(text, length, p, false), change.color);
            else if (tag == 3)
                change.size = static_cast<int32_t>(StringToLong(ParseValue(text, length, p, false).c_str()));
            else if (tag == 4)
                change.material = static_cast<int32_t>(StringToLong(ParseValue(text, length, p, false).c_str()));
            else if (tag == kQuadTag)
                ReadQuadAttributes(text, length, p, change);
        }
        // A value cut off by the end of the text leaves p at length; stepping back keeps the tag
        // length within the text.
        if (p >= length)
            p = length - 1;
        // Counts both brackets: a size tag with value 20 at position 0 has its closing bracket at
        // 8, so the length is 9.
        change.tagLength = p - start + 1;
        changes.push_back(change);
        if (tag == kQuadTag && !closing)
        {
            // Copied after the attributes are read, so the flags match in Validate. As the quad is
            // closed at once, a closing quad tag in the text finds nothing open and makes the
            // whole markup invalid.
            FormatChange end = change;
            end.tagLength = 0;
            end.flags |= kFormatPop;
            changes.push_back(end);
        }
        p = p + 1;
    }
    if (!Validate(changes))
        changes.clear();
    return changes;
}

FormatStack::FormatStack(ColorRGBA32 color, int32_t size, int32_t style)
{
    m_States.push_back(FormatState{style, color, size, 0});
}

void FormatStack::Apply(const FormatChange& change)
{
    if ((change.flags & kFormatPop) != 0)
    {
        // The first entry stays: a valid markup never pops it.
        if (m_States.size() > 1)
            m_States.pop_back();
        return;
    }
    // Starts from a copy of the current state, so nested tags add up: italic inside bold gives
    // style 1 | 2 = 3, and a pop brings back 1.
    FormatState state = m_States.back();
    if (change.flags & kFormatBold)
        state.style |= 1;
    if (change.flags & kFormatItalic)
        state.style |= 2;
    if (change.flags & kFormatColor)
        state.color = change.color;
    if (change.flags & kFormatSize)
        state.size = change.size;
    if (change.flags & kFormatMaterial)
        state.material = change.material;
    m_States.push_back(state);
}
