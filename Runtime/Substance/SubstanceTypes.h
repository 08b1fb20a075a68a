#pragma once
// The records a procedural material hands to the procedural-material system: its inputs, its
// output descriptions, the linked package and the archive's shared package data.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferTraits.h"
#include "Runtime/Utilities/Hash128.h"

class Texture2D;

// Material flag bits.
enum ProceduralMaterialFlags : uint32_t
{
    kProceduralLegacyLoading = 0x1,
    kProceduralAnimated = 0x4,
    kProceduralRecreateTextures = 0x8,
    kProceduralBakeSystemInputs = 0x20,
    kProceduralSkipAtLoad = 0x40,
    kProceduralKeepLink = 0x80,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralLinked = 0x8000,
    kProceduralCacheWritten = 0x10000,
    kProceduralModified = 0x20000,
};

// Input flag bits.
enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNoHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputHint = 0x4,
    kSubstanceInputMustApply = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Texture states of an output.
enum ProceduralTextureState : int32_t
{
    kProceduralTextureNone = 0,
    kProceduralTexturePlaceholder = 1,
    kProceduralTextureBaked = 3,
    kProceduralTextureGenerated = 4,
};

// Upload flags of an output.
enum ProceduralUploadFlags : int32_t
{
    kProceduralHasDeviceTexture = 0x2,
    kProceduralRebindProperties = 0x4,
    kProceduralUploadFlag8 = 0x8,
};

struct SubstanceValue
{
    static constexpr const char* kTransferTypeName = "SubstanceValue";
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct SubstanceEnumItem
{
    static constexpr const char* kTransferTypeName = "SubstanceEnumItem";
    int32_t value = 0;
    std::string text;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

struct SubstanceInput
{
    static constexpr const char* kTransferTypeName = "SubstanceInput";
    std::string name, label, group, visibleIf;
    int32_t type = 0;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t currentIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = 0, maximum = 0, step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = 0;
    vector_set<uint32_t> alteredTexturesUID;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(visibleIf, "visibleIf");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(componentLabels, "componentLabels");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
    }
};

// Floats that carry meaning for a kit type; 0 for image, string and unknown types.
int SubstanceComponentCount(int32_t internalType);
bool SubstanceIsIntegerType(int32_t internalType);

// One output of a material: what the texture stores of it plus run-time state.
struct SubstanceOutput
{
    int32_t textureInstanceID = 0;
    int32_t type = 0;
    int32_t uploadFlags = 0;
    int32_t alphaSource = 0;
    uint32_t selectionUID = 0;
    int32_t uploadFormat = 0;
    int32_t format = 0;
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t textureUID = 0;      // current UID low, package UID high
    uint64_t alphaSourceUID = 0;  // same halves
    int32_t textureState = 0;
    bool hasData = false;
    int32_t encoding = 0;
};

// Pixels the kit produced for one output; the buffer comes from SubstanceSystem::OnMalloc.
struct SubstanceGeneratedTexture
{
    uint8_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format[2] = {0, 0};
    uint8_t mipCount = 0;  // 0: the full chain
};

// The kit's handle and the data linked into it, shared by the materials linked together.
struct SubstanceLinkedPackage
{
    void* linkedData = nullptr;
    size_t linkedLength = 0;
    void* handle = nullptr;
    std::atomic<int32_t> refCount{1};
    std::atomic<int32_t> linkedMaterials{0};
    bool dataOwnedByArchive = false;
    int32_t budgetIndex = 0;
    int32_t releaseIndex = 4;

    void AddRef() { refCount.fetch_add(1); }
    // Drops a reference; the last one unregisters and releases the handle.
    void Release();
};

// What a SubstanceArchive shares with every material data record that links from it.
struct SubstanceArchiveData
{
    std::vector<uint8_t> assembly;
    bool pushed = false;
    std::vector<std::string> prototypes;
    std::map<std::string, std::vector<uint8_t>> keptLinks;
    std::atomic<int32_t> refCount{1};

    void AddRef() { refCount.fetch_add(1); }
    void Release();
    bool HasLinkedData(const std::string& name) const { return keptLinks.count(name) != 0; }
    bool SaveLinkedData(const std::string& name, const uint8_t* bytes, size_t length);
    const std::vector<uint8_t>* GetLinkedData(const std::string& name) const;
};

struct SubstanceImageInput
{
    int32_t textureInstanceID = 0;
    int32_t width = 0, height = 0, format = 0;
    std::vector<uint8_t> pixels;
};

// The unit of work of the system: a private copy of a material's data.
struct ProceduralMaterialData
{
    ProceduralMaterialData() = default;
    ProceduralMaterialData(const ProceduralMaterialData& other) { *this = other; }
    ProceduralMaterialData& operator=(const ProceduralMaterialData& other);
    ~ProceduralMaterialData();

    void SetPackage(SubstanceLinkedPackage* package);
    void SetArchiveData(SubstanceArchiveData* data);

    int32_t materialInstanceID = 0;
    SubstanceLinkedPackage* package = nullptr;
    SubstanceArchiveData* archiveData = nullptr;
    std::string prototypeName;
    uint32_t flags = 0;
    std::vector<SubstanceInput> inputs;
    std::vector<SubstanceImageInput> images;
    std::vector<SubstanceOutput> outputs;
    Hash128 hash;
    int32_t loadingBehavior = 1;
};
