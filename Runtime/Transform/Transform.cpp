/*
 * Stores each transform's local position, rotation and scale and derives world values by walking
 * up the parent links. Setters compare, store, then notify: the transform itself and its
 * descendants drop their cached matrices and their game objects receive messages. World matrices
 * are rebuilt on request and cached together with a type that sums up the scales along the chain.
 * The "WithoutNotification" setters put the messages off or leave them to the caller. Reparenting,
 * sibling order, path search and merging all edit the same two-way link between a child list and a
 * parent pointer, and a parentless transform may instead sit in a scene's root list.
 */
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/SceneRootHooks.h"
#include "Runtime/Transform/RectTransform.h"

using Palvo::GameObject;

PALVO_IMPLEMENT_CLASS(Transform)
PALVO_IMPLEMENT_TRANSFERS(Transform)

namespace
{
constexpr float kScaleTolerance = 1e-4f;
constexpr float kInverseScaleEpsilon = 1e-5f;
constexpr float kQuaternionEpsilon = 1e-5f;
// Squared because it is compared with squared lengths, which saves the square root.
constexpr float kUnnotifiedEpsilonSq = 1e-5f * 1e-5f;

// One counter shared by all transforms, since a path search can pass from one transform to
// another.
int s_PathNesting;
const Vector3f kUnitScale(1.0f, 1.0f, 1.0f);

// A quaternion too short to carry a direction becomes the identity instead of being divided by
// nearly zero.
Quaternionf NormalizeSafe(const Quaternionf& q)
{
    const float length = Magnitude(q);
    if (length < kQuaternionEpsilon)
        return Quaternionf::Identity();
    return q / length;
}

// An axis scaled to nothing has no inverse; 0 collapses that axis instead of bringing infinities
// into the result.
float InverseScale(float s)
{
    return std::fabs(s) <= kInverseScaleEpsilon ? 0.0f : 1.0f / s;
}

Matrix3x3f Multiply(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
    return out;
}

// Scaling the columns gives rotation times scale, so the scale acts first, along the local axes.
Matrix3x3f RotationAndScale(const Quaternionf& q, const Vector3f& s)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    for (int r = 0; r < 3; ++r)
    {
        m.Get(r, 0) *= s.x;
        m.Get(r, 1) *= s.y;
        m.Get(r, 2) *= s.z;
    }
    return m;
}

// parent × the local matrix of (position, rotation, scale): the product MultiplyMatrices3x4 gives
// of the parent and GetLocalMatrix, term for term in the same order, without building the local
// matrix. A unit scale kind passes (1, 1, 1), which multiplies exactly. Written to both outputs.
inline void ComposeWorld(const Matrix4x4f& parent, const Vector3f& p, const Quaternionf& q, const Vector3f& s,
                         Matrix4x4f& out, Matrix4x4f& copy)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    // Local column c is row entries (l0c, l1c, l2c), scaled by s[c].
    const float l00 = (1.0f - (yy + zz)) * s.x, l10 = (xy + wz) * s.x, l20 = (xz - wy) * s.x;
    const float l01 = (xy - wz) * s.y, l11 = (1.0f - (xx + zz)) * s.y, l21 = (yz + wx) * s.y;
    const float l02 = (xz + wy) * s.z, l12 = (yz - wx) * s.z, l22 = (1.0f - (xx + yy)) * s.z;
#if defined(__SSE2__)
    const float* a = parent.m_Data;
    // These loads need the parent matrix on a 16-byte boundary, while the stores below accept any
    // address.
    const __m128 a0 = _mm_load_ps(a), a1 = _mm_load_ps(a + 4), a2 = _mm_load_ps(a + 8), a3 = _mm_load_ps(a + 12);
    // Row 3 of the product is (0, 0, 0, 1) whatever the parent's row 3 holds.
    const __m128 keepXYZ = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 w1 = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    auto column = [&](float b0, float b1, float b2) {
        // One result column is the sum of the parent's first three columns weighted by a local
        // column. The additions run in the same order as in the scalar branch.
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(b0)), _mm_mul_ps(a1, _mm_set1_ps(b1))), _mm_mul_ps(a2, _mm_set1_ps(b2)));
    };
    const __m128 c0 = _mm_and_ps(column(l00, l10, l20), keepXYZ);
    const __m128 c1 = _mm_and_ps(column(l01, l11, l21), keepXYZ);
    const __m128 c2 = _mm_and_ps(column(l02, l12, l22), keepXYZ);
    // Only the last column adds the parent's translation, and its fourth element is then set to 1.
    const __m128 c3 = _mm_or_ps(_mm_and_ps(_mm_add_ps(column(p.x, p.y, p.z), a3), keepXYZ), w1);
    float* o = out.m_Data;
    float* k = copy.m_Data;
    _mm_storeu_ps(o, c0);
    _mm_storeu_ps(o + 4, c1);
    _mm_storeu_ps(o + 8, c2);
    _mm_storeu_ps(o + 12, c3);
    _mm_storeu_ps(k, c0);
    _mm_storeu_ps(k + 4, c1);
    _mm_storeu_ps(k + 8, c2);
    _mm_storeu_ps(k + 12, c3);
#else
    const float l[3][3] = {{l00, l01, l02}, {l10, l11, l12}, {l20, l21, l22}};
    const float t[3] = {p.x, p.y, p.z};
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
        {
            const float b0 = c < 3 ? l[0][c] : t[0], b1 = c < 3 ? l[1][c] : t[1], b2 = c < 3 ? l[2][c] : t[2];
            float sum = parent.Get(r, 0) * b0 + parent.Get(r, 1) * b1 + parent.Get(r, 2) * b2;
            if (c == 3)
                sum += parent.Get(r, 3);
            // The output is written while the parent is still being read, so in this branch the
            // two must be different matrices.
            out.Get(r, c) = sum;
        }
        out.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    copy = out;
#endif
}

// Types of the chain above a transform: bit 4 is the parity of negative kinds, bit 1 gives way to bit 2.
int FinishType(int bits)
{
    // For example, a uniform parent above a non-uniform child collects both bits, and only the
    // non-uniform one is kept.
    if (bits & kNonUniformScaleTransform)
        bits &= ~kUniformScaleTransform;
    return bits;
}

