/*
 * Links procedural materials into packages and generates their textures on a worker thread, while
 * the main thread applies the results. Work travels as numbered commands in two queues: Update
 * swaps m_ThreadQueue into m_HandOver for the worker, and the worker answers through
 * m_ResultQueue, which Update drains under m_ResultLock. Materials and textures are named by
 * instance ID and looked up again on arrival, since they may be gone by then. IsBusy adds up
 * queued commands, waiting results and pending fences, and WaitForAll keeps calling Update until
 * it turns false. Update therefore has to keep running for the worker to make progress.
 */
#include "Runtime/Substance/SubstanceSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Preload/PreloadHooks.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
SubstanceSystem* s_System = nullptr;
constexpr size_t kKeptQueueCommands = 32;
constexpr int kMaxIntegratedMaterials = 40;
// What the given-back pixel buffers may hold: forty 512 x 512 outputs.
constexpr size_t kCachedPixelBytes = size_t(40) * 512 * 512 * 4;

// Gives null both when the object is gone and when the ID belongs to another class, so callers
// need a single check.
ProceduralMaterial* FindMaterial(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(ProceduralMaterial::kClassID) ? static_cast<ProceduralMaterial*>(object) : nullptr;
}

ProceduralTexture* FindTexture(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFromClassID(ProceduralTexture::kClassID) ? static_cast<ProceduralTexture*>(object) : nullptr;
}

ProceduralMaterialData* NewRecord()
{
    return PALVO_NEW(ProceduralMaterialData, kMemSubstance);
}

void DestroyRecord(ProceduralMaterialData* record)
{
    if (record != nullptr)
        PALVO_DELETE(record, kMemSubstance);
}
}  // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return s_System;
}

void SetSubstanceSystem(SubstanceSystem* system)
{
    s_System = system;
}

// fetch_sub returns the count before the subtraction: with three references it gives 3 and the
// call returns, and the caller that gets 1 held the last one and tears the package down.
void SubstanceLinkedPackage::Release()
{
    if (refCount.fetch_sub(1) != 1)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // The registry is keyed by the handle, so the entry is removed before the handle is
        // released and its address can come up again.
        system->UnregisterPackage(*this);
        if (handle != nullptr)
            system->ReleaseHandle(handle);
    }
    if (linkedData != nullptr && !dataOwnedByArchive)
        FreeLabelled(linkedData, kMemSubstance);
    PALVO_DELETE(this, kMemSubstance);
}

// ---- command queue ----

SubstanceCommandQueue::~SubstanceCommandQueue()
{
    Clear();
}

// Capacity grows 1, 2, 4, 8 and so on. Commands are moved with memcpy into raw memory and no
// constructor or destructor runs for them, so SubstanceCommand has to stay trivially copyable.
void SubstanceCommandQueue::Push(const SubstanceCommand& command)
{
    if (m_Size == m_Capacity)
    {
        const size_t capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
        SubstanceCommand* data = static_cast<SubstanceCommand*>(PALVO_MALLOC(kMemSubstance, capacity * sizeof(SubstanceCommand)));
        if (m_Size != 0)
            std::memcpy(static_cast<void*>(data), m_Data, m_Size * sizeof(SubstanceCommand));
        if (m_Data != nullptr)
            PALVO_FREE(kMemSubstance, m_Data);
        m_Data = data;
        m_Capacity = capacity;
    }
    m_Data[m_Size++] = command;
}

void SubstanceCommandQueue::Swap(SubstanceCommandQueue& other)
{
    std::swap(m_Data, other.m_Data);
    std::swap(m_Size, other.m_Size);
    std::swap(m_Capacity, other.m_Capacity);
}

// Frees the array alone. Whatever a command points at is the business of the code that executes
// it.
void SubstanceCommandQueue::Clear()
{
    if (m_Data != nullptr)
        PALVO_FREE(kMemSubstance, m_Data);
    m_Data = nullptr;
    m_Size = m_Capacity = 0;
}

// Called once all commands of a pass have run. A pass of up to 32 commands keeps its array for the
// next one; a pass of 33 or more gives the memory back, so a burst while loading does not hold on
// to it.
void SubstanceCommandQueue::FinishPass()
{
    if (m_Size > kKeptQueueCommands)
        Clear();
    else
        m_Size = 0;
}

