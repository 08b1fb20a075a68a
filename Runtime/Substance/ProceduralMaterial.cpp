/*
 * Keeps a material whose textures are computed from a substance archive: it stores inputs and
 * texture references, derives the working record m_Data from them and queues work with the
 * substance system. Loading runs Transfer, then OnAfterLoad, which refreshes the record before it
 * queues anything. Setting an input only stores and marks the value; RebuildTextures must follow
 * to queue the generation. CopyDataTo hands out a copy of the record and ApplyData takes one back
 * without losing the input values held at that moment. Package and archive data are shared between
 * records by reference count.
 */
#include "Runtime/Substance/ProceduralMaterial.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D.h"

PALVO_IMPLEMENT_CLASS(ProceduralMaterial)
PALVO_IMPLEMENT_TRANSFERS(ProceduralMaterial)

int SubstanceComponentCount(int32_t internalType)
{
    // Types 0 to 3 hold one to four floats, types 4, 8, 9 and 10 one to four integers. Others,
    // such as the texture type 5, give 0, so loops over components skip them.
    switch (internalType)
    {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 1;
    case 8: return 2;
    case 9: return 3;
    case 10: return 4;
    default: return 0;
    }
}

bool SubstanceIsIntegerType(int32_t internalType)
{
    return internalType == 4 || internalType == 8 || internalType == 9 || internalType == 10;
}

// The two counted pointers go through their setters, which release the old object and take a
// reference on the new one. Copying them as plain members would let the destructor release
// references this record never took.
ProceduralMaterialData& ProceduralMaterialData::operator=(const ProceduralMaterialData& other)
{
    if (this == &other)
        return *this;
    SetPackage(other.package);
    SetArchiveData(other.archiveData);
    materialInstanceID = other.materialInstanceID;
    prototypeName = other.prototypeName;
    flags = other.flags;
    inputs = other.inputs;
    images = other.images;
    outputs = other.outputs;
    hash = other.hash;
    loadingBehavior = other.loadingBehavior;
    return *this;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    SetPackage(nullptr);
    SetArchiveData(nullptr);
}

void ProceduralMaterialData::SetPackage(SubstanceLinkedPackage* value)
{
    // The new reference is taken before the old one is dropped. When the same package is set again
    // at a count of 1, it goes to 2 and back to 1; the other order would reach 0 first.
    if (value != nullptr)
        value->AddRef();
    if (package != nullptr)
        package->Release();
    package = value;
}

void ProceduralMaterialData::SetArchiveData(SubstanceArchiveData* value)
{
    if (value != nullptr)
        value->AddRef();
    if (archiveData != nullptr)
        archiveData->Release();
    archiveData = value;
}

void SubstanceArchiveData::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this call dropped the last
    // reference, and just one thread can see it.
    if (refCount.fetch_sub(1) == 1)
        PALVO_DELETE(this, kMemSubstance);
}

bool SubstanceArchiveData::SaveLinkedData(const std::string& name, const uint8_t* bytes, size_t length)
{
    // The first save under a name wins; a later one leaves the stored bytes alone and returns
    // false.
    if (HasLinkedData(name))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    keptLinks[name].assign(bytes, bytes + length);
    return true;
}

// Returns a pointer to the stored vector, not a copy, so the archive data must outlive its use;
// null when the name has no entry.
const std::vector<uint8_t>* SubstanceArchiveData::GetLinkedData(const std::string& name) const
{
    auto it = keptLinks.find(name);
    return it != keptLinks.end() ? &it->second : nullptr;
}

