// Hand-written translated code of the canvas scaler.
#include <cmath>

#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using Scaler = PalvoEngine_UI_CanvasScaler;

// Works out a canvas's scale factor and reference pixels per unit and writes them to the canvas.
// Enabling finds the canvas, and from then on both enabling and each Update call Handle, which
// picks one handler by render mode and scale mode. Each handler ends in the two Set functions,
// which share the m_Prev fields and skip values already written. The calls to Handle and to the
// handlers go through virtual slots, so a derived scaler can replace any of them.
void CallVirtual(Scaler* s, uint16_t slot)
{
    using F = void (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(s), slot);
    call.function(call.receiver, call.method);
}

// Units per inch of each physical unit.
float TargetDpi(int32_t unit)
{
    switch (unit)
    {
    case 0: return 2.54f;
    case 1: return 25.4f;
    case 2: return 1;
    case 3: return 72;
    case 4: return 6;
    // An unknown unit counts as one per inch, the same as case 2.
    default: return 1;
    }
}

// A component too close to 0 to divide by becomes 0.00001 with its sign (that of 0 is +).
float AwayFromZero(float v)
{
    // The bounds are exclusive, so exactly 0.00001 comes back as it is. Negative zero is not below
    // 0 and becomes +0.00001.
    if (v > -0.00001f && v < 0.00001f) return v < 0 ? -0.00001f : 0.00001f;
    return v;
}
}

void PalvoEngine_UI_CanvasScaler__ctor(Scaler* __this, const KovraMethodInfo*)
{
    NullCheck(__this)->m_ReferencePixelsPerUnit = 100;
    __this->m_ScaleFactor = 1;
    __this->m_ReferenceResolution.x = 800;
    __this->m_ReferenceResolution.y = 600;
    // Selects the 72 units per inch of TargetDpi.
    __this->m_PhysicalUnit = 3;
    __this->m_FallbackScreenDPI = 96;
    __this->m_DefaultSpriteDPI = 96;
    __this->m_DynamicPixelsPerUnit = 1;
    // These two must match the values OnDisable restores. A first result of 1 or 100 counts as
    // already written and does not reach the canvas.
    __this->m_PrevScaleFactor = 1;
    __this->m_PrevReferencePixelsPerUnit = 100;
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
}

// The setters store only; the next frame applies.
#define PALVO_UI_SCALER_FIELD(T, P, F)                                                                   \
    T PalvoEngine_UI_CanvasScaler_get_##P(Scaler* __this, const KovraMethodInfo*) { return NullCheck(__this)->F; } \
    void PalvoEngine_UI_CanvasScaler_set_##P(Scaler* __this, T value, const KovraMethodInfo*) { NullCheck(__this)->F = value; }

// Each line makes a getter and a setter without a range check; m_MatchWidthOrHeight, for one, is
// clamped only where it is used. The reference resolution is written out by hand because its
// setter must adjust the value.
PALVO_UI_SCALER_FIELD(int32_t, uiScaleMode, m_UiScaleMode)
PALVO_UI_SCALER_FIELD(float, referencePixelsPerUnit, m_ReferencePixelsPerUnit)
PALVO_UI_SCALER_FIELD(float, scaleFactor, m_ScaleFactor)
PALVO_UI_SCALER_FIELD(int32_t, screenMatchMode, m_ScreenMatchMode)
PALVO_UI_SCALER_FIELD(float, matchWidthOrHeight, m_MatchWidthOrHeight)
PALVO_UI_SCALER_FIELD(int32_t, physicalUnit, m_PhysicalUnit)
PALVO_UI_SCALER_FIELD(float, fallbackScreenDPI, m_FallbackScreenDPI)
PALVO_UI_SCALER_FIELD(float, defaultSpriteDPI, m_DefaultSpriteDPI)
PALVO_UI_SCALER_FIELD(float, dynamicPixelsPerUnit, m_DynamicPixelsPerUnit)

PalvoEngine_Vector2 PalvoEngine_UI_CanvasScaler_get_referenceResolution(Scaler* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ReferenceResolution;
}

// HandleScaleWithScreenSize divides by both components, so neither may be stored as 0: (0, 600) is
// kept as (0.00001, 600).
void PalvoEngine_UI_CanvasScaler_set_referenceResolution(Scaler* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_ReferenceResolution.x = AwayFromZero(value.x);
    __this->m_ReferenceResolution.y = AwayFromZero(value.y);
}

