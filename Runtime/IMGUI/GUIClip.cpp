/*
 * Keeps a stack of nested clip rectangles, moves the event's mouse into the innermost clip's
 * coordinates and, on repaint, loads the matching device matrices. A pass runs BeginClipPass,
 * balanced PushClip and PopClip calls, then EndClipPass, which gives the event its absolute mouse
 * back. Pushing, popping and setting the GUI matrix go through ApplyClip, which starts again from
 * the stored absolute mouse, so no error builds up from clip to clip.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventData.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
constexpr int kGUIClipTextureMatrix = 13;
constexpr int32_t kShaderClassID = 48;

void LogClipError(const char* message)
{
    LogDebugMessage(message, 0, "", 0, kLogError, 0, 0);
}

// The matrix applied to a point with the perspective divide; (0, 0) when w is near zero.
Vector2f TransformPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

// Instance IDs rather than pointers: once an object is gone its lookup fails and the getter makes
// a new one. 0 means none yet.
int32_t s_ClipTextureID;
int32_t s_ClipMaterialID;
}  // namespace

GUIClipStack::GUIClipStack()
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

// What a pass seldom finds: a GUI matrix left set, records left over (an unbalanced push) or no
// storage yet. Out of line, so that the usual begin needs no frame for it.
__attribute__((noinline)) void GUIClipStack::ResetForPass()
{
    if (!m_IdentityMatrix)
    {
        m_Matrix.SetIdentity();
        m_InverseMatrix.SetIdentity();
        m_IdentityMatrix = true;
    }
    m_Records.clear();
    m_Records.reserve(4);
}

// The event must hold absolute coordinates here. The previous position is worked back from the
// delta: a mouse at (120, 50) with delta (5, 0) came from (115, 50).
void GUIClipStack::BeginClipPass(GUIEventData& event)
{
    const float x = event.mousePositionX, y = event.mousePositionY;
    const float previousX = x - event.mouseDeltaX, previousY = y - event.mouseDeltaY;
    m_AbsoluteMouse = Vector2f(x, y);
    m_PreviousAbsoluteMouse = Vector2f(previousX, previousY);
    // The storage stays from pass to pass (the last pass's end left it empty). The record is a
    // constant: the pass begins a stack per behaviour.
    static const Rectf kTop(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    // The scroll offset of 10000 cancels the corner at -10000. The global scroll offset starts at
    // 0, so PushClip's sums leave this constant out.
    static const GUIClipRecord kRecord{kTop, kTop, Vector2f(10000.0f, 10000.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
    if (__builtin_expect(!m_IdentityMatrix || !m_Records.empty() || m_Records.capacity() == 0, 0))
        ResetForPass();
    m_Records.push_back(kRecord);
    // ApplyClip on the top-level record, worked out: its origin (visible plus scroll offset) is
    // (0, 0) and the matrix the identity, so the local position is the absolute one.
    m_MouseInClip = x >= -10000.0f && x < 30000.0f && y >= -10000.0f && y < 30000.0f ? -1 : 0;
    const int32_t type = event.type;
    if (type != kGUIScrollWheel)
    {
        event.mouseDeltaX = x - previousX;
        event.mouseDeltaY = y - previousY;
    }
    m_VisibleRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    if (type == kGUIRepaint && IsGfxDevice())
        LoadRepaintTransform(kRecord);
}

// An end that does not find the one top-level record: false when there is nothing to pop.
__attribute__((noinline)) bool GUIClipStack::ReportUnbalancedEnd()
{
    if (m_Records.empty())
    {
        LogClipError("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
        return false;
    }
    LogClipError("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    return true;
}

// For an ignored or used event an imbalance is not reported, but a record is still popped if there
// is one. With too many records only one goes: of 3, 2 stay until the next BeginClipPass clears
// them through ResetForPass.
void GUIClipStack::EndClipPass(GUIEventData& event)
{
    if (__builtin_expect(m_Records.size() != 1, 0) && event.type != kGUIIgnore && event.type != kGUIUsed && !ReportUnbalancedEnd())
        return;
    if (!m_Records.empty())
        m_Records.pop_back();
    event.mousePositionX = m_AbsoluteMouse.x;
    event.mousePositionY = m_AbsoluteMouse.y;
    event.mouseDeltaX = m_AbsoluteMouse.x - m_PreviousAbsoluteMouse.x;
    event.mouseDeltaY = m_AbsoluteMouse.y - m_PreviousAbsoluteMouse.y;
}

// The matrix, the in-clip flag and the visible rect keep their values until the next
// BeginClipPass.
void GUIClipStack::ClearClipStack(GUIEventData& event)
{
    m_Records.clear();
    event.mousePositionX = m_AbsoluteMouse.x;
    event.mousePositionY = m_AbsoluteMouse.y;
    event.mouseDeltaX = m_AbsoluteMouse.x - m_PreviousAbsoluteMouse.x;
    event.mouseDeltaY = m_AbsoluteMouse.y - m_PreviousAbsoluteMouse.y;
}

// The rect is in the parent's local coordinates. Under a parent with visible rect (100, 100, 200,
// 200) and no scroll, pushing (-20, 10, 100, 50) gives a left edge of 80, cut to 100. The scroll
// offset becomes -20, the right edge is 180 and the visible width 80. The local origin, visible
// corner plus scroll offset, stays at 80, so cutting the left side does not shift the content.
void GUIClipStack::PushClip(GUIEventData& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset)
{
    if (m_Records.empty())
    {
        LogClipError("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord parent = m_Records.back();
    Vector2f scroll = scrollOffset;
    float ax = rect.x + parent.visible.x + parent.scrollOffset.x;
    float ay = rect.y + parent.visible.y + parent.scrollOffset.y;
    if (ax < parent.visible.x)
    {
        scroll.x += ax - parent.visible.x;
        ax = parent.visible.x;
    }
    if (ay < parent.visible.y)
    {
        scroll.y += ay - parent.visible.y;
        ay = parent.visible.y;
    }
    // Measured from the uncut position, or cutting the left side would move the right edge. The
    // max below makes a rect outside its parent empty: with the parent ending at 300, one from 350
    // to 400 gets width 0.
    const float right = std::min(rect.x + parent.visible.x + parent.scrollOffset.x + rect.width, parent.visible.x + parent.visible.width);
    const float bottom = std::min(rect.y + parent.visible.y + parent.scrollOffset.y + rect.height, parent.visible.y + parent.visible.height);
    GUIClipRecord record;
    record.visible = Rectf(ax, ay, std::max(right, ax) - ax, std::max(bottom, ay) - ay);
    record.physical = rect;
    record.scrollOffset = scroll;
    record.globalScrollOffset = Vector2f(parent.globalScrollOffset.x + scroll.x, parent.globalScrollOffset.y + scroll.y);
    record.renderOffset = Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    m_Records.push_back(record);
    ApplyClip(event);
}

void GUIClipStack::PopClip(GUIEventData& event)
{
    // The top-level record stays, because EndClipPass expects to find it.
    if (m_Records.size() <= 1)
    {
        LogClipError("Invalid GUIClip stack popping");
        return;
    }
    m_Records.pop_back();
    ApplyClip(event);
}

void GUIClipStack::SetGUIMatrix(GUIEventData& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    // Inverted into a local first, so a singular matrix leaves the old pair in use.
    if (!Matrix4x4f::InvertGeneral(matrix, inverse))
    {
        LogClipError("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    Matrix4x4f identity;
    identity.SetIdentity();
    // A bitwise test: a matrix holding -0.0 takes the slower transform path, with the same result.
    m_IdentityMatrix = std::memcmp(m_Matrix.GetPtr(), identity.GetPtr(), sizeof(float) * 16) == 0;
    if (!m_Records.empty())
        ApplyClip(event);
}

// Needs at least one record. The GUI matrix is undone before the origin is subtracted, because
// records are stored without that matrix.
Vector2f GUIClipStack::ToClip(const Vector2f& point) const
{
    const GUIClipRecord& r = m_Records.back();
    const Vector2f p = m_IdentityMatrix ? point : TransformPoint(m_InverseMatrix, point);
    return Vector2f(p.x - r.visible.x - r.scrollOffset.x, p.y - r.visible.y - r.scrollOffset.y);
}

// Takes an absolute point to the innermost clip's local coordinates, as ApplyClip does for the
// mouse.
Vector2f GUIClipStack::UnclipPoint(const Vector2f& point) const
{
    if (m_Records.empty())
        return Vector2f(0.0f, 0.0f);
    return ToClip(point);
}

void GUIClipStack::ApplyClip(GUIEventData& event)
{
    if (m_Records.empty())
        return;
    const GUIClipRecord& r = m_Records.back();
    const float originX = r.visible.x + r.scrollOffset.x;
    const float originY = r.visible.y + r.scrollOffset.y;
    const Vector2f absolute = m_IdentityMatrix ? m_AbsoluteMouse : TransformPoint(m_InverseMatrix, m_AbsoluteMouse);
    const Vector2f mouse(absolute.x - originX, absolute.y - originY);
    event.mousePositionX = mouse.x;
    event.mousePositionY = mouse.y;
    const bool inside = absolute.x >= r.visible.x && absolute.x < r.visible.x + r.visible.width && absolute.y >= r.visible.y &&
                        absolute.y < r.visible.y + r.visible.height;
    m_MouseInClip = inside ? -1 : 0;
    // A wheel event keeps its own delta. Otherwise both positions lose the same origin, so only
    // the matrix affects the delta: under a scale of 2 a movement of 10 becomes 5.
    if (event.type != kGUIScrollWheel)
    {
        const Vector2f previous = m_IdentityMatrix ? m_PreviousAbsoluteMouse : TransformPoint(m_InverseMatrix, m_PreviousAbsoluteMouse);
        event.mouseDeltaX = mouse.x - (previous.x - originX);
        event.mouseDeltaY = mouse.y - (previous.y - originY);
    }
    // The visible corner less the local origin is minus the scroll offset: with -20, the visible
    // part starts at local x 20.
    m_VisibleRect = Rectf(-r.scrollOffset.x, -r.scrollOffset.y, r.visible.width, r.visible.height);

    if (event.type != kGUIRepaint || !IsGfxDevice())
        return;
    LoadRepaintTransform(r);
}

void GUIClipStack::LoadRepaintTransform(const GUIClipRecord& r)
{
    GfxDevice& device = GetGfxDevice();
    float targetW = 0.0f, targetH = 0.0f;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        targetW = static_cast<float>(active->GetWidth());
        targetH = static_cast<float>(active->GetHeight());
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        targetW = static_cast<float>(screen->GetWidth());
        targetH = static_cast<float>(screen->GetHeight());
    }
    const float w = std::max(r.visible.width, 0.0f);
    const float h = std::max(r.visible.height, 0.0f);
    const float sx = targetW > 0.0f ? w / targetW : 0.0f;
    const float sy = targetH > 0.0f ? h / targetH : 0.0f;
    const Vector2f p = TransformPoint(m_Matrix, Vector2f(r.visible.x - r.renderOffset.x, r.visible.y - r.renderOffset.y));
    Matrix4x4f translateScale;
    translateScale.SetIdentity();
    translateScale.Get(0, 0) = sx;
    translateScale.Get(1, 1) = sy;
    translateScale.Get(0, 3) = sx * p.x;
    translateScale.Get(1, 3) = sy * p.y;
    const Vector2f q = TransformPoint(m_Matrix, Vector2f(-r.scrollOffset.x, -r.scrollOffset.y));
    const float a = sx * q.x;
    const float b = sy * q.y;
    SetGUIViewport(Rectf(0.0f, 0.0f, targetW, targetH));
    // Read through the pointer at each load, so a changed value counts from the next one. No
    // source, or 0, means 1; 2 halves the ortho range and so doubles the drawn size.
    const float ppp = m_PixelsPerPoint != nullptr && *m_PixelsPerPoint != 0.0f ? *m_PixelsPerPoint : 1.0f;
    const float right = a + r.visible.width / ppp;
    const float bottomEdge = b + r.visible.height / ppp;
    // Starting at the bottom edge with a negative height makes y grow downwards, as GUI
    // coordinates do.
    Matrix4x4f projection = OrthoMatrixFromRect(Rectf(a, bottomEdge, right - a, b - bottomEdge));
    // The order matters: a vertex meets the GUI matrix first, then the scale and offset, then the
    // ortho matrix.
    projection *= translateScale;
    projection *= m_Matrix;
    ApplyHalfTexelOffsetForActiveSurface(device, projection);
    device.SetProjectionMatrix(projection);
    // GUI quads and text are placed in GUI pixels by the projection alone.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    // Callers must have set m_VisibleRect before they get here.
    SetClipTextureRect(m_VisibleRect);
}

// Maps the rect onto the opaque middle of the clip texture, from 1/16 to 15/16. For a rect from x
// 20 to 100 the scale is 0.875 / 80, so 20 lands on 0.0625 and 100 on 0.9375, where the clear
// border starts.
void GUIClipStack::SetClipTextureRect(const Rectf& rect)
{
    if (!IsGfxDevice())
        return;
    const float inf = std::numeric_limits<float>::infinity();
    const float sx = rect.width > 0.0f ? 0.875f / rect.width : inf;
    const float sy = rect.height > 0.0f ? 0.875f / rect.height : inf;
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    // The third coordinate comes out as 1 whatever the vertex's z.
    m.Get(2, 2) = 0.0f;
    m.Get(0, 3) = 0.0625f - rect.x * sx;
    m.Get(1, 3) = 0.0625f - rect.y * sy;
    m.Get(2, 3) = 1.0f;
    GetGfxDevice().GetBuiltinParamValues().matrices[kGUIClipTextureMatrix] = m;
}

Texture2D* GetGUIClipTexture()
{
    if (s_ClipTextureID != 0)
        if (Texture2D* existing = dynamic_cast<Texture2D*>(Object::IDToPointer(s_ClipTextureID)))
            return existing;
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    // The ID is stored only after success, so a failure is tried again on the next call.
    if (!texture->InitTexture(16, 16, kTexFormatAlpha8, 0u, 1, -1, nullptr))
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    texture->SetName("PalvoGUIClip");
    texture->UnshareTextureData();
    uint8_t* data = texture->GetSharedData()->GetData();
    // 14 by 14 opaque texels inside a clear border of one. SetClipTextureRect's 0.0625 and 0.875
    // are 1/16 and 14/16 and depend on this layout.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            data[y * 16 + x] = (x > 0 && x < 15 && y > 0 && y < 15) ? 255 : 0;
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->UpdateImageData();
    s_ClipTextureID = texture->GetInstanceID();
    FastPropertyName name;
    name.Init("_GUIClipTexture");
    GetGlobalShaderState().properties.SetTexture(name.index, texture);
    return texture;
}

Material* GetGUIClipMaterial()
{
    if (s_ClipMaterialID != 0)
        if (Material* existing = dynamic_cast<Material*>(Object::IDToPointer(s_ClipMaterialID)))
            return existing;
    // Called for its side effect: making the texture also sets the global shader property.
    GetGUIClipTexture();
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResources().GetResource(kShaderClassID, "Internal-GUITextureClip.shader"));
    Material* material = Material::CreateMaterial(shader, kHideFlagsHideAndDontSave);
    s_ClipMaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Only forgets the IDs and destroys nothing; a later getter call makes new objects.
void ReleaseGUIClipResources()
{
    s_ClipTextureID = 0;
    s_ClipMaterialID = 0;
}
