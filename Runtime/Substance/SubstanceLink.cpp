// PackSubstances: the materials queued since the last pack linked by the procedural-graph kit into
// one package.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Substance/SubstanceUIDs.h"

namespace
{
using ProceduralGraphs::ChannelShuffle;

// Marks an input the linked package does not list; the search in PackSubstances counts up from 0.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

void LogForMaterial(const char* message, int32_t materialInstanceID)
{
    ErrorStringObject(message, materialInstanceID);
}

// A broken record is passed over by later packs, and ComputeMaterial returns at once for it. The
// other flags are kept.
void Break(ProceduralMaterialData* record)
{
    record->flags |= kProceduralBroken;
}

// The kit takes a plain function, so the system travels as the user pointer given to
// LinkerContextSetCallback.
void CollisionThunk(void* user, uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
    static_cast<SubstanceSystem*>(user)->UidCollisionCallback(kind, oldUID, newUID);
}

// Formats without an entry give 0. Format 5 is one of them; its channel order is made by the
// shuffle in ShuffleOutputs instead.
int32_t KitFormat(int32_t uploadFormat)
{
    switch (uploadFormat)
    {
    case 10: return 1;
    case 12: return 17;
    case 32:
    case 33: return 7;
    case 34: return 11;
    default: return 0;
    }
}
}  // namespace

// The kit renames a uid that is already taken in the link, and this carries the new name into the
// record being packed. Outputs are found by their high UID, which never changes here: high 100
// renamed to 205 keeps high 100 and gets low 205. Without a current record the call does nothing.
void SubstanceSystem::UidCollisionCallback(uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterialData* record = m_CollisionRecord;
    if (record == nullptr)
        return;
    if (kind == 0)
    {
        for (SubstanceOutput& output : record->outputs)
        {
            if (SubstanceHighUID(output.textureUID) == oldUID)
                SubstanceSetLowUID(output.textureUID, newUID);
            // The alpha source is renamed too, or the output would take its alpha from the earlier
            // copy that kept the old id.
            if (SubstanceHighUID(output.alphaSourceUID) == oldUID)
                SubstanceSetLowUID(output.alphaSourceUID, newUID);
        }
    }
    else if (kind == 1)
    {
        // Inputs have no high and low halves, so the match is on the current identifier and stops
        // at the first one; internalIdentifier keeps the original.
        for (SubstanceInput& input : record->inputs)
            if (input.currentIdentifier == oldUID)
            {
                input.currentIdentifier = newUID;
                break;
            }
    }
}

// Tells the linker how to build each output's four channels and takes back the id of the formatted
// result. It stops at the first kit error, leaving the outputs before it already changed;
// PackSubstances then breaks the record.
int SubstanceSystem::ShuffleOutputs(SubstanceKitCalls::LinkerHandle* handle, std::vector<SubstanceOutput>& outputs, std::vector<SubstanceInput>& inputs)
{
    for (SubstanceOutput& output : outputs)
    {
        const uint32_t current = SubstanceLowUID(output.textureUID);
        // Kept because the low UID is overwritten below, while PackSubstances selects outputs by
        // the id from before formatting.
        output.selectionUID = current;
        ChannelShuffle shuffle{};
        // Starts as the identity: each channel reads the same channel of its own output over the
        // range 0 to 1.
        for (uint32_t c = 0; c < 4; ++c)
            shuffle.channels[c] = ProceduralGraphs::ChannelEntry{current, c, 0.0f, 1.0f};
        if (output.encoding == 3)
        {
            // The first three channels all read channel 1 with the range turned round, so 0.25
            // comes out as 0.75, and the last reads channel 0 unchanged.
            shuffle.customFlag = 1;
            for (int c = 0; c < 3; ++c)
                shuffle.channels[c] = ProceduralGraphs::ChannelEntry{current, 1, 1.0f, 0.0f};
            shuffle.channels[3] = ProceduralGraphs::ChannelEntry{current, 0, 0.0f, 1.0f};
        }
        else if (output.encoding == 4)
        {
            shuffle.customFlag = 1;
            shuffle.channels[1].rangeFrom = 1.0f;
            shuffle.channels[1].rangeTo = 0.0f;
        }
        else
        {
            // Alpha comes from another output only if a source is set and its uid is not 0;
            // otherwise the output supplies its own. The source is named by alphaSourceUID, which
            // formatting leaves alone, so the order of the outputs does not matter.
            const bool alphaSource = output.alphaSource != 0 && SubstanceLowUID(output.alphaSourceUID) != 0;
            shuffle.channels[3].outputUID = alphaSource ? SubstanceLowUID(output.alphaSourceUID) : current;
            shuffle.channels[3].channel = output.alphaSourceIsGrayscale ? 0 : 3;
            if (output.alphaSourceIsInverted)
            {
                shuffle.customFlag = 1;
                shuffle.channels[3].rangeFrom = 1.0f;
                shuffle.channels[3].rangeTo = 0.0f;
            }
        }
        if (output.uploadFormat == 5)
        {
            // ARGB: alpha first.
            const ProceduralGraphs::ChannelEntry rgba[4] = {shuffle.channels[0], shuffle.channels[1], shuffle.channels[2], shuffle.channels[3]};
            // Read from the copy, since moving the entries in place would overwrite some before
            // they were used.
            shuffle.channels[0] = rgba[3];
            shuffle.channels[1] = rgba[0];
            shuffle.channels[2] = rgba[1];
            shuffle.channels[3] = rgba[2];
        }
        uint32_t result = 0;
        const int error = m_Calls->LinkerHandleSetOutputFormat(handle, &result, static_cast<uint32_t>(KitFormat(output.uploadFormat)),
                                                                static_cast<uint32_t>(output.mipmaps), ProceduralGraphs::kOutputKindFormatted, shuffle);
        if (error != 0)
            return error;
        // This is the id that SelectOutputs passes to the kit and OnKitOutput looks up; the high
        // UID stays as it was.
        SubstanceSetLowUID(output.textureUID, result);
        // An input that alters the alpha source alters this output as well. If an input lists 100,
        // and output 200 takes its alpha from 100, the input then lists both, and ApplyInputs
        // marks both for rendering.
        if (output.alphaSource != 0)
            for (SubstanceInput& input : inputs)
                if (SetHolds(input.alteredTexturesUID, SubstanceHighUID(output.alphaSourceUID)))
                    SetInsert(input.alteredTexturesUID, SubstanceHighUID(output.textureUID));
    }
    return 0;
}