namespace
{
bool IsSystemInput(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

bool GeneratesOnLoad(int32_t behavior)
{
    // Behaviour 3 passes this test too, so OnAfterLoad also asks PlayingBaked.
    return behavior != 0 && behavior != 5;
}
}  // namespace

ProceduralMaterial::ProceduralMaterial(int32_t memoryLabel, ObjectCreationMode mode) : Material(memoryLabel, mode)
{
}

ProceduralMaterial::~ProceduralMaterial() = default;

bool ProceduralMaterial::PlayingBaked() const
{
    // Outside play mode behaviour 3 is generated like the others; in play mode its textures are
    // used as they were stored.
    return IsPlayMode() && m_Data.loadingBehavior == 3;
}

void ProceduralMaterial::SetMustApplyOnInputs()
{
    for (SubstanceInput& input : m_Data.inputs)
        input.flags |= kSubstanceInputMustApply;
}

SubstanceInput* ProceduralMaterial::FindInput(const std::string& name)
{
    // The first input of that name wins. The pointer leads into m_Data.inputs and goes stale when
    // that vector is replaced, as ApplyData does.
    for (SubstanceInput& input : m_Data.inputs)
    {
        if (input.name == name)
            return &input;
    }
    return nullptr;
}

template<class TransferFunction>
void ProceduralMaterial::TransferMaterialPart(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, StreamedWriteTransfer>)
        Material::TransferStreamedWrite(transfer);
    else if constexpr (std::is_same_v<TransferFunction, StreamedReadTransfer>)
        Material::TransferStreamedRead(transfer);
    else if constexpr (std::is_same_v<TransferFunction, StreamedReadSwappedTransfer>)
        Material::TransferStreamedReadSwapped(transfer);
    else if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        Material::TransferRemap(transfer);
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        Material::TransferTypeTree(transfer);
    else
        Material::TransferChecked(transfer);
}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    // DidReadLastField and the stored version are asked for the checked read alone, so the
    // handling of older data is compiled just for that transfer.
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    constexpr bool kRemap = std::is_same_v<TransferFunction, RemapTransfer>;
    TransferMaterialPart(transfer);
    transfer.SetVersion(3);

    bool sizeDone = false;
    if constexpr (kChecked)
    {
        // Data up to version 2 holds one size for both sides: a stored 512 gives 512 by 512. If
        // the field is absent, width and height keep their values.
        if (transfer.IsStoredVersionAtMost(2))
        {
            int32_t size = m_Width;
            transfer.Transfer(size, "m_MaximumSize");
            if (transfer.DidReadLastField())
                m_Width = m_Height = size;
            sizeDone = true;
        }
    }
    if (!sizeDone)
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    if constexpr (kChecked)
    {
        // Data without this field gets mipmaps.
        if (!transfer.DidReadLastField())
            m_GenerateMipmaps = true;
    }
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");

    transfer.Transfer(m_Data.flags, "m_Flags");
    if (transfer.IsReading())
    {
        bool flagsRead = true;
        if constexpr (kChecked)
            flagsRead = transfer.DidReadLastField();
        // This must come before m_LoadingBehavior is transferred: it derives a value from the
        // legacy bit, 1 if set and 0 if not, which stays only when the data has no such field.
        m_Data.loadingBehavior = flagsRead && (m_Data.flags & kProceduralLegacyLoading) != 0 ? 1 : 0;
        // Neither bit survives a read, whatever was stored.
        m_Data.flags &= ~(kProceduralLegacyLoading | kProceduralModified);
    }
    if (transfer.IsWriting())
        m_Data.flags &= ~kProceduralModified;
    transfer.Transfer(m_Data.loadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Data.inputs, "m_Inputs");
    if (transfer.IsReading())
    {
        // Values just read have not reached a package yet, so each input is marked to be applied;
        // the hint bit is dropped.
        for (SubstanceInput& input : m_Data.inputs)
            input.flags = (input.flags | kSubstanceInputMustApply) & ~kSubstanceInputHint;
    }
    transfer.Transfer(m_Data.prototypeName, "m_PrototypeName");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    StoredHash128 hash{m_Data.hash};
    transfer.Transfer(hash, "m_Hash");
    if (transfer.IsReading())
        m_Data.hash = hash.hash;

    if constexpr (kRemap)
        m_Data.flags &= ~kProceduralModified;
    if (transfer.IsReading() || transfer.IsWriting() || kRemap)
    {
        // An unnamed prototype takes this material's own name, which Clone then passes on to its
        // copies.
        if (m_Data.prototypeName.empty())
            m_Data.prototypeName = GetName();
    }
}

