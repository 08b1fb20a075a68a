/*
 * Converts tracking data sets between memory and a little-endian binary form: a 12-byte head, then
 * for each target its name, width, image size and one byte per pixel. Reading goes through a
 * bounds-checked cursor and stops at the first problem with a message; writing checks the whole
 * set before it puts out a byte. Both sides apply CheckTarget, so what the writer accepts the
 * reader takes back. A set with one 16 x 16 target named "a" takes 12 + 2 + 1 + 12 + 256 = 283
 * bytes.
 */
#include "Platform/Tracking/TrackingDataSet.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/System/PlatformFileRead.h"

namespace tk
{
namespace
{
// Walks over bytes it does not own, which have to outlive it and the pointers it hands out. The
// offset never passes the size, so Remaining cannot wrap.
class Cursor
{
public:
    Cursor(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    size_t Offset() const { return m_Offset; }
    size_t Remaining() const { return m_Size - m_Offset; }

    bool Take(size_t count, const uint8_t*& at)
    {
        // A failed read does not move the offset, so a message can name the byte where the
        // incomplete field starts.
        if (count > Remaining())
            return false;
        at = m_Bytes + m_Offset;
        m_Offset += count;
        return true;
    }

    bool U16(uint32_t& value)
    {
        const uint8_t* p = nullptr;
        if (!Take(2, p))
            return false;
        // Put together byte by byte, low byte first, so neither the machine's byte order nor
        // alignment matters: 0x34 0x12 gives 0x1234.
        value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
        return true;
    }

    bool U32(uint32_t& value)
    {
        const uint8_t* p = nullptr;
        if (!Take(4, p))
            return false;
        value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        return true;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
};

bool IsUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;)
    {
        const unsigned c = p[i];
        size_t extra = 0;
        uint32_t code = 0, least = 0;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte tells how many bytes follow, gives the first bits of the code point and
        // sets the least value that needs this length. For C3 A9 one byte follows and 3 << 6 |
        // 0x29 gives 0xE9.
        if ((c & 0xE0) == 0xC0)
            extra = 1, code = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, code = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, code = c & 0x07, least = 0x10000;
        else
            return false;
        // i is below n here, so the subtraction cannot wrap; a sequence cut off by the end of the
        // name is refused before its bytes are touched.
        if (extra > n - i - 1)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

std::string Describe(size_t index, const std::string& name)
{
    // Counts from 0, in file order. Callers pass an empty name when the real one is not known yet
    // or not fit to print.
    return "target " + std::to_string(index) + (name.empty() ? std::string() : " '" + name + "'");
}

std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// The rules every stored target keeps, for the reader and the writer alike.
bool CheckTarget(size_t index, const std::string& name, float width, uint32_t imageWidth, uint32_t imageHeight, std::string& error)
{
    // The name is checked first, so that the later messages can quote it.
    if (name.empty())
    {
        error = Describe(index, name) + ": empty name";
        return false;
    }
    if (name.size() > kMaxNameBytes)
    {
        error = Describe(index, std::string()) + ": name of " + std::to_string(name.size()) + " bytes (at most 255)";
        return false;
    }
    if (!IsUtf8(name))
    {
        error = Describe(index, std::string()) + ": name is not UTF-8";
        return false;
    }
    // NaN would slip through the comparison with 0, so finiteness is tested as well.
    if (!std::isfinite(width) || width <= 0.0f)
    {
        error = Describe(index, name) + ": width " + FloatText(width) + " (must be a number above 0)";
        return false;
    }
    // These bounds also keep width times height small, at most 2048 x 2048 = 4194304, and let both
    // sides fit an int.
    if (imageWidth < kMinImageSide || imageWidth > kMaxImageSide || imageHeight < kMinImageSide || imageHeight > kMaxImageSide)
    {
        error = Describe(index, name) + ": image " + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) + " (sides 16 to 2048)";
        return false;
    }
    return true;
}

std::string Truncated(const Cursor& cursor, const std::string& what)
{
    return "truncated: " + what + " at byte " + std::to_string(cursor.Offset()) + " (" + std::to_string(cursor.Remaining()) + " bytes remain)";
}

bool Read(const uint8_t* bytes, size_t size, DataSet& out, std::string& error)
{
    static const uint8_t kSignature[4] = {'T', 'K', 'D', 'S'};
    // Only the bytes that exist are compared: "TK" alone matches so far and is reported below as
    // truncated, while "AB" is reported as not a data set.
    if (std::memcmp(bytes, kSignature, size < 4 ? size : 4) != 0)
    {
        error = "not a data set (no \"TKDS\" signature)";
        return false;
    }
    Cursor cursor(bytes, size);
    const uint8_t* at = nullptr;
    uint32_t version = 0, count = 0;
    if (!cursor.Take(4, at))
    {
        error = Truncated(cursor, "the signature");
        return false;
    }
    if (!cursor.U32(version))
    {
        error = Truncated(cursor, "the version");
        return false;
    }
    if (version != kDataSetVersion)
    {
        error = "version " + std::to_string(version) + " is not supported (only 1)";
        return false;
    }
    if (!cursor.U32(count))
    {
        error = Truncated(cursor, "the target count");
        return false;
    }
    // Checked before the reserve, so a made-up count cannot ask for a huge amount of memory.
    if (count > kMaxTargets)
    {
        error = std::to_string(count) + " targets (at most 64)";
        return false;
    }
    out.targets.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t nameLength = 0;
        if (!cursor.U16(nameLength))
        {
            error = Truncated(cursor, "the name length of " + Describe(i, std::string()));
            return false;
        }
        if (nameLength > kMaxNameBytes)
        {
            error = Describe(i, std::string()) + ": name of " + std::to_string(nameLength) + " bytes (at most 255)";
            return false;
        }
        if (!cursor.Take(nameLength, at))
        {
            error = Truncated(cursor, "the name of " + Describe(i, std::string()));
            return false;
        }
        TargetImage target;
        // Copied at once, because at is used again for the pixels.
        target.name.assign(reinterpret_cast<const char*>(at), nameLength);
        uint32_t widthBits = 0, imageWidth = 0, imageHeight = 0;
        if (!cursor.U32(widthBits) || !cursor.U32(imageWidth) || !cursor.U32(imageHeight))
        {
            error = Truncated(cursor, "the width and image size of " + Describe(i, target.name));
            return false;
        }
        // The four bytes are the bits of a float, not an integer to convert; memcpy carries them
        // over unchanged.
        std::memcpy(&target.width, &widthBits, sizeof(float));
        if (!CheckTarget(i, target.name, target.width, imageWidth, imageHeight, error))
            return false;
        // Names have to be unique within a set. Comparing with each earlier target is cheap at
        // this small number of them.
        for (const TargetImage& earlier : out.targets)
        {
            if (earlier.name == target.name)
            {
                error = Describe(i, target.name) + ": the name is given twice";
                return false;
            }
        }
        const size_t pixels = static_cast<size_t>(imageWidth) * imageHeight;
        // The pixels have to be present in full before memory for them is taken, so a short file
        // fails without a large allocation.
        if (!cursor.Take(pixels, at))
        {
            error = Truncated(cursor, "the " + std::to_string(pixels) + " bytes of pixels of " + Describe(i, target.name));
            return false;
        }
        target.imageWidth = static_cast<int>(imageWidth);
        target.imageHeight = static_cast<int>(imageHeight);
        target.pixels.assign(at, at + pixels);
        out.targets.push_back(std::move(target));
    }
    // Leftover bytes mean that the count or a size does not fit the data, so they are an error
    // rather than ignored.
    if (cursor.Remaining() != 0)
    {
        error = std::to_string(cursor.Remaining()) + (cursor.Remaining() == 1 ? " byte" : " bytes") + " after the last target";
        return false;
    }
    return true;
}

void PutU16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}
}

