// Hand-written translated code of the display list and the on-screen keyboard beyond their internal
// calls: the list the engine rebuilds by name, the display sizes, the keyboard's constructor, its
// Open forms and finaliser, and which platforms have an on-screen keyboard.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;

// Common access to the static fields for the methods below. The static constructor reaches the
// same block through StaticFieldData instead.
PalvoEngine_Display_StaticFields* Displays()
{
    return StaticFields<PalvoEngine_Display_StaticFields>(ClassOf(ids::kType_PalvoEngine_Display));
}

// Allocation and construction are separate steps, so the object must not be used before the
// constructor has stored the handle. The handle is kept as a plain number.
PalvoEngine_Display* NewDisplay(intptr_t handle)
{
    auto* display = As<PalvoEngine_Display>(NewObject(ids::kType_PalvoEngine_Display));
    PalvoEngine_Display__ctor_IntPtr(display, handle, MethodOf(ids::kMethod_PalvoEngine_Display__ctor_IntPtr));
    return display;
}
}

// ---- Display -------------------------------------------------------------------------------------
// displays = new Display[] { new Display() }; _mainDisplay = displays[0]; onDisplaysUpdated = null;
void PalvoEngine_Display__cctor(const KovraMethodInfo*)
{
    auto* statics = static_cast<PalvoEngine_Display_StaticFields*>(StaticFieldData(ClassOf(ids::kType_PalvoEngine_Display)));
    statics->displays = NewArray(ClassOf(ids::kType_PalvoEngine_Display), 1);
    // The placeholder carries the native handle 0 given by the parameterless constructor. It makes
    // sure there is a main display object before RecreateDisplayList has delivered real handles.
    auto* placeholder = As<PalvoEngine_Display>(NewObject(ids::kType_PalvoEngine_Display));
    PalvoEngine_Display__ctor_0(placeholder, MethodOf(ids::kMethod_PalvoEngine_Display__ctor_0));
    StoreReference(statics->displays, 0, reinterpret_cast<KovraObject*>(placeholder));
    // Read back from the array, so that the main display and element 0 are the same object and not
    // two objects for one display.
    statics->_mainDisplay = LoadElement<PalvoEngine_Display*>(statics->displays, 0);
    statics->onDisplaysUpdated = nullptr;
}

// Gives the object the handle 0. The size getters pass that value on to their internal calls like
// any other handle, with no special case here.
void PalvoEngine_Display__ctor_0(PalvoEngine_Display* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    NullCheck(__this)->nativeDisplay = 0;
}

// Stores the handle as given, with no check. RecreateDisplayList reaches this constructor through
// NewDisplay, once for each handle in its list.
void PalvoEngine_Display__ctor_IntPtr(PalvoEngine_Display* __this, intptr_t nativeDisplay, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    NullCheck(__this)->nativeDisplay = nativeDisplay;
}

int32_t PalvoEngine_Display_get_renderingWidth(PalvoEngine_Display* __this, const KovraMethodInfo*)
{
    int32_t width = 0, height = 0;
    // The internal call reports both dimensions at once, so a local is needed for the one this
    // getter drops. Both start at 0 and are defined even if the call writes nothing.
    PalvoEngine_Display_GetRenderingExtImpl(NullCheck(__this)->nativeDisplay, &width, &height, MethodOf(ids::kMethod_PalvoEngine_Display_GetRenderingExtImpl));
    return width;
}

int32_t PalvoEngine_Display_get_renderingHeight(PalvoEngine_Display* __this, const KovraMethodInfo*)
{
    int32_t width = 0, height = 0;
    // Asks the same query as the width getter and keeps the other half. Reading width and height
    // therefore costs two internal calls, and the two values come from separate moments.
    PalvoEngine_Display_GetRenderingExtImpl(NullCheck(__this)->nativeDisplay, &width, &height, MethodOf(ids::kMethod_PalvoEngine_Display_GetRenderingExtImpl));
    return height;
}

// The system size comes from a different internal call than the rendering size, so the two pairs
// of getters may disagree and should not be mixed.
int32_t PalvoEngine_Display_get_systemWidth(PalvoEngine_Display* __this, const KovraMethodInfo*)
{
    int32_t width = 0, height = 0;
    PalvoEngine_Display_GetSystemExtImpl(NullCheck(__this)->nativeDisplay, &width, &height, MethodOf(ids::kMethod_PalvoEngine_Display_GetSystemExtImpl));
    return width;
}

int32_t PalvoEngine_Display_get_systemHeight(PalvoEngine_Display* __this, const KovraMethodInfo*)
{
    int32_t width = 0, height = 0;
    PalvoEngine_Display_GetSystemExtImpl(NullCheck(__this)->nativeDisplay, &width, &height, MethodOf(ids::kMethod_PalvoEngine_Display_GetSystemExtImpl));
    return height;
}

// Returns the cached object. RecreateDisplayList replaces it, so a reference kept from before a
// rebuild is no longer the one returned here.
PalvoEngine_Display* PalvoEngine_Display_get_main(const KovraMethodInfo*)
{
    return Displays()->_mainDisplay;
}

