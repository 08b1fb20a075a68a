#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Texture;

// A texture property's value: the assigned texture and the offsets of its companion vectors.
struct TexturePropertyValue
{
    int32_t textureID;
    int32_t dimension;  // of the assigned texture
    int32_t requiredDimension;  // declared by the shader; 5 = any
    int32_t defaultName;  // FastPropertyName id of the shader's default texture, -1 none
    int32_t scaleOffset;  // offsets of "_ST", "_TexelSize" and "_HDR", -1 while absent
    int32_t texelSizeOffset;
    int32_t hdrOffset;

    // Stores id and dimension. A texture of another dimension than the property requires is
    // reported (the texture stays assigned).
    static void SetTexture(TexturePropertyValue& value, TextureID id, int32_t dimension, int32_t name);
};
static_assert(sizeof(TexturePropertyValue) == 28);

// What a shader declares for one of its texture properties.
struct ShaderTextureDeclaration
{
    int32_t dimension;  // required dimension, 5 any
    int32_t defaultTextureName;  // FastPropertyName id, -1 none
};

// Named shader property values of five kinds (floats, vectors, matrices, textures, buffers), kept
// by kind in one record with their values back to back in one byte buffer. Values never move, so
// offsets stay valid until the sheet is cleared. Values marked as colours are stored linear when
// rendering is linear and read back in gamma space.
class ShaderPropertySheet : public ThreadSharedObject
{
public:
    enum Kind
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2,
        kTexture = 3,
        kBuffer = 4,
        kKindCount = 5,
    };
    enum Flags : uint8_t
    {
        kColorFlag = 1,
        kCompanionFlag = 2,
    };

    explicit ShaderPropertySheet(int32_t label = kMemMaterial);
    // A copy that owns its memory; names, offsets and values under the label, the flags under
    // the source's flags label.
    ShaderPropertySheet(const ShaderPropertySheet& other, int32_t label);
    ShaderPropertySheet& operator=(const ShaderPropertySheet&) = delete;

    // Assignment: the arrays keep their own labels and grow as needed.
    void CopyFrom(const ShaderPropertySheet& other);
    // Empties the sheet. keepMemory keeps the arrays' capacity; otherwise owned memory is freed
    // (memory a read sheet only looks at is never freed).
    void Clear(bool keepMemory = false);
    void ReserveProperties(size_t count);
    void UpdateHash();
    uint32_t GetHash() const { return m_Hash; }

    int GetPropertyCount() const { return m_Bounds[kKindCount]; }
    int GetKindBegin(Kind kind) const { return m_Bounds[kind]; }
    int GetKindEnd(Kind kind) const { return m_Bounds[kind + 1]; }
    int32_t GetName(int index) const { return m_Names[static_cast<size_t>(index)]; }
    int32_t GetOffset(int index) const { return m_Offsets[static_cast<size_t>(index)]; }
    uint8_t GetFlags(int index) const { return m_Flags[static_cast<size_t>(index)]; }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    const dynamic_array<int32_t>& GetNames() const { return m_Names; }
    const dynamic_array<int32_t>& GetOffsets() const { return m_Offsets; }
    const dynamic_array<uint8_t>& GetFlagBytes() const { return m_Flags; }
    const dynamic_array<uint8_t, 4>& GetValues() const { return m_Values; }

    bool HasProperty(int32_t name) const;
    int FindFloatOffset(int32_t name) const { return FindOffset(kFloat, name); }
    int FindVectorOffset(int32_t name) const { return FindOffset(kVector, name); }
    int FindMatrixOffset(int32_t name) const { return FindOffset(kMatrix, name); }
    int FindTextureOffset(int32_t name) const { return FindOffset(kTexture, name); }
    int FindBufferOffset(int32_t name) const { return FindOffset(kBuffer, name); }

    // Appends a property of a kind at the end of its range; does not look for an existing one.
    int AddNewProperty(int32_t name, Kind kind, int valueBytes, uint8_t flags);

    void SetFloat(int32_t name, float value, uint8_t flags = 0);
    void SetVector(int32_t name, const Vector4f& value, uint8_t flags = 0);
    // One component (0-3); an absent vector is first added with the default value.
    void SetVectorComponent(int32_t name, int component, const Vector4f& defaultValue, uint8_t flags, float value);
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    void SetBuffer(int32_t name, int32_t buffer);

    // Values by property index, colours handed back in gamma space.
    float GetFloat(int index) const;
    Vector4f GetVector(int index) const;
    // The vector at the offset; (1, 1, 0, 0) for a negative offset.
    Vector4f GetScaleAndOffset(int offset) const;

    // Textures. A texture property comes with three companion vectors named after it: "_ST"
    // (scale and offset), "_TexelSize" and "_HDR" (decode values).
    int AddTextureProperty(int32_t name, const ShaderTextureDeclaration* declaration);
    // The offset of the property's value, added without a declaration when absent.
    int FindOrAddTextureValue(int32_t name);
    void SetTexture(int32_t name, Texture* texture);
    void SetTextureWithScaleAndOffset(int32_t name, Texture* texture, const Vector2f& scale, const Vector2f& offset);
    void SetTextureWithScaleAndOffsetGpuSize(int32_t name, Texture* texture, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    // Component 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTextureScaleAndOffsetComponent(int32_t name, int component, float value);
    // A texture that exists only on the device; no companion vectors yet.
    void SetTextureFromID(int32_t name, int32_t textureID, int32_t dimension);
    void SetTextureFromIDWithSize(int32_t name, int32_t textureID, int width, int height, float texelWidth, float texelHeight);
    void SetTextureValue(int32_t name, const TexturePropertyValue& value);
    void UpdateTextureInfo(int valueOffset, int32_t name, Texture* texture, bool useDataSize);
    void StoreScaleAndOffset(int valueOffset, int32_t name, float scaleX, float scaleY, float offsetX, float offsetY);
    // The offset of the vector named name + suffix, marked as a companion; added when absent.
    int GetOrAddCompanionVector(int32_t name, const char* suffix);

    // The flat form that crosses the threaded command stream: bounds b0-b5, names, offsets, flag
    // bytes padded to 4, values, hash.
    size_t GetFlatSize() const;
    void WriteToCommandStream(uint8_t* destination) const;
    // Makes the sheet a view of a flat record of size bytes: the arrays look into the record,
    // which must outlive every use of the sheet. False, and an empty sheet, when the bytes do not
    // hold a record.
    bool ReadFromCommandStream(const uint8_t* source, size_t size);

    float GetFloatAt(int offset) const;
    Vector4f GetVectorAt(int offset) const;
    Matrix4x4f GetMatrixAt(int offset) const;
    const TexturePropertyValue& GetTextureAt(int offset) const;
    int32_t GetBufferAt(int offset) const;

    // The index of name among count ids from first on; -1 when absent. Four ids are compared at
    // once: kinds hold tens of properties, and this runs for every parameter of every draw.
    static int FindNameIndex(const int32_t* first, int count, int32_t name)
    {
        int i = 0;
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi32(name);
        for (; i + 4 <= count; i += 4)
        {
            const __m128i ids = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i));
            const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(ids, wanted)));
            if (mask != 0)
                return i + __builtin_ctz(static_cast<unsigned>(mask));
        }
