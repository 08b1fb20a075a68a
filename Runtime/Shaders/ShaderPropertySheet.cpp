/*
 * Stores shader properties in parallel arrays of names, offsets and flags, grouped by kind, with
 * the values in one byte buffer. m_Bounds marks where each kind begins and ends, and a lookup
 * scans one such range and yields a byte offset for the typed getters. Setters find or append an
 * entry and then write its bytes, converting colours to linear space on the way in. The free
 * lookup functions try the device's built-in values, then a first and a second sheet, then a
 * default. WriteFlat and ReadFromCommandStream copy a whole sheet to and from one block of bytes,
 * and must agree on its layout.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Textures/TextureIds.h"

namespace
{
// Indexed by Kind. The texture entry must equal sizeof(TexturePropertyValue), because
// SetTextureFromID copies a whole struct into the space reserved with it.
constexpr int kValueBytes[ShaderPropertySheet::kKindCount] = {4, 16, 64, 28, 4};

// The sRGB curve below 1 and a plain 2.2 power above it: 0.5 gives about 0.214 and 2.0 about 4.59.
// Negative input takes the linear branch, so pow does not get a negative base.
float GammaToLinear(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

bool RenderingLinear()
{
    return GetCachedActiveColorSpace() == 1;
}
}

ShaderPropertySheet::ShaderPropertySheet(int32_t label) : ThreadSharedObject(label), m_Hash(0)
{
    // m_Bounds has no initialiser of its own; all zeros makes each kind's range empty.
    for (int32_t& b : m_Bounds)
        b = 0;
}

// Returns a byte offset into m_Values, not an index into the arrays. 0 is a valid offset, so
// callers must test for a negative result. Only the range of the given kind is searched, so one
// name can exist under two kinds.
int ShaderPropertySheet::FindOffset(Kind kind, int32_t name) const
{
    for (int i = m_Bounds[kind]; i < m_Bounds[kind + 1]; ++i)
        if (m_Names[static_cast<size_t>(i)] == name)
            return m_Offsets[static_cast<size_t>(i)];
    return -1;
}

bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int32_t n : m_Names)
        if (n == name)
            return true;
    return false;
}

// Keeps the arrays grouped by kind by inserting in the middle, while the value bytes go at the end
// of m_Values. Existing offsets therefore stay valid, but the indices of later kinds move up by
// one. With bounds {0,2,3,3,3,3}, a new float goes in at index 2, the bounds become {0,3,4,4,4,4},
// and the vector moves from index 2 to 3 with its offset unchanged.
int ShaderPropertySheet::AddNewProperty(int32_t name, Kind kind, int valueBytes, uint8_t flags)
{
    // Taken before the loop, which increments this same bound.
    const int index = m_Bounds[kind + 1];
    for (int k = kind + 1; k <= kKindCount; ++k)
        ++m_Bounds[k];
    const int offset = static_cast<int>(m_Values.size());
    m_Names.insert(m_Names.begin() + index, name);
    m_Offsets.insert(m_Offsets.begin() + index, offset);
    m_Flags.insert(m_Flags.begin() + index, flags);
    // The new bytes are zero. Growing the buffer may move it, which invalidates pointers from At
    // and references from GetTextureAt.
    m_Values.resize(m_Values.size() + static_cast<size_t>(valueBytes), 0);
    return offset;
}

// A colour is converted when it is stored, so GetFloatAt returns the linear value, and a later
// change of colour space does not touch values already held.
void ShaderPropertySheet::SetFloat(int32_t name, float value, uint8_t flags)
{
    int offset = FindFloatOffset(name);
    bool color = (flags & kColorFlag) != 0;
    if (offset < 0)
        offset = AddNewProperty(name, kFloat, kValueBytes[kFloat], flags);
    else
    {
        // Scans again because FindFloatOffset gives the byte offset, while m_Flags needs the array
        // index.
        for (int i = m_Bounds[kFloat]; i < m_Bounds[kFloat + 1]; ++i)
            if (m_Names[static_cast<size_t>(i)] == name)
            {
                if (flags != 0)
                    m_Flags[static_cast<size_t>(i)] |= kColorFlag;
                // The stored flag decides, so a property first added as a colour is still
                // converted when a later call passes no flags.
                color = (m_Flags[static_cast<size_t>(i)] & kColorFlag) != 0;
                break;
            }
    }
    *At<float>(offset) = color && RenderingLinear() ? GammaToLinear(value) : value;
}

void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, uint8_t flags)
{
    int offset = FindVectorOffset(name);
    bool color = (flags & kColorFlag) != 0;
    if (offset < 0)
        offset = AddNewProperty(name, kVector, kValueBytes[kVector], flags);
    else
    {
        for (int i = m_Bounds[kVector]; i < m_Bounds[kVector + 1]; ++i)
            if (m_Names[static_cast<size_t>(i)] == name)
            {
                if (flags != 0)
                    m_Flags[static_cast<size_t>(i)] |= kColorFlag;
                color = (m_Flags[static_cast<size_t>(i)] & kColorFlag) != 0;
                break;
            }
    }
    // Only x, y and z are converted; w is stored as given.
    Vector4f stored = value;
    if (color && RenderingLinear())
    {
        stored.x = GammaToLinear(value.x);
        stored.y = GammaToLinear(value.y);
        stored.z = GammaToLinear(value.z);
    }
    std::memcpy(At<float>(offset), &stored, sizeof(stored));
}

void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    int offset = FindMatrixOffset(name);
    if (offset < 0)
        offset = AddNewProperty(name, kMatrix, kValueBytes[kMatrix], 0);
    // 64 bytes are the sixteen floats of the matrix, the same size as the kMatrix entry of
    // kValueBytes.
    std::memcpy(At<float>(offset), value.GetPtr(), 64);
}

void ShaderPropertySheet::SetTextureFromID(int32_t name, int32_t textureID, int32_t dimension)
{
    int offset = FindTextureOffset(name);
    if (offset < 0)
    {
        offset = AddNewProperty(name, kTexture, kValueBytes[kTexture], 0);
        // The three companion offsets must be written as -1, because the zero fill from
        // AddNewProperty would read as the valid offset 0.
        const TexturePropertyValue empty = {0, 0, kTexDimAny, -1, -1, -1, -1};
        std::memcpy(At<TexturePropertyValue>(offset), &empty, sizeof(empty));
    }
    // Fetched after the insertion, which may have moved the buffer. For an existing entry only
    // these two fields change; its required dimension, default name and companion offsets are
    // kept.
    TexturePropertyValue* value = At<TexturePropertyValue>(offset);
    value->textureID = textureID;
    value->dimension = dimension;
}

void ShaderPropertySheet::SetBuffer(int32_t name, int32_t buffer)
{
    int offset = FindBufferOffset(name);
    if (offset < 0)
        offset = AddNewProperty(name, kBuffer, kValueBytes[kBuffer], 0);
    *At<int32_t>(offset) = buffer;
}

// Returns the sheet to its state after construction. The vectors keep their capacity, so refilling
// can reuse the memory.
void ShaderPropertySheet::Clear()
{
    for (int32_t& b : m_Bounds)
        b = 0;
    m_Names.clear();
    m_Offsets.clear();
    m_Flags.clear();
    m_Values.clear();
    m_Hash = 0;
}

// The offset must come from a successful find of the same kind; neither its sign nor its range is
// checked here, and the same holds for the other getters.
float ShaderPropertySheet::GetFloatAt(int offset) const
{
    float v;
    std::memcpy(&v, m_Values.data() + offset, sizeof(v));
    return v;
}

Vector4f ShaderPropertySheet::GetVectorAt(int offset) const
{
    Vector4f v;
    std::memcpy(&v, m_Values.data() + offset, sizeof(v));
    return v;
}

Matrix4x4f ShaderPropertySheet::GetMatrixAt(int offset) const
{
    Matrix4x4f m;
    std::memcpy(m.GetPtr(), m_Values.data() + offset, 64);
    return m;
}

// Refers straight into m_Values, so the reference lasts only until a property is added or the
// sheet is cleared or read anew.
const TexturePropertyValue& ShaderPropertySheet::GetTextureAt(int offset) const
{
    return *reinterpret_cast<const TexturePropertyValue*>(m_Values.data() + offset);
}

int32_t ShaderPropertySheet::GetBufferAt(int offset) const
{
    int32_t v;
    std::memcpy(&v, m_Values.data() + offset, sizeof(v));
    return v;
}

namespace
{
// Looks a name up in the two sheets with one find operation; source 0 or 1 on success.
template<class Find>
bool FindInSheets(const ShaderPropertySheet* first, const ShaderPropertySheet* second, Find find, const ShaderPropertySheet*& sheet,
                  int& source, int& location)
{
    // Either sheet may be null. sheet and source are written only on success, but location can
    // also be overwritten by a failed find.
    if (first != nullptr && (location = find(*first)) >= 0)
    {
        sheet = first;
        source = kPropertySourceFirstSheet;
        return true;
    }
    if (second != nullptr && (location = find(*second)) >= 0)
    {
        sheet = second;
        source = kPropertySourceSecondSheet;
        return true;
    }
    return false;
}

bool IsBuiltinName(int32_t name, uint32_t tag)
{
    // -1 means no name and has all bits set, so it is ruled out before its tag bits are compared.
    return name != -1 && (static_cast<uint32_t>(name) & kBuiltinTagMask) == tag;
}

// Built-in values are held by the device. Without one, a built-in name is looked up in the sheets
// like any other.
bool BuiltinAvailable()
{
    return IsGfxDevice();
}
}

// Reads x of the vector lookup, so a float request can also be answered by a built-in vector or a
// vector property.
float FindShaderPropertyFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location)
{
    return FindShaderPropertyVector(first, second, name, source, location).x;
}

Vector4f FindShaderPropertyVector(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location)
{
    location = -1;
    if (name == -1)
    {
        source = kPropertySourceNoName;
        return Vector4f();
    }
    if (IsBuiltinName(name, kBuiltinVectorTag) && BuiltinAvailable())
    {
        source = kPropertySourceBuiltin;
        // Removing the tag bits leaves the index into the device's built-in block.
        location = static_cast<int>(static_cast<uint32_t>(name) & kBuiltinIndexMask);
        return GetGfxDevice().GetBuiltinParamValues().GetVector(location);
    }
    const ShaderPropertySheet* sheet = nullptr;
    // Both sheets are searched for a vector before either is searched for a float, so a vector in
    // the second sheet wins over a float of that name in the first.
    if (FindInSheets(first, second, [name](const ShaderPropertySheet& s) { return s.FindVectorOffset(name); }, sheet, source, location))
        return sheet->GetVectorAt(location);
    if (FindInSheets(first, second, [name](const ShaderPropertySheet& s) { return s.FindFloatOffset(name); }, sheet, source, location))
        return Vector4f(sheet->GetFloatAt(location), 0.0f, 0.0f, 0.0f);
    source = kPropertySourceNotFound;
    location = -1;
    return Vector4f();
}

Matrix4x4f FindShaderPropertyMatrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location)
{
    location = -1;
    Matrix4x4f identity;
    identity.SetIdentity();
    if (name == -1)
    {
        source = kPropertySourceNoName;
        return identity;
    }
    if (IsBuiltinName(name, kBuiltinMatrixTag) && BuiltinAvailable())
    {
        source = kPropertySourceBuiltin;
        location = static_cast<int>(static_cast<uint32_t>(name) & kBuiltinIndexMask);
        return GetGfxDevice().GetBuiltinParamValues().GetMatrix(location);
    }
    const ShaderPropertySheet* sheet = nullptr;
    if (FindInSheets(first, second, [name](const ShaderPropertySheet& s) { return s.FindMatrixOffset(name); }, sheet, source, location))
        return sheet->GetMatrixAt(location);
    source = kPropertySourceNotFound;
    location = -1;
    return identity;
}

TexturePropertyValue FindShaderPropertyTexture(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name,
                                               int32_t dimension, int& source, int& location)
{
    location = -1;
    // The fallback: the default texture for the requested dimension, with no companion vectors.
    TexturePropertyValue result = {GetDefaultTextureIdForDimension(dimension), dimension, dimension, -1, -1, -1, -1};
    if (name == -1)
    {
        source = kPropertySourceNoName;
        return result;
    }
    if (IsBuiltinName(name, kBuiltinTexEnvTag) && BuiltinAvailable())
    {
        source = kPropertySourceBuiltin;
        location = static_cast<int>(static_cast<uint32_t>(name) & kBuiltinIndexMask);
        const BuiltinTexEnvParam& entry = GetGfxDevice().GetBuiltinParamValues().GetTexEnv(location);
        // Only four fields come from the device entry; the companion offsets stay -1.
        result.textureID = entry.values[0];
        result.dimension = entry.values[1];
        result.requiredDimension = entry.values[2];
        result.defaultName = entry.values[3];
        return result;
    }
    // A texture of the wrong dimension counts as absent, so the search goes on to the second sheet
    // instead of returning the mismatch. kTexDimAny accepts whatever is stored.
    auto matches = [name, dimension](const ShaderPropertySheet& s) {
        const int offset = s.FindTextureOffset(name);
        if (offset < 0)
            return -1;
        const TexturePropertyValue& value = s.GetTextureAt(offset);
        return value.dimension == dimension || dimension == kTexDimAny ? offset : -1;
    };
    const ShaderPropertySheet* sheet = nullptr;
    if (FindInSheets(first, second, matches, sheet, source, location))
        return sheet->GetTextureAt(location);
    source = kPropertySourceNotFound;
    location = -1;
    return result;
}

// Unlike the other lookups, this one has no built-in branch; names go straight to the sheets.
int32_t FindShaderPropertyBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location)
{
    location = -1;
    if (name == -1)
    {
        source = kPropertySourceNoName;
        return 0;
    }
    const ShaderPropertySheet* sheet = nullptr;
    if (FindInSheets(first, second, [name](const ShaderPropertySheet& s) { return s.FindBufferOffset(name); }, sheet, source, location))
        return sheet->GetBufferAt(location);
    source = kPropertySourceNotFound;
    location = -1;
    return 0;
}

namespace
{
size_t PadTo4(size_t n) { return (n + 3) & ~size_t{3}; }
}

// One float and one vector give 24 + 16 + 4 + 20 + 4 = 68 bytes, and an empty sheet 28.
// ReadFromCommandStream repeats this sum, so the two must change together.
size_t ShaderPropertySheet::GetFlatSize() const
{
    const size_t count = m_Names.size();
    return 24 + count * 8 + PadTo4(count) + PadTo4(m_Values.size()) + 4;
}

void ShaderPropertySheet::WriteFlat(uint8_t* out) const
{
    const size_t count = m_Names.size();
    int32_t header[6];
    // Only the ends are stored, as the first kind begins at 0. The fifth end is also the property
    // count: one float and one vector give 1, 2, 2, 2, 2, followed by 20 value bytes.
    for (int k = 0; k < kKindCount; ++k)
        header[k] = m_Bounds[k + 1];
    header[5] = static_cast<int32_t>(m_Values.size());
    // Zeroes the padding too, so equal sheets give identical bytes. out must have room for
    // GetFlatSize() bytes.
    std::memset(out, 0, GetFlatSize());
    std::memcpy(out, header, sizeof(header));
    uint8_t* at = out + 24;
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count != 0)
    {
        std::memcpy(at, m_Names.data(), count * 4);
        std::memcpy(at + count * 4, m_Offsets.data(), count * 4);
        std::memcpy(at + count * 8, m_Flags.data(), count);
    }
    at += count * 8 + PadTo4(count);
    if (!m_Values.empty())
        std::memcpy(at, m_Values.data(), m_Values.size());
    at += PadTo4(m_Values.size());
    std::memcpy(at, &m_Hash, 4);
}

bool ShaderPropertySheet::ReadFromCommandStream(const uint8_t* flat, size_t size)
{
    // Cleared first, so the early failures below leave an empty sheet.
    Clear();
    // 28 bytes is the smallest form: the header and the trailing word of an empty sheet.
    if (flat == nullptr || size < 28)
        return false;
    int32_t header[6];
    std::memcpy(header, flat, sizeof(header));
    const int32_t count = header[4];
    const int32_t valueBytes = header[5];
    if (count < 0 || valueBytes < 0)
        return false;
    const size_t n = static_cast<size_t>(count);
    // The size has to match exactly; a longer block is refused as well as a shorter one.
    if (24 + n * 8 + PadTo4(n) + PadTo4(static_cast<size_t>(valueBytes)) + 4 != size)
        return false;
    m_Bounds[0] = 0;
    for (int k = 0; k < kKindCount; ++k)
    {
        // The ends may not decrease or pass the count: ends of 2 then 1 are refused. Some bounds
        // may already be written by then, hence the second Clear.
        if (header[k] < m_Bounds[k] || header[k] > count)
        {
            Clear();
            return false;
        }
        m_Bounds[k + 1] = header[k];
    }
    const uint8_t* at = flat + 24;
    m_Names.resize(n);
    m_Offsets.resize(n);
    m_Flags.resize(n);
    if (n != 0)
    {
        std::memcpy(m_Names.data(), at, n * 4);
        std::memcpy(m_Offsets.data(), at + n * 4, n * 4);
        std::memcpy(m_Flags.data(), at + n * 8, n);
    }
    at += n * 8 + PadTo4(n);
    // Takes the value bytes without their padding, so the buffer has the same length as in the
    // sheet that was written.
    m_Values.assign(at, at + valueBytes);
    at += PadTo4(static_cast<size_t>(valueBytes));
    std::memcpy(&m_Hash, at, 4);
    return true;
}
