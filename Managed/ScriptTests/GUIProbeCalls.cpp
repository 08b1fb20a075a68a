// The GUI probe's internal calls: its clip on the current display's clip stack, the red quad drawn
// through the clip material, and its probe lines.
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Carries out the static calls made by the GUI behaviours: it changes the clip stack of the
// current display, draws the red quad and turns measured values into text lines. A line is stored
// with its behaviour's name in front and printed with "probe: " before that, so list and stdout
// differ by that prefix. The push and pop calls belong in pairs within one event, because both
// work on the current display's state and its current event. Rectangles and points arrive as plain
// structs, and truth values as int32_t.
void EmitGUILine(const std::string& text)
{
    ProbeLines().push_back("GUIProbe " + text);
    std::printf("probe: GUIProbe %s\n", text.c_str());
    std::fflush(stdout);
}

std::string Point(const PalvoEngine_Vector2& v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "(%g, %g)", static_cast<double>(v.x), static_cast<double>(v.y));
    return buffer;
}

// Pushes a clip that covers x 20 to 120 and y 560 to 620. It dereferences the display state's
// current event, so it may be called only while an event is being handled.
void GUIProbe_PushProbeClip()
{
    GUIDisplayState& state = GetCurrentGUIDisplayState();
    state.clipStack.PushClip(*state.currentEvent, Rectf(20.0f, 560.0f, 100.0f, 60.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f));
}

// Takes off whatever clip is on top, so anything pushed after the probe's clip must already be
// gone.
void GUIProbe_PopProbeClip()
{
    GUIDisplayState& state = GetCurrentGUIDisplayState();
    state.clipStack.PopClip(*state.currentEvent);
}

void GUIProbe_DrawProbeQuad()
{
    // Without a graphics device only the drawing is left out; the caller's push and pop still run
    // and stay balanced.
    if (!IsGfxDevice())
        return;
    Matrix4x4f identity;
    identity.SetIdentity();
    // Resets the world transform, so one left by earlier drawing does not move the quad.
    GetGfxDevice().SetWorldMatrix(identity);
    // Taken from the clip's corner, the quad runs from x -40 to 160 over a clip 100 wide, so 40
    // units on the left and 60 on the right are left for the clip material to cut. Its height of
    // 60 matches the clip's.
    DrawGUITexture(Rectf(-40.0f, 0.0f, 200.0f, 60.0f), GetBuiltinWhiteTexture(), ColorRGBA32(255, 0, 0, 255), GetGUIClipMaterial());
}

void GUIProbe_PrintSkinException(System_Exception* e)
{
    // Reports the class of the object itself, so a derived exception shows its own name and not
    // that of System_Exception.
    const char* name = e != nullptr ? ScriptingClassGetName(ScriptingObjectGetClass(reinterpret_cast<ScriptingObject*>(e))) : "none";
    EmitGUILine(std::string("skin outside OnGUI ") + name);
}

void GUIProbe_PrintDown(PalvoEngine_Vector2 screen, PalvoEngine_Vector2 inClip)
{
    EmitGUILine("down at " + Point(screen) + ", in clip " + Point(inClip));
}

void GUIProbe_PrintUp(PalvoEngine_Vector2 screen, int32_t repaints, int32_t keyboardControl)
{
    EmitGUILine("up at " + Point(screen) + ", repaints since the press " + std::to_string(repaints) + ", keyboard control " +
                std::to_string(keyboardControl));
}

void EmitStyleLine(const std::string& text)
{
    ProbeLines().push_back("GUIStyleProbe " + text);
    std::printf("probe: GUIStyleProbe %s\n", text.c_str());
    std::fflush(stdout);
}

std::string Number(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(v));
    return buffer;
}

std::string Utf8(System_String* s)
{
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(s));
}

// "skin GameSkin: font Arial, button 'button', BUTTON found True"
void GUIStyleProbe_PrintSkin(System_String* skin, System_String* font, System_String* button, int32_t found)
{
    EmitStyleLine("skin " + Utf8(skin) + ": font " + Utf8(font) + ", button '" + Utf8(button) + "', BUTTON found " + (found != 0 ? "True" : "False"));
}

// The 64 and the 200 in the text are fixed words that repeat the font size and width used by the
// caller, so a change there needs one here. The same holds for the point and the width of 50 in
// the cursor line.
void GUIStyleProbe_PrintSizes(PalvoEngine_Vector2 size, float height, float minWidth, float maxWidth, float lineHeight)
{
    EmitStyleLine("II at 64: size " + Point(size) + ", height in 200 " + Number(height) + ", widths " + Number(minWidth) + " " + Number(maxWidth) +
                  ", line height " + Number(lineHeight));
}

