// Generation of one linked material on the processing thread: inputs passed to the kit handle,
// outputs chosen, the synchronous run, working memory budgets and processor use.
#include <algorithm>
#include <cstring>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Substance/SubstanceUIDs.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/MainThread.h"

namespace
{
// Gives null for a record without a package; ComputeMaterial turns away a missing package or
// handle before anything here uses the result.
SubstanceKitCalls::Handle* KitHandle(const ProceduralMaterialData& record)
{
    return record.package != nullptr ? static_cast<SubstanceKitCalls::Handle*>(record.package->handle) : nullptr;
}
}  // namespace

// The one engine context is made on first need and then shared by ComputeMaterial's callbacks and
// by the handles PackSubstances opens. The system passes itself as the user pointer, which
// OnKitMalloc and OnKitOutput cast back.
SubstanceKitCalls::Context* SubstanceSystem::KitContext()
{
    if (m_KitContext == nullptr)
        m_Calls->ContextCreate(&m_KitContext, &SubstanceSystem::OnKitOutput, &SubstanceSystem::OnKitMalloc, this);
    return m_KitContext;
}

void* SubstanceSystem::OnKitMalloc(void* user, size_t size, size_t alignment)
{
    return static_cast<SubstanceSystem*>(user)->OnMalloc(size, alignment);
}

// Called by the kit with a finished texture. The uid is the low UID that SelectOutputs handed
// over, so m_OutputTable leads from it to the texture instance, and the result lands in the
// outputs of the material being run.
void SubstanceSystem::OnKitOutput(void* user, SubstanceKitCalls::Handle*, const ProceduralGraphs::OutputResult& result)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(user);
    auto it = system.m_OutputTable.find(result.uid);
    if (it == system.m_OutputTable.end())
    {
        // Nobody asked for this uid, yet the pixels have arrived; they are wrapped in a temporary
        // texture so that ReleasePixels can give them back.
        SubstanceGeneratedTexture unused;
        unused.pixels = result.pixels;
        system.ReleasePixels(unused);
        return;
    }
    SubstanceGeneratedTexture& texture = (*system.m_RunOutputs)[it->second.textureInstanceID];
    // A second result for the same texture would otherwise drop the pointer to the first pixels.
    system.ReleasePixels(texture);
    texture.pixels = result.pixels;
    texture.width = result.width;
    texture.height = result.height;
    texture.format[0] = result.format[0];
    texture.format[1] = result.format[1];
    texture.mipCount = result.mipCount;
}

// Takes the lock under which ComputeMaterial counts its runs. A material that never ran gives 0,
// and no entry is added for it.
int32_t SubstanceSystem::GetKitRuns(int32_t materialInstanceID)
{
    std::lock_guard<std::mutex> lock(m_RegistryLock);
    auto it = m_KitRuns.find(materialInstanceID);
    return it != m_KitRuns.end() ? it->second : 0;
}

// Indices 0 to 2 give 64, 128 and 256 MiB. An index outside the table, such as -1 or 4, gives 1,
// the mark SetMemoryBudget tests for.
uint64_t SubstanceSystem::GetMemoryBudget(int32_t index)
{
    switch (index)
    {
    case 0: return 67108864ull;
    case 1: return 134217728ull;
    case 2: return 268435456ull;
    case 3: return 0;
    default: return 1;
    }
}

// Lays out the kit's record: one byte for each of 32 processors from offset 4, and the 8-byte
// budget at offset 72. Usage 1 selects the first processor, 2 the first half, and other values all
// 32 slots whatever the real count. With 8 processors and usage 2, half is 4, so bytes 4 to 7
// become 9 and bytes 8 to 35 become 1.
void SubstanceSystem::FillHardwareResources(uint8_t* record, int32_t usage, int processors, uint64_t budget)
{
    std::memset(record, 0, kHardwareResourcesSize);
    // A single processor would halve to 0 and leave none selected, hence the floor of 1.
    const int half = std::max(1, processors / 2);
    for (int p = 0; p < 32; ++p)
    {
        bool selected;
        if (usage == 1)
            selected = p == 0;
        else if (usage == 2)
            selected = p < half;
        else
            selected = true;
        record[4 + p] = selected ? 9 : 1;
    }
    std::memcpy(record + 72, &budget, sizeof(budget));
}

// With use the package gets the budget at budgetIndex, without it the one at releaseIndex. With
// raise the index first moves up one step, so 1 becomes 2 and the budget grows from 128 to 256
// MiB, and no run is issued here. Kit errors are logged and do not reach the caller.
void SubstanceSystem::SetMemoryBudget(SubstanceLinkedPackage& package, bool use, bool raise)
{
    if (raise)
        ++package.budgetIndex;
    uint64_t budget = GetMemoryBudget(use ? package.budgetIndex : package.releaseIndex);
    // An index past the table falls back to 64 MiB while the package is in use; on release the 1
    // is passed on as it is.
    if (use && budget == 1)
        budget = 67108864ull;
    uint8_t record[kHardwareResourcesSize];
    // The count is asked of the system once: the query reads a file.
    if (m_ProcessorCount == 0)
        m_ProcessorCount = PalvoGetProcessorCount();
    FillHardwareResources(record, m_ProcessorUsage, m_ProcessorCount, budget);
    SubstanceKitCalls::Handle* handle = static_cast<SubstanceKitCalls::Handle*>(package.handle);
    if (m_Calls->HandleSetHardwareResources(handle, record) != 0)
        ErrorString("Failed to set substance memory budget");
    if (!raise && m_Calls->HandleRun(handle) != 0)
        ErrorString("Failed to update substance memory budget");
}

