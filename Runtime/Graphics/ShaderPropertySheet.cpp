/*
 * Keeps shader properties in parallel arrays of names, offsets and flags, with the values packed
 * in one byte buffer, and looks them up by name. The arrays are grouped by kind through m_Bounds.
 * An index addresses the arrays and can go stale when a property is inserted; an offset addresses
 * the value bytes and survives insertions. Textures refer by offset to companion vectors in the
 * same sheet. A sheet can be flattened to one record and read back, and the free functions at the
 * end search built-in values first, then two sheets.
 */
#include "Runtime/Graphics/ShaderPropertySheet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/TextureDecodeValues.h"
#include "Runtime/Graphics/TextureIds.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
// Bytes per value, indexed by Kind. A matrix takes 64 bytes for its sixteen floats and a texture
// 28 for a TexturePropertyValue. AddNewProperty grows the buffer by these sizes and
// ReadFromCommandStream checks offsets against them, so they must match the stored types.
constexpr int kValueBytes[ShaderPropertySheet::kKindCount] = {4, 16, 64, 28, 4};
constexpr uint32_t kSheetHashSeed = 0x9747B28Cu;

// Conversion happens when a value is set, so stored colours keep the form of the colour space
// active at that moment.
bool RenderingLinear()
{
    return GetCachedActiveColorSpace() == 1;
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

const char* TextureDimensionName(int32_t dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "unknown";
}

}

// The texture is stored before the dimension check, so a mismatch logs an error but still takes
// effect. FindShaderPropertyTexture later skips such a value when asked for the dimension the
// shader expects. An id and dimension of 0 clear the slot and are never reported.
void TexturePropertyValue::SetTexture(TexturePropertyValue& value, TextureID id, int32_t dimension, int32_t name)
{
    value.textureID = id;
    value.dimension = dimension;
    if (id == 0 && dimension == 0)
        return;
    if (value.requiredDimension != kTexDimAny && value.requiredDimension != dimension)
    {
        char message[256];
        std::snprintf(message, sizeof(message), "Error assigning %s texture to %s texture property '%s': Dimensions must match",
                      TextureDimensionName(dimension), TextureDimensionName(value.requiredDimension), FastPropertyName::GetName(name));
        ErrorString(message);
    }
}

// Kind k occupies the indices from m_Bounds[k] up to, but not including, m_Bounds[k + 1], and the
// last bound is the property count. All zeros therefore means an empty sheet.
ShaderPropertySheet::ShaderPropertySheet(int32_t label)
    : ThreadSharedObject(label), m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label), m_Hash(0)
{
    for (int32_t& b : m_Bounds)
        b = 0;
}

ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& other, int32_t label)
    : ThreadSharedObject(label),
      m_Names(other.m_Names, label),
      m_Offsets(other.m_Offsets, label),
      m_Flags(other.m_Flags, other.m_Flags.label()),
      m_Values(other.m_Values, label),
      m_Hash(other.m_Hash)
{
    std::memcpy(m_Bounds, other.m_Bounds, sizeof(m_Bounds));
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& other)
{
    if (this == &other)
        return;
    std::memcpy(m_Bounds, other.m_Bounds, sizeof(m_Bounds));
    m_Hash = other.m_Hash;
    m_Names = other.m_Names;
    m_Offsets = other.m_Offsets;
    m_Flags = other.m_Flags;
    m_Values = other.m_Values;
}

// Bounds and hash are reset together with the arrays, since the bounds are what the searches go
// by. ReadFromCommandStream passes false before it points the arrays at outside memory.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    for (int32_t& b : m_Bounds)
        b = 0;
    m_Hash = 0;
    if (keepMemory)
    {
        m_Names.clear();
        m_Offsets.clear();
        m_Flags.clear();
        m_Values.clear();
        return;
    }
    m_Names.clear_dealloc();
    m_Offsets.clear_dealloc();
    m_Flags.clear_dealloc();
    m_Values.clear_dealloc();
}

