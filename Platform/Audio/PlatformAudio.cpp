// The system, its mixing network of units, groups and channels, and the headless output thread.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Platform/Audio/PlatformAudioInternal.h"

namespace FMOD
{
namespace
{
// Guards s_Faults, which tests fill and audio calls consume, possibly on different threads.
std::mutex s_FaultLock;
std::map<std::string, FMOD_RESULT> s_Faults;
// Read without a lock by the driver queries and by init; with 0 here init fails for every output
// type but NOSOUND.
std::atomic<int> s_DriverCount{1};

// Either all three are set or all are null, as Memory_Initialize enforces; null means the C heap.
FMOD_MEMORY_ALLOCCALLBACK s_Alloc;
FMOD_MEMORY_REALLOCCALLBACK s_Realloc;
FMOD_MEMORY_FREECALLBACK s_Free;

// Adds to a growing array of pointers that the caller owns, updating the caller's pointer, count
// and capacity. The capacity goes 4, 8, 16 and so on. An empty array may be null with capacity 0:
// nothing is copied and delete[] accepts null.
template<class T>
void Append(T**& items, int& count, int& capacity, T* item)
{
    if (count == capacity)
    {
        int grown = capacity == 0 ? 4 : capacity * 2;
        T** bigger = new T*[grown];
        std::copy(items, items + count, bigger);
        delete[] items;
        items = bigger;
        capacity = grown;
    }
    items[count++] = item;
}

// Takes the first match out and closes the gap, so the order of the rest stays but their indexes
// drop by one. The item itself is not deleted and the capacity is kept.
template<class T>
bool Remove(T** items, int& count, T* item)
{
    for (int i = 0; i < count; ++i)
    {
        if (items[i] == item)
        {
            std::copy(items + i + 1, items + count, items + i);
            --count;
            return true;
        }
    }
    return false;
}

// Samples per frame for a mode; stereo and every mode not listed give 2. Mixing buffers are sized
// from this through OutputChannels.
int ChannelsOf(FMOD_SPEAKERMODE mode)
{
    switch (mode)
    {
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    default: return 2;
    }
}

// Declared ahead because System_Create wires the first units before the definition further down.
void Connect(DSP* output, DSP* input, float mix, DSPConnection** made);
}

// Hands out a planned failure once: the entry is erased as it is taken, so a second call for the
// same operation gets FMOD_OK. The name must match the one given to FailNextCall exactly.
FMOD_RESULT TakeInjectedResult(const char* operation)
{
    std::lock_guard<std::mutex> hold(s_FaultLock);
    if (s_Faults.empty())
        return FMOD_OK;
    auto found = s_Faults.find(operation);
    if (found == s_Faults.end())
        return FMOD_OK;
    FMOD_RESULT result = found->second;
    s_Faults.erase(found);
    return result;
}

void* AllocateAudioMemory(size_t size, unsigned type)
{
    return s_Alloc != nullptr ? s_Alloc(static_cast<unsigned>(size), type) : malloc(size);
}

// A block has to go back through the same set of callbacks that made it, so the three are chosen
// by the same kind of test.
void* ReallocateAudioMemory(void* block, size_t size, unsigned type)
{
    return s_Realloc != nullptr ? s_Realloc(block, static_cast<unsigned>(size), type) : realloc(block, size);
}

// Accepts null, which lets a unit that was never pulled be destroyed without having buffers.
void FreeAudioMemory(void* block, unsigned type)
{
    if (block == nullptr)
        return;
    if (s_Free != nullptr)
        s_Free(block, type);
    else
        free(block);
}

// Takes all three callbacks or none; a partial set would mix two heaps. Passing three nulls
// returns to the C heap. Change them only while no audio block is outstanding, since blocks are
// freed through whatever is installed at that time.
FMOD_RESULT Memory_Initialize(void*, int, FMOD_MEMORY_ALLOCCALLBACK alloc, FMOD_MEMORY_REALLOCCALLBACK realloc, FMOD_MEMORY_FREECALLBACK free, unsigned)
{
    FMOD_FAULT("Memory_Initialize");
    if ((alloc == nullptr) != (free == nullptr) || (alloc == nullptr) != (realloc == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    s_Alloc = alloc;
    s_Realloc = realloc;
    s_Free = free;
    return FMOD_OK;
}

FMOD_RESULT Debug_SetLevel(unsigned) { return FMOD_ERR_UNSUPPORTED; }

// Builds the smallest network: the master's target feeds the master's unit, which feeds the root
// that the output pulls. Channels and child groups connect to a group's target, while its volume
// and silence act in its unit, so one unit controls everything gathered below it.
FMOD_RESULT System_Create(System** system)
{
    FMOD_FAULT("System_Create");
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    System* made = new System();
    made->m_Impl = new SystemImpl();
    SystemImpl& impl = *made->m_Impl;
    impl.root = SystemImpl::NewUnit(made, "Output");
    impl.master = new ChannelGroup();
    impl.master->m_System = made;
    strcpy(impl.master->m_Name, "master");
    impl.master->m_Unit = SystemImpl::NewUnit(made, "ChannelGroup");
    impl.master->m_Target = SystemImpl::NewUnit(made, "ChannelGroup Target");
    // The head is the group's topmost unit, the one whose outputs lead out of the group. Without
    // effects it is the group's own unit.
    impl.master->m_Head = impl.master->m_Unit;
    Connect(impl.master->m_Unit, impl.master->m_Target, 1.0f, nullptr);
    Connect(impl.root, impl.master->m_Unit, 1.0f, nullptr);
    *system = made;
    return FMOD_OK;
}

// ---- units ----

namespace
{
// Sound flows from input to output. The one connection object is listed at both ends, in the
// output's inputs and in the input's outputs, and Disconnect must undo both. The caller must hold
// the network lock if the mixer may be running.
void Connect(DSP* output, DSP* input, float mix, DSPConnection** made)
{
    DSPConnection* connection = new DSPConnection();
    connection->m_Input = input;
    connection->m_Output = output;
    connection->m_Mix = mix;
    Append(output->m_Inputs, output->m_InputCount, output->m_InputCapacity, connection);
    Append(input->m_Outputs, input->m_OutputCount, input->m_OutputCapacity, connection);
    if (made != nullptr)
        *made = connection;
}

// Both lists drop the connection before it is deleted, since Pull and Feeds follow these pointers
// without checking them.
void Disconnect(DSPConnection* connection)
{
    Remove(connection->m_Output->m_Inputs, connection->m_Output->m_InputCount, connection);
    Remove(connection->m_Input->m_Outputs, connection->m_Input->m_OutputCount, connection);
    delete connection;
}

// True when `unit` is `target` or feeds it (so connecting target below unit would loop).
bool Feeds(DSP* unit, DSP* target)
{
    if (unit == target)
        return true;
    for (int i = 0; i < unit->m_OutputCount; ++i)
    {
        if (Feeds(unit->m_Outputs[i]->m_Output, target))
            return true;
    }
    return false;
}
}

// Also registers the unit in the system's list, through which System::release frees it. The unit
// starts with no connections, so it is not heard until something connects it.
DSP* SystemImpl::NewUnit(System* system, const char* name)
{
    DSP* dsp = new DSP();
    dsp->m_System = system;
    strncpy(dsp->m_Description.name, name, sizeof(dsp->m_Description.name) - 1);
    dsp->m_State.instance = dsp;
    system->m_Impl->dsps.push_back(dsp);
    return dsp;
}

// Deletes the unit with its connections but leaves it in the system's list. Callers that keep the
// system must erase it there themselves; System::release walks that list while deleting, so
// erasing here would upset its loop.
void SystemImpl::DeleteUnit(DSP* dsp)
{
    // Disconnect moves the remaining entries down, so index 0 is the next one until none are left.
    while (dsp->m_InputCount > 0)
        Disconnect(dsp->m_Inputs[0]);
    while (dsp->m_OutputCount > 0)
        Disconnect(dsp->m_Outputs[0]);
    delete dsp;
}

// Frees only the pointer arrays, not the connections in them; DeleteUnit has to disconnect the
// unit first.
DSP::~DSP()
{
    delete[] m_Inputs;
    delete[] m_Outputs;
    FreeAudioMemory(m_Buffer, FMOD_MEMORY_DSP_OUTPUTBUFFER);
    FreeAudioMemory(m_Scratch, FMOD_MEMORY_DSP_OUTPUTBUFFER);
}

// Mixes the unit's inputs (each at its connection's level) and its own source, then runs its
// process; a unit pulled by two outputs in one block processes once.
void DSP::Pull(float* out, unsigned frames, int channels, uint64_t tick)
{
    unsigned floats = frames * static_cast<unsigned>(channels);
    // The buffers only grow, and a smaller block uses their front part. A block of 1024 stereo
    // frames needs 2048 floats. Old contents are dropped.
    if (m_BufferFloats < floats)
    {
        FreeAudioMemory(m_Buffer, FMOD_MEMORY_DSP_OUTPUTBUFFER);
        FreeAudioMemory(m_Scratch, FMOD_MEMORY_DSP_OUTPUTBUFFER);
        m_Buffer = static_cast<float*>(AllocateAudioMemory(floats * sizeof(float), FMOD_MEMORY_DSP_OUTPUTBUFFER));
        m_Scratch = static_cast<float*>(AllocateAudioMemory(floats * sizeof(float), FMOD_MEMORY_DSP_OUTPUTBUFFER));
        m_BufferFloats = floats;
    }
    // The tick is the output clock at the start of the block, which moves on after each block. A
    // second output asking within the same block therefore gets the stored result, and sources and
    // effects do not advance twice.
    if (m_PulledTick != tick)
    {
        m_PulledTick = tick;
        std::fill(m_Buffer, m_Buffer + floats, 0.0f);
        // An inactive or silenced unit gives the zeros just written and does not pull its inputs,
        // so units reached only through it are not run for this block.
        if (m_Active && !m_Silenced)
        {
            for (int i = 0; i < m_InputCount; ++i)
            {
                DSPConnection* connection = m_Inputs[i];
                // Each input writes over the scratch buffer, so it must be added to the sum before
                // the next one is pulled. The input's own buffer is separate, so its stored result
                // is not changed by the mix level.
                connection->m_Input->Pull(m_Scratch, frames, channels, tick);
                for (unsigned s = 0; s < floats; ++s)
                    m_Buffer[s] += m_Scratch[s] * connection->m_Mix;
            }
            if (m_Channel != nullptr)
            {
                m_Channel->Render(m_Scratch, frames, channels, tick);
                for (unsigned s = 0; s < floats; ++s)
                    m_Buffer[s] += m_Scratch[s];
            }
            if (m_Description.read != nullptr && !m_Bypass)
            {
                // The effect reads from a copy because it writes its result into the buffer. If it
                // fails, the copy is put back and the sound passes through unchanged.
                std::copy(m_Buffer, m_Buffer + floats, m_Scratch);
                if (m_Description.read(&m_State, m_Scratch, m_Buffer, frames, channels, channels) != FMOD_OK)
                    std::copy(m_Scratch, m_Scratch + floats, m_Buffer);
            }
            // The gain comes last and also applies when the effect is bypassed. An input sample of
            // 0.5 at mix 0.5 sums to 0.25, and a gain of 0.5 makes it 0.125.
            if (m_Gain != 1.0f)
            {
                for (unsigned s = 0; s < floats; ++s)
                    m_Buffer[s] *= m_Gain;
            }
        }
    }
    std::copy(m_Buffer, m_Buffer + floats, out);
}

namespace
{
// An effect at a group's head leaves the chain: the unit it read from takes its outputs. True
// when it was one.
bool LeaveGroupHeads(SystemImpl& impl, DSP* dsp)
{
    // Works on a copy of the list so that the master, which is kept apart from the other groups,
    // is covered by the same loop.
    std::vector<ChannelGroup*> groups(impl.groups);
    groups.push_back(impl.master);
    bool left = false;
    for (ChannelGroup* group : groups)
    {
        if (group->m_Head != dsp || dsp->m_InputCount == 0)
            continue;
        // Read before disconnectAll empties the lists. addDSP connects the old head as an input of
        // the effect, and that is the unit that becomes head again.
        DSP* below = dsp->m_Inputs[0]->m_Input;
        std::vector<std::pair<DSP*, float>> outputs;
        for (int i = 0; i < dsp->m_OutputCount; ++i)
            outputs.emplace_back(dsp->m_Outputs[i]->m_Output, dsp->m_Outputs[i]->m_Mix);
        dsp->disconnectAll(true, true);
        // Each old output keeps its level, so a group that played into its parent at 1.0 still
        // does so without the effect.
        for (auto& [output, mix] : outputs)
            Connect(output, below, mix, nullptr);
        group->m_Head = below;
        left = true;
    }
    return left;
}
}

// Unhooks the unit from groups and channels, lets the plug-in free its state, then deletes the
// unit. A channel's own unit and the root are refused because the channel and the system still use
// them. The lock belongs to the system, so it outlives the unit.
FMOD_RESULT DSP::release()
{
    FMOD_FAULT("DSP::release");
    JournalLifetime("DSP::release %.32s", m_Description.name);
    SystemImpl& impl = *m_System->m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    if (m_Channel != nullptr || this == impl.root)
        return FMOD_ERR_INVALID_PARAM;
    // Must come before the deletion, or a group would keep a head that no longer exists.
    LeaveGroupHeads(impl, this);
    // A channel that plays the unit ends with it.
    for (Channel* channel : impl.channels)
    {
        if (channel->m_PlayedDSP == this)
        {
            channel->m_PlayedDSP = nullptr;
            channel->m_Playing = false;
        }
    }
    // Runs while the unit and its state still exist, because the plug-in reaches its data through
    // the state.
    if (m_Description.release != nullptr)
        m_Description.release(&m_State);
    impl.dsps.erase(std::remove(impl.dsps.begin(), impl.dsps.end(), this), impl.dsps.end());
    SystemImpl::DeleteUnit(this);
    return FMOD_OK;
}

// Takes the unit out of the network but keeps it alive and registered, so it can be added again or
// released later. At a group's head the group is rewired; anywhere else each input is joined
// directly to each output.
FMOD_RESULT DSP::remove()
{
    FMOD_FAULT("DSP::remove");
    SystemImpl& impl = *m_System->m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    if (m_Channel != nullptr || this == impl.root)
        return FMOD_ERR_INVALID_PARAM;
    if (LeaveGroupHeads(impl, this))
        return FMOD_OK;
    // Copied first, because disconnectAll deletes the connections that hold these units and
    // levels.
    std::vector<std::pair<DSP*, float>> inputs, outputs;
    for (int i = 0; i < m_InputCount; ++i)
        inputs.emplace_back(m_Inputs[i]->m_Input, m_Inputs[i]->m_Mix);
    for (int i = 0; i < m_OutputCount; ++i)
        outputs.emplace_back(m_Outputs[i]->m_Output, m_Outputs[i]->m_Mix);
    disconnectAll(true, true);
    for (auto& [output, outputMix] : outputs)
    {
        // The new level is the product of the two it replaces: 0.5 into the unit and 0.8 out of it
        // become 0.4.
        for (auto& [input, inputMix] : inputs)
            Connect(output, input, outputMix * inputMix, nullptr);
    }
    return FMOD_OK;
}

// The new connection starts at level 1.0. The caller may pass null if it does not need the
// connection.
FMOD_RESULT DSP::addInput(DSP* input, DSPConnection** connection)
{
    FMOD_FAULT("DSP::addInput");
    if (input == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Refuses a loop, which would make Pull and Feeds recurse without end. If A already feeds B,
    // adding B as an input of A is refused, and so is adding a unit to itself.
    if (Feeds(this, input))
        return 15;
    Connect(this, input, 1.0f, connection);
    return FMOD_OK;
}

// Cuts every connection to the target in both directions; a null target cuts them all. Finding no
// connection still counts as success.
FMOD_RESULT DSP::disconnectFrom(DSP* target)
{
    FMOD_FAULT("DSP::disconnectFrom");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Runs from the end because Disconnect shifts later entries down; going forwards would skip
    // the one after each removal.
    for (int i = m_InputCount - 1; i >= 0; --i)
    {
        if (target == nullptr || m_Inputs[i]->m_Input == target)
            Disconnect(m_Inputs[i]);
    }
    for (int i = m_OutputCount - 1; i >= 0; --i)
    {
        if (target == nullptr || m_Outputs[i]->m_Output == target)
            Disconnect(m_Outputs[i]);
    }
    return FMOD_OK;
}

FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    FMOD_FAULT("DSP::disconnectAll");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // The flag is tested first, so a side that was not asked for keeps its connections.
    while (inputs && m_InputCount > 0)
        Disconnect(m_Inputs[0]);
    while (outputs && m_OutputCount > 0)
        Disconnect(m_Outputs[0]);
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumInputs(int* count)
{
    FMOD_FAULT("DSP::getNumInputs");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *count = m_InputCount;
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumOutputs(int* count)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *count = m_OutputCount;
    return FMOD_OK;
}

// Either result may be null. Indexes are only good until the next disconnect, which moves later
// inputs down by one.
FMOD_RESULT DSP::getInput(int index, DSP** input, DSPConnection** connection)
{
    FMOD_FAULT("DSP::getInput");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (index < 0 || index >= m_InputCount)
        return FMOD_ERR_INVALID_PARAM;
    if (input != nullptr)
        *input = m_Inputs[index]->m_Input;
    if (connection != nullptr)
        *connection = m_Inputs[index];
    return FMOD_OK;
}

FMOD_RESULT DSP::getOutput(int index, DSP** output, DSPConnection** connection)
{
    FMOD_FAULT("DSP::getOutput");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (index < 0 || index >= m_OutputCount)
        return FMOD_ERR_INVALID_PARAM;
    if (output != nullptr)
        *output = m_Outputs[index]->m_Output;
    if (connection != nullptr)
        *connection = m_Outputs[index];
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT DSP::getActive(bool* active)
{
    *active = m_Active;
    return FMOD_OK;
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    FMOD_FAULT("DSP::setBypass");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Bypass = bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    FMOD_FAULT("DSP::getBypass");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *bypass = m_Bypass;
    return FMOD_OK;
}

FMOD_RESULT DSP::setParameter(int index, float value)
{
    FMOD_FAULT("DSP::setParameter");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // The range comes from the plug-in's description, and a plug-in without a setter refuses every
    // index.
    if (index < 0 || index >= m_Description.numparameters || m_Description.setparameter == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Called under the network lock, which the output thread holds for a whole block, so that
    // thread is never inside the effect's read while a parameter changes.
    return m_Description.setparameter(&m_State, index, value);
}

// The length argument is ignored, so the text buffer must be large enough for whatever the
// plug-in's getter writes.
FMOD_RESULT DSP::getParameter(int index, float* value, char* text, int)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (index < 0 || index >= m_Description.numparameters || m_Description.getparameter == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return m_Description.getparameter(&m_State, index, value, text);
}

FMOD_RESULT DSP::getInfo(char* name, unsigned* version, int* channels, int* configWidth, int* configHeight)
{
    FMOD_FAULT("DSP::getInfo");
    // Copies the full 32 bytes whatever the name's length, so the caller's buffer needs that much
    // room.
    if (name != nullptr)
        memcpy(name, m_Description.name, 32);
    if (version != nullptr)
        *version = m_Description.version;
    if (channels != nullptr)
        *channels = m_Description.channels;
    if (configWidth != nullptr)
        *configWidth = m_Description.configwidth;
    if (configHeight != nullptr)
        *configHeight = m_Description.configheight;
    return FMOD_OK;
}

FMOD_RESULT DSP::setUserData(void* data)
{
    m_UserData = data;
    return FMOD_OK;
}

FMOD_RESULT DSP::getUserData(void** data)
{
    FMOD_FAULT("DSP::getUserData");
    *data = m_UserData;
    return FMOD_OK;
}

FMOD_RESULT DSP::getSystemObject(System** system)
{
    *system = m_System;
    return FMOD_OK;
}

// Scales only this connection; other outputs of the same input keep their own levels.
FMOD_RESULT DSPConnection::setMix(float volume)
{
    m_Mix = volume;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getMix(float* volume)
{
    *volume = m_Mix;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getInput(DSP** input)
{
    *input = m_Input;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getOutput(DSP** output)
{
    *output = m_Output;
    return FMOD_OK;
}

// ---- groups ----

FMOD_RESULT ChannelGroup::release()
{
    FMOD_FAULT("ChannelGroup::release");
    JournalLifetime("ChannelGroup::release %s", m_Name);
    SystemImpl& impl = *m_System->m_Impl;
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    // The master lives as long as the system, which deletes it in System::release.
    if (this == impl.master)
        return FMOD_ERR_INVALID_PARAM;
    if (m_Parent != nullptr)
        Remove(m_Parent->m_Children, m_Parent->m_ChildCount, this);
    // Children survive without a parent. Deleting the target below cuts their connection to this
    // group, so they need addGroup or another connection before they are heard again.
    for (int i = 0; i < m_ChildCount; ++i)
        m_Children[i]->m_Parent = nullptr;
    delete[] m_Children;
    // Effects added above the head stay (the caller releases them); the group's own units go.
    for (DSP* unit : {m_Unit, m_Target})
    {
        // Erased from the list before deletion, since DeleteUnit does not do it and
        // System::release would otherwise delete the unit a second time.
        impl.dsps.erase(std::remove(impl.dsps.begin(), impl.dsps.end(), unit), impl.dsps.end());
        SystemImpl::DeleteUnit(unit);
    }
    impl.groups.erase(std::remove(impl.groups.begin(), impl.groups.end(), this), impl.groups.end());
    delete this;
    return FMOD_OK;
}

// Moves a group under this one. A new group already sits under the master, so the first call
// normally takes it away from there.
FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    FMOD_FAULT("ChannelGroup::addGroup");
    if (group == nullptr || group == this)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    if (group->m_Parent != nullptr)
    {
        Remove(group->m_Parent->m_Children, group->m_Parent->m_ChildCount, group);
        group->m_Head->disconnectFrom(group->m_Parent->m_Target);
    }
    // Clears what other outputs the head has, so that the group is heard only through its new
    // parent.
    group->m_Head->disconnectAll(false, true);
    group->m_Parent = this;
    Append(m_Children, m_ChildCount, m_ChildCapacity, group);
    // Connects the head rather than the group's unit, so effects added to the group stay in the
    // path.
    Connect(m_Target, group->m_Head, 1.0f, nullptr);
    return FMOD_OK;
}

// The effect becomes the group's head: it takes the head's outputs and the old head feeds it.
FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    FMOD_FAULT("ChannelGroup::addDSP");
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    // Also refuses a unit that is already the head, because a unit counts as feeding itself.
    if (Feeds(m_Head, dsp))
        return 15;
    // The outputs are saved first because disconnecting deletes them. With effects E then F added,
    // the path is target, unit, E, F, parent: effects run in the order they were added, after the
    // group's volume.
    std::vector<std::pair<DSP*, float>> outputs;
    for (int i = 0; i < m_Head->m_OutputCount; ++i)
        outputs.emplace_back(m_Head->m_Outputs[i]->m_Output, m_Head->m_Outputs[i]->m_Mix);
    m_Head->disconnectAll(false, true);
    for (auto& [output, mix] : outputs)
        Connect(output, dsp, mix, nullptr);
    Connect(dsp, m_Head, 1.0f, connection);
    m_Head = dsp;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** head)
{
    FMOD_FAULT("ChannelGroup::getDSPHead");
    *head = m_Head;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    FMOD_FAULT("ChannelGroup::setVolume");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Volume = volume;
    // The two volumes are kept apart so each getter returns what was set, and only their product
    // reaches the unit: 0.5 and 0.5 give a gain of 0.25.
    m_Unit->m_Gain = m_Volume * m_GroupVolume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    *volume = m_Volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setGroupVolume(float volume)
{
    FMOD_FAULT("ChannelGroup::setGroupVolume");
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_GroupVolume = volume;
    m_Unit->m_Gain = m_Volume * m_GroupVolume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroupVolume(float* volume)
{
    *volume = m_GroupVolume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Muted = mute;
    // Pause and mute share one switch in the unit, so lifting one leaves the group silent while
    // the other still holds.
    m_Unit->m_Silenced = m_Paused || m_Muted;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getMute(bool* mute)
{
    *mute = m_Muted;
    return FMOD_OK;
}

// Only stores the value; no unit of the network is changed here.
FMOD_RESULT ChannelGroup::setPitch(float pitch)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Pitch = pitch;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getPitch(float* pitch)
{
    *pitch = m_Pitch;
    return FMOD_OK;
}

namespace
{
// The channels whose unit feeds the group's channel target, in the order they were made.
template<class F>
void ForEachChannelOf(SystemImpl& impl, ChannelGroup& group, F f)
{
    for (Channel* channel : impl.channels)
    {
        for (int i = 0; i < channel->m_Unit->m_OutputCount; ++i)
        {
            if (channel->m_Unit->m_Outputs[i]->m_Output == group.m_Target)
            {
                if (!f(channel))
                    return;
                // Counts a channel once even when it is connected to the target more than once.
                break;
            }
        }
    }
}
}

// Counts only channels that play directly into this group, not those of its child groups.
FMOD_RESULT ChannelGroup::getNumChannels(int* count)
{
    if (count == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *count = 0;
    ForEachChannelOf(*m_System->m_Impl, *this, [count](Channel*) {
        ++*count;
        return true;
    });
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    if (channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    *channel = nullptr;
    int at = 0;
    // Walks until the running number equals the index: for index 1 the first channel is passed
    // over and the second is taken. A negative or too large index matches nothing, leaving null
    // and an error.
    ForEachChannelOf(*m_System->m_Impl, *this, [&](Channel* c) {
        if (at++ != index)
            return true;
        *channel = c;
        return false;
    });
    return *channel != nullptr ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelGroup::setPaused(bool paused)
{
    std::lock_guard<std::recursive_mutex> hold(m_System->m_Impl->lock);
    m_Paused = paused;
    m_Unit->m_Silenced = m_Paused || m_Muted;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getPaused(bool* paused)
{
    *paused = m_Paused;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // strncpy does not end a text it has to cut, so the last byte is set by hand. A length of 4
    // turns "master" into "mas".
    strncpy(name, m_Name, static_cast<size_t>(length) - 1);
    name[length - 1] = '\0';
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* count)
{
    *count = m_ChildCount;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    if (index < 0 || index >= m_ChildCount)
        return FMOD_ERR_INVALID_PARAM;
    *group = m_Children[index];
    return FMOD_OK;
}

// Gives null for the master and for a group whose parent was released.
FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    *group = m_Parent;
    return FMOD_OK;
}

// ---- system ----

int SystemImpl::OutputChannels() const { return ChannelsOf(speakerMode); }

// The mix buffer and the capture file must be ready before the thread starts, as it uses both
// without checking the size. The setters for buffer length and speaker mode refuse changes while
// initialized, so this size stays right. The windowed output gets no thread of its own here.
void SystemImpl::StartOutput()
{
    stop = false;
    mix.assign(bufferLength * static_cast<unsigned>(OutputChannels()), 0.0f);
    if (!capturePath.empty() && output != FMOD_OUTPUTTYPE_NOSOUND)
        capture = OpenCaptureFile(capturePath.c_str(), rate, OutputChannels());
    if (output != FMOD_OUTPUTTYPE_WINDOWED)
        thread = std::thread([this] { MixBlocks(); });
}

// Does nothing harmful when no thread was started, so close may be called on a system that was
// never initialized.
void SystemImpl::StopOutput()
{
    CloseWindowedOutput();
    if (thread.joinable())
    {
        {
            // Set under the lock so the thread cannot test the condition, miss the change and then
            // sleep through the notification.
            std::lock_guard<std::mutex> hold(clockLock);
            stop = true;
        }
        clockChanged.notify_all();
        thread.join();
    }
    // Closed only after the join, because the thread writes to it.
    CloseCaptureFile(capture);
    capture = nullptr;
}

// The thread mixes only as far as the target that the application sets, not by real time. Without
// a new target it sleeps, so the output depends on the frames requested and not on the machine's
// speed.
void SystemImpl::MixBlocks()
{
    std::unique_lock<std::mutex> guard(clockLock);
    for (;;)
    {
        clockChanged.wait(guard, [this] {
            const uint64_t at = clock.load(std::memory_order_relaxed);
            // Normally waits for room for a whole block: with length 1024 and target 2500 it mixes
            // up to 2048 and stops. In exact mode a remainder is enough to wake it.
            return stop || at + bufferLength <= target || (exactTarget && at < target);
        });
        if (stop)
            return;
        // In exact mode the last block may be short: at 2048 with target 2500 it is 452 frames.
        const uint64_t length = std::min<uint64_t>(bufferLength, target - clock.load(std::memory_order_relaxed));
        const unsigned frames = static_cast<unsigned>(length);
        // The clock lock is let go while mixing, so setting a new target does not have to wait for
        // the block. The thread never waits for the network lock while holding the clock lock.
        guard.unlock();
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            uint64_t tick = clock.load(std::memory_order_relaxed);
            root->Pull(mix.data(), frames, OutputChannels(), tick);
            if (capture != nullptr)
                WriteCaptureFile(capture, mix.data(), frames);
        }
        guard.lock();
        // Moves on only after the block is mixed and captured, so whoever waits for a clock value
        // knows that the sound up to it is done.
        clock.fetch_add(frames, std::memory_order_relaxed);
        clockChanged.notify_all();
    }
}

System::~System() { delete m_Impl; }

// Closes first, which joins the output thread, so nothing pulls units while they are deleted. The
// order then goes from the objects that refer to units to the units themselves; deleting the
// system frees its internals last.
FMOD_RESULT System::release()
{
    FMOD_FAULT("System::release");
    close();
    SystemImpl& impl = *m_Impl;
    for (Channel* channel : impl.channels)
        delete channel;
    for (Sound* sound : impl.sounds)
        delete sound;
    for (Reverb* reverb : impl.reverbs)
        delete reverb;
    for (ChannelGroup* group : impl.groups)
    {
        // The array is freed but not the children, which are in the list of groups themselves.
        delete[] group->m_Children;
        delete group;
    }
    delete[] impl.master->m_Children;
    delete impl.master;
    // All release callbacks run before any unit is deleted, so each one still finds the whole set
    // of units in place.
    for (DSP* dsp : impl.dsps)
    {
        if (dsp->m_Description.release != nullptr)
            dsp->m_Description.release(&dsp->m_State);
    }
    for (DSP* dsp : impl.dsps)
        SystemImpl::DeleteUnit(dsp);
    delete this;
    return FMOD_OK;
}

FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    FMOD_FAULT("System::setOutput");
    // The output type is fixed from init until close, because StartOutput decides by it whether to
    // start a thread.
    if (m_Impl->initialized)
        return 49;
    m_Impl->output = output;
    return FMOD_OK;
}

FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    *output = m_Impl->output;
    return FMOD_OK;
}

// The silent output always reports one driver. Other outputs report the set count, which may be 0.
FMOD_RESULT System::getNumDrivers(int* count)
{
    FMOD_FAULT("System::getNumDrivers");
    *count = m_Impl->output == FMOD_OUTPUTTYPE_NOSOUND ? 1 : s_DriverCount.load();
    return FMOD_OK;
}

FMOD_RESULT System::getDriverInfo(int id, char* name, int length)
{
    // Index 0 is accepted even with no drivers, which the silent output needs.
    if (id < 0 || id >= std::max(1, s_DriverCount.load()) || name == nullptr || length <= 0)
        return FMOD_ERR_INVALID_PARAM;
    snprintf(name, static_cast<size_t>(length), "%s", m_Impl->output == FMOD_OUTPUTTYPE_NOSOUND ? "NoSound" : "Headless");
    return FMOD_OK;
}

FMOD_RESULT System::getDriver(int* driver)
{
    FMOD_FAULT("System::getDriver");
    *driver = m_Impl->driver;
    return FMOD_OK;
}

FMOD_RESULT System::setDriver(int driver)
{
    FMOD_FAULT("System::setDriver");
    if (driver < 0 || driver >= std::max(1, s_DriverCount.load()))
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->driver = driver;
    return FMOD_OK;
}

// The answers are the same for every driver index.
FMOD_RESULT System::getDriverCaps(int, int* caps, int* minFrequency, FMOD_SPEAKERMODE* speakerMode)
{
    FMOD_FAULT("System::getDriverCaps");
    if (caps != nullptr)
        *caps = 0;
    if (minFrequency != nullptr)
        *minFrequency = 8000;
    if (speakerMode != nullptr)
        *speakerMode = FMOD_SPEAKERMODE_STEREO;
    return FMOD_OK;
}

// The mode sets the number of output channels and so the size of the mix buffer, which is why it
// cannot change while initialized. The range check relies on the order of the enumeration.
FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE mode)
{
    FMOD_FAULT("System::setSpeakerMode");
    if (m_Impl->initialized)
        return FMOD_ERR_INITIALIZED;
    // The matrix-encoded mode has no output here.
    if (mode < FMOD_SPEAKERMODE_MONO || mode > FMOD_SPEAKERMODE_7POINT1)
        return FMOD_ERR_OUTPUT_INIT;
    m_Impl->speakerMode = mode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* mode)
{
    *mode = m_Impl->speakerMode;
    return FMOD_OK;
}

// The length is the block size that MixBlocks and the clock work in; the mixing thread does not
// use the count.
FMOD_RESULT System::setDSPBufferSize(unsigned length, int count)
{
    FMOD_FAULT("System::setDSPBufferSize");
    if (m_Impl->initialized)
        return FMOD_ERR_INITIALIZED;
    if (length < 16 || length > 8192 || count < 2 || count > 16)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->bufferLength = length;
    m_Impl->bufferCount = count;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned* length, int* count)
{
    FMOD_FAULT("System::getDSPBufferSize");
    if (length != nullptr)
        *length = m_Impl->bufferLength;
    if (count != nullptr)
        *count = m_Impl->bufferCount;
    return FMOD_OK;
}

// The channel counts among the arguments are ignored: the number of output channels follows from
// the speaker mode alone.
FMOD_RESULT System::setSoftwareFormat(int rate, FMOD_SOUND_FORMAT format, int, int, int resampler)
{
    FMOD_FAULT("System::setSoftwareFormat");
    if (m_Impl->initialized)
        return FMOD_ERR_INITIALIZED;
    if (rate < 8000 || rate > 96000)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->rate = rate;
    m_Impl->format = format;
    m_Impl->resampler = resampler;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* rate, FMOD_SOUND_FORMAT* format, int* outputChannels, int* maxInputChannels, int* resampler, int* bits)
{
    FMOD_FAULT("System::getSoftwareFormat");
    if (rate != nullptr)
        *rate = m_Impl->rate;
    if (format != nullptr)
        *format = m_Impl->format;
    if (outputChannels != nullptr)
        *outputChannels = m_Impl->OutputChannels();
    if (maxInputChannels != nullptr)
        *maxInputChannels = 8;
    if (resampler != nullptr)
        *resampler = m_Impl->resampler;
    // Samples are mixed as 32-bit floats, whatever format was set.
    if (bits != nullptr)
        *bits = 32;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareChannels(int count)
{
    FMOD_FAULT("System::setSoftwareChannels");
    if (m_Impl->initialized)
        return FMOD_ERR_INITIALIZED;
    if (count < 0 || count > 4095)
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->softwareChannels = count;
    return FMOD_OK;
}

// Streams read their files ahead in pieces of this many bytes.
FMOD_RESULT System::setStreamBufferSize(unsigned size, unsigned unit)
{
    FMOD_FAULT("System::setStreamBufferSize");
    // Only sizes in raw bytes are taken, from 1 KiB to 16 MiB inclusive. Unlike the output
    // settings, this one may change after init.
    if (unit != FMOD_TIMEUNIT_RAWBYTES || size < 1024 || size > (1u << 24))
        return FMOD_ERR_INVALID_PARAM;
    m_Impl->streamBufferBytes = size;
    return FMOD_OK;
}

FMOD_RESULT System::setFileSystem(FMOD_FILE_OPENCALLBACK open, FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read, FMOD_FILE_SEEKCALLBACK seek, void*, void*, int)
{
    FMOD_FAULT("System::setFileSystem");
    m_Impl->fileOpen = open;
    m_Impl->fileClose = close;
    m_Impl->fileRead = read;
    m_Impl->fileSeek = seek;
    return FMOD_OK;
}

// update makes the call, on the thread that calls update and not on the mixing thread.
FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    FMOD_FAULT("System::setCallback");
    m_Impl->callback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    FMOD_FAULT("System::set3DRolloffCallback");
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    m_Impl->rolloffCallback = callback;
    m_Impl->placementChanged = true;
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    FMOD_FAULT("System::set3DSettings");
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    // An infinite or NaN scale would spread through everything computed from it, so Doppler falls
    // back to 0, meaning none, and rolloff to the neutral 1.
    m_Impl->doppler = std::isfinite(dopplerScale) ? dopplerScale : 0.0f;
    m_Impl->distanceFactor = distanceFactor;
    m_Impl->rolloff = std::isfinite(rolloffScale) ? rolloffScale : 1.0f;
    m_Impl->placementChanged = true;
    return FMOD_OK;
}

FMOD_RESULT System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    *dopplerScale = m_Impl->doppler;
    *distanceFactor = m_Impl->distanceFactor;
    *rolloffScale = m_Impl->rolloff;
    return FMOD_OK;
}

// All checks come before the system is marked initialized, so after a failure the settings can
// still be changed and init tried again, for example with the silent output, which needs no
// driver.
FMOD_RESULT System::init(int maxChannels, unsigned, void*)
{
    FMOD_FAULT("System::init");
    if (m_Impl->initialized)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels < 0 || maxChannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    if (m_Impl->output != FMOD_OUTPUTTYPE_NOSOUND && s_DriverCount.load() <= 0)
        return FMOD_ERR_OUTPUT_INIT;
    // The device is opened only when the windowed output was chosen, and before StartOutput sizes
    // the mix buffer.
    if (m_Impl->output == FMOD_OUTPUTTYPE_WINDOWED && !m_Impl->OpenWindowedOutput())
        return FMOD_ERR_OUTPUT_INIT;
    m_Impl->initialized = true;
    m_Impl->maxChannels = maxChannels;
    m_Impl->StartOutput();
    return FMOD_OK;
}

FMOD_RESULT System::close()
{
    FMOD_FAULT("System::close");
    JournalLifetime("System::close");
    m_Impl->StopStreams();
    m_Impl->StopOutput();
    // Lets the settings be changed and init be called again. The clock and its target are not
    // reset here.
    m_Impl->initialized = false;
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    FMOD_FAULT("System::update");
    SystemImpl& impl = *m_Impl;
    impl.UpdatePlacement();
    if (impl.TakeWindowedDeviceEvents())
        impl.deviceListChanged.store(true);
    if (impl.initialized && impl.windowedDevice == 0)
    {
        std::unique_lock<std::mutex> guard(impl.clockLock);
        // Waits only for what the thread will really mix. Outside exact mode a target of 2500 with
        // blocks of 1024 gives 2048; waiting for 2500 would never end.
        uint64_t due = impl.exactTarget ? impl.target : impl.target - impl.target % impl.bufferLength;
        // Once this returns, the channels that ended in the requested blocks can be reported in
        // this same update.
        impl.clockChanged.wait(guard, [&] { return impl.clock.load(std::memory_order_relaxed) >= due; });
    }
    // The flag is read and cleared in one step, so several changes between updates make one
    // callback, and a change with no callback set is dropped. The clock lock is already released,
    // so the callback may set a new target.
    if (impl.deviceListChanged.exchange(false) && impl.callback != nullptr)
        impl.callback(this, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    impl.ReportEndedChannels();
    return FMOD_OK;
}

FMOD_RESULT System::setOutputClock(double seconds)
{
    SystemImpl& impl = *m_Impl;
    // What changed since the last pass holds for every block mixed from here.
    impl.UpdatePlacement();
    // Rounds down to whole blocks: 0.1 seconds at rate 48000 is 4800 frames, or 4 blocks of 1024.
    // The small addition keeps a time that falls just short of a block boundary through rounding
    // from losing that block.
    double frames = std::floor(seconds * impl.rate / impl.bufferLength + 1e-9);
    // Zero, negative and NaN times ask for nothing.
    uint64_t blocks = frames > 0 ? static_cast<uint64_t>(frames) : 0;
    {
        std::lock_guard<std::mutex> hold(impl.clockLock);
        uint64_t wanted = blocks * impl.bufferLength;
        // The target only rises here, so an earlier time than before is ignored and the clock
        // never runs back.
        if (wanted > impl.target)
            impl.target = wanted;
    }
    impl.clockChanged.notify_all();
    return FMOD_OK;
}

// Asks for an exact number of frames instead of whole blocks. Exact mode stays on afterwards: 1500
// frames with blocks of 1024 are mixed as 1024 and then 476.
FMOD_RESULT System::setOutputFrames(uint64_t frames)
{
    SystemImpl& impl = *m_Impl;
    // Comes before the target is raised, because the thread may start mixing as soon as it sees
    // the new one.
    impl.UpdatePlacement();
    {
        std::lock_guard<std::mutex> hold(impl.clockLock);
        impl.exactTarget = true;
        if (frames > impl.target)
            impl.target = frames;
    }
    impl.clockChanged.notify_all();
    return FMOD_OK;
}

// The file is opened when the output starts, so the path must be set before init. Null or an empty
// path means no capture.
FMOD_RESULT System::setCaptureFile(const char* path)
{
    if (m_Impl->initialized)
        return FMOD_ERR_INITIALIZED;
    m_Impl->capturePath = path != nullptr ? path : "";
    return FMOD_OK;
}

// Only raises a flag; the callback runs in the next update.
FMOD_RESULT System::signalDeviceListChanged()
{
    m_Impl->deviceListChanged.store(true);
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned* hi, unsigned* lo)
{
    FMOD_FAULT("System::getDSPClock");
    // Loaded once so that both halves belong to the same moment. A clock of 4294967301 gives 1 in
    // the high half and 5 in the low half.
    uint64_t clock = m_Impl->clock.load(std::memory_order_relaxed);
    *hi = static_cast<unsigned>(clock >> 32);
    *lo = static_cast<unsigned>(clock);
    return FMOD_OK;
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    FMOD_FAULT("System::getMasterChannelGroup");
    *group = m_Impl->master;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    FMOD_FAULT("System::createChannelGroup");
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The master's target may be in use by the output thread, so the new group is joined to it
    // under the lock.
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    ChannelGroup* made = new ChannelGroup();
    made->m_System = this;
    if (name != nullptr)
        strncpy(made->m_Name, name, sizeof(made->m_Name) - 1);
    made->m_Unit = SystemImpl::NewUnit(this, "ChannelGroup");
    made->m_Target = SystemImpl::NewUnit(this, "ChannelGroup Target");
    made->m_Head = made->m_Unit;
    Connect(made->m_Unit, made->m_Target, 1.0f, nullptr);
    // A new group plays into the master until it is added elsewhere.
    made->m_Parent = m_Impl->master;
    Append(m_Impl->master->m_Children, m_Impl->master->m_ChildCount, m_Impl->master->m_ChildCapacity, made);
    Connect(m_Impl->master->m_Target, made->m_Head, 1.0f, nullptr);
    m_Impl->groups.push_back(made);
    *group = made;
    return FMOD_OK;
}

// Copies the description, so the caller's may go away afterwards. The unit is connected to nothing
// until addInput or addDSP places it.
FMOD_RESULT System::createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp)
{
    FMOD_FAULT("System::createDSP");
    if (description == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_Impl->lock);
    DSP* made = SystemImpl::NewUnit(this, "");
    made->m_Description = *description;
    // The caller's name may fill all 32 bytes without an end mark, and getInfo hands the bytes on
    // as they are.
    made->m_Description.name[31] = '\0';
    made->m_State.plugindata = nullptr;
    // The description's user data becomes the unit's, before its create callback runs.
    made->m_UserData = description->userdata;
    if (made->m_Description.create != nullptr)
    {
        FMOD_RESULT result = made->m_Description.create(&made->m_State);
        if (result != FMOD_OK)
        {
            // NewUnit put the unit last in the list, which is what pop_back relies on. The
            // plug-in's release callback is not run for a unit whose creation failed, and the
            // caller's pointer is left alone.
            m_Impl->dsps.pop_back();
            SystemImpl::DeleteUnit(made);
            return result;
        }
    }
    *dsp = made;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPHead(DSP** head)
{
    *head = m_Impl->root;
    return FMOD_OK;
}

FMOD_RESULT System::setUserData(void* data)
{
    m_Impl->userData = data;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** data)
{
    *data = m_Impl->userData;
    return FMOD_OK;
}
}

namespace PlatformAudioTesting
{
// Plans one failure for an operation; planning another for the same name before it is taken
// replaces the first.
void FailNextCall(const char* operation, FMOD_RESULT result)
{
    std::lock_guard<std::mutex> hold(FMOD::s_FaultLock);
    FMOD::s_Faults[operation] = result;
}

void ClearFailures()
{
    std::lock_guard<std::mutex> hold(FMOD::s_FaultLock);
    FMOD::s_Faults.clear();
}

void SetDriverCount(int count) { FMOD::s_DriverCount.store(count); }

size_t SoundCount(FMOD::System* system)
{
    FMOD::SystemImpl& impl = *system->internals();
    std::lock_guard<std::recursive_mutex> hold(impl.lock);
    return impl.sounds.size();
}

// Moves the clock and its target together, so the thread sees nothing to catch up on and update
// has nothing to wait for. That is also why no notification is needed.
void SetDSPClock(FMOD::System* system, uint64_t clock)
{
    FMOD::SystemImpl& impl = *system->internals();
    std::lock_guard<std::mutex> hold(impl.clockLock);
    impl.clock.store(clock, std::memory_order_relaxed);
    impl.target = clock;
}
}