#endif
        for (; i < count; ++i)
            if (first[i] == name)
                return i;
        return -1;
    }

private:
    int FindIndex(Kind kind, int32_t name) const
    {
        const int begin = m_Bounds[kind];
        const int found = FindNameIndex(m_Names.data() + begin, m_Bounds[kind + 1] - begin, name);
        return found < 0 ? -1 : begin + found;
    }
    int FindOffset(Kind kind, int32_t name) const
    {
        const int index = FindIndex(kind, name);
        return index < 0 ? -1 : m_Offsets[static_cast<size_t>(index)];
    }
    // Finds or adds a float or vector, marking it as a colour when flags ask; answers whether its
    // value is a colour.
    int FindOrAddConverted(Kind kind, int32_t name, uint8_t flags, bool& color);
    TexturePropertyValue& TextureAt(int offset) { return *reinterpret_cast<TexturePropertyValue*>(m_Values.data() + offset); }
    void StoreVector(int offset, const Vector4f& value);
    // The companion vector the value's field points at, added first when it does not exist.
    void StoreCompanion(int valueOffset, int32_t TexturePropertyValue::*field, int32_t name, const char* suffix, const Vector4f& value);
    void StoreTexelSizeAndDecode(int valueOffset, int32_t name, const Vector4f& texelSize, const Vector4f& decode);
    void SetTextureWithScaleAndOffsetImpl(int32_t name, Texture* texture, const Vector2f& scale, const Vector2f& offset, bool useDataSize);

    int32_t m_Bounds[kKindCount + 1];
    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t, 4> m_Values;
    uint32_t m_Hash;
};

// Process-wide shader state: the global keywords and property values every pass reads after the
// material's own.
struct GlobalShaderState
{
    GlobalShaderState();

    int32_t value;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    // Whether passes set their stencil state; the stencil reference is sent either way.
    bool applyStencilState;

    // Value, keywords and properties; the stencil flag stays.
    void CopyFrom(const GlobalShaderState& other);
};

// Created by an engine start-up callback (or on first use), destroyed at shutdown.
GlobalShaderState& GetGlobalShaderState();
void CreateGlobalShaderState();
void DestroyGlobalShaderState();

// Where FindShaderPropertyValue found a value.
enum ShaderPropertySource
{
    kPropertySourceFirstSheet = 0,
    kPropertySourceSecondSheet = 1,
    kPropertySourceBuiltin = 2,
    kPropertySourceNoName = 3,
    kPropertySourceNotFound = 4,
};

// The value of a name: first sheet, then second; built-in ids read the current device's block.
// location receives the byte offset in the sheet, or the built-in index. A missing value is
// the default: zero, identity matrix, the default texture of the dimension, buffer 0.
float FindShaderPropertyFloat(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location);
Vector4f FindShaderPropertyVector(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location);
Matrix4x4f FindShaderPropertyMatrix(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location);
TexturePropertyValue FindShaderPropertyTexture(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name,
                                               int32_t dimension, int& source, int& location);
int32_t FindShaderPropertyBuffer(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t name, int& source, int& location);
