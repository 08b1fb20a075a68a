/*
 * Turns a plan of plain vectors into one self-contained block of bytes that tests can read as an
 * AudioMixerConstant. BuildMixerConstant leaves room for the head, appends the arrays one after
 * another and notes where each offset field and its array lie. It writes the offsets last, each as
 * the distance from the field itself to its array, so the block can be moved in memory. The result
 * is a MixerConstantBlob, whose bytes() and head() give tests write access. Nothing in the plan is
 * checked, which lets a test describe a wrong mixer as easily as a right one.
 */
#pragma once

// Mixer constants written for tests: the head, then every array 8-byte aligned, each reached
// through its offset field. Tests damage the result to see it refused.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerConstant.h"

struct MixerGroupPlan
{
    int32_t parent;
    uint32_t volume;
    uint32_t pitch;
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
    std::string name = "Group";
    AudioMixerGUID guid{};
};

struct MixerEffectPlan
{
    int32_t type;
    uint32_t group;
    // These three stay at kMixerNoIndex unless a plan sets them, so an effect that names no other
    // effect or parameter needs only its type and group.
    uint32_t sendTarget = kMixerNoIndex;
    uint32_t wetLevel = kMixerNoIndex;
    uint32_t dryReference = kMixerNoIndex;
    bool bypass = false;
    std::vector<uint32_t> parameters = {};
};

struct MixerSnapshotPlan
{
    std::vector<float> values = {};
    uint32_t interpolation = 0;
    std::vector<uint32_t> overrideTypes = {};
    // Its length alone becomes overrideCount, so overrideTypes needs as many entries for a
    // consistent snapshot.
    std::vector<uint32_t> overrideParameters = {};
};

struct MixerConstantPlan
{
    std::vector<MixerGroupPlan> groups;
    std::vector<MixerEffectPlan> effects;
    std::vector<MixerSnapshotPlan> snapshots;
    std::vector<uint32_t> exposed;
    // Written as given. The number of names is neither stored nor compared with the number of
    // effects.
    std::vector<std::string> effectNames;
    uint32_t sideChainBuffers = 0;
};

// The blob, in 8-byte words so that it is aligned.
struct MixerConstantBlob
{
    std::vector<uint64_t> words;
    // In bytes, padding included, and so a multiple of 8.
    size_t size = 0;

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    const void* data() const { return words.data(); }
    // The reference points into words and is lost when that vector grows or the blob goes away.
    AudioMixerConstant& head() { return *reinterpret_cast<AudioMixerConstant*>(words.data()); }
};

