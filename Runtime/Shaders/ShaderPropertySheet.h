#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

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
};
static_assert(sizeof(TexturePropertyValue) == 28);

// Named shader property values of five kinds (floats, vectors, matrices, textures, buffers), kept
// by kind in one record with their values back to back in one byte buffer.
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

    int GetPropertyCount() const { return m_Bounds[kKindCount]; }
    int GetKindBegin(Kind kind) const { return m_Bounds[kind]; }
    int GetKindEnd(Kind kind) const { return m_Bounds[kind + 1]; }
    int32_t GetName(int index) const { return m_Names[static_cast<size_t>(index)]; }
    int32_t GetOffset(int index) const { return m_Offsets[static_cast<size_t>(index)]; }
    uint8_t GetFlags(int index) const { return m_Flags[static_cast<size_t>(index)]; }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }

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
    void SetMatrix(int32_t name, const Matrix4x4f& value);
    // A texture that exists only on the device; no companion vectors yet.
    void SetTextureFromID(int32_t name, int32_t textureID, int32_t dimension);
    void SetBuffer(int32_t name, int32_t buffer);
    void Clear();

    // The flat form that crosses the threaded command stream: a 24-byte header (the five kind
    // ends and the value bytes), the names, the value offsets, the flag bytes padded to 4, the
    // values and a trailing word (the hash).
    size_t GetFlatSize() const;
    void WriteFlat(uint8_t* out) const;
    // Rebuilds the sheet from a flat form of `size` bytes; false (and an empty sheet) when the
    // bytes do not hold one.
    bool ReadFromCommandStream(const uint8_t* flat, size_t size);

    float GetFloatAt(int offset) const;
    Vector4f GetVectorAt(int offset) const;
    Matrix4x4f GetMatrixAt(int offset) const;
    const TexturePropertyValue& GetTextureAt(int offset) const;
    int32_t GetBufferAt(int offset) const;

private:
    int FindOffset(Kind kind, int32_t name) const;
    template<class T>
    T* At(int offset) { return reinterpret_cast<T*>(m_Values.data() + offset); }

    int32_t m_Bounds[kKindCount + 1];
    std::vector<int32_t> m_Names;
    std::vector<int32_t> m_Offsets;
    std::vector<uint8_t> m_Flags;
    std::vector<uint8_t> m_Values;
    uint32_t m_Hash;
};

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
