// Hand-written translated code of the mouse-event dispatch.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace palvo_mouse_events
{
using PointerHit = PalvoEngine_SendMouseEvents_PointerHit;

PalvoEngine_SendMouseEvents_StaticFields* Statics()
{
    return StaticFields<PalvoEngine_SendMouseEvents_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_SendMouseEvents));
}

KovraArray* NewHits()
{
    return NewArray(ClassOf(kovra::ids::kType_PalvoEngine_SendMouseEvents_PointerHit), 3);
}

PointerHit* HitAt(KovraArray* hits, int32_t i)
{
    return ElementAddress<PointerHit>(hits, i);
}

bool IsLive(PalvoEngine_Object* o)
{
    return PalvoEngine_Object_op_Implicit(o, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Implicit));
}

bool Valid(PointerHit hit)
{
    return PalvoEngine_SendMouseEvents_PointerHit_op_Implicit(hit, MethodOf(kovra::ids::kMethod_PalvoEngine_SendMouseEvents_PointerHit_op_Implicit));
}

bool Same(PointerHit a, PointerHit b)
{
    return PalvoEngine_SendMouseEvents_PointerHit_Compare(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_SendMouseEvents_PointerHit_Compare));
}

void Send(PointerHit* hit, int32_t message)
{
    PalvoEngine_SendMouseEvents_PointerHit_SendMessage(hit, As<System_String>(Literal(message)),
                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_SendMouseEvents_PointerHit_SendMessage));
}

// Index 1 and 2: a live object is taken; nothing found clears what an earlier camera found only
// for cameras whose clear flags are 1 or 2.
void TakeRayHit(KovraArray* hits, int32_t index, PalvoEngine_GameObject* found, PalvoEngine_Camera* camera)
{
    if (IsLive(reinterpret_cast<PalvoEngine_Object*>(found)))
    {
        *HitAt(hits, index) = PointerHit{found, camera};
        return;
    }
    const int32_t clearFlags = PalvoEngine_Camera_get_clearFlags(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_clearFlags));
    if (clearFlags == 1 || clearFlags == 2) *HitAt(hits, index) = PointerHit{nullptr, nullptr};
}
}

using namespace palvo_mouse_events;

void PalvoEngine_SendMouseEvents__cctor(const KovraMethodInfo*)
{
    PalvoEngine_SendMouseEvents_StaticFields* statics =
        static_cast<PalvoEngine_SendMouseEvents_StaticFields*>(ClassOf(kovra::ids::kType_PalvoEngine_SendMouseEvents)->staticFields);
    statics->m_PreviousHits = NewHits();
    statics->m_PressedHits = NewHits();
    statics->m_CurrentHits = NewHits();
}

void PalvoEngine_SendMouseEvents_SetMouseMoved(const KovraMethodInfo*)
{
    Statics()->s_GuiUsedMouse = true;
}

void PalvoEngine_SendMouseEvents_DoSendMouseEvents(int32_t skipRTCameras, const KovraMethodInfo*)
{
    PalvoEngine_SendMouseEvents_StaticFields* statics = Statics();
    const PalvoEngine_Vector3 pointer = PalvoEngine_Input_get_mousePosition(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_mousePosition));
    const int32_t count = PalvoEngine_Camera_get_allCamerasCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_allCamerasCount));
    if (!statics->m_CameraBuffer || int32_t(statics->m_CameraBuffer->length) != count)
        statics->m_CameraBuffer = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Camera), count);
    PalvoEngine_Camera_GetAllCameras(statics->m_CameraBuffer, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_GetAllCameras));
    KovraArray* current = statics->m_CurrentHits;
    for (int32_t i = 0; i < 3; ++i) *HitAt(current, i) = PointerHit{nullptr, nullptr};
    if (!statics->s_GuiUsedMouse)
    {
        KovraArray* cameras = statics->m_CameraBuffer;
        for (uint32_t c = 0; c < cameras->length; ++c)
        {
            PalvoEngine_Camera* camera = LoadElement<PalvoEngine_Camera*>(cameras, c);
            if (!IsLive(camera)) continue;
            if (skipRTCameras != 0 &&
                IsLive(PalvoEngine_Camera_get_targetTexture(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_targetTexture))))
                continue;
            PalvoEngine_Rect pixels{};
            PalvoEngine_Camera_INTERNAL_get_pixelRect(camera, &pixels, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_INTERNAL_get_pixelRect));
            if (!PalvoEngine_Rect_Contains_Vector3(&pixels, pointer, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_Contains_Vector3))) continue;
            auto* layer = As<PalvoEngine_GUILayer>(
                PalvoEngine_Component_GetComponent_Object(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponent_GUILayer)));
            if (IsLive(layer))
            {
                PalvoEngine_GUIElement* element = PalvoEngine_GUILayer_HitTest(layer, pointer, MethodOf(kovra::ids::kMethod_PalvoEngine_GUILayer_HitTest));
                *HitAt(current, 0) = IsLive(element) ? PointerHit{PalvoEngine_Component_get_gameObject(element, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject)), camera}
                                                     : PointerHit{nullptr, nullptr};
            }
            if (PalvoEngine_Camera_get_eventMask(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_eventMask)) == 0) continue;
            PalvoEngine_Ray ray = PalvoEngine_Camera_ScreenPointToRay(camera, pointer, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_ScreenPointToRay));
            const float dz = PalvoEngine_Ray_get_direction(&ray, MethodOf(kovra::ids::kMethod_PalvoEngine_Ray_get_direction)).z;
            const float farPlane = PalvoEngine_Camera_get_farClipPlane(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_farClipPlane));
            const float nearPlane = PalvoEngine_Camera_get_nearClipPlane(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_nearClipPlane));
            const float span = farPlane - nearPlane;
            const float quotient = span / dz;
            const float distance = PalvoEngine_Mathf_Approximately(0.0f, dz, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_Approximately))
                                       ? __builtin_inff()
                                       : (quotient < 0.0f ? -quotient : quotient);
            const int32_t mask = PalvoEngine_Camera_get_cullingMask(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_cullingMask)) &
                                 PalvoEngine_Camera_get_eventMask(camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_eventMask));
            TakeRayHit(current, 1,
                       PalvoEngine_Camera_INTERNAL_CALL_RaycastTry(camera, &ray, distance, mask, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_INTERNAL_CALL_RaycastTry)),
                       camera);
            TakeRayHit(current, 2,
                       PalvoEngine_Camera_INTERNAL_CALL_RaycastTry2D(camera, &ray, distance, mask, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_INTERNAL_CALL_RaycastTry2D)),
                       camera);
        }
    }
    for (int32_t i = 0; i < 3; ++i)
        PalvoEngine_SendMouseEvents_SendEvents(i, *HitAt(current, i), MethodOf(kovra::ids::kMethod_PalvoEngine_SendMouseEvents_SendEvents));
    statics->s_GuiUsedMouse = false;
}

