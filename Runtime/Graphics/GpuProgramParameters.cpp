/*
 * Collects the parameters of one GPU program and serialises their current values into a flat byte
 * block. The Add methods fill the lists and mark the state as changed; MakeReady then sorts the
 * value lists and builds the name index. Both Prepare methods call it first, because a block
 * identifies each value by its position in a sorted list. A block holds the program's own values,
 * then those of each constant buffer, then the textures, then the buffers, and
 * ApplyTextureBindings consumes the texture part. Adding value parameters after a block was
 * written can shift those positions, so such a block no longer matches the layout.
 */
#include "Runtime/Graphics/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/TextureIds.h"
#include "Runtime/Utilities/SortedIntVector.h"

namespace
{
// Marks the program's own list in bits 32 to 47 of a name index entry, where a constant buffer's
// entries carry the buffer's position.
constexpr uint32_t kOwnListIndex = 0xFFFF;

// Copies raw bytes because values follow 4-byte indices without padding, so an offset in the block
// need not suit the alignment of T. Growing the block may move it, which is why callers keep
// offsets and not pointers.
template<class T>
void Append(std::vector<uint8_t>& block, const T& value)
{
    const size_t at = block.size();
    block.resize(at + sizeof(T));
    std::memcpy(block.data() + at, &value, sizeof(T));
}

void AppendInt(std::vector<uint8_t>& block, int32_t value)
{
    Append(block, value);
}

// The test for -1 is separate because -1 has all bits set and would look like a tagged built-in
// name.
bool IsOrdinaryOrNone(int32_t nameIndex)
{
    return nameIndex == -1 || (static_cast<uint32_t>(nameIndex) & kBuiltinTagMask) == 0;
}

// Such entries are looked up as matrices and take 64 bytes in a block. The Add methods store an
// array size of 1, so a larger one has to be written through GetValueParamsForBackend.
bool Is64ByteValue(const GpuProgramParameters::ValueParameter& p)
{
    return p.isMatrix != 0 || p.arraySize > 1;
}
}

// An index past the end also selects the program's own list, so AddConstantBuffer must run before
// parameters are added to that buffer. It may also move the buffers, so the returned reference
// must not be kept across it.
std::vector<GpuProgramParameters::ValueParameter>& GpuProgramParameters::ListFor(int cbIndex)
{
    if (cbIndex < 0 || static_cast<size_t>(cbIndex) >= m_ConstantBuffers.size())
        return m_ValueParams;
    return m_ConstantBuffers[static_cast<size_t>(cbIndex)].valueParams;
}

// Built-in names stay out of the name set, while -1 is inserted like an ordinary name. A null set
// skips only this collection.
void GpuProgramParameters::Added(int32_t nameIndex, std::vector<int>* nameSet)
{
    m_State = kStateChanged;
    if (nameSet != nullptr && IsOrdinaryOrNone(nameIndex))
        InsertIntoSortedIntVector(*nameSet, nameIndex);
}

// The column count later picks the lookup: 1 reads a float property, any other count a vector.
void GpuProgramParameters::AddVectorParam(int index, int type, int columns, const char* name, int cbIndex, std::vector<int>* nameSet)
{
    const FastPropertyName property{FastPropertyName::FromString(name)};
    ListFor(cbIndex).push_back(ValueParameter{property.index, index, 1, type, 1, static_cast<uint8_t>(columns), 0});
    Added(property.index, nameSet);
}

void GpuProgramParameters::AddMatrixParam(int index, int type, const char* name, int rows, int columns, int cbIndex, std::vector<int>* nameSet)
{
    int32_t key = 0;
    if (cbIndex >= 0 && static_cast<size_t>(cbIndex) < m_ConstantBuffers.size())
    {
        const ConstantBuffer& cb = m_ConstantBuffers[static_cast<size_t>(cbIndex)];
        // Packs the buffer's name index into the low bits and its size from bit 16 up: name 5 and
        // size 256 give 5 + 16777216 = 16777221. Without a valid buffer the key stays 0.
        key = static_cast<int32_t>(static_cast<uint32_t>(cb.nameIndex) | (static_cast<uint32_t>(cb.size) << 16));
    }
    // Set here because the built-in path returns before Added would do it.
    m_State = kStateChanged;
    // A matrix accepted here gets no entry in a value list and no name in the set, so the Prepare
    // methods never write it.
    if (m_BuiltinMatrices.Set(name, index, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), key))
        return;
    const FastPropertyName property{FastPropertyName::FromString(name)};
    ListFor(cbIndex).push_back(ValueParameter{property.index, index, 1, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns), 1});
    Added(property.index, nameSet);
}

void GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, int dim, std::vector<int>* nameSet)
{
    const FastPropertyName property{FastPropertyName::FromString(name)};
    m_TextureParams.push_back(TextureParameter{property.index, index, samplerIndex, dim});
    Added(property.index, nameSet);
}

void GpuProgramParameters::AddBufferParam(int index, const char* name, std::vector<int>* nameSet, int counterIndex, int counterOffset)
{
    const FastPropertyName property{FastPropertyName::FromString(name)};
    const BufferParameter entry = {property.index, index, counterIndex, counterOffset};
    const int32_t renderer = GetCurrentRendererKind();
    const bool byBinding = renderer == kRendererOpenGLES2 || renderer == kRendererOpenGLES3 || renderer == kRendererOpenGLCore;
    // On the GL renderers the position in the list equals the binding index. Adding index 3 to an
    // empty list makes four entries, with slots 0 to 2 holding name -1, and a second buffer at the
    // same index replaces the first. Other renderers keep the order of the calls.
    if (byBinding && index >= 0)
    {
        if (m_BufferParams.size() <= static_cast<size_t>(index))
            m_BufferParams.resize(static_cast<size_t>(index) + 1, BufferParameter{-1, 0, -1, -1});
        m_BufferParams[static_cast<size_t>(index)] = entry;
    }
    else
    {
        m_BufferParams.push_back(entry);
    }
    Added(property.index, nameSet);
}

// The order of these calls defines the cbIndex that the value parameters refer to.
void GpuProgramParameters::AddConstantBuffer(const char* name, int size)
{
    const FastPropertyName property{FastPropertyName::FromString(name)};
    m_ConstantBuffers.push_back(ConstantBuffer{property.index, {}, size});
    m_State = kStateChanged;
}

void GpuProgramParameters::MakeReady()
{
    if (m_State == kStateChanged)
    {
        // Swapping with an empty vector drops the old entries and their storage, as the index is
        // rebuilt from nothing.
        std::vector<uint64_t>().swap(m_NamedIndex);
        auto addList = [this](std::vector<ValueParameter>& list, uint32_t listIndex) {
            // The list has to be sorted before its entries are packed, since each one stores the
            // final position. Name 7 at position 2 of constant buffer 1 becomes
            // 0x0002000100000007.
            std::sort(list.begin(), list.end(), [](const ValueParameter& a, const ValueParameter& b) { return a.nameIndex < b.nameIndex; });
            for (size_t i = 0; i < list.size(); ++i)
                m_NamedIndex.push_back(static_cast<uint64_t>(static_cast<uint32_t>(list[i].nameIndex)) | (static_cast<uint64_t>(listIndex) << 32) |
                                       (static_cast<uint64_t>(i) << 48));
        };
        addList(m_ValueParams, kOwnListIndex);
        for (size_t cb = 0; cb < m_ConstantBuffers.size(); ++cb)
            addList(m_ConstantBuffers[cb].valueParams, static_cast<uint32_t>(cb));
        // Compares the low 32 bits alone, as signed numbers, so name -1 comes before ordinary
        // names. Entries with the same name in several lists end up adjacent, in no defined order.
        std::sort(m_NamedIndex.begin(), m_NamedIndex.end(), [](uint64_t a, uint64_t b) {
            return static_cast<int32_t>(static_cast<uint32_t>(a)) < static_cast<int32_t>(static_cast<uint32_t>(b));
        });
    }
    m_State = kStateReady;
}