bool SameQuaternionWithin(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q describe the same rotation, so closeness to either sign counts as equal.
    const Quaternionf d = a - b;
    const Quaternionf n = a + b;
    return Dot(d, d) <= kUnnotifiedEpsilonSq || Dot(n, n) <= kUnnotifiedEpsilonSq;
}

bool SameVectorWithin(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b) <= kUnnotifiedEpsilonSq;
}

// Tied to a scope so that each early return of the path search lowers the counter again.
struct PathNestingScope
{
    PathNestingScope() { ++s_PathNesting; }
    ~PathNestingScope() { --s_PathNesting; }
};

bool NameEquals(const char* name, const char* component, size_t length)
{
    // The path component is not terminated at its length. Comparing the lengths first also keeps
    // memcmp inside the name.
    return std::strlen(name) == length && std::memcmp(name, component, length) == 0;
}

void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr)
        return;
    if (GameObject* go = transform->GetGameObjectPtr())
    {
        MessageData data;
        go->SendEngineMessage(message, data);
    }
}

// A null transform answers false here and in IsActivating, so SetParent can pass a missing old or
// new parent directly.
bool IsBeingDestroyed(const Transform* transform)
{
    const GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsBeingDestroyed();
}

bool IsActivating(const Transform* transform)
{
    const GameObject* go = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return go != nullptr && go->IsActivationInProgress();
}
}

// ---------------------------------------------------------------------------------------------
// Life cycle

Transform::Transform(int32_t memoryLabel, ObjectCreationMode mode) : Component(memoryLabel, mode), m_LocalScale(1.0f, 1.0f, 1.0f)
{
    // The list node has to lead back to its transform, because DetachAllRoots walks the nodes
    // alone.
    m_RootNode.owner = this;
}

Transform::~Transform()
{
    // A transform deleted while still listed must not leave a dangling link behind.
    RuntimeScene::RemoveRoot(*this);
}

void Transform::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // Only a transform without a parent belongs in a scene's root list, so a child skips the
    // removal.
    if (m_Father.Get() == nullptr)
        RuntimeScene::RemoveRoot(*this);
}

void Transform::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (mode == kDefaultAwakeFromLoad)
    {
        // The caches are dropped and the scale is classified before the notification, because a
        // handler may ask for a matrix, which depends on both.
        InvalidateSubtree();
        ClassifyScale();
        NotifyTransformChanged(kChangedAfterLoad);
    }
    // A transform already listed keeps its scene, and a child belongs to a scene only through its
    // root.
    if (m_RootNode.IsInList() || m_Father.Get() != nullptr)
        return;
    const SceneRootHooks& hooks = GetSceneRootHooks();
    RuntimeScene* scene = hooks.sceneForLoadedRoot != nullptr ? hooks.sceneForLoadedRoot() : nullptr;
    if (scene != nullptr)
        scene->AddRoot(*this);
}

void Transform::ResetToDefaults()
{
    m_LocalRotation = Quaternionf::Identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    ClassifyScale();
    // Without a game object no notification follows, so the own cache is dropped here.
    m_CacheValid = 0;
    if (GetGameObjectPtr() != nullptr)
        NotifyTransformChanged(kAllTRSChanged);
}

int Transform::GetMessageMask() const
{
    const GameObject* go = GetGameObjectPtr();
    // The value 8 is the same bit that SetMessageMask keeps, so an answer from here can be passed
    // to it directly.
    return go != nullptr && go->HasComponentWantingMessage(kOnTransformChanged) ? 8 : 0;
}

void Transform::SetMessageMask(int mask)
{
    m_HasChangeReceivers = static_cast<uint8_t>(mask & 8);
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    float* values[10] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z,
                         &m_LocalScale.x,    &m_LocalScale.y,    &m_LocalScale.z};
    for (float* v : values)
    {
        // A single NaN or infinity would spread into the matrix of each descendant.
        if (!std::isfinite(*v))
            *v = 0.0f;
    }
    // Runs after the clearing above, so a rotation whose four parts were all cleared becomes the
    // identity here.
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    ClassifyScale();

    // Repairs one direction of the link: this transform names a parent that does not list it. The
    // loop below repairs the other direction.
    if (Transform* parent = m_Father.Get(); parent != nullptr && !parent->HasChildFromLastCheck(this))
        parent->m_Children.push_back(ImmediatePtr<Transform>(this));

    // A loaded parent of many children would cost a scan of the later entries per child; a
    // sorted copy shows at once whether any child is listed twice at all.
    bool mayRepeat = true;
    if (m_Children.size() > 16)
    {
        std::vector<const Transform*> sorted;
        sorted.reserve(m_Children.size());
        for (const ImmediatePtr<Transform>& entry : m_Children)
            if (entry.Get() != nullptr)
                sorted.push_back(entry.Get());
        std::sort(sorted.begin(), sorted.end());
        // Equal pointers end up next to each other after sorting, so one pass finds any repeat.
        // Lists of 16 or fewer skip this and go straight to the pairwise scan.
        mayRepeat = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }

    size_t i = 0;
    while (i < m_Children.size())
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
        {
            m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(i));
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            // The index stays where it is after an erase, because the next entry has moved into
            // this place.
            continue;
        }
        // The child's own parent pointer decides: the entry is dropped from this list and the
        // child is left untouched.
        if (child->m_Father.Get() != this)
        {
            m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(i));
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        bool removed = false;
        // The first entry is kept and later ones are erased, so A, B, A becomes A, B.
        for (size_t j = i + 1; mayRepeat && j < m_Children.size();)
        {
            if (m_Children[j].Get() == child)
            {
                m_Children.erase(m_Children.begin() + static_cast<ptrdiff_t>(j));
                removed = true;
            }
            else
                ++j;
        }
        if (removed)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                              child->GetInstanceID());
        ++i;
    }
}

// Matrix code relies on this kind, so it must be refreshed after each change of the scale. (1, 1,
// 1) is unit, (2, 2, 2) uniform, (1, 2, 3) non-uniform and (-1, 1, 1) negative. (-1, -1, 1) has a
// positive product and counts as non-uniform, as two mirrored axes amount to a rotation.
void Transform::ClassifyScale()
{
    const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    // Negated comparisons: a NaN counts as different.
    if (!(std::fabs(x - y) <= kScaleTolerance) || !(std::fabs(y - z) <= kScaleTolerance))
        m_ScaleKind = x * y * z < 0.0f ? kScaleNegative : kScaleNonUniform;
    else if (std::fabs(x - 1.0f) <= kScaleTolerance)
        m_ScaleKind = kScaleUnit;
    else
        m_ScaleKind = x < 0.0f ? kScaleNegative : kScaleUniform;
}