// ---- system ----

SubstanceSystem::SubstanceSystem()
{
    m_WakeUp.Create();
    m_Waiter.Create();
}

SubstanceSystem::~SubstanceSystem()
{
    // The thread has to be gone before anything below is freed, as it works on the same buffers,
    // records and kit context.
    Stop();
    for (auto& entry : m_Results)
        for (auto& result : entry.second)
            FreePixels(result.second);
    for (const CachedBuffer& buffer : m_Buffers)
        FreeLabelled(buffer.block, kMemSubstance);
    m_Buffers.clear();
    m_Results.clear();
    for (ProceduralMaterialData* record : m_PendingPack)
        DestroyRecord(record);
    m_PendingPack.clear();
    if (m_KitContext != nullptr)
        m_Calls->ContextRelease(m_KitContext);
    if (m_CacheScratch != nullptr)
        FreeLabelled(m_CacheScratch, kMemSubstance);
    m_WakeUp.Destroy();
    m_Waiter.Destroy();
}

void SubstanceSystem::Start()
{
    if (m_Started)
        return;
    m_Started = true;
    m_Quit = false;
    m_Thread.SetName("SubstanceThread");
    m_Thread.Launch(&SubstanceSystem::ThreadEntry, this);
    // Generation stays disabled until this command has run on the thread, and it waits in
    // m_ThreadQueue until the first Update hands it over. IsBusy is therefore true right after
    // Start.
    SubstanceCommand enable;
    enable.kind = 5;
    PostThreadCommand(enable);
}

void SubstanceSystem::Stop()
{
    // Makes a second call harmless: the destructor calls Stop again after an explicit one.
    if (!m_Started)
        return;
    // The queues are emptied first, because once m_Quit is set the thread leaves its loop without
    // looking at m_HandOver.
    WaitForAll();
    m_Quit = true;
    m_WakeUp.Signal();
    m_Thread.WaitForExit(false);
    m_Started = false;
}

void* SubstanceSystem::ThreadEntry(void* self)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(self);
    for (;;)
    {
        system.m_WakeUp.WaitForSignal();
        if (system.m_Quit.load())
            break;
        system.ProcessCommands(system.m_HandOver);
        // Cleared after ProcessCommands has emptied m_HandOver. From here Update may swap a new
        // batch into it.
        system.m_ThreadBusy.store(0);
    }
    return nullptr;
}

bool SubstanceSystem::IsBusy() const
{
    return m_PendingCommands.load() > 0 || m_ResultsWaiting.load() > 0 || m_FencesPending.load() > 0;
}

// Takes no lock, unlike PostCommand. The worker touches m_HandOver and not this queue, so posting
// belongs to the thread that runs Update.
void SubstanceSystem::PostThreadCommand(const SubstanceCommand& command)
{
    m_ThreadQueue.Push(command);
    m_PendingCommands.fetch_add(1);
}

// Pass lock as false only while already holding the result lock. It is not recursive, so taking it
// twice would block the caller on itself.
void SubstanceSystem::PostCommand(const SubstanceCommand& command, bool lock)
{
    if (lock)
        LockResultQueue();
    m_ResultQueue.Push(command);
    m_PendingCommands.fetch_add(1);
    if (lock)
        UnlockResultQueue();
}

void SubstanceSystem::PostError(const std::string& message, int32_t materialInstanceID, uint32_t code)
{
    SubstanceCommand command;
    command.kind = 2;
    // The text is copied to the heap because the command outlives the caller's string; kind 2
    // frees it after logging.
    char* text = static_cast<char*>(PALVO_MALLOC(kMemSubstance, message.size() + 1));
    std::memcpy(text, message.c_str(), message.size() + 1);
    command.pointer = text;
    command.value = materialInstanceID;
    command.second = static_cast<int32_t>(code);
    PostCommand(command, true);
}

