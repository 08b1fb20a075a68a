// Hand-written translated code of the application's behaviours.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
using kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor;

namespace
{
// Translated engine calls take their method descriptor as the last argument, which MethodOf looks
// up from an id. These small helpers keep that plumbing, and the NullCheck on the receiver, out of
// the behaviours below.
PalvoEngine_GameObject* GameObjectOf(PalvoEngine_Component* component)
{
    return PalvoEngine_Component_get_gameObject(NullCheck(component), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject));
}

// The null check sits here, so callers can pass a field or an array element directly.
// PanelSwitcher, TrackingHint and both fade coroutines rely on that.
void SetActive(PalvoEngine_GameObject* go, bool value)
{
    PalvoEngine_GameObject_SetActive(NullCheck(go), value, MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_SetActive));
}

// Asks the engine's own conversion to bool instead of comparing the pointer with null, so the
// engine decides whether the object counts as present. Use it where absence is a normal case;
// NullCheck is for references that must be there.
bool Exists(PalvoEngine_Object* o)
{
    return PalvoEngine_Object_op_Implicit(o, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Implicit));
}

// graphic.color, a virtual property.
PalvoEngine_Color ColorOf(PalvoEngine_UI_Graphic* graphic)
{
    using Get = PalvoEngine_Color (*)(void*, const KovraMethodInfo*);
    // The lookup goes through the object's slot, so a subclass that overrides the getter has its
    // own version run. Receiver, function and method come from the same lookup and must be used
    // together.
    auto call = VirtualCall<Get>(graphic, kovra::ids::kSlot_PalvoEngine_UI_Graphic_get_color);
    return call.function(call.receiver, call.method);
}

// The counterpart of ColorOf: the setter is also reached through its virtual slot, so an
// overriding graphic gets to react to the new colour.
void SetColor(PalvoEngine_UI_Graphic* graphic, PalvoEngine_Color value)
{
    using Set = void (*)(void*, PalvoEngine_Color, const KovraMethodInfo*);
    auto call = VirtualCall<Set>(graphic, kovra::ids::kSlot_PalvoEngine_UI_Graphic_set_color);
    call.function(call.receiver, value, call.method);
}

// graphic.color = new Color(c.r, c.g, c.b, c.a + change);
void ChangeAlpha(PalvoEngine_UI_Graphic* graphic, float change)
{
    // The getter returns the colour by value, so changing c would leave the graphic untouched. A
    // whole new colour has to be built and handed back through the setter.
    const PalvoEngine_Color c = ColorOf(graphic);
    PalvoEngine_Color next;
    // Only alpha moves; red, green and blue are carried over. Nothing is clamped here: alpha 0.5
    // with a change of -0.02 gives 0.48, and 0.01 with the same change gives -0.01. The fade loops
    // therefore compare with > 0 and < 1, not for equality.
    PalvoEngine_Color__ctor_Single_Single_Single_Single(&next, c.r, c.g, c.b, c.a + change,
                                                        MethodOf(kovra::ids::kMethod_PalvoEngine_Color__ctor_Single_Single_Single_Single));
    SetColor(graphic, next);
}

float DeltaTime()
{
    return PalvoEngine_Time_get_deltaTime(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_deltaTime));
}

// Shared by the Reset methods of both coroutine iterators, which can't be rewound. Control never
// comes back to the caller.
[[noreturn]] void RaiseNotSupported()
{
    auto* e = As<System_NotSupportedException>(NewObject(kovra::ids::kType_System_NotSupportedException));
    // The object from NewObject still needs its constructor run before it is raised.
    System_NotSupportedException__ctor_0(e, MethodOf(kovra::ids::kMethod_System_NotSupportedException__ctor_0));
    Raise(e);
}

// Each object of the array, in order: active when its position is `shown`.
void ShowOnly(KovraArray* objects, int32_t shown)
{
    // A position outside the array matches no element, so every object is switched off. With three
    // objects and shown = 1 the calls are false, true, false; with shown = 5 they are all false.
    // An empty array does nothing.
    for (int32_t i = 0; i < static_cast<int32_t>(NullCheck(objects)->length); ++i)
        SetActive(LoadElement<PalvoEngine_GameObject*>(objects, i), i == shown);
}