// The value buffer is left out because its size depends on the kinds, which a count alone does not
// tell.
void ShaderPropertySheet::ReserveProperties(size_t count)
{
    m_Names.reserve(count);
    m_Offsets.reserve(count);
    m_Flags.reserve(count);
}

// The setters do not touch m_Hash, so call this after the last change and before the hash is used
// or written out. Each array's hash seeds the next one. Offsets take part, so two sheets with
// equal values added in a different order can hash differently.
void ShaderPropertySheet::UpdateHash()
{
    const size_t count = static_cast<size_t>(m_Bounds[kKindCount]);
    if (count == 0)
    {
        m_Hash = 0;
        return;
    }
    uint32_t hash = MurmurHash2A(m_Names.data(), static_cast<uint32_t>(count * 4), kSheetHashSeed);
    hash = MurmurHash2A(m_Offsets.data(), static_cast<uint32_t>(count * 4), hash);
    hash = MurmurHash2A(m_Flags.data(), static_cast<uint32_t>(count), hash);
    m_Hash = MurmurHash2A(m_Values.data(), static_cast<uint32_t>(m_Values.size()), hash);
}

// Searches the whole name array, so a property of any kind counts.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    return FindNameIndex(m_Names.data(), m_Bounds[kKindCount], name) >= 0;
}

// Appends the property to the end of its kind's index range and its value to the end of the
// buffer, then returns the value's offset, not its index. Later kinds move up by one index, but
// existing offsets stay right. The buffer may move, so references into it must be fetched again.
// Callers check first that the name is absent; a duplicate would not be noticed here.
int ShaderPropertySheet::AddNewProperty(int32_t name, Kind kind, int valueBytes, uint8_t flags)
{
    const int index = m_Bounds[kind + 1];
    // Every bound after this kind moves. With two vectors, the bounds are {0, 0, 2, 2, 2, 2};
    // adding a matrix inserts at index 2 and gives {0, 0, 2, 3, 3, 3}.
    for (int k = kind + 1; k <= kKindCount; ++k)
        ++m_Bounds[k];
    const int offset = static_cast<int>(m_Values.size());
    m_Names.insert(static_cast<size_t>(index), name);
    m_Offsets.insert(static_cast<size_t>(index), offset);
    m_Flags.insert(static_cast<size_t>(index), flags);
    m_Values.resize_initialized(m_Values.size() + static_cast<size_t>(valueBytes));
    return offset;
}

// Returns the value's offset and reports through color whether the caller has to convert. The
// colour mark is sticky: once set, later calls with flags 0 are still treated as colours, so
// repeated sets of one property stay consistent.
int ShaderPropertySheet::FindOrAddConverted(Kind kind, int32_t name, uint8_t flags, bool& color)
{
    const int index = FindIndex(kind, name);
    if (index < 0)
    {
        color = (flags & kColorFlag) != 0;
        return AddNewProperty(name, kind, kValueBytes[kind], flags);
    }
    if (flags != 0)
        m_Flags[static_cast<size_t>(index)] |= kColorFlag;
    color = (m_Flags[static_cast<size_t>(index)] & kColorFlag) != 0;
    return m_Offsets[static_cast<size_t>(index)];
}

void ShaderPropertySheet::SetFloat(int32_t name, float value, uint8_t flags)
{
    bool color = false;
    const int offset = FindOrAddConverted(kFloat, name, flags, color);
    const float stored = color && RenderingLinear() ? GammaToLinearSpace(value) : value;
    std::memcpy(m_Values.data() + offset, &stored, sizeof(stored));
}

// Writes the bytes as given, so any colour conversion must already be done.
void ShaderPropertySheet::StoreVector(int offset, const Vector4f& value)
{
    std::memcpy(m_Values.data() + offset, &value, sizeof(value));
}

