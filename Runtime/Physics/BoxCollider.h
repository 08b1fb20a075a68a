#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

// A box collider: a box of m_Size around m_Center in the Transform's space, scaled by its world scale.
class BoxCollider : public Collider
{
    PALVO_DECLARE_CLASS(BoxCollider, Collider, 65)
    PALVO_DECLARE_TRANSFERS()

public:
    BoxCollider(int32_t memoryLabel, ObjectCreationMode mode) : Collider(memoryLabel, mode) {}
    // The collider messages are registered once for the base class; the box has no class set-up.
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    // Fits the box to the renderer's local bounds; without a renderer in this build, the defaults.
    void ResetFromContext() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void CreateShape(Palvo::Component* excludedBody) override;
    void ScaleChanged() override;
    Matrix4x4f GetWorldMatrix(const Transform& transform) const override;
    void TransformChanged(int flags) override;

    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    // |size x world scale x 0.5| per axis, raised to the float epsilon when not larger.
    Vector3f GetHalfExtents() const;

    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data stored half the size.
        Vector3f extents = m_Size * 0.5f;
        transfer.Transfer(extents, "m_Extents", 0x800);
        m_Size = extents * 2.0f;
    }
    else
    {
        transfer.Transfer(m_Size, "m_Size", 0x800);
    }
    transfer.Transfer(m_Center, "m_Center");
}