// ---------------------------------------------------------------------------------------------
// Change notification

// This transform's own part of a change: its flags and its game object's messages; answers the
// bits its children are told about.
inline int Transform::NotifySelf(int bits)
{
    // Changes recorded earlier without a notification are delivered together with this one.
    const int combined = bits | m_PendingChanges;
    int messageBits = combined;
    // With pending changes of its own, the transform reports the event as its own change and not
    // as one passed down.
    if (m_PendingChanges != 0)
        messageBits &= ~kChangedByAncestor;
    // Both are cleared before any message goes out: a handler that sets a value starts a fresh
    // notification, and one that reads a matrix gets it rebuilt.
    m_PendingChanges = 0;
    m_CacheValid = 0;

    if (GameObject* go = GetGameObjectPtr())
    {
        if (m_HasChangeReceivers)
        {
            MessageData data(kMessageDataInt, &messageBits);
            go->SendEngineMessage(kOnTransformChanged, data);
        }
        // These bits are passed down too, so after a change of parent each descendant's game
        // object also refreshes its activation and gets the parent-changed message.
        if (messageBits & (kParentChanged | kSiblingOrderChanged))
        {
            go->RefreshActivation();
            MessageData data;
            go->SendEngineMessage(kOnTransformParentChanged, data);
        }
    }
    // Whatever changed here, rotation and scale included, can move the children, so they are
    // always told of a position change caused from above.
    return combined | kChangedByAncestor | kPositionChanged;
}

void Transform::NotifyTransformChanged(int bits)
{
    // Parents are told before their children, so a child's handler finds the caches above it
    // already dropped.
    NotifyChildren(NotifySelf(bits));
}

void Transform::NotifyChildren(int bits)
{
    // A handler may change the hierarchy: index and re-check the size each time. While a child's
    // subtree is notified, the flags and children's list of the children a few places on are
    // fetched (the first two lines of a transform). A child without children is told here,
    // without a call of its own.
    constexpr size_t kNotifyAhead = 3;
    auto prefetchChild = [this](size_t index) {
        if (index < m_Children.size())
        {
            if (const Transform* ahead = m_Children[index].Get())
            {
                __builtin_prefetch(&ahead->m_PendingChanges);
                __builtin_prefetch(&ahead->m_Children);
            }
        }
    };
    for (size_t i = 1; i < kNotifyAhead; ++i)
        prefetchChild(i);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        prefetchChild(i + kNotifyAhead);
        if (Transform* child = m_Children[i].Get())
        {
            // The child's own pending changes join the bits here, so its descendants hear of them
            // as well.
            const int childBits = child->NotifySelf(bits);
            // Read after the child's messages, since a handler may have given it children or taken
            // them away.
            if (!child->m_Children.empty())
                child->NotifyChildren(childBits);
        }
    }
}

void Transform::SendPendingChanges(Transform& transform)
{
    if (transform.m_PendingChanges != 0)
    {
        // Zero adds no new bits; the pending ones are enough. This notification reaches the whole
        // subtree and delivers the descendants' pending changes on the way, so the walk stops at
        // this transform.
        transform.NotifyTransformChanged(0);
        return;
    }
    for (size_t i = 0; i < transform.m_Children.size(); ++i)
    {
        if (Transform* child = transform.m_Children[i].Get())
            SendPendingChanges(*child);
    }
}

// Drops the cached matrices without sending messages. It cannot stop at a transform whose cache is
// already invalid, because ComputeAndCacheLocalToWorld may leave a valid cache below ancestors
// that have none.
void Transform::InvalidateSubtree()
{
    m_CacheValid = 0;
    for (const ImmediatePtr<Transform>& child : m_Children)
    {
        if (child.Get() != nullptr)
            child->InvalidateSubtree();
    }
}

// ---------------------------------------------------------------------------------------------
// Local state

void Transform::SetLocalPosition(const Vector3f& position)
{
    // An exact comparison: any real difference is stored and notified, unlike in the variants
    // without notification.
    if (position == m_LocalPosition)
        return;
    m_LocalPosition = position;
    NotifyTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    SetLocalRotationRaw(NormalizeSafe(rotation));
}