void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, uint8_t flags)
{
    bool color = false;
    const int offset = FindOrAddConverted(kVector, name, flags, color);
    Vector4f stored = value;
    // Only x, y and z are converted; w, the alpha of a colour, is linear in either colour space.
    if (color && RenderingLinear())
    {
        stored.x = GammaToLinearSpace(value.x);
        stored.y = GammaToLinearSpace(value.y);
        stored.z = GammaToLinearSpace(value.z);
    }
    StoreVector(offset, stored);
}

// Changes one component and keeps the others. When the property is missing, the others come from
// defaultValue, converted like a full vector would be. Components outside 0-3 are ignored before
// anything is added.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int component, const Vector4f& defaultValue, uint8_t flags, float value)
{
    if (component < 0 || component > 3)
        return;
    int index = FindIndex(kVector, name);
    int offset;
    if (index < 0)
    {
        offset = AddNewProperty(name, kVector, kValueBytes[kVector], flags);
        Vector4f initial = defaultValue;
        if (flags != 0 && RenderingLinear())
        {
            initial.x = GammaToLinearSpace(defaultValue.x);
            initial.y = GammaToLinearSpace(defaultValue.y);
            initial.z = GammaToLinearSpace(defaultValue.z);
        }
        StoreVector(offset, initial);
        // AddNewProperty returned an offset, but the flags below are reached by index.
        index = FindIndex(kVector, name);
    }
    else
    {
        offset = m_Offsets[static_cast<size_t>(index)];
        if (flags != 0)
            m_Flags[static_cast<size_t>(index)] |= kColorFlag;
    }
    const bool color = (m_Flags[static_cast<size_t>(index)] & kColorFlag) != 0;
    const float stored = color && RenderingLinear() ? GammaToLinearSpace(value) : value;
    std::memcpy(m_Values.data() + offset + component * 4, &stored, sizeof(stored));
}

// Matrices are added with flags 0 and their sixteen floats are copied unconverted.
void ShaderPropertySheet::SetMatrix(int32_t name, const Matrix4x4f& value)
{
    int offset = FindMatrixOffset(name);
    if (offset < 0)
        offset = AddNewProperty(name, kMatrix, kValueBytes[kMatrix], 0);
    std::memcpy(m_Values.data() + offset, value.GetPtr(), 64);
}

void ShaderPropertySheet::SetBuffer(int32_t name, int32_t buffer)
{
    int offset = FindBufferOffset(name);
    if (offset < 0)
        offset = AddNewProperty(name, kBuffer, kValueBytes[kBuffer], 0);
    std::memcpy(m_Values.data() + offset, &buffer, sizeof(buffer));
}

// Takes an index rather than an offset because the colour flag is stored per index. It undoes the
// conversion made by SetFloat, so the caller gets back the value that was set, up to rounding.
// GetFloatAt returns the stored form instead, which is what the shader lookups use.
float ShaderPropertySheet::GetFloat(int index) const
{
    const float v = GetFloatAt(m_Offsets[static_cast<size_t>(index)]);
    return (m_Flags[static_cast<size_t>(index)] & kColorFlag) != 0 && RenderingLinear() ? LinearToGammaSpace(v) : v;
}

Vector4f ShaderPropertySheet::GetVector(int index) const
{
    Vector4f v = GetVectorAt(m_Offsets[static_cast<size_t>(index)]);
    if ((m_Flags[static_cast<size_t>(index)] & kColorFlag) != 0 && RenderingLinear())
    {
        v.x = LinearToGammaSpace(v.x);
        v.y = LinearToGammaSpace(v.y);
        v.z = LinearToGammaSpace(v.z);
    }
    return v;
}

// A negative offset means the texture has no scale vector yet; the result is then scale 1 in x and
// y and offset 0 in z and w.
Vector4f ShaderPropertySheet::GetScaleAndOffset(int offset) const
{
    return offset < 0 ? Vector4f(1.0f, 1.0f, 0.0f, 0.0f) : GetVectorAt(offset);
}