void GpuProgramParameters::PrepareValues(const ShaderPropertySheet* firstSheet, const ShaderPropertySheet* secondSheet, std::vector<uint8_t>& block,
                                         int32_t baseOffset, BindingRecorder* recorder, bool* missingTexture)
{
    MakeReady();
    // The block may already hold data, so patch offsets count from here and then add baseOffset.
    // With a baseOffset of 100, the first value is recorded at 104, after its 4-byte index.
    const size_t start = block.size();
    auto record = [&](std::vector<ValuePatch> BindingRecorder::*list, int source, int location, int32_t name, size_t valueAt) {
        // Values found in the first sheet leave no patch; those from the second sheet, the
        // built-ins or the defaults do.
        if (recorder == nullptr || (source != kPropertySourceSecondSheet && source != kPropertySourceBuiltin && source != kPropertySourceNotFound))
            return;
        const int32_t sourceIndex = source == kPropertySourceNotFound ? -1 : location;
        (recorder->*list).push_back(ValuePatch{sourceIndex, name, baseOffset + static_cast<int32_t>(valueAt - start), 0, 0});
    };
    auto writeList = [&](const std::vector<ValueParameter>& list) {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const ValueParameter& p = list[i];
            AppendInt(block, static_cast<int32_t>(i));
            const size_t valueAt = block.size();
            int source = 0;
            int location = -1;
            if (Is64ByteValue(p))
            {
                const Matrix4x4f m = FindShaderPropertyMatrix(firstSheet, secondSheet, p.nameIndex, source, location);
                block.resize(valueAt + 64);
                std::memcpy(block.data() + valueAt, m.GetPtr(), 64);
                record(&BindingRecorder::matrices, source, location, p.nameIndex, valueAt);
            }
            else if (p.colCount == 1)
            {
                const float f = FindShaderPropertyFloat(firstSheet, secondSheet, p.nameIndex, source, location);
                // A float is widened to a full vector.
                Append(block, Vector4f(f, 0.0f, 0.0f, 0.0f));
                record(&BindingRecorder::floats, source, location, p.nameIndex, valueAt);
            }
            else
            {
                Append(block, FindShaderPropertyVector(firstSheet, secondSheet, p.nameIndex, source, location));
                record(&BindingRecorder::vectors, source, location, p.nameIndex, valueAt);
            }
        }
        // Ends the list, which is possible because positions are never negative. An empty list is
        // just this -1, and as no buffer number is written, a reader must walk the lists in the
        // same order.
        AppendInt(block, -1);
    };
    writeList(m_ValueParams);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        writeList(cb.valueParams);

    // Reserves the texture count, filled in after the loop through its offset because the block
    // may have been reallocated.
    const size_t countAt = block.size();
    AppendInt(block, 0);
    int32_t textureCount = 0;
    for (const TextureParameter& t : m_TextureParams)
    {
        int source = 0;
        int location = -1;
        const TexturePropertyValue value = FindShaderPropertyTexture(firstSheet, secondSheet, t.nameIndex, t.dim, source, location);
        // The dimension of the found value picks the default texture, and the declared one is used
        // when the value has none.
        const int32_t dimension = value.dimension != 0 ? value.dimension : t.dim;
        const GfxTextureBinding binding = {t.index, t.samplerIndex, value.textureID != 0 ? value.textureID : GetDefaultTextureIdForDimension(dimension)};
        const size_t bindingAt = block.size();
        Append(block, binding);
        ++textureCount;
        if (source == kPropertySourceNotFound)
        {
            // Only ever set to true, so the caller must initialise it. A texture that was not
            // found gets the default and, unlike a missing number or vector, no patch.
            if (missingTexture != nullptr)
                *missingTexture = true;
        }
        else if (recorder != nullptr && (source == kPropertySourceSecondSheet || source == kPropertySourceBuiltin))
        {
            // A built-in texture is recorded under its tagged location instead of the parameter's
            // name.
            const int32_t name = source == kPropertySourceBuiltin ? static_cast<int32_t>(static_cast<uint32_t>(location) | kBuiltinTexEnvTag) : t.nameIndex;
            recorder->textures.push_back(ValuePatch{location, name, baseOffset + static_cast<int32_t>(bindingAt - start), t.index, t.samplerIndex});
        }
    }
    if (textureCount != 0)
        std::memcpy(block.data() + countAt, &textureCount, sizeof(textureCount));

    // Each buffer is written, including the placeholders with name -1, so on the GL renderers j is
    // still the binding index.
    for (size_t j = 0; j < m_BufferParams.size(); ++j)
    {
        AppendInt(block, static_cast<int32_t>(j));
        const size_t valueAt = block.size();
        int source = 0;
        int location = -1;
        AppendInt(block, FindShaderPropertyBuffer(firstSheet, secondSheet, m_BufferParams[j].nameIndex, source, location));
        record(&BindingRecorder::buffers, source, location, m_BufferParams[j].nameIndex, valueAt);
    }
    AppendInt(block, -1);
}