// Rebuilds what m_Data derives from object references: archive data, input images and outputs. An
// early return leaves the later parts as they were, and the broken bit is set here but not
// cleared.
void ProceduralMaterial::RefreshData()
{
    if (m_Textures.empty())
    {
        m_Data.flags |= kProceduralBroken;
        return;
    }
    SubstanceArchive* archive = m_SubstancePackage;
    if (archive == nullptr)
    {
        m_SubstancePackage.SetInstanceID(0);
        // Behaviour 3 can do without the archive, since its textures can be uploaded from stored
        // pixels.
        if (m_Data.loadingBehavior != 3)
        {
            m_Data.flags |= kProceduralBroken;
            return;
        }
    }
    m_Data.SetArchiveData(archive != nullptr ? archive->GetPackageData() : nullptr);

    for (size_t i = 0; i < m_Data.inputs.size(); ++i)
    {
        SubstanceInput& input = m_Data.inputs[i];
        if (input.internalType != 5)
            continue;
        Texture2D* texture = input.value.texture;
        if (texture == nullptr)
            input.value.texture.SetInstanceID(0);
        // Images share the index of their input. If input 4 is the first texture input, the list
        // grows to five entries and the first four stay unfilled.
        if (m_Data.images.size() <= i)
            m_Data.images.resize(i + 1);
        m_Data.images[i].textureInstanceID = input.value.texture.GetInstanceID();
    }

    m_Data.outputs.resize(m_Textures.size());
    for (size_t k = 0; k < m_Textures.size(); ++k)
    {
        ProceduralTexture* texture = m_Textures[k];
        if (texture == nullptr)
        {
            m_Textures[k].SetInstanceID(0);
            m_Data.outputs[k] = SubstanceOutput();
            m_Data.flags |= kProceduralBroken;
            return;
        }
        // The texture's own record is copied first, then hasData and encoding are replaced by its
        // present state.
        SubstanceOutput& output = m_Data.outputs[k];
        output = texture->GetOutput();
        output.hasData = texture->HoldsUploadedPixels();
        output.encoding = texture->GetLightmapFormat();
        // Only a texture without an owner is claimed, so a clone that still lists its source's
        // textures does not take them over.
        if (texture->GetMaterial() == nullptr)
            texture->SetMaterial(this);
    }
}

void ProceduralMaterial::RefreshAlphaSources()
{
    for (SubstanceOutput& output : m_Data.outputs)
    {
        // A UID that fits in 32 bits still lacks its upper half, which comes from the first output
        // of the wanted type. With 0x5 and a source UID of 0x700000002 the result is 0x700000005;
        // without a match it stays as it is.
        if (output.alphaSource == 0 || output.alphaSourceUID >= (uint64_t(1) << 32))
            continue;
        for (const SubstanceOutput& source : m_Data.outputs)
        {
            if (source.type == output.alphaSource)
            {
                output.alphaSourceUID = (output.alphaSourceUID & 0xFFFFFFFFu) | (source.textureUID & 0xFFFFFFFF00000000ull);
                break;
            }
        }
    }
}

void ProceduralMaterial::OnAfterLoad(int mode)
{
    Material::OnAfterLoad(mode);
    m_Data.materialInstanceID = GetInstanceID();
    // Fills the outputs that RefreshAlphaSources searches and sets the broken bit, so it has to
    // run before both that call and the decision to generate.
    RefreshData();
    RefreshAlphaSources();
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    if (GeneratesOnLoad(m_Data.loadingBehavior) && !IsBroken() && !PlayingBaked())
    {
        m_PendingGenerations = 1;
        system->QueueGeneration(*this, false);
    }
    system->RegisterAnimatedMaterial(*this);
}

void ProceduralMaterial::CleanupBeforeDestroy()
{
    Material::CleanupBeforeDestroy();
    ReleasePackage();
}

void ProceduralMaterial::ReleasePackage()
{
    // The system needs the package's handle to unregister the material, so this precedes dropping
    // the reference.
    if (m_Data.package != nullptr)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->UnregisterMaterial(m_Data.package->handle, GetInstanceID());
    m_Data.SetPackage(nullptr);
    m_Data.SetArchiveData(nullptr);
    // A package linked later knows none of the current values, so they must all be sent again.
    SetMustApplyOnInputs();
}

void ProceduralMaterial::RebuildTextures()
{
    // Counted before the branch, so that the packing route and the generation route both have
    // their pending generation.
    if (!PlayingBaked())
        ++m_PendingGenerations;
    if ((m_Data.flags & kProceduralRecreateTextures) != 0)
    {
        RecreateTextures();
        return;
    }
    if (PlayingBaked())
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueGeneration(*this, false);
}

