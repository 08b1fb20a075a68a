/*
 * Records what a display list needs to be played again and replays it with fresh parameter values.
 * A context gathers the stream, patches and held lists during recording; the list's constructor
 * copies the bytes and patches and takes over the held references. Call resolves the patches
 * against the builtin values and the property sheet, either into the command stream, where
 * ReadPatchValues picks them up, or straight into the list's bytes before immediate playback.
 * WritePatchValues, PatchBytes and ReadPatchValues must agree on the kind order and sizes.
 */
#include "Runtime/Graphics/Threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/Threaded/GfxCommands.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Graphics/TextureIds.h"

namespace
{
typedef std::vector<GpuProgramParameters::ValuePatch> PatchList;

// Builtin names are marked in the top two bits: 0x40000005 is builtin index 5. -1 has both bits
// set as well, so it has to be excluded explicitly.
bool IsBuiltinName(int32_t name)
{
    return name != -1 && (static_cast<uint32_t>(name) & 0xC0000000u) != 0;
}
int BuiltinIndex(int32_t name) { return static_cast<int>(static_cast<uint32_t>(name) & 0x3FFFFFFFu); }

// Gives the sheet offset a patch reads from, or a negative value when there is none, in which case
// the callers keep their default. A source offset already stored in the patch saves the lookup by
// name.
int SheetOffset(const ShaderPropertySheet* sheet, const GpuProgramParameters::ValuePatch& patch, int (ShaderPropertySheet::*find)(int32_t) const)
{
    if (sheet == nullptr)
        return -1;
    if (patch.source >= 0)
        return patch.source;
    return (sheet->*find)(patch.nameIndex);
}
}

DisplayListContext::DisplayListContext() : stream(PALVO_NEW(CommandStreamBuffer, kMemGfxThread)) {}

DisplayListContext::~DisplayListContext()
{
    // Only references that no display list has taken over are left here.
    for (ThreadedDisplayList* list : heldLists)
        list->Release();
    PALVO_DELETE(stream, kMemGfxThread);
}

void DisplayListContext::ClearRecordedState()
{
    notReplayable = false;
    shadersSet = false;
    for (bool& stage : stages)
        stage = false;
    stencilRefBits = 0;
}

// Unlike ClearRecordedState, this also empties the stream and the patch lists, so the context can
// take a new recording.
void DisplayListContext::Reset()
{
    ClearRecordedState();
    stream->ResetGrowable();
    patches.floats.clear();
    patches.vectors.clear();
    patches.matrices.clear();
    patches.textures.clear();
    patches.buffers.clear();
    heldLists.clear();
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* data, size_t size, DisplayListContext& context)
    : ThreadSharedObject(kMemGfxThread),
      m_Client(client),
      m_Data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size),
      m_Patches(context.patches),
      m_ShadersSet(context.shadersSet),
      m_StencilRefBits(context.stencilRefBits)
{
    // The bytes and patches were copied above, so the context can be reset afterwards. The swap
    // below leaves its held lists empty, which keeps its destructor from releasing the same
    // references a second time.
    std::memcpy(m_Stages, context.stages, sizeof(m_Stages));
    // The references taken when calls of other lists were recorded now belong to this list.
    m_HeldLists.swap(context.heldLists);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* list : m_HeldLists)
        list->Release();
}

size_t ThreadedDisplayList::GetPatchCount() const
{
    return m_Patches.floats.size() + m_Patches.vectors.size() + m_Patches.matrices.size() + m_Patches.textures.size() + m_Patches.buffers.size();
}

// Must equal what WritePatchValues advances by: two floats and a matrix give 2 * 4 + 64 = 72
// bytes.
size_t ThreadedDisplayList::PatchBytes() const
{
    return m_Patches.floats.size() * kFloatSize + m_Patches.vectors.size() * kVectorSize + m_Patches.matrices.size() * kMatrixSize +
           m_Patches.textures.size() * kTextureSize + m_Patches.buffers.size() * kBufferSize;
}

