#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/RuntimeScene.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Bits of the integer sent with "OnTransformChanged".
enum TransformChangeBits : int
{
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kAnimatedChange = 0x10,
    kParentChanged = 0x20,
    kEngineChange = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedByAncestor = 0x100,

    kPositionAndRotationChanged = 0x03,
    kAllTRSChanged = 0x0B,
    kReparentedKeepLocal = 0x2B,
    kChangedAfterLoad = 0x4B,
};

// Kind of a local-to-world matrix: 0 rotation and translation only.
enum TransformType : int
{
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
};

// Scale kinds of one transform.
enum TransformScaleKind : uint8_t
{
    kScaleUnit = 0,
    kScaleUniform = 1,
    kScaleNonUniform = 2,
    kScaleNegative = 6,
};

// Flags of Transform::SetParent.
enum SetParentFlags : int
{
    kKeepWorldPose = 1,
    kKeepLocalValues = 2,
    kNoParentMessages = 8,
};

// Stream option: leave the hierarchy links out.
constexpr unsigned kTransferIgnoreHierarchy = 0x40;
constexpr int kTransferMetaFlagsHideInEditor = 0x800;

// A game object's place in space and in the scene hierarchy.
class Transform : public Palvo::Component
{
    PALVO_DECLARE_CLASS(Transform, Palvo::Component, 4)
    PALVO_DECLARE_TRANSFERS()

public:
    typedef std::vector<ImmediatePtr<Transform>, stl_allocator<ImmediatePtr<Transform>, kMemTransform>> TransformList;
    static constexpr int kMaxCachedChain = 31;
    // The two lines a world-matrix refresh reads and writes: the local values with the parent and
    // flags, then the cached matrix.
    const void* GetWorldMatrixReadLine() const { return &m_LocalRotation; }
    const void* GetWorldMatrixWriteLine() const { return &m_CachedLocalToWorld; }
    static constexpr int kMaxPathNesting = 2000;