void GpuProgramParameters::PrepareSheetValues(const ShaderPropertySheet& sheet, std::vector<uint8_t>& block)
{
    MakeReady();
    auto writeList = [&](const std::vector<ValueParameter>& list) {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const ValueParameter& p = list[i];
            if (Is64ByteValue(p))
            {
                const int offset = sheet.FindMatrixOffset(p.nameIndex);
                // The index is written only after a successful lookup, otherwise it would stand in
                // the block without a value. If a sheet holds just the third of three parameters,
                // the list becomes 2, the value, -1.
                if (offset < 0)
                    continue;
                AppendInt(block, static_cast<int32_t>(i));
                const Matrix4x4f m = sheet.GetMatrixAt(offset);
                const size_t at = block.size();
                block.resize(at + 64);
                std::memcpy(block.data() + at, m.GetPtr(), 64);
            }
            else if (p.colCount == 1)
            {
                const int offset = sheet.FindFloatOffset(p.nameIndex);
                if (offset < 0)
                    continue;
                AppendInt(block, static_cast<int32_t>(i));
                Append(block, Vector4f(sheet.GetFloatAt(offset), 0.0f, 0.0f, 0.0f));
            }
            else
            {
                const int offset = sheet.FindVectorOffset(p.nameIndex);
                if (offset < 0)
                    continue;
                AppendInt(block, static_cast<int32_t>(i));
                Append(block, sheet.GetVectorAt(offset));
            }
        }
        AppendInt(block, -1);
    };
    writeList(m_ValueParams);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        writeList(cb.valueParams);

    const size_t countAt = block.size();
    AppendInt(block, 0);
    int32_t textureCount = 0;
    for (const TextureParameter& t : m_TextureParams)
    {
        const int offset = sheet.FindTextureOffset(t.nameIndex);
        if (offset < 0)
            continue;
        const TexturePropertyValue& value = sheet.GetTextureAt(offset);
        // Bindings without a texture or with a dimension other than the declared one are left out,
        // unless the parameter accepts any dimension. The count therefore covers what was written,
        // not the number of parameters.
        if (value.textureID == 0 || (value.dimension != t.dim && t.dim != kTexDimAny))
            continue;
        Append(block, GfxTextureBinding{t.index, t.samplerIndex, value.textureID});
        ++textureCount;
    }
    std::memcpy(block.data() + countAt, &textureCount, sizeof(textureCount));
    // Stands for an empty buffer section, so the block has the same sections as one from
    // PrepareValues.
    AppendInt(block, -1);
}

// The position must be at the texture count, after the end markers of all value lists. With two
// bindings the result lies 4 bytes plus two GfxTextureBinding sizes further on, at the buffer
// section; with none, the device is not called.
const uint8_t* ApplyTextureBindings(const uint8_t* position, GfxDevice& device, int stage)
{
    int32_t count;
    std::memcpy(&count, position, sizeof(count));
    position += sizeof(count);
    if (count == 0)
        return position;
    device.SetTextures(stage, count, reinterpret_cast<const GfxTextureBinding*>(position));
    return position + static_cast<size_t>(count) * sizeof(GfxTextureBinding);
}