// Moves the working memory from the last active package to this one. The slot stays null while
// budgets change, so other readers of m_ActivePackage see no package until the new budget is set.
// Activating the same handle again skips the release step but still sends the budget.
void SubstanceSystem::ActivatePackage(SubstanceLinkedPackage& package)
{
    SubstanceLinkedPackage* previous = m_ActivePackage.exchange(nullptr);
    if (previous != nullptr && previous->handle != package.handle)
        SetMemoryBudget(*previous, false, false);
    SetMemoryBudget(package, true, false);
    SubstanceLinkedPackage* expected = nullptr;
    // A failed exchange writes the value it found into expected, so it must be reset to null
    // before the next try; the weak form may also fail with the slot empty.
    while (!m_ActivePackage.compare_exchange_weak(expected, &package))
        expected = nullptr;
}

// Runs twice for each computation. Pass 0 sends values and gathers the high UIDs of the outputs
// they alter; pass 1 sends hints, sets changed and clears the flags. Pass 0 has to come first
// because it reads the flags pass 1 clears.
void SubstanceSystem::ApplyInputs(ProceduralMaterialData& record, bool& changed, int pass, std::set<uint32_t>& outputsToRender)
{
    SubstanceKitCalls::Handle* handle = KitHandle(record);
    const bool bake = (record.flags & kProceduralBakeSystemInputs) != 0;
    // Type 5 inputs take record.images in order: the first reads images[0], the second images[1].
    // The count moves on even when sending one has failed.
    size_t image = 0;
    for (SubstanceInput& input : record.inputs)
    {
        // PackSubstances has linked these inputs as constants, and may have found no index for
        // them in the package.
        if (bake && IsSubstanceSystemInput(input.name))
            continue;
        const int32_t type = input.internalType;
        if (pass == 0)
        {
            // An image input is sent on every call, flagged or not, but that alone does not set
            // changed and so does not start a run.
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputMustApply)) != 0 || type == 5)
            {
                if (type == 5 && image >= record.images.size())
                    PostError("Failed to apply substance input image", record.materialInstanceID, 0);
                else if (type == 6 || type == 7 || type > 10 || type < 0)
                    PostError("Unsupported substance input type", record.materialInstanceID, 0);
                else
                {
                    // Both locals are declared out here because value may point at them until
                    // HandleSetInput has returned.
                    int32_t ints[4];
                    ProceduralGraphs::ImageInput picture{};
                    const void* value = input.value.scalar;
                    // Types 4 and 8 to 10 go as four integers, so the scalars are converted first;
                    // types 0 to 3 pass the scalar array itself.
                    if (type == 4 || type >= 8)
                    {
                        for (int k = 0; k < 4; ++k)
                            ints[k] = static_cast<int32_t>(input.value.scalar[k]);
                        value = ints;
                    }
                    else if (type == 5)
                    {
                        SubstanceImageInput& source = record.images[image];
                        // The pixels are asked of the main thread when the record came without them.
                        if (source.pixels.empty() && source.textureInstanceID != 0 && source.width > 0 && source.height > 0 && !CurrentThreadIsMainThread())
                        {
                            // Four bytes a pixel, multiplied as size_t so large sizes do not
                            // overflow an int: 256 by 128 needs 131072 bytes. The buffer stays in
                            // the record, so later calls find it filled and do not ask again.
                            source.pixels.resize(size_t(source.width) * size_t(source.height) * 4);
                            ImageReference destination(source.width, source.height, source.width * 4, kTexFormatRGBA32, source.pixels.data());
                            RequestTextureInput(record.materialInstanceID, source.textureInstanceID, destination);
                        }
                        picture.width = source.width;
                        picture.height = source.height;
                        picture.pixels = source.pixels.empty() ? nullptr : source.pixels.data();
                        // With fewer bytes than the size calls for, the picture is passed as 0 by
                        // 0 so the kit has nothing to read past the end.
                        if (source.pixels.size() < size_t(std::max(0, source.width)) * size_t(std::max(0, source.height)) * 4)
                            picture.width = picture.height = 0;
                        value = &picture;
                    }
                    const int error = m_Calls->HandleSetInput(handle, 0, input.internalIndex, static_cast<uint32_t>(type), value);
                    if (error != 0)
                        PostError("Failed to apply substance input", record.materialInstanceID, static_cast<uint32_t>(error));
                }
                // Gathered even when the input was refused or failed, so its outputs are still
                // considered for rendering.
                for (uint32_t uid : input.alteredTexturesUID)
                    outputsToRender.insert(uid);
            }
        }
        else
        {
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputHint)) != 0)
            {
                // kSubstanceInputNoHint only holds back the call; the input still counts as
                // changed.
                if ((input.flags & kSubstanceInputNoHint) == 0)
                {
                    const int error = m_Calls->HandleSetInput(handle, ProceduralGraphs::kSetInputHint, input.internalIndex, static_cast<uint32_t>(type), nullptr);
                    if (error != 0)
                        PostError("Failed to apply substance input as hint", record.materialInstanceID, static_cast<uint32_t>(error));
                }
                changed = true;
                input.flags &= ~kSubstanceInputChanged;
            }
            if ((input.flags & kSubstanceInputMustApply) != 0)
            {
                changed = true;
                input.flags &= ~kSubstanceInputMustApply;
            }
        }
        if (type == 5)
            ++image;
    }
}