// Hands out pixel memory, first from the buffers given back through ReleasePixels. A kept buffer
// is reused only on an exact match of size and alignment. Each block is noted in m_BufferSizes,
// since ReleasePixels gets a bare pointer and needs its shape. Returns null, after logging, when
// memory runs out.
void* SubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    {
        std::lock_guard<std::mutex> lock(m_BufferLock);
        for (size_t i = 0; i < m_Buffers.size(); ++i)
        {
            if (m_Buffers[i].size == size && m_Buffers[i].alignment == alignment)
            {
                void* block = m_Buffers[i].block;
                m_CachedBytes -= size;
                // Order in the list does not matter, so the last entry fills the gap instead of
                // shifting the rest.
                m_Buffers[i] = m_Buffers.back();
                m_Buffers.pop_back();
                m_BufferSizes[block] = {size, alignment};
                return block;
            }
        }
    }
    void* block = AllocateLabelled(size, alignment, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_BufferLock);
        m_BufferSizes[block] = {size, alignment};
    }
    if (block == nullptr)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Could not allocate %d bytes in OnMalloc (SubstanceSystem)", static_cast<int>(size));
        ErrorString(message);
    }
    return block;
}

// Keeps the block for OnMalloc as long as the kept total stays within 41,943,040 bytes. A 512 x
// 512 output of four bytes a pixel takes 1,048,576, so the fortieth still fits and the next is
// freed. Blocks that OnMalloc did not note are freed as well. The block leaves m_BufferSizes
// either way, so that map lists no kept buffers.
void SubstanceSystem::ReleasePixels(SubstanceGeneratedTexture& texture)
{
    if (texture.pixels == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_BufferLock);
        auto it = m_BufferSizes.find(texture.pixels);
        if (it != m_BufferSizes.end())
        {
            const std::pair<size_t, size_t> shape = it->second;
            m_BufferSizes.erase(it);
            if (m_CachedBytes + shape.first <= kCachedPixelBytes)
            {
                m_Buffers.push_back(CachedBuffer{texture.pixels, shape.first, shape.second});
                m_CachedBytes += shape.first;
                texture.pixels = nullptr;
                return;
            }
        }
    }
    FreePixels(texture);
}

void SubstanceSystem::FreePixels(SubstanceGeneratedTexture& texture)
{
    if (texture.pixels != nullptr)
        FreeLabelled(texture.pixels, kMemSubstance);
    texture.pixels = nullptr;
}

void SubstanceSystem::SetGeneratedOutputs(const SubstanceGeneratedOutputs& outputs)
{
    if (&outputs == &m_GeneratedOutputs)
        return;
    m_GeneratedOutputs = outputs;
}

// m_ResultLock is 0 when free and 1 when held. Update uses this form so that the main thread skips
// a busy queue instead of waiting for the worker.
bool SubstanceSystem::TryLockResultQueue()
{
    int32_t expected = 0;
    return m_ResultLock.compare_exchange_strong(expected, 1);
}

void SubstanceSystem::ReleaseResultLock()
{
    m_ResultLock.store(0);
}

void SubstanceSystem::LockResultQueue()
{
    while (!TryLockResultQueue())
    {
        // If Update frees the lock between the failed try and this store, the wake-up is not lost:
        // the flag stays at 1, and the next Update that takes and frees the lock finds it and
        // signals.
        m_LockWaiter.store(1);
        m_Waiter.WaitForSignal();
    }
}

void SubstanceSystem::UnlockResultQueue()
{
    ReleaseResultLock();
}

// Looks just at commands not yet handed over; one the worker already has does not count, so a new
// request is queued behind it. The pointer is read as a record, so ask only for kinds that carry
// one, such as 1, 6 and 8. With a package given, the material ID is ignored.
bool SubstanceSystem::ThreadQueueHolds(int32_t kind, int32_t materialInstanceID, const SubstanceLinkedPackage* package) const
{
    for (size_t i = 0; i < m_ThreadQueue.Size(); ++i)
    {
        const SubstanceCommand& command = m_ThreadQueue[i];
        if (command.kind != kind || command.pointer == nullptr)
            continue;
        const ProceduralMaterialData& record = *static_cast<const ProceduralMaterialData*>(command.pointer);
        if (package != nullptr ? record.package == package : record.materialInstanceID == materialInstanceID)
            return true;
    }
    return false;
}

