#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Threads/CommandStreamBuffer.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class ShaderPropertySheet;
class GfxDeviceClient;

// The recording state of one stream level of the client: the stream, the values that must be
// refreshed at each call (one list per kind: float, vector, matrix, texture, buffer) and what
// the recording left set.
struct DisplayListContext
{
    DisplayListContext();
    ~DisplayListContext();
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    void ClearRecordedState();
    void Reset();

    CommandStreamBuffer* stream;
    GpuProgramParameters::BindingRecorder patches;
    bool notReplayable = false;
    bool shadersSet = false;
    bool stages[kShaderTypeCount] = {};
    int32_t stencilRefBits = 0;
    // Lists whose calls this recording holds: one reference each, owned by the list recorded.
    std::vector<class ThreadedDisplayList*> heldLists;
};

// A recorded run of device commands, played again with ThreadedDisplayList::Call.
class ThreadedDisplayList : public ThreadSharedObject
{
public:
    // Sizes of the patch kinds in the stream, in kind order.
    static constexpr uint32_t kFloatSize = 4, kVectorSize = 16, kMatrixSize = 64, kTextureSize = 12, kBufferSize = 4;

    ThreadedDisplayList(GfxDeviceClient& client, const void* data, size_t size, DisplayListContext& context);
    ~ThreadedDisplayList() override;

    void Call(const ShaderPropertySheet* sheet);

    // Worker side: the values a call wrote after its address go into the list's bytes.
    void ReadPatchValues(CommandStreamBuffer& stream);
    const uint8_t* GetData() const { return m_Data.data(); }
    size_t GetSize() const { return m_Data.size(); }
    size_t GetPatchCount() const;
    const GpuProgramParameters::BindingRecorder& GetPatches() const { return m_Patches; }

private:
    void WritePatchValues(uint8_t* out, const ShaderPropertySheet* sheet) const;
    size_t PatchBytes() const;

    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_Data;
    std::vector<ThreadedDisplayList*> m_HeldLists;
    GpuProgramParameters::BindingRecorder m_Patches;
    bool m_ShadersSet;
    bool m_Stages[kShaderTypeCount];
    int32_t m_StencilRefBits;
};