void ProceduralMaterial::RecreateTextures()
{
    m_Data.flags &= ~kProceduralRecreateTextures;
    if (PlayingBaked())
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* made = ProceduralTexture::CreateForMaterial(reference, this);
        // A texture that could not be made becomes reference 0, which RefreshData below turns into
        // the broken bit.
        reference.SetInstanceID(made != nullptr ? made->GetInstanceID() : 0);
    }
    SetMustApplyOnInputs();
    RefreshData();
    // Behaviours 0 and 5 are still queued for packing, but carry the skip bit.
    if (!GeneratesOnLoad(m_Data.loadingBehavior))
        m_Data.flags |= kProceduralSkipAtLoad;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueForPacking(*this);
}

ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone = NewObjectWithInstanceID<ProceduralMaterial>(kMemMaterial);
    clone->ResetToDefaults();
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_Data.prototypeName = m_Data.prototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_GenerateMipmaps = m_GenerateMipmaps;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Data.inputs = m_Data.inputs;
    clone->m_Data.loadingBehavior = m_Data.loadingBehavior;
    clone->m_Data.materialInstanceID = clone->GetInstanceID();
    // The clone lists the source's textures until its first RebuildTextures, where the recreate
    // bit makes it create its own. Without the bake bit, changing a system input of the clone does
    // not release its package.
    clone->m_Data.flags = (m_Data.flags & ~kProceduralBakeSystemInputs) | kProceduralKeepLink | kProceduralRecreateTextures;
    clone->m_Data.SetArchiveData(m_Data.archiveData);
    clone->RefreshData();
    return clone;
}

// Adjusts the value to the input's rules, stores it if it differs and marks the input. Nothing is
// generated here, apart from the repacking at the end.
void ProceduralMaterial::SetInputValue(SubstanceInput& input, const SubstanceValue& given)
{
    SubstanceValue value = given;
    const int n = SubstanceComponentCount(input.internalType);
    if (input.type == 7 && !input.enumValues.empty())
    {
        // A value not in the list falls back to the first entry: with 0, 1 and 4 listed, asking
        // for 3 gives 0.
        const int32_t asked = static_cast<int32_t>(value.scalar[0]);
        const bool known = std::any_of(input.enumValues.begin(), input.enumValues.end(), [&](const SubstanceEnumItem& item) { return item.value == asked; });
        if (!known)
            value.scalar[0] = static_cast<float>(input.enumValues.front().value);
    }
    else if ((input.flags & kSubstanceInputClamp) != 0)
    {
        for (int i = 0; i < n; ++i)
        {
            float& v = value.scalar[i];
            if (SubstanceIsIntegerType(input.internalType))
            {
                // Adds a half and cuts off the fraction, then limits the result: 2.6 becomes 3,
                // and with a maximum of 2 it ends as 2.
                int32_t x = static_cast<int32_t>(v + 0.5f);
                const int32_t low = static_cast<int32_t>(input.minimum), high = static_cast<int32_t>(input.maximum);
                if (x < low)
                    x = low;
                else if (x > high)
                    x = high;
                v = static_cast<float>(x);
            }
            else if (v < input.minimum)
                v = input.minimum;
            else if (v > input.maximum)
                v = input.maximum;
        }
    }
    else if (SubstanceIsIntegerType(input.internalType))
    {
        for (int i = 0; i < n; ++i)
            value.scalar[i] = static_cast<float>(static_cast<int32_t>(value.scalar[i] + 0.5f));
    }

    bool changed = false;
    if (input.type == 8)
    {
        if (input.value.texture != value.texture)
            input.value.texture = value.texture;
        // A texture input counts as changed even when the same texture is given again.
        input.flags |= kSubstanceInputChanged;
        changed = true;
    }
    else if (n > 0 && std::memcmp(input.value.scalar, value.scalar, sizeof(float) * n) != 0)
    {
        // The n components in use were compared by their bits, so setting an equal value marks
        // nothing; components beyond n are left alone.
        std::memcpy(input.value.scalar, value.scalar, sizeof(float) * n);
        input.flags |= kSubstanceInputChanged;
        changed = true;
    }
    if (changed && (m_Data.loadingBehavior == 4 || m_Data.loadingBehavior == 5))
        m_Data.flags |= kProceduralModified;

    if ((m_Data.flags & kProceduralBakeSystemInputs) != 0 && IsSystemInput(input.name))
    {
        // Clearing the bit first makes this happen once: a package with baked system inputs cannot
        // follow a new output size or random seed, so it is released and packed again.
        m_Data.flags &= ~kProceduralBakeSystemInputs;
        ReleasePackage();
        SubstanceArchive* archive = m_SubstancePackage;
        // ReleasePackage dropped the archive data as well, so it is fetched again before packing.
        m_Data.SetArchiveData(archive != nullptr ? archive->GetPackageData() : nullptr);
        if (GeneratesOnLoad(m_Data.loadingBehavior))
            if (SubstanceSystem* system = GetSubstanceSystem())
                system->QueueForPacking(*this);
    }
}