// --- Textures ---

int ShaderPropertySheet::GetOrAddCompanionVector(int32_t name, const char* suffix)
{
    // The companion's name is the texture's name plus the suffix: _MainTex with _ST gives
    // _MainTex_ST. A vector already set under that name is reused and keeps its value here.
    std::string full(FastPropertyName::GetName(name));
    full.append(suffix);
    const int32_t companion = FastPropertyName::FromString(full.c_str());
    const int index = FindIndex(kVector, companion);
    if (index >= 0)
    {
        m_Flags[static_cast<size_t>(index)] |= kCompanionFlag;
        return m_Offsets[static_cast<size_t>(index)];
    }
    return AddNewProperty(companion, kVector, kValueBytes[kVector], kCompanionFlag);
}

// Adds the texture with all three companions at their defaults, overwriting companions that
// already existed. On an empty sheet the vectors land at offsets 0, 16 and 32 and the texture at
// 48, 76 bytes in total. Without a declaration, the slot accepts every dimension and has no
// default name.
int ShaderPropertySheet::AddTextureProperty(int32_t name, const ShaderTextureDeclaration* declaration)
{
    const int32_t dimension = declaration != nullptr ? declaration->dimension : kTexDimAny;
    const int32_t defaultName = declaration != nullptr ? declaration->defaultTextureName : -1;
    const int scaleOffset = GetOrAddCompanionVector(name, "_ST");
    StoreVector(scaleOffset, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    const int texelSize = GetOrAddCompanionVector(name, "_TexelSize");
    StoreVector(texelSize, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    const int hdr = GetOrAddCompanionVector(name, "_HDR");
    StoreVector(hdr, GetTextureDecodeValues(0, false));
    const int offset = AddNewProperty(name, kTexture, kValueBytes[kTexture], 0);
    // The reference is taken only after the last insertion, because growing the buffer may move
    // it.
    TextureAt(offset) = TexturePropertyValue{0, 0, dimension, defaultName, scaleOffset, texelSize, hdr};
    return offset;
}

int ShaderPropertySheet::FindOrAddTextureValue(int32_t name)
{
    const int offset = FindTextureOffset(name);
    return offset >= 0 ? offset : AddTextureProperty(name, nullptr);
}

// Writes one companion vector of a texture, chosen by the member that holds its offset. Slots
// created by SetTextureFromID start with -1 there, so the vector is added on first use and its
// offset remembered.
void ShaderPropertySheet::StoreCompanion(int valueOffset, int32_t TexturePropertyValue::*field, int32_t name, const char* suffix, const Vector4f& value)
{
    // Adding a companion grows the value buffer: the value is found again by its offset.
    if (TextureAt(valueOffset).*field < 0)
    {
        const int companion = GetOrAddCompanionVector(name, suffix);
        TextureAt(valueOffset).*field = companion;
    }
    StoreVector(TextureAt(valueOffset).*field, value);
}

void ShaderPropertySheet::StoreTexelSizeAndDecode(int valueOffset, int32_t name, const Vector4f& texelSize, const Vector4f& decode)
{
    StoreCompanion(valueOffset, &TexturePropertyValue::texelSizeOffset, name, "_TexelSize", texelSize);
    StoreCompanion(valueOffset, &TexturePropertyValue::hdrOffset, name, "_HDR", decode);
}

// Snaps values within 0.000001 of the defaults to exactly 1 or 0, so rounding noise does not
// produce different bytes and a different hash. A pair is snapped only as a whole: scale
// (1.0000005, 1) becomes (1, 1), while (1.0000005, 2) stays as it is.
void ShaderPropertySheet::StoreScaleAndOffset(int valueOffset, int32_t name, float scaleX, float scaleY, float offsetX, float offsetY)
{
    auto near = [](float a, float b) { return (a - b <= 0.000001f) && (b - a <= 0.000001f); };
    if (near(scaleX, 1.0f) && near(scaleY, 1.0f))
        scaleX = scaleY = 1.0f;
    if (near(offsetX, 0.0f) && near(offsetY, 0.0f))
        offsetX = offsetY = 0.0f;
    StoreCompanion(valueOffset, &TexturePropertyValue::scaleOffset, name, "_ST", Vector4f(scaleX, scaleY, offsetX, offsetY));
}

void ShaderPropertySheet::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    StoreScaleAndOffset(FindOrAddTextureValue(name), name, scale.x, scale.y, offset.x, offset.y);
}

// Reads the current vector, replaces one part and stores it through the same snapping as a full
// set. Invalid components return before a property is created.
void ShaderPropertySheet::SetTextureScaleAndOffsetComponent(int32_t name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    const int valueOffset = FindOrAddTextureValue(name);
    Vector4f st = GetScaleAndOffset(TextureAt(valueOffset).scaleOffset);
    // Components 0 and 1 are the scale, 2 and 3 the offset.
    float* parts[4] = {&st.x, &st.y, &st.z, &st.w};
    *parts[component] = value;
    StoreScaleAndOffset(valueOffset, name, st.x, st.y, st.z, st.w);
}

// A missing property is added bare, with its companion offsets at -1, so it takes 28 bytes instead
// of the 76 that AddTextureProperty can need. The companions appear once a scale or texel size is
// set.
void ShaderPropertySheet::SetTextureFromID(int32_t name, int32_t textureID, int32_t dimension)
{
    int offset = FindTextureOffset(name);
    if (offset < 0)
    {
        offset = AddNewProperty(name, kTexture, kValueBytes[kTexture], 0);
        TextureAt(offset) = TexturePropertyValue{0, 0, kTexDimAny, -1, -1, -1, -1};
    }
    TexturePropertyValue::SetTexture(TextureAt(offset), textureID, dimension, name);
}

// Sets a 2D texture along with its size vector: texel width and height in x and y, size in pixels
// in z and w. A 256 by 128 texture with matching texel sizes stores (1/256, 1/128, 256, 128). Id 0
// clears the slot and puts the size vector back to ones.
void ShaderPropertySheet::SetTextureFromIDWithSize(int32_t name, int32_t textureID, int width, int height, float texelWidth, float texelHeight)
{
    const int valueOffset = FindOrAddTextureValue(name);
    Vector4f texelSize(1.0f, 1.0f, 1.0f, 1.0f);
    if (textureID != 0)
    {
        TexturePropertyValue::SetTexture(TextureAt(valueOffset), textureID, kTexDim2D, name);
        texelSize = Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height));
    }
    else
        TexturePropertyValue::SetTexture(TextureAt(valueOffset), 0, 0, name);
    StoreTexelSizeAndDecode(valueOffset, name, texelSize, GetTextureDecodeValues(0, false));
}

