/*
 * Runs a PhysX cloth over a skinned mesh. Initialize extracts particles and triangles from the
 * renderer's mesh, builds a fabric and adds the cloth to a scene of its own. UpdateFromSkin then
 * feeds the skinned vertices in as constraints and remembers the caller's buffers, and ReadBack
 * writes simulated positions and normals into those same buffers, so the scene's step belongs
 * between the two. m_Remap links mesh vertices to particles in both directions. Particles live in
 * the root's frame with its scale multiplied in, while its position and rotation go into the
 * cloth's pose.
 */
#include "Runtime/Physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Physics/ColliderFilterShader.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsWorld.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int32_t kSkinnedMeshRendererClassID = 137;

physx::PxVec3 ClothPxVec(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3f ClothVec(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Below the bound: the bound with its message; above the top (when there is one): the top.
float Corrected(float value, float lowest, const char* lowMessage, bool hasTop = false, float top = 1.0f)
{
    // With a range of 0 to 1, -0.5 is logged and becomes 0, and 1.5 is logged and becomes 1.
    // Without hasTop there is no upper limit.
    if (value < lowest)
    {
        ErrorString(lowMessage);
        return lowest;
    }
    if (hasTop && value > top)
    {
        ErrorString("value must be smaller than or equal to 1");
        return top;
    }
    return value;
}

const char* const kAtLeastZero = "value must be greater than or equal to 0";

void ComputeNormals(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& triangles, std::vector<Vector3f>& normals)
{
    normals.assign(positions.size(), Vector3f(0.0f, 0.0f, 0.0f));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = positions[triangles[t]];
        // The cross product is left at its full length, twice the triangle's area, so large
        // triangles weigh more in the normals of their corners.
        const Vector3f face = Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a);
        for (int k = 0; k < 3; ++k)
            normals[triangles[t + k]] += face;
    }
    for (Vector3f& n : normals)
    {
        // A particle that no triangle uses, or whose faces cancel out, gets a zero normal instead
        // of a division by almost nothing.
        const float length = Magnitude(n);
        n = length < 1e-5f ? Vector3f(0.0f, 0.0f, 0.0f) : n / length;
    }
}
}  // namespace

void RemoveDegenerateClothTriangles(std::vector<uint16_t>& triangles)
{
    // Triangle order is not kept. For {0,0,1, 2,3,4, 5,5,6} the last triangle moves to the front,
    // proves degenerate too and is replaced by 2,3,4, which is all that remains. The index
    // advances only past a good triangle.
    size_t i = 0;
    while (i + 2 < triangles.size())
    {
        const uint16_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a != b && b != c && a != c)
        {
            i += 3;
            continue;
        }
        // The last triangle takes its place and is tested in turn.
        const size_t last = triangles.size() - 3;
        for (int k = 0; k < 3; ++k)
            triangles[i + k] = triangles[last + k];
        triangles.resize(last);
    }
}

physx::PxScene* CreateClothScene()
{
    PhysicsWorld& world = GetPhysicsWorld();
    // An existing scene is reused. Without the physics object the result is null, and Initialize
    // stops on that.
    if (world.clothScene != nullptr || world.physics == nullptr)
        return world.clothScene;
    physx::PxSceneDesc desc(world.physics->getTolerancesScale());
    // The kit has no default filter shader; the scene holds cloth only, so the engine's serves.
    desc.filterShader = &ColliderFilterShader;
    desc.cpuDispatcher = &GetPhysicsJobDispatcher();
    desc.flags = 0;
    world.clothScene = world.physics->createScene(desc);
    if (world.clothScene != nullptr)
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        // The gravity is set once, when the scene is made; later calls return above and do not
        // refresh it.
        const Vector3f gravity = manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
        world.clothScene->setGravity(ClothPxVec(gravity));
    }
    return world.clothScene;
}

void Cloth::CleanupBeforeDestroy()
{
    // Lets go of the kit objects and the renderer's link to this cloth before the base class
    // cleans up.
    Release();
    Super::CleanupBeforeDestroy();
}