// Stores the quaternion unchanged. World rotations and inverses use the conjugate as the inverse,
// which holds only for unit length, so the caller answers for that.
void Transform::SetLocalRotationRaw(const Quaternionf& rotation)
{
    if (rotation == m_LocalRotation)
        return;
    m_LocalRotation = rotation;
    NotifyTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (scale == m_LocalScale)
        return;
    m_LocalScale = scale;
    // Must come before the notification, since a handler that asks for a matrix would otherwise
    // get one built for the old scale kind.
    ClassifyScale();
    NotifyTransformChanged(kAllTRSChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // Normalised before the comparison, so a rescaled form of the current rotation does not count
    // as a change.
    const Quaternionf q = NormalizeSafe(rotation);
    if (q == m_LocalRotation && position == m_LocalPosition && scale == m_LocalScale)
        return;
    m_LocalRotation = q;
    m_LocalPosition = position;
    // All three values go out in one notification, and the scale bit is left out when the scale
    // stayed the same.
    if (scale == m_LocalScale)
    {
        ClassifyScale();
        NotifyTransformChanged(kPositionAndRotationChanged);
        return;
    }
    m_LocalScale = scale;
    ClassifyScale();
    NotifyTransformChanged(kAllTRSChanged);
}

// Copies the scale kind along with the values, so no new classification is needed. Caches and
// messages are left to the caller; Merge drops the caches at its end.
void Transform::CopyLocalTRS(const Transform& source)
{
    m_LocalRotation = source.m_LocalRotation;
    m_LocalPosition = source.m_LocalPosition;
    m_LocalScale = source.m_LocalScale;
    m_ScaleKind = source.m_ScaleKind;
}

void Transform::SetLocalPositionWithoutNotification(const Vector3f& position)
{
    // A move of up to 1e-5 in length is ignored entirely: neither the value nor a pending change
    // is stored.
    if (SameVectorWithin(position, m_LocalPosition))
        return;
    m_LocalPosition = position;
    // The pending bit waits for SendPendingChanges or for the next notification that reaches this
    // transform.
    AddPendingChanges(kPositionChanged);
}

void Transform::SetLocalRotationWithoutNotification(const Quaternionf& rotation)
{
    if (SameQuaternionWithin(rotation, m_LocalRotation))
        return;
    m_LocalRotation = rotation;
    AddPendingChanges(kRotationChanged);
}

void Transform::SetLocalScaleWithoutNotification(const Vector3f& scale)
{
    if (SameVectorWithin(scale, m_LocalScale))
        return;
    m_LocalScale = scale;
    ClassifyScale();
    AddPendingChanges(kScaleChanged);
}

// ---------------------------------------------------------------------------------------------
// World state

Vector3f Transform::GetWorldPosition() const
{
    Vector3f position = m_LocalPosition;
    // Each parent applies scale, then rotation, then translation. A local x of 1 under a parent at
    // x 10 with scale 2 gives 12. The walk reads local values only, so it is right even while the
    // cached matrices are out of date.
    for (const Transform* p = m_Father.Get(); p != nullptr; p = p->m_Father.Get())
        position = p->m_LocalPosition + RotateVectorByQuat(p->m_LocalRotation, Scale(p->m_LocalScale, position));
    return position;
}

Quaternionf Transform::GetWorldRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    // Scales take no part here, so a mirrored parent does not show in the resulting rotation.
    for (const Transform* p = m_Father.Get(); p != nullptr; p = p->m_Father.Get())
        rotation = p->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* p = m_Father.Get(); p != nullptr; p = p->m_Father.Get())
    {
        position = p->m_LocalPosition + RotateVectorByQuat(p->m_LocalRotation, Scale(p->m_LocalScale, position));
        rotation = p->m_LocalRotation * rotation;
    }
}

int Transform::GetWorldPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    int bits = m_ScaleKind & (kUniformScaleTransform | kNonUniformScaleTransform);
    int negative = m_ScaleKind & kOddNegativeScaleTransform;
    for (const Transform* p = m_Father.Get(); p != nullptr; p = p->m_Father.Get())
    {
        position = p->m_LocalPosition + RotateVectorByQuat(p->m_LocalRotation, Scale(p->m_LocalScale, position));
        rotation = p->m_LocalRotation * rotation;
        bits |= p->m_ScaleKind & (kUniformScaleTransform | kNonUniformScaleTransform);
        // Exclusive or keeps a parity: two mirrored transforms on the chain cancel out, three
        // count as one.
        negative ^= p->m_ScaleKind & kOddNegativeScaleTransform;
    }
    return FinishType(bits | negative);
}

void Transform::SetWorldPosition(const Vector3f& position)
{
    const Transform* parent = m_Father.Get();
    // Where the parent chain has a zero scale on an axis, the inverse is 0 there, so the local
    // value cannot reproduce the wanted world position on that axis.
    SetLocalPosition(parent != nullptr ? parent->InverseTransformPoint(position) : position);
}

void Transform::SetWorldRotation(const Quaternionf& rotation)
{
    const Transform* parent = m_Father.Get();
    // The parent's world rotation is undone from the left: under a parent turned 90 degrees, a
    // world rotation of 120 degrees about the same axis gives a local one of 30.
    SetLocalRotationRaw(NormalizeSafe(parent != nullptr ? Conjugate(parent->GetWorldRotation()) * rotation : rotation));
}

void Transform::SetWorldRotationRaw(const Quaternionf& rotation)
{
    const Transform* parent = m_Father.Get();
    // Skips the normalisation, so the length of the given quaternion reaches the stored rotation.
    SetLocalRotationRaw(parent != nullptr ? Conjugate(parent->GetWorldRotation()) * rotation : rotation);
}

void Transform::SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const Transform* parent = m_Father.Get();
    const Vector3f localPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    const Quaternionf localRotation = NormalizeSafe(parent != nullptr ? Conjugate(parent->GetWorldRotation()) * rotation : rotation);
    // Both values are compared and stored together, so one call sends at most one notification and
    // no handler sees the new position with the old rotation.
    if (localPosition == m_LocalPosition && localRotation == m_LocalRotation)
        return;
    m_LocalPosition = localPosition;
    m_LocalRotation = localRotation;
    NotifyTransformChanged(kPositionAndRotationChanged);
}

void Transform::SetWorldPositionWithoutNotification(const Vector3f& position)
{
    const Transform* parent = m_Father.Get();
    const Vector3f local = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    // Unlike the local variant, this records no pending change. SetParent, which uses it, notifies
    // and invalidates afterwards.
    if (!SameVectorWithin(local, m_LocalPosition))
        m_LocalPosition = local;
}

void Transform::SetWorldRotationWithoutNotification(const Quaternionf& rotation)
{
    const Transform* parent = m_Father.Get();
    const Quaternionf local = NormalizeSafe(parent != nullptr ? Conjugate(parent->GetWorldRotation()) * rotation : rotation);
    if (!SameQuaternionWithin(local, m_LocalRotation))
        m_LocalRotation = local;
}

void Transform::SetWorldPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    SetWorldPositionWithoutNotification(position);
    SetWorldRotationWithoutNotification(rotation);
}

// Multiplies plain 3x3 matrices from the root down, so shear from a rotated child under a
// non-uniform scale is kept, which a rotation and three scale factors could not express.
Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    const Matrix3x3f local = RotationAndScale(m_LocalRotation, m_LocalScale);
    const Transform* parent = m_Father.Get();
    return parent != nullptr ? Multiply(parent->GetWorldRotationAndScale(), local) : local;
}

Matrix3x3f Transform::GetWorldScaleMatrix() const
{
    Matrix3x3f inverseRotation;
    // Taking the world rotation out from the left leaves scale and shear, expressed along the
    // transform's own world axes.
    QuaternionToMatrix(Conjugate(GetWorldRotation()), inverseRotation);
    return Multiply(inverseRotation, GetWorldRotationAndScale());
}