// Unlike ShowOnly, this gives every element the same state. The length is read again on each pass,
// so the loop follows the array as it stands.
void SetAllActive(KovraArray* objects, bool value)
{
    for (int32_t i = 0; i < static_cast<int32_t>(NullCheck(objects)->length); ++i)
        SetActive(LoadElement<PalvoEngine_GameObject*>(objects, i), value);
}
}

// ---- FrameRateCounter ----------------------------------------------------------------------------
void FrameRateCounter__ctor(FrameRateCounter* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// nextUpdateTime = Time.realtimeSinceStartup + 0.5f; textWidget = GetComponent<Text>();
void FrameRateCounter_Start(FrameRateCounter* __this, const KovraMethodInfo*)
{
    // The first deadline lies half a second after Start, which matches the window length that
    // Update assumes when it doubles the count.
    __this->nextUpdateTime = PalvoEngine_Time_get_realtimeSinceStartup(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_realtimeSinceStartup)) + 0.5f;
    __this->textWidget = As<PalvoEngine_UI_Text>(
        PalvoEngine_Component_GetComponent_Object(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponent_Text)));
}

// Counts frames over windows of half a second and rewrites the text once per window, so the string
// and its arguments are not allocated on every frame.
void FrameRateCounter_Update(FrameRateCounter* __this, const KovraMethodInfo*)
{
    // The count goes up before the deadline test, so the frame that closes a window belongs to
    // that window.
    __this->frameCount = __this->frameCount + 1;
    if (PalvoEngine_Time_get_realtimeSinceStartup(MethodOf(kovra::ids::kMethod_PalvoEngine_Time_get_realtimeSinceStartup)) > __this->nextUpdateTime)
    {
        // A window lasts half a second, so twice its frames is the rate per second: 30 counted
        // frames show as 60. The result therefore moves in steps of two.
        __this->framesPerSecond = FloatToInt<int32_t>(static_cast<float>(__this->frameCount) * 2.0f);
        __this->frameCount = 0;
        // The deadline advances from its previous value, not from the current time, so the small
        // overshoot of each window doesn't add up. A deadline of 10.0 noticed at 10.01 is followed
        // by 10.5, not 10.51.
        __this->nextUpdateTime = __this->nextUpdateTime + 0.5f;
        int32_t shown = __this->framesPerSecond;
        // Format takes its arguments as an array of objects, so the integer must be boxed first.
        // Box reads the value through a pointer, hence the local copy.
        System_Object* boxed = As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Int32), &shown));
        KovraArray* args = NewArray(ClassOf(kovra::ids::kType_System_Object), 1);
        StoreReference(args, 0, boxed);
        System_String* text =
            System_String_Format(As<System_String>(Literal(kovra::ids::kLiteral_AppFrameRateFormat)), args, MethodOf(kovra::ids::kMethod_System_String_Format));
        PalvoEngine_UI_Text* widget = __this->textWidget;
        using Set = void (*)(void*, System_String*, const KovraMethodInfo*);
        // The text setter is virtual as well, so it is called through its slot like the colour
        // accessors above.
        auto call = VirtualCall<Set>(widget, kovra::ids::kSlot_PalvoEngine_UI_Text_set_text);
        call.function(call.receiver, text, call.method);
    }
}

