/*
 * Keeps a physics shape in step with a mesh, the Transform's scale and the convex and trigger
 * settings. CreateShape is the centre: BuildSdkMesh hands it the mesh's shared cooked mesh or a
 * newly cooked one, the base class puts the shape on an actor, and ReleaseOwnMesh drops the
 * reference to a mesh cooked here. The setters, loading and transform changes lead back to it,
 * while ScaleChanged swaps the geometry on the existing shape. While m_User is linked to the mesh,
 * edits and deletion of the mesh reach the collider.
 */
#include "Runtime/Physics/MeshCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Physics/MeshCooking.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

PALVO_IMPLEMENT_CLASS(MeshCollider)
PALVO_IMPLEMENT_TRANSFERS(MeshCollider)

namespace
{
constexpr const char* kConcaveTriggerRefused = "Triggers on concave MeshColliders are not supported";
constexpr const char* kConcaveTriggerWarning =
    "Non-convex MeshCollider cannot be used as a trigger in Palvo 5.\nIf you want to use this mesh as a trigger you have to make the "
    "MeshCollider convex.";
constexpr const char* kConcaveBodyWarning =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Palvo 5.\nIf you want to use a non-convex mesh either make "
    "the Rigidbody kinematic or remove the Rigidbody component.";

bool HasTriangles(const Mesh& mesh)
{
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
        if (mesh.GetSubMesh(i).indexCount != 0)
            return true;
    return false;
}
}  // namespace

std::string DescribeColliderForMessage(Object* collider)
{
    if (collider != nullptr && collider->GetClassID() == MeshCollider::kClassID)
        if (Mesh* mesh = static_cast<MeshCollider*>(collider)->GetSharedMesh())
            return DescribeMeshForMessage(*mesh, collider);
    return GetHierarchyPathMessage(collider);
}

MeshCollider::MeshCollider(int32_t memoryLabel, ObjectCreationMode mode) : Collider(memoryLabel, mode), m_User(*this)
{
    m_Warning.collider = this;
}

MeshCollider::~MeshCollider()
{
    // Once the base destructor runs, a virtual ReleaseShape no longer reaches this class, so the
    // override is called here, while m_User and m_Warning still exist to be unlinked.
    MeshCollider::ReleaseShape();
}

void MeshCollider::MeshUser::HandleMeshMessage(Mesh&, MeshMessage message)
{
    // Deletion drops the shape at once. An edit just marks the collider: the old shape stays in
    // use until the next CreateShape, and the mark lets SetSharedMesh rebuild for the same mesh
    // ID.
    if (message == kMeshDidModifyDelete)
        m_Owner.ReleaseShape();
    else if (message == kMeshDidModify)
        m_Owner.m_MeshDirty = true;
}

void MeshCollider::CleanupBeforeDestroy()
{
    // Both nodes leave their lists before the base class tears down, so neither a mesh message nor
    // a queued warning can lead back to a dying collider.
    m_User.Unlink();
    m_Warning.Unlink();
    Collider::CleanupBeforeDestroy();
}

void MeshCollider::OnAfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes m_Convex directly, past SetConvex, so the geometry type of the live shape
        // is what still tells how it was built.
        const bool shapeConvex = m_Shape->getGeometryType() == physx::PxGeometryType::eCONVEXMESH;
        if (shapeConvex != m_Convex)
            SetConvex(m_Convex);
        SetSharedMesh(m_Mesh.GetInstanceID());
    }
    Collider::OnAfterLoad(mode);
}

void MeshCollider::ResetToDefaults()
{
    Collider::ResetToDefaults();
    m_Convex = false;
    m_MeshDirty = true;
    // A collider added beside a mesh filter collides with what the filter shows.
    if (m_Mesh.GetInstanceID() == 0)
    {
        const Palvo::GameObject* go = GetGameObjectPtr();
        const Palvo::Component* filter = go != nullptr ? go->FindComponentOfClass(MeshFilter::kClassID) : nullptr;
        const int32_t meshID = filter != nullptr ? static_cast<const MeshFilter*>(filter)->GetSharedMesh() : 0;
        if (meshID != 0)
        {
            m_Mesh.SetInstanceID(meshID);
            if (IsActiveInHierarchy())
                CreateShape(nullptr);
        }
    }
}

// ---------------------------------------------------------------------------------------------
void* MeshCollider::BuildSdkMesh(physx::PxVec3& scale)
{
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || !HasTriangles(*mesh))
        return nullptr;
    Matrix4x4f matrix;
    const int type = GetTransform().GetWorldScaleMatrixAndType(matrix);
    bool ownCook = mesh->CollisionNeedsRebuild();
    if ((type & 2) != 0)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                const float v = matrix.Get(row, column);
                // Shear shows as an off-diagonal entry and mirroring as a negative diagonal one,
                // and a per-axis mesh scale is not used for either. An entry of 0.02 forces a cook
                // of its own, while 0.005 is taken as rounding noise; a diagonal of (2, -1, 1)
                // forces it too.
                if (row != column ? std::fabs(v) > 0.01f : v < 0.0f)
                    ownCook = true;
            }
    if (ownCook)
    {
        m_SharedMesh = false;
        // The cook bakes the matrix into the vertices, so the shape must add no scale: a factor of
        // 2 applied in both places would give 4.
        scale = physx::PxVec3(1.0f, 1.0f, 1.0f);
        return CreateMeshFromMesh(mesh, m_Convex, matrix, type);
    }
    scale = physx::PxVec3(matrix.Get(0, 0), matrix.Get(1, 1), matrix.Get(2, 2));
    // A zero axis flattens the mesh to nothing the kit can use.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return nullptr;
    m_SharedMesh = true;
    return m_Convex ? mesh->GetCollisionConvexMesh() : mesh->GetCollisionTriangleMesh();
}