// Works in stages: push and format each record, select outputs, link once, open the handle, then
// match inputs to indices. A fault in one record breaks that record alone, while a fault in a
// shared step breaks all records still in the link. Every exit after the linker is created must
// release it, and once archives may have been pushed, clear them too.
void SubstanceSystem::PackSubstances(std::vector<ProceduralMaterialData*>& list)
{
    if (list.empty())
        return;
    SubstanceKitCalls& kit = *m_Calls;
    SubstanceKitCalls::LinkerContext* context = nullptr;
    SubstanceKitCalls::LinkerHandle* linker = nullptr;
    // The handle goes before the context it was made from. Null checks let this run after a partly
    // failed setup.
    auto releaseLinker = [&] {
        if (linker != nullptr)
            kit.LinkerHandleRelease(linker);
        if (context != nullptr)
            kit.LinkerContextRelease(context);
        linker = nullptr;
        context = nullptr;
    };
    // Pushed flags and prototype sets hold for one link only, failed or not.
    auto clearArchives = [&] {
        for (ProceduralMaterialData* record : list)
            if (record->archiveData != nullptr)
            {
                record->archiveData->pushed = false;
                record->archiveData->prototypes.clear();
            }
    };
    if (kit.LinkerContextCreate(&context, ProceduralGraphs::kInterfaceVersion, ProceduralGraphs::kPlatform) != 0 ||
        kit.LinkerContextSetCallback(context, ProceduralGraphs::kCallbackUidCollision, &CollisionThunk, this) != 0 ||
        kit.LinkerHandleCreate(&linker, context) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        for (ProceduralMaterialData* record : list)
            Break(record);
        releaseLinker();
        return;
    }

    std::vector<ProceduralMaterialData*> linked;
    for (ProceduralMaterialData* record : list)
    {
        // Such records are left out of the link without being marked broken.
        if ((record->flags & kProceduralBroken) != 0 || record->loadingBehavior == 3)
            continue;
        // Set before any push, so that UidCollisionCallback knows whose ids to rename.
        m_CollisionRecord = record;
        // Each pack starts again from the original ids; otherwise the renamed or formatted ids of
        // an earlier link would be carried into this one.
        for (SubstanceOutput& output : record->outputs)
            SubstanceSetLowUID(output.textureUID, SubstanceHighUID(output.textureUID));
        SubstanceArchiveData* archive = record->archiveData;
        const uint8_t* assembly = archive != nullptr ? archive->assembly.data() : nullptr;
        const uint32_t assemblyLength = archive != nullptr ? static_cast<uint32_t>(archive->assembly.size()) : 0;
        // A zero identifier means the input uids are not known yet. The assembly is linked by
        // itself, with no collision callback and nothing else to clash with, and the uids are read
        // from a temporary handle at each input's stored index.
        if (!record->inputs.empty() && record->inputs[0].internalIdentifier == 0)
        {
            SubstanceKitCalls::LinkerContext* learnContext = nullptr;
            SubstanceKitCalls::LinkerHandle* learnLinker = nullptr;
            const uint8_t* data = nullptr;
            size_t length = 0;
            // The chain stops at the first failure, so either pointer may still be null; the
            // releases below test each one.
            const bool ok = kit.LinkerContextCreate(&learnContext, ProceduralGraphs::kInterfaceVersion, ProceduralGraphs::kPlatform) == 0 &&
                            kit.LinkerHandleCreate(&learnLinker, learnContext) == 0 && kit.LinkerHandlePushAssemblyMemory(learnLinker, assembly, assemblyLength) == 0 &&
                            kit.LinkerHandleLink(learnLinker, &data, &length) == 0;
            if (ok)
            {
                SubstanceKitCalls::Handle* temporary = nullptr;
                if (kit.HandleInit(&temporary, KitContext(), data, length) == 0)
                {
                    for (SubstanceInput& input : record->inputs)
                    {
                        uint32_t uid = 0, type = 0;
                        if (kit.HandleGetInputDesc(temporary, input.internalIndex, &uid, &type) == 0)
                            input.internalIdentifier = uid;
                    }
                    // Released before the linker, whose linked bytes it was opened on.
                    kit.HandleRelease(temporary);
                }
            }
            if (learnLinker != nullptr)
                kit.LinkerHandleRelease(learnLinker);
            if (learnContext != nullptr)
                kit.LinkerContextRelease(learnContext);
            if (!ok)
            {
                LogForMaterial("Failed to initialize substance linker", record->materialInstanceID);
                Break(record);
                continue;
            }
        }
        // Both resets come before the push, so that renames reported from then on are not undone.
        for (SubstanceInput& input : record->inputs)
            input.currentIdentifier = input.internalIdentifier;
        for (SubstanceOutput& output : record->outputs)
            SubstanceSetLowUID(output.alphaSourceUID, SubstanceHighUID(output.alphaSourceUID));
        // An archive is pushed once and shared by its different prototypes, but a repeated
        // prototype needs a fresh push to get ids of its own. For records X, Y, X from one
        // archive, the first X pushes, Y shares that push, and the second X pushes again.
        if (archive == nullptr || !archive->pushed ||
            std::find(archive->prototypes.begin(), archive->prototypes.end(), record->prototypeName) != archive->prototypes.end())
        {
            if (archive == nullptr || kit.LinkerHandlePushAssemblyMemory(linker, assembly, assemblyLength) != 0)
            {
                LogForMaterial("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", record->materialInstanceID);
                Break(record);
                continue;
            }
            archive->pushed = true;
        }
        archive->prototypes.push_back(record->prototypeName);
        // Must follow the push, because the channel entries use the low UIDs as the collision
        // callback left them.
        const int error = ShuffleOutputs(linker, record->outputs, record->inputs);
        if (error != 0)
        {
            char message[96];
            std::snprintf(message, sizeof(message), "Failed to pack substance (ShuffleOutputs, %d)", error);
            ErrorString(message);
            Break(record);
            continue;
        }
        if ((record->flags & kProceduralBakeSystemInputs) != 0)
        {
            // Uses the current identifier, so a renamed input is fixed in this record's own copy
            // of the graph. ApplyInputs leaves these inputs out later.
            for (const SubstanceInput& input : record->inputs)
            {
                if (!IsSubstanceSystemInput(input.name))
                    continue;
                int32_t values[4];
                for (int k = 0; k < 4; ++k)
                    values[k] = static_cast<int32_t>(input.value.scalar[k]);
                if (kit.LinkerHandleSetConstantInput(linker, input.currentIdentifier, values) != 0)
                    break;
            }
        }
        linked.push_back(record);
    }
    // From here on no record is current, and a late collision report is ignored.
    m_CollisionRecord = nullptr;

    // Empties the selection so that the link holds only what is selected below.
    if (!linked.empty() && kit.LinkerHandleSelectOutputs(linker, ProceduralGraphs::kSelectClear, 0) != 0)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        for (ProceduralMaterialData* record : linked)
            Break(record);
        clearArchives();
        releaseLinker();
        return;
    }
    // Goes backwards because a failing record is erased on the spot: with three records, removing
    // index 1 shifts only index 2, which is already done. The break leaves the output loop before
    // the erased slot is read again.
    for (size_t i = linked.size(); i-- > 0;)
    {
        ProceduralMaterialData* record = linked[i];
        for (const SubstanceOutput& output : record->outputs)
        {
            const int error = kit.LinkerHandleSelectOutputs(linker, ProceduralGraphs::kSelectOutput, output.selectionUID);
            if (error != 0)
            {
                char message[96];
                std::snprintf(message, sizeof(message), "Failed to pack substance (Substance_Linker_Select_Select, %d)", error);
                ErrorString(message);
                Break(record);
                linked.erase(linked.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (linked.empty())
    {
        clearArchives();
        releaseLinker();
        return;
    }

    SubstanceLinkedPackage* package = PALVO_NEW(SubstanceLinkedPackage, kMemSubstance);
    // Linked data is stored under one prototype name, so it is kept only when the link holds a
    // single record; with two or more, the flag has no effect.
    const bool keepLink = linked.size() == 1 && (linked[0]->flags & kProceduralKeepLink) != 0 && linked[0]->archiveData != nullptr;
    // Bytes kept from an earlier pack make the link unnecessary, in which case data stays null and
    // must not be read.
    const bool kept = keepLink && linked[0]->archiveData->HasLinkedData(linked[0]->prototypeName);
    const uint8_t* data = nullptr;
    size_t length = 0;
    if (!kept && kit.LinkerHandleLink(linker, &data, &length) != 0)
    {
        LogForMaterial("Failed to pack substances (substanceLinkerHandleLink)", linked[0]->materialInstanceID);
        for (ProceduralMaterialData* record : linked)
            Break(record);
        clearArchives();
        releaseLinker();
        package->Release();
        return;
    }
    bool fromArchive = false;
    if (keepLink)
    {
        SubstanceArchiveData& archive = *linked[0]->archiveData;
        if (kept || archive.SaveLinkedData(linked[0]->prototypeName, data, length))
        {
            // The package points straight into the archive's vector without copying, so that
            // vector must stay unchanged for as long as the package uses it.
            const std::vector<uint8_t>& bytes = *archive.GetLinkedData(linked[0]->prototypeName);
            package->linkedData = const_cast<uint8_t*>(bytes.data());
            package->linkedLength = bytes.size();
            fromArchive = true;
        }
        else
        {
            // Failing to save is only a warning; fromArchive stays false and the package gets its
            // own copy below.
            char message[256];
            std::snprintf(message, sizeof(message), "Failed to save SBSBIN data for material %s", linked[0]->prototypeName.c_str());
            WarningString(message);
        }
    }
    if (!fromArchive)
    {
        // The copy outlives the linker, which is released shortly after. An empty link still asks
        // for one byte, so null can only mean that memory ran out.
        void* copy = AllocateLabelled(length != 0 ? length : 1, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (copy == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            for (ProceduralMaterialData* record : linked)
                Break(record);
            clearArchives();
            releaseLinker();
            package->Release();
            return;
        }
        if (length != 0)
            std::memcpy(copy, data, length);
        package->linkedData = copy;
        package->linkedLength = length;
    }
    // The linker can go now, since the bytes are in the archive or in the copy.
    clearArchives();
    releaseLinker();

    SubstanceKitCalls::Handle* handle = nullptr;
    // Opened on the package's bytes, not on data, which came from the linker just released.
    if (kit.HandleInit(&handle, KitContext(), static_cast<const uint8_t*>(package->linkedData), package->linkedLength) != 0)
    {
        LogForMaterial("Failed to pack substances (substanceHandleInit)", linked[0]->materialInstanceID);
        for (ProceduralMaterialData* record : linked)
            Break(record);
        // Must be set before the release, because the bytes belong to the archive and not to the
        // package.
        if (fromArchive)
            package->dataOwnedByArchive = true;
        package->Release();
        return;
    }
    package->handle = handle;
    for (ProceduralMaterialData* record : linked)
    {
        bool missing = false;
        for (SubstanceInput& input : record->inputs)
        {
            // Indices differ from link to link, so each input is looked up again by its current
            // identifier. If the package lists uids 11, 12 and 15, an input with 15 gets index 2;
            // the walk ends when the kit refuses an index.
            input.internalIndex = kNoIndex;
            for (uint32_t index = 0;; ++index)
            {
                uint32_t uid = 0, type = 0;
                if (kit.HandleGetInputDesc(handle, index, &uid, &type) != 0)
                    break;
                if (uid == input.currentIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            }
            // A baked system input may be absent, as it became a constant in the link. Any other
            // missing input breaks the record, which then gets no package, while the rest carry
            // on.
            if (input.internalIndex == kNoIndex && !((record->flags & kProceduralBakeSystemInputs) != 0 && IsSubstanceSystemInput(input.name)))
            {
                LogForMaterial("Failed to pack substances (SubstanceInputDesc)", record->materialInstanceID);
                Break(record);
                missing = true;
                break;
            }
        }
        if (missing)
            continue;
        if ((record->flags & kProceduralKeepLink) != 0 && fromArchive)
            package->dataOwnedByArchive = true;
        // Reached only with all needed inputs matched, so a record marked as linked has a package
        // and usable indices.
        record->SetPackage(package);
        package->linkedMaterials.fetch_add(1);
        record->flags |= kProceduralLinked;
    }
    // Repeated for the case where the only record lacked an input and left the loop early; the
    // mark has to be in place before the release below.
    if (fromArchive)
        package->dataOwnedByArchive = true;
    package->Release();
}