// Picks outputs by high UID, the lasting id, but names them to the kit by low UID, the id of the
// current link. Pass 0 sets them for the run, pass 1 as hints.
void SubstanceSystem::SelectOutputs(ProceduralMaterialData& record, bool& changed, int pass, std::set<uint32_t>& outputsToRender, const std::set<uint32_t>& cached)
{
    // An output whose texture has no data yet is rendered even if no input touched it.
    if (pass == 0)
        for (const SubstanceOutput& output : record.outputs)
            if (output.textureInstanceID != 0 && !output.hasData)
            {
                outputsToRender.insert(SubstanceHighUID(output.textureUID));
                changed = true;
            }
    m_OutputTable.clear();
    std::vector<uint32_t> list;
    for (const SubstanceOutput& output : record.outputs)
    {
        const uint32_t uid = SubstanceHighUID(output.textureUID);
        if (output.textureInstanceID == 0 || outputsToRender.count(uid) == 0 || cached.count(uid) != 0)
            continue;
        m_OutputTable[SubstanceLowUID(output.textureUID)] = output;
        list.push_back(SubstanceLowUID(output.textureUID));
    }
    // Changed inputs that reach no wanted output need no run. Emptying the set in pass 0 also
    // makes pass 1 come out empty, since only pass 0 adds to it.
    if (list.empty())
    {
        outputsToRender.clear();
        changed = false;
        return;
    }
    const int error = m_Calls->HandleSetOutputs(KitHandle(record), pass == 0 ? ProceduralGraphs::kSetOutputsUIDs : ProceduralGraphs::kSetOutputsUIDsHint, list.data(),
                                                static_cast<uint32_t>(list.size()));
    if (error != 0)
        PostError("Failed to apply substance texture outputs", record.materialInstanceID, static_cast<uint32_t>(error));
}

// Returns false when there is no package or nothing to run. A broken record, a full cache hit and
// a run all give true, even if the run posted an error.
bool SubstanceSystem::ComputeMaterial(ProceduralMaterialData& record, SubstanceGeneratedOutputs& outputs)
{
    if ((record.flags & kProceduralBroken) != 0)
        return true;
    if (m_Kit != nullptr)
        return record.package != nullptr && m_Kit->Compute(*this, record, outputs);
    if (record.package == nullptr || record.package->handle == nullptr)
        return false;
    std::set<uint32_t> cached;
    if (ReadCachedTextures(record, cached, outputs))
    {
        // Only the must-apply flag goes. Inputs marked changed keep their mark, so their values
        // are still sent by the next call that gets as far as ApplyInputs.
        for (SubstanceInput& input : record.inputs)
            input.flags &= ~kSubstanceInputMustApply;
        return true;
    }
    ActivatePackage(*record.package);
    std::set<uint32_t> render;
    bool changed = false;
    ApplyInputs(record, changed, 0, render);
    // A readable material renders all its outputs, and runs below even when nothing changed.
    if ((record.flags & kProceduralReadable) != 0)
        for (const SubstanceOutput& output : record.outputs)
            render.insert(SubstanceHighUID(output.textureUID));
    SelectOutputs(record, changed, 0, render, cached);
    ApplyInputs(record, changed, 1, render);
    SelectOutputs(record, changed, 1, render, cached);
    SubstanceKitCalls::Handle* handle = KitHandle(record);
    if ((record.flags & kProceduralReadable) != 0 || changed)
    {
        {
            // The lock covers the count alone, so GetKitRuns need not wait for a whole
            // computation.
            std::lock_guard<std::mutex> lock(m_RegistryLock);
            ++m_KitRuns[record.materialInstanceID];
        }
        // OnKitOutput writes through this pointer during HandleRun, so it must be set before the
        // run and turned away from the caller's outputs straight after.
        m_RunOutputs = &outputs;
        const int error = m_Calls->HandleRun(handle);
        m_RunOutputs = &m_GeneratedOutputs;
        if (error != 0)
            PostError("Failed to start substance computation", record.materialInstanceID, static_cast<uint32_t>(error));
        m_Calls->HandleFlush(handle);
        WriteCachedTextures(record, outputs, cached);
        return true;
    }
    m_Calls->HandleFlush(handle);
    return false;
}
