// The native effect bridge: plug-in definitions made into unit descriptions whose callbacks
// forward to the plug-in's with a per-instance state, and the manager's registry of them.
#include "Runtime/Audio/AudioEffectBridge.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Graphics/NativePlugins.h"

namespace
{
// Copies a field of `size` bytes that need not hold a terminator; the copy always does.
void CopyCut(char* to, const char* from, size_t size)
{
    // The loop stops one short of the size, so at least one byte is left for the terminator: a
    // 32-byte name field filled to the end without one is cut to 31 characters.
    size_t length = 0;
    while (length + 1 < size && from[length] != '\0')
        ++length;
    memcpy(to, from, length);
    // Zeroes the whole tail, not just one byte. UpdateEffectDefinitions compares names with memcmp
    // over all 32 bytes, so leftover bytes after the terminator would make equal names differ.
    memset(to + length, 0, size - length);
}

// A plug-in's description text, kept to a sane length.
char* CopyText(const char* text)
{
    constexpr size_t kMaxText = 4096;
    // A null text becomes an empty copy. The scan is bounded too, so a text of 5000 characters is
    // cut to 4095 and its copy takes 4096 bytes with the terminator.
    const size_t length = text != nullptr ? strnlen(text, kMaxText - 1) : 0;
    char* copy = static_cast<char*>(AllocateLabelled(length + 1, 1, kMemAudio, 0, __FILE__, __LINE__));
    if (length != 0)
        memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The forwarding callbacks find their state through the unit's user data. A null return comes with
// an error in result, either FMOD's own or FMOD_ERR_INVALID_HANDLE when nothing is attached, and
// the callers hand that back without reaching the plug-in.
EffectInstanceState* StateOf(FMOD_DSP_STATE* dsp, FMOD_RESULT& result)
{
    void* data = nullptr;
    result = dsp->instance->getUserData(&data);
    if (result != FMOD_OK)
        return nullptr;
    if (data == nullptr)
        result = FMOD_ERR_INVALID_HANDLE;
    return static_cast<EffectInstanceState*>(data);
}

// Plug-ins answer 0 for success; whatever else they return reaches FMOD as FMOD_ERR_UNSUPPORTED,
// so their own codes are not passed on.
FMOD_RESULT PluginResult(int32_t result) { return result == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED; }

// Refreshes the fields a plug-in reads about the host. Only the two low flag bits come from the
// host; the instance's own bits stay. With instance flags 8 and host flags 3 the result is 11.
// Without a host state the fields keep their last values.
void CopyHostValues(EffectInstanceState* state)
{
    AudioHostState* host = state->hostState;
    if (host == nullptr)
        return;
    state->sampleRate = host->sampleRate.load(std::memory_order_relaxed);
    state->currentDSPTick = host->dspTick.load(std::memory_order_relaxed);
    state->dspBufferSize = host->dspBufferSize.load(std::memory_order_relaxed);
    state->flags = (state->flags & ~3u) | (host->flags.load(std::memory_order_relaxed) & 3u);
}

// Unlinks the state and leaves it linked to itself, so a second call changes nothing.
// DestroyEffectDefinition relies on this: it unlinks a state first, and ForwardRelease then
// unlinks it again.
void LeaveRing(EffectInstanceState* state)
{
    state->ringPrev->ringNext = state->ringNext;
    state->ringNext->ringPrev = state->ringPrev;
    state->ringPrev = state->ringNext = state;
}

// Runs during createDSP, before CreateEffectDSP has stored the new unit in state->dsp. The host
// values and the spatializer data are filled in first, so the plug-in's own create callback can
// already read them.
FMOD_RESULT ForwardCreate(FMOD_DSP_STATE* dsp)
{
    FMOD_RESULT result;
    EffectInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    CopyHostValues(state);
    const PluginEffectDefinition& definition = state->descriptor->definition;
    if ((definition.flags & kEffectFlagSpatializer) != 0 && state->spatializerData == nullptr)
    {
        SpatializerData* data = PALVO_NEW(SpatializerData, kMemAudio);
        memset(data, 0, sizeof(*data));
        // Index i * 5 walks the diagonal of a 4x4 matrix (0, 5, 10, 15), so both matrices start as
        // identity on top of the zeroed memory.
        for (int i = 0; i < 4; ++i)
            data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
        state->spatializerData = data;
    }
    return definition.create != nullptr ? PluginResult(definition.create(state)) : FMOD_OK;
}

// Ends the instance's life. The plug-in's release runs while the state, its spatializer data and
// the descriptor still exist; the descriptor reference is dropped after that, since the callback
// table lives in it, and the state itself goes last.
FMOD_RESULT ForwardRelease(FMOD_DSP_STATE* dsp)
{
    FMOD_RESULT result;
    EffectInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    // Detached before anything is freed, so that a callback arriving later gets an invalid handle
    // from StateOf and not a pointer to a deleted state.
    dsp->instance->setUserData(nullptr);
    const PluginEffectDefinition& definition = state->descriptor->definition;
    result = definition.release != nullptr ? PluginResult(definition.release(state)) : FMOD_OK;
    if (state->spatializerData != nullptr)
        PALVO_DELETE(static_cast<SpatializerData*>(state->spatializerData), kMemAudio);
    LeaveRing(state);
    ReleaseEffectDescriptor(state->descriptor);
    PALVO_DELETE(state, kMemAudio);
    return result;
}

FMOD_RESULT ForwardReset(FMOD_DSP_STATE* dsp)
{
    FMOD_RESULT result;
    EffectInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const PluginEffectDefinition& definition = state->descriptor->definition;
    return definition.reset != nullptr ? PluginResult(definition.reset(state)) : FMOD_OK;
}

FMOD_RESULT ForwardSetPosition(FMOD_DSP_STATE* dsp, unsigned position)
{
    FMOD_RESULT result;
    EffectInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const PluginEffectDefinition& definition = state->descriptor->definition;
    return definition.setPosition != nullptr ? PluginResult(definition.setPosition(state, position)) : FMOD_OK;
}

// Indices are checked against the count before the plug-in sees them.
FMOD_RESULT ForwardSetParameter(FMOD_DSP_STATE* dsp, int index, float value)
{
    FMOD_RESULT result;
    EffectInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const PluginEffectDefinition& definition = state->descriptor->definition;
    // Valid indices run from 0 to parameterCount - 1: with four parameters, both -1 and 4 are
    // refused. The count is the one in the private copy, which BuildEffectDescriptor has bounded.
    if (index < 0 || static_cast<uint32_t>(index) >= definition.parameterCount)
        return FMOD_ERR_INVALID_PARAM;
    return definition.setFloatParameter != nullptr ? PluginResult(definition.setFloatParameter(state, index, value)) : FMOD_OK;
}

FMOD_RESULT ForwardGetParameter(FMOD_DSP_STATE* dsp, int index, float* value, char* text)
{
    FMOD_RESULT result;
    EffectInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    const PluginEffectDefinition& definition = state->descriptor->definition;
    if (index < 0 || static_cast<uint32_t>(index) >= definition.parameterCount)
        return FMOD_ERR_INVALID_PARAM;
    return definition.getFloatParameter != nullptr ? PluginResult(definition.getFloatParameter(state, index, value, text)) : FMOD_OK;
}

// Called for each block the unit mixes. It refreshes the host values, settles what the side-chain
// buffer may still hold, runs the plug-in and then remembers the tick, so that the next call can
// tell whether a block was missed.
FMOD_RESULT ForwardRead(FMOD_DSP_STATE* dsp, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    FMOD_RESULT result;
    EffectInstanceState* state = StateOf(dsp, result);
    if (state == nullptr)
        return result;
    CopyHostValues(state);
    // Widened before multiplying, so the product is not formed in 32 bits. A block of 1024 frames
    // with 2 channels gives 2048 floats, or 8192 bytes to clear.
    const size_t sideChainFloats = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    bool clearAfter = false;
    if (state->sideChainBuffer != nullptr && (state->flags & kEffectStateSideChainTarget) != 0)
    {
        // After a gap what the buffer holds is stale: it is cleared before; otherwise after.
        if (state->currentDSPTick - state->previousDSPTick != length)
            memset(state->sideChainBuffer, 0, sideChainFloats * sizeof(float));
        else
            clearAfter = true;
    }
    // Plug-ins without a process callback return FMOD_OK here, and the output buffer is not
    // written by this function.
    const PluginEffectDefinition& definition = state->descriptor->definition;
    result = definition.process != nullptr ? PluginResult(definition.process(state, in, out, length, inChannels, outChannels)) : FMOD_OK;
    if (clearAfter)
        memset(state->sideChainBuffer, 0, sideChainFloats * sizeof(float));
    // Stored even when the plug-in failed, because the gap test is about time and not success.
    // With 1024-frame blocks, ticks 1024 then 2048 differ by one block and count as continuous;
    // 1024 then 3072 differ by 2048 and count as a gap.
    state->previousDSPTick = state->currentDSPTick;
    return result;
}
}

// Makes a copy that doesn't depend on the plug-in's memory: the name, the parameter array and the
// description texts are all duplicated. The caller receives the first reference and gives it back
// with ReleaseEffectDescriptor.
EffectDescriptor* BuildEffectDescriptor(const PluginEffectDefinition& definition)
{
    const uint32_t count = definition.parameterCount;
    // Checked before anything is allocated, so a refusal has nothing to undo and the count used in
    // the array sizes below is at most 1024.
    if (count > kMaxEffectParameters || (count != 0 && definition.parameters == nullptr))
        return nullptr;
    EffectDescriptor* descriptor = PALVO_NEW(EffectDescriptor, kMemAudio);
    // Everything starts at zero, so an effect without parameters keeps null arrays, and the
    // description fields not set below stay empty.
    memset(descriptor, 0, sizeof(*descriptor));
    // Copies the plug-in's pointers along with its values. The parameters pointer still refers to
    // the plug-in's array until it is replaced after the loop.
    descriptor->definition = definition;
    CopyCut(descriptor->definition.name, definition.name, sizeof(definition.name));
    if (count != 0)
    {
        descriptor->parameters = static_cast<PluginEffectParameter*>(AllocateLabelled(sizeof(PluginEffectParameter) * count, 16, kMemAudio, 0, __FILE__, __LINE__));
        descriptor->parameterDescriptions =
            static_cast<FMOD_DSP_PARAMETERDESC*>(AllocateLabelled(sizeof(FMOD_DSP_PARAMETERDESC) * count, 16, kMemAudio, 0, __FILE__, __LINE__));
        descriptor->descriptionTexts = static_cast<char**>(AllocateLabelled(sizeof(char*) * count, 16, kMemAudio, 0, __FILE__, __LINE__));
        for (uint32_t i = 0; i < count; ++i)
        {
            const PluginEffectParameter& from = definition.parameters[i];
            PluginEffectParameter& to = descriptor->parameters[i];
            // The plain assignment also copies the plug-in's description pointer and its possibly
            // unterminated name and unit; the next lines replace all three with owned or
            // terminated copies.
            to = from;
            CopyCut(to.name, from.name, sizeof(to.name));
            CopyCut(to.unit, from.unit, sizeof(to.unit));
            descriptor->descriptionTexts[i] = CopyText(from.description);
            to.description = descriptor->descriptionTexts[i];
            FMOD_DSP_PARAMETERDESC& desc = descriptor->parameterDescriptions[i];
            desc.min = from.minimum;
            desc.max = from.maximum;
            desc.defaultval = from.defaultValue;
            memcpy(desc.name, to.name, sizeof(desc.name));
            memcpy(desc.label, to.unit, sizeof(desc.label));
            desc.description = descriptor->descriptionTexts[i];
        }
    }
    // From here on the private definition no longer refers to the plug-in's parameter array; with
    // no parameters this is null.
    descriptor->definition.parameters = descriptor->parameters;
    FMOD_DSP_DESCRIPTION& description = descriptor->description;
    memcpy(description.name, descriptor->definition.name, sizeof(description.name));
    // Zero lets FMOD run the unit with whatever channel count the mix has at that point, so the
    // definition's own channel count isn't applied.
    description.channels = 0;
    description.create = &ForwardCreate;
    description.release = &ForwardRelease;
    description.reset = &ForwardReset;
    description.read = &ForwardRead;
    description.setposition = &ForwardSetPosition;
    description.numparameters = static_cast<int>(count);
    description.paramdesc = descriptor->parameterDescriptions;
    description.setparameter = &ForwardSetParameter;
    description.getparameter = &ForwardGetParameter;
    descriptor->referenceCount = 1;
    return descriptor;
}

// Drops one reference and frees the lot with the last one. The entry holds one and each instance
// holds one, so a descriptor can outlive its entry while a unit still calls through it.
void ReleaseEffectDescriptor(EffectDescriptor* descriptor)
{
    if (descriptor == nullptr || --descriptor->referenceCount > 0)
        return;
    // The texts are freed before the array that holds their pointers. The loop bound is the
    // private copy's count, the same one the arrays were sized with.
    for (uint32_t i = 0; descriptor->descriptionTexts != nullptr && i < descriptor->definition.parameterCount; ++i)
        FreeLabelled(descriptor->descriptionTexts[i], kMemAudio);
    FreeLabelled(descriptor->descriptionTexts, kMemAudio);
    FreeLabelled(descriptor->parameterDescriptions, kMemAudio);
    FreeLabelled(descriptor->parameters, kMemAudio);
    PALVO_DELETE(descriptor, kMemAudio);
}

// Wraps a new descriptor in a registry entry, which takes over its first reference. Null means the
// definition was refused.
EffectDefinition* CreateEffectDefinition(const PluginEffectDefinition& definition, bool trackInstances)
{
    EffectDescriptor* descriptor = BuildEffectDescriptor(definition);
    if (descriptor == nullptr)
        return nullptr;
    EffectDefinition* entry = PALVO_NEW(EffectDefinition, kMemAudio);
    entry->descriptor = descriptor;
    // New entries count as seen; otherwise the sweep at the end of the very update that added them
    // would destroy them again.
    entry->seen = true;
    entry->registeredType = 0;
    entry->instances = nullptr;
    if (trackInstances)
    {
        // The ring's head: a state of no unit that only links.
        entry->instances = PALVO_NEW(EffectInstanceState, kMemAudio);
        memset(entry->instances, 0, sizeof(EffectInstanceState));
        entry->instances->ringPrev = entry->instances->ringNext = entry->instances;
    }
    return entry;
}

// Releases the tracked units first, because their release callbacks still use the descriptor, and
// then drops the entry's own reference. Null is accepted.
void DestroyEffectDefinition(EffectDefinition* entry)
{
    if (entry == nullptr)
        return;
    if (EffectInstanceState* head = entry->instances)
    {
        // Each release leaves the ring.
        while (head->ringNext != head)
        {
            // The unit pointer is read before the release, since ForwardRelease deletes the state.
            // Unlinking here as well lets the loop move on even for a state that has no unit.
            EffectInstanceState* state = head->ringNext;
            FMOD::DSP* dsp = state->dsp;
            LeaveRing(state);
            if (dsp != nullptr)
                dsp->release();
        }
        PALVO_DELETE(head, kMemAudio);
    }
    ReleaseEffectDescriptor(entry->descriptor);
    PALVO_DELETE(entry, kMemAudio);
}

// Ownership of the state turns on the result: after success it belongs to the unit and
// ForwardRelease frees it, after a failure it is freed here. The side-chain buffer and the effect
// data are borrowed and not freed with it.
FMOD::DSP* CreateEffectDSP(FMOD::System* system, EffectDefinition& entry, AudioHostState* hostState, void* effectData, float* sideChainBuffer,
                           SpatializerData** spatializerData)
{
    if (system == nullptr)
        return nullptr;
    FMOD::DSP* dsp = nullptr;
    // An entry with a registered type is made by FMOD as one of its own units. It gets no instance
    // state, so the effect data, side chain and spatializer arguments play no part.
    if (entry.registeredType != 0)
        return system->createDSPByType(static_cast<FMOD_DSP_TYPE>(entry.registeredType), &dsp) == FMOD_OK ? dsp : nullptr;
    EffectInstanceState* state = PALVO_NEW(EffectInstanceState, kMemAudio);
    memset(state, 0, sizeof(*state));
    // Plug-ins are told the size of their part of the record only: 80 bytes, the offset of
    // ringPrev, where the bridge's private fields begin.
    state->structSize = 80;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->hostState = hostState;
    state->hostVersion = 0x010300;
    state->descriptor = entry.descriptor;
    ++entry.descriptor->referenceCount;
    if ((entry.Definition().flags & kEffectFlagSideChainTarget) != 0)
        state->flags |= kEffectStateSideChainTarget;
    // Links the state in just before the head, at the ring's tail. Without a tracked ring it links
    // to itself, so that LeaveRing works on it all the same.
    if (EffectInstanceState* head = entry.instances)
    {
        state->ringNext = head;
        state->ringPrev = head->ringPrev;
        head->ringPrev->ringNext = state;
        head->ringPrev = state;
    }
    else
        state->ringPrev = state->ringNext = state;
    // The description is shared by the instances of the entry, so the state is lent to it only for
    // the duration of createDSP, where ForwardCreate picks it up as the unit's user data. Clearing
    // it afterwards keeps the next unit from inheriting this state.
    entry.descriptor->description.userdata = state;
    const FMOD_RESULT result = FMOD_CHECKED(system->createDSP(&entry.descriptor->description, &dsp));
    entry.descriptor->description.userdata = nullptr;
    if (result != FMOD_OK)
    {
        // A create callback that failed left the state to us.
        if (state->spatializerData != nullptr)
            PALVO_DELETE(static_cast<SpatializerData*>(state->spatializerData), kMemAudio);
        LeaveRing(state);
        ReleaseEffectDescriptor(state->descriptor);
        PALVO_DELETE(state, kMemAudio);
        return nullptr;
    }
    // Lets DestroyEffectDefinition find the unit to release when the entry goes away.
    state->dsp = dsp;
    // The output argument is written only when there is data to hand out, so a caller should set
    // it to null beforehand.
    if (spatializerData != nullptr && state->spatializerData != nullptr)
        *spatializerData = static_cast<SpatializerData*>(state->spatializerData);
    return dsp;
}

// Works as mark and sweep: clear the seen marks, set them again for the names the plug-ins still
// publish, add the new names, then destroy what stayed unmarked together with its units. The
// returned array belongs to the manager and may change with the next update.
EffectDefinition** UpdateEffectDefinitions(int32_t* count)
{
    *count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    std::vector<EffectDefinition*>& entries = manager->GetEffectDefinitionArray();
    // Entries made from a registered type have no plug-in to publish them, so they start out as
    // seen and survive the sweep.
    for (EffectDefinition* entry : entries)
        entry->seen = entry->registeredType != 0;
    for (uint32_t p = 0; p < GetNativePluginCount(); ++p)
    {
        void* published = nullptr;
        const int32_t n = QueryPluginAudioEffects(p, &published);
        PluginEffectDefinition* const* definitions = static_cast<PluginEffectDefinition* const*>(published);
        for (int32_t i = 0; definitions != nullptr && i < n; ++i)
        {
            const PluginEffectDefinition* definition = definitions[i];
            if (definition == nullptr)
                continue;
            char name[32];
            // Cut in the same way as the stored name, so an overlong or unterminated name still
            // matches its own entry on the next update.
            CopyCut(name, definition->name, sizeof(name));
            EffectDefinition* found = nullptr;
            for (EffectDefinition* entry : entries)
            {
                if (memcmp(entry->Name(), name, sizeof(name)) == 0)
                    found = entry;
            }
            // Names alone decide identity. A known name keeps its existing descriptor and
            // instances even if the published record now differs, and a second plug-in using the
            // same name adds no entry.
            if (found != nullptr)
                found->seen = true;
            else if (EffectDefinition* made = CreateEffectDefinition(*definition, true))
                entries.push_back(made);
        }
    }
    for (size_t i = 0; i < entries.size();)
    {
        if (entries[i]->seen)
        {
            ++i;
            continue;
        }
        // Fills the hole with the last entry and leaves the index where it is, so the moved entry
        // is examined next. The order of the entries is therefore not kept.
        DestroyEffectDefinition(entries[i]);
        entries[i] = entries.back();
        entries.pop_back();
    }
    *count = static_cast<int32_t>(entries.size());
    return entries.empty() ? nullptr : entries.data();
}

// Appends to the list without clearing it. The update it runs first can destroy entries, so entry
// pointers kept from earlier may no longer be valid afterwards.
void GetSpatializerDefinitions(std::vector<EffectDefinition*>& list)
{
    int32_t count = 0;
    EffectDefinition** entries = UpdateEffectDefinitions(&count);
    for (int32_t i = 0; i < count; ++i)
    {
        if ((entries[i]->Definition().flags & kEffectFlagSpatializer) != 0)
            list.push_back(entries[i]);
    }
}

// User data alone does not identify a unit, since script filters store their own object there. The
// pointer is therefore treated as an instance state only when the unit's read callback is the
// bridge's own.
EffectInstanceState* EffectStateOf(FMOD::DSP* dsp)
{
    void* data = nullptr;
    if (dsp == nullptr || dsp->getUserData(&data) != FMOD_OK || data == nullptr)
        return nullptr;
    // Only units made from a descriptor forward through ForwardRead.
    return dsp->m_Description.read == &ForwardRead ? static_cast<EffectInstanceState*>(data) : nullptr;
}