// Copies the whole record, including the companion offsets, so those must be -1 or positions in
// this sheet; offsets taken from another sheet would point at unrelated bytes.
void ShaderPropertySheet::SetTextureValue(int32_t name, const TexturePropertyValue& value)
{
    TextureAt(FindOrAddTextureValue(name)) = value;
}

// --- Reading values ---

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

// The reference points into the value buffer and is only good until a property is added or the
// sheet is cleared.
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

// --- Flat form ---

size_t ShaderPropertySheet::GetFlatSize() const
{
    const size_t count = static_cast<size_t>(m_Bounds[kKindCount]);
    return m_Values.size() + Align4(count) + 8 * count + 28;
}

// The destination must have room for GetFlatSize bytes. With three properties and 24 value bytes,
// names start at 24, offsets at 36, flags at 48, values at 52 and the hash at 76. The hash is
// copied as it stands, so UpdateHash has to run first.
void ShaderPropertySheet::WriteToCommandStream(uint8_t* destination) const
{
    const size_t count = static_cast<size_t>(m_Bounds[kKindCount]);
    std::memcpy(destination, m_Bounds, sizeof(m_Bounds));
    uint8_t* at = destination + 24;
    if (count != 0)
    {
        std::memcpy(at, m_Names.data(), count * 4);
        std::memcpy(at + count * 4, m_Offsets.data(), count * 4);
        std::memcpy(at + count * 8, m_Flags.data(), count);
        // The padding carries no meaning; zero keeps the record's bytes stable.
        std::memset(at + count * 9, 0, Align4(count) - count);
    }
    at += count * 8 + Align4(count);
    if (!m_Values.empty())
        std::memcpy(at, m_Values.data(), m_Values.size());
    at += m_Values.size();
    std::memcpy(at, &m_Hash, 4);
}