Vector3f Transform::GetLossyScale() const
{
    const Matrix3x3f m = GetWorldScaleMatrix();
    // Only the diagonal is returned, so shear is lost. Without rotations the result is exact:
    // scale 2 under scale 3 gives 6.
    return Vector3f(m.Get(0, 0), m.Get(1, 1), m.Get(2, 2));
}

Matrix4x4f Transform::GetWorldScaleAndShearMatrix() const
{
    Matrix4x4f localToWorld;
    const int type = GetCachedLocalToWorld(localToWorld);
    Matrix4x4f out;
    // With no scale bit on the whole chain the product below could only be the identity up to
    // rounding, so the exact identity is returned.
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
        return out.SetIdentity();
    MultiplyMatrices3x4(GetUnscaledWorldToLocal(), localToWorld, out);
    // Clears what rounding leaves of the translation, so only scale and shear remain.
    out.Get(0, 3) = out.Get(1, 3) = out.Get(2, 3) = 0.0f;
    return out;
}

int Transform::GetWorldScaleMatrixAndType(Matrix4x4f& out) const
{
    Matrix4x4f localToWorld;
    const int type = GetCachedLocalToWorld(localToWorld);
    out.SetIdentity();
    // The type is returned even when the matrix stays the identity, so a caller can tell without
    // inspecting the matrix.
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
        return type;
    const Matrix3x3f scale = GetWorldScaleMatrix();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.Get(row, column) = scale.Get(row, column);
    return type;
}

// ---------------------------------------------------------------------------------------------
// Matrices

Matrix4x4f Transform::GetLocalMatrix() const
{
    Matrix4x4f m;
    // A scale within 1e-4 of 1 on the x axis, with the other axes as close to one another, counts
    // as unit, so 1.00005 is treated as exactly 1 here.
    if (m_ScaleKind == kScaleUnit)
        m.SetTranslationRotation(m_LocalPosition, m_LocalRotation);
    else
        m.SetTranslationRotationScale(m_LocalPosition, m_LocalRotation, m_LocalScale);
    return m;
}

int Transform::ResolveTransformType(int accumulated) const
{
    // The callers combine the kinds with OR, which shows that a negative scale occurs but not how
    // often. The chain is therefore walked again to count the parity: two mirrored transforms
    // clear the bit. Chains without the bit skip the walk.
    if (accumulated & kOddNegativeScaleTransform)
    {
        int negative = 0;
        for (const Transform* t = this; t != nullptr; t = t->m_Father.Get())
            negative ^= t->m_ScaleKind & kOddNegativeScaleTransform;
        accumulated = (accumulated & ~kOddNegativeScaleTransform) | negative;
    }
    return FinishType(accumulated);
}

// Serves as the parent of a chain too long for one pass: multiplies upward to the first valid
// cache (or past the root) and caches only this transform.
void Transform::ComputeAndCacheLocalToWorld() const
{
    if (m_CacheValid)
        return;
    Matrix4x4f m = GetLocalMatrix();
    int accumulated = m_ScaleKind;
    const Transform* p = m_Father.Get();
    // Each ancestor is multiplied on from the left, since its matrix acts after those below it.
    for (; p != nullptr && !p->m_CacheValid; p = p->m_Father.Get())
    {
        Matrix4x4f product;
        MultiplyMatrices3x4(p->GetLocalMatrix(), m, product);
        m = product;
        accumulated |= p->m_ScaleKind;
    }
    // A valid cache already covers everything above it, so one last product finishes the chain.
    // Without one the walk has passed the root and the product is complete.
    if (p != nullptr)
    {
        MultiplyMatrices3x4(p->m_CachedLocalToWorld, m, m_CachedLocalToWorld);
        accumulated |= p->m_CachedTransformType;
    }
    else
        m_CachedLocalToWorld = m;
    m_CachedTransformType = static_cast<uint8_t>(ResolveTransformType(accumulated));
    m_CacheValid = 1;
}

int Transform::RefreshCachedLocalToWorld(Matrix4x4f& out) const
{
    const Transform* father = m_Father.Get();
    // The father's valid cache stands for the entire chain above, so changes must clear the
    // descendants' caches as well as the changed transform's own.
    if (father != nullptr && father->m_CacheValid)
    {
        // The common case after a parent moved: one product, no chain to gather.
        ComposeWorld(father->m_CachedLocalToWorld, m_LocalPosition, m_LocalRotation, m_ScaleKind == kScaleUnit ? kUnitScale : m_LocalScale,
                     m_CachedLocalToWorld, out);
        const int type = ResolveTransformType(m_ScaleKind | father->m_CachedTransformType);
        m_CachedTransformType = static_cast<uint8_t>(type);
        m_CacheValid = 1;
        return type;
    }
    CacheChainLocalToWorld();
    out = m_CachedLocalToWorld;
    return m_CachedTransformType;
}

// Out of line, so the one-product path above keeps a small frame.
__attribute__((noinline)) void Transform::CacheChainLocalToWorld() const
{
    const Transform* chain[kMaxCachedChain];
    int count = 0;
    const Transform* top = this;
    // Collects from this transform upward and stops at a valid cache, above the root, or when the
    // array is full.
    while (top != nullptr && !top->m_CacheValid && count < kMaxCachedChain)
    {
        chain[count++] = top;
        top = top->m_Father.Get();
    }
    if (top != nullptr)
        top->ComputeAndCacheLocalToWorld();

    const Transform* parent = top;
    int accumulated = 0;
    // Runs from the topmost collected transform down, so each parent's matrix is finished before
    // its child needs it.
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* t = chain[i];
        if (parent != nullptr)
        {
            // Both outputs are the same matrix here, as only the cache is wanted.
            ComposeWorld(parent->m_CachedLocalToWorld, t->m_LocalPosition, t->m_LocalRotation,
                         t->m_ScaleKind == kScaleUnit ? kUnitScale : t->m_LocalScale, t->m_CachedLocalToWorld, t->m_CachedLocalToWorld);
            accumulated |= t->m_ScaleKind | parent->m_CachedTransformType;
        }
        else
        {
            // Reached only by a root, whose local matrix is its world matrix.
            t->m_CachedLocalToWorld = t->GetLocalMatrix();
            accumulated |= t->m_ScaleKind;
        }
        t->m_CachedTransformType = static_cast<uint8_t>(t->ResolveTransformType(accumulated));
        t->m_CacheValid = 1;
        parent = t;
    }
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f m;
    GetCachedLocalToWorld(m);
    return m;
}