void PalvoEngine_UI_CanvasScaler_OnEnable(Scaler* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnEnable));
    // The canvas must be found before Handle runs, because Handle does nothing without a live one.
    // It is looked up again at each enable.
    NullCheck(__this)->m_Canvas = reinterpret_cast<PalvoEngine_Canvas*>(
        PalvoEngine_Component_GetComponent_Type(__this, As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_Canvas)), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponent_Type)));
    CallVirtual(__this, kovra::ids::kSlot_PalvoEngine_UI_CanvasScaler_Handle);
}

void PalvoEngine_UI_CanvasScaler_OnDisable(Scaler* __this, const KovraMethodInfo*)
{
    // Going through the Set functions also brings the m_Prev fields back to 1 and 100, so the next
    // enable compares against what the canvas really holds.
    PalvoEngine_UI_CanvasScaler_SetScaleFactor(__this, 1, nullptr);
    PalvoEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(__this, 100, nullptr);
    PalvoEngine_UI_UIComponent_OnDisable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnDisable));
}

// Polling here is what applies the stored settings and a changed screen size. When nothing has
// changed, the Set functions write nothing.
void PalvoEngine_UI_CanvasScaler_Update(Scaler* __this, const KovraMethodInfo*)
{
    CallVirtual(__this, kovra::ids::kSlot_PalvoEngine_UI_CanvasScaler_Handle);
}

// A nested canvas takes its scale from its root.
void PalvoEngine_UI_CanvasScaler_Handle(Scaler* __this, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* canvas = NullCheck(__this)->m_Canvas;
    if (!IsLive(canvas) || !PalvoEngine_Canvas_get_isRootCanvas(canvas, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_get_isRootCanvas))) return;
    // The render mode is tested first, so m_UiScaleMode has no effect on a canvas in this mode.
    if (PalvoEngine_Canvas_get_renderMode(canvas, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_get_renderMode)) == 2)
    {
        CallVirtual(__this, kovra::ids::kSlot_PalvoEngine_UI_CanvasScaler_HandleWorldCanvas);
        return;
    }
    switch (__this->m_UiScaleMode)
    {
    case 0: CallVirtual(__this, kovra::ids::kSlot_PalvoEngine_UI_CanvasScaler_HandleConstantPixelSize); break;
    case 1: CallVirtual(__this, kovra::ids::kSlot_PalvoEngine_UI_CanvasScaler_HandleScaleWithScreenSize); break;
    case 2: CallVirtual(__this, kovra::ids::kSlot_PalvoEngine_UI_CanvasScaler_HandleConstantPhysicalSize); break;
    // An unknown mode leaves the canvas with the values last written.
    default: break;
    }
}

void PalvoEngine_UI_CanvasScaler_HandleWorldCanvas(Scaler* __this, const KovraMethodInfo*)
{
    // Here the dynamic pixels per unit serve as the scale factor; m_ScaleFactor is not used.
    PalvoEngine_UI_CanvasScaler_SetScaleFactor(__this, NullCheck(__this)->m_DynamicPixelsPerUnit, nullptr);
    PalvoEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(__this, __this->m_ReferencePixelsPerUnit, nullptr);
}

void PalvoEngine_UI_CanvasScaler_HandleConstantPixelSize(Scaler* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_CanvasScaler_SetScaleFactor(__this, NullCheck(__this)->m_ScaleFactor, nullptr);
    PalvoEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(__this, __this->m_ReferencePixelsPerUnit, nullptr);
}