void GUIStyleProbe_PrintCursor(PalvoEngine_Vector2 cursor, int32_t index, int32_t fitting)
{
    EmitStyleLine("cursor 1 at " + Point(cursor) + ", index at (230, 560) " + std::to_string(index) + ", IIII in 50: " + std::to_string(fitting));
}

// Prints position and size, not two corners: the button window's starting rectangle reads "(260,
// 470, 200, 150)".
std::string RectText(const PalvoEngine_Rect& r)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "(%g, %g, %g, %g)", static_cast<double>(r.m_XMin), static_cast<double>(r.m_YMin), static_cast<double>(r.m_Width),
                  static_cast<double>(r.m_Height));
    return buffer;
}

void EmitControlsLine(const std::string& text)
{
    ProbeLines().push_back("GUIControlsProbe " + text);
    std::printf("probe: GUIControlsProbe %s\n", text.c_str());
    std::fflush(stdout);
}

void GUIControlsProbe_PrintGo()
{
    EmitControlsLine("Go clicked");
}

void GUIControlsProbe_PrintIn(PalvoEngine_Rect window)
{
    // The window rectangle is the caller's stored copy, taken from what GUI.Window returned, and
    // not a fresh query.
    EmitControlsLine("In clicked, window " + RectText(window));
}

void GUIControlsProbe_PrintThird(int32_t hotSet, PalvoEngine_Rect window)
{
    // The word "third" is fixed text; the caller decides when the count is high enough.
    EmitControlsLine(std::string("third press: hot control set ") + (hotSet != 0 ? "True" : "False") + ", window " + RectText(window));
}

// Each entry joins a managed name, the translated function that scripts call and the
// implementation above. The translated function takes a trailing method record that the
// implementation leaves out; the other parameters must agree in order and type, so a changed
// signature has to be changed on both sides.
void RegisterGUIProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.GUIControlsProbe::PrintGo", ScriptTests_GUIControlsProbe_PrintGo, &GUIControlsProbe_PrintGo);
    ScriptingAddInternalCall("ScriptTests.GUIControlsProbe::PrintIn", ScriptTests_GUIControlsProbe_PrintIn, &GUIControlsProbe_PrintIn);
    ScriptingAddInternalCall("ScriptTests.GUIControlsProbe::PrintThird", ScriptTests_GUIControlsProbe_PrintThird, &GUIControlsProbe_PrintThird);
    ScriptingAddInternalCall("ScriptTests.GUIStyleProbe::PrintSkin", ScriptTests_GUIStyleProbe_PrintSkin, &GUIStyleProbe_PrintSkin);
    ScriptingAddInternalCall("ScriptTests.GUIStyleProbe::PrintSizes", ScriptTests_GUIStyleProbe_PrintSizes, &GUIStyleProbe_PrintSizes);
    ScriptingAddInternalCall("ScriptTests.GUIStyleProbe::PrintCursor", ScriptTests_GUIStyleProbe_PrintCursor, &GUIStyleProbe_PrintCursor);
    ScriptingAddInternalCall("ScriptTests.GUIProbe::PushProbeClip", ScriptTests_GUIProbe_PushProbeClip, &GUIProbe_PushProbeClip);
    ScriptingAddInternalCall("ScriptTests.GUIProbe::PopProbeClip", ScriptTests_GUIProbe_PopProbeClip, &GUIProbe_PopProbeClip);
    ScriptingAddInternalCall("ScriptTests.GUIProbe::DrawProbeQuad", ScriptTests_GUIProbe_DrawProbeQuad, &GUIProbe_DrawProbeQuad);
    ScriptingAddInternalCall("ScriptTests.GUIProbe::PrintSkinException", ScriptTests_GUIProbe_PrintSkinException, &GUIProbe_PrintSkinException);
    ScriptingAddInternalCall("ScriptTests.GUIProbe::PrintDown", ScriptTests_GUIProbe_PrintDown, &GUIProbe_PrintDown);
    ScriptingAddInternalCall("ScriptTests.GUIProbe::PrintUp", ScriptTests_GUIProbe_PrintUp, &GUIProbe_PrintUp);
}

// Its constructor runs during static initialisation and hands over the function that binds all the
// calls above.
EngineCallRegistrar s_GUIProbeCalls(&RegisterGUIProbeCalls);
}  // namespace