// Checks a flat record and then uses it in place: the arrays point into source, which must stay
// alive and unchanged while the sheet uses it. Members are assigned only after every check has
// passed, so a rejected record leaves the sheet empty.
bool ShaderPropertySheet::ReadFromCommandStream(const uint8_t* source, size_t size)
{
    Clear(false);
    if (source == nullptr || size < 28)
        return false;
    int32_t bounds[kKindCount + 1];
    std::memcpy(bounds, source, sizeof(bounds));
    // Bounds that start at 0 and never decrease make every index range below valid and
    // non-negative.
    if (bounds[0] != 0)
        return false;
    for (int k = 1; k <= kKindCount; ++k)
        if (bounds[k] < bounds[k - 1])
            return false;
    const size_t count = static_cast<size_t>(bounds[kKindCount]);
    const size_t head = 28 + 8 * count + Align4(count);
    // Has to come before the loop over the offsets, which would otherwise read beyond a record too
    // short for its count.
    if (count > size || head > size)
        return false;
    // The length of the value block is not stored; it is whatever remains. So size must be exactly
    // the record's size, which also places the hash in the last four bytes.
    const size_t valueBytes = size - head;
    // Every offset must leave room for its kind's value inside the record.
    const int32_t* offsets = reinterpret_cast<const int32_t*>(source + 24 + count * 4);
    for (int k = 0; k < kKindCount; ++k)
        for (int32_t i = bounds[k]; i < bounds[k + 1]; ++i)
        {
            int32_t offset;
            std::memcpy(&offset, offsets + i, sizeof(offset));
            // In a 24-byte value block, a vector at offset 8 just fits, while one at 12 would end
            // at 28 and is refused.
            if (offset < 0 || static_cast<size_t>(offset) + static_cast<size_t>(kValueBytes[k]) > valueBytes)
                return false;
        }
    std::memcpy(m_Bounds, bounds, sizeof(bounds));
    std::memcpy(&m_Hash, source + size - 4, 4);
    uint8_t* record = const_cast<uint8_t*>(source);
    int32_t* names = reinterpret_cast<int32_t*>(record + 24);
    m_Names.assign_external(names, names + count);
    m_Offsets.assign_external(names + count, names + 2 * count);
    m_Flags.assign_external(record + 24 + 8 * count, record + 24 + 9 * count);
    uint8_t* values = record + 24 + 8 * count + Align4(count);
    m_Values.assign_external(values, values + valueBytes);
    return true;
}

// --- Global state ---

namespace
{
GlobalShaderState* s_GlobalShaderState;

void CreateGlobalShaderStateCallback(void*) { CreateGlobalShaderState(); }
void DestroyGlobalShaderStateCallback(void*) { DestroyGlobalShaderState(); }
InitCleanupRegistrar s_GlobalShaderStateRegistration(&CreateGlobalShaderStateCallback, &DestroyGlobalShaderStateCallback, -1, nullptr);
}

GlobalShaderState::GlobalShaderState() : value(0), properties(kMemShader), applyStencilState(true) {}

// applyStencilState is not part of the copy; the target keeps its own.
void GlobalShaderState::CopyFrom(const GlobalShaderState& other)
{
    value = other.value;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
}