// displays = new Display[handles.Length]; each a new Display of its handle; _mainDisplay = displays[0].
// An empty list leaves displays empty and raises at element 0 with the main display kept.
void PalvoEngine_Display_RecreateDisplayList(KovraArray* nativeDisplay, const KovraMethodInfo*)
{
    PalvoEngine_Display_StaticFields* statics = Displays();
    // A null handle array raises here, before any static field has been changed.
    const int32_t count = int32_t(NullCheck(nativeDisplay)->length);
    // The new array is stored before it is filled, so its elements are null until the loop reaches
    // them. The loop keeps the order: the handle at index i ends up in the display at index i.
    statics->displays = NewArray(ClassOf(ids::kType_PalvoEngine_Display), count);
    for (int32_t i = 0; i < count; ++i)
        StoreReference(statics->displays, i, reinterpret_cast<KovraObject*>(NewDisplay(LoadElement<intptr_t>(nativeDisplay, i))));
    statics->_mainDisplay = LoadElement<PalvoEngine_Display*>(statics->displays, 0);
}

void PalvoEngine_Display_FireDisplaysUpdated(const KovraMethodInfo*)
{
    // The delegate is read once, and the local serves for both the null test and the call. The
    // display list is not rebuilt here, so handlers see the new displays only if
    // RecreateDisplayList ran before.
    if (PalvoEngine_Display_DisplaysUpdatedDelegate* handler = Displays()->onDisplaysUpdated)
        PalvoEngine_Display_DisplaysUpdatedDelegate_Invoke(handler, MethodOf(ids::kMethod_PalvoEngine_Display_DisplaysUpdatedDelegate_Invoke));
}

// ---- TouchScreenKeyboard -------------------------------------------------------------------------
void PalvoEngine_TouchScreenKeyboard__ctor(PalvoEngine_TouchScreenKeyboard* __this, System_String* text, int32_t keyboardType, bool autocorrection,
                                           bool multiline, bool secure, bool alert, System_String* textPlaceholder, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    // The options travel to the internal helper in one block that lives on this stack frame and is
    // valid only during the call. Clearing it first leaves no field undefined.
    PalvoEngine_TouchScreenKeyboard_InternalConstructorHelperArguments arguments = {};
    arguments.keyboardType = uint32_t(keyboardType);
    // Each flag is widened to an unsigned 0 or 1, the form the block uses. The two strings are not
    // part of the block and are passed beside it.
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    PalvoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(
        NullCheck(__this), &arguments, text, textPlaceholder, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper));
}

// ~TouchScreenKeyboard() { Destroy(); } with the base finaliser run whatever Destroy does.
void PalvoEngine_TouchScreenKeyboard_Finalize(PalvoEngine_TouchScreenKeyboard* __this, const KovraMethodInfo*)
{
    try
    {
        PalvoEngine_TouchScreenKeyboard_Destroy(__this, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Destroy));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // Together with the call after the catch this forms a finally block: exactly one of the
        // two runs on each path. Here the base finaliser runs first and the exception from Destroy
        // is then raised again, so the last line is not reached.
        System_Object_Finalize(__this, MethodOf(ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(ids::kMethod_System_Object_Finalize));
}

// The full form, which creates the keyboard object and runs its constructor. The shorter forms
// both end here, so a change to how a keyboard is opened belongs in this method.
PalvoEngine_TouchScreenKeyboard* PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String(
    System_String* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert, System_String* textPlaceholder,
    const KovraMethodInfo*)
{
    auto* keyboard = As<PalvoEngine_TouchScreenKeyboard>(NewObject(ids::kType_PalvoEngine_TouchScreenKeyboard));
    PalvoEngine_TouchScreenKeyboard__ctor(keyboard, text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder,
                                          MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard__ctor));
    return keyboard;
}

// Fills in alert as false and the placeholder from the EmptyText literal, and passes the remaining
// options on.
PalvoEngine_TouchScreenKeyboard* PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean(
    System_String* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure, const KovraMethodInfo*)
{
    return PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String(
        text, keyboardType, autocorrection, multiline, secure, false, As<System_String>(Literal(ids::kLiteral_EmptyText)),
        MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String));
}

// As the form above, but secure is also fixed to false. It calls the full form directly instead of
// going through the other short one.
PalvoEngine_TouchScreenKeyboard* PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean(
    System_String* text, int32_t keyboardType, bool autocorrection, bool multiline, const KovraMethodInfo*)
{
    return PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String(
        text, keyboardType, autocorrection, multiline, false, false, As<System_String>(Literal(ids::kLiteral_EmptyText)),
        MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String));
}

// The handheld platforms with an on-screen keyboard.
bool PalvoEngine_TouchScreenKeyboard_get_isSupported(const KovraMethodInfo*)
{
    // The result is a fixed list of platform values. A value that is not listed answers false, so
    // support for a further platform has to be added here explicitly.
    switch (PalvoEngine_Application_get_platform(MethodOf(ids::kMethod_PalvoEngine_Application_get_platform)))
    {
        case 8:
        case 11:
        case 21:
        case 22:
        case 23:
        case 26:
        case 30:
        case 31: return true;
        default: return false;
    }
}