// Sends a copy of the material's data for linking, unless it is broken or already has a linked
// package. The link itself waits for the kind 3 command that Update adds, so three materials
// queued between two updates travel as 8, 8, 8, 3 and are linked together.
void SubstanceSystem::QueueForPacking(ProceduralMaterial& material)
{
    if (material.IsBroken() || (material.GetData().package != nullptr && material.GetData().package->handle != nullptr))
        return;
    if (ThreadQueueHolds(8, material.GetInstanceID(), nullptr))
        return;
    ProceduralMaterialData* record = NewRecord();
    material.CopyDataTo(*record);
    SubstanceCommand command;
    command.kind = 8;
    command.pointer = record;
    PostThreadCommand(command);
    m_PackingRequests.fetch_add(1);
}

// An unlinked material takes a detour: it is packed first, comes back as kind 9 with its package
// set, and ends up here again to be generated.
void SubstanceSystem::QueueGeneration(ProceduralMaterial& material, bool packageWide)
{
    if (material.IsBroken())
        return;
    ProceduralMaterialData& data = material.GetData();
    if (data.package == nullptr || data.package->handle == nullptr)
    {
        // Without this flag, PackQueuedMaterials would answer a playing material of behaviour 0 or
        // 5 with kind 11, which applies the data and stops. With it the answer is kind 9, which
        // leads back here and generates.
        if (IsPlayMode() && (data.loadingBehavior == 0 || data.loadingBehavior == 5))
            data.flags |= kProceduralSkipAtLoad;
        QueueForPacking(material);
        return;
    }
    SubstanceCommand command;
    if (packageWide)
    {
        ReleasePackageImages(data.package->handle);
        if (ThreadQueueHolds(1, 0, data.package))
            return;
        command.kind = 1;
    }
    else
    {
        if (ThreadQueueHolds(6, material.GetInstanceID(), nullptr))
        {
            // Finishing a generation takes one count off the material, in IntegrateResults or
            // through kind 14. A request folded into a queued one gets no finish of its own, so
            // its count comes off here.
            material.AddPendingGenerations(-1);
            return;
        }
        command.kind = 6;
    }
    ProceduralMaterialData* record = NewRecord();
    // The worker gets its own copy, so the main thread can go on changing the material meanwhile.
    material.CopyDataTo(*record);
    command.pointer = record;
    PostThreadCommand(command);
}

void SubstanceSystem::ReleasePackageImages(void* handle)
{
    // This is a copy of the set, so the registry lock is not held while materials are looked up
    // and changed.
    std::set<int32_t> materials = GetRegisteredMaterials(handle);
    for (int32_t id : materials)
    {
        if (ProceduralMaterial* material = FindMaterial(id))
            for (SubstanceImageInput& image : material->GetData().images)
                std::vector<uint8_t>().swap(image.pixels);
    }
}

// Stores the ID once however often it is called. Nothing needs to unregister: Update drops IDs
// that no longer resolve.
void SubstanceSystem::RegisterAnimatedMaterial(ProceduralMaterial& material)
{
    if ((material.GetFlags() & kProceduralAnimated) == 0)
        return;
    const int32_t id = material.GetInstanceID();
    if (std::find(m_Animated.begin(), m_Animated.end(), id) == m_Animated.end())
        m_Animated.push_back(id);
}

std::set<int32_t> SubstanceSystem::GetRegisteredMaterials(void* handle)
{
    std::lock_guard<std::mutex> lock(m_RegistryLock);
    auto it = m_Registry.find(handle);
    return it != m_Registry.end() ? it->second : std::set<int32_t>();
}

void SubstanceSystem::UnregisterMaterial(void* handle, int32_t materialInstanceID)
{
    std::lock_guard<std::mutex> lock(m_RegistryLock);
    auto it = m_Registry.find(handle);
    if (it != m_Registry.end())
        it->second.erase(materialInstanceID);
}

void SubstanceSystem::UnregisterPackage(SubstanceLinkedPackage& package)
{
    {
        std::lock_guard<std::mutex> lock(m_RegistryLock);
        m_Registry.erase(package.handle);
    }
    SubstanceLinkedPackage* expected = &package;
    // Clears the active package only if it is this one; another package that has become active
    // meanwhile stays.
    m_ActivePackage.compare_exchange_strong(expected, nullptr);
}