Matrix4x4f Transform::ComputeWorldToLocalMatrix() const
{
    Matrix4x4f m;
    // The inverse of translation, rotation, scale applies the parts in reverse order, so the
    // inverse scale is multiplied on from the left below.
    m.SetInverseTranslationRotation(m_LocalPosition, m_LocalRotation);
    if (m_ScaleKind != kScaleUnit)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(Vector3f(InverseScale(m_LocalScale.x), InverseScale(m_LocalScale.y), InverseScale(m_LocalScale.z)));
        Matrix4x4f scaled;
        MultiplyMatrices3x4(inverseScale, m, scaled);
        m = scaled;
    }
    if (const Transform* parent = m_Father.Get())
    {
        // A world point first passes the inverses of the ancestors, root first, and this
        // transform's own inverse last. Nothing is cached, so each call walks the whole chain.
        Matrix4x4f product;
        MultiplyMatrices3x4(m, parent->ComputeWorldToLocalMatrix(), product);
        return product;
    }
    return m;
}

Matrix4x4f Transform::GetUnscaledLocalToWorld() const
{
    Vector3f position;
    Quaternionf rotation;
    // Built from the world position and rotation alone: scales still affect where the origin lies,
    // but not the axes of the matrix.
    GetWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetTranslationRotation(position, rotation);
    return m;
}

Matrix4x4f Transform::GetUnscaledWorldToLocal() const
{
    Vector3f position;
    Quaternionf rotation;
    GetWorldPositionAndRotation(position, rotation);
    Matrix4x4f m;
    m.SetInverseTranslationRotation(position, rotation);
    return m;
}

// ---------------------------------------------------------------------------------------------
// Points and directions

Vector3f Transform::TransformPointToWorld(const Vector3f& point) const
{
    Vector3f p = point;
    // Starts with this transform's own values, so the point is taken as local to it and not to its
    // parent.
    for (const Transform* t = this; t != nullptr; t = t->m_Father.Get())
        p = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p));
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const Transform* parent = m_Father.Get();
    // The recursion undoes the root first and this transform last. With a transform at x 10 and
    // scale 2, world x 12 becomes 2 and then 1.
    Vector3f p = parent != nullptr ? parent->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_ScaleKind != kScaleUnit)
        p = Vector3f(p.x * InverseScale(m_LocalScale.x), p.y * InverseScale(m_LocalScale.y), p.z * InverseScale(m_LocalScale.z));
    return p;
}

Vector3f Transform::RotateDirectionToWorld(const Vector3f& direction) const
{
    // Position and scale are left out, so the direction keeps its length.
    return RotateVectorByQuat(GetWorldRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetWorldRotation()), direction);
}

void Transform::RotateAroundWorldAxis(const Vector3f& axis, float angle)
{
    // The axis is brought into local space because the turn is multiplied on from the right;
    // together this equals a turn about the world axis.
    Vector3f local = InverseTransformDirection(axis);
    // Compares the squared length, so axes shorter than about 0.003 are ignored.
    if (SqrMagnitude(local) <= 1e-5f)
        return;
    local = Normalize(local);
    // A quaternion holds half the angle, and the angle is in radians.
    const float s = std::sin(angle * 0.5f);
    const Quaternionf q(local.x * s, local.y * s, local.z * s, std::cos(angle * 0.5f));
    const Quaternionf r = m_LocalRotation * q;
    // Dividing by the length keeps many small turns from letting the rotation drift away from unit
    // length.
    m_LocalRotation = r / Magnitude(r);
    NotifyTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

Transform::TransformList::iterator Transform::FindChild(const Transform* child)
{
    for (TransformList::iterator it = m_Children.begin(); it != m_Children.end(); ++it)
    {
        if (it->Get() == child)
            return it;
    }
    return m_Children.end();
}

bool Transform::HasChildFromLastCheck(const Transform* child)
{
    // Loads check siblings in their stored order: the search starts after the entry the last
    // check found, so a parent of n children costs n steps in all instead of n squared.
    thread_local const Transform* s_LastParent = nullptr;
    thread_local size_t s_LastIndex = 0;
    const size_t count = m_Children.size();
    // The remembered parent is only compared, never read through, so it does no harm if it has
    // been deleted since. A different parent or an index past the end starts from 0.
    const size_t start = s_LastParent == this && s_LastIndex < count ? s_LastIndex : 0;
    for (size_t k = 0; k < count; ++k)
    {
        // Wraps around so that each entry is tried once: with 4 children and start 3 the order is
        // 3, 0, 1, 2.
        const size_t index = start + k < count ? start + k : start + k - count;
        if (m_Children[index].Get() == child)
        {
            s_LastParent = this;
            s_LastIndex = index + 1;
            return true;
        }
    }
    return false;
}

void Transform::RemoveChild(Transform* child)
{
    TransformList::iterator it = FindChild(child);
    if (it != m_Children.end())
        m_Children.erase(it);
}

void Transform::RemoveFromParent(bool notify)
{
    Transform* parent = m_Father.Get();
    if (parent == nullptr)
        return;
    // Only the parent's list changes here; this transform's own parent pointer stays set.
    parent->RemoveChild(this);
    if (notify)
        SendToGameObject(parent, kOnTransformChildrenChanged);
}

int Transform::GetSiblingIndex() const
{
    const Transform* parent = m_Father.Get();
    // A root answers 0, the same as a first child, so the result alone does not tell them apart.
    if (parent == nullptr)
        return 0;
    for (size_t i = 0; i < parent->m_Children.size(); ++i)
    {
        if (parent->m_Children[i].Get() == this)
            return static_cast<int>(i);
    }
    return 0;
}

Transform& Transform::GetRoot()
{
    Transform* t = this;
    while (t->m_Father.Get() != nullptr)
        t = t->m_Father.Get();
    return *t;
}

bool Transform::IsDescendantOf(const Transform& other) const
{
    // The walk starts at this transform, so each transform counts as its own descendant; SetParent
    // relies on that to refuse a transform as its own parent.
    for (const Transform* t = this; t != nullptr; t = t->m_Father.Get())
    {
        if (t == &other)
            return true;
    }
    return false;
}

void Transform::BroadcastEngineMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* go = GetGameObjectPtr())
        go->SendEngineMessage(message, data);
    // Indexed with the size read anew each time, because a handler may add or remove children and
    // invalidate iterators.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (Transform* child = m_Children[i].Get())
            child->BroadcastEngineMessage(message, data);
    }
}