// Blending the two ratios in log space: 0.5 gives their geometric mean.
void PalvoEngine_UI_CanvasScaler_HandleScaleWithScreenSize(Scaler* __this, const KovraMethodInfo*)
{
    float w = static_cast<float>(PalvoEngine_Screen_get_width(MethodOf(kovra::ids::kMethod_PalvoEngine_Screen_get_width)));
    float h = static_cast<float>(PalvoEngine_Screen_get_height(MethodOf(kovra::ids::kMethod_PalvoEngine_Screen_get_height)));
    // In full screen the rendering size of the canvas's target display replaces the screen size.
    if (PalvoEngine_Screen_get_fullScreen(MethodOf(kovra::ids::kMethod_PalvoEngine_Screen_get_fullScreen)))
    {
        int32_t target = PalvoEngine_Canvas_get_targetDisplay(NullCheck(__this)->m_Canvas, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_get_targetDisplay));
        KovraArray* displays =
            reinterpret_cast<KovraArray*>(StaticFields<PalvoEngine_Display_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Display))->displays);
        // A display index outside the array keeps the screen size read above.
        if (displays != nullptr && target >= 0 && target < int32_t(displays->length))
        {
            PalvoEngine_Display* display = LoadElement<PalvoEngine_Display*>(displays, target);
            w = static_cast<float>(PalvoEngine_Display_get_renderingWidth(NullCheck(display), MethodOf(kovra::ids::kMethod_PalvoEngine_Display_get_renderingWidth)));
            h = static_cast<float>(PalvoEngine_Display_get_renderingHeight(display, MethodOf(kovra::ids::kMethod_PalvoEngine_Display_get_renderingHeight)));
        }
    }
    PalvoEngine_Vector2 reference = NullCheck(__this)->m_ReferenceResolution;
    float factor = 0;
    switch (__this->m_ScreenMatchMode)
    {
    case 0:
    {
        // For a 1600 x 600 screen and an 800 x 600 reference the logs are 1 and 0. A match of 0
        // gives 2, a match of 1 gives 1, and 0.5 gives 2 to the power 0.5, about 1.414.
        float logWidth = static_cast<float>(std::log2(static_cast<double>(w / reference.x)));
        float logHeight = static_cast<float>(std::log2(static_cast<double>(h / reference.y)));
        float t = __this->m_MatchWidthOrHeight;
        // The setter stores any number, so the weight is limited to 0 to 1 here; beyond that the
        // result would leave the range between the two ratios.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        factor = std::pow(2.0f, logWidth + (logHeight - logWidth) * t);
        break;
    }
    // With the ratios 2 and 1 of the example above, this case gives 1 and the next gives 2.
    case 1: factor = std::fmin(w / reference.x, h / reference.y); break;
    case 2: factor = std::fmax(w / reference.x, h / reference.y); break;
    default: break;
    }
    PalvoEngine_UI_CanvasScaler_SetScaleFactor(__this, factor, nullptr);
    PalvoEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(__this, __this->m_ReferencePixelsPerUnit, nullptr);
}

void PalvoEngine_UI_CanvasScaler_HandleConstantPhysicalSize(Scaler* __this, const KovraMethodInfo*)
{
    float dpi = PalvoEngine_Screen_get_dpi(MethodOf(kovra::ids::kMethod_PalvoEngine_Screen_get_dpi));
    // A reported dpi of 0 is replaced by the fallback; otherwise the scale factor would be 0.
    if (dpi == 0) dpi = NullCheck(__this)->m_FallbackScreenDPI;
    float target = TargetDpi(NullCheck(__this)->m_PhysicalUnit);
    // At 96 dpi and 72 units per inch, one unit covers 96 / 72, about 1.33 pixels.
    PalvoEngine_UI_CanvasScaler_SetScaleFactor(__this, dpi / target, nullptr);
    // Adjusts for the dpi assumed for sprites: 100 * 72 / 96 gives 75 with the constructor's
    // values.
    PalvoEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(__this, __this->m_ReferencePixelsPerUnit * target / __this->m_DefaultSpriteDPI, nullptr);
}

// Writes only a changed value, so an unchanged screen leaves the canvas unmarked; a canvas
// destroyed before the scaler is disabled is left alone.
void PalvoEngine_UI_CanvasScaler_SetScaleFactor(Scaler* __this, float scaleFactor, const KovraMethodInfo*)
{
    if (scaleFactor == NullCheck(__this)->m_PrevScaleFactor || !IsLive(__this->m_Canvas)) return;
    PalvoEngine_Canvas_set_scaleFactor(NullCheck(__this->m_Canvas), scaleFactor, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_set_scaleFactor));
    // Recorded only after the write, so a call skipped for want of a live canvas leaves the old
    // value and a later call can still write.
    __this->m_PrevScaleFactor = scaleFactor;
}

// Follows the same rule as SetScaleFactor with its own remembered value, so either one can change
// without the other being written again.
void PalvoEngine_UI_CanvasScaler_SetReferencePixelsPerUnit(Scaler* __this, float referencePixelsPerUnit, const KovraMethodInfo*)
{
    if (referencePixelsPerUnit == NullCheck(__this)->m_PrevReferencePixelsPerUnit || !IsLive(__this->m_Canvas)) return;
    PalvoEngine_Canvas_set_referencePixelsPerUnit(NullCheck(__this->m_Canvas), referencePixelsPerUnit, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_set_referencePixelsPerUnit));
    __this->m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}