void SubstanceSystem::ReleaseHandle(void* handle)
{
    // Releases at once on the worker itself, or on the main thread while the worker is idle. If
    // the worker is busy it may be using the kit, so the main thread leaves the release to it as
    // kind 10.
    if (!CurrentThreadIsMainThread() || m_ThreadBusy.load() == 0)
    {
        if (m_Kit != nullptr)
            m_Kit->ReleaseHandle(handle);
        else
            m_Calls->HandleRelease(static_cast<SubstanceKitCalls::Handle*>(handle));
        return;
    }
    SubstanceCommand command;
    command.kind = 10;
    command.pointer = handle;
    PostThreadCommand(command);
}

void SubstanceSystem::ProcessCommands(SubstanceCommandQueue& queue)
{
    // Commands may post to this very queue only from the other thread: the size is read once.
    const size_t count = queue.Size();
    for (size_t i = 0; i < count; ++i)
    {
        ExecuteCommand(queue[i]);
        // Counted off after the command has run, so whatever it posted or added to m_Results is
        // already counted and IsBusy does not turn false in between.
        m_PendingCommands.fetch_sub(1);
    }
    queue.FinishPass();
}

// Runs on both threads. The worker gets kinds 1, 3, 5, 6, 8, 10 and 13 through m_HandOver; the
// main thread gets 0, 2, 7, 9, 11, 12 and 14 through m_ResultQueue. Code for the main thread's
// kinds runs with the result lock held, so it must not post with locking.
void SubstanceSystem::ExecuteCommand(const SubstanceCommand& command)
{
    switch (command.kind)
    {
    case 0:
    {
        std::lock_guard<std::mutex> lock(m_RegistryLock);
        m_Registry[command.pointer].insert(command.value);
        break;
    }
    case 1:
    {
        ProceduralMaterialData* record = static_cast<ProceduralMaterialData*>(command.pointer);
        DestroyRecord(record);
        break;
    }
    case 2:
    {
        char* text = static_cast<char*>(command.pointer);
        ProceduralMaterial* material = FindMaterial(command.value);
        const std::string message = std::string(text != nullptr ? text : "") + " Material(" + (material != nullptr ? material->GetName() : "INVALID") +
                                    ") Error Code (" + std::to_string(static_cast<uint32_t>(command.second)) + ")";
        LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, material != nullptr ? command.value : 0, 0);
        if (text != nullptr)
            PALVO_FREE(kMemSubstance, text);
        break;
    }
    case 3: PackQueuedMaterials(); break;
    case 5: m_ComputationsEnabled.store(1); break;
    case 6: GenerateMaterial(static_cast<ProceduralMaterialData*>(command.pointer)); break;
    case 7:
        if (ProceduralMaterial* material = FindMaterial(command.value))
            QueueGeneration(*material, true);
        break;
    case 8:
        m_PendingPack.push_back(static_cast<ProceduralMaterialData*>(command.pointer));
        m_PendingPackCount.store(static_cast<int32_t>(m_PendingPack.size()));
        break;
    case 9:
        if (ProceduralMaterial* material = ApplyMaterialSnapshot(static_cast<ProceduralMaterialData*>(command.pointer)))
            QueueGeneration(*material, false);
        break;
    case 10:
        if (m_Kit != nullptr)
            m_Kit->ReleaseHandle(command.pointer);
        else
            m_Calls->HandleRelease(static_cast<SubstanceKitCalls::Handle*>(command.pointer));
        break;
    case 11: ApplyMaterialSnapshot(static_cast<ProceduralMaterialData*>(command.pointer)); break;
    case 12:
        // Outputs are gathered per material, so IntegrateResults can treat all textures of one
        // material together.
        m_Results[command.value].emplace_back(command.second, command.texture);
        m_ResultsWaiting.fetch_add(1);
        break;
    case 13:
        if (IsGfxDevice())
            GetGfxDevice().WaitOnCPUFence(static_cast<uint32_t>(command.value));
        m_FencesPending.fetch_sub(1);
        break;
    case 14:
        if (ProceduralMaterial* material = FindMaterial(command.value))
            material->AddPendingGenerations(-1);
        break;
    default: break;
    }
}

// Consumes the record, also when the material is gone. The result is null in that case, and kind 9
// then asks for no generation.
ProceduralMaterial* SubstanceSystem::ApplyMaterialSnapshot(ProceduralMaterialData* record)
{
    ProceduralMaterial* material = FindMaterial(record->materialInstanceID);
    if (material != nullptr)
        material->ApplyData(*record);
    DestroyRecord(record);
    return material;
}

