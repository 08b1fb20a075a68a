/*
 * Lays a rectangle out inside its parent's rectangle and keeps the transform's local position
 * equal to the resulting pivot point. The setters go through SetVector to UpdateRectAndNotify,
 * which recomputes this rectangle and, only when it changed, those of the descendants. The cached
 * m_Rect is measured from the element's own pivot, so a pure move leaves it unchanged and stops
 * the descent. Moves made from outside return through the transform-changed message and are folded
 * into the anchored position. SaveBeforeReparent and RestoreAfterReparent work as a pair around a
 * change of parent.
 */
#include "Runtime/Transform/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"

using UI::RectTransform;

PALVO_IMPLEMENT_CLASS(RectTransform)
PALVO_IMPLEMENT_TRANSFERS(RectTransform)

namespace
{
constexpr int32_t kSpriteRendererClassID = 212;

bool DiffersNoticeably(float a, float b)
{
    // The tolerance is a flat 8e-5 up to a magnitude of 80 and grows with the values beyond that:
    // at 1000 it is 1e-3. The negated comparison makes a NaN count as different.
    const float tolerance = std::max(8e-5f, 1e-6f * std::max(std::fabs(a), std::fabs(b)));
    return !(std::fabs(a - b) < tolerance);
}

void SendDimensionsChanged(Transform& transform)
{
    if (Palvo::GameObject* go = transform.GetGameObjectPtr())
    {
        MessageData data;
        go->SendEngineMessage(kOnRectTransformDimensionsChange, data);
    }
}

void OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // A void pointer keeps no type, so it is first read as the Component it was passed as and only
    // then cast down.
    RectTransform* rect = static_cast<RectTransform*>(static_cast<Palvo::Component*>(receiver));
    rect->HandleTransformChanged(data.data != nullptr ? *static_cast<const int*>(data.data) : 0);
}
}

namespace UI
{
RectTransform::RectTransform(int32_t memoryLabel, ObjectCreationMode mode)
    : Transform(memoryLabel, mode), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f)
{
    SetChangeReceivers(true);
}

void RectTransform::InitializeClass()
{
    // Data stored under the old field name "m_Position" is read into the anchored position once
    // the serialization streams keep a table of renamed fields.
    RegisterClassMessage(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kMessageDataInt);
}

void RectTransform::CleanupClass()
{
}

