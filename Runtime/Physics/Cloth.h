#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Platform/Physics3D/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"

class CapsuleCollider;
class SkinnedMeshRenderer;
class SphereCollider;
class Transform;

// Cloth over the mesh of the game object's skinned renderer: a kit cloth in the cloth scene whose
// particles follow the skinned vertices within per-vertex limits. Only tests register the class;
// its serialized fields and script interface are not part of this build.
class Cloth : public Palvo::Component
{
    PALVO_DECLARE_CLASS(Cloth, Palvo::Component, 183)

public:
    Cloth(int32_t memoryLabel, ObjectCreationMode mode) : Palvo::Component(memoryLabel, mode) {}
    void CleanupBeforeDestroy() override;

    // Per particle: (max distance, collision-sphere distance); the largest float is unlimited.
    typedef std::pair<float, float> Coefficient;
    static constexpr float kUnlimited = 3.4028235e38f;

    void Initialize();
    void Release();
    // The renderer's skinned vertices (normals may be null) at the stride; then, when asked, the
    // simulated positions back into the same buffers.
    void UpdateFromSkin(void* vertices, void* normals, int stride);
    void ReadBack();
    void ApplyProperties();

    void SetBendingStiffness(float value);
    void SetStretchingStiffness(float value);
    void SetUseTethers(bool value);
    void SetUseGravity(bool value);
    void SetDamping(float value);
    void SetInertiaScale(float value);
    void SetFriction(float value);
    void SetCollisionMassScale(float value);
    void SetUseContinuousCollision(bool value);
    void SetUseVirtualParticles(bool value);
    void SetSolverFrequency(uint32_t value);
    void SetSleepThreshold(float value);

    float GetBendingStiffness() const { return m_BendingStiffness; }
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    float GetDamping() const { return m_Damping; }
    float GetFriction() const { return m_Friction; }
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    uint32_t GetSolverFrequency() const { return m_SolverFrequency; }
    float GetSleepThreshold() const { return m_SleepThreshold; }

    physx::PxCloth* GetSdkCloth() const { return m_Cloth; }
    const AABB& GetBounds() const { return m_Bounds; }
    const std::vector<uint16_t>& GetTriangles() const { return m_Triangles; }
    const std::vector<Vector3f>& GetParticlePositions() const { return m_Positions; }
    std::vector<Coefficient>& Coefficients() { return m_Coefficients; }
    std::vector<std::pair<SphereCollider*, SphereCollider*>>& SphereColliderPairs() { return m_SphereColliderPairs; }
    std::vector<CapsuleCollider*>& CapsuleColliders() { return m_CapsuleColliders; }
    int GetParticleCount() const { return m_ParticleCount; }
    float m_SimulationWeight = 1.0f;
    bool m_ResetParticles = false;

private:
    SkinnedMeshRenderer* Renderer() const;
    Transform& RootTransform() const;
    void SetCollisionShapes();
    void ComputeSpheres(std::vector<physx::PxClothCollisionSphere>& spheres, std::vector<physx::PxU32>& capsules) const;
    void UpdateBoundsFromSdk();

    float m_BendingStiffness = 0.0f;
    float m_StretchingStiffness = 1.0f;
    bool m_UseTethers = true;
    bool m_UseGravity = true;
    float m_Damping = 0.0f;
    float m_InertiaScale = 1.0f;
    float m_Friction = 0.5f;
    float m_CollisionMassScale = 0.0f;
    bool m_UseContinuousCollision = true;
    bool m_UseVirtualParticles = false;
    AABB m_Bounds;
    uint32_t m_SolverFrequency = 120;
    float m_SleepThreshold = 0.1f;
    std::vector<Coefficient> m_Coefficients;
    std::vector<CapsuleCollider*> m_CapsuleColliders;
    std::vector<std::pair<SphereCollider*, SphereCollider*>> m_SphereColliderPairs;

    // Found again by its ID at release: the game object may be gone by then.
    PPtr<SkinnedMeshRenderer> m_RendererRef;
    physx::PxCloth* m_Cloth = nullptr;
    physx::PxClothFabric* m_Fabric = nullptr;
    int32_t m_MeshID = 0;
    int m_ParticleCount = 0;
    int m_VertexCount = 0;
    std::vector<uint16_t> m_Remap;
    std::vector<uint16_t> m_Triangles;
    std::vector<Vector3f> m_Positions;
    std::vector<Vector3f> m_Normals;
    uint8_t* m_SkinVertices = nullptr;
    uint8_t* m_SkinNormals = nullptr;
    int m_SkinStride = 0;
    bool m_HasFixedParticles = false;
    Vector3f m_LastRootPosition = Vector3f(0.0f, 0.0f, 0.0f);
};

// The cloth scene, made on first use with the manager's gravity.
physx::PxScene* CreateClothScene();
// A triangle with two equal indices is replaced by the last one, which is tested in turn.
void RemoveDegenerateClothTriangles(std::vector<uint16_t>& triangles);