// Links the gathered records in one batch and sends each back to its material: kind 11 applies the
// data, kind 9 applies it and then asks for generation.
void SubstanceSystem::PackQueuedMaterials()
{
    if (!m_PendingPack.empty())
    {
        if (m_Kit != nullptr)
            LinkWithKit(m_PendingPack);
        else
            PackSubstances(m_PendingPack);
        for (ProceduralMaterialData* record : m_PendingPack)
        {
            if ((record->flags & kProceduralLinked) == 0 || record->package == nullptr)
                continue;
            // Posted ahead of the snapshots, so the registry knows the package's materials before
            // any of them asks for a generation.
            SubstanceCommand registration;
            registration.kind = 0;
            registration.pointer = record->package->handle;
            registration.value = record->materialInstanceID;
            PostCommand(registration, true);
        }
    }
    const bool playing = IsPlayMode();
    bool generates = false;
    for (ProceduralMaterialData* record : m_PendingPack)
    {
        SubstanceCommand command;
        command.pointer = record;
        const bool idle = record->loadingBehavior == 0 || record->loadingBehavior == 5;
        // Stored pixels are not linked: asking to generate them would only queue the link again.
        const bool unlinkedBaked = record->loadingBehavior == 3 && record->package == nullptr;
        // While playing, behaviour 0 without the skip flag gives kind 11 and with it kind 9;
        // behaviour 1 gives kind 9 either way. Broken records get kind 11 whatever their
        // behaviour.
        if ((record->flags & kProceduralBroken) != 0 || ((record->flags & kProceduralSkipAtLoad) == 0 && playing && idle) || unlinkedBaked)
            command.kind = 11;
        else
        {
            command.kind = 9;
            generates = generates || !idle;
        }
        PostCommand(command, true);
    }
    if (generates)
    {
        SubstanceCommand command;
        command.kind = 7;
        command.value = m_PendingPack.back()->materialInstanceID;
        PostCommand(command, true);
    }
    m_PendingPack.clear();
    m_PendingPackCount.store(0);
}

// Puts the usable records into one shared package. If the link fails, the batch is marked broken,
// which makes PackQueuedMaterials return the records without a generation.
void SubstanceSystem::LinkWithKit(std::vector<ProceduralMaterialData*>& list)
{
    std::vector<ProceduralMaterialData*> linkable;
    for (ProceduralMaterialData* record : list)
        if ((record->flags & kProceduralBroken) == 0 && record->loadingBehavior != 3)
            linkable.push_back(record);
    SubstanceLinkedPackage* package = m_Kit->Link(*this, linkable);
    if (package == nullptr)
    {
        ErrorString("Failed to initialize substance linker");
        for (ProceduralMaterialData* record : list)
            record->flags |= kProceduralBroken;
        return;
    }
    for (ProceduralMaterialData* record : linkable)
    {
        // Checked again because the link can mark single records broken while the others succeed.
        if ((record->flags & kProceduralBroken) != 0)
            continue;
        record->SetPackage(package);
        record->flags |= kProceduralLinked;
        package->linkedMaterials.fetch_add(1);
    }
    // The building reference.
    package->Release();
}

// Computes one material on the worker and takes over the record, which is either destroyed here or
// passed on with the kind 11 snapshot.
void SubstanceSystem::GenerateMaterial(ProceduralMaterialData* record)
{
    if (m_ComputationsEnabled.load() == 0)
    {
        DestroyRecord(record);
        return;
    }
    m_CurrentRecord = record;
    m_GeneratedOutputs.clear();
    const bool ok = ComputeMaterial(*record, m_GeneratedOutputs);
    // Read before the record is posted, since ApplyMaterialSnapshot destroys it.
    const int32_t materialID = record->materialInstanceID;
    // Held across the whole group, so the main thread meets the snapshot and all its outputs in
    // one pass and not half of them. The posts below therefore pass false for the lock.
    LockResultQueue();
    SubstanceCommand snapshot;
    snapshot.kind = 11;
    snapshot.pointer = record;
    PostCommand(snapshot, false);
    if (ok)
    {
        for (auto& output : m_GeneratedOutputs)
        {
            SubstanceCommand result;
            result.kind = 12;
            result.value = materialID;
            result.second = output.first;
            result.texture = output.second;
            PostCommand(result, false);
        }
    }
    else
    {
        // With no outputs to integrate, this command is what takes the pending generation off the
        // material.
        SubstanceCommand done;
        done.kind = 14;
        done.value = materialID;
        PostCommand(done, false);
    }
    UnlockResultQueue();
    m_GeneratedOutputs.clear();
    m_CurrentRecord = nullptr;
}