// Writes every patch value, kind by kind, into `out` (the stream or the list's own bytes at
// their data offsets when `out` is null).
void ThreadedDisplayList::WritePatchValues(uint8_t* out, const ShaderPropertySheet* sheet) const
{
    const BuiltinShaderParamValues& builtins = m_Client.GetBuiltinParamValues();
    uint8_t* data = const_cast<uint8_t*>(m_Data.data());
    // For the stream, values are packed back to back and written even if their offset is bad,
    // since the reader steps over those. In place, a value that would run past the list's bytes is
    // dropped: a matrix at offset 40 needs 104 bytes.
    auto put = [&](const GpuProgramParameters::ValuePatch& patch, const void* value, size_t size) {
        uint8_t* target = out != nullptr ? out : data + patch.blockOffset;
        if (out == nullptr && (patch.blockOffset < 0 || static_cast<size_t>(patch.blockOffset) + size > m_Data.size()))
            return;
        std::memcpy(target, value, size);
        if (out != nullptr)
            out += size;
    };
    for (const auto& patch : m_Patches.floats)
    {
        // A value found in neither place goes out as zero; matrices fall back to identity instead.
        float value = 0.0f;
        if (IsBuiltinName(patch.nameIndex))
            value = builtins.GetVector(BuiltinIndex(patch.nameIndex)).x;
        else if (const int offset = SheetOffset(sheet, patch, &ShaderPropertySheet::FindFloatOffset); offset >= 0)
            value = sheet->GetFloatAt(offset);
        put(patch, &value, kFloatSize);
    }
    for (const auto& patch : m_Patches.vectors)
    {
        Vector4f value(0.0f, 0.0f, 0.0f, 0.0f);
        if (IsBuiltinName(patch.nameIndex))
            value = builtins.GetVector(BuiltinIndex(patch.nameIndex));
        else if (const int offset = SheetOffset(sheet, patch, &ShaderPropertySheet::FindVectorOffset); offset >= 0)
            value = sheet->GetVectorAt(offset);
        put(patch, &value, kVectorSize);
    }
    for (const auto& patch : m_Patches.matrices)
    {
        Matrix4x4f value;
        value.SetIdentity();
        if (IsBuiltinName(patch.nameIndex))
            value = builtins.GetMatrix(BuiltinIndex(patch.nameIndex));
        else if (const int offset = SheetOffset(sheet, patch, &ShaderPropertySheet::FindMatrixOffset); offset >= 0)
            value = sheet->GetMatrixAt(offset);
        put(patch, value.GetPtr(), kMatrixSize);
    }
    for (const auto& patch : m_Patches.textures)
    {
        // Textures are not looked up by name in the sheet: without a sheet or a source offset the
        // whole binding stays zero, unit and sampler included.
        GfxTextureBinding binding{0, 0, 0};
        if (IsBuiltinName(patch.nameIndex))
            binding = GfxTextureBinding{patch.unit, patch.sampler, builtins.GetTexEnv(BuiltinIndex(patch.nameIndex)).values[0]};
        else if (sheet != nullptr && patch.source >= 0)
        {
            // Texture ID 0 is replaced by the default texture of the property's dimension, or the
            // 2D one if that is 0 too.
            const TexturePropertyValue& value = sheet->GetTextureAt(patch.source);
            binding = GfxTextureBinding{patch.unit, patch.sampler,
                                        value.textureID != 0 ? value.textureID : GetDefaultTextureIdForDimension(value.dimension != 0 ? value.dimension : kTexDim2D)};
        }
        put(patch, &binding, kTextureSize);
    }
    for (const auto& patch : m_Patches.buffers)
    {
        int32_t value = 0;
        if (const int offset = SheetOffset(sheet, patch, &ShaderPropertySheet::FindBufferOffset); offset >= 0)
            value = sheet->GetBufferAt(offset);
        put(patch, &value, kBufferSize);
    }
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* sheet)
{
    if (m_Client.IsSerializing())
    {
        // The command carries only the list's address, so a reference is taken for it. While
        // recording, that reference goes to the context and later to the list being recorded.
        AddRef();
        if (m_Client.IsRecording())
            m_Client.GetCurrentContext().heldLists.push_back(this);
        CommandStreamBuffer& stream = m_Client.GetCommandStream();
        WriteGfxCommand<kGfxCmdDisplayListCall>(stream, static_cast<const void*>(this));
        const size_t bytes = PatchBytes();
        if (bytes != 0)
            WritePatchValues(static_cast<uint8_t*>(stream.WriteReserve(static_cast<uint32_t>(bytes), 4)), sheet);
    }
    else
    {
        // The values must be in the list's bytes before the worker replays them.
        WritePatchValues(nullptr, sheet);
        if (GfxDeviceWorker* worker = m_Client.GetWorker())
            worker->CallDisplayListImmediate(this);
    }
    // Brings the client's state to what the recording left set. Shader stages are touched only if
    // the recording set them.
    if (m_ShadersSet)
        m_Client.SetActiveShaderStages(m_Stages);
    m_Client.SetStencilRefBits(m_StencilRefBits);
}

void ThreadedDisplayList::ReadPatchValues(CommandStreamBuffer& stream)
{
    // Call reserves nothing for a list without patches, so nothing may be read for one either.
    const size_t bytes = PatchBytes();
    if (bytes == 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(stream.ReadData(static_cast<uint32_t>(bytes), 4));
    auto take = [&](const PatchList& list, size_t size) {
        for (const auto& patch : list)
        {
            // `in` moves on even when a value does not fit, because the writer sent it regardless;
            // otherwise later patches would get the wrong values.
            if (patch.blockOffset >= 0 && static_cast<size_t>(patch.blockOffset) + size <= m_Data.size())
                std::memcpy(m_Data.data() + patch.blockOffset, in, size);
            in += size;
        }
    };
    take(m_Patches.floats, kFloatSize);
    take(m_Patches.vectors, kVectorSize);
    take(m_Patches.matrices, kMatrixSize);
    take(m_Patches.textures, kTextureSize);
    take(m_Patches.buffers, kBufferSize);
}
