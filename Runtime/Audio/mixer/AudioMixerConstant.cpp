/*
 * Turns a mixer blob into a view of checked pointers, or refuses it with a reason.
 * ReadAudioMixerConstant resolves the head's arrays first, then walks snapshots, groups, exposed
 * parameters and effects, and last splits the packed names; each stage relies on the bounds proved
 * before it. The view's arrays and strings point into the blob, which must therefore outlive the
 * view, while its three pointer tables are allocated here and freed by FreeAudioMixerView. The
 * view's accessors repeat the offset arithmetic without checks, so they are only for a view that
 * was accepted.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
// Bounds arithmetic over the raw bytes. A field passed to its methods must itself lie inside the
// blob, since its position is part of the result.
struct Blob
{
    const uint8_t* begin;
    size_t size;

    // The array an offset field points at: `count` elements of `element` bytes inside the blob and
    // aligned for them; null when it is not (or for no elements).
    const void* Resolve(const int64_t* field, uint64_t count, size_t element, size_t alignment, bool& ok) const
    {
        // With no elements the offset is not even read, and ok stays as it was.
        if (count == 0)
            return nullptr;
        const uint8_t* at = reinterpret_cast<const uint8_t*>(field);
        const int64_t fieldOffset = at - begin;
        // Relative to the field's own address: a field at blob offset 8 holding 80 points at
        // offset 88, the first byte after the head.
        const int64_t value = *field;
        // The target's offset in the blob, without overflowing.
        if ((value > 0 && value > static_cast<int64_t>(size)) || (value < 0 && value < -fieldOffset))
            return Fail(ok);
        const uint64_t target = static_cast<uint64_t>(fieldOffset + value);
        // Dividing the room left avoids an overflow in count * element: with 100 bytes left and
        // 40-byte elements, 2 fit and a count of 3 fails. Alignment is tested on the real address,
        // not on the offset.
        if (target > size || count > (size - target) / element || (reinterpret_cast<uintptr_t>(begin) + target) % alignment != 0)
            return Fail(ok);
        return begin + target;
    }

    // From `at`, `count` consecutive terminated strings inside the blob, into `out`.
    bool Strings(const int64_t* field, uint32_t count, const char** out) const
    {
        if (count == 0)
            return true;
        bool ok = true;
        // Asks for a single byte, as the strings' total length is not known; the loop below bounds
        // the rest.
        const char* at = static_cast<const char*>(Resolve(field, 1, 1, 1, ok));
        if (!ok || at == nullptr)
            return false;
        const char* end = reinterpret_cast<const char*>(begin + size);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The search stops at the blob's end, so a string without a terminator is refused. The
            // bytes "A", 0, "Bc", 0 give two names, at offsets 0 and 2.
            const void* nul = memchr(at, '\0', static_cast<size_t>(end - at));
            if (nul == nullptr)
                return false;
            out[i] = at;
            at = static_cast<const char*>(nul) + 1;
            // A further name needs at least one byte. The last one may end exactly at the blob's
            // end.
            if (i + 1 < count && at >= end)
                return false;
        }
        return true;
    }

    static const void* Fail(bool& ok)
    {
        // Nothing in Blob sets the flag back to true, so one flag can gather the outcome of
        // several Resolve calls.
        ok = false;
        return nullptr;
    }
};

template<class T>
T* NewTable(uint32_t count)
{
    if (count == 0)
        return nullptr;
    T* table = static_cast<T*>(AllocateLabelled(sizeof(T) * count, alignof(T) < 8 ? 8 : alignof(T), kMemAudio, 0, __FILE__, __LINE__));
    // Entries not filled yet read as null, also when the reader stops halfway.
    memset(table, 0, sizeof(T) * count);
    return table;
}

bool Refuse(std::string* error, const char* reason)
{
    // The caller may pass null when it does not want the reason.
    if (error != nullptr)
        *error = reason;
    return false;
}

bool IndexOrNone(uint32_t index, uint32_t count) { return index == kMixerNoIndex || index < count; }
}

const float* AudioMixerConstantView::SnapshotValues(uint32_t snapshot) const
{
    const AudioMixerSnapshotConstant& s = snapshots[snapshot];
    // Same self-relative step as Blob::Resolve, from the address of the field. The index must be
    // below snapshotCount, and the result holds parameterCount floats.
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(&s.values) + s.values);
}

const uint32_t* AudioMixerConstantView::OverrideTypes(uint32_t snapshot) const
{
    const AudioMixerSnapshotConstant& s = snapshots[snapshot];
    // Holds overrideCount entries, as does the array from OverrideParameters; with a count of 0
    // the offset was never checked and the pointer must not be read.
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(&s.overrideInterpolationTypes) + s.overrideInterpolationTypes);
}

const uint32_t* AudioMixerConstantView::OverrideParameters(uint32_t snapshot) const
{
    const AudioMixerSnapshotConstant& s = snapshots[snapshot];
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(&s.overrideParameterIndices) + s.overrideParameterIndices);
}

const char* AudioMixerConstantView::EffectName(uint32_t effect) const
{
    const int32_t type = effects[effect].type;
    // Type 1002 gives name 2, while 0 and 1000 both give name 0. Other types become kMixerNoIndex,
    // which is never below the name count, and so yield null.
    const uint32_t k = type >= 1000 ? static_cast<uint32_t>(type - 1000) : type == 0 ? 0 : kMixerNoIndex;
    return k < effectNameCount ? effectNames[k] : nullptr;
}

bool ReadAudioMixerConstant(const void* data, size_t size, AudioMixerConstantView& view, std::string* error)
{
    // Overwrites the view without freeing its tables, so a view that was filled before must go
    // through FreeAudioMixerView first.
    view = AudioMixerConstantView();
    if (data == nullptr || size < sizeof(AudioMixerConstant) || reinterpret_cast<uintptr_t>(data) % 8 != 0)
        return Refuse(error, "the constant is shorter than its head or misaligned");
    const Blob blob{static_cast<const uint8_t*>(data), size};
    const AudioMixerConstant& c = *static_cast<const AudioMixerConstant*>(data);
    view.head = &c;
    bool ok = true;
    view.groupCount = c.groupCount;
    view.groups = static_cast<const AudioMixerGroupConstant*>(blob.Resolve(&c.groups, c.groupCount, sizeof(AudioMixerGroupConstant), 4, ok));
    view.groupGUIDs = static_cast<const AudioMixerGUID*>(blob.Resolve(&c.groupGUIDs, c.groupCount, sizeof(AudioMixerGUID), 4, ok));
    view.effectCount = c.effectCount;
    view.effects = static_cast<const AudioMixerEffectConstant*>(blob.Resolve(&c.effects, c.effectCount, sizeof(AudioMixerEffectConstant), 8, ok));
    view.snapshotCount = c.snapshotCount;
    view.snapshots = static_cast<const AudioMixerSnapshotConstant*>(blob.Resolve(&c.snapshots, c.snapshotCount, sizeof(AudioMixerSnapshotConstant), 8, ok));
    view.exposedParameterCount = c.exposedParameterCount;
    view.exposedParameters = static_cast<const uint32_t*>(blob.Resolve(&c.exposedParameterIndices, c.exposedParameterCount, 4, 4, ok));
    view.sideChainBufferCount = c.sideChainBufferCount;
    // Tested once for all the arrays above, before any of them is read. It also bounds the counts
    // by the blob's size, and with them the tables allocated below.
    if (!ok)
        return Refuse(error, "an array lies outside the constant");
    // Must come before snapshots[0] is read for the parameter count.
    if (c.groupCount == 0 || c.snapshotCount == 0)
        return Refuse(error, "the constant has no master group or no snapshot");
    if (c.sideChainBufferCount > c.effectCount)
        return Refuse(error, "more side-chain buffers than effects");
    // Every snapshot holds one value per parameter.
    view.parameterCount = view.snapshots[0].valueCount;
    for (uint32_t s = 0; s < c.snapshotCount; ++s)
    {
        const AudioMixerSnapshotConstant& snapshot = view.snapshots[s];
        if (snapshot.valueCount != view.parameterCount)
            return Refuse(error, "a snapshot's value count differs from the first's");
        // Called for the check alone; SnapshotValues works out the pointer again when it is
        // needed.
        blob.Resolve(&snapshot.values, snapshot.valueCount, 4, 4, ok);
        const uint32_t* types = static_cast<const uint32_t*>(blob.Resolve(&snapshot.overrideInterpolationTypes, snapshot.overrideCount, 4, 4, ok));
        const uint32_t* indices = static_cast<const uint32_t*>(blob.Resolve(&snapshot.overrideParameterIndices, snapshot.overrideCount, 4, 4, ok));
        if (!ok)
            return Refuse(error, "a snapshot's array lies outside the constant");
        (void)types;
        for (uint32_t i = 0; i < snapshot.overrideCount; ++i)
        {
            if (indices[i] >= view.parameterCount)
                return Refuse(error, "a snapshot override names a parameter out of range");
        }
    }
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        const AudioMixerGroupConstant& group = view.groups[g];
        // Only the master group has no parent; a parent comes before its children.
        if ((g == 0) != (group.parentIndex == -1) || (g != 0 && (group.parentIndex < 0 || static_cast<uint32_t>(group.parentIndex) >= g)))
            return Refuse(error, "a group's parent is out of range");
        // Group 0 always exists, so a constant whose snapshots hold no values is refused here.
        if (group.volumeParameter >= view.parameterCount || group.pitchParameter >= view.parameterCount)
            return Refuse(error, "a group's parameter is out of range");
    }
    for (uint32_t i = 0; i < c.exposedParameterCount; ++i)
    {
        if (view.exposedParameters[i] >= view.parameterCount)
            return Refuse(error, "an exposed parameter is out of range");
    }
    uint32_t names = 0;
    const uint32_t** parameters = NewTable<const uint32_t*>(c.effectCount);
    // Stored in the view before the loop fills it, so that FreeAudioMixerView can free the table
    // after a refusal.
    view.effectParameters = parameters;
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const AudioMixerEffectConstant& effect = view.effects[e];
        if (effect.groupIndex >= c.groupCount || !IndexOrNone(effect.sendTargetEffect, c.effectCount) ||
            !IndexOrNone(effect.wetLevelParameter, view.parameterCount) || !IndexOrNone(effect.dryLevelReferenceEffect, c.effectCount))
            return Refuse(error, "an effect's index is out of range");
        // An effect without parameters gets null here, and the loop below does not run.
        parameters[e] = static_cast<const uint32_t*>(blob.Resolve(&effect.parameterIndices, effect.parameterCount, 4, 4, ok));
        if (!ok)
            return Refuse(error, "an effect's parameters lie outside the constant");
        for (uint32_t i = 0; i < effect.parameterCount; ++i)
        {
            if (parameters[e][i] >= view.parameterCount)
                return Refuse(error, "an effect parameter is out of range");
        }
        // Keeps the highest name index plus one: types 1000 and 1003 need 4 names, including two
        // that no effect uses, because the strings are packed in order. Type 0 needs at least one.
        if (effect.type >= 1000 && static_cast<uint32_t>(effect.type - 1000) + 1 > names)
            names = static_cast<uint32_t>(effect.type - 1000) + 1;
        else if (effect.type == 0 && names == 0)
            names = 1;
    }
    const char** groupNames = NewTable<const char*>(c.groupCount);
    view.groupNames = groupNames;
    if (!blob.Strings(&c.groupNames, c.groupCount, groupNames))
        return Refuse(error, "the group names run past the constant");
    // Plug-in effect names are counted by the effects that use them (bounded by the blob).
    if (names > size)
        return Refuse(error, "a plug-in effect names a string past the constant");
    const char** effectNames = NewTable<const char*>(names);
    view.effectNames = effectNames;
    view.effectNameCount = names;
    // With no plug-in effects the count is 0 and the name offset is not read.
    if (!blob.Strings(&c.effectNames, names, effectNames))
        return Refuse(error, "the effect names run past the constant");
    return true;
}

void FreeAudioMixerView(AudioMixerConstantView& view)
{
    // Frees the pointer tables only; the blob stays with its owner. The casts drop the const that
    // the view adds for its readers.
    FreeLabelled(const_cast<const uint32_t**>(view.effectParameters), kMemAudio);
    FreeLabelled(const_cast<const char**>(view.groupNames), kMemAudio);
    FreeLabelled(const_cast<const char**>(view.effectNames), kMemAudio);
    // Clears the pointers, so that a second call does not free the same tables again.
    view = AudioMixerConstantView();
}