    Transform(int32_t memoryLabel, ObjectCreationMode mode);
    ~Transform() override;

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    int GetMessageMask() const override;
    void SetMessageMask(int mask) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_LocalRotation, "m_LocalRotation", kTransferMetaFlagsHideInEditor);
        transfer.Transfer(m_LocalPosition, "m_LocalPosition", kTransferMetaFlagsHideInEditor);
        transfer.Transfer(m_LocalScale, "m_LocalScale", kTransferMetaFlagsHideInEditor);
        if ((transfer.GetFlags() & kTransferIgnoreHierarchy) == 0)
        {
            transfer.Transfer(m_Children, "m_Children", 0x10041);
            transfer.Transfer(m_Father, "m_Father", 0x10001);
        }
        // Readers leave the scale kind stale; writers get the same value back.
        ClassifyScale();
    }

    // Local state.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationRaw(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    void CopyLocalTRS(const Transform& source);

    // World state.
    Vector3f GetWorldPosition() const;
    void SetWorldPosition(const Vector3f& position);
    Quaternionf GetWorldRotation() const;
    void SetWorldRotation(const Quaternionf& rotation);
    void SetWorldRotationRaw(const Quaternionf& rotation);
    void GetWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    void SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    Vector3f GetLossyScale() const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix4x4f GetWorldScaleAndShearMatrix() const;
    // The world scale matrix (GetWorldScaleMatrix) as 4x4, the identity when the world matrix has
    // no scale; answers the world matrix's type flags.
    int GetWorldScaleMatrixAndType(Matrix4x4f& out) const;
    int GetWorldPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const;

    // Matrices.
    int GetCachedLocalToWorld(Matrix4x4f& out) const
    {
        if (m_CacheValid)
        {
            out = m_CachedLocalToWorld;
            return m_CachedTransformType;
        }
        return RefreshCachedLocalToWorld(out);
    }
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f ComputeWorldToLocalMatrix() const;
    Matrix4x4f GetUnscaledLocalToWorld() const;
    Matrix4x4f GetUnscaledWorldToLocal() const;
    Matrix4x4f GetLocalMatrix() const;
    bool IsCacheValid() const { return m_CacheValid != 0; }
    int GetCachedTransformType() const { return m_CachedTransformType; }

    // Points and directions.
    Vector3f TransformPointToWorld(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f RotateDirectionToWorld(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    void RotateAroundWorldAxis(const Vector3f& axis, float angle);
    // The name the script bindings know it by.
    void RotateAroundLocal(const Vector3f& worldAxis, float angle) { RotateAroundWorldAxis(worldAxis, angle); }

    // Writes without notification, for systems that announce many changes at once.
    void SetLocalPositionWithoutNotification(const Vector3f& position);
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleWithoutNotification(const Vector3f& scale);
    void SetWorldPositionWithoutNotification(const Vector3f& position);
    void SetWorldRotationWithoutNotification(const Quaternionf& rotation);
    void SetWorldPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
    {
        SetWorldPositionAndRotationWithoutNotification(position, rotation);
    }
    static void SendPendingChanges(Transform& transform);
    static void FlushChangeFlags(Transform& transform) { SendPendingChanges(transform); }
    // The animation write-back's names for the setters above.
    void SetLocalPositionIfChanged(const Vector3f& position) { SetLocalPositionWithoutNotification(position); }
    void SetLocalRotationIfChanged(const Quaternionf& rotation) { SetLocalRotationWithoutNotification(rotation); }
    void SetLocalScaleIfChanged(const Vector3f& scale) { SetLocalScaleWithoutNotification(scale); }
    // Stores without comparing; the change bits wait for the next flush.
    void StoreLocalPositionMarked(const Vector3f& position)
    {
        m_LocalPosition = position;
        AddPendingChanges(kPositionChanged);
    }
    void StoreLocalRotationMarked(const Quaternionf& rotation)
    {
        m_LocalRotation = rotation;
        AddPendingChanges(kRotationChanged);
    }
    void StoreLocalScaleMarked(const Vector3f& scale)
    {
        m_LocalScale = scale;
        ClassifyScale();
        AddPendingChanges(kScaleChanged);
    }
    int GetPendingChanges() const { return m_PendingChanges; }
    void AddPendingChanges(int bits) { m_PendingChanges = static_cast<uint16_t>(m_PendingChanges | bits); }

    // Hierarchy.
    Transform* GetParent() const { return m_Father.Get(); }
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index].Get(); }
    const TransformList& GetChildrenInternal() const { return m_Children; }
    bool SetParent(Transform* newParent, int flags = kKeepWorldPose);
    void SetSiblingIndex(int index, bool notify = true);
    int GetSiblingIndex() const;
    void RemoveFromParent(bool notify);
    void RemoveChild(Transform* child);
    TransformList::iterator FindChild(const Transform* child);
    // Whether the child array holds the child, searched from where the last such search found one.
    bool HasChildFromLastCheck(const Transform* child);
    Transform& GetRoot();
    bool IsDescendantOf(const Transform& other) const;
    Transform* FindChildByPath(const char* path, bool activeOnly);
    std::string GetPathRelativeTo(const Transform* ancestor) const;
    void BroadcastEngineMessage(const MessageIdentifier& message, MessageData& data);
    void BroadcastBeforeParentChanged();
    void InvalidateSubtree();
    void NotifyTransformChanged(int bits);

    // Scene root list.
    SceneRootNode& GetRootNode() { return m_RootNode; }
    RuntimeScene* GetScene() const { return m_Scene; }
    void SetScene(RuntimeScene* scene) { m_Scene = scene; }

    int GetScaleKind() const { return m_ScaleKind; }
    bool HasChangeReceivers() const { return m_HasChangeReceivers != 0; }
    void ClassifyScale();

protected:
    void SetChangeReceivers(bool on) { m_HasChangeReceivers = on ? 1 : 0; }
    void StoreLocalPosition(const Vector3f& position) { m_LocalPosition = position; }

private:
    friend struct TransformHierarchyAccess;

    int RefreshCachedLocalToWorld(Matrix4x4f& out) const;
    void ComputeAndCacheLocalToWorld() const;
    void CacheChainLocalToWorld() const;
    int NotifySelf(int bits);
    void NotifyChildren(int bits);
    int ResolveTransformType(int accumulated) const;
    void RestoreWorldScale(const Matrix3x3f& worldRotationAndScale);
    void AttachToParentAt(Transform* parent, size_t index);

    // Change notification reads the first line (the children, beside the component's game
    // object) and writes the flags of the third; a world-matrix refresh reads only the third line
    // (local values, parent and flags) and writes the fourth (the cached matrix). The root-list
    // fields fill the second line; the last two lines share one 128-byte block, which the cache
    // fetches as a pair.
    TransformList m_Children;
    SceneRootNode m_RootNode;
    RuntimeScene* m_Scene = nullptr;
    alignas(128) Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    ImmediatePtr<Transform> m_Father;
    uint16_t m_PendingChanges = kAllTRSChanged;
    mutable uint8_t m_CacheValid = 0;
    mutable uint8_t m_CachedTransformType = 0;
    uint8_t m_HasChangeReceivers = 0;
    uint8_t m_ScaleKind = kScaleUnit;
    alignas(64) mutable Matrix4x4f m_CachedLocalToWorld;
};

// The active game object whose path from the roots is given ("/" first: from a root only).
Transform* FindTransformFromRoots(const char* path);

// The transform of a game object, or null.
Transform* GetTransformOf(const Palvo::GameObject& gameObject);
