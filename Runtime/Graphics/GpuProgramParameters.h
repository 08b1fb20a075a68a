#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/BuiltinShaderParams.h"

class ShaderPropertySheet;
class GfxDevice;

// The parameter layout of one GPU program, and the value blocks built from it.
class GpuProgramParameters
{
public:
    struct ValueParameter
    {
        int32_t nameIndex;
        int32_t index;  // uniform location, or byte offset in a constant buffer
        int32_t arraySize;
        int32_t type;
        uint8_t rowCount;
        uint8_t colCount;
        uint8_t isMatrix;
    };
    struct TextureParameter
    {
        int32_t nameIndex;
        int32_t index;
        int32_t samplerIndex;  // -1 none
        int32_t dim;  // 2 2D, 3 volume, 4 cube, 5 any
    };
    struct BufferParameter
    {
        int32_t nameIndex;
        int32_t index;
        int32_t counterIndex;
        int32_t counterOffset;
    };
    struct ConstantBuffer
    {
        int32_t nameIndex;
        std::vector<ValueParameter> valueParams;
        int32_t size;
    };
    enum State
    {
        kStateNew = 0,
        kStateChanged = 1,
        kStateReady = 2,
    };

    // A negative constant-buffer index adds to the program's own list.
    void AddVectorParam(int index, int type, int columns, const char* name, int cbIndex, std::vector<int>* nameSet);
    void AddMatrixParam(int index, int type, const char* name, int rows, int columns, int cbIndex, std::vector<int>* nameSet);
    void AddTextureParam(int index, int samplerIndex, const char* name, int dim, std::vector<int>* nameSet);
    void AddBufferParam(int index, const char* name, std::vector<int>* nameSet, int counterIndex, int counterOffset);
    void AddConstantBuffer(const char* name, int size);

    void MakeReady();
    GpuProgramParameters& EnsureReady()
    {
        if (m_State == kStateChanged)
            MakeReady();
        return *this;
    }

    // A value patch of display-list recording: where a value that may change lies in a block.
    struct ValuePatch
    {
        int32_t source;  // sheet offset or built-in index; -1 for a default
        int32_t nameIndex;
        int32_t blockOffset;
        int32_t unit;
        int32_t sampler;
    };
    struct BindingRecorder
    {
        std::vector<ValuePatch> floats, vectors, matrices, buffers, textures;
    };

    // Writes the full value block of both sheets (defaults for what neither holds).
    void PrepareValues(const ShaderPropertySheet* firstSheet, const ShaderPropertySheet* secondSheet, std::vector<uint8_t>& block,
                       int32_t baseOffset, BindingRecorder* recorder, bool* missingTexture);
    // The reduced block of one sheet: what it does not hold is left out.
    void PrepareSheetValues(const ShaderPropertySheet& sheet, std::vector<uint8_t>& block);

    const std::vector<ValueParameter>& GetValueParams() const { return m_ValueParams; }
    // The program's own list for the backend that reflects it (array sizes, whole-array entries).
    std::vector<ValueParameter>& GetValueParamsForBackend()
    {
        m_State = kStateChanged;
        return m_ValueParams;
    }
    const std::vector<uint64_t>& GetNameIndex() const { return m_NamedIndex; }
    const std::vector<TextureParameter>& GetTextureParams() const { return m_TextureParams; }
    const std::vector<BufferParameter>& GetBufferParams() const { return m_BufferParams; }
    const std::vector<ConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    std::vector<uint64_t>& GetBackendList() { return m_BackendList; }
    std::vector<int32_t>& GetAtomicCounterBindings() { return m_AtomicCounterBindings; }
    BuiltinMatrixBinding& GetBuiltinMatrixBindings() { return m_BuiltinMatrices; }
    State GetState() const { return m_State; }

private:
    std::vector<ValueParameter>& ListFor(int cbIndex);
    void Added(int32_t nameIndex, std::vector<int>* nameSet);

    std::vector<ValueParameter> m_ValueParams;
    std::vector<uint64_t> m_NamedIndex;
    std::vector<TextureParameter> m_TextureParams;
    std::vector<BufferParameter> m_BufferParams;
    std::vector<ConstantBuffer> m_ConstantBuffers;
    std::vector<uint64_t> m_BackendList;
    std::vector<int32_t> m_AtomicCounterBindings;
    BuiltinMatrixBinding m_BuiltinMatrices;
    State m_State = kStateNew;
};

// Binds the textures of a value block's texture section on a stage; returns the position after it.
const uint8_t* ApplyTextureBindings(const uint8_t* position, GfxDevice& device, int stage);