void ProceduralMaterial::SetInputValueByName(const std::string& name, const SubstanceValue& value)
{
    if (IsBroken())
        return;
    if (SubstanceInput* input = FindInput(name))
        SetInputValue(*input, value);
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    const int32_t rate = m_AnimationUpdateRate;
    if (rate <= 0)
        return;
    // The rate is in milliseconds. With 40 and a last update at 1.00, time 1.03 is skipped and
    // 1.05 runs. A time that moved backwards updates at once, so a restarted clock does not stall
    // the animation.
    if (!(time < m_LastAnimationTime || time - m_LastAnimationTime > static_cast<float>(rate) / 1000.0f))
        return;
    m_LastAnimationTime = time;
    SubstanceValue value;
    value.scalar[0] = time;
    SetInputValueByName("$time", value);
    RebuildTextures();
}

void ProceduralMaterial::ReloadAll(bool unload, bool reload)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(kClassID, objects, true);
    if (objects.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Work under way may still use the textures, so it finishes before they are unloaded.
    if (system != nullptr)
        system->WaitForAll();
    for (Object* object : objects)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        bool go = reload;
        if (unload)
        {
            for (ProceduralTexture* texture : material.m_Textures)
            {
                if (texture == nullptr)
                    continue;
                // One texture in any other state keeps the whole material from being reloaded
                // below.
                const int32_t state = texture->GetState();
                if (state == kProceduralTextureBaked || state == kProceduralTextureGenerated)
                    texture->UnloadFromGfxDevice(false);
                else
                    go = false;
            }
        }
        if (!go)
            continue;
        if (material.m_Data.loadingBehavior == 3)
        {
            // Stored pixels are uploaded again; the other behaviours have to generate theirs.
            for (ProceduralTexture* texture : material.m_Textures)
                if (texture != nullptr)
                    texture->UploadToGfxDevice();
        }
        else
        {
            material.SetMustApplyOnInputs();
            material.RebuildTextures();
        }
    }
    if (system != nullptr)
        system->WaitForAll();
}

void ProceduralMaterial::CopyDataTo(ProceduralMaterialData& record) const
{
    record = m_Data;
    // The copied output entries may be older than the textures, so the pixel flag and state are
    // read from each texture again.
    for (size_t k = 0; k < record.outputs.size() && k < m_Textures.size(); ++k)
    {
        ProceduralTexture* texture = m_Textures[k];
        record.outputs[k].hasData = texture != nullptr && texture->HoldsUploadedPixels();
        if (texture != nullptr)
            record.outputs[k].textureState = texture->GetOutput().textureState;
    }
}

void ProceduralMaterial::ApplyData(const ProceduralMaterialData& record)
{
    // Input values may have changed since the record was copied, so the current ones are saved by
    // index and put back after the record replaces m_Data. This relies on both lists having the
    // same order.
    std::vector<SubstanceValue> kept;
    kept.reserve(m_Data.inputs.size());
    for (const SubstanceInput& input : m_Data.inputs)
        kept.push_back(input.value);
    m_Data = record;
    const size_t n = std::min(kept.size(), m_Data.inputs.size());
    for (size_t i = 0; i < n; ++i)
        m_Data.inputs[i].value = kept[i];
    for (size_t k = 0; k < m_Data.outputs.size() && k < m_Textures.size(); ++k)
    {
        ProceduralTexture* texture = m_Textures[k];
        if (texture == nullptr)
            continue;
        SubstanceOutput& own = texture->GetOutput();
        // State and upload flags belong to the live texture, so they are saved across the
        // overwrite; the other fields come from the record.
        const int32_t state = own.textureState, uploadFlags = own.uploadFlags;
        own = m_Data.outputs[k];
        own.textureState = state;
        own.uploadFlags = uploadFlags;
        // Both copies get the texture's present answer, not the record's.
        own.hasData = m_Data.outputs[k].hasData = texture->HoldsUploadedPixels();
    }
}