bool ReadDataSet(const uint8_t* bytes, size_t size, DataSet& out, std::string& error)
{
    // The output is emptied first and again on failure, since Read fills it target by target and
    // would leave the earlier ones behind.
    out = DataSet();
    if (bytes == nullptr)
        size = 0;
    // memcmp may not be given a null pointer even for zero bytes, so a null input is read as an
    // empty one through this byte. It then ends as a truncated signature.
    static const uint8_t kNothing = 0;
    if (!Read(bytes != nullptr ? bytes : &kNothing, size, out, error))
    {
        out = DataSet();
        return false;
    }
    return true;
}

bool LoadDataSetFile(const std::string& path, DataSet& out, std::string& error)
{
    out = DataSet();
    // The largest data set: every target at its longest name and largest image.
    const size_t largest = 12 + static_cast<size_t>(kMaxTargets) * (2 + kMaxNameBytes + 12 + static_cast<size_t>(kMaxImageSide) * kMaxImageSide);
    std::string bytes;
    const PlatformFileReadResult read = PalvoReadRegularFile(path, largest, bytes);
    if (!read.ok)
    {
        error = read.missing ? "no such file" : read.reason;
        return false;
    }
    return ReadDataSet(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error);
}

bool WriteDataSet(const DataSet& set, std::vector<uint8_t>& bytes, std::string& error)
{
    // Cleared before the checks, so a refused set leaves no bytes.
    bytes.clear();
    if (set.targets.size() > kMaxTargets)
    {
        error = std::to_string(set.targets.size()) + " targets (at most 64)";
        return false;
    }
    for (size_t i = 0; i < set.targets.size(); ++i)
    {
        const TargetImage& t = set.targets[i];
        // A negative side is passed as 0, which is below the minimum and so refused, instead of
        // turning into a huge unsigned number in the message.
        if (!CheckTarget(i, t.name, t.width, static_cast<uint32_t>(t.imageWidth < 0 ? 0 : t.imageWidth),
                         static_cast<uint32_t>(t.imageHeight < 0 ? 0 : t.imageHeight), error))
            return false;
        // Comes after CheckTarget, which has ruled out negative sides; the reader derives the
        // pixel count from the sides alone, so a different length would shift all that follows.
        if (t.pixels.size() != static_cast<size_t>(t.imageWidth) * static_cast<size_t>(t.imageHeight))
        {
            error = Describe(i, t.name) + ": " + std::to_string(t.pixels.size()) + " bytes of pixels for an image of " + std::to_string(t.imageWidth) +
                    " x " + std::to_string(t.imageHeight);
            return false;
        }
        for (size_t k = 0; k < i; ++k)
        {
            if (set.targets[k].name == t.name)
            {
                error = Describe(i, t.name) + ": the name is given twice";
                return false;
            }
        }
    }
    // From here on nothing is refused. The order of the fields has to stay the same as in Read.
    bytes.insert(bytes.end(), {'T', 'K', 'D', 'S'});
    PutU32(bytes, kDataSetVersion);
    PutU32(bytes, static_cast<uint32_t>(set.targets.size()));
    for (const TargetImage& t : set.targets)
    {
        // Fits 16 bits, since CheckTarget has limited the name to 255 bytes.
        PutU16(bytes, static_cast<uint32_t>(t.name.size()));
        bytes.insert(bytes.end(), t.name.begin(), t.name.end());
        uint32_t widthBits = 0;
        std::memcpy(&widthBits, &t.width, sizeof(float));
        PutU32(bytes, widthBits);
        PutU32(bytes, static_cast<uint32_t>(t.imageWidth));
        PutU32(bytes, static_cast<uint32_t>(t.imageHeight));
        bytes.insert(bytes.end(), t.pixels.begin(), t.pixels.end());
    }
    return true;
}
}
