#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
// The transform of user-interface elements: placed inside the parent's rectangle by two anchors,
// an anchored position, a size delta and a pivot; its local position follows that layout.
class RectTransform : public Transform
{
    PALVO_DECLARE_CLASS(RectTransform, Transform, 224)
    PALVO_DECLARE_TRANSFERS()

public:
    // Bits of UpdateRect's answer.
    static constexpr int kLocalPositionMoved = 1;
    static constexpr int kRectChanged = 2;

    RectTransform(int32_t memoryLabel, ObjectCreationMode mode);
    ~RectTransform() override = default;

    static void InitializeClass();
    static void CleanupClass();

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromContext() override;
    void SetMessageMask(int mask) override;
    void OnGameObjectDeactivated(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_AnchorMin, "m_AnchorMin");
        transfer.Transfer(m_AnchorMax, "m_AnchorMax");
        transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
        transfer.Transfer(m_SizeDelta, "m_SizeDelta");
        transfer.Transfer(m_Pivot, "m_Pivot");
    }

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Each stores a value that differs noticeably and lays the element out again.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    const Rectf& GetCachedRect();
    int UpdateRect();
    void UpdateRectAndNotify();
    Rectf GetRectInParent();
    Vector3f GetLayoutLocalPosition();
    void SaveBeforeReparent(Vector3f& worldPosition, Rectf& rect);
    void RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect);
    void SendReapplyDrivenProperties();
    void HandleTransformChanged(int bits);

    // Driven properties: nothing is stored and the driver is always null.
    void SetDriver(Object* driver) { (void)driver; }
    Object* GetDriver() const { return nullptr; }
    void SetDrivenPropertyMask(int mask) { (void)mask; }

    static void UpdateChildRects(Transform& node);

private:
    void SetVector(Vector2f& field, const Vector2f& value);
    Rectf GetParentRect();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};
}  // namespace UI