void MeshCollider::ReleaseOwnMesh(void* sdkMesh) const
{
    // A shared cooked mesh belongs to the Mesh and must not be released here. m_SharedMesh and
    // m_Convex must still be as BuildSdkMesh left them, since they decide ownership and the type
    // behind the void pointer.
    if (sdkMesh == nullptr || m_SharedMesh)
        return;
    if (m_Convex)
        static_cast<physx::PxConvexMesh*>(sdkMesh)->release();
    else
        static_cast<physx::PxTriangleMesh*>(sdkMesh)->release();
}

void MeshCollider::QueueWarning(const char* text)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    m_Warning.text = text;
    manager->AddColliderWarning(m_Warning);
}

void MeshCollider::CreateShape(Palvo::Component* excludedBody)
{
    if (m_Shape != nullptr)
        ReleaseShape();
    // Recorded even if no shape comes of it, because SetSharedMesh compares against the mesh last
    // tried.
    m_BuiltMesh = m_Mesh.GetInstanceID();
    physx::PxVec3 scale;
    void* sdkMesh = BuildSdkMesh(scale);
    if (sdkMesh == nullptr)
        return;
    // Linking has to follow the ReleaseShape above, which unlinks the same node. It also happens
    // when the shape is then refused with a warning.
    m_Mesh->AddUser(m_User);
    m_Warning.Unlink();
    if (m_Convex)
    {
        CreateShapeOnActor(physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(sdkMesh), physx::PxMeshScale(scale, physx::PxQuat())),
                           excludedBody);
    }
    else if (Rigidbody* body = FindBodyToAttach(excludedBody); body != nullptr && !body->GetIsKinematic())
    {
        // A moving body cannot carry a concave mesh.
        QueueWarning(kConcaveBodyWarning);
    }
    else
    {
        if (!m_IsTrigger)
            CreateShapeOnActor(
                physx::PxTriangleMeshGeometry(static_cast<physx::PxTriangleMesh*>(sdkMesh), physx::PxMeshScale(scale, physx::PxQuat())),
                excludedBody);
        else
            QueueWarning(kConcaveTriggerWarning);
    }
    // The shape holds its own reference: a mesh cooked for this collider goes with the shape, and
    // at once when no shape was made.
    ReleaseOwnMesh(sdkMesh);
    m_MeshDirty = false;
}

void MeshCollider::ReleaseShape()
{
    m_User.Unlink();
    m_Warning.Unlink();
    Collider::ReleaseShape();
    m_MeshDirty = false;
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // BuildSdkMesh overwrites the flag before it is known whether the new geometry will be
    // accepted.
    const bool wasShared = m_SharedMesh;
    physx::PxVec3 scale;
    void* sdkMesh = BuildSdkMesh(scale);
    bool applied = false;
    if (sdkMesh != nullptr)
    {
        const physx::PxMeshScale meshScale(scale, physx::PxQuat());
        if (m_Convex)
            applied = m_Shape->setGeometry(physx::PxConvexMeshGeometry(static_cast<physx::PxConvexMesh*>(sdkMesh), meshScale));
        else
            applied = m_Shape->setGeometry(physx::PxTriangleMeshGeometry(static_cast<physx::PxTriangleMesh*>(sdkMesh), meshScale));
        ReleaseOwnMesh(sdkMesh);
    }
    if (!applied)
    {
        // The shape still has its old geometry, so the flag goes back to describing that one.
        m_SharedMesh = wasShared;
        WarningStringObject("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.", GetInstanceID());
    }
}

void MeshCollider::TransformChanged(int flags)
{
    Collider::TransformChanged(flags);
    if (m_Shape == nullptr)
    {
        // No shape may mean that an earlier build failed, for instance with a scale of (1, 0, 1).
        // Each transform change tries again, so a scale of (1, 1, 1) brings the collider back.
        if (IsActiveInHierarchy() && m_Enabled)
            CreateShape(nullptr);
        return;
    }
    ApplyTransformChange(flags);
}

// ---------------------------------------------------------------------------------------------
void MeshCollider::SetConvex(bool convex)
{
    // This and SetIsTrigger refuse the concave trigger from both sides, so a caller has to set
    // convex first and trigger second, and undo them in the reverse order. Fields set without the
    // setters can still hold the pair, and CreateShape then queues a warning in place of a shape.
    if (!convex && m_IsTrigger)
    {
        ErrorStringObject(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    m_Convex = convex;
    if (IsActiveInHierarchy())
        CreateShape(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTriggerRefused, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::SetSharedMesh(int32_t meshInstanceID)
{
    // Compared with the mesh last built, not with m_Mesh: OnAfterLoad passes m_Mesh's own ID,
    // which would always look unchanged.
    if (meshInstanceID == m_BuiltMesh && !m_MeshDirty)
        return;
    m_Mesh.SetInstanceID(meshInstanceID);
    if (IsActiveInHierarchy())
        CreateShape(nullptr);
}