SkinnedMeshRenderer* Cloth::Renderer() const
{
    Palvo::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? static_cast<SkinnedMeshRenderer*>(go->FindComponentOfExactClass(kSkinnedMeshRendererClassID)) : nullptr;
}

Transform& Cloth::RootTransform() const
{
    // The renderer's root defines the cloth's frame when there is one, otherwise the game object's
    // own Transform. Particles, constraints and collision spheres must all use this same frame.
    if (SkinnedMeshRenderer* renderer = Renderer())
        if (Transform* root = renderer->GetRootTransform())
            return *root;
    return *static_cast<Transform*>(GetGameObject().FindTransform());
}

void Cloth::Release()
{
    if (m_Cloth != nullptr)
    {
        // The cloth is released before the fabric it was made from.
        m_Cloth->release();
        m_Cloth = nullptr;
        if (m_Fabric != nullptr)
            m_Fabric->release();
        m_Fabric = nullptr;
    }
    // The link is cleared only if it still points here, so a cloth that has since registered with
    // the renderer keeps its own.
    if (SkinnedMeshRenderer* renderer = m_RendererRef; renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    m_ParticleCount = 0;
    m_VertexCount = 0;
}

void Cloth::Initialize()
{
    // The counts the coefficients were made for outlive the release.
    const int rememberedVertices = m_VertexCount != 0 ? m_VertexCount : static_cast<int>(m_Coefficients.size());
    // This zeroes m_VertexCount, hence the copy above. On a first run the number of coefficients
    // stands in for it: 24 coefficients set in advance survive for a mesh of 24 vertices and are
    // cleared for one of 30.
    Release();
    SkinnedMeshRenderer* renderer = Renderer();
    if (renderer == nullptr)
    {
        ErrorString("Cannot initialize Cloth: Missing SkinnedMeshRenderer component");
        return;
    }
    // Done before the steps that can fail. m_RendererRef lets the next Release undo it, whichever
    // return below ends this call.
    renderer->SetCloth(this);
    m_RendererRef = renderer;
    Mesh* mesh = renderer->GetMesh();
    physx::PxPhysics* physics = GetPhysicsSdk();
    if (mesh == nullptr || physics == nullptr)
        return;
    Transform& root = RootTransform();
    m_LastRootPosition = root.GetWorldPosition();
    // Coefficients set before the first initialisation are kept when they fit the mesh.
    if ((m_MeshID != 0 && mesh->GetInstanceID() != m_MeshID) || static_cast<int>(mesh->GetVertexCount()) != rememberedVertices)
        m_Coefficients.clear();
    m_MeshID = mesh->GetInstanceID();

    std::vector<Vector3f> positions;
    if (!ExtractCollisionData(*mesh, positions, m_Triangles, m_Remap))
    {
        ErrorString("Cannot initialize Cloth: Unable to extract collision mesh");
        return;
    }
    // The counts are set only after a successful extraction. Until then m_VertexCount is 0 and
    // UpdateFromSkin calls Initialize again for a mesh with vertices; after a later failure it
    // does not, as long as the mesh stays the same.
    m_ParticleCount = static_cast<int>(positions.size());
    m_VertexCount = static_cast<int>(m_Remap.size());
    RemoveDegenerateClothTriangles(m_Triangles);
    ComputeNormals(positions, m_Triangles, m_Normals);

    physx::PxScene* scene = CreateClothScene();
    if (scene == nullptr)
        return;
    // Coefficients already set keep their place, and particles beyond them start without limits.
    m_Coefficients.resize(static_cast<size_t>(m_ParticleCount), Coefficient(kUnlimited, kUnlimited));
    // A PhysX pose holds position and rotation but no scale, so the scale has to go into the
    // particle positions themselves.
    const Matrix3x3f scale = root.GetWorldScaleMatrix();
    std::vector<physx::PxClothParticle> particles(static_cast<size_t>(m_ParticleCount));
    m_Positions.resize(particles.size());
    m_HasFixedParticles = false;
    bool anyFree = false;
    for (size_t i = 0; i < particles.size(); ++i)
    {
        m_Positions[i] = scale.MultiplyVector3(positions[i]);
        // A maximum distance of 0 gives inverse weight 0, which the solver treats as immovable;
        // the free particles get 1.
        const bool free = m_Coefficients[i].first > 0.0f;
        particles[i] = physx::PxClothParticle(ClothPxVec(m_Positions[i]), free ? 1.0f : 0.0f);
        anyFree = anyFree || free;
        m_HasFixedParticles = m_HasFixedParticles || !free;
    }
    // Leaving here keeps m_Cloth null, so UpdateFromSkin and ReadBack leave the caller's buffers
    // alone.
    if (!anyFree)
    {
        WarningString("All cloth particles are fixed so the Cloth component is not initialized");
        return;
    }
    physx::PxClothMeshDesc desc;
    desc.points.count = static_cast<physx::PxU32>(particles.size());
    desc.points.stride = sizeof(physx::PxClothParticle);
    desc.points.data = particles.data();
    desc.triangles.count = static_cast<physx::PxU32>(m_Triangles.size() / 3);
    desc.triangles.stride = 6;
    desc.triangles.data = m_Triangles.data();
    // The fabric is built in the root's frame, so the scene's gravity is turned into it: under a
    // root rotated 180 degrees about X, (0, -9.81, 0) becomes (0, 9.81, 0). The direction tells
    // the fabric builder which edges are vertical and which horizontal.
    const Vector3f gravity = RotateVectorByQuat(Conjugate(root.GetWorldRotation()), ClothVec(scene->getGravity()));
    m_Fabric = physx::PxClothFabricCreate(*physics, desc, ClothPxVec(gravity), true);
    if (m_Fabric == nullptr)
    {
        ErrorString("Cannot initialize Cloth: Could not create PhysX PxClothFabric");
        return;
    }
    m_Cloth = physics->createCloth(physx::PxTransform(), *m_Fabric, particles.data(), 0);
    if (m_Cloth == nullptr)
    {
        // Release frees the fabric only together with a cloth, so on this path it must be let go
        // here.
        m_Fabric->release();
        m_Fabric = nullptr;
        return;
    }
    SetCollisionShapes();
    m_Cloth->userData = this;
    scene->addActor(*m_Cloth);
    // Buffers from before this call are forgotten; ReadBack does nothing until UpdateFromSkin
    // supplies new ones.
    m_SkinVertices = m_SkinNormals = nullptr;
    UpdateBoundsFromSdk();
    // Comes last because the setters reach the kit only through m_Cloth, and the tether and
    // virtual particle settings read m_HasFixedParticles and m_Triangles.
    ApplyProperties();
}

void Cloth::ComputeSpheres(std::vector<physx::PxClothCollisionSphere>& spheres, std::vector<physx::PxU32>& capsules) const
{
    std::vector<SphereCollider*> listed;
    // Gives each sphere one index however many pairs name it, and -1 for null. Pairs (A,B), (B,C),
    // (D,null) list A, B, C, D and join 0-1 and 1-2, while D stays a lone sphere. The spheres are
    // added in list order below, so these indices also fit the output.
    auto indexOf = [&listed](SphereCollider* sphere) -> int {
        if (sphere == nullptr)
            return -1;
        for (size_t i = 0; i < listed.size(); ++i)
            if (listed[i] == sphere)
                return static_cast<int>(i);
        listed.push_back(sphere);
        return static_cast<int>(listed.size() - 1);
    };
    for (const auto& pair : m_SphereColliderPairs)
    {
        const int first = indexOf(pair.first);
        const int second = indexOf(pair.second);
        if (first >= 0 && second >= 0 && first != second)
        {
            capsules.push_back(static_cast<physx::PxU32>(first));
            capsules.push_back(static_cast<physx::PxU32>(second));
        }
    }
    // The spheres in the root's frame without scale.
    const Transform& root = RootTransform();
    // For a unit quaternion the conjugate is the inverse. With an unrotated root at (10,0,0), a
    // sphere at (12,0,0) lands at (2,0,0). The scale is not divided out because the particles
    // carry it too.
    const Quaternionf toLocal = Conjugate(root.GetWorldRotation());
    const Vector3f origin = root.GetWorldPosition();
    auto add = [&](const Vector3f& world, float radius) {
        physx::PxClothCollisionSphere s;
        s.pos = ClothPxVec(RotateVectorByQuat(toLocal, world - origin));
        s.radius = radius;
        spheres.push_back(s);
    };
    for (SphereCollider* sphere : listed)
        add(SphereColliderWorldCenter(*sphere), SphereColliderWorldRadius(*sphere));
    // Each capsule collider: its two end spheres, after the listed ones, joined.
    for (CapsuleCollider* capsule : m_CapsuleColliders)
    {
        if (capsule == nullptr)
            continue;
        Vector3f first, second;
        float radius = 0.0f;
        CapsuleColliderWorldSpheres(*capsule, first, second, radius);
        // The size before the add is the index the new sphere will get: after four listed spheres,
        // the first capsule joins 4 and 5.
        capsules.push_back(static_cast<physx::PxU32>(spheres.size()));
        add(first, radius);
        capsules.push_back(static_cast<physx::PxU32>(spheres.size()));
        add(second, radius);
    }
}

void Cloth::SetCollisionShapes()
{
    std::vector<physx::PxClothCollisionSphere> spheres;
    std::vector<physx::PxU32> capsules;
    ComputeSpheres(spheres, capsules);
    // The spheres go in first, since the capsules refer to them by index.
    m_Cloth->setCollisionSpheres(spheres.data(), static_cast<physx::PxU32>(spheres.size()));
    for (size_t i = 0; i + 1 < capsules.size(); i += 2)
        m_Cloth->addCollisionCapsule(capsules[i], capsules[i + 1]);
}

void Cloth::UpdateBoundsFromSdk()
{
    if (m_Cloth == nullptr)
        return;
    const physx::PxBounds3 b = m_Cloth->getWorldBounds(1.0f);
    const Vector3f lo = ClothVec(b.minimum), hi = ClothVec(b.maximum);
    // Centre and half size: 1 to 5 along an axis gives centre 3 and extent 2.
    m_Bounds = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

void Cloth::UpdateFromSkin(void* vertices, void* normals, int stride)
{
    SkinnedMeshRenderer* renderer = Renderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // A different mesh or vertex count makes m_Remap and the fabric unusable, so everything is
    // rebuilt first. That can fail and leave m_Cloth null, which is why the check for it follows.
    if (mesh != nullptr && (mesh->GetInstanceID() != m_MeshID || static_cast<int>(mesh->GetVertexCount()) != m_VertexCount))
        Initialize();
    if (m_Cloth == nullptr || vertices == nullptr || stride <= 0)
        return;
    Transform& root = RootTransform();
    const Vector3f rootPosition = root.GetWorldPosition();
    const Quaternionf rootRotation = root.GetWorldRotation();
    const physx::PxTransform target(ClothPxVec(rootPosition), physx::PxQuat(rootRotation.x, rootRotation.y, rootRotation.z, rootRotation.w));
    // A target pose lets the root's motion act on the cloth as inertia, unlike the jump made by
    // setGlobalPose below.
    m_Cloth->setTargetPose(target);

    auto* bytes = static_cast<uint8_t*>(vertices);
    // The positions are used without any transform, so the caller must supply them in the root's
    // frame with the scale applied, at the start of each stride. Where vertices share a particle,
    // the last one copied counts.
    std::vector<Vector3f> skinned(static_cast<size_t>(m_ParticleCount), Vector3f(0.0f, 0.0f, 0.0f));
    for (int v = 0; v < m_VertexCount; ++v)
        std::memcpy(&skinned[m_Remap[static_cast<size_t>(v)]], bytes + static_cast<size_t>(v) * static_cast<size_t>(stride), sizeof(Vector3f));
    // Outside play mode the cloth snaps to the skin on each update; in play mode only once per
    // request.
    if (m_ResetParticles || !IsPlayMode())
    {
        m_ResetParticles = false;
        std::vector<physx::PxClothParticle> particles(static_cast<size_t>(m_ParticleCount));
        if (physx::PxClothParticleData* data = m_Cloth->lockParticleData(physx::PxDataAccessFlag::eREADABLE))
        {
            // The inverse weights are carried over, so fixed particles stay fixed through a reset.
            for (size_t i = 0; i < particles.size(); ++i)
                particles[i] = physx::PxClothParticle(ClothPxVec(skinned[i]), data->particles[i].invWeight);
            data->unlock();
        }
        // Passing the same array as current and previous positions leaves the particles without
        // velocity. The pose then jumps to the target, and clearing the interpolation keeps old
        // constraint positions from dragging on the cloth.
        m_Cloth->setParticles(particles.data(), particles.data());
        m_Cloth->setGlobalPose(target);
        m_Cloth->clearInterpolation();
    }

    const Vector3f lossy = root.GetLossyScale();
    // Distances take the mean scale: (1, 2, 3) gives 2, so a maximum distance of 0.5 becomes a
    // radius of 1. Unlimited is passed on unscaled, since multiplying the largest float by more
    // than 1 would overflow.
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;
    std::vector<physx::PxClothParticleMotionConstraint> motion(static_cast<size_t>(m_ParticleCount));
    bool anyFinite = false;
    for (size_t i = 0; i < motion.size(); ++i)
    {
        motion[i].pos = ClothPxVec(skinned[i]);
        const float maxDistance = i < m_Coefficients.size() ? m_Coefficients[i].first : kUnlimited;
        motion[i].radius = maxDistance >= kUnlimited ? kUnlimited : maxDistance * s;
        anyFinite = anyFinite || maxDistance < kUnlimited;
    }
    // Constraints are also set when nothing is limited but the weight is not 1, because ReadBack
    // blends only if the cloth has motion constraints.
    if (anyFinite || m_SimulationWeight != 1.0f)
        m_Cloth->setMotionConstraints(motion.data());
    else
        m_Cloth->setMotionConstraints(nullptr);

    if (normals != nullptr)
    {
        auto* normalBytes = static_cast<uint8_t*>(normals);
        std::vector<Vector3f> skinnedNormals(static_cast<size_t>(m_ParticleCount), Vector3f(0.0f, 0.0f, 0.0f));
        for (int v = 0; v < m_VertexCount; ++v)
            std::memcpy(&skinnedNormals[m_Remap[static_cast<size_t>(v)]], normalBytes + static_cast<size_t>(v) * static_cast<size_t>(stride), sizeof(Vector3f));
        // Half the diagonal of the mesh's bounds caps the separation radius, which an unlimited
        // maximum distance would otherwise make infinite.
        const float g = Magnitude(mesh->GetLocalAABB().m_Extent);
        std::vector<physx::PxClothParticleSeparationConstraint> separation(static_cast<size_t>(m_ParticleCount));
        bool anyDistance = false;
        for (size_t i = 0; i < separation.size(); ++i)
        {
            const Coefficient c = i < m_Coefficients.size() ? m_Coefficients[i] : Coefficient(kUnlimited, kUnlimited);
            // With g = 3, coefficient (0.5, 0.1) and scale 1, r is 1 and d is 1.1. The sphere's
            // centre lies 1.1 behind the skinned vertex along its normal, so its surface stays 0.1
            // behind it and the cloth can sink in no deeper.
            const float r = std::min(g, 2.0f * c.first);
            const float d = c.second + r;
            const bool unlimited = !(d < kUnlimited);
            separation[i].pos = ClothPxVec(skinned[i] - skinnedNormals[i] * (unlimited ? 0.0f : d));
            separation[i].radius = unlimited ? r : r * s;
            anyDistance = anyDistance || !unlimited;
        }
        if (anyDistance)
            m_Cloth->setSeparationConstraints(separation.data());
        else
            m_Cloth->setSeparationConstraints(nullptr);
    }
    // Only the pointers are kept, so the caller's buffers must stay valid and in place until
    // ReadBack has written to them.
    m_SkinVertices = bytes;
    m_SkinNormals = static_cast<uint8_t*>(normals);
    m_SkinStride = stride;
    std::vector<physx::PxClothCollisionSphere> spheres;
    std::vector<physx::PxU32> capsules;
    ComputeSpheres(spheres, capsules);
    // Only the spheres are refreshed. The capsules keep the index pairs from SetCollisionShapes,
    // so changed collider lists need another Initialize to reach them.
    if (!spheres.empty())
        m_Cloth->setCollisionSpheres(spheres.data(), static_cast<physx::PxU32>(spheres.size()));
}

void Cloth::ReadBack()
{
    if (m_SkinVertices == nullptr || m_Cloth == nullptr)
        return;
    physx::PxClothParticleData* data = m_Cloth->lockParticleData(physx::PxDataAccessFlag::eREADABLE);
    if (data == nullptr)
        return;
    const bool blend = m_SimulationWeight != 1.0f && m_Cloth->getNbMotionConstraints() > 0;
    std::vector<Vector3f> skinned;
    if (blend)
    {
        // The skinned positions are collected before the loop further down overwrites them. With a
        // weight other than 1, a second ReadBack without a new UpdateFromSkin would therefore
        // blend the blended result again.
        skinned.resize(static_cast<size_t>(m_ParticleCount));
        for (int v = 0; v < m_VertexCount; ++v)
            std::memcpy(&skinned[m_Remap[static_cast<size_t>(v)]], m_SkinVertices + static_cast<size_t>(v) * static_cast<size_t>(m_SkinStride), sizeof(Vector3f));
    }
    m_Positions.resize(static_cast<size_t>(m_ParticleCount));
    for (int i = 0; i < m_ParticleCount; ++i)
    {
        // The weight is the simulation's share: at 0.25, a skinned 0 and a simulated 4 give 1.
        const Vector3f simulated = ClothVec(data->particles[i].pos);
        m_Positions[static_cast<size_t>(i)] =
            blend ? skinned[static_cast<size_t>(i)] * (1.0f - m_SimulationWeight) + simulated * m_SimulationWeight : simulated;
    }
    // The lock is dropped once the positions are copied, before the cloth is asked for its bounds.
    data->unlock();
    // Vertices that share a particle receive the same position, so the surface does not open
    // between them.
    for (int v = 0; v < m_VertexCount; ++v)
        std::memcpy(m_SkinVertices + static_cast<size_t>(v) * static_cast<size_t>(m_SkinStride), &m_Positions[m_Remap[static_cast<size_t>(v)]], sizeof(Vector3f));
    if (m_SkinNormals != nullptr)
    {
        // Computed from the blended positions, so the normals match the surface that was written
        // out.
        ComputeNormals(m_Positions, m_Triangles, m_Normals);
        for (int v = 0; v < m_VertexCount; ++v)
            std::memcpy(m_SkinNormals + static_cast<size_t>(v) * static_cast<size_t>(m_SkinStride), &m_Normals[m_Remap[static_cast<size_t>(v)]], sizeof(Vector3f));
    }
    UpdateBoundsFromSdk();
}

// ---- properties ---------------------------------------------------------------------------------
void Cloth::SetBendingStiffness(float value)
{
    // Like the setters below, this keeps the value even without a cloth; ApplyProperties hands it
    // over once Initialize has made one.
    m_BendingStiffness = Corrected(value, 0.0f, kAtLeastZero, true);
    if (m_Cloth != nullptr)
    {
        physx::PxClothStretchConfig config;
        config.stiffness = m_BendingStiffness;
        m_Cloth->setStretchConfig(physx::PxClothFabricPhaseType::eBENDING, config);
    }
}

void Cloth::SetStretchingStiffness(float value)
{
    // The negated test also catches NaN, so 0, negative values and NaN are logged and stored as 0.
    if (!(value > 0.0f))
    {
        ErrorString("value must be greater than 0");
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        ErrorString("value must be smaller than or equal to 1");
        value = 1.0f;
    }
    m_StretchingStiffness = value;
    if (m_Cloth != nullptr)
    {
        physx::PxClothStretchConfig config;
        config.stiffness = m_StretchingStiffness;
        m_Cloth->setStretchConfig(physx::PxClothFabricPhaseType::eVERTICAL, config);
        m_Cloth->setStretchConfig(physx::PxClothFabricPhaseType::eHORIZONTAL, config);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    if (m_Cloth != nullptr)
    {
        physx::PxClothTetherConfig config;
        // Tethers hold free particles to fixed ones, so without a fixed particle their stiffness
        // is 0 whatever the setting. m_UseTethers itself is unchanged and counts again after an
        // Initialize that finds one.
        config.stiffness = m_UseTethers && m_HasFixedParticles ? 1.0f : 0.0f;
        config.stretchLimit = 1.0f;
        m_Cloth->setTetherConfig(config);
    }
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    // The kit's flag disables gravity, hence the negation.
    if (m_Cloth != nullptr)
        m_Cloth->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
}

void Cloth::SetDamping(float value)
{
    m_Damping = Corrected(value, 0.0f, kAtLeastZero, true);
    if (m_Cloth != nullptr)
        m_Cloth->setDampingCoefficient(physx::PxVec3(m_Damping, m_Damping, m_Damping));
}

void Cloth::SetInertiaScale(float value)
{
    m_InertiaScale = value;
    if (m_Cloth != nullptr)
    {
        m_Cloth->setLinearInertiaScale(physx::PxVec3(value, value, value));
        m_Cloth->setAngularInertiaScale(physx::PxVec3(value, value, value));
    }
}

void Cloth::SetFriction(float value)
{
    m_Friction = Corrected(value, 0.0f, kAtLeastZero, true);
    if (m_Cloth != nullptr)
        m_Cloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    m_CollisionMassScale = Corrected(value, 0.0f, kAtLeastZero);
    if (m_Cloth != nullptr)
        m_Cloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_Cloth != nullptr)
        m_Cloth->setClothFlag(physx::PxClothFlag::eSWEPT_CONTACT, value);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (m_Cloth == nullptr)
        return;
    if (!value)
    {
        m_Cloth->setVirtualParticles(0, nullptr, 0, nullptr);
        return;
    }
    const physx::PxVec3 third(0.33333334f, 0.33333334f, 0.33333334f);  // 0x3EAAAAAB each
    std::vector<physx::PxU32> indices;
    // Each virtual particle takes four numbers: three particle indices and an index into the
    // weight table. Triangle 4, 5, 6 becomes 4, 5, 6, 0, where 0 picks the single entry of equal
    // thirds and so the triangle's centre. The count is therefore a quarter of the list.
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        indices.insert(indices.end(), {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2], 0u});
    m_Cloth->setVirtualParticles(static_cast<physx::PxU32>(indices.size() / 4), indices.data(), 1, &third);
}

void Cloth::SetSolverFrequency(uint32_t value)
{
    // The value is unsigned, so 0 is the only one to correct; it becomes 1.
    if (value == 0)
    {
        ErrorString("value must be greater than or equal to 1");
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_Cloth != nullptr)
        m_Cloth->setSolverFrequency(static_cast<float>(value));
}

void Cloth::SetSleepThreshold(float value)
{
    m_SleepThreshold = Corrected(value, 0.0f, kAtLeastZero);
    if (m_Cloth != nullptr)
        m_Cloth->setSleepLinearVelocity(m_SleepThreshold);
}

void Cloth::ApplyProperties()
{
    // Going through the setters sends the stored values through the same range checks as new ones.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetInertiaScale(m_InertiaScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}