// ---- ArCameraSettings ----------------------------------------------------------------------------
void ArCameraSettings__ctor(ArCameraSettings* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// var kit = (TrackingKitBehaviour)FindObjectOfType(typeof(TrackingKitBehaviour));
// if (kit) kit.RegisterStartedCallback(OnArStarted);
void ArCameraSettings_Start(ArCameraSettings* __this, const KovraMethodInfo*)
{
    auto* kit = As<TrackingKit_TrackingKitBehaviour>(
        PalvoEngine_Object_FindObjectOfType_Object(MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectOfType_TrackingKitBehaviour)));
    // A scene without the tracking behaviour is a normal case: nothing is registered, and the
    // camera settings are then not applied from here.
    if (!Exists(kit))
        return;
    // The delegate is bound to this object, so OnArStarted runs with the same fields that Start
    // saw.
    auto* callback = As<System_Action>(NewDelegate(kovra::ids::kType_System_Action, __this, kovra::ids::kMethod_ArCameraSettings_OnArStarted));
    TrackingKit_TrackingKitBehaviour_RegisterStartedCallback(NullCheck(kit), callback,
                                                             MethodOf(kovra::ids::kMethod_TrackingKit_TrackingKitBehaviour_RegisterStartedCallback));
}

// Runs when the tracking kit reports that it has started. It pushes torch, focus mode and, if one
// is chosen, frame format to the camera device.
void ArCameraSettings_OnArStarted(ArCameraSettings* __this, const KovraMethodInfo*)
{
    // The started callback may arrive more than once; after one complete pass the later calls
    // leave the camera alone.
    if (__this->settingsApplied)
        return;
    const KovraMethodInfo* instance = MethodOf(kovra::ids::kMethod_TrackingKit_CameraDevice_get_Instance);
    TrackingKit_CameraDevice_SetTorch(NullCheck(TrackingKit_CameraDevice_get_Instance(instance)), __this->torchOnStart,
                                      MethodOf(kovra::ids::kMethod_TrackingKit_CameraDevice_SetTorch));
    TrackingKit_CameraDevice_SetFocusMode(NullCheck(TrackingKit_CameraDevice_get_Instance(instance)), __this->focusMode,
                                          MethodOf(kovra::ids::kMethod_TrackingKit_CameraDevice_SetFocusMode));
    // Zero means no format was chosen, so the device keeps its current one. Any other value is
    // requested with the flag set to true.
    if (__this->frameFormat != 0)
        TrackingKit_CameraDevice_SetFrameFormat(NullCheck(TrackingKit_CameraDevice_get_Instance(instance)), __this->frameFormat, true,
                                                MethodOf(kovra::ids::kMethod_TrackingKit_CameraDevice_SetFrameFormat));
    // Set last on purpose: if one of the device calls raises, the flag stays false and the next
    // started callback goes through all the settings again.
    __this->settingsApplied = true;
}

// The field doubles as the current torch state. Flipping it before the call means the device
// receives the new value, and a toggle made before OnArStarted has run is what that method will
// then apply.
void ArCameraSettings_ToggleTorch(ArCameraSettings* __this, const KovraMethodInfo*)
{
    __this->torchOnStart = !__this->torchOnStart;
    TrackingKit_CameraDevice_SetTorch(NullCheck(TrackingKit_CameraDevice_get_Instance(MethodOf(kovra::ids::kMethod_TrackingKit_CameraDevice_get_Instance))),
                                      __this->torchOnStart, MethodOf(kovra::ids::kMethod_TrackingKit_CameraDevice_SetTorch));
}

// ---- SceneMenuController -------------------------------------------------------------------------
void SceneMenuController__ctor(SceneMenuController* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (fadeOverlay) StartCoroutine(FadeOutRoutine()); audioSource = GetComponent<AudioSource>();
void SceneMenuController_Start(SceneMenuController* __this, const KovraMethodInfo*)
{
    if (Exists(__this->fadeOverlay))
    {
        KovraObject* routine = SceneMenuController_FadeOutRoutine(__this, MethodOf(kovra::ids::kMethod_SceneMenuController_FadeOutRoutine));
        PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
    }
    __this->audioSource = As<PalvoEngine_AudioSource>(
        PalvoEngine_Component_GetComponent_Object(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponent_AudioSource)));
}

