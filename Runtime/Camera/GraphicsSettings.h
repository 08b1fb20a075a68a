#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ClassReference.h"

class Material;

// The shader of one deferred lighting pass and whether it runs (mode 0 is off).
struct BuiltinShaderSettings
{
    static constexpr const char* kTransferTypeName = "BuiltinShaderSettings";

    PPtr<ShaderReference> m_Shader;
    int32_t m_Mode = 1;

    // Keeps a hidden material of the setting's shader in the caller's slot: made when the slot is
    // empty, switched to the shader when it holds another. A shader whose active subshader has
    // fewer passes than required is refused with an error, the slot left as it is.
    void CreateMaterial(PPtr<Material>& slot, int requiredPasses) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

struct PlatformShaderSettings
{
    static constexpr const char* kTransferTypeName = "PlatformShaderSettings";

    bool useScreenSpaceShadows = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
        transfer.Align();
    }
};

// The project-wide graphics manager: the deferred paths' lighting shaders, the shaders always
// shipped, the variant collections to preload and the screen-space shadow switch.
class GraphicsSettings : public GlobalGameManager
{
    PALVO_DECLARE_CLASS(GraphicsSettings, GlobalGameManager, 30)
    PALVO_DECLARE_TRANSFERS()

public:
    enum BuiltinShaderKind
    {
        kDeferredShading = 0,
        kDeferredReflections = 1,
        kLegacyDeferredLighting = 2,
    };

    GraphicsSettings(int32_t memoryLabel, ObjectCreationMode mode) : GlobalGameManager(memoryLabel, mode) {}
    ~GraphicsSettings() override = default;

    // The camera registry has no owner of its own: it lives as long as this class is registered.
    static void InitializeClass();
    static void CleanupClass();

    void ResetFromContext() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(5);
        transfer.Transfer(m_Deferred, "m_Deferred");
        transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
        transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
        transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
        transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
        transfer.Transfer(m_ShaderSettings, "m_ShaderSettings");
    }

    // Kinds outside 0-2 give the deferred shading record.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int kind) const;
    // Warms up every preloaded variant collection, in order.
    void PreloadShaders();

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    std::vector<PPtr<ShaderReference>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollectionReference>> m_PreloadedShaders;
    PlatformShaderSettings m_ShaderSettings;
};

GraphicsSettings& GetGraphicsSettings();
// Null before the global managers are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