inline MixerConstantBlob BuildMixerConstant(const MixerConstantPlan& plan)
{
    // The first bytes are held for the head as zeros, since its counts and offsets go in at the
    // end.
    std::vector<uint8_t> out(sizeof(AudioMixerConstant), 0);
    auto align = [&out] {
        while (out.size() % 8 != 0)
            out.push_back(0);
    };
    // Returns a position, not a pointer, because a later insert may move the buffer. With 100
    // bytes written, the padding brings it to 104 and 104 is returned. An empty array adds no
    // bytes of its own but still gets an aligned position.
    auto append = [&](const void* data, size_t size) {
        align();
        const size_t at = out.size();
        out.insert(out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return at;
    };
    // Offsets are written once every array has its place.
    struct Link
    {
        size_t field;
        size_t target;
    };
    std::vector<Link> links;
    AudioMixerConstant head = {};
    head.groupCount = static_cast<uint32_t>(plan.groups.size());
    head.effectCount = static_cast<uint32_t>(plan.effects.size());
    head.snapshotCount = static_cast<uint32_t>(plan.snapshots.size());
    head.sideChainBufferCount = plan.sideChainBuffers;
    head.exposedParameterCount = static_cast<uint32_t>(plan.exposed.size());
    std::vector<AudioMixerGroupConstant> groups;
    std::vector<AudioMixerGUID> guids;
    std::string names;
    for (const MixerGroupPlan& g : plan.groups)
    {
        groups.push_back({g.parent, g.volume, g.pitch, uint8_t(g.mute), uint8_t(g.solo), uint8_t(g.bypassEffects), 0});
        guids.push_back(g.guid);
        names += g.name;
        names.push_back('\0');
    }
    links.push_back({offsetof(AudioMixerConstant, groups), append(groups.data(), groups.size() * sizeof(groups[0]))});
    links.push_back({offsetof(AudioMixerConstant, groupGUIDs), append(guids.data(), guids.size() * sizeof(guids[0]))});
    // The whole effect array is laid down as zeros first so that its entries stay next to each
    // other. The parameter lists appended in the loop then land behind it.
    const size_t effectsAt = append(std::vector<uint8_t>(plan.effects.size() * sizeof(AudioMixerEffectConstant)).data(), plan.effects.size() * sizeof(AudioMixerEffectConstant));
    links.push_back({offsetof(AudioMixerConstant, effects), effectsAt});
    for (size_t e = 0; e < plan.effects.size(); ++e)
    {
        const MixerEffectPlan& s = plan.effects[e];
        AudioMixerEffectConstant effect = {};
        effect.type = s.type;
        effect.groupIndex = s.group;
        effect.sendTargetEffect = s.sendTarget;
        effect.wetLevelParameter = s.wetLevel;
        effect.dryLevelReferenceEffect = s.dryReference;
        effect.bypass = s.bypass ? 1 : 0;
        effect.parameterCount = static_cast<uint32_t>(s.parameters.size());
        // The address is worked out anew for each effect, since the append below may have moved
        // the buffer in the round before.
        memcpy(out.data() + effectsAt + e * sizeof(effect), &effect, sizeof(effect));
        links.push_back({effectsAt + e * sizeof(effect) + offsetof(AudioMixerEffectConstant, parameterIndices), append(s.parameters.data(), s.parameters.size() * 4)});
    }
    const size_t snapshotsAt =
        append(std::vector<uint8_t>(plan.snapshots.size() * sizeof(AudioMixerSnapshotConstant)).data(), plan.snapshots.size() * sizeof(AudioMixerSnapshotConstant));
    links.push_back({offsetof(AudioMixerConstant, snapshots), snapshotsAt});
    for (size_t i = 0; i < plan.snapshots.size(); ++i)
    {
        const MixerSnapshotPlan& s = plan.snapshots[i];
        AudioMixerSnapshotConstant snapshot = {};
        snapshot.valueCount = static_cast<uint32_t>(s.values.size());
        snapshot.interpolationType = s.interpolation;
        snapshot.overrideCount = static_cast<uint32_t>(s.overrideParameters.size());
        const size_t at = snapshotsAt + i * sizeof(snapshot);
        memcpy(out.data() + at, &snapshot, sizeof(snapshot));
        links.push_back({at + offsetof(AudioMixerSnapshotConstant, values), append(s.values.data(), s.values.size() * 4)});
        links.push_back({at + offsetof(AudioMixerSnapshotConstant, overrideInterpolationTypes), append(s.overrideTypes.data(), s.overrideTypes.size() * 4)});
        links.push_back({at + offsetof(AudioMixerSnapshotConstant, overrideParameterIndices), append(s.overrideParameters.data(), s.overrideParameters.size() * 4)});
    }
    links.push_back({offsetof(AudioMixerConstant, groupNames), append(names.data(), names.size())});
    std::string effectNames;
    for (const std::string& name : plan.effectNames)
    {
        effectNames += name;
        effectNames.push_back('\0');
    }
    links.push_back({offsetof(AudioMixerConstant, effectNames), append(effectNames.data(), effectNames.size())});
    links.push_back({offsetof(AudioMixerConstant, exposedParameterIndices), append(plan.exposed.data(), plan.exposed.size() * 4)});
    align();
    // Must come before the links: this head still has zero offsets and would wipe out any already
    // written.
    memcpy(out.data(), &head, sizeof(head));
    for (const Link& link : links)
    {
        // A field at byte 40 whose array starts at byte 200 gets 160. The copy is 8 bytes wide, so
        // every linked field has to be a 64-bit one.
        const int64_t offset = static_cast<int64_t>(link.target) - static_cast<int64_t>(link.field);
        memcpy(out.data() + link.field, &offset, sizeof(offset));
    }
    MixerConstantBlob blob;
    blob.size = out.size();
    // The division leaves no remainder because align() ran after the last array.
    blob.words.resize(out.size() / 8);
    memcpy(blob.words.data(), out.data(), out.size());
    return blob;
}