// With an overlay the load is handed to a coroutine and this method returns before the scene
// changes. Without one the level is loaded directly. Callers must not assume that either path has
// finished the load on return.
void SceneMenuController_LoadScene(SceneMenuController* __this, int32_t sceneIndex, const KovraMethodInfo*)
{
    if (Exists(NullCheck(__this)->fadeOverlay))
    {
        KovraObject* routine = SceneMenuController_FadeInAndLoadRoutine(__this, sceneIndex, MethodOf(kovra::ids::kMethod_SceneMenuController_FadeInAndLoadRoutine));
        PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator(__this, routine, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour_StartCoroutine_IEnumerator));
    }
    else
        PalvoEngine_Application_LoadLevel(sceneIndex, MethodOf(kovra::ids::kMethod_PalvoEngine_Application_LoadLevel));
}

void SceneMenuController_OpenUrl(SceneMenuController*, System_String* url, const KovraMethodInfo*)
{
    PalvoEngine_Application_OpenURL(url, MethodOf(kovra::ids::kMethod_PalvoEngine_Application_OpenURL));
}

// Depends on the audio source that Start looked up. The clip is assigned before Play, because Play
// takes no clip of its own and plays the one the source holds.
void SceneMenuController_PlayClickSound(SceneMenuController* __this, const KovraMethodInfo*)
{
    PalvoEngine_AudioSource_set_clip(NullCheck(__this->audioSource), __this->clickSound, MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSource_set_clip));
    PalvoEngine_AudioSource_Play_0(NullCheck(__this->audioSource), MethodOf(kovra::ids::kMethod_PalvoEngine_AudioSource_Play_0));
}

void SceneMenuController_Quit(SceneMenuController*, const KovraMethodInfo*)
{
    PalvoEngine_Application_Quit(MethodOf(kovra::ids::kMethod_PalvoEngine_Application_Quit));
}

// Acts only on the frame in which the back button goes down, so holding it doesn't repeat the
// action.
void SceneMenuController_Update(SceneMenuController* __this, const KovraMethodInfo*)
{
    if (!PalvoEngine_Input_GetButtonDown(As<System_String>(Literal(kovra::ids::kLiteral_AppBackButton)),
                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetButtonDown)))
        return;
    const KovraMethodInfo* load = MethodOf(kovra::ids::kMethod_SceneMenuController_LoadScene);
    // Mode 1 goes to scene 0, mode 2 to the configured scene and mode 3 quits; any other value
    // ignores the button. Both scene modes go through LoadScene and so get the fade when there is
    // an overlay.
    switch (__this->backButtonMode)
    {
    case 1:
        SceneMenuController_LoadScene(__this, 0, load);
        break;
    case 2:
        SceneMenuController_LoadScene(__this, __this->backButtonSceneIndex, load);
        break;
    case 3:
        PalvoEngine_Application_Quit(MethodOf(kovra::ids::kMethod_PalvoEngine_Application_Quit));
        break;
    default:
        break;
    }
}

// Only builds the iterator; no fading happens until something calls MoveNext on it. Start passes
// it to StartCoroutine for that.
KovraObject* SceneMenuController_FadeOutRoutine(SceneMenuController* __this, const KovraMethodInfo*)
{
    auto* iterator = As<SceneMenuController_FadeOutRoutineIterator>(NewObject(kovra::ids::kType_SceneMenuController_FadeOutRoutineIterator));
    SceneMenuController_FadeOutRoutineIterator__ctor(iterator, MethodOf(kovra::ids::kMethod_SceneMenuController_FadeOutRoutineIterator__ctor));
    // MoveNext reaches the overlay and spinner through this reference, so it must be set before
    // the first step. The state field is not written here or in the constructor: the first step
    // relies on a new object starting with state 0.
    iterator->owner = __this;
    return iterator;
}

// Same pattern as FadeOutRoutine, but the scene index has to be stored too, since the load is
// issued many steps later, when this call's arguments are gone.
KovraObject* SceneMenuController_FadeInAndLoadRoutine(SceneMenuController* __this, int32_t sceneIndex, const KovraMethodInfo*)
{
    auto* iterator = As<SceneMenuController_FadeInAndLoadRoutineIterator>(NewObject(kovra::ids::kType_SceneMenuController_FadeInAndLoadRoutineIterator));
    SceneMenuController_FadeInAndLoadRoutineIterator__ctor(iterator, MethodOf(kovra::ids::kMethod_SceneMenuController_FadeInAndLoadRoutineIterator__ctor));
    iterator->sceneIndex = sceneIndex;
    iterator->owner = __this;
    return iterator;
}