// Does nothing when the state exists, so the start-up callback and GetGlobalShaderState can both
// call it in either order.
void CreateGlobalShaderState()
{
    if (s_GlobalShaderState == nullptr)
        s_GlobalShaderState = PALVO_NEW(GlobalShaderState, kMemShader);
}

void DestroyGlobalShaderState()
{
    PALVO_DELETE(s_GlobalShaderState, kMemShader);
    s_GlobalShaderState = nullptr;
}

// Creates the state on demand, so it can be used before start-up has run. The reference ends with
// DestroyGlobalShaderState.
GlobalShaderState& GetGlobalShaderState()
{
    CreateGlobalShaderState();
    return *s_GlobalShaderState;
}

// --- Lookups of the parameter value blocks ---

namespace
{
// Looks a name up in the two sheets with one find operation; source 0 or 1 on success.
template<class Find>
bool FindInSheets(const ShaderPropertySheet* first, const ShaderPropertySheet* second, Find find, const ShaderPropertySheet*& sheet,
                  int& source, int& location)
{
    // The first sheet wins and the second is asked only when it has no match. Either pointer may
    // be null. On failure source is left unset, so callers fill it in themselves.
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

// -1 stands for no name and has all bits set, so it could pass the tag comparison by accident and
// is ruled out first.
bool IsBuiltinName(int32_t name, uint32_t tag)
{
    return name != -1 && (static_cast<uint32_t>(name) & kBuiltinTagMask) == tag;
}

// Built-in values belong to the graphics device. Without one, a built-in name is looked up in the
// sheets like any other.
bool BuiltinAvailable()
{
    return IsGfxDevice();
}
}

// Takes x of the vector lookup, so a vector of that name in either sheet beats a float: with 2 as
// a float in the first sheet and (5, 0, 0, 0) as a vector in the second, the result is 5.
float FindShaderPropertyFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location)
{
    return FindShaderPropertyVector(first, second, name, source, location).x;
}

// Tries the built-in values, then vectors in both sheets, then floats in both, widening a float to
// (v, 0, 0, 0). source tells how to read location: an index into the built-in values or a byte
// offset in the sheet found. Sheet values come back in stored form, without conversion to gamma.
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
        location = static_cast<int>(static_cast<uint32_t>(name) & kBuiltinIndexMask);
        return GetGfxDevice().GetBuiltinParamValues().GetVector(location);
    }
    const ShaderPropertySheet* sheet = nullptr;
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
    // Returned when nothing is found, so a missing matrix leaves what it multiplies unchanged.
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
    // The fallback is the default texture for the requested dimension, with no companion vectors.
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
        // Only the first four fields come from the device; the companion offsets stay -1 because a
        // built-in texture has no vectors in either sheet.
        result.textureID = entry.values[0];
        result.dimension = entry.values[1];
        result.requiredDimension = entry.values[2];
        result.defaultName = entry.values[3];
        return result;
    }
    // A texture of another dimension counts as absent, so the search goes on: with a cubemap in
    // the first sheet and a 2D texture in the second, a request for 2D finds the second.
    // kTexDimAny accepts whatever is there, even a cleared slot.
    auto matches = [name, dimension](const ShaderPropertySheet& s) {
        const int offset = s.FindTextureOffset(name);
        if (offset < 0)
            return -1;
        const TexturePropertyValue& value = s.GetTextureAt(offset);
        return value.dimension == dimension || dimension == kTexDimAny ? offset : -1;
    };
    const ShaderPropertySheet* sheet = nullptr;
    // The companion offsets in the returned copy belong to the sheet that source names and must
    // not be used with the other one.
    if (FindInSheets(first, second, matches, sheet, source, location))
        return sheet->GetTextureAt(location);
    source = kPropertySourceNotFound;
    location = -1;
    return result;
}

// Goes straight to the sheets, with no built-in step; 0 is returned for both a missing name and a
// failed search, and source tells them apart.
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