// Blocks until HandleTextureInputRequest has filled the destination during an Update, so calling
// it from the thread that runs Update would hang.
void SubstanceSystem::RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID, ImageReference& destination)
{
    m_RequestMaterial = materialInstanceID;
    m_RequestTexture = textureInstanceID;
    m_RequestImage = &destination;
    // Raised last: the fields above must be complete once the other side sees the flag.
    m_RequestFlag.store(1);
    m_Waiter.WaitForSignal();
}

void SubstanceSystem::HandleTextureInputRequest()
{
    int32_t expected = 1;
    if (!m_RequestFlag.compare_exchange_strong(expected, 0))
        return;
    // The requester sleeps until m_Waiter is signalled, which keeps its image valid here. Each way
    // out below must signal exactly once, or the worker would stay blocked.
    ImageReference& destination = *m_RequestImage;
    PPtr<Texture2D> reference;
    reference.SetInstanceID(m_RequestTexture);
    if (Texture2D* texture = reference)
    {
        // Without pixels in memory the extraction would fail with a message of its own.
        const bool inMemory = texture->GetSharedData() != nullptr;
        if (inMemory && texture->ExtractImage(destination, 1, false, 0))
        {
            destination.FlipImageY();
            m_Waiter.Signal();
            return;
        }
        ProceduralMaterial* material = FindMaterial(m_RequestMaterial);
        const std::string name = material != nullptr ? material->GetName() : "";
        const std::string message =
            inMemory ? "ProceduralMaterial(" + name + "): Texture input is compressed in undecompressable format, you should switch it to RAW, then reimport the material"
                     : "ProceduralMaterial(" + name + "): Unexpected error (Texture input is not in RAM), try a reimport";
        ErrorStringObject(message.c_str(), texture->GetInstanceID());
    }
    destination.ClearImage(ColorRGBAfToColorRGBA32(ColorRGBAf(1, 0, 0, 1)), 3);
    m_Waiter.Signal();
}