// ---- The fade-out coroutine: state 0 first step, 1 after a yield, -1 finished --------------------
void SceneMenuController_FadeOutRoutineIterator__ctor(SceneMenuController_FadeOutRoutineIterator* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Each call performs one step of the fade. True means it has yielded and wants another call; false
// means it is done.
bool SceneMenuController_FadeOutRoutineIterator_MoveNext(SceneMenuController_FadeOutRoutineIterator* __this, const KovraMethodInfo*)
{
    const int32_t state = __this->state;
    // Marked finished before any work. Only a yield sets a live state again, so after a normal
    // end, or after an exception in the middle of a step, a further call takes the default case
    // and returns false.
    __this->state = -1;
    SceneMenuController* owner = __this->owner;
    switch (state)
    {
    case 0:
        // The overlay must be active for the fade to be seen. The spinner belongs to the loading
        // phase and is hidden here.
        SetActive(GameObjectOf(NullCheck(owner)->fadeOverlay), true);
        SetActive(GameObjectOf(owner->spinner), false);
        break;
    case 1:
        break;
    default:
        return false;
    }
    // Reached by the first step and by each resumed one. The test precedes the change: with alpha
    // 0.05 and a frame time of 0.1, this call stores -0.05 and yields, and the next call finds
    // alpha no longer above zero and ends the fade.
    if (ColorOf(NullCheck(owner)->fadeOverlay).a > 0.0f)
    {
        // Using the frame time as the step makes the length of the fade independent of the frame
        // rate: alpha 1 takes a total of 1 in frame time to reach zero.
        ChangeAlpha(owner->fadeOverlay, -DeltaTime());
        __this->current = nullptr;
        __this->state = 1;
        return true;
    }
    // A fully transparent overlay is switched off rather than left active over the scene.
    SetActive(GameObjectOf(owner->fadeOverlay), false);
    return false;
}

System_Object* SceneMenuController_FadeOutRoutineIterator_get_Current(SceneMenuController_FadeOutRoutineIterator* __this, const KovraMethodInfo*)
{
    // Both coroutines store null at each yield, so the value carries no wait instruction; only the
    // result of MoveNext matters.
    return As<System_Object>(__this->current);
}

void SceneMenuController_FadeOutRoutineIterator_Reset(SceneMenuController_FadeOutRoutineIterator*, const KovraMethodInfo*)
{
    RaiseNotSupported();
}

void SceneMenuController_FadeOutRoutineIterator_Dispose(SceneMenuController_FadeOutRoutineIterator* __this, const KovraMethodInfo*)
{
    // Moves the iterator to its finished state, so a later MoveNext returns false without touching
    // the owner.
    __this->state = -1;
}

// ---- The fade-in-and-load coroutine: 0 first step, 1 fading, 2 waiting for the load, -1 finished -
void SceneMenuController_FadeInAndLoadRoutineIterator__ctor(SceneMenuController_FadeInAndLoadRoutineIterator* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Three phases in one method: raise the overlay's alpha to 1, start the load, then turn the
// spinner until the load is done. The state field records which phase a resumed call belongs to.
bool SceneMenuController_FadeInAndLoadRoutineIterator_MoveNext(SceneMenuController_FadeInAndLoadRoutineIterator* __this, const KovraMethodInfo*)
{
    const int32_t state = __this->state;
    // As in the fade-out, the iterator counts as finished unless this call reaches a yield.
    __this->state = -1;
    SceneMenuController* owner = __this->owner;
    switch (state)
    {
    case 0:
        SetActive(GameObjectOf(NullCheck(owner)->fadeOverlay), true);
        break;
    case 1:
        break;
    case 2:
        // Once the load has been issued, a resumed call must skip the alpha test and the lines
        // that start the load, or each frame would start another one.
        goto waitForLoad;
    default:
        return false;
    }
    // The mirror image of the fade-out: alpha grows by the frame time until it is at least 1. From
    // 0.95 with a frame time of 0.1 it goes to 1.05, and the next call moves on to the load.
    if (ColorOf(NullCheck(owner)->fadeOverlay).a < 1.0f)
    {
        ChangeAlpha(owner->fadeOverlay, DeltaTime());
        __this->current = nullptr;
        __this->state = 1;
        return true;
    }
    SetActive(GameObjectOf(owner->spinner), true);
    // Kept in a field because the wait spans several calls and a local would be lost at the first
    // yield. Control then falls through to the wait, so a load that is already done ends the
    // routine without yielding.
    __this->operation = PalvoEngine_Application_LoadLevelAsync(__this->sceneIndex, MethodOf(kovra::ids::kMethod_PalvoEngine_Application_LoadLevelAsync));
waitForLoad:
    if (!PalvoEngine_AsyncOperation_get_isDone(NullCheck(__this->operation), MethodOf(kovra::ids::kMethod_PalvoEngine_AsyncOperation_get_isDone)))
    {
        // A fixed step per frame, whatever the frame time.
        const PalvoEngine_Vector3 turn = PalvoEngine_Vector3_op_Multiply(PalvoEngine_Vector3_get_back(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_back)),
                                                                         30.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Multiply));
        // Each waiting call turns the spinner by 30, so twelve of them add up to 360.
        PalvoEngine_Transform_Rotate_Single_Single_Single(NullCheck(NullCheck(__this->owner)->spinner), turn.x, turn.y, turn.z,
                                                          MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Rotate_Single_Single_Single));
        __this->current = nullptr;
        // State 2 brings the next call straight back to the wait. When the load is done no state
        // is written, so the -1 from the top stands.
        __this->state = 2;
        return true;
    }
    return false;
}