void Transform::BroadcastBeforeParentChanged()
{
    MessageData data;
    BroadcastEngineMessage(kOnBeforeTransformParentChanged, data);
}

void Transform::RestoreWorldScale(const Matrix3x3f& worldRotationAndScale)
{
    // With a unit local scale the world matrix holds just the parent's part and the own rotation,
    // so its inverse times the wanted matrix leaves the local scale. The local rotation must
    // therefore be restored first. Under a parent of scale 2, a world scale of 6 gives 3.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();  // a singular matrix inverts to zero: a zero world scale gives a zero local scale
    const Matrix3x3f local = Multiply(inverse, worldRotationAndScale);
    // Shear ends up off the diagonal and is dropped, so under rotated non-uniform parents the old
    // scale is only approximated.
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    ClassifyScale();
}

void Transform::AttachToParentAt(Transform* parent, size_t index)
{
    // Sets both directions of the link. The caller must already have taken this transform out of
    // any other list, and the index may be at most the number of children.
    parent->m_Children.insert(parent->m_Children.begin() + static_cast<ptrdiff_t>(index), ImmediatePtr<Transform>(this));
    m_Father = ImmediatePtr<Transform>(parent);
}

bool Transform::SetParent(Transform* newParent, int flags)
{
    Transform* oldParent = m_Father.Get();
    if (newParent == oldParent)
        return true;
    if (IsBeingDestroyed(this) || IsBeingDestroyed(newParent))
        return false;
    if (IsActivating(oldParent) || IsActivating(newParent))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    // Attaching a transform below itself would close a loop, and each walk up the parent pointers
    // would then never end.
    if (newParent != nullptr && newParent->IsDescendantOf(*this))
        return false;

    const bool messages = (flags & kNoParentMessages) == 0;
    const bool keepWorld = (flags & kKeepWorldPose) != 0;
    // Sent while the old parent is still linked, so handlers see the hierarchy as it was.
    if (messages)
        BroadcastBeforeParentChanged();

    UI::RectTransform* rect = IsDerivedFrom<UI::RectTransform>() ? static_cast<UI::RectTransform*>(this) : nullptr;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    Vector3f rectWorldPosition;
    Rectf rectBefore;
    if (keepWorld)
    {
        // The pose has to be read before the links change, as it is derived from the old parent
        // chain.
        GetWorldPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
        if (rect != nullptr)
            rect->SaveBeforeReparent(rectWorldPosition, rectBefore);
    }

    if (oldParent != nullptr)
        oldParent->RemoveChild(this);
    if (newParent != nullptr)
        AttachToParentAt(newParent, newParent->m_Children.size());
    else
        m_Father = ImmediatePtr<Transform>();

    if (messages)
    {
        int bits = kReparentedKeepLocal;
        if (keepWorld)
        {
            // Position and rotation come first because RestoreWorldScale builds on the restored
            // rotation. The rectangle comes last, since it corrects its anchored position against
            // the final parent.
            SetWorldPositionAndRotationWithoutNotification(worldPosition, worldRotation);
            RestoreWorldScale(worldRotationAndScale);
            if (rect != nullptr)
                rect->RestoreAfterReparent(rectWorldPosition, rectBefore);
            bits = kParentChanged;
        }
        // Sent once both links and the pose are in place, so handlers meet a complete hierarchy.
        NotifyTransformChanged(bits);
        SendToGameObject(oldParent, kOnTransformChildrenChanged);
        SendToGameObject(newParent, kOnTransformChildrenChanged);
    }

    // Only a former root can be in a root list; a parent that replaces another one needs no
    // removal.
    if (oldParent == nullptr)
        RuntimeScene::RemoveRoot(*this);
    if (newParent == nullptr)
    {
        const SceneRootHooks& hooks = GetSceneRootHooks();
        if (RuntimeScene* scene = hooks.activeScene != nullptr ? hooks.activeScene() : nullptr)
            scene->AddRoot(*this);
    }
    // Without the messages nothing has cleared the caches yet, and the subtree's matrices still
    // belong to the old parent.
    InvalidateSubtree();
    return true;
}

void Transform::SetSiblingIndex(int index, bool notify)
{
    Transform* parent = m_Father.Get();
    if (parent == nullptr)
        return;
    TransformList& siblings = parent->m_Children;
    const size_t count = siblings.size();
    // Already in place: the list stays as it is and no message is sent.
    if (index >= 0 && static_cast<size_t>(index) < count && siblings[static_cast<size_t>(index)].Get() == this)
        return;
    // Compared unsigned: a negative index means the last place.
    size_t target = count == 0 ? 0 : static_cast<size_t>(static_cast<unsigned>(index));
    if (count > 0 && target > count - 1)
        target = count - 1;
    parent->RemoveChild(this);
    if (target > siblings.size())
        target = siblings.size();
    // The index counts places after the removal: moving A to 2 in A, B, C, D gives B, C, A, D.
    siblings.insert(siblings.begin() + static_cast<ptrdiff_t>(target), ImmediatePtr<Transform>(this));
    if (notify)
        NotifyTransformChanged(kSiblingOrderChanged);
}