void PalvoEngine_SendMouseEvents_SendEvents(int32_t i, PalvoEngine_SendMouseEvents_PointerHit hit, const KovraMethodInfo*)
{
    PalvoEngine_SendMouseEvents_StaticFields* statics = Statics();
    const bool down = PalvoEngine_Input_GetMouseButtonDown(0, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetMouseButtonDown));
    const bool held = PalvoEngine_Input_GetMouseButton(0, MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetMouseButton));
    PointerHit* pressed = HitAt(statics->m_PressedHits, i);
    if (down)
    {
        if (Valid(hit))
        {
            *pressed = hit;
            Send(pressed, kovra::ids::kLiteral_MouseDown);
        }
    }
    else if (held)
    {
        if (Valid(*pressed)) Send(pressed, kovra::ids::kLiteral_MouseDrag);
    }
    else if (Valid(*pressed))
    {
        if (Same(hit, *pressed)) Send(pressed, kovra::ids::kLiteral_MouseUpAsButton);
        Send(pressed, kovra::ids::kLiteral_MouseUp);
        *HitAt(statics->m_PressedHits, i) = PointerHit{nullptr, nullptr};
    }
    PointerHit* previous = HitAt(statics->m_PreviousHits, i);
    if (Same(hit, *previous))
    {
        if (Valid(hit)) Send(&hit, kovra::ids::kLiteral_MouseOver);
    }
    else
    {
        if (Valid(*previous)) Send(previous, kovra::ids::kLiteral_MouseExit);
        if (Valid(hit))
        {
            Send(&hit, kovra::ids::kLiteral_MouseEnter);
            Send(&hit, kovra::ids::kLiteral_MouseOver);
        }
    }
    *HitAt(statics->m_PreviousHits, i) = hit;
}

// target.SendMessage(name, null, SendMessageOptions.DontRequireReceiver)
void PalvoEngine_SendMouseEvents_PointerHit_SendMessage(PalvoEngine_SendMouseEvents_PointerHit* __this, System_String* name, const KovraMethodInfo*)
{
    PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions(NullCheck(__this->target), name, nullptr, 1, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_SendMessage_String_Object_SendMessageOptions));
}

bool PalvoEngine_SendMouseEvents_PointerHit_Compare(PalvoEngine_SendMouseEvents_PointerHit lhs, PalvoEngine_SendMouseEvents_PointerHit rhs, const KovraMethodInfo*)
{
    return PalvoEngine_Object_op_Equality(lhs.target, rhs.target, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Equality)) &&
           PalvoEngine_Object_op_Equality(lhs.camera, rhs.camera, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Equality));
}

bool PalvoEngine_SendMouseEvents_PointerHit_op_Implicit(PalvoEngine_SendMouseEvents_PointerHit exists, const KovraMethodInfo*)
{
    return IsLive(exists.target) && IsLive(exists.camera);
}