void SubstanceSystem::Update(bool loading)
{
    // Posted before the swap below, so the pack command normally travels in the same batch as the
    // records it is to link, and behind them.
    if (m_PackingRequests.exchange(0) > 0)
    {
        SubstanceCommand pack;
        pack.kind = 3;
        PostThreadCommand(pack);
    }
    if (TryLockResultQueue())
    {
        ProcessCommands(m_ResultQueue);
        ReleaseResultLock();
        int32_t waiter = 1;
        // Signalled after the lock is released, so that the woken thread can take it on its next
        // try.
        if (m_LockWaiter.compare_exchange_strong(waiter, 0))
            m_Waiter.Signal();
    }
    if (!m_ThreadQueue.Empty())
    {
        int32_t idle = 0;
        // The worker owns m_HandOver while the flag is 1. Taking it from 0 to 1 proves that the
        // last batch is finished, and the swap gives m_ThreadQueue the emptied array to fill
        // again.
        if (m_ThreadBusy.compare_exchange_strong(idle, 1))
        {
            m_ThreadQueue.Swap(m_HandOver);
            m_WakeUp.Signal();
        }
    }
    HandleTextureInputRequest();
    // Animation pauses during WaitForAll, since it could keep asking for new generations and the
    // wait might not end.
    if (!m_Waiting && !loading && IsPlayMode())
    {
        const TimeManager* clock = GetTimeManagerPtr();
        const float time = clock != nullptr ? static_cast<float>(clock->GetCurTime()) : 0.0f;
        for (size_t i = 0; i < m_Animated.size();)
        {
            if (ProceduralMaterial* material = FindMaterial(m_Animated[i]))
            {
                material->UpdateAnimation(time);
                ++i;
            }
            else
                m_Animated.erase(m_Animated.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    IntegrateResults();
}

// Uploads finished textures, for at most 40 materials a call to limit the time spent in one
// update; the rest stay in m_Results.
void SubstanceSystem::IntegrateResults()
{
    int integrated = 0;
    while (!m_Results.empty() && integrated < kMaxIntegratedMaterials)
    {
        auto entry = m_Results.begin();
        std::vector<std::pair<int32_t, SubstanceGeneratedTexture>>& list = entry->second;
        if (ProceduralMaterial* material = FindMaterial(entry->first))
        {
            for (auto& result : list)
            {
                if (ProceduralTexture* texture = FindTexture(result.first))
                    texture->UploadGenerated(result.second);
                m_ResultsWaiting.fetch_sub(1);
            }
            ProceduralMaterialData& data = material->GetData();
            if ((data.flags & kProceduralLinked) != 0)
            {
                // The flag goes together with the count, so later results of the same material do
                // not lower linkedMaterials a second time.
                data.flags &= ~kProceduralLinked;
                if (data.package != nullptr)
                    data.package->linkedMaterials.fetch_sub(1);
            }
            material->AddPendingGenerations(-1);
        }
        else
            m_ResultsWaiting.fetch_sub(static_cast<int32_t>(list.size()));
        for (auto& result : list)
            ReleasePixels(result.second);
        m_Results.erase(entry);
        ++integrated;
    }
    if (integrated > 0 && m_ResultsWaiting.load() == 0)
    {
        // The last upload is followed by a fence that the worker waits on. Raising the count first
        // keeps IsBusy true until the device has caught up.
        m_FencesPending.fetch_add(1);
        SubstanceCommand fence;
        fence.kind = 13;
        fence.value = IsGfxDevice() ? static_cast<int32_t>(GetGfxDevice().InsertCPUFence()) : 0;
        PostThreadCommand(fence);
    }
}

// On the main thread it drives Update itself. On another thread it just sleeps and polls, and
// relies on the main thread to keep updating.
void SubstanceSystem::WaitForAll(SubstanceProgress* progress)
{
    m_Waiting = true;
    const bool mainThread = CurrentThreadIsMainThread();
    size_t c = GetPendingPackCount();
    if (progress != nullptr)
        progress->total += static_cast<int32_t>(c);
    while (IsBusy())
    {
        if (mainThread)
        {
            Update(false);
            if (progress != nullptr)
            {
                const size_t now = GetPendingPackCount();
                // Progress is the drop in records waiting to be packed: from 4 to 1 adds 3 to
                // done, and with a total of 4 the output is three quarters of the scale. The cap
                // keeps done within total, and a total of 0 reports 1 instead of dividing by it.
                progress->done = std::min(progress->done + static_cast<int32_t>(c) - static_cast<int32_t>(now), progress->total);
                if (progress->output != nullptr)
                    *progress->output = progress->total == 0 ? 1.0f : progress->done * progress->scale / static_cast<float>(progress->total);
                c = now;
            }
        }
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

namespace
{
void PreloadIncrementSubstanceLoadCount()
{
    if (SubstanceSystem* substances = GetSubstanceSystem())
        substances->IncrementLoadCount();
}

// Answers false without a system, so loading does not wait for one that was never made.
bool PreloadSubstancesBusy()
{
    const SubstanceSystem* substances = GetSubstanceSystem();
    return substances != nullptr && substances->IsBusy();
}

void PreloadUpdateSubstances(bool loading)
{
    if (SubstanceSystem* substances = GetSubstanceSystem())
        substances->Update(loading);
}

// Loading sits below the procedural materials and waits for their generation through its hooks.
struct PreloadSubstanceRegistrar
{
    // Runs during static initialisation, before a system exists. The hooks therefore fetch the
    // system at each call instead of keeping a pointer.
    PreloadSubstanceRegistrar()
    {
        PreloadHooks& hooks = GetPreloadHooks();
        hooks.incrementSubstanceLoadCount = &PreloadIncrementSubstanceLoadCount;
        hooks.substancesBusy = &PreloadSubstancesBusy;
        hooks.updateSubstances = &PreloadUpdateSubstances;
    }
} s_PreloadSubstanceRegistrar;
}