Transform* Transform::FindChildByPath(const char* path, bool activeOnly)
{
    PathNestingScope scope;
    // Limits the recursion, as each path component costs one nested call; a path that is too deep
    // finds nothing.
    if (s_PathNesting > kMaxPathNesting)
        return nullptr;
    if (*path == '\0')
        return this;
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        Transform* parent = m_Father.Get();
        if (parent == nullptr || path[2] == '\0')
            return parent;
        // Skips the two dots and the slash, then continues from the parent, so "../B" finds a
        // sibling named B.
        return parent->FindChildByPath(path + 3, false);
    }
    if (path[0] == '/')
        return FindTransformFromRoots(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
            continue;
        // Applies to this level only; the deeper calls pass false, so inactive objects further
        // down can still be found.
        if (activeOnly)
        {
            const GameObject* go = child->GetGameObjectPtr();
            if (go == nullptr || !go->IsActiveInHierarchy())
                continue;
        }
        if (!NameEquals(child->GetName(), path, length))
            continue;
        if (slash == nullptr)
            return child;
        // A failed branch does not end the search: with two children named A, "A/B" tries the
        // second one when the first has no B. A trailing slash, as in "A/", leaves an empty rest
        // and answers A itself.
        if (Transform* found = child->FindChildByPath(slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindTransformFromRoots(const char* path)
{
    const bool fromRoot = path[0] == '/';
    if (fromRoot)
        ++path;
    if (*path == '\0')
        return nullptr;
    Palvo::ActiveGameObjectLists* lists = Palvo::GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    const char* rest = slash != nullptr ? slash + 1 : "";
    // Tagged objects are searched first, so they win over untagged ones of the same name.
    for (Palvo::GameObjectListNode* sentinel : {&lists->tagged, &lists->untagged})
    {
        for (Palvo::GameObjectListNode* n = sentinel->next; n != nullptr && n != sentinel; n = n->next)
        {
            if (!NameEquals(n->Owner()->GetName(), path, length))
                continue;
            Transform* transform = GetTransformOf(*n->Owner());
            // With a leading slash the first component must name a root. Without it an active
            // object at any depth can start the path.
            if (transform == nullptr || (fromRoot && transform->GetParent() != nullptr))
                continue;
            if (*rest == '\0')
                return transform;
            // The lists hold active objects, and the flag asks the same of the next level below.
            if (Transform* found = transform->FindChildByPath(rest, true))
                return found;
        }
    }
    return nullptr;
}

std::string Transform::GetPathRelativeTo(const Transform* ancestor) const
{
    if (this == ancestor)
        return std::string();
    // Built from the end forward: for B under A under Root, relative to Root, the path is "A/B".
    // With an ancestor that is null or not on the chain, the root's name is included.
    std::string path = GetName();
    for (const Transform* t = m_Father.Get(); t != nullptr && t != ancestor; t = t->m_Father.Get())
        path = std::string(t->GetName()) + "/" + path;
    return path;
}

Transform* GetTransformOf(const GameObject& gameObject)
{
    Palvo::Component* component = gameObject.FindTransform();
    return component != nullptr && component->IsDerivedFrom<Transform>() ? static_cast<Transform*>(component) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The hierarchy services the object model asks for

struct TransformHierarchyAccess
{
    static GameObject* ParentGameObject(Palvo::Component& component)
    {
        Transform* parent = static_cast<Transform&>(component).GetParent();
        return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }

    static int ChildCount(Palvo::Component& component) { return static_cast<Transform&>(component).GetChildCount(); }

    static GameObject* ChildGameObject(Palvo::Component& component, int index)
    {
        // The index is not checked and must be at least 0 and below ChildCount.
        Transform* child = static_cast<Transform&>(component).m_Children[static_cast<size_t>(index)].Get();
        return child != nullptr ? child->GetGameObjectPtr() : nullptr;
    }

    // Hands `from`'s children, its place under a parent or in a scene, and optionally its local
    // values to `into` (one game object ends up with one transform).
    static void Merge(Palvo::Component& fromComponent, Palvo::Component& intoComponent, bool withValues)
    {
        Transform& from = static_cast<Transform&>(fromComponent);
        Transform& into = static_cast<Transform&>(intoComponent);
        if (withValues)
            into.CopyLocalTRS(from);
        // Entries that are null or the receiving transform itself are skipped, because the latter
        // would become its own child.
        for (const ImmediatePtr<Transform>& child : from.m_Children)
        {
            if (child.Get() == nullptr || child.Get() == &into)
                continue;
            child->m_Father = ImmediatePtr<Transform>(&into);
            into.m_Children.push_back(child);
        }
        from.m_Children.clear();

        Transform* parent = from.m_Father.Get();
        // Read now because RemoveRoot below clears the scene pointer.
        RuntimeScene* scene = from.m_Scene;
        if (parent != nullptr)
        {
            Transform::TransformList::iterator it = parent->FindChild(&from);
            // The place is remembered before the erase, so that the receiver can take the same
            // position among the siblings.
            const size_t index = static_cast<size_t>(it - parent->m_Children.begin());
            parent->m_Children.erase(it);
            from.m_Father = ImmediatePtr<Transform>();
            // A receiver that already has a parent keeps it, and one that lies above this parent
            // is not attached, since that would close a loop.
            if (into.m_Father.Get() == nullptr && !parent->IsDescendantOf(into))
            {
                // A transform with a parent must not stay in a scene's root list.
                RuntimeScene::RemoveRoot(into);
                into.AttachToParentAt(parent, index < parent->m_Children.size() ? index : parent->m_Children.size());
            }
        }
        RuntimeScene::RemoveRoot(from);
        // If the receiver is still without a parent, it takes over the place in the scene; AddRoot
        // does nothing if it is already listed.
        if (into.m_Father.Get() == nullptr && scene != nullptr)
            scene->AddRoot(into);
        into.InvalidateSubtree();
    }
};

namespace
{
const TransformHierarchyHooks kHierarchyHooks{&TransformHierarchyAccess::ParentGameObject, &TransformHierarchyAccess::ChildCount,
                                              &TransformHierarchyAccess::ChildGameObject, &TransformHierarchyAccess::Merge};

void InstallHierarchyHooks(void*)
{
    SetTransformHierarchyHooks(&kHierarchyHooks);
}

void RemoveHierarchyHooks(void*)
{
    // Hooks that someone else has installed in the meantime are left in place.
    if (GetTransformHierarchyHooks() == &kHierarchyHooks)
        SetTransformHierarchyHooks(nullptr);
}

// Constructing this static object hands both functions to the init and cleanup registry, so no
// other code has to call them.
InitCleanupRegistrar s_HierarchyHooksRegistration(&InstallHierarchyHooks, &RemoveHierarchyHooks, 0, nullptr);
}

SceneRootHooks& GetSceneRootHooks()
{
    // As a static local it starts zeroed and needs no constructor to run, so both entries read as
    // null until they are filled, whatever the order of the file initialisers.
    static SceneRootHooks s_Hooks;
    return s_Hooks;
}