void RectTransform::OnAfterLoad(int mode)
{
    Transform::OnAfterLoad(mode);
    UpdateRectAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::ResetToDefaults()
{
    Transform::ResetToDefaults();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::ResetFromContext()
{
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->FindComponentOfExactClass(kSpriteRendererClassID) == nullptr)
        return;
    // Sizing from the renderer's sprite belongs to the sprite renderer, which is not part of the
    // build yet: no component of its class can exist, so this point is not reached.
}

void RectTransform::SetMessageMask(int mask)
{
    (void)mask;
    // The mask is ignored on purpose: Transform's version would clear the flag when no component
    // wants the message, and HandleTransformChanged would then stop hearing of outside moves.
    SetChangeReceivers(true);
}

void RectTransform::OnGameObjectDeactivated(int mode)
{
    if (mode == 1)
    {
        MessageData data;
        BroadcastEngineMessage(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (scripting != nullptr && scripting->sendReapplyDrivenProperties != nullptr)
        scripting->sendReapplyDrivenProperties(this);
}

void RectTransform::SetVector(Vector2f& field, const Vector2f& value)
{
    if (!DiffersNoticeably(field.x, value.x) && !DiffersNoticeably(field.y, value.y))
        return;
    // Both components are stored even when only one of them differs noticeably.
    field = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchorMin(const Vector2f& value) { SetVector(m_AnchorMin, value); }
void RectTransform::SetAnchorMax(const Vector2f& value) { SetVector(m_AnchorMax, value); }
void RectTransform::SetAnchoredPosition(const Vector2f& value) { SetVector(m_AnchoredPosition, value); }
void RectTransform::SetSizeDelta(const Vector2f& value) { SetVector(m_SizeDelta, value); }
void RectTransform::SetPivot(const Vector2f& value) { SetVector(m_Pivot, value); }

Rectf RectTransform::GetParentRect()
{
    Transform* parent = GetParent();
    // Only a direct parent of this class supplies a rectangle; a plain Transform in between cuts
    // the layout off from the elements above it.
    if (parent != nullptr && parent->IsDerivedFrom<RectTransform>())
        return static_cast<RectTransform*>(parent)->GetCachedRect();
    return Rectf();
}

const Rectf& RectTransform::GetCachedRect()
{
    // An all-zero rectangle stands for "not computed yet", so an element whose true rectangle is
    // all zero is laid out again at each call. That layout can move the local position and send
    // notifications, although this is a getter.
    if (m_Rect.x == 0.0f && m_Rect.y == 0.0f && m_Rect.width == 0.0f && m_Rect.height == 0.0f)
        UpdateRect();
    return m_Rect;
}

Rectf RectTransform::GetRectInParent()
{
    // The parent's rectangle is relative to its pivot, so the result is in the parent's local
    // space. With a parent from x -100 and width 200, anchors 0.5 and 0.5, position 0, size delta
    // 100 and pivot 0.5, both anchors fall at 0 and the result starts at -50 with width 100. With
    // anchors 0 and 1 and size delta -20 it starts at -90 with width 180.
    const Rectf parent = GetParentRect();
    const float minX = parent.x + parent.width * m_AnchorMin.x;
    const float maxX = parent.x + parent.width * m_AnchorMax.x;
    const float minY = parent.y + parent.height * m_AnchorMin.y;
    const float maxY = parent.y + parent.height * m_AnchorMax.y;
    return Rectf(minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x, minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y,
                 maxX - minX + m_SizeDelta.x, maxY - minY + m_SizeDelta.y);
}

Vector3f RectTransform::GetLayoutLocalPosition()
{
    const Rectf r = GetRectInParent();
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

int RectTransform::UpdateRect()
{
    const Rectf r = GetRectInParent();
    const Vector3f layout(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
    int result = 0;
    if (!(GetLocalPosition() == layout))
    {
        StoreLocalPosition(layout);
        // The engine bit marks the move as the layout's own. Without it HandleTransformChanged
        // would take the move for an outside one and change the anchored position.
        AddPendingChanges(kPositionChanged);
        NotifyTransformChanged(kEngineChange | kPositionChanged);
        result |= kLocalPositionMoved;
    }
    // Subtracting the pivot point turns the rectangle from the parent's space into the element's
    // own, the form children read as their parent rectangle.
    const Rectf rect(r.x - layout.x, r.y - layout.y, r.width, r.height);
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    return result;
}

void RectTransform::UpdateRectAndNotify()
{
    if ((UpdateRect() & kRectChanged) == 0)
        return;
    UpdateChildRects(*this);
    SendDimensionsChanged(*this);
}

// Innermost elements hear of their new size first.
void RectTransform::UpdateChildRects(Transform& node)
{
    for (int i = 0; i < node.GetChildCount(); ++i)
    {
        Transform& child = node.GetChild(i);
        // Elements below a child of another class are not visited, since they take no rectangle
        // from it.
        if (!child.IsDerivedFrom<RectTransform>())
            continue;
        if ((static_cast<RectTransform&>(child).UpdateRect() & kRectChanged) == 0)
            continue;
        UpdateChildRects(child);
        SendDimensionsChanged(child);
    }
}

void RectTransform::HandleTransformChanged(int bits)
{
    if (bits & kParentChanged)
    {
        UpdateRectAndNotify();
        return;
    }
    // A move not made by the layout itself carries the anchored position along.
    if ((bits & (kSiblingOrderChanged | kEngineChange | kPositionChanged)) == kPositionChanged)
    {
        // With the layout at x 10, a local x of 15 and an anchored x of 3, the anchored x becomes
        // 8 and the next layout lands on 15, so nothing moves again. When only an ancestor moved,
        // the difference is 0 and SetVector returns early.
        const Vector3f layout = GetLayoutLocalPosition();
        const Vector3f& local = GetLocalPosition();
        SetAnchoredPosition(Vector2f(m_AnchoredPosition.x + (local.x - layout.x), m_AnchoredPosition.y + (local.y - layout.y)));
    }
}

void RectTransform::SaveBeforeReparent(Vector3f& worldPosition, Rectf& rect)
{
    rect = GetCachedRect();
    worldPosition = GetWorldPosition();
}

void RectTransform::RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect)
{
    UpdateRect();
    // The new parent may stretch the element differently, so the size delta absorbs the
    // difference: a width of 200 that became 150 adds 50.
    m_SizeDelta = m_SizeDelta + Vector2f(rect.width - m_Rect.width, rect.height - m_Rect.height);
    UpdateRect();
    // The distance is measured after the second UpdateRect because the size correction can itself
    // shift the pivot point.
    const Vector3f d = worldPosition - GetWorldPosition();
    const Transform* frame = GetParent() != nullptr ? GetParent() : this;
    const Matrix4x4f m = frame->ComputeWorldToLocalMatrix();
    // Only the 3x3 part of the matrix is applied, since a difference of two positions must not
    // pick up a translation.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateRectAndNotify();
}
}  // namespace UI
