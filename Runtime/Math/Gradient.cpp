/*
 * Sets up a default gradient, restores the minimum of two keys per track, and turns colour text
 * into bytes. Colour and alpha tracks share m_Keys but have separate times and counts, so each is
 * repaired without touching the other's bytes. Text starting with '#' is read as hex digits; other
 * text is looked up in a name table.
 */
#include "Runtime/Math/Gradient.h"

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = kTimeEnd;
    m_AlphaTimes[1] = kTimeEnd;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void Gradient::RepairKeyCounts()
{
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        // Copies r, g and b one by one because key 1's a byte may belong to a valid alpha track.
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = kTimeEnd;
    }
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = kTimeEnd;
    }
}

namespace
{
    struct NamedColor
    {
        const char* name;
        uint8_t r, g, b;
    };

    // Names must be lower case, since the comparison folds only the input text.
    const NamedColor kNamedColors[] = {
        {"red", 255, 0, 0}, {"cyan", 0, 255, 255}, {"blue", 0, 0, 255}, {"darkblue", 0, 0, 160},
        {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128}, {"yellow", 255, 255, 0}, {"lime", 0, 255, 0},
        {"fuchsia", 255, 0, 255}, {"white", 255, 255, 255}, {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
        {"black", 0, 0, 0}, {"orange", 255, 165, 0}, {"brown", 165, 42, 42}, {"maroon", 128, 0, 0},
        {"green", 0, 128, 0}, {"olive", 128, 128, 0}, {"navy", 0, 0, 128}, {"teal", 0, 128, 128},
        {"aqua", 0, 255, 255}, {"magenta", 255, 0, 255},
    };

    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    char ToLowerAscii(char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }

    bool EqualsIgnoreCase(std::string_view a, const char* b)
    {
        size_t i = 0;
        // The terminator test stops the scan at the end of b when a is longer; the final return
        // rejects a mere prefix, such as "re" against "red".
        for (; i < a.size(); ++i)
            if (b[i] == '\0' || ToLowerAscii(a[i]) != b[i])
                return false;
        return b[i] == '\0';
    }
}

bool ParseColorString(std::string_view text, ColorRGBA32& out)
{
    // Set before parsing so that failures return white and the forms without alpha digits stay
    // opaque.
    out = ColorRGBA32(255, 255, 255, 255);
    if (!text.empty() && text[0] == '#')
    {
        // Nine characters are '#' plus eight digits, so this check also keeps the loop below
        // inside digits.
        if (text.size() > 9)
            return false;
        int digits[8];
        const size_t count = text.size() - 1;
        for (size_t i = 0; i < count; ++i)
        {
            digits[i] = HexDigit(text[i + 1]);
            if (digits[i] < 0)
                return false;
        }
        int pairs[4] = {};
        size_t pairCount;
        if (count == 6 || count == 8)
        {
            pairCount = count / 2;
            for (size_t i = 0; i < pairCount; ++i)
                pairs[i] = digits[2 * i] * 16 + digits[2 * i + 1];
        }
        else if (count == 3 || count == 4)
        {
            pairCount = count;
            // Multiplying by 17 repeats the digit: 8 becomes 136, the same as "88", and F becomes
            // 255.
            for (size_t i = 0; i < pairCount; ++i)
                pairs[i] = digits[i] * 17;
        }
        else
        {
            // Counts of 0, 1, 2, 5 and 7 end here, so a lone "#" fails.
            return false;
        }
        out.r = static_cast<uint8_t>(pairs[0]);
        out.g = static_cast<uint8_t>(pairs[1]);
        out.b = static_cast<uint8_t>(pairs[2]);
        if (pairCount == 4)
            out.a = static_cast<uint8_t>(pairs[3]);
        return true;
    }

    for (const NamedColor& c : kNamedColors)
    {
        if (EqualsIgnoreCase(text, c.name))
        {
            out = ColorRGBA32(c.r, c.g, c.b, 255);
            return true;
        }
    }
    return false;
}
