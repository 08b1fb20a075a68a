#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/BitField.h"

class Material;

// The matrices one projector pass uses, worked out once per camera pass.
struct ProjectorMatrices
{
    Matrix4x4f projector;  // world to texture coordinates 0..1 (after the divide by w)
    Matrix4x4f distance;   // x: distance along the view over far
    Matrix4x4f clip;       // x: 0 at the near plane, 1 at the far plane
    Matrix4x4f frustum;
    Material* material = nullptr;
    int subShaderIndex = 0;
    int passCount = 0;
};

// Projects its material onto the renderers inside its frustum: at its render queue the forward
// loop hands it the culled renderers, which it draws again with its material.
class Projector : public Behaviour, public Renderable
{
    PALVO_DECLARE_CLASS(Projector, Behaviour, 119)
    PALVO_DECLARE_TRANSFERS()

public:
    Projector(int32_t memoryLabel, ObjectCreationMode mode);
    ~Projector() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void CheckConsistency() override;
    void ResetToDefaults() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;
    void RenderRenderable(const CullResults& results, GlobalShaderState& state) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Matrix4x4f GetProjectionMatrix() const;
    ProjectorMatrices CalculateMatrices(Material* material) const;
    // The queue it registered at; -1 while not registered.
    int32_t GetRegisteredQueue() const { return m_RegisteredQueue; }

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    BitField m_IgnoreLayers;
    PPtr<Material> m_Material;

private:
    int32_t m_RegisteredQueue = -1;
};

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", 0x800);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", 0x800);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", 0x800);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}