System_Object* SceneMenuController_FadeInAndLoadRoutineIterator_get_Current(SceneMenuController_FadeInAndLoadRoutineIterator* __this, const KovraMethodInfo*)
{
    return As<System_Object>(__this->current);
}

void SceneMenuController_FadeInAndLoadRoutineIterator_Reset(SceneMenuController_FadeInAndLoadRoutineIterator*, const KovraMethodInfo*)
{
    RaiseNotSupported();
}

void SceneMenuController_FadeInAndLoadRoutineIterator_Dispose(SceneMenuController_FadeInAndLoadRoutineIterator* __this, const KovraMethodInfo*)
{
    __this->state = -1;
}

// ---- PanelSwitcher -------------------------------------------------------------------------------
void PanelSwitcher__ctor(PanelSwitcher* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Index -1 selects the overview: the whole first group on, the second group and the extra object
// off. Any other index reverses that and shows a single member of the second group.
void PanelSwitcher_Show(PanelSwitcher* __this, int32_t index, const KovraMethodInfo*)
{
    if (index == -1)
    {
        SetAllActive(__this->firstGroup, true);
        SetAllActive(__this->secondGroup, false);
        SetActive(__this->extraObject, false);
        return;
    }
    SetAllActive(__this->firstGroup, false);
    // An index outside the second group is not rejected: the first group is off and the extra
    // object on, but no panel is shown. Show(1) with three panels activates just the middle one.
    ShowOnly(__this->secondGroup, index);
    SetActive(__this->extraObject, true);
}

// ---- TrackingHint --------------------------------------------------------------------------------
void TrackingHint__ctor(TrackingHint* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// The hint is visible only while no target is found. One found target is enough to hide it, and
// the search stops there. With an empty target array the loop doesn't run and the hint is shown.
void TrackingHint_Update(TrackingHint* __this, const KovraMethodInfo*)
{
    for (int32_t i = 0; i < static_cast<int32_t>(NullCheck(__this->targets)->length); ++i)
        if (TrackingHint_IsTargetFound(__this, i, MethodOf(kovra::ids::kMethod_TrackingHint_IsTargetFound)))
        {
            TrackingHint_HideHint(__this, MethodOf(kovra::ids::kMethod_TrackingHint_HideHint));
            return;
        }
    SetActive(__this->hint, true);
}

bool TrackingHint_IsTargetFound(TrackingHint* __this, int32_t targetIndex, const KovraMethodInfo*)
{
    auto* target = LoadElement<TrackingKit_TrackableBehaviour*>(NullCheck(__this->targets), targetIndex);
    const int32_t status = TrackingKit_TrackableBehaviour_get_Status(NullCheck(target), MethodOf(kovra::ids::kMethod_TrackingKit_TrackableBehaviour_get_Status));
    // Three of the status values count as found; every other one, including 0 and 1, leaves the
    // hint up.
    return status == 2 || status == 3 || status == 4;
}

void TrackingHint_HideHint(TrackingHint* __this, const KovraMethodInfo*)
{
    SetActive(__this->hint, false);
}

// ---- TouchRotate ---------------------------------------------------------------------------------
void TouchRotate__ctor(TouchRotate* __this, const KovraMethodInfo*)
{
    // The default is stored before the base constructor runs, the order C# uses for field
    // initialisers.
    __this->speed = 0.5f;
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Turns the object around its own up axis by the horizontal movement of the first touch since the
// last frame. Vertical movement and further fingers have no effect.
void TouchRotate_Update(TouchRotate* __this, const KovraMethodInfo*)
{
    if (PalvoEngine_Input_get_touchCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Input_get_touchCount)) == 0)
        return;
    const KovraMethodInfo* getTouch = MethodOf(kovra::ids::kMethod_PalvoEngine_Input_GetTouch);
    const KovraMethodInfo* getPosition = MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_position);
    PalvoEngine_Touch touch = PalvoEngine_Input_GetTouch(0, getTouch);
    // In phase 0 the stored position is replaced first, so the difference below is zero. Without
    // this the object would jump by the distance between the end of the previous touch and the
    // start of this one.
    if (PalvoEngine_Touch_get_phase(&touch, MethodOf(kovra::ids::kMethod_PalvoEngine_Touch_get_phase)) == 0)
        __this->lastTouchPosition = PalvoEngine_Touch_get_position(&touch, getPosition);
    touch = PalvoEngine_Input_GetTouch(0, getTouch);
    const PalvoEngine_Vector2 delta = PalvoEngine_Vector2_op_Subtraction(PalvoEngine_Touch_get_position(&touch, getPosition), __this->lastTouchPosition,
                                                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_op_Subtraction));
    touch = PalvoEngine_Input_GetTouch(0, getTouch);
    // Stored only after the difference has been taken, so the next frame measures from here and
    // the turn follows the finger step by step instead of adding up the whole drag each time.
    __this->lastTouchPosition = PalvoEngine_Touch_get_position(&touch, getPosition);
    PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    const PalvoEngine_Vector3 point = PalvoEngine_Transform_get_position(NullCheck(transform), MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_position));
    const PalvoEngine_Vector3 up = PalvoEngine_Transform_get_up(transform, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_up));
    // The pivot is the object's own position, so it spins in place. A move from x = 100 to x = 120
    // at the default speed of 0.5 gives an angle of 10; a move to the left gives a negative angle.
    PalvoEngine_Transform_RotateAround(transform, point, up, delta.x * __this->speed, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_RotateAround));
}

// ---- ObjectSwitcher ------------------------------------------------------------------------------
void ObjectSwitcher__ctor(ObjectSwitcher* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Puts the group into a known state with only the first object active, whatever was active in the
// scene before.
void ObjectSwitcher_Start(ObjectSwitcher* __this, const KovraMethodInfo*)
{
    ObjectSwitcher_Show(__this, 0, MethodOf(kovra::ids::kMethod_ObjectSwitcher_Show));
}

// Can be called again with any index; each call sets all the objects, so the previously shown one
// needs no separate handling. An index outside the array hides them all.
void ObjectSwitcher_Show(ObjectSwitcher* __this, int32_t index, const KovraMethodInfo*)
{
    ShowOnly(__this->objects, index);
}
