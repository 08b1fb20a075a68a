#pragma once

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct GUIEventData;
class Material;
class Texture2D;

struct GUIClipRecord
{
    Rectf visible;   // absolute GUI coordinates, cut to the parent
    Rectf physical;  // as pushed
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};
static_assert(sizeof(GUIClipRecord) == 14 * sizeof(float));

// The nested clip rectangles of one display's GUI, its GUI matrix and the event's mouse position
// inside the innermost clip. On repaint it also loads the device's projection for that clip and
// the matrix of the clip texture that the GUI shaders sample.
class GUIClipStack
{
public:
    GUIClipStack();

    void BeginClipPass(GUIEventData& event);
    void EndClipPass(GUIEventData& event);
    // Drops every record without checks (after a script exception); the event gets its absolute
    // mouse position back.
    void ClearClipStack(GUIEventData& event);
    void PushClip(GUIEventData& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset);
    void PopClip(GUIEventData& event);
    void SetGUIMatrix(GUIEventData& event, const Matrix4x4f& matrix);
    Vector2f UnclipPoint(const Vector2f& point) const;
    // The clip texture's matrix for a rect in the innermost clip's coordinates.
    static void SetClipTextureRect(const Rectf& rect);

    const Matrix4x4f& GetGUIMatrix() const { return m_Matrix; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInClip() const { return m_MouseInClip != 0; }
    int GetRecordCount() const { return static_cast<int>(m_Records.size()); }
    const GUIClipRecord& GetRecord(int index) const { return m_Records[static_cast<size_t>(index)]; }
    const GUIClipRecord& Innermost() const { return m_Records.back(); }

    // The display state's pixels per point, read when the projection is loaded.
    void SetPixelsPerPointSource(const float* source) { m_PixelsPerPoint = source; }

private:
    void ResetForPass();
    bool ReportUnbalancedEnd();
    void ApplyClip(GUIEventData& event);
    // ApplyClip's repaint step: the device's viewport, projection and view, and the clip texture.
    void LoadRepaintTransform(const GUIClipRecord& r);
    Vector2f ToClip(const Vector2f& point) const;

    std::vector<GUIClipRecord> m_Records;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMouse;
    Vector2f m_PreviousAbsoluteMouse;
    Rectf m_VisibleRect;
    int32_t m_MouseInClip = 0;
    // The matrix is the identity (so is its inverse): points need no transform.
    bool m_IdentityMatrix = true;
    const float* m_PixelsPerPoint = nullptr;
};

// The module-wide clip texture and material, made on first use and kept until shutdown.
Texture2D* GetGUIClipTexture();
Material* GetGUIClipMaterial();
void ReleaseGUIClipResources();
